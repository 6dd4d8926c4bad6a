/*
 * Qt Test cases for the TFrmPaiXuSeZhi sort-settings dialog. The local Dialog wrapper points Lbzd
 * at a caller-owned TCols_vk filled by DanJuZbzdSetPro, calls ChuShiZhi and shows the dialog; the
 * available list holds column captions and the sort grid holds caption and direction pairs. Tests
 * add captions from the list, remove or move grid rows, switch the single/multi radio buttons,
 * then save or cancel. Saving writes SortFields, SortValues and SortType back to the caller's
 * list; Cancel, a wrong sort type and a failed row check leave them as they were. BoxRecorder
 * collects message-box texts so refusals are compared exactly.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "boxrecorder.h"
#include "client/core/clientcontext.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/tfrmpaixusezhi.h"
#include "shared/widgets/my_dlgbox.h"

using namespace zn::client;

namespace {

using Boxes = zn::test::BoxRecorder;

// The delivery-note master table: 30 columns, two of them never shown.
TCols_vk noteList(TSortType type, const QStringList& fields, const QStringList& values)
{
    TCols_vk cols;
    DanJuZbzdSetPro(cols);
    // Fields and values are parallel lists; showing covers the case where values is shorter than
    // fields.
    cols.SortType = type;
    cols.SortFields = fields;
    cols.SortValues = values;
    return cols;
}

class Dialog {
public:
    explicit Dialog(TCols_vk& cols)
    {
        // Lbzd must be set before ChuShiZhi, which fills the controls from it; the modal case in
        // wrongSortTypeCloses shows exec() reaching the same type check without an explicit
        // ChuShiZhi.
        dlg.Lbzd = &cols;
        dlg.ChuShiZhi();
        dlg.show();
    }
    template <typename T>
    T* child(const char* name)
    {
        return dlg.findChild<T*>(QString::fromLatin1(name));
    }
    QTableWidget* sortGrid() { return child<QTableWidget>("grdSort"); }
    QListWidget* available() { return child<QListWidget>("lstAvailable"); }
    void click(const char* name)
    {
        auto* b = child<QAbstractButton>(name);
        QVERIFY(b != nullptr);
        b->click();
    }
    void add(const QString& caption)
    {
        // Exactly one available item must carry the caption; it is made current before Add so Add
        // takes that item.
        const QList<QListWidgetItem*> found = available()->findItems(caption, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        available()->setCurrentItem(found.first());
        click("btnAdd");
    }
    // "caption direction" per row.
    QStringList sortRows()
    {
        QStringList rows;
        for (int r = 0; r < sortGrid()->rowCount(); ++r)
            rows << sortGrid()->item(r, 0)->text() + QLatin1Char(' ') +
                        sortGrid()->item(r, 1)->text();
        return rows;
    }
    TFrmPaiXuSeZhi dlg;
};

// The row number in this text is 1-based; missingColumnRefusesToSave expects the same form for the
// second row.
const QString kNoRow1 = QStringLiteral("第1行的列不存在！");

}  // namespace

class TstFrmPaiXuSeZhi : public QObject {
    Q_OBJECT
private slots:
    void fixedDialog();
    void showing_data();
    void showing();
    void wrongSortTypeCloses();
    void radioButtonsExcludeEachOther();
    void addingColumns();
    void addingTwiceIsRefused();
    void removingColumns();
    void emptyListRefusesToSave();
    void missingColumnRefusesToSave();
    void movingRows_data();
    void movingRows();
    void save_data();
    void save();
    void directionPickList();
    void cancelChangesNothing();
};

void TstFrmPaiXuSeZhi::fixedDialog()
{
    TCols_vk cols = noteList(SingleFieldSort, {"LSH"}, {"DESC"});
    Dialog d(cols);
    QCOMPARE(d.dlg.windowTitle(), QStringLiteral("排序设置"));
    QCOMPARE(d.dlg.size(), QSize(553, 512));
    QCOMPARE(d.dlg.minimumSize(), d.dlg.maximumSize());
    QCOMPARE(d.sortGrid()->horizontalHeaderItem(0)->text(), QStringLiteral("列名"));
    QCOMPARE(d.sortGrid()->horizontalHeaderItem(1)->text(), QStringLiteral("排序方式"));
    QCOMPARE(d.sortGrid()->columnWidth(0), 131);
    QCOMPARE(d.sortGrid()->columnWidth(1), 91);
    QVERIFY(!d.dlg.sName.isEmpty());
}

void TstFrmPaiXuSeZhi::showing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QStringList>("rows");
    // Type 0 is single and 1 is multi. Directions match case-insensitively, any value that is not
    // ascending ("sideways") shows as descending, a field with no value also shows descending, and
    // no fields at all gives one blank row shown as " ".
    QTest::newRow("single, one field")
        << 0 << QStringList{"LSH"} << QStringList{"DESC"} << true << QStringList{"流水号 降"};
    QTest::newRow("multi, directions ignore case")
        << 1 << QStringList{"djbh", "YWRQ", "KHMC", "DJJE"}
        << QStringList{"ASC", "desc", "Asc", "sideways"} << false
        << QStringList{"单据编号 升", "业务日期 降", "客户名称 升", "单据金额 降"};
    QTest::newRow("fewer directions than fields")
        << 1 << QStringList{"LSH", "DJBH"} << QStringList{"asc"} << false
        << QStringList{"流水号 升", "单据编号 降"};
    QTest::newRow("no sort fields: one empty row")
        << 0 << QStringList() << QStringList() << true << QStringList{" "};
}

void TstFrmPaiXuSeZhi::showing()
{
    QFETCH(int, type);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(bool, single);
    QFETCH(QStringList, rows);
    // The shared ZtInfo() ini path is set before the dialog opens so fIniFile can be compared with
    // it.
    ZtInfo().IniFile = QStringLiteral("/tmp/zt/Set.Ini");
    TCols_vk cols = noteList(static_cast<TSortType>(type), fields, values);
    Dialog d(cols);

    QCOMPARE(d.child<QRadioButton>("rbSingle")->isChecked(), single);
    QCOMPARE(d.child<QRadioButton>("rbMulti")->isChecked(), !single);
    QCOMPARE(d.sortRows(), rows);
    QCOMPARE(d.sortGrid()->currentRow(), 0);
    // 28 is the 30 master-table columns less the two that are never shown, and neither of those
    // two captions is offered.
    QCOMPARE(d.available()->count(), 28);
    QCOMPARE(d.available()->item(0)->text(), QStringLiteral("流水号"));
    QCOMPARE(d.available()->currentRow(), 0);
    QVERIFY(
        d.available()->findItems(QStringLiteral("往来单位类别编号"), Qt::MatchExactly).isEmpty());
    QVERIFY(d.available()->findItems(QStringLiteral("员工类别编号"), Qt::MatchExactly).isEmpty());
    QCOMPARE(d.dlg.fIniFile, QStringLiteral("/tmp/zt/Set.Ini"));
    QVERIFY(!d.dlg.HadSave);
}

void TstFrmPaiXuSeZhi::wrongSortTypeCloses()
{
    // TSortType 2 is neither SingleFieldSort nor MuiltFieldSort, so the dialog reports the wrong
    // type and closes itself without saving.
    TCols_vk cols = noteList(static_cast<TSortType>(2), {"LSH"}, {"desc"});
    Boxes boxes;
    Dialog d(cols);
    // Lets queued events run before checking the message and visibility.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("传入类型错误！")});
    QVERIFY(!d.dlg.isVisible());
    QVERIFY(!d.dlg.HadSave);

    // The same under exec(), as callers open it.
    TFrmPaiXuSeZhi modal;
    modal.Lbzd = &cols;
    QCOMPARE(modal.exec(), int(QDialog::Rejected));
    // The modal dialog raises its own copy of the message, so the recorder now holds two.
    QCOMPARE(boxes.texts().size(), 2);
}

void TstFrmPaiXuSeZhi::radioButtonsExcludeEachOther()
{
    TCols_vk cols = noteList(SingleFieldSort, {"LSH"}, {"desc"});
    Dialog d(cols);
    auto* single = d.child<QRadioButton>("rbSingle");
    auto* multi = d.child<QRadioButton>("rbMulti");
    // The radio buttons sit in different parents, so Qt's auto-exclusive grouping cannot link
    // them; the dialog must uncheck the other itself.
    QVERIFY(single->parentWidget() != multi->parentWidget());
    multi->click();
    QVERIFY(multi->isChecked());
    QVERIFY(!single->isChecked());
    single->click();
    QVERIFY(single->isChecked());
    QVERIFY(!multi->isChecked());
}

void TstFrmPaiXuSeZhi::addingColumns()
{
    TCols_vk cols = noteList(SingleFieldSort, {}, {});
    Dialog d(cols);
    d.add(QStringLiteral("客户名称"));
    // A newly added column defaults to descending and is appended below the existing rows.
    QCOMPARE(d.sortRows(), QStringList{"客户名称 降"});
    d.add(QStringLiteral("业务日期"));
    QCOMPARE(d.sortRows(), (QStringList{"客户名称 降", "业务日期 降"}));
}

void TstFrmPaiXuSeZhi::addingTwiceIsRefused()
{
    TCols_vk cols = noteList(MuiltFieldSort, {"LSH", "DJBH"}, {"asc", "desc"});
    Boxes boxes;
    Dialog d(cols);
    d.add(QStringLiteral("单据编号"));
    // Adding a caption already in the grid is refused with a message and leaves the rows
    // unchanged.
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("此列已在排序列中，不可重复添加！")});
    QCOMPARE(d.sortRows(), (QStringList{"流水号 升", "单据编号 降"}));
}

void TstFrmPaiXuSeZhi::removingColumns()
{
    TCols_vk cols = noteList(MuiltFieldSort, {"LSH", "DJBH"}, {"asc", "desc"});
    Dialog d(cols);
    d.sortGrid()->selectRow(1);
    d.click("btnRemove");
    QCOMPARE(d.sortRows(), QStringList{"流水号 升"});
    // Removing the last row leaves one blank row rather than an empty grid, removing again keeps
    // it, and the next Add fills that blank row instead of appending.
    d.click("btnRemove");
    QCOMPARE(d.sortRows(), QStringList{" "});
    d.click("btnRemove");
    QCOMPARE(d.sortRows(), QStringList{" "});
    d.add(QStringLiteral("单据编号"));
    QCOMPARE(d.sortRows(), QStringList{"单据编号 降"});
}

void TstFrmPaiXuSeZhi::emptyListRefusesToSave()
{
    TCols_vk cols = noteList(MuiltFieldSort, {"LSH"}, {"asc"});
    const TCols_vk before = cols;
    Boxes boxes;
    Dialog d(cols);
    d.click("btnRemove");
    // CheckSortList returns the message for the first failing row, here the blank row left after
    // removal.
    QCOMPARE(d.dlg.CheckSortList(), kNoRow1);
    d.click("btnSave");
    QCOMPARE(boxes.texts(), QStringList{kNoRow1});
    QVERIFY(!d.dlg.HadSave);
    // A refused save keeps the dialog open and leaves every sort setting in the list unchanged.
    QVERIFY(d.dlg.isVisible());
    QCOMPARE(cols.SortFields, before.SortFields);
    QCOMPARE(cols.SortValues, before.SortValues);
    QCOMPARE(cols.SortType, before.SortType);
}

// A sort field that is no column shows as a row without caption.
void TstFrmPaiXuSeZhi::missingColumnRefusesToSave()
{
    TCols_vk cols = noteList(MuiltFieldSort, {"LSH", "GONE"}, {"asc", "asc"});
    Boxes boxes;
    Dialog d(cols);
    d.click("btnSave");
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("第2行的列不存在！")});
    QVERIFY(!d.dlg.HadSave);
    QCOMPARE(cols.SortFields, (QStringList{"LSH", "GONE"}));
}

void TstFrmPaiXuSeZhi::movingRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("rows");
    const QStringList unchanged{"流水号 升", "单据编号 降", "客户名称 升"};
    // Moving past either end is a no-op; otherwise the row swaps with its neighbour and the
    // current row follows it.
    QTest::newRow("first row up does nothing") << 0 << "btnRowUp" << 0 << unchanged;
    QTest::newRow("last row down does nothing") << 2 << "btnRowDown" << 2 << unchanged;
    QTest::newRow("middle row up")
        << 1 << "btnRowUp" << 0 << QStringList{"单据编号 降", "流水号 升", "客户名称 升"};
    QTest::newRow("middle row down")
        << 1 << "btnRowDown" << 2 << QStringList{"流水号 升", "客户名称 升", "单据编号 降"};
}

void TstFrmPaiXuSeZhi::movingRows()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, rows);
    TCols_vk cols = noteList(MuiltFieldSort, {"LSH", "DJBH", "KHMC"}, {"asc", "desc", "asc"});
    Dialog d(cols);
    d.sortGrid()->selectRow(row);
    d.click(button.toLatin1().constData());
    QCOMPARE(d.sortRows(), rows);
    QCOMPARE(d.sortGrid()->currentRow(), selectedAfter);
}

void TstFrmPaiXuSeZhi::save_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("type");
    // Captions added in the dialog are saved as their field names, and directions are written in
    // lower case whatever their input case, so "ASC" comes back as "asc".
    QTest::newRow("single column")
        << "rbSingle" << QStringList() << QStringList{"LSH"} << QStringList{"asc"} << 0;
    QTest::newRow("multi column") << "rbMulti" << QStringList{"单据金额", "应收余额"}
                                  << QStringList{"LSH", "DJJE", "ysye"}
                                  << QStringList{"asc", "desc", "desc"} << 1;
}

void TstFrmPaiXuSeZhi::save()
{
    QFETCH(QString, radio);
    QFETCH(QStringList, added);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(int, type);
    // The list starts with the opposite type (1 - type), so a matching SortType after saving
    // proves the radio choice was written. SortField and SortValue must not be touched.
    TCols_vk cols = noteList(static_cast<TSortType>(1 - type), {"LSH"}, {"ASC"});
    cols.SortField = QStringLiteral("KHMC");
    cols.SortValue = QStringLiteral("asc");
    Boxes boxes;
    Dialog d(cols);
    d.click(radio.toLatin1().constData());
    for (const QString& caption : added)
        d.add(caption);
    d.click("btnSave");

    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(d.dlg.HadSave);
    QCOMPARE(d.dlg.result(), int(QDialog::Accepted));
    QCOMPARE(cols.SortFields, fields);
    QCOMPARE(cols.SortValues, values);
    QCOMPARE(int(cols.SortType), type);
    QCOMPARE(cols.SortField, QStringLiteral("KHMC"));
    QCOMPARE(cols.SortValue, QStringLiteral("asc"));
}

void TstFrmPaiXuSeZhi::directionPickList()
{
    TCols_vk cols = noteList(MuiltFieldSort, {"LSH"}, {"desc"});
    Dialog d(cols);
    QTableWidgetItem* direction = d.sortGrid()->item(0, 1);
    d.sortGrid()->editItem(direction);
    // The direction editor is a combo named cbxDirection, created under the grid while the cell is
    // being edited.
    auto* combo = d.sortGrid()->findChild<QComboBox*>(QStringLiteral("cbxDirection"));
    QVERIFY(combo != nullptr);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("升"));
    QCOMPARE(combo->itemText(1), QStringLiteral("降"));
    QCOMPARE(combo->currentText(), QStringLiteral("降"));
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits queued
    QCOMPARE(direction->text(), QStringLiteral("升"));
    d.click("btnSave");
    // The direction picked in the combo is saved in lower case.
    QCOMPARE(cols.SortValues, QStringList{"asc"});
}

void TstFrmPaiXuSeZhi::cancelChangesNothing()
{
    TCols_vk cols = noteList(SingleFieldSort, {"LSH"}, {"desc"});
    Dialog d(cols);
    d.add(QStringLiteral("单据编号"));
    d.click("rbMulti");
    d.click("btnCancel");
    // Adding a row and switching to multi before Cancel must leave the fields and the single sort
    // type as they were.
    QVERIFY(!d.dlg.HadSave);
    QCOMPARE(d.dlg.result(), int(QDialog::Rejected));
    QCOMPARE(cols.SortFields, QStringList{"LSH"});
    QCOMPARE(cols.SortType, SingleFieldSort);
}

// QTEST_MAIN supplies main(); the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TstFrmPaiXuSeZhi)
#include "tst_tfrmpaixusezhi.moc"
