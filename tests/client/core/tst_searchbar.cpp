// The search bar of the list windows on real widgets.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "boxrecorder.h"
#include "client/core/searchbar.h"

using zn::client::LogicalSearch;
using zn::client::SearchBar;

namespace {

using Boxes = zn::test::BoxRecorder;

// Text of the message box the bar shows when a numeric column's value does not parse. The "not a
// number" row expects this one box.
const QString kNotANumber = QStringLiteral("请输入正确的“数字”");
// The message box for a column whose type code the bar does not know. unknownType expects it once
// when the field is chosen and again when it is searched.
const QString kUnknownType =
    QStringLiteral("出现未经认证的数据类型，请将此错误报告给我们。编号：200911121618");

// type is a plain int cast to the type enum, so unknownType can pass a code with no named value.
// display defaults to lxsXianShi.
TColInfo_vk col(const QString& field, const QString& caption, int type,
                TLieXianShiFangShi display = lxsXianShi)
{
    TColInfo_vk c;
    c.DbZdm = field;
    c.CxXsm = caption;
    c.Sjlx = static_cast<TSuJuLeiXin_vk>(type);
    c.XSFS = display;
    return c;
}

// A delivery-note-like list with one column of every type.
TCols_vk noteColumns()
{
    TCols_vk cols;
    // Eight columns, one of each type. fieldList shows that the lxsBiYin column (lsh) is left out
    // of the field box, while the lxsYinCang column (bz) stays searchable.
    cols.ColInfos = {
        col(QStringLiteral("lsh"), QStringLiteral("流水号"), sjlxWb, lxsBiYin),
        col(QStringLiteral("khmc"), QStringLiteral("客户名称"), sjlxWb, lxsBiXian),
        col(QStringLiteral("sl"), QStringLiteral("数量"), sjlxZs),
        col(QStringLiteral("je"), QStringLiteral("金额"), sjlxXs),
        col(QStringLiteral("ywrq"), QStringLiteral("业务日期"), sjlxRq),
        col(QStringLiteral("zdsj"), QStringLiteral("制单时间"), sjlxRqsj),
        col(QStringLiteral("yjq"), QStringLiteral("已结清"), sjlxLj),
        col(QStringLiteral("bz"), QStringLiteral("备注"), sjlxWb, lxsYinCang),
    };
    return cols;
}

// Wraps a SearchBar loaded with noteColumns and finds its child widgets by object name. Each
// accessor returns null if that name is missing.
struct Bar {
    Bar() { bar.setColumns(noteColumns()); }
    // Uses isVisibleTo the bar because the bar is never shown as a window, so isVisible would be
    // false for every child.
    bool shows(const QWidget* w) const { return w->isVisibleTo(&bar); }
    QComboBox* fields() { return bar.findChild<QComboBox*>(QStringLiteral("cbb1")); }
    QComboBox* operators() { return bar.findChild<QComboBox*>(QStringLiteral("cbb2")); }
    QLineEdit* edit() { return bar.findChild<QLineEdit*>(QStringLiteral("Edt1")); }
    QDateTimeEdit* picker() { return bar.findChild<QDateTimeEdit*>(QStringLiteral("dtp1")); }
    QPushButton* find() { return bar.findChild<QPushButton*>(QStringLiteral("btnFind")); }
    // Collects items in box order, so comparisons also check the order.
    QStringList operatorTexts()
    {
        QStringList out;
        for (int i = 0; i < operators()->count(); ++i)
            out << operators()->itemText(i);
        return out;
    }

    SearchBar bar;
};

}  // namespace

class TstSearchBar : public QObject {
    Q_OBJECT
private slots:
    void fieldList();
    void fieldChange_data();
    void fieldChange();
    void search_data();
    void search();
    void enterSearches();
    void enterStaysInTheBar();
    void unknownType();
};

void TstSearchBar::fieldList()
{
    Bar b;
    // Checked before any dereference of find().
    QVERIFY(b.find() != nullptr);
    QCOMPARE(b.find()->text(), QStringLiteral("查找"));

    // Never-shown columns cannot be searched; hidden ones can.
    QStringList captions;
    for (int i = 0; i < b.fields()->count(); ++i)
        captions << b.fields()->itemText(i);
    QCOMPARE(captions, QStringList({QStringLiteral("客户名称"), QStringLiteral("数量"),
                                    QStringLiteral("金额"), QStringLiteral("业务日期"),
                                    QStringLiteral("制单时间"), QStringLiteral("已结清"),
                                    QStringLiteral("备注")}));
    // fieldText gives the caption and currentField the field name. After setColumns the first
    // listed entry is selected.
    QCOMPARE(b.bar.fieldText(), QStringLiteral("客户名称"));
    QCOMPARE(b.bar.currentField(), QStringLiteral("khmc"));

    // The saved "Cbb1Text".
    b.bar.setFieldText(QStringLiteral("金额"));
    QCOMPARE(b.bar.fieldText(), QStringLiteral("金额"));
    QCOMPARE(b.bar.currentField(), QStringLiteral("je"));
    // A caption no longer listed (the column was removed): the first entry.
    b.bar.setFieldText(QStringLiteral("流水号"));
    // An unknown caption falls back to the first entry instead of keeping the previous choice.
    QCOMPARE(b.bar.fieldText(), QStringLiteral("客户名称"));

    // An empty model leaves nothing to search, and nothing to complain about.
    Boxes boxes;
    QSignalSpy spy(&b.bar, &SearchBar::searchRequested);
    // An empty model empties the field box. search() then returns false without emitting and
    // without a box.
    b.bar.setColumns(TCols_vk());
    QCOMPARE(b.bar.fieldText(), QString());
    QVERIFY(!b.bar.search());
    QCOMPARE(spy.size(), 0);
    QCOMPARE(boxes.texts(), QStringList());
}

void TstSearchBar::fieldChange_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("operators");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("control");  // "edit", "grey edit", or the picker's format

    // Shared by the integer, decimal, date and date-time rows, with "=" preselected in each.
    const QStringList compare = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")};
    const QString eq = QStringLiteral("=");
    // Text columns offer four operators, and the first one is selected.
    QTest::newRow("text") << QStringLiteral("客户名称")
                          << QStringList{QStringLiteral("包含"), QStringLiteral("不包含"),
                                         QStringLiteral("等于"), QStringLiteral("不等于")}
                          << QStringLiteral("包含") << QStringLiteral("edit");
    QTest::newRow("integer") << QStringLiteral("数量") << compare << eq << QStringLiteral("edit");
    QTest::newRow("decimal") << QStringLiteral("金额") << compare << eq << QStringLiteral("edit");
    QTest::newRow("date") << QStringLiteral("业务日期") << compare << eq
                          << QStringLiteral("yyyy-MM-dd");
    QTest::newRow("date and time")
        << QStringLiteral("制单时间") << compare << eq << QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The logical column offers two choices and disables the edit.
    QTest::newRow("logical") << QStringLiteral("已结清")
                             << QStringList{QStringLiteral("=真"), QStringLiteral("=假")}
                             << QStringLiteral("=真") << QStringLiteral("grey edit");
}

void TstSearchBar::fieldChange()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, operators);
    QFETCH(QString, selected);
    QFETCH(QString, control);

    Boxes boxes;
    Bar b;
    // Taken before any field change, so the later comparison is against the edit's untouched
    // colour.
    const QColor normalBase = b.edit()->palette().color(QPalette::Base);
    // Every change goes through the logical column first, so the grey must go again.
    b.fields()->setCurrentText(QStringLiteral("已结清"));
    b.fields()->setCurrentText(caption);

    QCOMPARE(b.operatorTexts(), operators);
    QCOMPARE(b.operators()->currentText(), selected);
    // A control value starting with yyyy marks a picker row and gives the picker's expected
    // displayFormat.
    if (control.startsWith(QLatin1String("yyyy"))) {
        QVERIFY(b.shows(b.picker()));
        QVERIFY(!b.shows(b.edit()));
        QCOMPARE(b.picker()->displayFormat(), control);
        QCOMPARE(b.bar.valueWidget(), b.picker());
    } else {
        QVERIFY(b.shows(b.edit()));
        QVERIFY(!b.shows(b.picker()));
        QCOMPARE(b.bar.valueWidget(), b.edit());
        const bool grey = control == QLatin1String("grey edit");
        QCOMPARE(b.edit()->isEnabled(), !grey);
        // A greyed edit takes the bar's Window colour as its Base. Otherwise the original colour
        // must come back.
        QCOMPARE(b.edit()->palette().color(QPalette::Base),
                 grey ? b.bar.palette().color(QPalette::Window) : normalBase);
    }
    // No box appears for any known type.
    QCOMPARE(boxes.texts(), QStringList());
}

void TstSearchBar::search_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("op");  // index in the operator box
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("marks");
    QTest::addColumn<QString>("clause");  // empty: no search
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");  // the edit's text afterwards

    // The quote is doubled, the text is wrapped in % for a match anywhere, both sides are
    // upper-cased, and the clause starts with a space.
    QTest::newRow("contains a quote")
        << QStringLiteral("客户名称") << 0 << QStringLiteral("a'b") << false
        << QStringLiteral(" upper(khmc) like upper('%a''b%')") << QString()
        << QStringLiteral("a'b");
    QTest::newRow("not equal") << QStringLiteral("备注") << 3 << QStringLiteral("x") << false
                               << QStringLiteral(" upper(bz) <> upper('x')") << QString()
                               << QStringLiteral("x");
    // The value is trimmed before use, and the edit shows the trimmed text afterwards.
    QTest::newRow("number trimmed")
        << QStringLiteral("数量") << 0 << QStringLiteral("  12 ") << false
        << QStringLiteral(" sl > 12") << QString() << QStringLiteral("12");
    // "1.2.3" fails to parse, so nothing is emitted, one box appears, and the edit still shows the
    // trimmed text.
    QTest::newRow("not a number") << QStringLiteral("金额") << 2 << QStringLiteral(" 1.2.3 ")
                                  << false << QString() << kNotANumber << QStringLiteral("1.2.3");
    // In Number mode the second operator gives yjq = 0. In Mark mode the first gives a quoted
    // mark. Neither clause starts with a space.
    QTest::newRow("logical as number") << QStringLiteral("已结清") << 1 << QString() << false
                                       << QStringLiteral("yjq = 0") << QString() << QString();
    QTest::newRow("logical as mark") << QStringLiteral("已结清") << 0 << QString() << true
                                     << QStringLiteral("yjq = '√'") << QString() << QString();
}

void TstSearchBar::search()
{
    QFETCH(QString, caption);
    QFETCH(int, op);
    QFETCH(QString, text);
    QFETCH(bool, marks);
    QFETCH(QString, clause);
    QFETCH(QString, message);
    QFETCH(QString, shown);

    Boxes boxes;
    Bar b;
    // Set before the search, since it decides how logical columns are written.
    b.bar.setLogicalSearch(marks ? LogicalSearch::Mark : LogicalSearch::Number);
    QSignalSpy spy(&b.bar, &SearchBar::searchRequested);
    // The field is chosen before the operator because changing the field refills the operator box
    // and resets its selection.
    b.bar.setFieldText(caption);
    b.operators()->setCurrentIndex(op);
    // The text is set directly, even on the disabled edit that logical columns use.
    b.edit()->setText(text);

    b.find()->click();

    // One emission when a clause is expected, none otherwise.
    QCOMPARE(spy.size(), clause.isEmpty() ? 0 : 1);
    if (!clause.isEmpty())
        QCOMPARE(spy.at(0).at(0).toString(), clause);
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(b.edit()->text(), shown);
}

void TstSearchBar::enterSearches()
{
    Boxes boxes;
    Bar b;
    QSignalSpy spy(&b.bar, &SearchBar::searchRequested);

    b.bar.setFieldText(QStringLiteral("客户名称"));
    b.operators()->setCurrentText(QStringLiteral("等于"));
    b.edit()->setText(QStringLiteral("it's"));
    // Return in the value edit searches just as the button does.
    QTest::keyClick(b.edit(), Qt::Key_Return);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral(" upper(khmc) = upper('it''s')"));

    // The picker's date goes in as a quoted literal; Enter there is no search.
    b.bar.setFieldText(QStringLiteral("制单时间"));
    // The operator keeps its default "=" after the field change.
    b.picker()->setDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    // Return in the picker does not search, so the count stays at 1.
    QTest::keyClick(b.picker(), Qt::Key_Return);
    QCOMPARE(spy.size(), 1);
    b.find()->click();
    QCOMPARE(spy.size(), 2);
    // The date-time is formatted as text and quoted.
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral(" zdsj = '2023-12-31 23:59:58'"));

    b.bar.setFieldText(QStringLiteral("业务日期"));
    // Set after the field switch, which resets the operator.
    b.operators()->setCurrentText(QStringLiteral("<"));
    b.find()->click();
    QCOMPARE(spy.size(), 3);
    // The picker keeps its value across the switch, and the date-only format drops the time.
    QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral(" ywrq < '2023-12-31'"));
    QCOMPARE(boxes.texts(), QStringList());
}

// In a selection list "选择" is the window's default button: Enter in the value edit searches
// and must not pick a row as well.
void TstSearchBar::enterStaysInTheBar()
{
    QDialog window;
    auto* bar = new SearchBar(&window);
    bar->setColumns(noteColumns());
    auto* choose = new QPushButton(QStringLiteral("选择"), &window);
    // The default button would normally take Enter. This test checks that the bar keeps the key.
    choose->setDefault(true);
    QSignalSpy chosen(choose, &QPushButton::clicked);
    QSignalSpy searched(bar, &SearchBar::searchRequested);
    window.show();
    // The window must be exposed so that key events and default-button handling work.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* edit = bar->findChild<QLineEdit*>(QStringLiteral("Edt1"));
    edit->setFocus();
    edit->setText(QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Both Return and keypad Enter are sent, so the count of 2 proves that each one searches.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(searched.size(), 2);
    QCOMPARE(chosen.size(), 0);
    // Neither key clicked the default button or closed the dialog.
    QVERIFY(window.isVisible());
}

void TstSearchBar::unknownType()
{
    TCols_vk cols = noteColumns();
    // 9 is a code with no named value in the type enum.
    cols.ColInfos.append(col(QStringLiteral("xx"), QStringLiteral("未知"), 9));

    Boxes boxes;
    SearchBar bar;
    bar.setColumns(cols);
    QSignalSpy spy(&bar, &SearchBar::searchRequested);
    // Loading a column with an unknown type raises no box. The box comes only when that field is
    // chosen.
    QCOMPARE(boxes.texts(), QStringList());

    // Told when the field is chosen and again when it is searched.
    bar.setFieldText(QStringLiteral("未知"));
    QCOMPARE(boxes.texts(), QStringList{kUnknownType});
    QVERIFY(!bar.search());
    QCOMPARE(boxes.texts(), QStringList({kUnknownType, kUnknownType}));
    QCOMPARE(spy.size(), 0);
    // An unknown type gets no operators at all.
    QCOMPARE(bar.findChild<QComboBox*>(QStringLiteral("cbb2"))->count(), 0);
}

QTEST_MAIN(TstSearchBar)
#include "tst_searchbar.moc"
