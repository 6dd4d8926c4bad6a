// The delivery-note editor against a real server in this process: what it saves must pass the
// server's rules and the database's constraints, and two editors of one note must not overwrite
// each other. With ZELMOR_SCREENSHOTS=DIR set (under xvfb-run with QT_QPA_PLATFORM=xcb) it also
// saves the editor with lines as the user guide's picture.

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "client/basicdata/basicdatawindows.h"
#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmdayinwindows.h"
#include "client/documents/frmsonhuodanxinxi.h"
#include "client/documents/linegrid.h"
#include "client/documents/tmystringgrid.h"
#include "clientfixture.h"
#include "printfixture.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::MemDataSet;

namespace {

// Each test logs one TDm1 client into a fresh in-process server and opens TFrmSonHuoDanXinXi
// through open in add, edit or view mode. It fills the header and lines through LineGrid as a user
// would, clicks a save or print button, and checks both the message boxes recorded by BoxRecorder
// and the rows the server stored, read back with dbValue or a direct query. addNote supplies a
// saved note for the tests that edit, view or print one. One test logs in a second TDm1 to show
// that a stale editor cannot overwrite a newer save.
constexpr int kPatience = 20000;
const QString kData = kShopFolder + QStringLiteral("/data.mdb");

}  // namespace

class TstSonHuoDanE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addingANoteWithLines();
    void editingReplacesTheLines();
    void unknownNamesAreNamed_data();
    void unknownNamesAreNamed();
    void auditAndGoOnAdding();
    void viewModeChangesNothing();
    void aNoteSavedMeanwhileIsNotOverwritten();
    void viewModePrintsAndCloses();

private:
    std::unique_ptr<TFrmSonHuoDanXinXi> open(TDm1& on, std::uint8_t mode, const QString& lsh = {});
    void typeLine(TFrmSonHuoDanXinXi& form, int row, const char* name, const char* model,
                  const char* price, const char* quantity);
    QVariant dbValue(const QString& sql);
    // A saved note: customer 东方贸易, lines 螺丝 and 螺母; its serial number.
    QString addNote();

    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstSonHuoDanE2e::initTestCase()
{
    // Runs once, before every test function.
    RegisterBasicDataWindows();
}

void TstSonHuoDanE2e::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    server->data.exec(kData,
                      QStringLiteral("insert into wldwzl (id, dwmc) values ('1', '东方贸易')"));
    server->data.exec(kData,
                      QStringLiteral("insert into wldwzl (id, dwmc) values ('2', '顺达物流')"));
    home = std::make_unique<ClientHome>(server->port());
    InstallDefaultTemplates();
    boxes = std::make_unique<BoxRecorder>(kIdYes);
    // The client is logged in during init, so every test starts with a working session. A failed
    // login fails the test and prints the server's reason.
    dm = std::make_unique<TDm1>();
    dm->Bus().SetPollIntervalMs(50);
    QString reStr;
    QVERIFY2(dm->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr),
             qPrintable(reStr));
}

void TstSonHuoDanE2e::cleanup()
{
    // The client goes before the server it is connected to, and the server goes last.
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

std::unique_ptr<TFrmSonHuoDanXinXi> TstSonHuoDanE2e::open(TDm1& on, std::uint8_t mode,
                                                          const QString& lsh)
{
    auto form = std::make_unique<TFrmSonHuoDanXinXi>(on);
    form->DanJuXianShiFangShi = mode;
    // fLSH is set before ChuShiZhi so that edit and view modes load that note. In add mode it
    // stays empty until a save fills it.
    form->fLSH = lsh;
    form->ChuShiZhi();
    form->resize(1000, 640);
    form->show();
    // A number drawn or a note loaded: the number edit is filled either way.
    if (!QTest::qWaitFor([&form] { return !form->EdtDjbh->text().isEmpty(); }, kPatience))
        return nullptr;
    return form;
}

void TstSonHuoDanE2e::typeLine(TFrmSonHuoDanXinXi& form, int row, const char* name,
                               const char* model, const char* price, const char* quantity)
{
    LineGrid& g = form.Lines();
    g.SetCell(row, QStringLiteral("商品名称"), QString::fromUtf8(name));
    g.SetCell(row, QStringLiteral("型号规格"), QString::fromUtf8(model));
    g.SetCell(row, QStringLiteral("单位"), QStringLiteral("个"));
    g.SetCell(row, QStringLiteral("单价"), QString::fromUtf8(price));
    g.SetCell(row, QStringLiteral("数量"), QString::fromUtf8(quantity));
    // The row is focused before FinishEdit so the edit just made is finished on it. A failed focus
    // fails the test, but only returns from this helper.
    QVERIFY(form.StrGrd1->FocusCell(1, row));
    g.FinishEdit();
}

QVariant TstSonHuoDanE2e::dbValue(const QString& sql)
{
    const MemDataSet ds = server->data.query(kData, sql);
    return ds.rowCount() > 0 ? ds.value(0, 0) : QVariant();
}

QString TstSonHuoDanE2e::addNote()
{
    auto form = open(*dm, TFrmDanJuXinXiBase::ModeAdd);
    if (!form)
        return {};
    form->chkAfterSaveAdd->setChecked(false);
    form->EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    // Lines are typed on rows 2 and 5 on purpose. The saved lines come out numbered 1 and 2, as
    // addingANoteWithLines checks.
    typeLine(*form, 2, "螺丝", "M6×20", "1.5", "4");
    typeLine(*form, 5, "螺母", "M6", "0.8", "10");
    form->btnBaoCun->click();
    // The caller must test for an empty result: fLSH stays empty when the save did not go through.
    return form->fLSH;
}

void TstSonHuoDanE2e::addingANoteWithLines()
{
    auto form = open(*dm, TFrmDanJuXinXiBase::ModeAdd);
    QVERIFY(form);
    const QString number = form->EdtDjbh->text();
    form->chkAfterSaveAdd->setChecked(false);
    form->EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    form->ChkWuLiuXinxi->setChecked(true);
    form->EdtCenYunDanWei->setText(QStringLiteral("顺达物流"));
    form->EdtBeiZu->setText(QStringLiteral("it's 急件"));
    typeLine(*form, 2, "螺丝", "M6×20", "1.5", "4");
    typeLine(*form, 5, "螺母", "M6", "0.8", "10");
    // The total follows the lines as they are finished: 1.5 × 4 + 0.8 × 10 = 6 + 8 = 14.00.
    QCOMPARE(form->EdtDanJuJinE->text(), QStringLiteral("14.00"));

    if (!qEnvironmentVariableIsEmpty("ZELMOR_SCREENSHOTS")) {
        // The extra order number and third line exist only for the picture. Both are removed after
        // the grab, so the save below still has two lines and 14.00.
        form->EdtDdh1->setText(QStringLiteral("PO-2011-0227"));
        typeLine(*form, 3, "十字盘头螺丝", "M4×12 不锈钢304", "0.35", "200");
        // Widths as a user drags them; the defaults are narrow.
        form->StrGrd1->SetColWidths(1, 140);
        form->StrGrd1->SetColWidths(2, 140);
        const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        QVERIFY(form->grab().save(QDir(dir).filePath(QStringLiteral("note-editor.png"))));
        // Emptying the goods name of row 3 and finishing the edit takes that line out of the note
        // again.
        form->Lines().SetCell(3, QStringLiteral("商品名称"), QString());
        QVERIFY(form->StrGrd1->FocusCell(1, 3));
        form->Lines().FinishEdit();
        form->EdtDdh1->clear();
    }

    form->btnBaoCun->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
    const QString lsh = form->fLSH;
    QVERIFY(!lsh.isEmpty());
    // With chkAfterSaveAdd unchecked, the editor closes after a successful save.
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(dbValue(QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(lsh)).toString(),
             number);
    QCOMPARE(dbValue(QStringLiteral("select bz from shdzb where lsh = '%1'").arg(lsh)).toString(),
             QStringLiteral("it's 急件"));
    QCOMPARE(dbValue(QStringLiteral("select cydw from shdzb where lsh = '%1'").arg(lsh)).toString(),
             QStringLiteral("顺达物流"));
    QCOMPARE(dbValue(QStringLiteral("select djje from shdzb where lsh = '%1'").arg(lsh)).toString(),
             QStringLiteral("14.0000"));
    const MemDataSet lines = server->data.query(
        kData, QStringLiteral("select xh, spmc, dj, sl, je from shdcb where lsh = '%1' order by xh")
                   .arg(lsh));
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.value(0, 0).toInt(), 1);
    QCOMPARE(lines.value(0, 1).toString(), QStringLiteral("螺丝"));
    QCOMPARE(lines.value(1, 0).toInt(), 2);
    QCOMPARE(lines.value(1, 1).toString(), QStringLiteral("螺母"));
    // Column 4 is je of the second line: 0.8 × 10 = 8, stored as 8.0000.
    QCOMPARE(lines.value(1, 4).toString(), QStringLiteral("8.0000"));
}

void TstSonHuoDanE2e::editingReplacesTheLines()
{
    const QString lsh = addNote();
    QVERIFY(!lsh.isEmpty());
    boxes->shown.clear();
    auto form = open(*dm, TFrmDanJuXinXiBase::ModeEdit, lsh);
    QVERIFY(form);
    QCOMPARE(form->Lines().Cell(1, QStringLiteral("商品名称")), QStringLiteral("螺丝"));
    QCOMPARE(form->Lines().Cell(2, QStringLiteral("商品名称")), QStringLiteral("螺母"));
    // The number typed with spaces is stored as "A01": every space is removed, not just the outer
    // ones.
    form->EdtDjbh->setText(QStringLiteral(" A 01 "));
    // Clearing the goods name of row 2 drops the 螺母 line. The new line typed on row 4 then becomes
    // number 2.
    form->Lines().SetCell(2, QStringLiteral("商品名称"), QString());
    QVERIFY(form->StrGrd1->FocusCell(1, 2));
    form->Lines().FinishEdit();
    typeLine(*form, 4, "垫圈", "M6", "0.1", "100");
    form->btnBaoCun->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(dbValue(QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(lsh)).toString(),
             QStringLiteral("A01"));
    const MemDataSet lines = server->data.query(
        kData, QStringLiteral("select xh, spmc from shdcb where lsh = '%1' order by xh").arg(lsh));
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.value(0, 1).toString(), QStringLiteral("螺丝"));
    QCOMPARE(lines.value(1, 0).toInt(), 2);
    QCOMPARE(lines.value(1, 1).toString(), QStringLiteral("垫圈"));
    // The new total is the remaining line plus the new one: 1.5 × 4 + 0.1 × 100 = 6 + 10 = 16.
    QCOMPARE(dbValue(QStringLiteral("select djje from shdzb where lsh = '%1'").arg(lsh)).toString(),
             QStringLiteral("16.0000"));
}

void TstSonHuoDanE2e::unknownNamesAreNamed_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("message");
    // Each row leaves exactly one name unknown: the handler row keeps a customer that exists, and
    // the customer row leaves the handler as the form sets it.
    QTest::newRow("handler") << "无名氏"
                             << "东方贸易"
                             << "经手人不存在！";
    QTest::newRow("customer")
        << ""
        << "不存在的客户"
        << "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！";
}

void TstSonHuoDanE2e::unknownNamesAreNamed()
{
    QFETCH(QString, handler);
    QFETCH(QString, customer);
    QFETCH(QString, message);
    auto form = open(*dm, TFrmDanJuXinXiBase::ModeAdd);
    QVERIFY(form);
    if (!handler.isEmpty())
        form->EdtJinSouRen->setText(handler);
    form->EdtKeHuMin->setText(customer);
    typeLine(*form, 1, "螺丝", "M6", "1", "1");
    form->btnBaoCun->click();
    // The rejection is a single message box. The editor stays open and no note reaches the server.
    QCOMPARE(boxes->texts(), QStringList{message});
    QVERIFY(form->isVisible());
    QCOMPARE(dbValue(QStringLiteral("select count(*) from shdzb")).toInt(), 0);
}

void TstSonHuoDanE2e::auditAndGoOnAdding()
{
    auto form = open(*dm, TFrmDanJuXinXiBase::ModeAdd);
    QVERIFY(form);
    const QString first = form->EdtDjbh->text();
    form->chkAfterSaveAdd->setChecked(true);
    form->EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    typeLine(*form, 1, "螺丝", "M6", "1", "1");
    // This button saves and audits in one step. The note is stored with ysh 1 and the default
    // employee as sh.
    form->btnBaoCunSh->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
    const QString lsh = form->fLSH;
    QCOMPARE(dbValue(QStringLiteral("select ysh from shdzb where lsh = '%1'").arg(lsh)).toInt(), 1);
    QCOMPARE(dbValue(QStringLiteral("select sh from shdzb where lsh = '%1'").arg(lsh)).toString(),
             kDefaultEmployee);
    // Cleared, with the next number of the same rule.
    QVERIFY(form->isVisible());
    QCOMPARE(form->EdtKeHuMin->text(), QString());
    QCOMPARE(form->Lines().Cell(1, QStringLiteral("商品名称")), QString());
    const QString second = form->EdtDjbh->text();
    QVERIFY(!second.isEmpty());
    // After the save, the cleared form draws a new number. It must differ from the first but have
    // the same length.
    QVERIFY(second != first);
    QCOMPARE(second.size(), first.size());
}

void TstSonHuoDanE2e::viewModeChangesNothing()
{
    const QString lsh = addNote();
    QVERIFY(!lsh.isEmpty());
    boxes->shown.clear();
    auto form = open(*dm, TFrmDanJuXinXiBase::ModeView, lsh);
    QVERIFY(form);
    QCOMPARE(form->EdtKeHuMin->text(), QStringLiteral("东方贸易"));
    QVERIFY(form->EdtKeHuMin->isReadOnly());
    QVERIFY(form->Lines().IsReadOnly());
    QVERIFY(!form->btnBaoCun->isVisible());
    QCOMPARE(form->btnBaoCunShDy->text(), QStringLiteral("打印"));
    // In view mode the customer button opens no dialog, and typing does not reach the read-only
    // remark edit.
    form->btnKeHu->click();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QTest::keyClicks(form->EdtBeiZu, QStringLiteral("x"));
    QCOMPARE(form->EdtBeiZu->text(), QString());
}

void TstSonHuoDanE2e::aNoteSavedMeanwhileIsNotOverwritten()
{
    const QString lsh = addNote();
    QVERIFY(!lsh.isEmpty());
    boxes->shown.clear();
    // A second session of the same employee, standing in for another workstation editing the same
    // note.
    TDm1 other;
    QString reStr;
    QVERIFY(other.dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr));

    // Both editors load the note before either saves, so the later save works from an outdated
    // copy.
    auto mine = open(*dm, TFrmDanJuXinXiBase::ModeEdit, lsh);
    auto theirs = open(other, TFrmDanJuXinXiBase::ModeEdit, lsh);
    QVERIFY(mine && theirs);
    theirs->EdtBeiZu->setText(QStringLiteral("theirs"));
    theirs->btnBaoCun->click();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存成功！")});

    boxes->shown.clear();
    mine->EdtBeiZu->setText(QStringLiteral("mine"));
    mine->btnBaoCun->click();
    // The stale save is refused with kNoteChangedByOther. The stored remark and the two lines stay
    // as the other editor saved them.
    QCOMPARE(boxes->texts(), QStringList{QString::fromUtf8(kNoteChangedByOther)});
    QVERIFY(mine->isVisible());
    QCOMPARE(dbValue(QStringLiteral("select bz from shdzb where lsh = '%1'").arg(lsh)).toString(),
             QStringLiteral("theirs"));
    QCOMPARE(
        dbValue(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(lsh)).toInt(), 2);
}

void TstSonHuoDanE2e::viewModePrintsAndCloses()
{
    const QString lsh = addNote();
    QVERIFY(!lsh.isEmpty());
    // Audited directly in the database, since printing is refused for an unaudited note.
    server->data.exec(
        kData,
        QStringLiteral("update shdzb set ysh = 1, sh = '默认员工' where lsh = '%1'").arg(lsh));
    boxes->shown.clear();
    auto form = open(*dm, TFrmDanJuXinXiBase::ModeView, lsh);
    QVERIFY(form);
    PreviewNextChoice();
    QString previewedNumber;
    // Registered before the click. The handler records djbh from the print window's dataset when
    // it holds exactly one row, then closes that window.
    whenModal<TFrmSonHuoDanDaYin>([&previewedNumber](TFrmSonHuoDanDaYin* w) {
        const int field = w->CdsZb.fieldIndex(QStringLiteral("djbh"));
        if (w->CdsZb.rowCount() == 1 && field >= 0)
            previewedNumber = w->CdsZb.value(0, field).toString();
        w->close();
    });
    form->btnBaoCunShDy->click();
    QCOMPARE(previewedNumber, form->EdtDjbh->text());
    QVERIFY(boxes->texts().isEmpty());
    // The view-mode print button closes the editor after printing, and no message box is raised.
    QTRY_VERIFY(!form->isVisible());
}

QTEST_MAIN(TstSonHuoDanE2e)
#include "tst_sonhuodan_e2e.moc"
