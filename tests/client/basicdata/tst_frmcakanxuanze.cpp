// The view-mode dialog: a name picked through a partner list in selection mode, a category
// through the category choice, and what "确定" accepts.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "boxrecorder.h"
#include "client/basicdata/basicdatawindows.h"
#include "client/basicdata/frmcakanxuanzebase.h"
#include "client/basicdata/frmfenleixuanze.h"
#include "client/basicdata/frmwanglaidanweiguanli.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "fakesession.h"
#include "platform/grid/datagrid.h"
#include "whenmodal.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;
namespace tvz = zn::client::TTreeViewZenQiang;

namespace {

// Builds an empty MemDataSet with one field per name; "jls" and "cc" become Int64 and every other
// name a String, so table({"lbbh", "cc"}) gives a String lbbh followed by an Int64 cc.
MemDataSet table(std::initializer_list<const char*> fields)
{
    MemDataSet ds;
    for (const char* name : fields) {
        FieldDef f;
        f.name = QString::fromUtf8(name);
        f.type = QByteArray(name) == "jls" || QByteArray(name) == "cc" ? FieldType::Int64
                                                                       : FieldType::String;
        ds.addField(f);
    }
    return ds;
}

// 客户 (A) with 华东 (B, whose child is 上海 B1) and 华北 (C).
MemDataSet categories()
{
    // flbh holds the parent's code, null for A, and cc the depth: 1 for A, 2 for B and C, 3 for
    // B1.
    MemDataSet ds = table({"lbbh", "lbmc", "flbh", "cc"});
    ds.appendRow({"A", "客户", QVariant(), qlonglong(1)});
    ds.appendRow({"B", "华东", "A", qlonglong(2)});
    ds.appendRow({"C", "华北", "A", qlonglong(2)});
    ds.appendRow({"B1", "上海", "B", qlonglong(3)});
    return ds;
}

// Partner 1 is filed under B1 and partner 2 under C; the quote in the second name shows that a
// picked name reaches the edit field unchanged.
MemDataSet partners()
{
    MemDataSet ds = table({"id", "dwmc", "lbbh"});
    ds.appendRow({"1", "东方贸易", "B1"});
    ds.appendRow({"2", "it's 商行", "C"});
    return ds;
}

// One row holding n as an Int64 jls, which is the shape used to answer the count statements.
MemDataSet count(int n)
{
    MemDataSet ds = table({"jls"});
    ds.appendRow({qlonglong(n)});
    return ds;
}

// Picks the node of code in the next category choice and confirms; the root for an empty code.
void chooseCategory(const QString& code)
{
    whenModal<TfrmFenLeiXuanZe>([code](TfrmFenLeiXuanZe* d) {
        // Waits until the tree has nodes before picking, because both FindNodeByCode and
        // topLevelItem(0) need them; topLevelItem(0) is the root, which is what an empty code
        // chooses.
        QTRY_VERIFY(d->tv1->topLevelItemCount() > 0);
        d->tv1->setCurrentItem(code.isEmpty() ? d->tv1->topLevelItem(0)
                                              : tvz::FindNodeByCode(*d->tv1, code));
        d->btnQueDing->click();
    });
}

}  // namespace

// FakeSession supplies startSession, endSession, remote and boxes, so each slot runs between init
// and cleanup with a session and a dialog of its own.
class TstFrmCaKanXuanZe : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameComesFromTheChosenRecord();
    void closingTheListKeepsTheName();
    void categoryAndItsSubtree();
    void rootIsRefusedAndThePreviousCategoryStays();
    void confirming_data();
    void confirming();

private:
    std::unique_ptr<TFrmCaKanXuanZeBase> dialog;
};

void TstFrmCaKanXuanZe::initTestCase()
{
    RegisterBasicDataWindows();
}

void TstFrmCaKanXuanZe::init()
{
    // The session must exist before answers are registered. Each answer matches on the statement
    // text, so every category, count and partner query gets the same rows whatever its condition.
    QVERIFY(startSession());
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from wldwfl ")); },
                   categories());
    remote->answer([](const QString& s) { return s.startsWith(QStringLiteral("select count")); },
                   count(2));
    remote->answer([](const QString& s) { return s.contains(QStringLiteral(" from wldwzl ")); },
                   partners());
    dialog = std::make_unique<TFrmCaKanXuanZeBase>(*dm);
    // GuaLiClass names the list that btnMinCen opens, and nameComesFromTheChosenRecord catches it
    // as TFrmWangLaiDanWeiGuanLi. ZlFdName makes dwmc the field copied into EdtMinCen. FlTb
    // matches the wldwfl table answered above.
    dialog->GuaLiClass = QStringLiteral("TFrmWangLaiDanWeiGuanLi");
    dialog->ZlFdName = QStringLiteral("dwmc");
    dialog->FlTb = QStringLiteral("wldwfl");
    dialog->show();
}

void TstFrmCaKanXuanZe::cleanup()
{
    // The dialog goes first, while the session it was built on still exists.
    dialog.reset();
    endSession();
}

void TstFrmCaKanXuanZe::nameComesFromTheChosenRecord()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("查看方式选择"));
    // A freshly shown dialog starts in name mode.
    QVERIFY(dialog->RBtnMinCen->isChecked());
    QString section;
    // whenModal is set up before the click at the end. The checks after that click rely on the
    // handler having run by the time the click returns.
    whenModal<TFrmWangLaiDanWeiGuanLi>([&section](TFrmWangLaiDanWeiGuanLi* list) {
        section = list->sName;
        QVERIFY(list->btnXuanZe->isVisible());
        // Waits for both partner rows. Row 1 is the second partner, "it's 商行", which EdtMinCen
        // must hold afterwards.
        QTRY_COMPARE(list->DbGrd1->rowCount(), 2);
        list->DbGrd1->setCurrentRow(1);
        list->btnXuanZe->click();
    });
    dialog->btnMinCen->click();
    // sName is captured inside the handler, the only place the list is in reach.
    QCOMPARE(section, QStringLiteral("WldwXzSname"));
    QCOMPARE(dialog->EdtMinCen->text(), QStringLiteral("it's 商行"));
}

void TstFrmCaKanXuanZe::closingTheListKeepsTheName()
{
    // A name already present must survive when the list is closed without btnXuanZe, even though a
    // row was made current.
    dialog->EdtMinCen->setText(QStringLiteral("东方贸易"));
    whenModal<TFrmWangLaiDanWeiGuanLi>([](TFrmWangLaiDanWeiGuanLi* list) {
        QTRY_COMPARE(list->DbGrd1->rowCount(), 2);
        list->DbGrd1->setCurrentRow(1);
        list->close();
    });
    dialog->btnMinCen->click();
    QCOMPARE(dialog->EdtMinCen->text(), QStringLiteral("东方贸易"));
}

void TstFrmCaKanXuanZe::categoryAndItsSubtree()
{
    // Category mode is switched on before choosing.
    dialog->RBtnFenLei->click();
    chooseCategory(QStringLiteral("B"));
    dialog->btnFenLei->click();
    // Choosing B yields its path from the root "(所有)" and its own code. EdtFlQuan gets the quoted
    // codes of B and its subtree, which here is only B1.
    QCOMPARE(dialog->EdtLbPath->text(), QStringLiteral("(所有)\\客户\\华东"));
    QCOMPARE(dialog->EdtLbbh->text(), QStringLiteral("B"));
    QCOMPARE(dialog->EdtFlQuan->text(), QStringLiteral("'B','B1'"));

    // The choice opens on the category chosen before.
    QString preselected;
    whenModal<TfrmFenLeiXuanZe>([&preselected](TfrmFenLeiXuanZe* d) {
        QTRY_VERIFY(d->tv1->currentItem() != nullptr);
        preselected = tvz::NodeCode(d->tv1->currentItem());
        d->tv1->setCurrentItem(tvz::FindNodeByCode(*d->tv1, QStringLiteral("A")));
        d->btnQueDing->click();
    });
    dialog->btnFenLei->click();
    QCOMPARE(preselected, QStringLiteral("B"));
    // Choosing A instead lists A and every category under it in tree order: A, B, B1, C.
    QCOMPARE(dialog->EdtFlQuan->text(), QStringLiteral("'A','B','B1','C'"));
    // No message box appears anywhere on this path.
    QVERIFY(boxes->shown.isEmpty());
}

void TstFrmCaKanXuanZe::rootIsRefusedAndThePreviousCategoryStays()
{
    dialog->RBtnFenLei->click();
    chooseCategory(QStringLiteral("C"));
    dialog->btnFenLei->click();
    // An empty code picks the root. The refusal is a single box, and every field keeps the values
    // from choosing C.
    chooseCategory(QString());
    dialog->btnFenLei->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral(
                                 "所选择分类为：(所有) ，请选择一个有效的分类，在为所有分类时，"
                                 "则无须选择按分类查看！")});
    QCOMPARE(dialog->EdtLbbh->text(), QStringLiteral("C"));
    QCOMPARE(dialog->EdtLbPath->text(), QStringLiteral("(所有)\\客户\\华北"));
    QCOMPARE(dialog->EdtFlQuan->text(), QStringLiteral("'C'"));
}

void TstFrmCaKanXuanZe::confirming_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // Name mode looks only at the name, so the code "B" does not save the first row. Category mode
    // looks only at the code, so the name does not save the third row. An empty message means the
    // dialog accepts.
    QTest::newRow("name mode, no name") << true << ""
                                        << "B"
                                        << "名称不能为空！";
    QTest::newRow("name mode, a name") << true << "东方贸易"
                                       << ""
                                       << "";
    QTest::newRow("category mode, none") << false << "东方贸易"
                                         << ""
                                         << "要选择一个分类！不能为：(所有)";
    QTest::newRow("category mode, one") << false << ""
                                        << "B"
                                        << "";
}

void TstFrmCaKanXuanZe::confirming()
{
    QFETCH(bool, byName);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, message);
    (byName ? dialog->RBtnMinCen : dialog->RBtnFenLei)->setChecked(true);
    dialog->EdtMinCen->setText(name);
    dialog->EdtLbbh->setText(code);

    dialog->btnQueDing->click();
    QCOMPARE(boxes->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Acceptance sets HadSelect and hides the dialog; a refusal keeps it visible with HadSelect
    // false.
    QCOMPARE(dialog->HadSelect, message.isEmpty());
    QCOMPARE(dialog->isVisible(), !message.isEmpty());

    if (!message.isEmpty()) {
        // After a refusal, btnQuXiao closes the dialog and still leaves HadSelect false.
        dialog->btnQuXiao->click();
        QVERIFY(!dialog->HadSelect);
        QVERIFY(!dialog->isVisible());
    }
}

QTEST_MAIN(TstFrmCaKanXuanZe)
#include "tst_frmcakanxuanze.moc"
