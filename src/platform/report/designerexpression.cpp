/*
 * Provides a modal editor for a text object's text, with a plain-text box beside tabs of fields
 * and functions; a chosen field or function is inserted at the cursor. cursorInBrackets looks at
 * the last '[' and ']' before the cursor to decide whether the cursor is inside an expression.
 * insertField then drops the reference's own brackets, and insertFunction leaves out the enclosing
 * ones. The caller reads text() once exec() returns Accepted.
 */
#include "platform/report/designerexpression.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/report/designerpickers.h"

namespace zn::report {

DesignerExpressionEditor::DesignerExpressionEditor(const QString& text,
                                                   const std::vector<DataSetInfo>& dataSets,
                                                   const FunctionRegistry& functions,
                                                   QWidget* parent)
    : QDialog(parent),
      m_edit(new QPlainTextEdit(this)),
      m_fields(new DesignerFieldTree(this)),
      m_functions(new DesignerFunctionList(this))
{
    setWindowTitle(QStringLiteral("编辑表达式"));
    m_edit->setPlainText(text);
    m_fields->setDataSets(dataSets);
    m_functions->setFunctions(functions);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_fields, QStringLiteral("字段"));
    tabs->addTab(m_functions, QStringLiteral("函数"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_edit);
    split->addWidget(tabs);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);
    resize(760, 420);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Items chosen in either picker go straight to the insert methods at the cursor.
    connect(m_fields, &DesignerFieldTree::fieldChosen, this,
            &DesignerExpressionEditor::insertField);
    connect(m_functions, &DesignerFunctionList::functionChosen, this,
            &DesignerExpressionEditor::insertFunction);
}

QString DesignerExpressionEditor::text() const
{
    return m_edit->toPlainText();
}

// Inside means the last '[' before the cursor comes after the last ']'. "a [x + |" counts as
// inside and "[x] |" does not. With neither bracket both indexes are -1, so the result is false.
bool DesignerExpressionEditor::cursorInBrackets() const
{
    const QString before = m_edit->toPlainText().left(m_edit->textCursor().position());
    return before.lastIndexOf(u'[') > before.lastIndexOf(u']');
}

void DesignerExpressionEditor::insertField(const QString& reference)
{
    // Inside an expression the field joins it; outside it becomes one of its own.
    QString text = reference;
    // For example, "[F]" chosen while the cursor is in "[1 + |" is inserted as just "F".
    if (cursorInBrackets() && text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2);
    m_edit->insertPlainText(text);
    m_edit->setFocus();
}

void DesignerExpressionEditor::insertFunction(const QString& name)
{
    const bool inside = cursorInBrackets();
    // Outside, name F is inserted as "[F()]" and the cursor moves back two places to sit before
    // ")". Inside, it is inserted as "F()" and the cursor moves back one place.
    m_edit->insertPlainText(inside ? QString(name + QStringLiteral("()"))
                                   : QString(u'[' + name + QStringLiteral("()]")));
    // The cursor goes between the parentheses, where the arguments are typed.
    m_edit->moveCursor(QTextCursor::Left);
    if (!inside)
        m_edit->moveCursor(QTextCursor::Left);
    m_edit->setFocus();
}

}  // namespace zn::report
