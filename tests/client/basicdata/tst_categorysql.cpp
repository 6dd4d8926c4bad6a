// The category statements against a real server on an account set of its own: each change
// must pass the server's rules and the database's constraints and do what the list takes it
// for, and each read must bring back what the tree and the filters expect.

#include <memory>
#include <QTest>
#include <QTreeWidget>

#include "client/basicdata/categorysql.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "client/core/sujumukuai.h"
#include "clientfixture.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::MemDataSet;
namespace tvz = zn::client::TTreeViewZenQiang;

namespace {

const QString kData = kShopFolder + QStringLiteral("/data.mdb");
constexpr QxBasicData kQx = QxBasicDataFrom(QxSangPin);

}  // namespace

class TstCategorySql : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changesBuildTheTreeTheListReads();
    void sameNameUnderOneParentIsRefused();
    void deletingTakesTheSubtreeAndItsRecords();
    void conditionsSelectTheRecordsOfTheCategories_data();
    void conditionsSelectTheRecordsOfTheCategories();
    void quotesInNamesAndCodesStayText();

private:
    // Runs one change through the server as the list sends it; the server's text when refused.
    QString change(const QString& sql, std::uint8_t qx, const QString& reread = QString());
    MemDataSet query(const QString& sql);
    // The tree as the list builds it from CategoryTreeSql.
    void readTree(QTreeWidget& tv);
    QStringList recordIds(const QString& condition);

    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<TDm1> dm;
};

// Each test starts a fresh server, then a client home on the server's port, then a data module
// logged in as the default employee. Each test therefore sees only the categories and records it
// creates itself.
void TstCategorySql::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    home = std::make_unique<ClientHome>(server->port());
    dm = std::make_unique<TDm1>();
    // Dispatch on the data module's bus is switched off before the login. The tests call the data
    // module directly and read its results.
    dm->Bus().SetDispatchEnabled(false);
    QString reStr;
    // The login uses kDefaultEmployee with the MD5 hex of an empty password. On failure, reStr
    // carries the server's reason into the test log.
    QVERIFY2(dm->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr),
             qPrintable(reStr));
}

void TstCategorySql::cleanup()
{
    // The members are torn down in the reverse order of init. The data module goes first, while
    // the client home and the server it talks to still exist.
    dm.reset();
    home.reset();
    server.reset();
}

QString TstCategorySql::change(const QString& sql, std::uint8_t qx, const QString& reread)
{
    // Every change carries the same command, CmdCategoryAdded with Par2 "spfl", whatever the
    // statement is. The tests judge only whether the server accepted the change.
    TCommandInfo cmd;
    cmd.MessageID = CmdCategoryAdded;
    cmd.Par2 = WireValue(QStringLiteral("spfl"));
    QString reStr;
    // An empty reread sends no reread statement at all rather than one empty statement.
    const bool ok = dm->dmExcSql({sql}, reread.isEmpty() ? QStringList() : QStringList{reread},
                                 reStr, nullptr, cmd, qx);
    // Success returns an empty string. A refusal returns the server's text, or "refused" when the
    // server gave none. A failure therefore never compares equal to QString().
    return ok ? QString() : (reStr.isEmpty() ? QStringLiteral("refused") : reStr);
}

MemDataSet TstCategorySql::query(const QString& sql)
{
    QList<MemDataSet> out;
    if (!dm->dmQuery({sql}, out, nullptr, QxNone) || out.size() != 1)
        return MemDataSet();
    return out.first();
}

void TstCategorySql::readTree(QTreeWidget& tv)
{
    tvz::FillCategoryTree(tv, query(CategoryTreeSql(QStringLiteral("spfl"))));
}

QStringList TstCategorySql::recordIds(const QString& condition)
{
    // The condition is pasted straight after the table name, so it must be empty or begin with
    // "where". Ids come back ordered, so comparisons with expected lists do not depend on storage
    // order.
    const MemDataSet rows =
        query(QStringLiteral("select id from spzl ") + condition + QStringLiteral(" order by id"));
    QStringList ids;
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << rows.value(r, 0).toString().trimmed();
    return ids;
}

void TstCategorySql::changesBuildTheTreeTheListReads()
{
    // A child added before its sibling's parent: the depth orders the read, not the insert.
    QCOMPARE(
        change(NewCategorySql("spfl", "A", "食品", {}, 1), kQx.FlTjQx, CategoryRowSql("spfl", "A")),
        QString());
    QCOMPARE(change(NewCategorySql("spfl", "B", "饮料", "A", 2), kQx.FlTjQx), QString());
    QCOMPARE(change(NewCategorySql("spfl", "D", "文具", {}, 1), kQx.FlTjQx), QString());
    // Renaming B needs FlXgQx; adding needs FlTjQx.
    QCOMPARE(change(RenameCategorySql("spfl", "B", "饮品"), kQx.FlXgQx), QString());

    QTreeWidget tv;
    readTree(tv);
    // B's path runs from the root item "(所有)" through A's name to B's new name. This shows that
    // the rename, and not the original insert, reached the tree.
    QCOMPARE(tvz::GetNodePath(tvz::FindNodeByCode(tv, "B")), QStringLiteral("(所有)\\食品\\饮品"));
    // Both depth-1 categories, A and D, hang under the single top-level item rather than being
    // top-level themselves.
    QCOMPARE(tvz::FindNodeByCode(tv, "D")->parent(), tv.topLevelItem(0));
    QCOMPARE(tvz::FindNodeByCode(tv, "A")->parent(), tv.topLevelItem(0));

    // What the sync command carries back: the row with its depth.
    const MemDataSet row = query(CategoryRowSql("spfl", "B"));
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, row.fieldIndex(QStringLiteral("lbmc"))).toString(),
             QStringLiteral("饮品"));
    // flbh holds the parent code, so B points back to A. The column is trimmed like the record
    // ids.
    QCOMPARE(row.value(0, row.fieldIndex(QStringLiteral("flbh"))).toString().trimmed(),
             QStringLiteral("A"));
    // cc is the depth given when the row was inserted: 2 for a child of a depth-1 category.
    QCOMPARE(row.value(0, row.fieldIndex(QStringLiteral("cc"))).toInt(), 2);

    // The category choice reads the same tree.
    QTreeWidget choice;
    // CategoryChoiceSql is a different statement from CategoryTreeSql, but it must yield the same
    // path for B.
    tvz::FillCategoryTree(choice, query(CategoryChoiceSql(QStringLiteral("spfl"))));
    QCOMPARE(tvz::GetNodePath(tvz::FindNodeByCode(choice, "B")),
             QStringLiteral("(所有)\\食品\\饮品"));
}

void TstCategorySql::sameNameUnderOneParentIsRefused()
{
    // A gets two children, B and C, so that a rename can collide with a sibling.
    QCOMPARE(change(NewCategorySql("spfl", "A", "食品", {}, 1), kQx.FlTjQx), QString());
    QCOMPARE(change(NewCategorySql("spfl", "B", "饮料", "A", 2), kQx.FlTjQx), QString());
    QCOMPARE(change(NewCategorySql("spfl", "C", "糖果", "A", 2), kQx.FlTjQx), QString());
    // The list tells the user a duplicate by the server's UNIQUE KEY text.
    QVERIFY(change(NewCategorySql("spfl", "X", "饮料", "A", 2), kQx.FlTjQx)
                .contains(QStringLiteral("UNIQUE KEY"), Qt::CaseInsensitive));
    // A rename into a sibling's name is refused just like an insert.
    QVERIFY(change(RenameCategorySql("spfl", "C", "饮料"), kQx.FlXgQx)
                .contains(QStringLiteral("UNIQUE KEY"), Qt::CaseInsensitive));
    // Under another parent the name is free.
    QCOMPARE(change(NewCategorySql("spfl", "Y", "饮料", {}, 1), kQx.FlTjQx), QString());
}

void TstCategorySql::deletingTakesTheSubtreeAndItsRecords()
{
    for (const QString& sql :
         {NewCategorySql("spfl", "A", "食品", {}, 1), NewCategorySql("spfl", "B", "饮料", "A", 2),
          NewCategorySql("spfl", "B1", "果汁", "B", 3), NewCategorySql("spfl", "D", "文具", {}, 1)})
        QCOMPARE(change(sql, kQx.FlTjQx), QString());
    // The records are inserted straight into the data file in one execute block. This bypasses
    // change(), so no right is involved.
    server->data.exec(kData, QStringLiteral("execute block as begin "
                                            "insert into spzl (id, spmc, lbbh) values ('1', "
                                            "'橙汁', 'B1'); "
                                            "insert into spzl (id, spmc, lbbh) values ('2', "
                                            "'铅笔', 'D'); end"));

    // Deleting B is expected to remove B, its child B1 and record 1 filed under B1. A, D and
    // record 2 under D remain.
    QCOMPARE(change(DeleteCategorySql("spfl", "B"), kQx.ZlScQx), QString());
    QTreeWidget tv;
    readTree(tv);
    QVERIFY(tvz::FindNodeByCode(tv, "A") != nullptr);
    QCOMPARE(tvz::FindNodeByCode(tv, "B"), nullptr);
    QCOMPARE(tvz::FindNodeByCode(tv, "B1"), nullptr);
    QCOMPARE(recordIds({}), QStringList{"2"});

    // Deleting a record uses the same ZlScQx right as deleting a category.
    QCOMPARE(change(DeleteRecordSql("spzl", "2"), kQx.ZlScQx), QString());
    QCOMPARE(recordIds({}), QStringList());
}

void TstCategorySql::conditionsSelectTheRecordsOfTheCategories_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("subtree");
    QTest::addColumn<QStringList>("ids");

    // In the fixture, A has children B and C, B has child B1, and D and E are roots. Records 1–5
    // sit in A, B, B1, C and D, and record 6 has a null lbbh. A's subtree is therefore 1–4; record
    // 5 and record 6 are never in it.
    QTest::newRow("the subtree") << "A" << true << QStringList{"1", "2", "3", "4"};
    QTest::newRow("the category alone") << "A" << false << QStringList{"1"};
    QTest::newRow("a middle category's subtree") << "B" << true << QStringList{"2", "3"};
    QTest::newRow("a leaf") << "B1" << true << QStringList{"3"};
    // E exists but holds no record, so the node is found and the condition selects nothing.
    QTest::newRow("a category without records") << "E" << true << QStringList();
}

void TstCategorySql::conditionsSelectTheRecordsOfTheCategories()
{
    QFETCH(QString, code);
    QFETCH(bool, subtree);
    QFETCH(QStringList, ids);
    for (const QString& sql :
         {NewCategorySql("spfl", "A", "食品", {}, 1), NewCategorySql("spfl", "B", "饮料", "A", 2),
          NewCategorySql("spfl", "C", "糖果", "A", 2), NewCategorySql("spfl", "B1", "果汁", "B", 3),
          NewCategorySql("spfl", "D", "文具", {}, 1), NewCategorySql("spfl", "E", "空类", {}, 1)})
        QCOMPARE(change(sql, kQx.FlTjQx), QString());
    server->data.exec(
        kData, QStringLiteral("execute block as begin "
                              "insert into spzl (id, spmc, lbbh) values ('1', '饼干', 'A'); "
                              "insert into spzl (id, spmc, lbbh) values ('2', '可乐', 'B'); "
                              "insert into spzl (id, spmc, lbbh) values ('3', '橙汁', 'B1'); "
                              "insert into spzl (id, spmc, lbbh) values ('4', '奶糖', 'C'); "
                              "insert into spzl (id, spmc, lbbh) values ('5', '铅笔', 'D'); "
                              "insert into spzl (id, spmc, lbbh) values ('6', '赠品', null); end"));
    QTreeWidget tv;
    readTree(tv);
    QTreeWidgetItem* node = tvz::FindNodeByCode(tv, code);
    QVERIFY(node != nullptr);

    // With subtree set, the condition covers every code under the node. For B, SubtreeCodes gives
    // B and B1, which selects records 2 and 3. Without it, only the node's own code is used, which
    // for A yields record 1 alone.
    const QString condition = subtree ? CategorySetCondition(tvz::SubtreeCodes(node))
                                      : CategoryCondition(tvz::NodeCode(node));
    QCOMPARE(recordIds(condition), ids);
    // The set a document filter takes (in-list of the subtree) selects the same records.
    if (subtree)
        QCOMPARE(recordIds(QStringLiteral("where lbbh in (") +
                           CategoryCodeSet(tvz::SubtreeCodes(node)) + QLatin1Char(')')),
                 ids);
}

void TstCategorySql::quotesInNamesAndCodesStayText()
{
    // Names have room for ten characters.
    const QString name = QStringLiteral("O'N's");
    // The code itself contains a quote, so every statement must escape it both as a key and as the
    // parent reference of Q2.
    QCOMPARE(change(NewCategorySql("spfl", "Q'1", name, {}, 1), kQx.FlTjQx), QString());
    QCOMPARE(change(NewCategorySql("spfl", "Q2", "x", "Q'1", 2), kQx.FlTjQx), QString());
    // "O'N's" is five characters, so name + name fills exactly the ten characters a name may hold.
    QCOMPARE(change(RenameCategorySql("spfl", "Q2", name + name), kQx.FlXgQx), QString());
    QTreeWidget tv;
    readTree(tv);
    QCOMPARE(tvz::GetNodePath(tvz::FindNodeByCode(tv, "Q2")),
             QStringLiteral("(所有)\\") + name + QLatin1Char('\\') + name + name);
    // The doubled quote stores the code Q'1, so the condition built from that code must match it.
    server->data.exec(kData, QStringLiteral("insert into spzl (id, spmc, lbbh) values ('7', "
                                            "'x', 'Q''1')"));
    QCOMPARE(recordIds(CategoryCondition("Q'1")), QStringList{"7"});
    // Deleting Q'1 also takes its child Q2. Rereading into the same tree widget shows Q2 gone.
    QCOMPARE(change(DeleteCategorySql("spfl", "Q'1"), kQx.ZlScQx), QString());
    readTree(tv);
    QCOMPARE(tvz::FindNodeByCode(tv, "Q2"), nullptr);
}

QTEST_MAIN(TstCategorySql)
#include "tst_categorysql.moc"
