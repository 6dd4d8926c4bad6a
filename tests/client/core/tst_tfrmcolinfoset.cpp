/*
 * Qt Test cases for the TFrmColInfoSet column-settings dialog. The local Dialog wrapper points the
 * dialog's Lbzd at a caller-owned TCols_vk, sets ShowType, shows it, and looks up its grid,
 * buttons and spin box by object name. Each test builds the five-column sample, drives the dialog
 * by clicking named buttons, then checks the grid text and, after Save or Cancel, the caller's
 * list. BoxRecorder collects the message-box texts so refusals can be compared exactly. Display
 * mode (Xs) and entry mode (Tx) each leave a different column out of the grid, and only display
 * mode shows the locked-column spin box.
 */
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "boxrecorder.h"
#include "client/core/tfrmcolinfoset.h"
#include "shared/widgets/my_dlgbox.h"

using namespace zn::client;

// Registers TSetType with the meta-type system so it can be a QTest data column read back with
// QFETCH.
Q_DECLARE_METATYPE(TSetType)

namespace {

// Expected text when a toggle button is pressed while the grid has no rows; compared exactly
// against the recorded box texts.
const QString kNoRow = QStringLiteral("没有选择的列！");
// Refusal expected in display mode when the selected row is an always-shown or always-hidden
// column; the row's text must stay the same.
const QString kDisplayRefusal = QStringLiteral("该列为“必显”或者“必隐”列不能更改显示方式！");
// Refusal expected in entry mode for a must-enter or must-not-enter column.
const QString kEntryRefusal = QStringLiteral("该列为“必填”或者“必不填”列不能更改显示方式！");

// Builds one column with the given field, caption, alignment and modes. Lk, Sjlx and XSWS are
// values the dialog offers no control for, so saveReachesTheList can check they travel with their
// column; for example "A" gives Lk 61 and "N1" gives 62.
TColInfo_vk col(const char* field, const char* caption, TAlignment align,
                TLieXianShiFangShi display, TLieTianXieFangShi entry)
{
    TColInfo_vk c;
    c.DbZdm = QString::fromUtf8(field);
    c.CxXsm = QString::fromUtf8(caption);
    c.Dqfs = align;
    c.XSFS = display;
    c.TXfs = entry;
    c.Lk = 60 + int(c.DbZdm.size());
    c.Sjlx = sjlxXs;
    c.XSWS = 3;
    return c;
}

// D is never shown, E never entered: each dialog kind leaves out a different column.
TCols_vk sample()
{
    TCols_vk cols;
    cols.ColInfos = {col("A", "甲", taLeftJustify, lxsXianShi, ltxTianXie),
                     col("B", "乙", taRightJustify, lxsYinCang, ltxBuTian),
                     col("C", "丙", taCenter, lxsBiXian, ltxBiTian),
                     col("D", "丁", taCenter, lxsBiYin, ltxTianXie),
                     col("E", "戊", taCenter, lxsXianShi, ltxBiBuTian)};
    // The locked-column count starts at 1, which showing expects as the spin box value.
    cols.SetSuoDinLieSu(1);
    return cols;
}

// Field names in list order, used to check the order written back on save.
QStringList fields(const TCols_vk& cols)
{
    QStringList names;
    for (const TColInfo_vk& c : cols.ColInfos)
        names << c.DbZdm;
    return names;
}

using Boxes = zn::test::BoxRecorder;

// The caller's list is passed by pointer, so it must outlive the wrapper and is the list that Save
// writes into. Lbzd and ShowType are set before show(), and the tests read the grid straight after
// construction.
class Dialog {
public:
    Dialog(TCols_vk& cols, TSetType type)
    {
        dlg.Lbzd = &cols;
        dlg.ShowType = type;
        dlg.show();
    }
    QTableWidget* grid() { return dlg.findChild<QTableWidget*>(QStringLiteral("grdCols")); }
    void click(const char* button)
    {
        auto* b = dlg.findChild<QPushButton*>(QString::fromLatin1(button));
        // QVERIFY returns from this helper only, so a missing button fails the test but the
        // caller's later checks still run.
        QVERIFY(b != nullptr);
        b->click();
    }
    void select(int row) { grid()->selectRow(row); }
    // "number caption alignment mode" per row.
    QStringList rows()
    {
        QStringList result;
        // Reads the first four grid columns as number, caption, alignment and mode, joined with
        // single spaces.
        for (int r = 0; r < grid()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << grid()->item(r, c)->text();
            result << cells.join(QLatin1Char(' '));
        }
        return result;
    }
    QSpinBox* locked() { return dlg.findChild<QSpinBox*>(QStringLiteral("spnLocked")); }
    TFrmColInfoSet dlg;
};

}  // namespace

class TstFrmColInfoSet : public QObject {
    Q_OBJECT
private slots:
    void fixedDialog();
    void showing_data();
    void showing();
    void toggleAlignment_data();
    void toggleAlignment();
    void toggleMode_data();
    void toggleMode();
    void noRowToToggle_data();
    void noRowToToggle();
    void movingRows_data();
    void movingRows();
    void saveReachesTheList_data();
    void saveReachesTheList();
    void unlistedColumnsKeepTheirPlace();
    void cancelChangesNothing();
};

void TstFrmColInfoSet::fixedDialog()
{
    TCols_vk cols = sample();
    Dialog d(cols, TSetType::Xs);
    QCOMPARE(d.dlg.windowTitle(), QStringLiteral("列设置"));
    QCOMPARE(d.dlg.size(), QSize(457, 459));
    QCOMPARE(d.dlg.minimumSize(), d.dlg.maximumSize());
    const int widths[] = {25, 105, 70, 70};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(d.grid()->columnWidth(c), widths[c]);
}

void TstFrmColInfoSet::showing_data()
{
    QTest::addColumn<TSetType>("type");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("modeTitle");
    QTest::addColumn<QString>("toggleCaption");
    QTest::addColumn<bool>("lockedShown");
    // In display mode D (always hidden) is left out and the rows are numbered 1 to 4 with no gap;
    // in entry mode E (must not enter) is left out instead.
    QTest::newRow("display mode") << TSetType::Xs
                                  << QStringList{"1 甲 左对齐 显示", "2 乙 右对齐 隐藏",
                                                 "3 丙 中间对齐 必显", "4 戊 中间对齐 显示"}
                                  << "是否显示"
                                  << "切换是否显示" << true;
    QTest::newRow("entry mode") << TSetType::Tx
                                << QStringList{"1 甲 左对齐 填写", "2 乙 右对齐 不填",
                                               "3 丙 中间对齐 必填", "4 丁 中间对齐 填写"}
                                << "是否填写"
                                << "切换是否填写" << false;
}

void TstFrmColInfoSet::showing()
{
    QFETCH(TSetType, type);
    QFETCH(QStringList, rows);
    QFETCH(QString, modeTitle);
    QFETCH(QString, toggleCaption);
    QFETCH(bool, lockedShown);
    TCols_vk cols = sample();
    Dialog d(cols, type);

    QCOMPARE(d.rows(), rows);
    QCOMPARE(d.grid()->horizontalHeaderItem(3)->text(), modeTitle);
    QCOMPARE(d.dlg.findChild<QPushButton*>(QStringLiteral("btnToggleMode"))->text(), toggleCaption);
    // The locked spin box and its label are visible only in display mode.
    QCOMPARE(d.locked()->isVisible(), lockedShown);
    QCOMPARE(d.dlg.findChild<QLabel*>(QStringLiteral("lblLocked"))->isVisible(), lockedShown);
    QCOMPARE(d.locked()->value(), 1);
    // The maximum follows the four rows in the grid, not the five columns in the list.
    QCOMPARE(d.locked()->maximum(), 4);
    QCOMPARE(d.grid()->currentRow(), 0);
    // HasSave stays false until Save is clicked.
    QVERIFY(!d.dlg.HasSave);
}

void TstFrmColInfoSet::toggleAlignment_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");
    // Alignment cycles left, right, centre, then back to left.
    QTest::newRow("left to right") << 0 << "右对齐";
    QTest::newRow("right to centre") << 1 << "中间对齐";
    QTest::newRow("centre to left") << 2 << "左对齐";
}

void TstFrmColInfoSet::toggleAlignment()
{
    QFETCH(int, row);
    QFETCH(QString, after);
    TCols_vk cols = sample();
    Dialog d(cols, TSetType::Xs);
    d.select(row);
    d.click("btnToggleAlignment");
    QCOMPARE(d.grid()->item(row, 2)->text(), after);
}

void TstFrmColInfoSet::toggleMode_data()
{
    QTest::addColumn<TSetType>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("messages");
    // Plain modes flip between their two states without a message; must-kind modes keep their text
    // and raise exactly one refusal.
    QTest::newRow("shown to hidden") << TSetType::Xs << 0 << "隐藏" << QStringList();
    QTest::newRow("hidden to shown") << TSetType::Xs << 1 << "显示" << QStringList();
    QTest::newRow("always shown refused")
        << TSetType::Xs << 2 << "必显" << QStringList{kDisplayRefusal};
    QTest::newRow("entered to skipped") << TSetType::Tx << 0 << "不填" << QStringList();
    QTest::newRow("skipped to entered") << TSetType::Tx << 1 << "填写" << QStringList();
    QTest::newRow("must enter refused")
        << TSetType::Tx << 2 << "必填" << QStringList{kEntryRefusal};
}

void TstFrmColInfoSet::toggleMode()
{
    QFETCH(TSetType, type);
    QFETCH(int, row);
    QFETCH(QString, after);
    QFETCH(QStringList, messages);
    TCols_vk cols = sample();
    Boxes boxes;
    Dialog d(cols, type);
    d.select(row);
    d.click("btnToggleMode");
    QCOMPARE(d.grid()->item(row, 3)->text(), after);
    // The comparison is exact, so a successful toggle must raise no message at all.
    QCOMPARE(boxes.texts(), messages);
}

void TstFrmColInfoSet::noRowToToggle_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("alignment, empty list") << "btnToggleAlignment" << true;
    QTest::newRow("mode, empty list") << "btnToggleMode" << true;
    QTest::newRow("alignment, only never-shown columns") << "btnToggleAlignment" << false;
    QTest::newRow("mode, only never-shown columns") << "btnToggleMode" << false;
}

void TstFrmColInfoSet::noRowToToggle()
{
    QFETCH(QString, button);
    QFETCH(bool, emptyList);
    // An empty list, or one holding only an always-hidden column, both give a grid with no rows.
    TCols_vk cols;
    if (!emptyList)
        cols.ColInfos = {col("D", "丁", taCenter, lxsBiYin, ltxTianXie)};
    Boxes boxes;
    Dialog d(cols, TSetType::Xs);
    QCOMPARE(d.grid()->rowCount(), 0);
    // The button name is converted to Latin-1 because click() takes a plain C string.
    d.click(button.toLatin1().constData());
    QCOMPARE(boxes.texts(), QStringList{kNoRow});
}

void TstFrmColInfoSet::movingRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("rows");
    const QStringList unchanged{"1 甲 左对齐 显示", "2 乙 右对齐 隐藏", "3 丙 中间对齐 必显",
                                "4 戊 中间对齐 显示"};
    // Moving past either end is a no-op, an always-shown row can still be moved, and the selection
    // follows the moved row with exactly one row selected.
    QTest::newRow("first row up does nothing") << 0 << "btnMoveUp" << 0 << unchanged;
    QTest::newRow("last row down does nothing") << 3 << "btnMoveDown" << 3 << unchanged;
    QTest::newRow("always-shown row up") << 2 << "btnMoveUp" << 1
                                         << QStringList{"1 甲 左对齐 显示", "2 丙 中间对齐 必显",
                                                        "3 乙 右对齐 隐藏", "4 戊 中间对齐 显示"};
    QTest::newRow("always-shown row down")
        << 2 << "btnMoveDown" << 3
        << QStringList{"1 甲 左对齐 显示", "2 乙 右对齐 隐藏", "3 戊 中间对齐 显示",
                       "4 丙 中间对齐 必显"};
}

void TstFrmColInfoSet::movingRows()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, rows);
    TCols_vk cols = sample();
    Dialog d(cols, TSetType::Xs);
    d.select(row);
    d.click(button.toLatin1().constData());
    QCOMPARE(d.rows(), rows);
    QCOMPARE(d.grid()->currentRow(), selectedAfter);
    QCOMPARE(d.grid()->selectionModel()->selectedRows().size(), 1);
}

void TstFrmColInfoSet::saveReachesTheList_data()
{
    QTest::addColumn<TSetType>("type");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("lockedAfter");
    // Xs grid is A,B,C,E; moving E up twice gives A,E,B,C and the hidden D follows, locked 3. Tx
    // grid is A,B,C,D; D moves to give A,D,B,C then E, and the locked count stays 1 because the
    // hidden spin box's value is not saved in entry mode.
    QTest::newRow("display mode") << TSetType::Xs << QStringList{"A", "E", "B", "C", "D"} << 3;
    QTest::newRow("entry mode") << TSetType::Tx << QStringList{"A", "D", "B", "C", "E"} << 1;
}

// Row 4 moves up twice, row 1 changes alignment and mode, the locked box goes to 3.
void TstFrmColInfoSet::saveReachesTheList()
{
    QFETCH(TSetType, type);
    QFETCH(QStringList, order);
    QFETCH(int, lockedAfter);
    TCols_vk cols = sample();
    // A copy taken before opening so each column can afterwards be found by field name and
    // compared.
    const TCols_vk before = cols;
    Dialog d(cols, type);
    d.select(3);
    d.click("btnMoveUp");
    d.click("btnMoveUp");
    d.select(0);
    d.click("btnToggleAlignment");
    d.click("btnToggleMode");
    d.locked()->setValue(3);
    d.click("btnSave");

    QVERIFY(d.dlg.HasSave);
    QCOMPARE(d.dlg.result(), int(QDialog::Accepted));
    QVERIFY(!d.dlg.isVisible());
    QCOMPARE(fields(cols), order);
    QCOMPARE(cols.SuoDinLieSu(), lockedAfter);
    const TColInfo_vk& a = cols.ColInfos[0];
    QCOMPARE(a.Dqfs, taRightJustify);
    // Toggling row 0 (A) changes only the field for the current mode: XSFS in display mode, TXfs
    // in entry mode.
    QCOMPARE(a.XSFS, type == TSetType::Xs ? lxsYinCang : lxsXianShi);
    QCOMPARE(a.TXfs, type == TSetType::Tx ? ltxBuTian : ltxTianXie);
    // Everything else travels with its column unchanged.
    for (const TColInfo_vk& c : cols.ColInfos) {
        // IndexOfDbZdm finds the column's position in the saved-before copy by its field name.
        const TColInfo_vk& old = before.ColInfos[before.IndexOfDbZdm(c.DbZdm)];
        QCOMPARE(c.CxXsm, old.CxXsm);
        QCOMPARE(c.Lk, old.Lk);
        QCOMPARE(c.Sjlx, old.Sjlx);
        QCOMPARE(c.XSWS, old.XSWS);
        // Only A was edited; every other column must keep its alignment and both modes.
        if (c.DbZdm != QLatin1String("A")) {
            QCOMPARE(c.Dqfs, old.Dqfs);
            QCOMPARE(c.XSFS, old.XSFS);
            QCOMPARE(c.TXfs, old.TXfs);
        }
    }
}

void TstFrmColInfoSet::unlistedColumnsKeepTheirPlace()
{
    TCols_vk cols;
    // Hidden columns are interleaved with shown ones; after saving, the grid rows come first in
    // grid order and the hidden columns follow in their old relative order, giving B,A,N1,N2,N3.
    cols.ColInfos = {col("N1", "一", taCenter, lxsBiYin, ltxTianXie),
                     col("A", "甲", taCenter, lxsXianShi, ltxTianXie),
                     col("N2", "二", taCenter, lxsBiYin, ltxTianXie),
                     col("B", "乙", taCenter, lxsXianShi, ltxTianXie),
                     col("N3", "三", taCenter, lxsBiYin, ltxTianXie)};
    Dialog d(cols, TSetType::Xs);
    QCOMPARE(d.rows(), (QStringList{"1 甲 中间对齐 显示", "2 乙 中间对齐 显示"}));
    d.select(1);
    d.click("btnMoveUp");
    d.click("btnSave");
    QCOMPARE(fields(cols), (QStringList{"B", "A", "N1", "N2", "N3"}));
}

void TstFrmColInfoSet::cancelChangesNothing()
{
    TCols_vk cols = sample();
    Dialog d(cols, TSetType::Xs);
    d.select(3);
    d.click("btnMoveUp");
    d.click("btnToggleMode");
    d.locked()->setValue(4);
    // Cancel after moving E, toggling its mode and raising the locked count: none of it may reach
    // the list, so E stays at index 4 still shown and the count stays 1.
    d.click("btnCancel");
    QVERIFY(!d.dlg.HasSave);
    QCOMPARE(d.dlg.result(), int(QDialog::Rejected));
    QCOMPARE(fields(cols), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(cols.ColInfos[4].XSFS, lxsXianShi);
    QCOMPARE(cols.SuoDinLieSu(), 1);
}

// QTEST_MAIN supplies main() with an application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstFrmColInfoSet)
#include "tst_tfrmcolinfoset.moc"
