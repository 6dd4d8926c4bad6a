#pragma once

#include <QList>
#include <QWidget>

#include "client/core/listquery.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

namespace zn::client {

// The search bar of a list window: field box "cbb1" (column captions), operator box "cbb2", and
// in the same place either the value edit "Edt1" or the date picker "dtp1", then "查找".
//
// Choosing a field sets the operators and the value control by the column's type. "查找" or
// Enter in the value edit builds the clause; a valid one is emitted with searchRequested, an
// invalid input is told to the user and nothing is emitted. The owner puts " where " before
// the clause and decides which page to load.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    explicit SearchBar(QWidget* parent = nullptr);
    ~SearchBar() override;

    // The field box lists the captions of every column that may ever be shown; the first is
    // selected. The columns are copied: call again after the model's columns change.
    void setColumns(const TCols_vk& cols);
    // The logical columns' comparison; LogicalSearch::Number by default.
    void setLogicalSearch(LogicalSearch logical) { m_logical = logical; }

    // The field box's caption, kept by the windows as "Cbb1Text".
    QString fieldText() const;
    // Selects the caption (the first entry when it is not listed) and applies it.
    void setFieldText(const QString& caption);
    // The selected column's field name; empty when nothing is listed.
    QString currentField() const;

    // The value edit, or the date picker when that is the one shown.
    QWidget* valueWidget() const;

    // What "查找" does: the clause, or false after telling the user.
    bool search();

signals:
    // Without the leading " where ".
    void searchRequested(const QString& clause);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Column {
        QString field;
        QString caption;
        int type = sjlxWb;
    };

    void applyField(int index);
    SearchInput currentInput() const;

    QList<Column> m_columns;
    LogicalSearch m_logical = LogicalSearch::Number;
    QComboBox* m_fields = nullptr;
    QComboBox* m_operators = nullptr;
    QLineEdit* m_edit = nullptr;
    QDateTimeEdit* m_date = nullptr;
    QPushButton* m_find = nullptr;
};

}  // namespace zn::client
