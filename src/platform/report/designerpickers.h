#pragma once

#include <QTreeWidget>
#include <vector>

#include "platform/report/functionregistry.h"
#include "platform/report/reporttemplate.h"

// The designer's pickers: the datasets with their fields, which can be dragged onto a band or
// inserted into an expression, and the registered functions with their declarations.
namespace zn::report {

// How a text names a field: [主表."单据编号"] (the quotes allow any character in the name).
QString fieldReference(const QString& dataSet, const QString& field);

class DesignerFieldTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerFieldTree(QWidget* parent = nullptr);
    // Each dataset with its fields (captions first), as expressions should name them.
    void setDataSets(const std::vector<DataSetInfo>& dataSets);
    // The field item, or null.
    QTreeWidgetItem* findField(const QString& dataSet, const QString& field) const;

signals:
    // A field double-clicked: its reference.
    void fieldChosen(const QString& reference);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

class DesignerFunctionList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerFunctionList(QWidget* parent = nullptr);
    // Grouped by category; each with its declaration, its description as a tip.
    void setFunctions(const FunctionRegistry& functions);

signals:
    void functionChosen(const QString& name);
};

}  // namespace zn::report
