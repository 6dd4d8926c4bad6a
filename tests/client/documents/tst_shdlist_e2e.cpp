// The delivery-note list against a real server in this process, with two clients A and B each
// keeping the list open: what one of them saves or does must reach the other's page in place,
// as the data-sync commands say, and the actions must pass the server's rules. With
// ZELMOR_SCREENSHOTS=DIR set (under xvfb-run with QT_QPA_PLATFORM=xcb) it also saves the list
// with a page of notes as the user guide's picture.
//
// Both clients live in one process, and every client delivers its commands to every open window
// of the process. So that each window sees each command once, as it would on its own
// workstation, only the watching client delivers; the acting client's queue stays still. Every
// client's queue holds every command: the server sends it to the others, the actor queues its
// own.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

#include "client/core/clientcontext.h"
#include "client/core/pagedlist.h"
#include "client/core/pagerbar.h"
#include "client/core/searchbar.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmpiliangjiezang.h"
#include "client/documents/frmsonhuodanguanli.h"
#include "client/documents/frmsonhuodanxinxi.h"
#include "client/documents/linegrid.h"
#include "client/documents/tmystringgrid.h"
#include "clientfixture.h"
#include "platform/grid/datagrid.h"
#include "printfixture.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::MemDataSet;

namespace {

// Seeds notes directly into the server's account set, logs in two TDm1 clients, opens a
// TFrmSonHuoDanGuanLi on each, and drives one client through the editor TFrmSonHuoDanXinXi or the
// list's actions. It then polls the other list with QTRY until the expected rows and fields
// appear. fieldOf, statusOf and status turn a page into text for comparison, and dbValue reads
// what the server stored, so checks set the page against the database. Each test function gets a
// fresh server, client home and message-box recorder from init; cleanup drops them in reverse
// order. Most waits are bounded by kPatience milliseconds.
constexpr int kPatience = 20000;
const QString kData = kShopFolder + QStringLiteral("/data.mdb");

struct Note {
    const char* lsh;
    const char* djbh;
    const char* khmc;
    const char* jsr;
    QDate ywrq;
    const char* djje;
    const char* yisje;
    const char* yhje;
    bool audited;
    bool valid;
};

// The statements that put the note into the account set as the editor and the actions leave
// it: the insert trigger makes every note valid and unaudited.
QStringList noteStatements(const Note& n)
{
    // The three amounts are placed unquoted through arg, so they must be numeric literals such as
    // "100"; the texts and the ISO date go through QuotedList.
    const QString lsh = QString::fromUtf8(n.lsh);
    QStringList out{
        QStringLiteral("insert into shdzb (lsh, djbh, khmc, jsr, ywrq, czy, djje, yisje, yhje) "
                       "values (") +
        zn::sql::QuotedList({lsh, QString::fromUtf8(n.djbh), QString::fromUtf8(n.khmc),
                             QString::fromUtf8(n.jsr), n.ywrq.toString(Qt::ISODate),
                             kDefaultEmployee}) +
        QStringLiteral(", %1, %2, %3)")
            .arg(QString::fromUtf8(n.djje), QString::fromUtf8(n.yisje), QString::fromUtf8(n.yhje))};
    // An audited note gets a second statement after the insert, setting ysh, sh (the default
    // employee) and shsj.
    if (n.audited)
        out << QStringLiteral(
                   "update shdzb set ysh = 1, sh = %1, shsj = current_timestamp "
                   "where lsh = %2")
                   .arg(zn::sql::Quoted(kDefaultEmployee), zn::sql::Quoted(lsh));
    // A note that is not valid gets yx set to 0 after the insert. A note that is both audited and
    // not valid yields three statements.
    if (!n.valid)
        out << QStringLiteral("update shdzb set yx = 0 where lsh = ") + zn::sql::Quoted(lsh);
    return out;
}

// Reads a field of the row whose key is lsh from the list's master dataset. When the key is not on
// the page, it returns an empty string rather than failing.
QString fieldOf(const TFrmDanJuGuanLiBase& list, const QString& lsh, const char* field)
{
    const int row = list.List().RowOfKey(lsh);
    const MemDataSet& ds = list.ClientDataSetZb();
    return row < 0 ? QString() : ds.value(row, ds.fieldIndex(QLatin1String(field))).toString();
}

// The pager's status without its bold marks.
QString statusOf(const TFrmDanJuGuanLiBase& list)
{
    // Strips every tag, so a status such as "共<b>3</b>条" compares as "共3条".
    return list.pager->statusText().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

// Builds the status the pager is expected to show. It assumes 50 rows per page and the first page,
// so status(3, 1, 3) is three records on one page, all three shown. Every test here stays under 50
// notes.
QString status(int records, int pages, int rowsOnPage)
{
    return QStringLiteral("共%1条. 50条/页.共%2页第1页.当前页：%3条")
        .arg(records)
        .arg(pages)
        .arg(rowsOnPage);
}

void answerInputBox(const QString& text)
{
    // Registers the handler before the action that shows the box. The handler fills the box's only
    // line edit and accepts it, so the action reads text as if typed.
    whenModal<InputBox>([text](InputBox* box) {
        box->findChild<QLineEdit*>()->setText(text);
        box->accept();
    });
}

}  // namespace

class TstShdListE2e : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void notesSavedElsewhereReachTheOpenPage();
    void actionsChangeTheOtherPageInPlace();
    void batchSettlementReloadsTheOtherPage();
    void screenshotForTheGuide();

private:
    void seed(const QStringList& statements);
    void seedNotes(std::initializer_list<Note> notes);
    QVariant dbValue(const QString& sql);
    // A client logged in as the default employee; its commands delivered only when watching.
    std::unique_ptr<TDm1> logIn(bool watching);
    // Shows the list and waits for its date tree and first page; nullptr when they do not come.
    std::unique_ptr<TFrmSonHuoDanGuanLi> openList(TDm1& on);
    // What the editor of client on saves: a note for 东方贸易 dated date with two lines; its
    // serial number, empty when it was not saved.
    QString saveNote(TDm1& on, const QDate& date);

    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
};

// The server has to run before ClientHome, which is built on its port. The customer row is added
// so that notes saved through the editor name a customer that exists.
void TstShdListE2e::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    server->data.exec(kData,
                      QStringLiteral("insert into wldwzl (id, dwmc) values ('1', '东方贸易')"));
    home = std::make_unique<ClientHome>(server->port());
    InstallDefaultTemplates();
    // The recorder is built with kIdYes. It collects each message box's text in shown and answers
    // with that choice, which lets confirmations such as the delete warning proceed.
    boxes = std::make_unique<BoxRecorder>(kIdYes);
}

void TstShdListE2e::cleanup()
{
    boxes.reset();
    home.reset();
    server.reset();
}

// Wraps all statements in one execute block, joined by "; ", so a whole seed runs in a single exec
// call on the data file.
void TstShdListE2e::seed(const QStringList& statements)
{
    server->data.exec(kData, QStringLiteral("execute block as begin ") +
                                 statements.join(QStringLiteral("; ")) + QStringLiteral("; end"));
}

void TstShdListE2e::seedNotes(std::initializer_list<Note> notes)
{
    QStringList statements;
    for (const Note& n : notes)
        statements << noteStatements(n);
    seed(statements);
}

// Returns the first column of the first row, or a null QVariant when the query yields no rows. Its
// toString is then empty.
QVariant TstShdListE2e::dbValue(const QString& sql)
{
    const MemDataSet ds = server->data.query(kData, sql);
    return ds.rowCount() > 0 ? ds.value(0, 0) : QVariant();
}

std::unique_ptr<TDm1> TstShdListE2e::logIn(bool watching)
{
    auto dm = std::make_unique<TDm1>();
    // Polls the server every 50 ms so that commands from the other client arrive well within
    // kPatience.
    dm->Bus().SetPollIntervalMs(50);
    dm->Bus().SetDispatchEnabled(watching);
    QString reStr;
    // On a failed login, the reason in reStr is dropped and the caller sees nullptr.
    if (!dm->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr))
        return nullptr;
    return dm;
}

std::unique_ptr<TFrmSonHuoDanGuanLi> TstShdListE2e::openList(TDm1& on)
{
    auto list = std::make_unique<TFrmSonHuoDanGuanLi>(on);
    // The unique_ptr owns the window. With WA_DeleteOnClose set, closing it would delete the
    // widget under the pointer.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->ChuShiZhi();
    list->resize(1200, 700);
    list->show();
    // Polls IsSouCixianShi until it drops to false. On timeout, nullptr is returned and the
    // half-loaded window is destroyed with the local pointer.
    if (!QTest::qWaitFor([&list] { return !list->IsSouCixianShi; }, kPatience))
        return nullptr;
    return list;
}

QString TstShdListE2e::saveNote(TDm1& on, const QDate& date)
{
    TFrmSonHuoDanXinXi form(on);
    form.DanJuXianShiFangShi = TFrmDanJuXinXiBase::ModeAdd;
    form.ChuShiZhi();
    form.resize(1000, 640);
    form.show();
    // An empty number edit means the editor has not drawn its number yet. If it stays empty for
    // kPatience, no save is attempted.
    if (!QTest::qWaitFor([&form] { return !form.EdtDjbh->text().isEmpty(); }, kPatience))
        return {};
    // Unchecked, so saving does not clear the form for another note.
    form.chkAfterSaveAdd->setChecked(false);
    form.EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    form.dtpYeWuRiQi->setDate(date);
    const auto line = [&form](int row, const char* name, const char* price, const char* qty) {
        LineGrid& g = form.Lines();
        g.SetCell(row, QStringLiteral("商品名称"), QString::fromUtf8(name));
        g.SetCell(row, QStringLiteral("单位"), QStringLiteral("个"));
        g.SetCell(row, QStringLiteral("单价"), QString::fromUtf8(price));
        g.SetCell(row, QStringLiteral("数量"), QString::fromUtf8(qty));
        form.StrGrd1->FocusCell(1, row);
        g.FinishEdit();
    };
    line(1, "螺丝", "1.5", "4");
    line(2, "螺母", "0.8", "10");
    // Cleared first so that only the boxes raised by this save decide the result. Anything other
    // than the single success message yields an empty string.
    boxes->shown.clear();
    form.btnBaoCun->click();
    return boxes->texts() == QStringList{QStringLiteral("保存成功！")} ? form.fLSH : QString();
}

// ---------------------------------------------------------------- added notes

void TstShdListE2e::notesSavedElsewhereReachTheOpenPage()
{
    const QDate day(2026, 3, 2);
    seedNotes({{"L1", "A001", "东方贸易", "默认员工", day, "100", "0", "0", false, true},
               {"L2", "A002", "东方贸易", "默认员工", day, "100", "0", "0", false, true}});
    auto dmA = logIn(true);
    auto dmB = logIn(false);
    QVERIFY(dmA && dmB);
    auto listA = openList(*dmA);
    auto listB = openList(*dmB);
    QVERIFY(listA && listB);
    // Both seeded notes fall in the initial page, which has no filter applied.
    QCOMPARE(listA->DbGrdEhZb->rowCount(), 2);
    QVERIFY(listA->List().SelectKey(QStringLiteral("L1")));
    QCOMPARE(statusOf(*listA), status(2, 1, 2));

    // Appended without a reload: the rows on the page and the count grow together.
    const QString first = saveNote(*dmB, day);
    QVERIFY(!first.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(listA->List().RowOfKey(first) >= 0, kPatience);
    // Row 2 means the note was appended after L1 and L2 (rows 0 and 1), not sorted in and not
    // reloaded.
    QCOMPARE(listA->List().RowOfKey(first), 2);
    QCOMPARE(fieldOf(*listA, first, "khmc"), QStringLiteral("东方贸易"));
    QCOMPARE(fieldOf(*listA, first, "djbh"),
             dbValue(QStringLiteral("select djbh from shdzb where lsh = ") + zn::sql::Quoted(first))
                 .toString());
    // The selection survives the append, so A's user keeps the note they were on.
    QCOMPARE(listA->List().CurrentKey(), QStringLiteral("L1"));
    QCOMPARE(statusOf(*listA), status(3, 1, 3));
    QCOMPARE(listB->DbGrdEhZb->rowCount(), 3);

    // While A shows search results nothing is appended there, even a note that matches.
    listA->sb1->setFieldText(QStringLiteral("客户名称"));
    listA->sb1->findChild<QComboBox*>(QStringLiteral("cbb2"))
        ->setCurrentText(QStringLiteral("包含"));
    listA->sb1->findChild<QLineEdit*>(QStringLiteral("Edt1"))->setText(QStringLiteral("东方"));
    QVERIFY(listA->sb1->search());
    // A successful search makes the tree's current item the search node. That is the state in
    // which appended notes are held back.
    QCOMPARE(listA->tvRiQi->currentItem(), listA->SearchNode());
    QCOMPARE(listA->DbGrdEhZb->rowCount(), 3);
    const QString second = saveNote(*dmB, day);
    QVERIFY(!second.isEmpty());
    // B's page gets it from the same delivery, after A's window had its turn.
    QTRY_VERIFY_WITH_TIMEOUT(listB->List().RowOfKey(second) >= 0, kPatience);
    // B has already shown the note, so A's window has seen the command and skipped it. This
    // negative check is not just a race.
    QCOMPARE(listA->List().RowOfKey(second), -1);
    QCOMPARE(listA->DbGrdEhZb->rowCount(), 3);
    // Choosing the root node leaves search mode and reads the page again, which brings in the
    // held-back note: 3 + 1 = 4 rows.
    listA->tvRiQi->setCurrentItem(listA->tvRiQi->topLevelItem(0));
    QCOMPARE(listA->SearchNode(), nullptr);
    QCOMPARE(listA->DbGrdEhZb->rowCount(), 4);
    QVERIFY(listA->List().RowOfKey(second) >= 0);
    QCOMPARE(statusOf(*listA), status(4, 1, 4));

    // A note dated in a year newer than the tree's adds the years between, newest on top.
    QTreeWidgetItem* root = listA->tvRiQi->topLevelItem(0);
    // The first year node is the newest. Its text ends in the year sign, which chopped(1) drops,
    // so "2026年" gives 2026.
    const int newest = root->child(0)->text(0).chopped(1).toInt();
    const int years = root->childCount();
    const QString current = listA->List().CurrentKey();
    // A note two years past the newest must create both missing years. For newest 2026 that is a
    // note dated 2028-01-15, giving nodes 2028 and 2027 above 2026.
    const QString later = saveNote(*dmB, QDate(newest + 2, 1, 15));
    QVERIFY(!later.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(listA->List().RowOfKey(later) >= 0, kPatience);
    QCOMPARE(root->childCount(), years + 2);
    QCOMPARE(root->child(0)->text(0), QString::number(newest + 2) + QStringLiteral("年"));
    QCOMPARE(root->child(1)->text(0), QString::number(newest + 1) + QStringLiteral("年"));
    // A created year node comes with its twelve month children.
    QCOMPARE(root->child(0)->childCount(), 12);
    QCOMPARE(root->child(2)->text(0), QString::number(newest) + QStringLiteral("年"));
    QCOMPARE(listA->List().CurrentKey(), current);
    // The year node of the note finds it.
    listA->tvRiQi->setCurrentItem(root->child(0));
    // Under the new year node, only the note just saved matches, so it is the single row and
    // becomes current.
    QCOMPARE(listA->DbGrdEhZb->rowCount(), 1);
    QCOMPARE(listA->List().CurrentKey(), later);
}

// ---------------------------------------------------------------- actions

void TstShdListE2e::actionsChangeTheOtherPageInPlace()
{
    const QDate day(2026, 3, 2);
    seedNotes({{"L1", "A001", "东方贸易", "默认员工", day, "100", "0", "0", false, true},
               {"L2", "A002", "东方贸易", "默认员工", day, "100", "0", "0", false, true},
               {"L3", "A003", "东方贸易", "默认员工", day, "100", "0", "0", false, true}});
    // L1 gets two lines, so B, which keeps L1 selected, shows two rows in its line grid
    // throughout.
    seed(
        {QStringLiteral("insert into shdcb (lsh, xh, spmc, sl, je) values ('L1', 1, '螺丝', 4, 6)"),
         QStringLiteral(
             "insert into shdcb (lsh, xh, spmc, sl, je) values ('L1', 2, '螺母', 10, 8)")});
    // Here A acts without delivering and B watches, the opposite of the first test.
    auto dmA = logIn(false);
    auto dmB = logIn(true);
    QVERIFY(dmA && dmB);
    auto listA = openList(*dmA);
    auto listB = openList(*dmB);
    QVERIFY(listA && listB);
    const QString lsh = QStringLiteral("L2");
    QVERIFY(listA->List().SelectKey(lsh));
    QVERIFY(listB->List().SelectKey(QStringLiteral("L1")));
    QTRY_COMPARE(listB->DbGrdEhCb->rowCount(), 2);
    const auto db = [this, &lsh](const char* field) {
        return dbValue(
                   QStringLiteral("select %1 from shdzb where lsh = ").arg(QLatin1String(field)) +
                   zn::sql::Quoted(lsh))
            .toString();
    };
    // B's current note and its lines stay while A works on another.
    const auto bStays = [&listB] {
        QCOMPARE(listB->List().CurrentKey(), QStringLiteral("L1"));
        QCOMPARE(listB->DbGrdEhCb->rowCount(), 2);
        QCOMPARE(listB->DbGrdEhZb->rowCount(), 3);
        QCOMPARE(statusOf(*listB), status(3, 1, 3));
    };

    // Printing is for audited notes only.
    PreviewNextChoice();
    listA->DaYin();
    // L2 is still unaudited at this point, so printing is refused with a message.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("此单据未审核，不能打印！")});

    boxes->shown.clear();
    listA->SenHe();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("单据审核成功！")});
    QCOMPARE(db("ysh"), QStringLiteral("1"));
    QCOMPARE(db("sh"), kDefaultEmployee);
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listB, lsh, "sh"), kDefaultEmployee, kPatience);
    bStays();
    if (QTest::currentTestFailed())
        return;
    // A's own page follows through the same command.
    QCOMPARE(fieldOf(*listA, lsh, "sh"), kDefaultEmployee);
    QCOMPARE(listA->List().CurrentKey(), lsh);

    // An audited note is not voided; unaudited it is.
    boxes->shown.clear();
    listA->ZuoFei();
    // Voiding an audited note yields exactly one box, whose text starts with the failure message.
    // The database keeps yx at 1.
    QCOMPARE(boxes->texts().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(QStringLiteral("单据作废失败！")),
             qPrintable(boxes->texts().first()));
    QCOMPARE(db("yx"), QStringLiteral("1"));
    boxes->shown.clear();
    listA->FanSen();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("单据反审成功！")});
    QCOMPARE(db("ysh"), QStringLiteral("0"));
    // Reversing the audit empties sh on B's page, and fieldOf then reads an empty string.
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listB, lsh, "sh"), QString(), kPatience);
    bStays();
    if (QTest::currentTestFailed())
        return;

    // Voided, the row stays on the page with its new state until the page is read again.
    boxes->shown.clear();
    listA->ZuoFei();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("单据作废成功！")});
    QCOMPARE(db("yx"), QStringLiteral("0"));
    // The voided row stays on B's page with yx 0; it is neither removed nor reloaded.
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listB, lsh, "yx"), QStringLiteral("0"), kPatience);
    bStays();
    if (QTest::currentTestFailed())
        return;
    boxes->shown.clear();
    listA->HuiFu();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("单据恢复成功！")});
    QCOMPARE(db("yx"), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listB, lsh, "yx"), QStringLiteral("1"), kPatience);
    bStays();
    if (QTest::currentTestFailed())
        return;

    boxes->shown.clear();
    answerInputBox(QStringLiteral("12.346"));
    listA->XiuGaiYiSouJinE();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("修改已收金额成功！")});
    // The typed 12.346 is stored rounded to two places, 12.35. B's page then shows the balance
    // ysye as 100 - 12.35 = 87.65.
    QCOMPARE(db("yisje"), QStringLiteral("12.3500"));
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listB, lsh, "ysye"), QStringLiteral("87.6500"), kPatience);
    QCOMPARE(fieldOf(*listB, lsh, "yisje"), QStringLiteral("12.3500"));
    bStays();
    if (QTest::currentTestFailed())
        return;

    boxes->shown.clear();
    answerInputBox(QStringLiteral("10"));
    listA->XiuGaiYouHuiJinE();
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("修改优惠金额成功！")});
    QCOMPARE(db("yhje"), QStringLiteral("10.0000"));
    // A discount of 10 leaves djje at 100 and yinsje at 100 - 10 = 90. The balance on B's page
    // becomes 90 - 12.35 = 77.65.
    QCOMPARE(db("yinsje"), QStringLiteral("90.0000"));
    QCOMPARE(db("djje"), QStringLiteral("100.0000"));
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listB, lsh, "yinsje"), QStringLiteral("90.0000"), kPatience);
    QCOMPARE(fieldOf(*listB, lsh, "yhje"), QStringLiteral("10.0000"));
    QCOMPARE(fieldOf(*listB, lsh, "ysye"), QStringLiteral("77.6500"));
    bStays();
    if (QTest::currentTestFailed())
        return;

    boxes->shown.clear();
    listA->ShanChu();
    // Deleting first shows a warning, which the recorder answers with kIdYes, and then the success
    // message.
    QCOMPARE(boxes->texts(),
             (QStringList{QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！"),
                          QStringLiteral("单据删除成功！")}));
    QCOMPARE(dbValue(QStringLiteral("select count(*) from shdzb where lsh = 'L2'")).toInt(), 0);
    // B's page drops the deleted row in place. The count falls to 2 while L1 stays current.
    QTRY_COMPARE_WITH_TIMEOUT(listB->List().RowOfKey(lsh), -1, kPatience);
    QCOMPARE(listB->DbGrdEhZb->rowCount(), 2);
    QCOMPARE(listB->List().CurrentKey(), QStringLiteral("L1"));
    QCOMPARE(statusOf(*listB), status(2, 1, 2));
    QCOMPARE(listA->List().RowOfKey(lsh), -1);
    QCOMPARE(statusOf(*listA), status(2, 1, 2));
}

void TstShdListE2e::batchSettlementReloadsTheOtherPage()
{
    const QDate day(2026, 3, 2);
    // A001 valid and partly paid, A002 voided, A003 not asked for.
    seedNotes({{"L1", "A001", "东方贸易", "默认员工", day, "100", "30", "0", false, true},
               {"L2", "A002", "东方贸易", "默认员工", day, "100", "0", "0", false, false},
               {"L3", "A003", "东方贸易", "默认员工", day, "100", "0", "0", false, true}});
    auto dmA = logIn(false);
    auto dmB = logIn(true);
    QVERIFY(dmA && dmB);
    auto listA = openList(*dmA);
    auto listB = openList(*dmB);
    QVERIFY(listA && listB);
    // Only two rows show, though three notes were seeded: the voided L2 is not on B's initial
    // page.
    QCOMPARE(listB->DbGrdEhZb->rowCount(), 2);
    QVERIFY(listB->List().SelectKey(QStringLiteral("L1")));
    QCOMPARE(fieldOf(*listB, QStringLiteral("L1"), "yisje"), QStringLiteral("30.0000"));

    // Registered before the click because the dialog is modal. The handler chooses rb1, lists two
    // numbers separated by a space, and settles.
    whenModal<TFrmPiLiangJieZang>([](TFrmPiLiangJieZang* dialog) {
        dialog->rb1->setChecked(true);
        dialog->EdtDjbh->setText(QStringLiteral("A001 A002"));
        dialog->btnJieZang->click();
    });
    listA->btnPiLiangJieZang->click();
    // The outcome counts what was settled and names what was not: the voided A002.
    QCOMPARE(
        boxes->texts().value(boxes->texts().size() - 1),
        QStringLiteral("批量结账成功！共结账1张单据。\n以下单据编号没有结账（不存在、已作废或已"
                       "结清）：A002"));
    const auto paid = [this](const char* lsh) {
        return dbValue(QStringLiteral("select yisje from shdzb where lsh = '%1'")
                           .arg(QLatin1String(lsh)))
            .toString();
    };
    // Settling raises L1's yisje from 30 to its full djje of 100. L2 (voided) and L3 (not listed)
    // keep 0.
    QCOMPARE(paid("L1"), QStringLiteral("100.0000"));
    QCOMPARE(paid("L2"), QStringLiteral("0.0000"));
    QCOMPARE(paid("L3"), QStringLiteral("0.0000"));

    // The command carries no rows: only a new read of the page shows the settled amount.
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listB, QStringLiteral("L1"), "yisje"),
                              QStringLiteral("100.0000"), kPatience);
    // After the page is read again, the settled note also shows yjq as 1.
    QCOMPARE(fieldOf(*listB, QStringLiteral("L1"), "yjq"), QStringLiteral("1"));
    QCOMPARE(fieldOf(*listB, QStringLiteral("L3"), "yisje"), QStringLiteral("0.0000"));
    QCOMPARE(listB->List().CurrentKey(), QStringLiteral("L1"));
    QCOMPARE(statusOf(*listB), status(2, 1, 2));
    // A's page is refreshed by the same command, which B's client delivers to every window of the
    // process.
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(*listA, QStringLiteral("L1"), "yisje"),
                              QStringLiteral("100.0000"), kPatience);
}

// ---------------------------------------------------------------- picture

void TstShdListE2e::screenshotForTheGuide()
{
    if (qEnvironmentVariableIsEmpty("ZELMOR_SCREENSHOTS"))
        QSKIP("pictures only with ZELMOR_SCREENSHOTS");
    seed(
        {QStringLiteral("insert into wldwzl (id, dwmc) values ('2', '华东五金贸易有限公司')"),
         QStringLiteral("insert into wldwzl (id, dwmc) values ('3', '恒丰建材商行')"),
         QStringLiteral("insert into wldwzl (id, dwmc) values ('4', '永安机电设备厂')"),
         QStringLiteral("insert into wldwzl (id, dwmc) values ('5', '天津市宏达五金机电有限公司')"),
         QStringLiteral("insert into wldwzl (id, dwmc) values ('6', '顺达物流')"),
         QStringLiteral("insert into ygzl (id, ygxm) values ('11', '李明')"),
         QStringLiteral("insert into ygzl (id, ygxm) values ('12', '张华')")});
    // Every note is dated in 2025, so only the December and November nodes of that year have
    // notes.
    const auto d = [](int month, int day) { return QDate(2025, month, day); };
    seedNotes({
        {"20251201083015001", "SH20251201001", "华东五金贸易有限公司", "李明", d(12, 1), "1291.50",
         "1291.50", "0", true, true},
        {"20251202101500002", "SH20251202001", "恒丰建材商行", "张华", d(12, 2), "970", "500", "0",
         true, true},
        {"20251203141020003", "SH20251203001", "永安机电设备厂", "李明", d(12, 3), "869.60", "0",
         "9.60", true, true},
        {"20251204092000004", "SH20251204001", "天津市宏达五金机电有限公司", "张华", d(12, 4),
         "2380", "1000", "0", true, true},
        {"20251205163000005", "SH20251205001", "东方贸易", "李明", d(12, 5), "456.80", "0", "0",
         false, true},
        {"20251208090500006", "SH20251208001", "华东五金贸易有限公司", "李明", d(12, 8), "3120",
         "0", "20", true, true},
        {"20251209110000007", "SH20251209001", "恒丰建材商行", "张华", d(12, 9), "188", "0", "0",
         false, true},
        {"20251210143000008", "SH20251210001", "永安机电设备厂", "李明", d(12, 10), "735.20", "300",
         "0", true, true},
        {"20251211100000009", "SH20251211001", "东方贸易", "张华", d(12, 11), "96", "0", "0", false,
         true},
        {"20251212153000010", "SH20251212001", "天津市宏达五金机电有限公司", "李明", d(12, 12),
         "1560", "0", "0", false, true},
        {"20251215090000011", "SH20251215001", "华东五金贸易有限公司", "张华", d(12, 15), "642.50",
         "200", "0", true, true},
        {"20251120093000012", "SH20251120001", "恒丰建材商行", "李明", d(11, 20), "520", "0", "0",
         true, true},
    });
    // The lines of the note that will be current: the newest.
    const char* const lines[][6] = {
        {"1", "六角螺栓", "M8×30 8.8级", "盒", "25", "12"},
        {"2", "平垫圈", "Φ8 镀锌", "盒", "8.5", "6"},
        {"3", "膨胀螺丝", "M10×80", "盒", "36", "8"},
        {"4", "活动扳手", "250毫米", "把", "32.8", "1.5"},
    };
    QStringList inserts;
    for (const auto& l : lines) {
        // The line amount is computed here from price and quantity and written with two decimals,
        // for example 25 × 12 = 300.00 or 32.8 × 1.5 = 49.20.
        const double je = QString::fromUtf8(l[4]).toDouble() * QString::fromUtf8(l[5]).toDouble();
        inserts << QStringLiteral(
                       "insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                       "('20251215090000011', %1, ")
                           .arg(QString::fromUtf8(l[0])) +
                       zn::sql::QuotedList({QString::fromUtf8(l[1]), QString::fromUtf8(l[2]),
                                            QString::fromUtf8(l[3])}) +
                       QStringLiteral(", %1, %2, %3)")
                           .arg(QString::fromUtf8(l[4]), QString::fromUtf8(l[5]))
                           .arg(je, 0, 'f', 2);
    }
    seed(inserts);

    auto dm = logIn(true);
    QVERIFY(dm);
    auto list = openList(*dm);
    QVERIFY(list);
    // Open accounts of December 2025.
    list->ChkJieQing->setChecked(true);
    list->RBtnWeiJieQing->setChecked(true);
    QTreeWidgetItem* root = list->tvRiQi->topLevelItem(0);
    QTreeWidgetItem* year = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("2025年"))
            year = root->child(i);
    QVERIFY(year != nullptr);
    year->setExpanded(true);
    // Child 11 is the twelfth month node of 2025, the December the picture shows.
    list->tvRiQi->setCurrentItem(year->child(11));
    // Eleven notes fall in December. The one with 1291.50 received of 1291.50 is paid in full, so
    // the open-accounts filter leaves 10.
    QCOMPARE(list->DbGrdEhZb->rowCount(), 10);
    // The newest December note becomes current. Its four seeded lines load after the page, hence
    // the wait.
    QTRY_COMPARE(list->DbGrdEhCb->rowCount(), 4);

    // The columns a user wants first, at the widths the user drags them to.
    zn::grid::DataGrid& grid = *list->DbGrdEhZb;
    const std::pair<const char*, int> columns[] = {
        {"DJBH", 118},  {"YWRQ", 84},  {"KHMC", 214}, {"JSR", 56}, {"DJJE", 76}, {"YHJE", 68},
        {"YINSJE", 76}, {"YISJE", 76}, {"ysye", 76},  {"SH", 76},  {"YX", 42},   {"LSH", 140},
    };
    QStringList order;
    for (const auto& [field, width] : columns) {
        order << QLatin1String(field);
        grid.setColumnWidth(QLatin1String(field), width);
    }
    // Columns not named above keep their current order after the named ones. The comparison
    // ignores case, so a field the grid spells differently is not added twice.
    for (const QString& field : grid.columnOrder())
        if (!order.contains(field, Qt::CaseInsensitive))
            order << field;
    grid.setColumnOrder(order);
    zn::grid::DataGrid& lineGrid = *list->DbGrdEhCb;
    for (const auto& [field, width] : {std::pair{"SPMC", 150}, {"XHGG", 150}, {"BZ", 160}})
        lineGrid.setColumnWidth(QLatin1String(field), width);
    // The splitter dragged down so that the whole page shows above the lines.
    const int height = list->splCb->height();
    // The two sizes add up to the splitter's current height, which leaves 190 pixels for the line
    // grid.
    list->splCb->setSizes({height - 190, 190});
    list->sb1->setFieldText(QStringLiteral("客户名称"));

    const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
    QDir().mkpath(dir);
    // Pending layout and paint events are processed first so that the grab shows the widths, order
    // and sizes just set.
    QCoreApplication::processEvents();
    QVERIFY(list->grab().save(QDir(dir).filePath(QStringLiteral("note-list.png"))));
    // No message box may appear while the picture is prepared; any texts shown are joined into the
    // failure message.
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(TstShdListE2e)
#include "tst_shdlist_e2e.moc"
