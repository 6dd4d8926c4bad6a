/*
 * Tests TServerMethods1 through its Serve and call entry points, over a data folder with two
 * account sets. The Methods fixture builds a ServerContext with its own session group and module
 * counter. Its helpers pack the input records, fill the output records with known values so a test
 * can see what a method leaves alone, and unpack the replies. A typical flow logs in to get a
 * session id and user record, then runs getSj for queries or exCmd for writes, while poll reads
 * the commands relayed to other sessions. The tests check rights and passwords on every call, kept
 * query results, transactions, the command relay, and taking an account set offline.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "platform/dataset/datapacket.h"
#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/gonyoumukuai.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"
#include "testsupport.h"

using namespace zn::server;

using zn::data::MemDataSet;
using zn::rpc::WireError;

namespace {

// 67 ones grant every position.
const QString kAllRights(67, QLatin1Char('1'));

// Rights string with only the given positions granted.
QString rights(std::initializer_list<int> granted)
{
    // 42 positions, all denied. Positions count from 1, so rights({8}) sets index 7.
    QString qx(42, QLatin1Char('0'));
    for (int p : granted)
        qx[p - 1] = QLatin1Char('1');
    return qx;
}

// Decodes an XML packet reply, and fails the test with the parser's message if it cannot.
MemDataSet fromXml(const WireValue& v)
{
    MemDataSet ds;
    QString error;
    EXPECT_TRUE(zn::data::fromXmlPacket(v.toString(), ds, &error)) << error.toStdString();
    return ds;
}

// Server methods over a data folder with account sets shop01 and shop02.
class Methods : public ::testing::Test {
protected:
    // Each test gets a fresh folder. In shop01, one operator has a password and only position 8;
    // the other has every right, but is added with a trailing 0 and, as the list and login tests
    // show, is refused login.
    Methods()
    {
        data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
        data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
        data.addOperator(QStringLiteral("shop01"), QStringLiteral("张三"), QStringLiteral("secret"),
                         rights({8}));
        data.addOperator(QStringLiteral("shop01"), QStringLiteral("李四"), QString(), kAllRights,
                         0);
        ServerContext ctx;
        ctx.dataDir = data.path();
        ctx.logFile = data.logFile();
        ctx.sessions = &sessions;
        ctx.moduleCounter = &modules;
        // Building the methods object counts one module, which ModuleCounterFollowsTheObject
        // relies on.
        methods = std::make_unique<TServerMethods1>(ctx);
    }

    struct Login {
        bool ok = false;
        TsmDlYz_Out out;
    };
    // The output record starts with ReStr set to "primed", the previous session id, and a user
    // record holding the name and the MD5 hex of the password. A successful login leaves ReStr as
    // it is, so the tests can tell a reply left alone from one written over.
    Login login(const QString& folder, const QString& name, const QString& password,
                const QString& previousId = {})
    {
        TsmDlYz_Out primed;
        primed.Id = previousId;
        primed.ReStr = QStringLiteral("primed");
        TUser u;
        u.Name = name;
        u.Pass = Md5Hex(password);
        primed.YhOle = u.ToOle();
        WireValue out = PackRecord(primed);
        Login r;
        r.ok = methods->Serve<zn::remote::smDlYz>(PackRecord(TsmDlYz_In{folder}), out);
        r.out = UnpackRecord<TsmDlYz_Out>(out);
        return r;
    }
    // The default employee's session on shop01.
    TsmDlYz_Out admin(const QString& folder = QStringLiteral("shop01"))
    {
        // The default employee with an empty password is accepted, as the login cases show.
        const Login l = login(folder, QStringLiteral("默认员工"), QString());
        EXPECT_TRUE(l.ok) << l.out.ReStr.toStdString();
        return l.out;
    }

    // When xml is true the call goes to smGetSj2, whose packets decode as XML; otherwise it goes
    // to smGetSj, whose packets are binary.
    TsmGetSj_Out getSj(const TsmDlYz_Out& who, std::uint8_t qx, const WireValue& sql, bool& ok,
                       bool xml = true)
    {
        TsmGetSj_in in{who.Id, who.YhOle, qx, sql};
        WireValue out;
        ok = xml ? methods->Serve<zn::remote::smGetSj2>(PackRecord(in), out)
                 : methods->Serve<zn::remote::smGetSj>(PackRecord(in), out);
        return UnpackRecord<TsmGetSj_Out>(out);
    }

    // Product records, under the add-product position.
    TsmExCmd_Out exCmd(const TsmDlYz_Out& who, const QStringList& statements,
                       const WireValue& openSql, bool& ok, std::int32_t messageId = 1134)
    {
        // Every write here is checked against position 21. The command record starts with a
        // message id and Par1 naming spzl, which the server passes on to the other sessions.
        TsmExCmd_in in{who.Id, who.YhOle, 21, WireValue::stringArray(statements), openSql};
        TsmExCmd_Out primed;
        primed.Cmd.MessageID = messageId;
        primed.Cmd.Par1 = WireValue("spzl");
        WireValue out = PackRecord(primed);
        ok = methods->Serve<zn::remote::smExCmd>(PackRecord(in), out);
        return UnpackRecord<TsmExCmd_Out>(out);
    }

    // Takes the next relayed command for a session; the tests read MessageID -1 as nothing
    // waiting.
    TCommandInfo poll(const QString& id)
    {
        WireValue out;
        EXPECT_TRUE(methods->Serve<zn::remote::smGetCmd>(PackRecord(TsmGetCmd_In{id}), out));
        return TCommandList::CmdInfoFromOle(out);
    }

    zn::test::DataFolder data;
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    // Counts the live method objects.
    std::atomic<int> modules{0};
    std::unique_ptr<TServerMethods1> methods;
};

const QString kSpzlInsert =
    QStringLiteral("insert into spzl (id, spmc, lbbh) values ('%1', '%2', null)");

}  // namespace

TEST_F(Methods, ModuleCounterFollowsTheObject)
{
    EXPECT_EQ(modules.load(), 1);
    methods.reset();
    EXPECT_EQ(modules.load(), 0);
}

TEST_F(Methods, ListsWorkWithoutASession)
{
    WireValue out;
    ASSERT_TRUE(methods->Serve<zn::remote::smGetZtLst>(out));
    const MemDataSet sets = fromXml(out);
    ASSERT_EQ(sets.rowCount(), 2);
    EXPECT_EQ(sets.value(0, sets.fieldIndex(QStringLiteral("ZTDIR"))).toString(),
              QStringLiteral("shop01"));

    WireValue users;
    ASSERT_TRUE(methods->Serve<zn::remote::smGetYhLb>(
        PackRecord(TsmGetYhLb_In{QStringLiteral("shop01")}), users));
    const MemDataSet names = fromXml(users);
    ASSERT_EQ(names.rowCount(), 2);  // 李四 may not log in
    // Only names are sent, one field per row.
    EXPECT_EQ(names.fieldCount(), 1);

    // A failed list leaves the output as it was before the call.
    WireValue untouched("primed");
    EXPECT_FALSE(methods->Serve<zn::remote::smGetYhLb>(
        PackRecord(TsmGetYhLb_In{QStringLiteral("nope")}), untouched));
    EXPECT_EQ(untouched, WireValue("primed"));
}

TEST_F(Methods, LoginChecksPasswordAndLoginRight)
{
    struct Case {
        const char* name;
        QString folder;
        QString user;
        QString password;
        bool ok;
        QString reStr;
    };
    const Case cases[] = {
        {"default employee, empty password", "shop01", "默认员工", QString(), true, "primed"},
        {"default employee, another password", "shop01", "默认员工", "x", false, "用户密码错误！"},
        {"right password", "shop01", "张三", "secret", true, "primed"},
        {"wrong password", "shop01", "张三", "Secret", false, "用户密码错误！"},
        {"may not log in", "shop01", "李四", QString(), false, "此用户不存在！"},
        {"unknown operator", "shop01", "王五", QString(), false, "此用户不存在！"},
        {"quote in the name", "shop01", "x' or '1'='1", QString(), false, "此用户不存在！"},
        {"no such account set", "shop09", "默认员工", QString(), false, "服务端出错！1"},
    };
    for (const Case& c : cases) {
        const Login l = login(c.folder, c.user, c.password);
        EXPECT_EQ(l.ok, c.ok) << c.name;
        EXPECT_EQ(l.out.ReStr, c.reStr) << c.name;
        if (c.ok) {
            // Session ids are 16 characters long.
            EXPECT_EQ(l.out.Id.size(), 16) << c.name;
            TUser u;
            u.FromOle(l.out.YhOle);
            EXPECT_FALSE(u.ID.isEmpty()) << c.name;
            // The returned user record is filled in from the database with an ID and a rights
            // string.
            EXPECT_FALSE(u.QuanXian.isEmpty()) << c.name;
        }
    }
}

TEST_F(Methods, LoginAgainKeepsTheSessionId)
{
    const TsmDlYz_Out first = admin();
    const Login again =
        login(QStringLiteral("shop01"), QStringLiteral("默认员工"), QString(), first.Id);
    ASSERT_TRUE(again.ok);
    // Logging in again with a live session's id on the same account set keeps that id.
    EXPECT_EQ(again.out.Id, first.Id);
    // Another account set is another session.
    const Login elsewhere =
        login(QStringLiteral("shop02"), QStringLiteral("默认员工"), QString(), first.Id);
    ASSERT_TRUE(elsewhere.ok);
    EXPECT_NE(elsewhere.out.Id, first.Id);
    // A login on shop02 made a new session, and the old session still points at shop01.
    EXPECT_EQ(sessions.ScById(elsewhere.out.Id)->DbDir, QStringLiteral("shop02"));
    EXPECT_EQ(sessions.ScById(first.Id)->DbDir, QStringLiteral("shop01"));
}

TEST_F(Methods, QueriesAnswerAtTheIndicesOfTheirStatements)
{
    const TsmDlYz_Out who = admin();
    data.exec(QStringLiteral("shop01/data.mdb"),
              kSpzlInsert.arg(QStringLiteral("1"), QStringLiteral("螺丝")));
    // The array starts at index 3, and the results come back with the same bounds, 3 to 5, so each
    // packet sits at its statement's index.
    const WireValue sql = WireValue::array(
        3, {"select spmc from spzl", "select count(*) as n from ygzl", "select 1 from xtsz"});
    bool ok = false;
    const TsmGetSj_Out out = getSj(who, 2, sql, ok);
    ASSERT_TRUE(ok) << out.ReStr.toStdString();
    EXPECT_EQ(out.JgData.lowBound(), 3);
    EXPECT_EQ(out.JgData.highBound(), 5);
    EXPECT_EQ(fromXml(out.JgData.at(3)).value(0, 0).toString(), QStringLiteral("螺丝"));
    // The new folder has three rows in ygzl.
    EXPECT_EQ(fromXml(out.JgData.at(4)).value(0, 0).toInt(), 3);

    const TsmGetSj_Out bin =
        getSj(who, 2, WireValue::stringArray({"select spmc from spzl"}), ok, false);
    ASSERT_TRUE(ok);
    MemDataSet ds;
    // smGetSj packets are binary and are read with fromBinaryPacket.
    ASSERT_TRUE(zn::data::fromBinaryPacket(bin.JgData.at(0).toPacket(), ds));
    EXPECT_EQ(ds.value(0, 0).toString(), QStringLiteral("螺丝"));
}

TEST_F(Methods, KeptResultsLastUntilAWriteOfTheirAccountSet)
{
    const TsmDlYz_Out reader = admin();
    const TsmDlYz_Out writer = admin();
    // Two separate logins on shop01 give two sessions, and one more login is made on shop02.
    ASSERT_NE(writer.Id, reader.Id);
    const TsmDlYz_Out elsewhere = admin(QStringLiteral("shop02"));
    const auto products = [&](const TsmDlYz_Out& who) {
        bool ok = false;
        const TsmGetSj_Out out =
            getSj(who, 2, WireValue::stringArray({"select count(*) from spzl"}), ok);
        EXPECT_TRUE(ok) << out.ReStr.toStdString();
        return fromXml(out.JgData.at(0)).value(0, 0).toInt();
    };
    EXPECT_EQ(products(reader), 0);
    EXPECT_EQ(products(elsewhere), 0);
    // The insert goes straight into the file, around the server, so the server still serves its
    // kept result of 0.
    data.exec(QStringLiteral("shop01/data.mdb"),
              kSpzlInsert.arg(QStringLiteral("1"), QStringLiteral("螺丝")));
    EXPECT_EQ(products(reader), 0);  // from memory
    // A write of the other account set leaves this one's results alone.
    bool ok = false;
    // A write to shop02 through exCmd drops only the results kept for shop02.
    exCmd(elsewhere, {kSpzlInsert.arg(QStringLiteral("9"), QStringLiteral("扳手"))}, {}, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(products(reader), 0);
    EXPECT_EQ(products(elsewhere), 1);
    // A failed write changes nothing and keeps them too.
    exCmd(writer, {kSpzlInsert.arg(QStringLiteral("2"), QStringLiteral("螺母")), "nonsense"}, {},
          ok);
    // The second statement fails, so the first insert is rolled back and no kept result is
    // dropped.
    ASSERT_FALSE(ok);
    EXPECT_EQ(products(reader), 0);
    exCmd(writer, {kSpzlInsert.arg(QStringLiteral("2"), QStringLiteral("螺母"))}, {}, ok);
    ASSERT_TRUE(ok);
    // A successful write drops shop01's kept results. The count of 2 includes the row inserted
    // straight into the file earlier.
    EXPECT_EQ(products(reader), 2);
}

TEST_F(Methods, StatementsOfTheClockAreNeverKept)
{
    const TsmDlYz_Out who = admin();
    // Each way of asking for the current time, including a cast of 'NOW' with other case or
    // spaces, must run fresh every time.
    for (const char* sql :
         {"select current_timestamp from xtsz", "select cast('NOW' as timestamp) from xtsz",
          "select localtimestamp from xtsz", "select cast(' now ' as timestamp) from xtsz"}) {
        bool ok = false;
        const auto read = [&] {
            const TsmGetSj_Out out = getSj(who, 2, WireValue::stringArray({sql}), ok);
            EXPECT_TRUE(ok) << sql << ": " << out.ReStr.toStdString();
            return fromXml(out.JgData.at(0)).value(0, 0).toDateTime();
        };
        const QDateTime first = read();
        QThread::msleep(20);
        // The two reads are 20 ms apart, so a fresh run gives a later time than a kept one would.
        EXPECT_GT(read(), first) << sql;
    }
}

TEST_F(Methods, AFailingQueryKeepsTheEarlierPackets)
{
    const TsmDlYz_Out who = admin();
    bool ok = true;
    const TsmGetSj_Out out =
        getSj(who, 2, WireValue::stringArray({"select 1 from xtsz", "select nonsense"}), ok);
    EXPECT_FALSE(ok);
    // The reply carries an error number and a fixed text; the failing statement itself goes only
    // to the log file.
    EXPECT_EQ(out.ReStr, QStringLiteral("201101261431数据库查询失败！"));
    // The results of statements before the failure stay in the array, and the failing one's slot
    // is empty.
    EXPECT_EQ(fromXml(out.JgData.at(0)).rowCount(), 1);
    EXPECT_TRUE(out.JgData.at(1).isEmpty());
    EXPECT_TRUE(zn::test::readFile(data.logFile()).contains("select nonsense"));
}

TEST_F(Methods, StatementListsMustBeArrays)
{
    const TsmDlYz_Out who = admin();
    bool ok = false;
    // A bare string where an array belongs throws WireError, for queries and writes alike.
    EXPECT_THROW(getSj(who, 2, WireValue("select 1 from xtsz"), ok), WireError);
    TsmExCmd_in in{who.Id, who.YhOle, 2, WireValue("delete from spzl"), WireValue()};
    WireValue out = PackRecord(TsmExCmd_Out{});
    EXPECT_THROW(methods->Serve<zn::remote::smExCmd>(PackRecord(in), out), WireError);
    WireValue shortRecord = WireValue::array(0, {who.Id, who.YhOle});
    // A record with only two of its fields throws as well.
    EXPECT_THROW(methods->Serve<zn::remote::smGetSj2>(shortRecord, out), WireError);
}

TEST_F(Methods, GuardsCheckSessionUserAndPermission)
{
    const Login zhang =
        login(QStringLiteral("shop01"), QStringLiteral("张三"), QStringLiteral("secret"));
    ASSERT_TRUE(zhang.ok);
    const WireValue sql = WireValue::stringArray({"select 1 from xtsz"});
    bool ok = true;

    // Position 9 is denied, and its name appears in the message. Position 43 has no name and is
    // reported as an unknown right with its number.
    EXPECT_EQ(getSj(zhang.out, 9, sql, ok).ReStr, QStringLiteral("该操作需要：送货单修改 权限"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(getSj(zhang.out, 43, sql, ok).ReStr, QStringLiteral("该操作需要：未知权限43 权限"));
    getSj(zhang.out, 8, sql, ok);
    EXPECT_TRUE(ok);

    // The rights are read again on every call: the client's copy does not count.
    data.exec(QStringLiteral("shop01/data.mdb"),
              QStringLiteral("update ygzl set qx = '%1' where ygxm = '张三'").arg(rights({9})));
    // Once the stored rights are only 9, the same client record fails position 8 and passes 9.
    getSj(zhang.out, 8, sql, ok);
    EXPECT_FALSE(ok);
    getSj(zhang.out, 9, sql, ok);
    EXPECT_TRUE(ok);

    // So is the password.
    data.exec(QStringLiteral("shop01/data.mdb"),
              QStringLiteral("update ygzl set mm = '%1' where ygxm = '张三'").arg(Md5Hex("new")));
    // Changing the stored hash makes the client's record fail the password check.
    EXPECT_EQ(getSj(zhang.out, 9, sql, ok).ReStr, QStringLiteral("用户密码错误！"));

    TsmDlYz_Out stranger = zhang.out;
    stranger.Id = QStringLiteral("nosuchsession000");
    // An unknown session id gets a generic reply, while its error number is written to the log.
    EXPECT_EQ(getSj(stranger, 2, sql, ok).ReStr, QStringLiteral("服务器错误1"));
    EXPECT_TRUE(zn::test::readFile(data.logFile()).contains("201101262148"));
}

TEST_F(Methods, AFailingStatementRollsBackTheEarlierOnes)
{
    const TsmDlYz_Out who = admin();
    bool ok = true;
    // The ids are 1, 1 and 3. The second insert breaks the key, so the first is rolled back and
    // the table stays empty.
    const TsmExCmd_Out out = exCmd(who,
                                   {kSpzlInsert.arg(QStringLiteral("1"), QStringLiteral("甲")),
                                    kSpzlInsert.arg(QStringLiteral("1"), QStringLiteral("乙")),
                                    kSpzlInsert.arg(QStringLiteral("3"), QStringLiteral("丙"))},
                                   WireValue(), ok);
    EXPECT_FALSE(ok);
    // The reply gives a short text naming the key, while the database's full message goes to the
    // log.
    EXPECT_EQ(out.ReStr,
              QStringLiteral("201101261431数据库中已存在相同的记录！ [PRIMARY or UNIQUE KEY]"));
    EXPECT_TRUE(zn::test::readFile(data.logFile()).contains("violation of PRIMARY or UNIQUE KEY"));
    EXPECT_EQ(data.query(QStringLiteral("shop01/data.mdb"), QStringLiteral("select id from spzl"))
                  .rowCount(),
              0);
}

TEST_F(Methods, CommandsAreFilledAndRelayedWithinTheAccountSet)
{
    const TsmDlYz_Out writer = admin();
    const TsmDlYz_Out reader = admin();
    const TsmDlYz_Out elsewhere = admin(QStringLiteral("shop02"));
    // The sync queries run after the write and fill NeiRon at the same indices. The blank
    // statement leaves slot 1 empty.
    const WireValue openSql =
        WireValue::array(0, {"select id, spmc from spzl", "  ", "select count(*) from spzl"});
    bool ok = false;
    const TsmExCmd_Out out =
        exCmd(writer, {kSpzlInsert.arg(QStringLiteral("7"), QStringLiteral("垫圈"))}, openSql, ok);
    ASSERT_TRUE(ok) << out.ReStr.toStdString();
    EXPECT_EQ(out.ReStr, QString());
    ASSERT_EQ(out.Cmd.MessageID, 1134);
    EXPECT_EQ(out.Cmd.NeiRon.highBound(), 2);
    EXPECT_EQ(fromXml(out.Cmd.NeiRon.at(0)).value(0, 1).toString(), QStringLiteral("垫圈"));
    EXPECT_TRUE(out.Cmd.NeiRon.at(1).isEmpty());
    EXPECT_FALSE(out.Cmd.NeiRon.at(2).isEmpty());

    // The other shop01 session gets the command once. The writer itself and the shop02 session get
    // nothing.
    const TCommandInfo got = poll(reader.Id);
    EXPECT_EQ(got.MessageID, 1134);
    EXPECT_EQ(got.Par1, WireValue("spzl"));
    EXPECT_EQ(got.NeiRon, out.Cmd.NeiRon);
    EXPECT_EQ(poll(reader.Id).MessageID, -1);
    EXPECT_EQ(poll(writer.Id).MessageID, -1);
    EXPECT_EQ(poll(elsewhere.Id).MessageID, -1);
}

TEST_F(Methods, NoStatementsStillRelays)
{
    const TsmDlYz_Out writer = admin();
    const TsmDlYz_Out reader = admin();
    bool ok = false;
    // With no statements at all, the write still succeeds and relays message 1138.
    exCmd(writer, {}, WireValue(), ok, 1138);
    EXPECT_TRUE(ok);
    EXPECT_EQ(poll(reader.Id).MessageID, 1138);
}

TEST_F(Methods, AFailingSyncQueryStandsButRelaysNothing)
{
    const TsmDlYz_Out writer = admin();
    const TsmDlYz_Out reader = admin();
    bool ok = false;
    const TsmExCmd_Out out =
        exCmd(writer, {kSpzlInsert.arg(QStringLiteral("8"), QStringLiteral("钉"))},
              WireValue::stringArray({"select nonsense"}), ok);
    // The failing sync query does not undo the insert, which stays committed as one row. But the
    // command is cleared to -1, so nothing is relayed, and the error number is logged.
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.Cmd.MessageID, -1);
    EXPECT_EQ(poll(reader.Id).MessageID, -1);
    EXPECT_TRUE(zn::test::readFile(data.logFile()).contains("201101272257"));
    EXPECT_EQ(data.query(QStringLiteral("shop01/data.mdb"), QStringLiteral("select id from spzl"))
                  .rowCount(),
              1);
}

TEST_F(Methods, PollingADiscardedSessionLeavesTheReplyAlone)
{
    WireValue out("primed");
    // Polling an unknown session returns false and leaves the output as it was.
    EXPECT_FALSE(methods->Serve<zn::remote::smGetCmd>(
        PackRecord(TsmGetCmd_In{QStringLiteral("gone000000000000")}), out));
    EXPECT_EQ(out, WireValue("primed"));
}

TEST_F(Methods, DispatchByQualifiedName)
{
    // call resolves "Class.method" names. The list call returns true as its result and hands its
    // packet back in params[0].
    const auto echo =
        methods->call(QStringLiteral("TServerMethods1.EchoString"), WireValue::array(0, {"你好"}));
    ASSERT_TRUE(echo.ok);
    EXPECT_EQ(echo.result, WireValue("你好"));

    const auto list = methods->call(QStringLiteral("TServerMethods1.smGetZtLst"),
                                    WireValue::array(0, {WireValue()}));
    ASSERT_TRUE(list.ok);
    EXPECT_EQ(list.result, WireValue::fromBool(true));
    EXPECT_EQ(fromXml(list.params.at(0)).rowCount(), 2);

    // An unknown method name gives ok false, while a known method with too few arguments throws
    // WireError.
    EXPECT_FALSE(
        methods->call(QStringLiteral("TServerMethods1.DropEverything"), WireValue::array(0, {}))
            .ok);
    EXPECT_THROW(methods->call(QStringLiteral("TServerMethods1.smGetCmd"), WireValue::array(0, {})),
                 WireError);
}

namespace {

// Each kind of call of an account set taken offline, and what it answers; the other account set
// answers as always.
TEST_F(Methods, AnAccountSetOfflineIsAnsweredWithTheRestoringTextWhileOthersServe)
{
    const TsmDlYz_Out one = admin(QStringLiteral("shop01"));
    const TsmDlYz_Out two = admin(QStringLiteral("shop02"));
    const WireValue employees = WireValue::stringArray({QStringLiteral("select ygxm from ygzl")});
    bool ok = false;
    // shop01 has three operator rows before it is taken offline.
    ASSERT_EQ(fromXml(getSj(one, 2, employees, ok).JgData.at(0)).rowCount(), 3);
    ASSERT_TRUE(ok);
    {
        // The account set is named in upper case here and still matches shop01. It stays offline
        // while hold lives.
        const auto hold = methods->TakeOffline(QStringLiteral("SHOP01"));
        // A restore replaces the file meanwhile.
        data.addOperator(QStringLiteral("shop01"), QStringLiteral("王五"), QString(), kAllRights);

        // Queries, writes, new numbers, login and the user list on shop01 each answer with
        // kRestoringText and false.
        EXPECT_EQ(getSj(one, 2, employees, ok).ReStr, kRestoringText);
        EXPECT_FALSE(ok);
        EXPECT_EQ(
            exCmd(one, {kSpzlInsert.arg(QStringLiteral("p1"), QStringLiteral("一"))}, {}, ok).ReStr,
            kRestoringText);
        EXPECT_FALSE(ok);
        WireValue number = PackRecord(TsmGetNewBianHao_Out{QStringLiteral("primed")});
        EXPECT_FALSE(methods->Serve<zn::remote::smGetNewBianHao>(
            PackRecord(TsmGetNewBianHao_in{one.Id, QStringLiteral("shdzb")}), number));
        EXPECT_EQ(UnpackRecord<TsmGetNewBianHao_Out>(number).ReStr, kRestoringText);
        const Login refused = login(QStringLiteral("shop01"), QStringLiteral("默认员工"), {});
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.out.ReStr, kRestoringText);
        WireValue users;
        EXPECT_FALSE(methods->Serve<zn::remote::smGetYhLb>(
            PackRecord(TsmGetYhLb_In{QStringLiteral("shop01")}), users));
        EXPECT_TRUE(zn::test::readFile(data.logFile()).contains(kRestoringText.toUtf8()));
        // Polling still works, so the session lives on.
        EXPECT_EQ(poll(one.Id).MessageID, -1);  // the session lives on

        // shop02 is not affected and still has its one operator row.
        EXPECT_EQ(fromXml(getSj(two, 2, employees, ok).JgData.at(0)).rowCount(), 1);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(login(QStringLiteral("shop02"), QStringLiteral("默认员工"), {}).ok);
        ASSERT_TRUE(methods->Serve<zn::remote::smGetYhLb>(
            PackRecord(TsmGetYhLb_In{QStringLiteral("shop02")}), users));
    }
    // Back: its clients are told to reload, and they read the new file, not results kept from
    // the old one.
    EXPECT_EQ(poll(one.Id).MessageID, CmdCatchUp);
    // After the hold ends, shop01's session gets CmdCatchUp once and then nothing, while shop02's
    // session gets nothing.
    EXPECT_EQ(poll(one.Id).MessageID, -1);
    EXPECT_EQ(poll(two.Id).MessageID, -1);
    // Four rows, read from the replaced file, show that results kept from the old file were
    // dropped.
    EXPECT_EQ(fromXml(getSj(one, 2, employees, ok).JgData.at(0)).rowCount(), 4);
    EXPECT_TRUE(ok);
    // The operator added while offline can log in.
    EXPECT_TRUE(login(QStringLiteral("shop01"), QStringLiteral("王五"), {}).ok);
}

}  // namespace
