#pragma once

#include <QDialog>
#include <vector>

#include "platform/report/functionregistry.h"
#include "platform/report/reporttemplate.h"

class QPlainTextEdit;

namespace zn::report {

class DesignerFieldTree;
class DesignerFunctionList;

// Edits a text object's text: literal parts and [expression] parts, with the fields and the
// functions at hand. A double click inserts at the cursor; inside brackets without them.
class DesignerExpressionEditor : public QDialog {
    Q_OBJECT
public:
    DesignerExpressionEditor(const QString& text, const std::vector<DataSetInfo>& dataSets,
                             const FunctionRegistry& functions, QWidget* parent = nullptr);

    QString text() const;
    void insertField(const QString& reference);
    void insertFunction(const QString& name);

    QPlainTextEdit* editor() const { return m_edit; }
    DesignerFieldTree* fields() const { return m_fields; }
    DesignerFunctionList* functions() const { return m_functions; }

private:
    bool cursorInBrackets() const;

    QPlainTextEdit* m_edit;
    DesignerFieldTree* m_fields;
    DesignerFunctionList* m_functions;
};

}  // namespace zn::report
