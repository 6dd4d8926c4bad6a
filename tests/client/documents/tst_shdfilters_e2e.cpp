// The delivery-note list's left panel against a real server: which notes each state box, date
// node and view filter lets through, for notes whose states hold NULL or an empty text where a
// window test of the statement's text cannot tell a right condition from a wrong one.

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "client/core/clientcontext.h"
#include "client/core/pagedlist.h"
#include "client/core/sujumukuai.h"
#include "client/documents/documentconditions.h"
#include "client/documents/frmsonhuodanguanli.h"
#include "clientfixture.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::MemDataSet;

namespace {

// Milliseconds a row waits for the list's first search to end before it fails.
constexpr int kPatience = 20000;

// A note as the account set may hold it. Null pointers are NULLs; the insert trigger makes a
// note valid and unaudited with sh NULL, the update after it leaves the states asked for.
struct Note {
    // Used as both lsh and djbh in the insert, and as the key that the update and every expected
    // list refer to.
    const char* lsh;
    const char* customer;
    const char* handler;
    QDate date;
    const char* amount;   // djje
    const char* paid;     // yisje
    const char* auditor;  // sh
    // ysh and yx are written as given by the update; in kNotes only N3 has ysh 1 and only N4 has
    // yx 0.
    int ysh;
    int yx;
};

const QDate kDay(2025, 12, 31);

// Every state the list must sort: the auditor NULL or empty while unaudited, the paid amount
// NULL, no amount at all, overpaid, voided.
const Note kNotes[] = {
    {"N1", "东方贸易", "默认员工", kDay, "100", "0", nullptr, 0, 1},       // unaudited, sh NULL
    {"N2", "东方贸易", "默认员工", kDay, "100", "0", "", 0, 1},            // unaudited, sh empty
    {"N3", "东方贸易", "默认员工", kDay, "100", "100", "默认员工", 1, 1},  // audited, settled
    {"N4", "东方贸易", "默认员工", kDay, "100", "0", nullptr, 0, 0},       // voided
    {"N5", "南方五金", "李明", kDay, "50", nullptr, nullptr, 0, 1},        // nothing paid, NULL
    {"N6", "南方五金", "李明", QDate(2026, 1, 1), nullptr, nullptr, nullptr, 0, 1},  // no amount
    {"N7", "西部建材", "李明", QDate(2025, 11, 30), "80", "90", nullptr, 0, 1},      // overpaid
};

// Gives the bare word null so the column gets SQL NULL, while an empty text is still quoted: this
// is the only difference between N1 and N2.
QString valueOrNull(const char* v)
{
    return v == nullptr ? QStringLiteral("null") : zn::sql::Quoted(QString::fromUtf8(v));
}

// Insert first, then update, so the update's sh, ysh and yx replace whatever the insert trigger
// set. The handler fills both jsr and czy through %3, and the date goes in as ISO text, e.g.
// '2025-12-31'.
QStringList noteStatements(const Note& n)
{
    const QString lsh = zn::sql::Quoted(QString::fromLatin1(n.lsh));
    return {QStringLiteral("insert into shdzb (lsh, djbh, khmc, jsr, ywrq, czy, djje, yisje) "
                           "values (%1, %1, %2, %3, '%4', %3, %5, %6)")
                .arg(lsh, valueOrNull(n.customer), valueOrNull(n.handler),
                     n.date.toString(Qt::ISODate), valueOrNull(n.amount), valueOrNull(n.paid)),
            QStringLiteral("update shdzb set sh = %1, ysh = %2, yx = %3 where lsh = %4")
                .arg(valueOrNull(n.auditor))
                .arg(n.ysh)
                .arg(n.yx)
                .arg(lsh)};
}

// -1 clears the state box, 0 selects its second button, 1 its first.
void setState(QCheckBox* box, QRadioButton* first, QRadioButton* second, int state)
{
    // For -1 only the box is cleared and its radio buttons keep their last state; for 0 or 1 the
    // box is ticked and one button is chosen.
    box->setChecked(state >= 0);
    if (state >= 0)
        (state == 1 ? first : second)->setChecked(true);
}

// The node "2025年" or "2025年/12月" of the date tree; the root for an empty path.
QTreeWidgetItem* dateNode(const QTreeWidget& tree, const QString& path)
{
    // Each part moves to the first child whose text matches it. If no child matches, node becomes
    // null and stays null, so a wrong path returns nullptr instead of a partial match.
    QTreeWidgetItem* node = tree.topLevelItem(0);
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; node != nullptr && i < node->childCount() && next == nullptr; ++i)
            if (node->child(i)->text(0) == part)
                next = node->child(i);
        node = next;
    }
    return node;
}

// Reads only the rows loaded into the main data set, then sorts them so the comparison does not
// depend on the list's row order.
QStringList keysOnPage(const TFrmDanJuGuanLiBase& list)
{
    const MemDataSet& ds = list.ClientDataSetZb();
    const int field = ds.fieldIndex(QStringLiteral("lsh"));
    QStringList keys;
    for (int row = 0; row < ds.rowCount(); ++row)
        keys << ds.value(row, field).toString();
    keys.sort();
    return keys;
}

// keys("N1 N5") gives {"N1", "N5"}; an empty text gives an empty list.
QStringList keys(const char* spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

class TstShdFiltersE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void panelListsTheNotesOfItsChoice_data();
    void panelListsTheNotesOfItsChoice();
    void viewFiltersFindTheirNotes_data();
    void viewFiltersFindTheirNotes();

private:
    // Built in this order in initTestCase and reset in the reverse order in cleanupTestCase.
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstShdFiltersE2e::initTestCase()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    // K has the child K1; 东方贸易 is in K, 南方五金 in K1, and 西部建材 has no category. Only 李明 is in ygzl,
    // under Y, which the last view-filter row relies on.
    QStringList seed{
        QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh) values ('K', '客户', null)"),
        QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh) values ('K1', '五金', 'K')"),
        QStringLiteral("insert into ygfl (lbbh, lbmc, flbh) values ('Y', '业务', null)"),
        QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('1', '东方贸易', 'K')"),
        QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('2', '南方五金', 'K1')"),
        QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('3', '西部建材', null)"),
        QStringLiteral("insert into ygzl (id, ygxm, lbbh) values ('2', '李明', 'Y')")};
    for (const Note& n : kNotes)
        seed << noteStatements(n);
    server->seed(seed);
    home = std::make_unique<ClientHome>(server->port());
    boxes = std::make_unique<BoxRecorder>();
    dm = std::make_unique<TDm1>();
    dm->Bus().SetDispatchEnabled(false);
    QString reStr;
    // Logs in as the default employee with the MD5 of an empty password; on failure reStr holds
    // the message shown.
    QVERIFY2(dm->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr),
             qPrintable(reStr));
}

void TstShdFiltersE2e::cleanupTestCase()
{
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

void TstShdFiltersE2e::panelListsTheNotesOfItsChoice_data()
{
    // The three states take setState's -1, 0 or 1, and node is a dateNode path.
    QTest::addColumn<int>("audited");
    QTest::addColumn<int>("settled");
    QTest::addColumn<int>("voided");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing ticked") << -1 << -1 << -1 << "" << keys("N1 N2 N3 N4 N5 N6 N7");
    // Only the audit box is ticked, so voided N4 is still listed. Both N1 with sh NULL and N2 with
    // sh empty must count as unaudited.
    QTest::newRow("未审核: sh NULL or empty") << 0 << -1 << -1 << "" << keys("N1 N2 N4 N5 N6 N7");
    QTest::newRow("已审核") << 1 << -1 << -1 << "" << keys("N3");
    // N3 has paid equal to its amount, N6 has no amount, and N7 has paid 90 against an amount of
    // 80.
    QTest::newRow("已结清: paid, no amount, overpaid") << -1 << 1 << -1 << "" << keys("N3 N6 N7");
    // N6 is left out because it has no amount, while N5's NULL paid amount must be treated as
    // nothing paid.
    QTest::newRow("未结清: paid NULL counts as nothing paid")
        << -1 << 0 << -1 << "" << keys("N1 N2 N4 N5");
    QTest::newRow("已作废") << -1 << -1 << 1 << "" << keys("N4");
    QTest::newRow("未作废, as the list opens") << -1 << -1 << 0 << "" << keys("N1 N2 N3 N5 N6 N7");
    // The intersection of unaudited {N1 N2 N4 N5 N6 N7}, unsettled {N1 N2 N4 N5} and not voided,
    // which drops N4.
    QTest::newRow("open accounts of valid unaudited notes")
        << 0 << 0 << 0 << "" << keys("N1 N2 N5");
    // N6 is the only note dated in 2026, so it is the only one missing.
    QTest::newRow("a year") << -1 << -1 << -1 << "2025年" << keys("N1 N2 N3 N4 N5 N7");
    QTest::newRow("a month") << -1 << -1 << -1 << "2025年/12月" << keys("N1 N2 N3 N4 N5");
    QTest::newRow("the next year's first month") << -1 << -1 << -1 << "2026年/1月" << keys("N6");
    // N7 is the only note dated in November 2025, and it passes all three states: unaudited,
    // settled because overpaid, and valid.
    QTest::newRow("a month and a state") << 0 << 1 << 0 << "2025年/11月" << keys("N7");
}

void TstShdFiltersE2e::panelListsTheNotesOfItsChoice()
{
    QFETCH(int, audited);
    QFETCH(int, settled);
    QFETCH(int, voided);
    QFETCH(QString, node);
    QFETCH(QStringList, expected);

    // The form lives on the stack, so deleting it on close is turned off.
    TFrmSonHuoDanGuanLi list(*dm);
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.ChuShiZhi();
    list.resize(1200, 700);
    list.show();
    // The state boxes and the date tree are changed only after the first search has ended.
    QVERIFY(QTest::qWaitFor([&list] { return !list.IsSouCixianShi; }, kPatience));

    // The page is read with no wait after these changes and the node choice.
    setState(list.ChkSenHe, list.RBtnYiSenHe, list.RBtnWeiSenHe, audited);
    setState(list.ChkJieQing, list.RBtnYiJieQing, list.RBtnWeiJieQing, settled);
    setState(list.ChkZuoFei, list.RBtnYiZuoFei, list.RBtnWeiZuoFei, voided);
    QTreeWidgetItem* item = dateNode(*list.tvRiQi, node);
    QVERIFY2(item != nullptr, qPrintable(node));
    list.tvRiQi->setCurrentItem(item);

    QCOMPARE(keysOnPage(list), expected);
    // A row fails if any message box was shown, and the recorded box texts become the failure
    // message.
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
}

// The view-mode dialog's choices straight into the condition, read over the view the list reads.
void TstShdFiltersE2e::viewFiltersFindTheirNotes_data()
{
    using By = DocumentViewFilter::By;
    QTest::addColumn<bool>("byCustomer");
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("expected");

    // The code and set columns are empty when filtering by name.
    QTest::newRow("customer by name") << true << int(By::Name) << "南方五金"
                                      << ""
                                      << "" << keys("N5 N6");
    // Category alone matches lbbh K exactly, so 南方五金's notes, which are under K1, are left out.
    QTest::newRow("customer category alone") << true << int(By::Category) << ""
                                             << "K"
                                             << "" << keys("N1 N2 N3 N4");
    // set carries the quoted codes of K and its subtree, ready to be placed into the condition.
    QTest::newRow("customer category with its subtree") << true << int(By::CategoryTree) << ""
                                                        << "K"
                                                        << "'K','K1'" << keys("N1 N2 N3 N4 N5 N6");
    QTest::newRow("handler by name") << false << int(By::Name) << "李明"
                                     << ""
                                     << "" << keys("N5 N6 N7");
    // 默认员工, the handler of N1 to N4, has no ygzl row, so only 李明's notes match Y.
    QTest::newRow("handler category: the default employee has none")
        << false << int(By::Category) << ""
        << "Y"
        << "" << keys("N5 N6 N7");
}

void TstShdFiltersE2e::viewFiltersFindTheirNotes()
{
    QFETCH(bool, byCustomer);
    QFETCH(int, by);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, set);
    QFETCH(QStringList, expected);

    // Only one of the two filters is filled; the other keeps its default.
    DocumentConditions c;
    (byCustomer ? c.customer : c.handler) =
        DocumentViewFilter{DocumentViewFilter::By(by), name, code, set};
    QList<MemDataSet> out;
    // The condition text is appended directly to the view name, and the rows are ordered by lsh so
    // they line up with the sorted expected list. The recorded box texts explain a failed query.
    QVERIFY2(dm->dmQuery({QStringLiteral("select lsh from shdzbst") + SqlTiaoJian(c) +
                          QStringLiteral(" order by lsh")},
                         out, nullptr, QxNone),
             qPrintable(boxes->texts().join(QLatin1Char('|'))));
    QStringList found;
    // Column 0 is lsh, the only column selected.
    for (int row = 0; row < out.first().rowCount(); ++row)
        found << out.first().value(row, 0).toString();
    QCOMPARE(found, expected);
}

QTEST_MAIN(TstShdFiltersE2e)
#include "tst_shdfilters_e2e.moc"
