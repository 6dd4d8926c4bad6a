/*
 * Builds the list windows' search row and turns what it shows into a where clause. setColumns
 * copies the model's columns that are not lxsBiYin into m_columns in the same order as the field
 * box entries, so a box index is also an m_columns index. applyField swaps the operators and the
 * value control for the chosen column's type. search reads the controls into a SearchInput, passes
 * it with m_logical to BuildSearchClause, and either emits the clause or shows the message.
 */
#include "client/core/searchbar.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

SearchBar::SearchBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    m_fields = new QComboBox(this);
    m_fields->setObjectName(QStringLiteral("cbb1"));
    m_fields->setEditable(false);
    m_fields->setMinimumWidth(110);
    m_fields->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(m_fields);

    m_operators = new QComboBox(this);
    m_operators->setObjectName(QStringLiteral("cbb2"));
    m_operators->setEditable(false);
    m_operators->setMinimumWidth(70);
    layout->addWidget(m_operators);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edt1"));
    m_edit->setMinimumWidth(150);
    layout->addWidget(m_edit);

    // Shares the edit's place and starts hidden; applyField shows it instead of the edit for date
    // and date-time columns.
    m_date = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    m_date->setObjectName(QStringLiteral("dtp1"));
    m_date->setCalendarPopup(true);
    m_date->setMinimumWidth(150);
    m_date->hide();
    layout->addWidget(m_date);

    m_find = new QPushButton(QStringLiteral("查找"), this);
    m_find->setObjectName(QStringLiteral("btnFind"));
    m_find->setAutoDefault(false);
    layout->addWidget(m_find);
    layout->addStretch(1);

    // Only user changes reach applyField this way; the code's own changes block this signal and
    // call applyField once themselves.
    connect(m_fields, &QComboBox::currentIndexChanged, this, &SearchBar::applyField);
    // Lets eventFilter catch Enter before the window's default button does.
    m_edit->installEventFilter(this);
    connect(m_find, &QPushButton::clicked, this, &SearchBar::search);
}

SearchBar::~SearchBar() = default;

void SearchBar::setColumns(const TCols_vk& cols)
{
    m_columns.clear();
    QStringList captions;
    for (const TColInfo_vk& c : cols.ColInfos) {
        // Skipped both from the captions and from m_columns, which keeps the two lists aligned by
        // index.
        if (c.XSFS == lxsBiYin)
            continue;
        m_columns.append({c.DbZdm, c.CxXsm, c.Sjlx});
        captions << c.CxXsm;
    }
    {
        // Blocked so clear and addItems do not run applyField for passing indexes; the call below
        // runs it once for the final one.
        const QSignalBlocker block(m_fields);
        m_fields->clear();
        m_fields->addItems(captions);
        // With no columns the index is -1, and applyField then just clears the operators.
        m_fields->setCurrentIndex(captions.isEmpty() ? -1 : 0);
    }
    applyField(m_fields->currentIndex());
}

// Enter in the value edit searches and goes no further: the window's default button (a
// selection list's "选择") must not take it as well.
bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString SearchBar::fieldText() const
{
    return m_fields->currentText();
}

void SearchBar::setFieldText(const QString& caption)
{
    // Exact, case-sensitive match; an unknown caption selects the first entry, and an empty box
    // gets -1.
    const int found = m_fields->findText(caption, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    const int index = found >= 0 ? found : (m_fields->count() > 0 ? 0 : -1);
    {
        const QSignalBlocker block(m_fields);
        m_fields->setCurrentIndex(index);
    }
    applyField(index);
}

QString SearchBar::currentField() const
{
    const int i = m_fields->currentIndex();
    return i >= 0 && i < m_columns.size() ? m_columns.at(i).field : QString();
}

QWidget* SearchBar::valueWidget() const
{
    // isVisibleTo(this) rather than isVisible, so the answer holds even while the bar itself is
    // hidden.
    if (m_date->isVisibleTo(this))
        return m_date;
    return m_edit;
}

void SearchBar::applyField(int index)
{
    // An empty box only clears the operators; the value control stays as it was.
    if (index < 0 || index >= m_columns.size()) {
        m_operators->clear();
        return;
    }
    const SearchUi ui = SearchUiFor(m_columns.at(index).type);
    m_operators->clear();
    m_operators->addItems(ui.operators);
    m_operators->setCurrentIndex(ui.selected);

    const bool picker = ui.value == SearchValueKind::Date || ui.value == SearchValueKind::DateTime;
    if (picker)
        m_date->setDisplayFormat(ui.dateFormat);
    m_date->setVisible(picker);
    m_edit->setVisible(!picker);

    // A logical column needs no value: the edit greys out like a form's background.
    const bool disabled = ui.value == SearchValueKind::Disabled;
    m_edit->setEnabled(!disabled);
    QPalette pal;  // no role set: the edit follows its parent again
    if (disabled)
        pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_edit->setPalette(pal);

    // The operators and control are still set from ui before the user is told the type is unknown.
    if (ui.value == SearchValueKind::None)
        ShowInfo(UnknownColumnTypeText());
}

SearchInput SearchBar::currentInput() const
{
    // Field and type keep their defaults when nothing is selected; the text and the date are both
    // read whichever control is shown.
    SearchInput in;
    const int i = m_fields->currentIndex();
    if (i >= 0 && i < m_columns.size()) {
        in.columnType = m_columns.at(i).type;
        in.field = m_columns.at(i).field;
    }
    in.op = m_operators->currentText();
    in.text = m_edit->text();
    in.when = m_date->dateTime();
    return in;
}

bool SearchBar::search()
{
    // Nothing listed: returns false without a message.
    if (m_fields->currentIndex() < 0 || m_fields->currentIndex() >= m_columns.size())
        return false;
    const SearchInput in = currentInput();
    const SearchClause result = BuildSearchClause(in, m_logical);
    // For integer and decimal columns the edit takes trimmedText before the ok check, so this also
    // happens when the input is refused.
    if (in.columnType == sjlxZs || in.columnType == sjlxXs)
        m_edit->setText(result.trimmedText);
    if (!result.ok) {
        // A failure with an empty message returns false silently.
        if (!result.message.isEmpty())
            ShowInfo(result.message);
        return false;
    }
    emit searchRequested(result.clause);
    return true;
}

}  // namespace zn::client
