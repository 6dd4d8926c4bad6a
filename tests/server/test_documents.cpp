/*
 * Tests the document methods, which draw and preview document numbers, save new notes, and change,
 * audit, void, restore and delete existing ones. Most tests call TServerMethods1 directly through
 * Serve with packed records; one goes through a real RPC server with eight clients. The Documents
 * fixture builds two account sets and one extra operator, and freezes the server clock at 27
 * February 2011 10:00 so that drawn numbers and serials are predictable. Its helpers log in, save,
 * preview, poll relayed commands and read a header row straight from the database. A successful
 * state-changing call relays its primed command to the other sessions of the account set, and the
 * test reads it back with poll. A refusal relays nothing.
 */
#include <gtest/gtest.h>

#include <latch>
#include <map>

#include "platform/dataset/datapacket.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/rpc/rpcclient.h"
#include "platform/rpc/rpcserver.h"
#include "remotelogin.h"
#include "rpcpeer.h"
#include "server/accessrules.h"
#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/sccanshulei.h"
#include "shared/sqltext.h"
#include "shared/tuser.h"
#include "testsupport.h"

using namespace zn::server;

using zn::data::MemDataSet;
using zn::rpc::WireError;

namespace {

// The frozen clock makes every drawn number begin No.20110227 and every serial begin
// 20110227100000.
const QDateTime kNow(QDate(2011, 2, 27), QTime(10, 0));
const QString kAllRights(67, QLatin1Char('1'));
// The reply text when the data was committed but the relay afterwards failed. The call still
// reports success with this text.
const QString kRelayFailed =
    QStringLiteral("数据已正常写入，但在执行数据同步时失败，并不影响正常使用！");

// Parses a result packet sent as XML text. A parse failure becomes a test failure, and the
// function returns whatever ds then holds.
MemDataSet fromXml(const WireValue& v)
{
    MemDataSet ds;
    QString error;
    EXPECT_TRUE(zn::data::fromXmlPacket(v.toString(), ds, &error)) << error.toStdString();
    return ds;
}

// A new note as the editor sends it: the header, then its lines.
QStringList newNote(int lines, const QString& remark = QStringLiteral("||D|J|B|H||"))
{
    // The placeholders for the serial and the number are left for the server to fill. The remark
    // defaults to the number placeholder, which is why a saved note shows its number in bz. Each
    // line is priced 1.5 × 4 = 6, and the header total stays 30 whatever the line count.
    QStringList sql{
        QStringLiteral("  insert into shdzb (lsh, djbh, jsr, ywrq, czy, djje, bz) values "
                       "('||L|S|H||', '||D|J|B|H||', '默认员工', '2011-2-27', '默认员工', 30, "
                       "'%1')\n")
            .arg(remark)};
    for (int i = 1; i <= lines; ++i)
        sql << QStringLiteral(
                   "insert into shdcb (lsh, xh, spmc, dj, sl, je) values "
                   "('||L|S|H||', %1, '螺丝', 1.5, 4, 6)")
                   .arg(i);
    return sql;
}

// The document methods on one account set, with the clock at 27 February 2011 10:00.
class Documents : public ::testing::Test {
protected:
    // The account sets and the operator must exist before the methods object is built over the
    // folder. ctx.now replaces the clock, so numbering depends only on kNow.
    Documents()
    {
        data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
        data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
        data.addOperator(QStringLiteral("shop01"), QStringLiteral("张三"), QStringLiteral("pw"),
                         QStringLiteral("10000000"));
        ServerContext ctx;
        ctx.dataDir = data.path();
        ctx.logFile = data.logFile();
        // The context keeps a pointer to sessions. methods is the last member, so it is destroyed
        // before the session group it points to.
        ctx.sessions = &sessions;
        ctx.now = [] { return kNow; };
        methods = std::make_unique<TServerMethods1>(ctx);
    }

    TsmDlYz_Out login(const QString& name = QStringLiteral("默认员工"),
                      const QString& password = {},
                      const QString& folder = QStringLiteral("shop01"))
    {
        // The out record is primed with the user to log in as: the name and the MD5 hex of the
        // password. The account set folder goes in the input record. The defaults log in the
        // default employee with an empty password on shop01.
        TsmDlYz_Out primed;
        TUser u;
        u.Name = name;
        u.Pass = Md5Hex(password);
        primed.YhOle = u.ToOle();
        WireValue out = PackRecord(primed);
        // Every call opens a new session, so two logins of the same user get distinct ids, as the
        // tests below rely on.
        EXPECT_TRUE(methods->Serve<zn::remote::smDlYz>(PackRecord(TsmDlYz_In{folder}), out));
        return UnpackRecord<TsmDlYz_Out>(out);
    }

    TCommandInfo poll(const QString& id)
    {
        // Hands out the next command relayed to this session. A MessageID of -1 means none is
        // waiting.
        WireValue out;
        EXPECT_TRUE(methods->Serve<zn::remote::smGetCmd>(PackRecord(TsmGetCmd_In{id}), out));
        return TCommandList::CmdInfoFromOle(out);
    }

    // Commands relayed in these tests carry only a message id and a text tag in Par1.
    static TCommandInfo command(std::int32_t id, const char* tag)
    {
        TCommandInfo cmd;
        cmd.MessageID = id;
        cmd.Par1 = WireValue(tag);
        return cmd;
    }

    struct Saved {
        bool ok = false;
        TsmDjbcA_out out;
    };
    // qx defaults to 1 and the table to the view shdzbst. openSql holds the sync queries whose
    // results travel with the relayed command.
    Saved saveNew(const TsmDlYz_Out& who, const QStringList& statements,
                  const WireValue& openSql = {}, const QString& table = QStringLiteral("shdzbst"),
                  std::uint8_t qx = 1)
    {
        const TsmDjbcA_in in{who.Id,  who.YhOle, qx, WireValue::stringArray(statements),
                             openSql, table};
        // The out record is primed with command 2001 tagged "new", which the server relays after a
        // successful save. Lsh, ReStr and Cmd are then read back from that same record, even after
        // a refusal.
        WireValue out = PackRecord(TsmDjbcA_out{{}, {}, command(2001, "new")});
        Saved r;
        r.ok = methods->Serve<zn::remote::smDjbcA>(PackRecord(in), out);
        r.out = UnpackRecord<TsmDjbcA_out>(out);
        return r;
    }

    struct Preview {
        bool ok = false;
        QString reStr;
    };
    Preview preview(const QString& id, const QString& table = QStringLiteral("shdzbst"))
    {
        WireValue out(QStringLiteral("primed"));
        Preview p;
        // Previewing only reads the numbering rule. ReStr holds the number the next save would
        // draw, or the failure text.
        p.ok = methods->Serve<zn::remote::smGetNewBianHao>(
            PackRecord(TsmGetNewBianHao_in{id, table}), out);
        p.reStr = UnpackRecord<TsmGetNewBianHao_Out>(out).ReStr;
        return p;
    }

    // A document as another client left it; audited ones carry auditor "审核人".
    void addDocument(const QString& lsh, int yx, int ysh)
    {
        // The row is written straight into the database, bypassing the server, with djbh set to
        // "D" plus lsh. The second statement sets the state: an audited row (ysh 1) gets the
        // auditor and the current audit time, an unaudited one gets both as null, which is the
        // pairing stateOf checks.
        data.exec(QStringLiteral("shop01/data.mdb"),
                  QStringLiteral("insert into shdzb (lsh, djbh) values (?, ?)"),
                  {lsh, QString(QStringLiteral("D") + lsh)});
        data.exec(QStringLiteral("shop01/data.mdb"),
                  QStringLiteral("update shdzb set yx = ?, ysh = ?, sh = ?, shsj = %1 where lsh "
                                 "= ?")
                      .arg(ysh ? QStringLiteral("current_timestamp") : QStringLiteral("null")),
                  {yx, ysh, ysh ? QVariant(QStringLiteral("审核人")) : QVariant(), lsh});
    }

    // "yx ysh sh bz" of the header ("-" for null), or "gone".
    QString stateOf(const QString& lsh)
    {
        // Reads from the database directly, so the server's kept query results play no part.
        const MemDataSet rows = data.query(
            QStringLiteral("shop01/data.mdb"),
            QStringLiteral("select yx, ysh, sh, bz, shsj from shdzb where lsh = '%1'").arg(lsh));
        if (rows.rowCount() == 0)
            return QStringLiteral("gone");
        // Columns 2 and 4 are sh and shsj. After any action they must be both set or both null.
        EXPECT_EQ(rows.isNull(0, 2), rows.isNull(0, 4)) << "auditor and audit time go together";
        const auto text = [&rows](int col) {
            return rows.isNull(0, col) ? QStringLiteral("-") : rows.value(0, col).toString();
        };
        // For example, a valid unaudited note whose remark is 'changed' reads "1 0 - changed".
        return QStringList{text(0), text(1), text(2), text(3)}.join(QLatin1Char(' '));
    }

    int count(const QString& sql)
    {
        // Returns the first column of the first row as an int. It is meant for count(*) queries on
        // shop01.
        return data.query(QStringLiteral("shop01/data.mdb"), sql).value(0, 0).toInt();
    }

    zn::test::DataFolder data;
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    std::unique_ptr<TServerMethods1> methods;
};

// Update goes to smDjbcU, Audit and Withdraw to smDjSh, Void and MakeValid to smDjZfHf, and Delete
// to smDjSc.
enum class Action { Update, Audit, Withdraw, Void, MakeValid, Delete };

struct Reply {
    bool ok = false;
    TsmExCmd_Out out;
};

// One of the state-changing calls on document lsh, its command tagged with the action.
Reply act(TServerMethods1& m, const TsmDlYz_Out& who, Action action, const QString& lsh,
          const QString& table, const WireValue& openSql = {})
{
    // The out record is primed with command 2002 tagged "change", which the server relays on
    // success.
    TsmExCmd_Out primed;
    primed.Cmd.MessageID = 2002;
    primed.Cmd.Par1 = WireValue("change");
    WireValue out = PackRecord(primed);
    const std::uint8_t qx = 1;
    const auto run = [&]() -> bool {
        switch (action) {
            // The update sends its own SQL setting bz to 'changed', together with the document
            // serial, so the server can check the note's state before running the SQL.
            case Action::Update: {
                const QStringList sql{
                    QStringLiteral("update shdzb set bz = 'changed' where lsh = '%1'").arg(lsh)};
                return m.Serve<zn::remote::smDjbcU>(
                    PackRecord(TsmDjbcU_in{who.Id, who.YhOle, qx, WireValue::stringArray(sql),
                                           openSql, table, lsh}),
                    out);
            }
            case Action::Audit:
            case Action::Withdraw:
                // A single method serves both directions. The last field is true to audit and
                // false to withdraw.
                return m.Serve<zn::remote::smDjSh>(
                    PackRecord(TsmDjSh_in{who.Id, who.YhOle, qx, lsh, table, openSql,
                                          action == Action::Audit}),
                    out);
            case Action::Void:
            case Action::MakeValid:
                // Here the last field is true to make the note valid again and false to void it.
                return m.Serve<zn::remote::smDjZfHf>(
                    PackRecord(TsmDjZfHf_in{who.Id, who.YhOle, qx, lsh, table, openSql,
                                            action == Action::MakeValid}),
                    out);
            case Action::Delete:
                // Delete takes no sync queries.
                return m.Serve<zn::remote::smDjSc>(
                    PackRecord(TsmDjSc_in{who.Id, who.YhOle, qx, lsh, table}), out);
        }
        return false;
    };
    Reply r;
    r.ok = run();
    // The reply is read even after a refusal, because ReStr carries the reason.
    r.out = UnpackRecord<TsmExCmd_Out>(out);
    return r;
}

// The header table the update check reads (the view), or the one the server changes.
QString tableFor(Action a)
{
    // Update is checked against the view shdzbst and every other action against the table shdzb.
    // ClientValuesCannotChangeTheStatements shows that audit, void and delete refuse the view.
    return a == Action::Update ? QStringLiteral("shdzbst") : QStringLiteral("shdzb");
}

}  // namespace

// A repeated query is answered from memory until a write of its account set commits: a note
// added behind the server's back stays unseen, every change through a document method of
// another session is seen at the next read.
TEST_F(Documents, KeptResultsLastUntilADocumentWriteCommits)
{
    // Two sessions of the same user. The reader's results are kept in memory, and the writer's
    // document calls must invalidate them.
    const TsmDlYz_Out reader = login();
    const TsmDlYz_Out writer = login();
    ASSERT_NE(reader.Id, writer.Id);
    // smGetSj2 returns each result as an XML packet in JgData. Only the first packet is read here.
    const auto valid = [&] {
        const TsmGetSj_in in{reader.Id, reader.YhOle, 2,
                             WireValue::stringArray({"select count(*) from shdzbst where yx = 1"})};
        WireValue out;
        EXPECT_TRUE(methods->Serve<zn::remote::smGetSj2>(PackRecord(in), out));
        return fromXml(UnpackRecord<TsmGetSj_Out>(out).JgData.at(0)).value(0, 0).toInt();
    };
    EXPECT_EQ(valid(), 0);
    // X1 goes in outside the server, so no commit through the server has cleared the kept count.
    addDocument(QStringLiteral("X1"), 1, 0);
    EXPECT_EQ(valid(), 0);  // from memory

    const Saved saved = saveNew(writer, newNote(1));
    ASSERT_TRUE(saved.ok) << saved.out.ReStr.toStdString();
    // The save commits through the server and drops the kept results. The fresh count is 2: X1
    // plus the new note.
    EXPECT_EQ(valid(), 2);
    const QString lsh = saved.out.Lsh;
    // The expected counts follow each step: voiding drops the new note and leaves 1, making it
    // valid restores 2, and deleting leaves only X1.
    const struct {
        Action action;
        int valid;
    } steps[] = {
        {Action::Update, 2}, {Action::Void, 1},     {Action::MakeValid, 2},
        {Action::Audit, 2},  {Action::Withdraw, 2}, {Action::Delete, 1},
    };
    for (const auto& step : steps) {
        // Each write is first hidden behind one the server does not see.
        data.exec(QStringLiteral("shop01/data.mdb"),
                  QStringLiteral("update shdzb set bz = 'outside' where lsh = 'X1'"));
        const Reply r = act(*methods, writer, step.action, lsh, tableFor(step.action));
        ASSERT_TRUE(r.ok) << int(step.action) << ": " << r.out.ReStr.toStdString();
        // Had the kept result survived the action's commit, the outside change to X1 would stay
        // hidden and the count would not move.
        EXPECT_EQ(valid(), step.valid) << int(step.action);
    }
}

TEST_F(Documents, PreviewDrawsWithoutReserving)
{
    const TsmDlYz_Out who = login();
    // The format is "No.", then the clock's date, then a three-digit sequence. Previewing twice
    // gives the same number because nothing is reserved.
    EXPECT_EQ(preview(who.Id).reStr, QStringLiteral("No.20110227001"));
    EXPECT_EQ(preview(who.Id).reStr, QStringLiteral("No.20110227001"));
    // Only a committed save consumes the number, so the next preview moves on to 002.
    ASSERT_TRUE(saveNew(who, newNote(1)).ok);
    const Preview next = preview(who.Id);
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(next.reStr, QStringLiteral("No.20110227002"));
}

TEST_F(Documents, PreviewFailures)
{
    // Dropping bhgz in shop02 leaves that account set without a readable numbering rule.
    data.exec(QStringLiteral("shop02/data.mdb"), QStringLiteral("drop table bhgz"));
    const TsmDlYz_Out who = login();
    const TsmDlYz_Out noRules = login(QStringLiteral("默认员工"), {}, QStringLiteral("shop02"));
    QString lost;
    // Registers a session for a folder that was never created. lost receives the session id, and
    // that session has no database connection behind it.
    sessions.AddASc(lost, QStringLiteral("shop09"));
    struct Case {
        const char* name;
        QString id;
        QString table;
        QString reStr;
    };
    // An unknown session and a missing connection give the two generic server errors. A missing
    // rule and an unknown table both give the same rule failure text.
    const Case cases[] = {
        {"no session", "nosuchsession000", "shdzbst", "服务端错误1"},
        {"no connection", lost, "shdzbst", "服务端错误2"},
        {"rule not readable", noRules.Id, "shdzbst", "取编号规则失败！"},
        {"no such document table", who.Id, "nosuchtable", "取编号规则失败！"},
    };
    for (const Case& c : cases) {
        const Preview p = preview(c.id, c.table);
        EXPECT_FALSE(p.ok) << c.name;
        EXPECT_EQ(p.reStr, c.reStr) << c.name;
    }
}

TEST_F(Documents, NewNoteTakesTheDrawnNumberAndSerial)
{
    const TsmDlYz_Out writer = login();
    const TsmDlYz_Out reader = login();
    // The array has lower bound 1. Only the serial placeholder is filled in the sync queries: the
    // third query comes back with the number placeholder unchanged.
    const WireValue openSql =
        WireValue::array(1, {"select lsh, djbh, bz from shdzbst where lsh = '||L|S|H||'",
                             "select count(*) from shdcb where lsh = '||L|S|H||'",
                             "select '||D|J|B|H||' as kept from xtsz"});
    struct Case {
        QString lsh;
        QString djbh;
    };
    // The clock stands still: the second note's serial moves on by a millisecond.
    const Case cases[] = {{"20110227100000000", "No.20110227001"},
                          {"20110227100000001", "No.20110227002"}};
    for (const Case& c : cases) {
        const Saved s = saveNew(writer, newNote(5), openSql);
        ASSERT_TRUE(s.ok) << s.out.ReStr.toStdString();
        EXPECT_EQ(s.out.ReStr, QString());
        EXPECT_EQ(s.out.Lsh, c.lsh);
        // "1 0 - No..." means valid, not audited, no auditor, and the remark replaced by the drawn
        // number.
        EXPECT_EQ(stateOf(c.lsh), QStringLiteral("1 0 - ") + c.djbh);  // bz got the number too
        EXPECT_EQ(count(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(c.lsh)),
                  5);

        const TCommandInfo& cmd = s.out.Cmd;
        ASSERT_EQ(cmd.MessageID, 2001);
        // The relayed command keeps the lower bound the client sent, so the three result packets
        // are addressed 1 to 3.
        EXPECT_EQ(cmd.NeiRon.lowBound(), 1);
        const MemDataSet header = fromXml(cmd.NeiRon.at(1));
        ASSERT_EQ(header.rowCount(), 1);
        EXPECT_EQ(header.value(0, 0).toString(), c.lsh);
        EXPECT_EQ(header.value(0, 1).toString(), c.djbh);
        EXPECT_EQ(fromXml(cmd.NeiRon.at(2)).value(0, 0).toInt(), 5);
        EXPECT_EQ(fromXml(cmd.NeiRon.at(3)).value(0, 0).toString(), QStringLiteral("||D|J|B|H||"));

        // The reader gets an identical command. The writer gets nothing, so a session's own save
        // is never relayed back to it.
        const TCommandInfo got = poll(reader.Id);
        EXPECT_EQ(got.MessageID, 2001);
        EXPECT_EQ(got.NeiRon, cmd.NeiRon);
        EXPECT_EQ(poll(writer.Id).MessageID, -1);
    }
}

// A note the draw cannot see yet (here: inserted by a transaction still open) takes the drawn
// number first; the save waits for it, is refused by the number key and draws again.
TEST_F(Documents, ANumberTakenMeanwhileIsDrawnAgain)
{
    const TsmDlYz_Out who = login();
    zn::db::ConnectionSettings s;
    s.database = data.path() + QStringLiteral("/shop01/data.mdb");
    // A second attachment to the same database file, independent of the server's own connection.
    zn::db::Connection other = zn::db::Connection::attach(s);
    // Held in a unique_ptr so the test can commit it while the save is blocked on its thread.
    auto open = std::make_unique<zn::db::Transaction>(other);
    zn::db::execute(*open,
                    QStringLiteral("insert into shdzb (lsh, djbh) values ('x', 'No.20110227001')"));

    // The save's first insert (its first serial number, the number taken) stays running while
    // it waits for the open transaction; the monitoring tables show it to another attachment.
    zn::db::Connection monitor = zn::db::Connection::attach(s);
    // Each poll opens a new read-only transaction, because the monitoring tables stay fixed within
    // one transaction. State 1 selects a running statement of another attachment whose text holds
    // the first serial and the first number.
    const auto saveIsWaiting = [&monitor] {
        zn::db::Transaction snapshot(monitor, zn::db::TxMode::ReadOnly);
        const QString sql = QStringLiteral(
            "select count(*) from mon$statements where mon$attachment_id <> current_connection "
            "and mon$state = 1 and mon$sql_text containing '20110227100000000' and "
            "mon$sql_text containing 'No.20110227001'");
        return zn::db::query(snapshot, sql).value(0, 0).toInt() == 1;
    };
    Saved saved;
    {
        // The save runs on its own thread because it blocks until the open transaction ends.
        zn::test::TestThread saving([&] { saved = saveNew(who, newNote(1)); });
        const bool waited = zn::test::waitUntil(saveIsWaiting);
        // The commit happens before any assertion, even if waiting timed out. This makes the
        // number-key conflict final, lets the blocked save fail and draw again, and lets the
        // thread finish.
        open->commit();
        ASSERT_TRUE(saving.join());
        ASSERT_TRUE(waited) << "the save never drew the number taken";
    }
    ASSERT_TRUE(saved.ok) << saved.out.ReStr.toStdString();
    // The retry takes 002, while the serial still comes from the frozen clock.
    EXPECT_EQ(stateOf(saved.out.Lsh), QStringLiteral("1 0 - No.20110227002"));
    // There are two headers, the outside one and the saved one, but only one line, so nothing of
    // the first attempt stayed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdzb")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdcb")), 1);
}

TEST_F(Documents, NewNoteFailures)
{
    data.exec(QStringLiteral("shop02/data.mdb"), QStringLiteral("drop table bhgz"));
    const TsmDlYz_Out who = login();
    const TsmDlYz_Out noRules = login(QStringLiteral("默认员工"), {}, QStringLiteral("shop02"));
    // This clerk on shop01 has the rights string 10000000, which is refused for saving this note.
    const TsmDlYz_Out clerk = login(QStringLiteral("张三"), QStringLiteral("pw"));
    QStringList badLine = newNote(2);
    // A bare word in place of a quoted value makes the second line's insert fail in the database.
    badLine[2].replace(QStringLiteral("'螺丝'"), QStringLiteral("nonsense"));
    QStringList unknownHandler = newNote(0);
    // Only the handler column, the first one followed by the date, is changed to an employee not
    // on file.
    unknownHandler[0].replace(QStringLiteral("'默认员工', '2011"), QStringLiteral("'王五', '2011"));
    struct Case {
        const char* name;
        TsmDlYz_Out who;
        QStringList sql;
        QString table;
        std::uint8_t qx;
        QString reStr;  // part of it
        bool serial;    // the reply carries the drawn serial
    };
    const Case cases[] = {
        // The note's own position counts, not the one the client names.
        {"no permission", clerk, newNote(1), "shdzbst", 3,
         QStringLiteral("该操作需要：") + QxName(8) + QStringLiteral(" 权限"), false},
        {"rule not readable", noRules, newNote(1), "shdzbst", 1, "取得编号规则失败！", false},
        {"no such document table", who, newNote(1), "no such", 1, "取得编号规则失败！", false},
        {"a line fails", who, badLine, "shdzbst", 1, "语句有误，数据库无法执行！", true},
        {"unknown handler", who, unknownHandler, "shdzbst", 1, "经手人不在员工资料中！", true},
    };
    for (const Case& c : cases) {
        const Saved s = saveNew(c.who, c.sql, {}, c.table, c.qx);
        // Failures before the draw leave Lsh empty. Failures in the statements after the draw
        // still return the drawn serial, though nothing was kept.
        EXPECT_FALSE(s.ok) << c.name;
        EXPECT_TRUE(s.out.ReStr.contains(c.reStr)) << c.name << ": " << s.out.ReStr.toStdString();
        EXPECT_EQ(!s.out.Lsh.isEmpty(), c.serial) << c.name;
    }
    // Nothing of any failing save remains in either table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdzb")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdcb")), 0);
    const QByteArray log = zn::test::readFile(data.logFile());
    // The log records the failing line's statement and the unsupported table name. The numeric
    // markers are matched exactly as written.
    EXPECT_TRUE(log.contains("201102131138"));
    EXPECT_TRUE(log.contains(" sql: insert into shdcb"));
    EXPECT_TRUE(log.contains("201003162138"));
    EXPECT_TRUE(log.contains("不支持的单据表：no such"));

    // A statement list sent as one string instead of a string array is malformed input. It throws
    // WireError instead of returning a refusal.
    const TsmDjbcA_in notAList{who.Id, who.YhOle, 1, WireValue("insert"), {}, "shdzbst"};
    WireValue out = PackRecord(TsmDjbcA_out{});
    EXPECT_THROW(methods->Serve<zn::remote::smDjbcA>(PackRecord(notAList), out), WireError);
}

TEST_F(Documents, EveryCellOfTheStateTable)
{
    // Expected end state "yx ysh sh bz" ("-" for null) or "gone"; a refusal leaves the start.
    struct Cell {
        const char* refusal;  // nullptr: allowed (or no change), committed and relayed
        const char* end;
    };
    struct Row {
        Action action;
        const char* name;
        Cell valid, audited, voided, voidedAudited, missing;
    };
    // These two refusals repeat across the rows.
    const char* missing = "此单据不存在！";
    const char* voided = "此单据已作废！";
    // Auditing an audited note succeeds and keeps the original auditor. Voiding a voided note,
    // making a valid note valid, and deleting a missing note all succeed without refusal. Making a
    // voided and audited note valid restores it with its original auditor.
    const Row rows[] = {
        {Action::Update,
         "update",
         {nullptr, "1 0 - changed"},
         {"此单据已审核，如需修改请先反审本单！", nullptr},
         {voided, nullptr},
         {voided, nullptr},
         {missing, nullptr}},
        {Action::Audit,
         "audit",
         {nullptr, "1 1 默认员工 -"},
         {nullptr, "1 1 审核人 -"},
         {voided, nullptr},
         {voided, nullptr},
         {missing, nullptr}},
        {Action::Withdraw,
         "withdraw",
         {nullptr, "1 0 - -"},
         {nullptr, "1 0 - -"},
         {voided, nullptr},
         {voided, nullptr},
         {missing, nullptr}},
        {Action::Void,
         "void",
         {nullptr, "0 0 - -"},
         {"此单据已审核，如需作废请先反审本单！", nullptr},
         {nullptr, "0 0 - -"},
         {"此单据已审核，如需作废请先反审本单！", nullptr},
         {missing, nullptr}},
        {Action::MakeValid,
         "make valid",
         {nullptr, "1 0 - -"},
         {nullptr, "1 1 审核人 -"},
         {nullptr, "1 0 - -"},
         {nullptr, "1 1 审核人 -"},
         {missing, nullptr}},
        {Action::Delete,
         "delete",
         {nullptr, "gone"},
         {"此单据已审核，如需删除请先反审本单！", nullptr},
         {nullptr, "gone"},
         {"此单据已审核，如需删除请先反审本单！", nullptr},
         {nullptr, "gone"}},
    };
    struct Start {
        const char* name;
        int yx, ysh;  // -1: no such document
        // A pointer to member that picks this start state's column of Row.
        Cell Row::*cell;
    };
    const Start starts[] = {{"valid", 1, 0, &Row::valid},
                            {"audited", 1, 1, &Row::audited},
                            {"voided", 0, 0, &Row::voided},
                            {"voided and audited", 0, 1, &Row::voidedAudited},
                            {"missing", -1, -1, &Row::missing}};
    const TsmDlYz_Out who = login();
    const TsmDlYz_Out reader = login();
    int n = 0;
    for (const Row& row : rows) {
        for (const Start& start : starts) {
            const std::string where = std::string(row.name) + " / " + start.name;
            // Each cell gets its own serial, so no cell sees another's document. For example, n =
            // 7 gives "2011022700000" plus "0007", which is 20110227000000007.
            const QString lsh = QStringLiteral("2011022700000%1").arg(++n, 4, 10, QLatin1Char('0'));
            if (start.yx >= 0)
                addDocument(lsh, start.yx, start.ysh);
            const QString before = stateOf(lsh);
            // .* applies the member pointer to the current row.
            const Cell& cell = row.*start.cell;

            const Reply r = act(*methods, who, row.action, lsh, tableFor(row.action));
            // Polled on every cell, so a relay never spills over into the next cell's check.
            const TCommandInfo got = poll(reader.Id);
            if (cell.refusal) {
                EXPECT_FALSE(r.ok) << where;
                EXPECT_EQ(r.out.ReStr, QString::fromUtf8(cell.refusal)) << where;
                EXPECT_EQ(stateOf(lsh), before) << where;
                // A refusal relays nothing. An allowed action relays its 2002 command even when it
                // changed nothing.
                EXPECT_EQ(got.MessageID, -1) << where;
            } else {
                EXPECT_TRUE(r.ok) << where << ": " << r.out.ReStr.toStdString();
                EXPECT_EQ(r.out.ReStr, QString()) << where;
                EXPECT_EQ(stateOf(lsh), QString::fromUtf8(cell.end)) << where;
                EXPECT_EQ(got.MessageID, 2002) << where;
            }
        }
    }
}

TEST_F(Documents, ClientValuesCannotChangeTheStatements)
{
    addDocument(QStringLiteral("A1"), 1, 0);
    addDocument(QStringLiteral("A2"), 1, 0);
    const TsmDlYz_Out who = login();
    struct Case {
        const char* name;
        Action action;
        QString lsh;
        QString table;
        QString reStr;
    };
    // A quote in the serial finds no row instead of widening the match. A table name with SQL in
    // it, an unknown table, and the view given to audit, void or delete all fail the lookup with
    // the same text.
    const Case cases[] = {
        {"quote in the serial", Action::Audit, "x' or '1'='1", "shdzb", "此单据不存在！"},
        // Bound to the column's type, a serial longer than the column cannot be compared.
        {"overlong serial", Action::Void, QString(40, QLatin1Char('9')), "shdzb",
         "在查询这张单据时失败！"},
        {"statement in the table name", Action::Audit, "A1", "shdzb set ysh = 1 --",
         "在查询这张单据时失败！"},
        {"unknown table", Action::Update, "A1", "nosuchview", "在查询这张单据时失败！"},
        {"the view is no table", Action::Audit, "A1", "shdzbst", "在查询这张单据时失败！"},
        {"the view is no table", Action::Void, "A1", "shdzbst", "在查询这张单据时失败！"},
        {"the view is no table", Action::Delete, "A1", "shdzbst", "在查询这张单据时失败！"},
    };
    for (const Case& c : cases) {
        const Reply r = act(*methods, who, c.action, c.lsh, c.table);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.out.ReStr.toStdString(), c.reStr.toStdString()) << c.name;
    }
    // Deleting by a serial that matches nothing deletes nothing.
    EXPECT_TRUE(act(*methods, who, Action::Delete, QStringLiteral("' or ''='"), "shdzb").ok);
    EXPECT_EQ(stateOf(QStringLiteral("A1")), QStringLiteral("1 0 - -"));
    EXPECT_EQ(stateOf(QStringLiteral("A2")), QStringLiteral("1 0 - -"));
    const QByteArray log = zn::test::readFile(data.logFile());
    // The unsupported table name is logged along with the marker matched as written.
    EXPECT_TRUE(log.contains("201102131527"));
    EXPECT_TRUE(log.contains("不支持的单据表：nosuchview"));
}

// Two editors opened the same note; the second save must not overwrite the first, nor a save
// the changes the list made meanwhile.
TEST_F(Documents, AChangeGuardedByTheRowVersionFindsTheNoteAsRead)
{
    const QString db = QStringLiteral("shop01/data.mdb");
    addDocument(QStringLiteral("G1"), 1, 0);
    data.exec(db, QStringLiteral("insert into shdcb (lsh, xh, spmc) values ('G1', 1, '螺丝')"));
    // bbh is read through the view. The editor puts the version it read into its update's where
    // clause.
    const auto version = [&] {
        return data.query(db, QStringLiteral("select bbh from shdzbst where lsh = 'G1'"))
            .value(0, 0)
            .toLongLong();
    };
    const TsmDlYz_Out who = login();
    const auto save = [&](const char* remark, qint64 asRead) {
        const QStringList sql{
            QStringLiteral("update shdzb set bz = '%1', lrsj = current_timestamp where lsh = 'G1' "
                           "and bbh = %2")
                .arg(QString::fromUtf8(remark))
                .arg(asRead),
            QStringLiteral("delete from shdcb where lsh = 'G1'"),
            QStringLiteral("insert into shdcb (lsh, xh, spmc) values ('G1', 1, '%1')")
                .arg(QString::fromUtf8(remark))};
        WireValue out = PackRecord(TsmDjbcU_out{});
        const bool ok = methods->Serve<zn::remote::smDjbcU>(
            PackRecord(TsmDjbcU_in{who.Id, who.YhOle, 9, WireValue::stringArray(sql), WireValue(),
                                   QStringLiteral("shdzbst"), QStringLiteral("G1")}),
            out);
        return std::pair{ok, UnpackRecord<TsmDjbcU_out>(out).ReStr};
    };
    // The refusal is a failed call carrying the note-changed text.
    const std::pair refused{false, QString::fromUtf8(kNoteChangedByOther)};

    const qint64 asRead = version();
    // The first save matches the version it read and succeeds. The second carries the same
    // version, now stale, and is refused.
    EXPECT_EQ(save("first", asRead), std::pair(true, QString()));
    EXPECT_EQ(save("second", asRead), refused);
    EXPECT_EQ(count("select count(*) from shdzb where lsh = 'G1' and bz = 'first'"), 1);
    EXPECT_EQ(count("select count(*) from shdcb where lsh = 'G1' and spmc = 'first'"), 1);
    // There is exactly one line, 'first', so the refused save's delete and insert of lines did not
    // stay.
    EXPECT_EQ(count("select count(*) from shdcb where lsh = 'G1'"), 1);

    // A payment entered in the list between reading and saving is not overwritten either.
    const qint64 beforePayment = version();
    TsmExCmd_Out primed;
    WireValue out = PackRecord(primed);
    // A list statement run through smExCmd with qx 16 also changes the header and so moves its
    // version.
    ASSERT_TRUE(methods->Serve<zn::remote::smExCmd>(
        PackRecord(TsmExCmd_in{
            who.Id, who.YhOle, 16,
            WireValue::stringArray({"update shdzb set yisje = 7 where lsh = 'G1'"}), WireValue()}),
        out));
    EXPECT_EQ(save("third", beforePayment), refused);
    // A save that uses the version read after the payment succeeds.
    EXPECT_EQ(save("third", version()), std::pair(true, QString()));
    EXPECT_EQ(count("select count(*) from shdzb where lsh = 'G1' and bz = 'third'"), 1);
}

// The entry time is the note's: the list's actions and the server's state changes leave it as
// the last save by the editor stamped it.
TEST_F(Documents, OnlyTheEditorStampsTheEntryTime)
{
    const QString db = QStringLiteral("shop01/data.mdb");
    const TsmDlYz_Out who = login();
    const Saved saved = saveNew(who, newNote(1));
    ASSERT_TRUE(saved.ok) << saved.out.ReStr.toStdString();
    const QString lsh = saved.out.Lsh;
    // As if entered long ago: a statement may stamp the time, never set it, so only the
    // table's owner can put it back.
    data.exec(db, QStringLiteral("alter trigger shdzb_biu inactive"));
    // The trigger is off only around this one statement. Active again, it keeps later statements
    // from setting lrsj to a value of their own.
    data.exec(db, QStringLiteral("update shdzb set lrsj = '2025-03-01 08:00:00' where lsh = ?"),
              {lsh});
    data.exec(db, QStringLiteral("alter trigger shdzb_biu active"));
    const auto entered = [&] {
        return data.query(db, QStringLiteral("select lrsj from shdzb where lsh = '%1'").arg(lsh))
            .value(0, 0)
            .toDateTime();
    };
    const QDateTime longAgo(QDate(2025, 3, 1), QTime(8, 0));
    ASSERT_EQ(entered(), longAgo);
    // Runs one list statement with the given qx through smExCmd.
    const auto exCmd = [&](std::uint8_t qx, const QString& sql) {
        WireValue out = PackRecord(TsmExCmd_Out{});
        return methods->Serve<zn::remote::smExCmd>(
            PackRecord(
                TsmExCmd_in{who.Id, who.YhOle, qx, WireValue::stringArray({sql}), WireValue()}),
            out);
    };
    const struct {
        const char* name;
        std::function<bool()> run;
    } steps[] = {
        {"discount",
         [&] {
             return exCmd(17, QStringLiteral("update shdzb set yhje = 1, YINSJE = djje - 1 where "
                                             "lsh = '%1'")
                                  .arg(lsh));
         }},
        {"payment",
         [&] {
             return exCmd(16,
                          QStringLiteral("update shdzb set yisje = 2 where lsh = '%1'").arg(lsh));
         }},
        {"batch settlement",
         [&] {
             // Matches the note by its drawn number, so the batch settles only this note.
             return exCmd(18, QStringLiteral("update shdzb set yisje = yinsje where djbh "
                                             "in('No.20110227001') and yx = 1 and yisje < yinsje"));
         }},
        {"audit", [&] { return act(*methods, who, Action::Audit, lsh, "shdzb").ok; }},
        {"withdraw", [&] { return act(*methods, who, Action::Withdraw, lsh, "shdzb").ok; }},
        {"void", [&] { return act(*methods, who, Action::Void, lsh, "shdzb").ok; }},
        {"make valid", [&] { return act(*methods, who, Action::MakeValid, lsh, "shdzb").ok; }},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(step.run()) << step.name;
        EXPECT_EQ(entered(), longAgo) << step.name;
    }
    // After all steps the discount of 1 leaves yinsje at 30 - 1 = 29, the batch settlement raised
    // yisje from 2 to 29, and the withdraw left the note unaudited.
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdzb where yisje = 29 and ysh = 0")), 1);

    // The editor's own save stamps it anew.
    EXPECT_TRUE(act(*methods, who, Action::Update, lsh, "shdzbst").ok);
    EXPECT_EQ(entered(), longAgo);
    const QStringList edit{
        QStringLiteral("update shdzb set bz = 'edited', lrsj = current_timestamp where lsh = '%1'")
            .arg(lsh)};
    WireValue out = PackRecord(TsmDjbcU_out{});
    ASSERT_TRUE(methods->Serve<zn::remote::smDjbcU>(
        PackRecord(TsmDjbcU_in{who.Id, who.YhOle, 9, WireValue::stringArray(edit), WireValue(),
                               QStringLiteral("shdzbst"), lsh}),
        out));
    // lrsj comes from the database's current_timestamp, not the frozen server clock, so the test
    // only checks that it is later than the value set.
    EXPECT_GT(entered(), longAgo);
}

TEST_F(Documents, DeletingANoteTwiceRelaysTwice)
{
    addDocument(QStringLiteral("B1"), 1, 0);
    const TsmDlYz_Out first = login();
    const TsmDlYz_Out second = login();
    const TsmDlYz_Out reader = login();
    // Both deletes succeed. The second finds no row but still commits and relays its command.
    for (const TsmDlYz_Out& who : {first, second}) {
        const Reply r = act(*methods, who, Action::Delete, QStringLiteral("B1"), "shdzb");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.out.ReStr, QString());
        // NeiRon stays as primed, which held no sync data.
        EXPECT_EQ(r.out.Cmd.NeiRon, WireValue());  // relayed as the client sent it
        EXPECT_EQ(poll(reader.Id).MessageID, 2002);
    }
    // Each deleter receives the other's relay.
    EXPECT_EQ(poll(first.Id).MessageID, 2002);  // the second delete
    EXPECT_EQ(poll(second.Id).MessageID, 2002);
}

TEST_F(Documents, ARelayFailingAfterTheCommitStillSucceeds)
{
    const TsmDlYz_Out who = login();
    const TsmDlYz_Out reader = login();
    // A sync query that is no text cannot be run: the relay itself fails.
    const WireValue broken = WireValue::array(0, {WireValue::array(0, {"select 1"})});
    addDocument(QStringLiteral("C1"), 1, 0);
    const auto change = [&](Action a, const char* table) {
        // Returns a callable for each action so the cases below run them in order on the same
        // document C1.
        return [&, a, table] {
            const Reply r = act(*methods, who, a, QStringLiteral("C1"), table, broken);
            return std::make_pair(r.ok, r.out.ReStr);
        };
    };
    struct Case {
        const char* name;
        std::function<std::pair<bool, QString>()> call;
        QString end;  // of document C1
    };
    // The cases run in order on C1. The update's 'changed' remark stays through the later cases,
    // and the audit stamps the logged-in employee as auditor.
    const Case cases[] = {
        {"save new",
         [&] {
             const Saved s = saveNew(who, newNote(1), broken);
             return std::make_pair(s.ok, s.out.ReStr);
         },
         "1 0 - -"},
        {"update", change(Action::Update, "shdzbst"), "1 0 - changed"},
        {"audit", change(Action::Audit, "shdzb"), "1 1 默认员工 changed"},
        {"withdraw", change(Action::Withdraw, "shdzb"), "1 0 - changed"},
        {"void", change(Action::Void, "shdzb"), "0 0 - changed"},
        {"make valid", change(Action::MakeValid, "shdzb"), "1 0 - changed"},
    };
    for (const Case& c : cases) {
        // Every case returns success with the relay-failed text, and nothing reaches the reader.
        EXPECT_EQ(c.call(), std::make_pair(true, kRelayFailed)) << c.name;
        EXPECT_EQ(poll(reader.Id).MessageID, -1) << c.name;
        EXPECT_EQ(stateOf(QStringLiteral("C1")), c.end) << c.name;
    }
    // The note from the first case was kept under the first number despite the failed relay.
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdzb where djbh = 'No.20110227001'")), 1);
    // Each of the six cases logged the relay failure once.
    EXPECT_EQ(zn::test::readFile(data.logFile()).count("201102131429"), 6);
}

TEST_F(Documents, AFailingSyncQueryKeepsTheChangeButRelaysNothing)
{
    addDocument(QStringLiteral("D1"), 1, 0);
    const TsmDlYz_Out who = login();
    const TsmDlYz_Out reader = login();
    // A sync query the database rejects, unlike the non-text one above, goes unreported. The reply
    // is a plain success with no command (MessageID -1), and nothing is relayed.
    const Reply r = act(*methods, who, Action::Audit, "D1", "shdzb",
                        WireValue::stringArray({"select nonsense"}));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out.ReStr, QString());
    EXPECT_EQ(r.out.Cmd.MessageID, -1);
    EXPECT_EQ(poll(reader.Id).MessageID, -1);
    EXPECT_EQ(stateOf(QStringLiteral("D1")), QStringLiteral("1 1 默认员工 -"));
}

TEST_F(Documents, ReachableByQualifiedName)
{
    // A malformed request fails inside the method; an unknown method would not throw.
    for (const char* name :
         {"smGetNewBianHao", "smDjbcA", "smDjbcU", "smDjSh", "smDjZfHf", "smDjSc"}) {
        // Two plain strings cannot unpack into any of these records, so reaching a method shows up
        // as a WireError thrown from inside it.
        EXPECT_THROW(methods->call(QualifiedMethodName(name), WireValue::array(0, {"x", "y"})),
                     WireError)
            << name;
    }
}

// Eight clients on one account set, each saving fifty notes at once through a real server.
TEST_F(Documents, ConcurrentSavesGetOneUnbrokenSequence)
{
    constexpr int kClients = 8;
    constexpr int kNotes = 50;
    zn::rpc::RpcServerSettings settings;
    settings.address = QHostAddress::LocalHost;
    settings.port = 0;
    // The same password the clients below send when connecting.
    settings.password = QStringLiteral("57396148");
    // Clients must log in before saving, as with the container.
    settings.preLoginMethods = zn::remote::PreLoginMethods();
    zn::rpc::RpcServer server(*methods, settings);
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();

    struct Client {
        int saved = 0;
        QStringList failures;
        std::map<int, int> receivedFrom;  // sender -> commands
    };
    std::vector<Client> clients(kClients);
    // loggedIn makes all clients start saving together. saved keeps every client from draining
    // commands until all have finished saving, so each sees every other client's relays.
    std::latch loggedIn(kClients);
    std::latch saved(kClients);
    const auto run = [&](int index) {
        Client& me = clients[index];
        zn::rpc::RpcClient rpc;
        const auto call = [&rpc](const char* method, const WireValue& in, const WireValue& out) {
            return rpc.call(QualifiedMethodName(method), WireValue::array(0, {in, out}));
        };
        TsmDlYz_Out who;
        // On a failed connect or login the id is cleared. The client then skips saving but still
        // arrives at both latches, so the others are never blocked.
        if (!rpc.connectToServer(zn::test::kLoopback, server.port(), settings.password) ||
            !zn::test::logInAsDefaultEmployee(rpc, QStringLiteral("shop01"), &who))
            who.Id.clear();
        if (who.Id.isEmpty())
            me.failures << QStringLiteral("login: ") + rpc.errorText();
        loggedIn.arrive_and_wait();
        const TsmDjbcA_in in{
            who.Id,
            who.YhOle,
            1,
            WireValue::stringArray(newNote(5)),
            WireValue::stringArray({"select lsh, djbh from shdzbst where lsh = '||L|S|H||'"}),
            "shdzbst"};
        TCommandInfo cmd;
        cmd.MessageID = 2001;
        // Par1 carries the client index, so receivers can count relays per sender.
        cmd.Par1 = WireValue::fromInt32(index);
        for (int i = 0; i < kNotes && !who.Id.isEmpty(); ++i) {
            const auto r = call("smDjbcA", PackRecord(in), PackRecord(TsmDjbcA_out{{}, {}, cmd}));
            // A transport failure records the RPC error. A refused save records the server's ReStr
            // from the second parameter.
            if (r.ok && r.result.toBool())
                ++me.saved;
            else
                me.failures << (r.ok ? UnpackRecord<TsmDjbcA_out>(r.params.at(1)).ReStr : r.error);
        }
        saved.arrive_and_wait();
        // Drains the queue until the call fails or returns something that is not a command.
        for (;;) {
            const auto r = call("smGetCmd", WireValue(who.Id), WireValue());
            if (!r.ok || !r.result.toBool())
                break;
            const TCommandInfo got = TCommandList::CmdInfoFromOle(r.params.at(1));
            if (!got.IsCommand())
                break;
            ++me.receivedFrom[got.Par1.toInt32()];
        }
    };
    {
        // The threads live only inside this scope, which ends before server.stop().
        std::vector<std::unique_ptr<zn::test::TestThread>> threads;
        for (int i = 0; i < kClients; ++i)
            threads.push_back(std::make_unique<zn::test::TestThread>([&run, i] { run(i); }));
    }
    server.stop();

    for (int i = 0; i < kClients; ++i) {
        const Client& c = clients[i];
        EXPECT_EQ(c.saved, kNotes)
            << "client " << i << ": " << c.failures.join(" | ").toStdString();
        // Each client expects 50 commands from each of the other 7 clients and none from itself.
        std::map<int, int> expected;
        for (int other = 0; other < kClients; ++other) {
            if (other != i)
                expected[other] = kNotes;
        }
        EXPECT_EQ(c.receivedFrom, expected) << "client " << i;
    }
    const MemDataSet numbers = data.query(QStringLiteral("shop01/data.mdb"),
                                          QStringLiteral("select djbh from shdzb order by djbh"));
    // 8 × 50 = 400 headers, numbered 001 to 400 with no gap or repeat. Sorted, row i must read
    // No.20110227 followed by i + 1 in three digits.
    ASSERT_EQ(numbers.rowCount(), kClients * kNotes);
    for (int i = 0; i < numbers.rowCount(); ++i)
        ASSERT_EQ(numbers.value(i, 0).toString(),
                  QStringLiteral("No.20110227%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    // Five lines per note: 8 × 50 × 5 = 2000.
    EXPECT_EQ(count(QStringLiteral("select count(*) from shdcb")), kClients * kNotes * 5);
}
