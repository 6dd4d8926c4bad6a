/*
 * Fills two tree pickers for the report designer and turns what the user picks into text. The
 * field tree stores each field's dataset and field name in item data roles. A double-click emits
 * the bracketed reference that fieldReference builds. A drag packs the same pair into the scene's
 * field MIME type, with the reference as plain text for other drop targets. The function list
 * groups registered functions under category rows and emits a function's name on double-click.
 */
#include "platform/report/designerpickers.h"

#include <map>
#include <QHeaderView>
#include <QMimeData>

#include "platform/report/designerscene.h"

namespace zn::report {

namespace {

// Item data roles that only field leaves carry. Dataset rows have neither role, which is how
// double-click and mimeData tell a field from a dataset.
constexpr int kDataSetRole = Qt::UserRole;
constexpr int kFieldRole = Qt::UserRole + 1;

}  // namespace

QString fieldReference(const QString& dataSet, const QString& field)
{
    QString quoted = field;
    // Doubling embedded quotes keeps the closing quote unambiguous: field a"b in dataset T becomes
    // [T."a""b"]. The dataset name goes in unchanged.
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'[' + dataSet + QStringLiteral(".\"") + quoted + QStringLiteral("\"]");
}

// ---------------------------------------------------------------- DesignerFieldTree

DesignerFieldTree::DesignerFieldTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    setSelectionMode(SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        const QString field = item->data(0, kFieldRole).toString();
        if (!field.isEmpty())
            emit fieldChosen(fieldReference(item->data(0, kDataSetRole).toString(), field));
    });
}

void DesignerFieldTree::setDataSets(const std::vector<DataSetInfo>& dataSets)
{
    // The tree is rebuilt from scratch, so earlier items and their selection are dropped.
    clear();
    for (const DataSetInfo& ds : dataSets) {
        auto* top = new QTreeWidgetItem(this, {ds.name});
        // Dataset rows are enabled but neither selectable nor draggable, so only a field can start
        // a drag.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& f : ds.fields) {
            auto* item = new QTreeWidgetItem(top, {f});
            item->setData(0, kDataSetRole, ds.name);
            item->setData(0, kFieldRole, f);
            item->setToolTip(0, fieldReference(ds.name, f));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    expandAll();
}

// Linear search over both levels that compares the stored roles, not the displayed text.
QTreeWidgetItem* DesignerFieldTree::findField(const QString& dataSet, const QString& field) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem* item = top->child(j);
            if (item->data(0, kDataSetRole).toString() == dataSet &&
                item->data(0, kFieldRole).toString() == field)
                return item;
        }
    }
    return nullptr;
}

QStringList DesignerFieldTree::mimeTypes() const
{
    return {QString::fromLatin1(DesignerScene::kFieldMimeType)};
}

QMimeData* DesignerFieldTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first item is used, and with SingleSelection there is at most one. A dataset row
    // has an empty field role and yields no drag data.
    if (items.isEmpty() || items.first()->data(0, kFieldRole).toString().isEmpty())
        return nullptr;
    const QTreeWidgetItem* item = items.first();
    auto* data = new QMimeData;
    const QString dataSet = item->data(0, kDataSetRole).toString();
    const QString field = item->data(0, kFieldRole).toString();
    data->setData(QString::fromLatin1(DesignerScene::kFieldMimeType),
                  (dataSet + u'\n' + field).toUtf8());
    data->setText(fieldReference(dataSet, field));
    return data;
}

// ---------------------------------------------------------------- DesignerFunctionList

DesignerFunctionList::DesignerFunctionList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("函数"), QStringLiteral("声明")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // Category rows have no parent and are ignored; only their children are functions.
        if (item->parent())
            emit functionChosen(item->text(0));
    });
}

void DesignerFunctionList::setFunctions(const FunctionRegistry& functions)
{
    clear();
    // Keyed by category, so each group row is created once. Groups appear in the order their first
    // function comes, and functions in registry order within a group.
    std::map<QString, QTreeWidgetItem*> groups;
    for (const FunctionInfo& f : functions.functions()) {
        // Functions without a category are collected under a fallback group.
        const QString category = f.category.isEmpty() ? QStringLiteral("其他") : f.category;
        QTreeWidgetItem*& group = groups[category];
        if (!group) {
            group = new QTreeWidgetItem(this, {category});
            group->setFlags(Qt::ItemIsEnabled);
            group->setFirstColumnSpanned(true);
        }
        auto* item = new QTreeWidgetItem(group, {f.name, f.declaration});
        item->setToolTip(0, f.description);
        item->setToolTip(1, f.declaration + u'\n' + f.description);
    }
    expandAll();
}

}  // namespace zn::report
