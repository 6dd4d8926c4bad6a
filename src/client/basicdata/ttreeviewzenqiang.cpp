/*
 * Keeps category records on tree items and answers questions about them. Each node's TTvData_vk
 * sits in the item's data under TvDataRole, so lookup, path and subtree functions all read it
 * through NodeData. FillCategoryTree rebuilds the whole view from category rows. DeleteSubtree
 * removes a branch without emitting current-item signals. Lookups walk depth first from the
 * top-level items.
 */
#include "client/basicdata/ttreeviewzenqiang.h"

#include <QHash>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "platform/dataset/memdataset.h"

namespace zn::client::TTreeViewZenQiang {

namespace {

// Pre-order recursion: the node is tested before its children, so the first match in tree order
// wins.
QTreeWidgetItem* FindIn(QTreeWidgetItem* node, const QString& code)
{
    const std::optional<TTvData_vk> data = NodeData(node);
    // A node without a record gives nullopt and never matches, even when code is empty.
    if (data && data->ID == code)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindIn(node->child(i), code))
            return found;
    }
    return nullptr;
}

void CollectSubtree(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& out)
{
    out.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        CollectSubtree(node->child(i), out);
}

QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, const QString& code)
{
    // Constructing with a parent appends the item as that parent's last child, and the tree owns
    // it.
    auto* node = new QTreeWidgetItem(parent, {text});
    SetNodeData(*node, TTvData_vk{code, {}, {}});
    return node;
}

}  // namespace

void SetNodeData(QTreeWidgetItem& node, const TTvData_vk& data)
{
    node.setData(0, TvDataRole, QVariant::fromValue(data));
}

std::optional<TTvData_vk> NodeData(const QTreeWidgetItem* node)
{
    if (node == nullptr)
        return std::nullopt;
    const QVariant v = node->data(0, TvDataRole);
    // A value of any other type is treated as no record, the same as no value at all.
    if (v.metaType() != QMetaType::fromType<TTvData_vk>())
        return std::nullopt;
    return v.value<TTvData_vk>();
}

QString NodeCode(const QTreeWidgetItem* node)
{
    const std::optional<TTvData_vk> data = NodeData(node);
    return data ? data->ID : QString();
}

QTreeWidgetItem* FindNodeByCode(const QTreeWidget& tv, const QString& Code)
{
    for (int i = 0; i < tv.topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = FindIn(tv.topLevelItem(i), Code))
            return found;
    }
    return nullptr;
}

QList<QTreeWidgetItem*> GetSubtreeNodes(QTreeWidgetItem* node)
{
    QList<QTreeWidgetItem*> out;
    if (node != nullptr)
        CollectSubtree(node, out);
    return out;
}

QStringList SubtreeCodes(QTreeWidgetItem* node)
{
    QStringList codes;
    for (const QTreeWidgetItem* n : GetSubtreeNodes(node))
        codes << NodeCode(n);
    return codes;
}

QString GetNodePath(const QTreeWidgetItem* node)
{
    QStringList texts;
    // Prepending while climbing to the top puts the root's text first.
    for (; node != nullptr; node = node->parent())
        texts.prepend(node->text(0));
    // For a node 饮料 under 食品 under the root this gives (所有)\食品\饮料.
    return texts.join(QLatin1Char('\\'));
}

bool DeleteSubtree(QTreeWidget& tv, QTreeWidgetItem* node)
{
    if (node == nullptr)
        return false;
    QTreeWidgetItem* current = tv.currentItem();
    bool wasCurrent = false;
    // Walks up from the current item; if node is that item or any ancestor of it, the current item
    // lies inside the subtree being deleted.
    for (QTreeWidgetItem* n = current; n != nullptr && !wasCurrent; n = n->parent())
        wasCurrent = n == node;
    // Blocking signals keeps the deletion and the reset below from announcing a new current item.
    const QSignalBlocker blocker(&tv);
    // Deleting the item also deletes its children and removes it from its parent.
    delete node;
    if (wasCurrent) {
        tv.setCurrentItem(nullptr);
        tv.clearSelection();
    }
    return wasCurrent;
}

QTreeWidgetItem* FillCategoryTree(QTreeWidget& tv, const zn::data::MemDataSet& rows,
                                  const std::function<void(int placed)>& RowPlaced)
{
    tv.clear();
    auto* root = new QTreeWidgetItem(&tv, {QStringLiteral("(所有)")});
    // The root gets an empty record, so its code is empty, not missing.
    SetNodeData(*root, TTvData_vk{});
    const int lbbh = rows.fieldIndex(QStringLiteral("lbbh"));
    const int lbmc = rows.fieldIndex(QStringLiteral("lbmc"));
    const int flbh = rows.fieldIndex(QStringLiteral("flbh"));
    // Only codes placed so far: a parent that comes later is no parent yet.
    QHash<QString, QTreeWidgetItem*> placed;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // A value that is not valid sends the row to the root.
        const QVariant parentCode = rows.value(r, flbh);
        QTreeWidgetItem* parent =
            parentCode.isValid() ? placed.value(parentCode.toString(), root) : root;
        const QString code = rows.value(r, lbbh).toString();
        // A repeated code replaces the earlier entry, so later children attach to the most recent
        // node with that code.
        placed.insert(code, AddNode(parent, rows.value(r, lbmc).toString(), code));
        if (RowPlaced)
            RowPlaced(r + 1);
    }
    root->setExpanded(true);
    return root;
}

}  // namespace zn::client::TTreeViewZenQiang
