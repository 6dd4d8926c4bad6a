// What keeps one client from making the server crash, stall or grow.

#include <gtest/gtest.h>

#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/gonyoumukuai.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

using namespace zn::server;

namespace {

// Each test calls start once, before any other helper, because methods stays null until then. The
// data folder holds one account set, shop01, and sessions is the session group the server methods
// share.
class Limits : public ::testing::Test {
protected:
    // Builds the server methods over the fixture's data folder and session group, so every later
    // call sees the given CallLimits.
    void start(const CallLimits& limits)
    {
        data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
        ServerContext ctx;
        ctx.dataDir = data.path();
        ctx.logFile = data.logFile();
        ctx.sessions = &sessions;
        ctx.limits = limits;
        methods = std::make_unique<TServerMethods1>(ctx);
    }
    // Logs in to shop01 as the default employee with the MD5 of an empty password. The user record
    // reaches the server through the primed output value. The returned Id and YhOle identify the
    // session in later calls, and a failed login is only recorded, so the test goes on.
    TsmDlYz_Out login()
    {
        TsmDlYz_Out primed;
        TUser u;
        u.Name = QStringLiteral("默认员工");
        u.Pass = Md5Hex(QString());
        primed.YhOle = u.ToOle();
        WireValue out = PackRecord(primed);
        EXPECT_TRUE(methods->Serve<zn::remote::smDlYz>(
            PackRecord(TsmDlYz_In{QStringLiteral("shop01")}), out));
        return UnpackRecord<TsmDlYz_Out>(out);
    }
    // Returns the call's success flag together with the unpacked reply, so a test can check the
    // failure text in ReStr as well.
    std::pair<bool, TsmGetSj_Out> query(const TsmDlYz_Out& who, const QStringList& sql)
    {
        WireValue out;
        const bool ok = methods->Serve<zn::remote::smGetSj2>(
            PackRecord(TsmGetSj_in{who.Id, who.YhOle, 2, WireValue::stringArray(sql)}), out);
        return {ok, UnpackRecord<TsmGetSj_Out>(out)};
    }
    // The given cmd is primed into the output value, which is where the server reads the command
    // to relay.
    std::pair<bool, TsmExCmd_Out> exCmd(const TsmDlYz_Out& who, std::uint8_t qx,
                                        const QStringList& sql, const TCommandInfo& cmd = {},
                                        const WireValue& openSql = WireValue())
    {
        TsmExCmd_Out primed;
        primed.Cmd = cmd;
        WireValue out = PackRecord(primed);
        const bool ok = methods->Serve<zn::remote::smExCmd>(
            PackRecord(TsmExCmd_in{who.Id, who.YhOle, qx, WireValue::stringArray(sql), openSql}),
            out);
        return {ok, UnpackRecord<TsmExCmd_Out>(out)};
    }
    // Fetches the next queued command for the session id and decodes it from the wire value.
    TCommandInfo poll(const QString& id)
    {
        WireValue out;
        EXPECT_TRUE(methods->Serve<zn::remote::smGetCmd>(PackRecord(TsmGetCmd_In{id}), out));
        return TCommandList::CmdInfoFromOle(out);
    }

    zn::test::DataFolder data;
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    std::unique_ptr<TServerMethods1> methods;
};

// rounds^3 rows out of nothing but the one settings row.
QString crossJoin(int rounds, const char* select = "count(*)")
{
    // r counts 1..rounds starting from xtsz, and the triple join multiplies it: crossJoin(20)
    // yields 20*20*20 = 8000 rows, crossJoin(15) yields 3375.
    return QStringLiteral(
               "with recursive r(n) as (select 1 from xtsz union all select n + 1 "
               "from r where n < %1) select %2 from r a, r b, r c")
        .arg(rounds)
        .arg(QLatin1String(select));
}

}  // namespace

// Each transaction-control statement is refused with false and a reply beginning with the same
// code. The ordinary query afterwards must still succeed on the same session.
TEST_F(Limits, TransactionControlInAStatementIsAnsweredNotACrash)
{
    start({});
    const TsmDlYz_Out who = login();
    for (const char* sql : {"commit", "rollback", "commit retain", "set transaction"}) {
        const auto [ok, out] = exCmd(who, 4, {QString::fromLatin1(sql)});
        EXPECT_FALSE(ok) << sql;
        EXPECT_TRUE(out.ReStr.startsWith(QLatin1String("201101261431"))) << sql;
    }
    EXPECT_TRUE(query(who, {QStringLiteral("select 1 from xtsz")}).first);
}

TEST_F(Limits, LargeResultsAreRefusedWhileFetched)
{
    CallLimits limits;
    limits.maxRows = 5000;
    start(limits);
    const TsmDlYz_Out who = login();
    // 8000 rows exceed maxRows 5000, so the fetch is stopped and the reply asks for a narrower
    // query.
    const auto [ok, out] = query(who, {crossJoin(20, "a.n, b.n, c.n")});  // 8000 rows
    EXPECT_FALSE(ok);
    EXPECT_TRUE(out.ReStr.startsWith(QStringLiteral("201101261431数据库查询失败！")));
    EXPECT_TRUE(out.ReStr.contains(QStringLiteral("缩小查询范围"))) << out.ReStr.toStdString();
    // The cap is the call's: two queries of 3000 rows each pass it together.
    const QString rows3000 = crossJoin(15, "a.n, b.n, c.n") + QStringLiteral(" rows 3000");
    // 3000 + 3000 = 6000 rows in one call exceed 5000, while a single 3000-row query stays under
    // it.
    EXPECT_FALSE(query(who, {rows3000, rows3000}).first);
    EXPECT_TRUE(query(who, {rows3000}).first);
}

TEST_F(Limits, ALongStatementIsCancelledAndTheConnectionServesOn)
{
    CallLimits limits;
    limits.statementSeconds = 1;
    start(limits);
    const TsmDlYz_Out who = login();
    // 2000^3 rows cannot be counted within statementSeconds 1, so the reply is the bare failure
    // text with nothing added.
    const auto [ok, out] = query(who, {crossJoin(2000)});  // hours without the watchdog
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.ReStr, QStringLiteral("201101261431数据库查询失败！"));
    // The same pooled connection answers the next call.
    EXPECT_TRUE(query(who, {QStringLiteral("select 1 from xtsz")}).first);
    // A pool of one shows the cancelled connection was reused, not replaced by a new one.
    EXPECT_EQ(methods->fDbCon().Count(), 1);
}

TEST_F(Limits, TooManyStatementsInOneCall)
{
    CallLimits limits;
    limits.maxStatements = 3;
    start(limits);
    const TsmDlYz_Out who = login();
    const QStringList four(4, QStringLiteral("select 1 from xtsz"));
    // Four statements exceed maxStatements 3, while mid(1) leaves three, which pass. The same
    // count applies to exCmd.
    EXPECT_FALSE(query(who, four).first);
    EXPECT_TRUE(query(who, four.mid(1)).first);
    EXPECT_FALSE(exCmd(who, 3, QStringList(4, QStringLiteral("delete from xtsz"))).first);
}

TEST_F(Limits, ClientRowsAreNeverRelayed)
{
    start({});
    const TsmDlYz_Out writer = login();
    // A second session is needed to receive what the writer's command relays.
    const TsmDlYz_Out reader = login();
    TCommandInfo cmd;
    cmd.MessageID = 1134;
    cmd.Par1 = WireValue("spzl");
    cmd.NeiRon = WireValue::array(0, {QStringLiteral("<DATAPACKET>invented rows</DATAPACKET>")});
    const auto [ok, out] =
        exCmd(writer, 21, {QStringLiteral("insert into spzl (id, spmc) values ('1', 'a')")}, cmd);
    ASSERT_TRUE(ok) << out.ReStr.toStdString();
    // The client-supplied NeiRon must be empty both in the writer's reply and in what the reader
    // polls, while the MessageID still arrives.
    EXPECT_TRUE(out.Cmd.NeiRon.isEmpty());
    const TCommandInfo got = poll(reader.Id);
    EXPECT_EQ(got.MessageID, 1134);
    EXPECT_TRUE(got.NeiRon.isEmpty());
}

TEST(SessionQueue, AFloodStaysUnderItsCapsAndTheReceiverIsTold)
{
    QTemporaryDir dir;
    TServerClass sc(QStringLiteral("s"), dir.filePath(QStringLiteral("Log.txt")),
                    QStringLiteral("shop01"), 0);
    TCommandInfo small;
    small.MessageID = 1135;
    // 200 more commands than kMaxQueued are added. The count stays at the cap, and the first
    // command fetched is the CmdCatchUp notice ahead of the queued ones.
    for (int i = 0; i < TServerClass::kMaxQueued + 200; ++i)
        sc.scAddCmd(small);
    EXPECT_EQ(sc.CmdList.GetCmdCount(), TServerClass::kMaxQueued);
    EXPECT_EQ(sc.scGetCmd(0).MessageID, CmdCatchUp);
    EXPECT_EQ(sc.scGetCmd(0).MessageID, 1135);

    TServerClass big(QStringLiteral("b"), dir.filePath(QStringLiteral("Log.txt")),
                     QStringLiteral("shop01"), 0);
    TCommandInfo heavy;
    heavy.MessageID = 1134;
    // 512*1024 QChars of two bytes each make 1 MiB. Forty of them are cut to at most 16, so size
    // caps the queue as well as count.
    heavy.NeiRon = WireValue::array(0, {QString(512 * 1024, QLatin1Char('x'))});  // 1 MiB
    for (int i = 0; i < 40; ++i)
        big.scAddCmd(heavy);
    EXPECT_LE(big.CmdList.GetCmdCount(), 16);
    EXPECT_EQ(big.scGetCmd(0).MessageID, CmdCatchUp);
    // Told once per overflow; then the queue drains as usual.
    EXPECT_EQ(big.scGetCmd(0).MessageID, 1134);
}
