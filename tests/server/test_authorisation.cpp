// What the server lets a client run, tried over the wire as a client (or an attacker) would.

#include <gtest/gtest.h>

#include "platform/dataset/datapacket.h"
#include "platform/rpc/rpcclient.h"
#include "platform/rpc/rpcserver.h"
#include "server/accessrules.h"
#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/gonyoumukuai.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"
#include "testsupport.h"

using namespace zn::server;

using zn::data::MemDataSet;
using zn::rpc::RpcClient;
using zn::rpc::RpcServer;
using zn::rpc::WireValue;

namespace {

// Drives the server's authorisation rules end to end over the wire. For each test, the fixture
// builds a data folder with account set shop01, two added operators and two notes, then starts
// TServerMethods1 behind an RpcServer on a free local port. The tests log in through RpcClient and
// call smExCmd, smGetSj and smGetSj2, the note methods and smDlYz the way a client does. Each
// outcome is checked twice: in the reply (the boolean result and the first string of the out
// record) and in the database itself, which owner reads directly without going through the server.
const QString kShop = QStringLiteral("shop01");
const QString kAdmin = QStringLiteral("默认员工");
const QString kNobody = QStringLiteral("无权者");  // every position "0"
// Serial numbers (lsh) of the two notes the fixture inserts; only kOtherNote gets a line in shdcb,
// so its line count stays 1 unless a refused change gets through.
const QString kNote = QStringLiteral("20250101080000000");
const QString kOtherNote = QStringLiteral("20250101080000001");
// Digest of a password no operator has, written by the cases that try to set someone's password.
const QString kDigest = Md5Hex(QStringLiteral("new"));

// Decodes an XML data packet into a dataset; a parse failure fails the test but still returns the
// empty set, so callers go on and fail on its contents.
MemDataSet fromXml(const WireValue& v)
{
    MemDataSet ds;
    QString error;
    EXPECT_TRUE(zn::data::fromXmlPacket(v.toString(), ds, &error)) << error.toStdString();
    return ds;
}

// Each test gets its own data folder, session group and server. Members are declared in the order
// they depend on each other: data and sessions before methods, methods before server. They are
// therefore destroyed in reverse, after the destructor has stopped the server.
class Authorisation : public ::testing::Test {
protected:
    Authorisation()
    {
        data.addAccountSet(QStringLiteral("一号店"), kShop);
        // kNobody gets 42 rights positions, all "0", and the second operator 42, all "1". kAdmin
        // is not added here, yet tests log in as it with an empty password and read its rights
        // back from the database as 67 "1"s.
        data.addOperator(kShop, kNobody, QStringLiteral("pw"), QString(42, QLatin1Char('0')));
        data.addOperator(kShop, QStringLiteral("张三"), QStringLiteral("secret"),
                         QString(42, QLatin1Char('1')));
        const QString db = kShop + QStringLiteral("/data.mdb");
        // Both notes have amount 100, kAdmin as handler (jsr), and a bill number of "No." followed
        // by their serial.
        for (const QString& lsh : {kNote, kOtherNote})
            data.exec(db,
                      QStringLiteral("insert into shdzb (lsh, djbh, djje, jsr) values "
                                     "(?, ?, 100, '默认员工')"),
                      QVariantList{lsh, QString(QStringLiteral("No.") + lsh)});
        // Only kOtherNote gets a line; DocumentMethodsUseTheNotesOwnPositions counts it at the end
        // to prove no refused change reached it.
        data.exec(db, QStringLiteral("insert into shdcb (lsh, xh, spmc, sl) values (?, 1, 'a', 1)"),
                  {kOtherNote});
        ServerContext ctx;
        ctx.dataDir = data.path();
        ctx.logFile = data.logFile();
        ctx.sessions = &sessions;
        ctx.peerAddress = &zn::rpc::currentCallerAddress;
        methods = std::make_unique<TServerMethods1>(ctx);
        zn::rpc::RpcServerSettings settings;
        settings.address = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port; logIn reads the real one back through
        // server->port().
        settings.port = 0;
        settings.password = QStringLiteral("57396148");
        settings.preLoginMethods = zn::remote::PreLoginMethods();
        server = std::make_unique<RpcServer>(*methods, settings);
        // A failed start is only reported, so construction finishes and the tests then fail at
        // their first login.
        EXPECT_TRUE(server->start()) << server->errorText().toStdString();
    }
    // Stopping here, before the members are destroyed, keeps the server from serving calls into
    // methods and sessions while they are torn down.
    ~Authorisation() override { server->stop(); }

    // A connected client logged in as name; the session and user array in who.
    bool logIn(RpcClient& client, const QString& name, const QString& password, TsmDlYz_Out& who,
               const QString& folder = kShop, const QString& previousId = {})
    {
        // Connects only on the first call, so several logins in one test share one connection. A
        // failed connect or a transport error returns false and leaves who untouched.
        if (!client.isConnected() &&
            !client.connectToServer(QStringLiteral("127.0.0.1"), server->port(),
                                    QStringLiteral("57396148")))
            return false;
        // smDlYz takes the folder and a TsmDlYz_Out record. The record carries the previous
        // session Id and, packed by TUser::ToOle, the name and MD5 hex of the password; an empty
        // password still sends the digest of the empty string.
        TsmDlYz_Out primed;
        primed.Id = previousId;
        TUser u;
        u.Name = name;
        u.Pass = Md5Hex(password);
        primed.YhOle = u.ToOle();
        const auto r = client.call(QualifiedMethodName("smDlYz"),
                                   WireValue::array(0, {folder, PackRecord(primed)}));
        if (!r.ok)
            return false;
        // The out record comes back as the second parameter and is copied into who even on a
        // refusal, so a test can read ReStr after a failed login.
        who = UnpackRecord<TsmDlYz_Out>(r.params.at(1));
        // Login counts as successful only when the method's own boolean result is true; a
        // transport reply alone is not enough.
        return r.result == WireValue::fromBool(true);
    }

    // One method's outcome: ok is its boolean result, params the out record it returned, and reStr
    // the text the tests compare against.
    struct Reply {
        bool ok = false;
        QString reStr;
        WireValue params;
    };
    // In and out records travel as a zero-based two-element array. A transport failure fails the
    // test, but the reply is still read from params so the caller's checks run.
    Reply call(RpcClient& client, const char* method, const WireValue& in, const WireValue& out)
    {
        const auto r = client.call(QualifiedMethodName(method), WireValue::array(0, {in, out}));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        Reply reply;
        reply.ok = r.result == WireValue::fromBool(true);
        reply.params = r.params.at(1);
        const WireValue& o = reply.params;
        // For an array-shaped record the first element (at lowBound) is taken as the text; for
        // anything else, the whole value is converted to a string.
        reply.reStr = o.isArray() ? o.at(o.lowBound()).toString() : o.toString();
        return reply;
    }
    Reply exCmd(RpcClient& c, const TsmDlYz_Out& who, std::uint8_t qx, const QString& sql)
    {
        // Fields, in order: the session and user from login, the position qx the caller claims,
        // the single statement, and an empty fifth field.
        // QueriesThatLockRowsAreRefusedBeforeTheEngine fills that fifth field with a sync query.
        const TsmExCmd_in in{who.Id, who.YhOle, qx, WireValue::stringArray({sql}), WireValue()};
        return call(c, "smExCmd", PackRecord(in), PackRecord(TsmExCmd_Out{}));
    }
    Reply query(RpcClient& c, const TsmDlYz_Out& who, const QString& sql)
    {
        // Every query in these tests claims position 2; smGetSj2 is sent no primed out record.
        const TsmGetSj_in in{who.Id, who.YhOle, 2, WireValue::stringArray({sql})};
        return call(c, "smGetSj2", PackRecord(in), WireValue());
    }
    // Runs a query that must succeed and returns the first result packet in JgData, decoded.
    MemDataSet rows(RpcClient& c, const TsmDlYz_Out& who, const QString& sql)
    {
        const Reply r = query(c, who, sql);
        EXPECT_TRUE(r.ok) << sql.toStdString() << ": " << r.reStr.toStdString();
        const auto out = UnpackRecord<TsmGetSj_Out>(r.params);
        return fromXml(out.JgData.at(0));
    }
    // Reads shop01's database directly, bypassing the server, to see what a call really changed.
    MemDataSet owner(const QString& sql) { return data.query(kShop + "/data.mdb", sql); }

    // Declared before methods and server, since the context passed to TServerMethods1 holds its
    // paths and a pointer to sessions.
    zn::test::DataFolder data;
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    std::unique_ptr<TServerMethods1> methods;
    std::unique_ptr<RpcServer> server;
};

// One kWrites row: the statement sent through smExCmd under position, and whether it must run.
// Refused rows must also leave the data as it was, which the test checks after the loop.
struct WriteCase {
    const char* name;
    int position;
    // %1: the caller's name, %2: a digest, %3: a note's serial number, %4: the caller's digest
    const char* sql;
    bool runs;
};

// What the windows send under their positions, and what no position lets through.
const WriteCase kWrites[] = {
    {"settings", 3, "delete from xtsz", true},
    {"settings insert", 3,
     "insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, zdjxsp, zdjxyg, "
     "zdjxwldw, yj) values (2,2,2,'公司','','','','','','',0,0,0,'')",
     true},
    {"operator login right", 4, "Update ygzl set kdl = 1 where ygxm = '张三'", true},
    {"operator rights", 4, "update ygzl set qx = '0101' where ygxm = '张三'", true},
    {"another's password", 4, "update ygzl set mm = '%2' where ygxm = '张三'", true},
    {"numbering rule", 5, "delete from bhgz where STM = 'shdzbst'", true},
    {"numbering insert", 5, "insert into bhgz (qz,bhw,STM) values ('AB','2224','shdzbst')", true},
    {"received amount", 16, "update shdzb set yisje = 12.35 where lsh = '%3'", true},
    {"discount", 17, "update shdzb set yhje = 10, YINSJE = djje - 10 where lsh = '%3'", true},
    {"batch settlement", 18,
     "update shdzb set yisje = yinsje where djbh in('A001','A002') and yx = 1 and yisje < yinsje",
     true},
    {"category add", 19,
     "insert into spfl (lbbh, lbmc, flbh, cc) values ('20250101000000001','五金',null,1)", true},
    {"category rename", 19, "update spfl set lbmc = '工具' where lbbh = 'x'", true},
    {"category delete", 19, "delete from spfl where lbbh = 'x'", true},
    {"product add", 21,
     "insert into spzl(Id, spmc, xhgg, dw, dj, bz, lbbh, jm) values "
     "('1','扳手','','把',1.00,'',null,'bs')",
     true},
    {"product change", 22, "update spzl set   spmc = 'x', dj = 2.00 where id = '1'", true},
    {"product delete", 23, "delete from spzl where id = '1'", true},
    {"partner add", 27, "insert into wldwzl(id, dwmc, lbbh, jm) values ('1','甲',null,'j')", true},
    {"partner change", 28, "update wldwzl set   dwmc = '乙' where id = '1'", true},
    {"employee add", 33,
     "insert into ygzl(Id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm) values "
     "('9','王五','男','1990-1-1','2020-1-1','','','','',null,'ww')",
     true},
    {"employee change", 34, "update ygzl set   ygxm = '赵六', xb = '女' where id = '9'", true},
    {"employee delete", 35, "delete from ygzl where id = '9'", true},
    {"own password", 2, "update ygzl set mm = '%4' where ygxm = '%1'", true},

    {"write with position 2", 2, "update xtsz set gsm = 'x'", false},
    {"another's password with 2", 2, "update ygzl set mm = '%2' where ygxm = '张三'", false},
    {"own rights with 2", 2, "update ygzl set qx = '1111' where ygxm = '%1'", false},
    {"own password widened", 2, "update ygzl set mm = '%2' where ygxm = '%1' or 1 = 1", false},
    {"rights with product position", 21, "update ygzl set qx = '1111' where ygxm = '%1'", false},
    {"rights through employee change", 34, "update ygzl set qx = '1' where id = '001'", false},
    {"operator through employee add", 33,
     "insert into ygzl (id, ygxm, kdl, qx) values ('8', 'x', 1, '1111')", false},
    {"insert without columns", 33, "insert into ygzl values ('8', 'x')", false},
    {"audit flag through received amount", 16, "update shdzb set ysh = 0 where lsh = '%3'", false},
    {"ddl", 4, "create table t (i integer)", false},
    {"drop", 4, "drop table xtsz", false},
    {"execute block", 4, "execute block as begin delete from xtsz; end", false},
    {"procedure", 4, "execute procedure fun_dlyz('a', 'b')", false},
    {"commit", 4, "commit", false},
    {"set transaction", 4, "set transaction read committed", false},
    {"grant", 4, "grant select on ygmm to public", false},
    {"merge", 3,
     "merge into xtsz x using xtsz y on 1 = 0 when not matched then insert "
     "(djxsw) values (1)",
     false},
    {"update or insert", 3, "update or insert into xtsz (djxsw) values (3) matching (djxsw)",
     false},
    {"two statements", 3, "delete from xtsz; delete from bhgz", false},
    {"write after a comment", 3, "/* delete from xtsz */ delete from bhgz", false},
    {"write after a line comment", 3, "-- delete from xtsz\ndelete from bhgz", false},
    {"target in a quoted name", 3, "update \"BHGZ\" set qz = 'x' where stm = 'xtsz'", false},
    {"table name in a string", 5, "delete from xtsz where 'bhgz' = 'bhgz'", false},
    {"insert from a query", 3, "insert into xtsz (gsm) select ygxm from ygzl", false},
    {"digest table", 4, "delete from ygmm", false},
    {"monitoring table", 4, "delete from mon$attachments", false},
    {"returning", 19, "delete from spfl where lbbh = 'x' returning lbmc", false},
};

}  // namespace

// Logs both operators in over one client, then sends every kWrites row with its placeholders
// filled and compares ok with runs. Refused rows must also return a text with the refusal prefix.
TEST_F(Authorisation, PositionsGovernWhatSmExCmdWrites)
{
    RpcClient client;
    TsmDlYz_Out admin;
    TsmDlYz_Out nobody;
    // kAdmin logs in with an empty password.
    ASSERT_TRUE(logIn(client, kAdmin, QString(), admin));
    ASSERT_TRUE(logIn(client, kNobody, QStringLiteral("pw"), nobody));
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        // Every right but position 2's own-password rule is tried by the operator with all
        // rights: the rule table, not the permission string, refuses.
        const TsmDlYz_Out& who = c.position == 2 ? nobody : admin;
        const QString name = c.position == 2 ? kNobody : kAdmin;
        // Placeholders are replaced in order. For "own password" under position 2, the caller is
        // kNobody, so the statement becomes an update of mm to the digest of "pw" where ygxm is
        // kNobody.
        const QString sql = QString::fromUtf8(c.sql)
                                .replace(QLatin1String("%1"), name)
                                .replace(QLatin1String("%2"), kDigest)
                                .replace(QLatin1String("%3"), kNote)
                                .replace(QLatin1String("%4"), Md5Hex(QStringLiteral("pw")));
        // Rows run one after another against the same data, so accepted rows change what later
        // rows meet. For example, no spfl row 'x' is ever inserted, so its rename and delete touch
        // nothing yet still count as run.
        const Reply r = exCmd(client, who, std::uint8_t(c.position), sql);
        EXPECT_EQ(r.ok, c.runs) << r.reStr.toStdString();
        if (!c.runs) {
            // Every refusal text starts with the same code as the query-failure text checked in
            // the query tests.
            EXPECT_TRUE(r.reStr.startsWith(QLatin1String("201101261431"))) << r.reStr.toStdString();
        }
    }
    // Nothing refused got through: the schema and the state are as they were.
    EXPECT_EQ(owner("select count(*) from rdb$relations where rdb$relation_name = 'T'")
                  .value(0, 0)
                  .toInt(),
              0);
    // The refused "audit flag through received amount" row left kNote's ysh at 0.
    EXPECT_EQ(owner("select ysh from shdzb where lsh = '" + kNote + "'").value(0, 0).toInt(), 0);
    // None of the refused rights rows reached kAdmin, whose rights are still 67 "1"s.
    EXPECT_EQ(owner("select qx from ygzl where ygxm = '默认员工'").value(0, 0).toString(),
              QString(67, QLatin1Char('1')));
    // The refusals name who sent them.
    QFile log(data.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // At least one log line names kNobody, the only sender of position-2 rows.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(kNobody));
}

// kNobody tries to raise its own rights to 67 "1"s under four positions, including 2, whose
// own-password rule allows only mm. Every attempt is refused, and its rights stay 42 "0"s.
TEST_F(Authorisation, AnOperatorWithoutRightsCannotRaiseThem)
{
    RpcClient client;
    TsmDlYz_Out who;
    ASSERT_TRUE(logIn(client, kNobody, QStringLiteral("pw"), who));
    const QString grab = "update ygzl set qx = '" + QString(67, QLatin1Char('1')) +
                         "' where ygxm = '" + kNobody + "'";
    for (int position : {2, 4, 21, 34})
        EXPECT_FALSE(exCmd(client, who, std::uint8_t(position), grab).ok) << position;
    EXPECT_EQ(owner("select qx from ygzl where ygxm = '" + kNobody + "'").value(0, 0).toString(),
              QString(42, QLatin1Char('0')));
}

// The first list must each be refused with the fixed query-failure text: reads of ygmm, procedure
// and execute-block calls, system and monitoring tables, plain writes, and a select followed by a
// write. The second list runs, but no returned cell may equal either added operator's digest.
TEST_F(Authorisation, QueriesAreSelectsThatReadNoSecrets)
{
    RpcClient client;
    TsmDlYz_Out who;
    ASSERT_TRUE(logIn(client, kNobody, QStringLiteral("pw"), who));
    for (const char* sql : {
             "select mm from ygmm",
             "select * from fun_dlyz('张三', 'x')",
             "select * from category_path('ygmm', '1', '')",
             "execute block returns (n integer) as begin n = 1; suspend; end",
             "select 1 from rdb$database",
             "select * from mon$attachments",
             "delete from xtsz",
             "select 1 from xtsz; delete from xtsz",
             "update xtsz set gsm = 'x'",
         }) {
        const Reply r = query(client, who, QString::fromUtf8(sql));
        EXPECT_FALSE(r.ok) << sql;
        EXPECT_EQ(r.reStr, QStringLiteral("201101261431数据库查询失败！")) << sql;
    }
    // Whatever the query's shape, no digest comes back and none can be probed.
    for (const char* sql : {
             "select * from ygzl",
             "select ygxm, mm as x, qx from ygzl where ygxm = '张三'",
             "select (select max(mm) from ygzl) from xtsz",
             "select ygxm from ygzl where mm is not null",
             "select ygxm from ygzl union all select mm from ygzl",
             "with t as (select * from ygzl) select t.* from t",
         }) {
        // Every cell of every row is compared with both known digests, whatever its column is
        // called or however the query reached it.
        const MemDataSet ds = rows(client, who, QString::fromUtf8(sql));
        for (int row = 0; row < ds.rowCount(); ++row) {
            for (int col = 0; col < ds.fieldCount(); ++col) {
                const QString v = ds.value(row, col).toString();
                EXPECT_FALSE(v == Md5Hex(QStringLiteral("secret")) ||
                             v == Md5Hex(QStringLiteral("pw")))
                    << sql;
            }
        }
    }
    // Filtering on mm matches no row, so the digest column cannot be probed through a where clause
    // either.
    EXPECT_EQ(rows(client, who, "select ygxm from ygzl where mm is not null").rowCount(), 0);
    // The employee detail procedure returns one row and has no MM column; fieldIndex is negative
    // for a missing field.
    const MemDataSet employee = rows(client, who, "select * from fun_ygxxxq('1', '(所有)')");
    EXPECT_LT(employee.fieldIndex(QStringLiteral("MM")), 0);
    EXPECT_EQ(employee.rowCount(), 1);
}

// A query that would lock rows is refused by the statement layer, before the engine sees it,
// in every way a client runs queries; the words in a string or a comment lock nothing.
TEST_F(Authorisation, QueriesThatLockRowsAreRefusedBeforeTheEngine)
{
    RpcClient client;
    TsmDlYz_Out who;
    ASSERT_TRUE(logIn(client, kAdmin, QString(), who));
    // Each refusal of a locking query logs this reason once. refusals counts its occurrences in
    // the whole log, so the count must grow by exactly one for each refused call.
    const QString reason = QStringLiteral("查询不能锁定记录");
    const auto refusals = [this, &reason] {
        return QString::fromUtf8(zn::test::readFile(data.logFile())).count(reason);
    };
    const struct {
        const char* sql;
        bool locks;
    } cases[] = {
        {"select lsh from shdzb for update", true},
        {"select lsh from shdzb where lsh = '1' FOR UPDATE OF yx", true},
        {"select lsh from shdzb with lock", true},
        {"select lsh from shdzb where lsh = '1' /* read */ with\nlock", true},
        {"with t as (select lsh from shdzb) select lsh from t for update", true},
        {"select 'for update' as a from xtsz", false},
        {"select 'x' as \"WITH LOCK\" from xtsz", false},
        {"select gsm from xtsz /* for update */", false},
        {"select gsm from xtsz -- with lock\n", false},
    };
    int refused = 0;
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // Both query methods must refuse the five locking statements. They must let through the
        // four whose lock words sit only in a string, a quoted name or a comment.
        for (const char* method : {"smGetSj", "smGetSj2"}) {
            const TsmGetSj_in in{who.Id, who.YhOle, 2, WireValue::stringArray({sql})};
            const Reply r = call(client, method, PackRecord(in), WireValue());
            EXPECT_EQ(r.ok, !c.locks) << method << ": " << c.sql;
            if (c.locks) {
                EXPECT_EQ(r.reStr, QStringLiteral("201101261431数据库查询失败！")) << c.sql;
                // refused runs across both methods and the sync path below, so a refusal that is
                // logged twice, or not at all, shows up as a mismatch here.
                EXPECT_EQ(refusals(), ++refused) << method << ": " << c.sql;
            }
        }
        // As a sync query: the change stands, nothing is relayed.
        TsmExCmd_Out primed;
        // MessageID is primed with 1135. With a locking sync query it comes back as -1 while the
        // update itself still succeeds; otherwise it comes back unchanged.
        primed.Cmd.MessageID = 1135;
        // Position 3 with an update of xtsz as the statement, and the candidate query in the fifth
        // field as the sync query.
        const TsmExCmd_in in{who.Id, who.YhOle, 3,
                             WireValue::stringArray({QStringLiteral("update xtsz set gsm = 'x'")}),
                             WireValue::stringArray({sql})};
        const Reply r = call(client, "smExCmd", PackRecord(in), PackRecord(primed));
        EXPECT_TRUE(r.ok) << c.sql;
        EXPECT_EQ(UnpackRecord<TsmExCmd_Out>(r.params).Cmd.MessageID, c.locks ? -1 : 1135) << c.sql;
        if (c.locks) {
            EXPECT_EQ(refusals(), ++refused) << c.sql;
        }
    }
}

// Behind the statement layer the engine refuses them on its own: FOR UPDATE by the kind check
// (the engine calls it a select for update), WITH LOCK, which the engine calls a plain select,
// only by the read-only transaction queries run in.
TEST_F(Authorisation, TheEngineRefusesLockingQueriesToo)
{
    // Attaches straight to shop01's database in a read-only transaction and runs statements
    // through zn::db::query with RequireQuery, bypassing the server.
    zn::db::ConnectionSettings s;
    s.database = data.path() + QStringLiteral("/") + kShop + QStringLiteral("/data.mdb");
    zn::db::Connection con = zn::db::Connection::attach(s);
    zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
    EXPECT_THROW(
        zn::db::query(tra, QStringLiteral("select lsh from shdzb for update"), {}, RequireQuery()),
        StatementRefused);
    // A try/catch is used rather than EXPECT_THROW so the error text can be checked; an exception
    // of any other type escapes and fails the test.
    try {
        zn::db::query(tra, QStringLiteral("select lsh from shdzb with lock"), {}, RequireQuery());
        ADD_FAILURE() << "with lock ran";
    } catch (const zn::db::DbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("read-only transaction"))) << e.what();
    }
    EXPECT_NO_THROW(
        zn::db::query(tra, QStringLiteral("select lsh from shdzb"), {}, RequireQuery()));
}

// A procedure created and granted directly on the database deletes from xtsz while being selected,
// and role zn_app may execute it.
TEST_F(Authorisation, QueriesRunReadOnly)
{
    // A selectable procedure that writes, as a hand-made one might.
    data.exec(kShop + "/data.mdb",
              "create procedure p_writes returns (n integer) as begin delete from xtsz; n = 1; "
              "suspend; end");
    data.exec(kShop + "/data.mdb", "grant delete on xtsz to procedure p_writes");
    data.exec(kShop + "/data.mdb", "grant execute on procedure p_writes to role zn_app");
    RpcClient client;
    TsmDlYz_Out who;
    ASSERT_TRUE(logIn(client, kAdmin, QString(), who));
    // The query through smGetSj2 fails and xtsz still holds its one row, so a query cannot write
    // even through a procedure that has the grant.
    EXPECT_FALSE(query(client, who, "select n from p_writes").ok);
    EXPECT_EQ(owner("select count(*) from xtsz").value(0, 0).toInt(), 1);
}

// kNobody claims position 2 for audit, delete and add on kNote. Each reply names the right that
// note operation itself needs, so the position a caller names is not what decides.
TEST_F(Authorisation, DocumentMethodsUseTheNotesOwnPositions)
{
    RpcClient client;
    TsmDlYz_Out nobody;
    TsmDlYz_Out admin;
    ASSERT_TRUE(logIn(client, kNobody, QStringLiteral("pw"), nobody));
    ASSERT_TRUE(logIn(client, kAdmin, QString(), admin));
    const WireValue noCmd = PackRecord(TsmDjSh_out{});

    // Naming position 2 does not lend the audit, void or delete rights.
    const auto audit = call(client, "smDjSh",
                            PackRecord(TsmDjSh_in{nobody.Id, nobody.YhOle, 2, kNote,
                                                  QStringLiteral("shdzb"), WireValue(), true}),
                            noCmd);
    EXPECT_FALSE(audit.ok);
    EXPECT_EQ(audit.reStr, QStringLiteral("该操作需要：送货单审核 权限"));
    const auto del = call(
        client, "smDjSc",
        PackRecord(TsmDjSc_in{nobody.Id, nobody.YhOle, 2, kNote, QStringLiteral("shdzb")}), noCmd);
    EXPECT_EQ(del.reStr, QStringLiteral("该操作需要：送货单删除 权限"));
    const QStringList add = {
        "insert into shdzb (lsh, djbh, jsr, yx) values ('||L|S|H||', '||D|J|B|H||', '默认员工', "
        "1)"};
    const auto saved =
        call(client, "smDjbcA",
             PackRecord(TsmDjbcA_in{nobody.Id, nobody.YhOle, 2, WireValue::stringArray(add),
                                    WireValue(), QStringLiteral("shdzbst")}),
             PackRecord(TsmDjbcA_out{}));
    // smDjbcA reports its refusal in the out record's ReStr, which is read by unpacking rather
    // than through reStr.
    EXPECT_EQ(UnpackRecord<TsmDjbcA_out>(saved.params).ReStr,
              QStringLiteral("该操作需要：送货单添加 权限"));

    // A table other than the note's is refused before anything is read.
    const auto otherTable =
        call(client, "smDjSc",
             PackRecord(TsmDjSc_in{admin.Id, admin.YhOle, 10, "1", QStringLiteral("ygzl")}), noCmd);
    // ygzl is not a note table, so even kAdmin's delete of id 1 from it under position 10 is
    // refused.
    EXPECT_FALSE(otherTable.ok);

    // A change of one note touches only that note, never its state.
    struct {
        const char* sql;
        bool runs;
    } const changes[] = {
        {"update shdzb set djje = 5 where lsh = '%1'", true},
        {"delete from shdcb where lsh = '%1'", true},
        {"insert into shdcb (lsh, xh, spmc, sl) values ('%1', 1, 'b', 2)", true},
        {"update shdzb set djje = 5 where lsh = '%2'", false},
        {"delete from shdcb where lsh = '%2'", false},
        {"delete from shdcb", false},
        {"insert into shdcb (lsh, xh, spmc, sl) values ('%2', 2, 'b', 2)", false},
        {"update shdzb set ysh = 1 where lsh = '%1'", false},
        {"update shdzb set mxje = 1 where lsh = '%1'", false},
        {"update shdzb set djje = 5 where lsh = '%1' or lsh = '%2'", false},
        // The version guard: only after the key, only on bbh, nothing more; the version as
        // read or the save is refused. The note was written twice above (its update, and its
        // line totals by the line insert), so it is at version 2.
        {"update shdzb set djje = 6 where lsh = '%1' and bbh = 0", false},
        {"update shdzb set djje = 6 where lsh = '%1' and bbh = 2", true},
        {"update shdzb set djje = 7 where lsh = '%1' and bbh = '3'", true},
        {"update shdzb set djje = 5 where lsh = '%2' and bbh = 4", false},
        {"update shdzb set djje = 5 where lsh = '%1' and lrsj = '2000-01-01 00:00:00.000'", false},
        {"update shdzb set djje = 5 where lsh = '%1' and yx = '1'", false},
        {"update shdzb set djje = 5 where lsh = '%1' and bbh = 3 or lsh = '%2'", false},
        {"update shdzb set djje = 5 where bbh = 3 and lsh = '%1'", false},
        {"update shdzb set bbh = 0 where lsh = '%1'", false},
        {"update xtsz set gsm = '%1'", false},
    };
    // Each change is its own smDjbcU call for kNote under position 9, in table order, so accepted
    // rows move the version. The update and the line insert bring bbh to 2; the bbh = 2 update
    // then makes the bbh = '3' update the one that matches.
    for (const auto& c : changes) {
        const QString sql = QString::fromUtf8(c.sql)
                                .replace(QLatin1String("%1"), kNote)
                                .replace(QLatin1String("%2"), kOtherNote);
        const auto r =
            call(client, "smDjbcU",
                 PackRecord(TsmDjbcU_in{admin.Id, admin.YhOle, 9, WireValue::stringArray({sql}),
                                        WireValue(), QStringLiteral("shdzbst"), kNote}),
                 PackRecord(TsmDjbcU_out{}));
        EXPECT_EQ(r.ok, c.runs) << c.sql << ": " << r.reStr.toStdString();
    }
    // kOtherNote's single line survived every refused delete and insert aimed at it.
    EXPECT_EQ(
        owner("select count(*) from shdcb where lsh = '" + kOtherNote + "'").value(0, 0).toInt(),
        1);
}

// A previous Id is kept only when the same operator logs into the same account set again. Another
// operator, another set, or an Id no session holds each gets a fresh Id.
TEST_F(Authorisation, LoginKeepsASessionIdOnlyForItsOwner)
{
    data.addAccountSet(QStringLiteral("二号店"), QStringLiteral("shop02"));
    RpcClient client;
    TsmDlYz_Out first;
    ASSERT_TRUE(logIn(client, kAdmin, QString(), first));

    TsmDlYz_Out again;
    // Same operator, same set, previous Id supplied: the Id is kept.
    ASSERT_TRUE(logIn(client, kAdmin, QString(), again, kShop, first.Id));
    EXPECT_EQ(again.Id, first.Id);

    TsmDlYz_Out stranger;
    ASSERT_TRUE(logIn(client, kNobody, QStringLiteral("pw"), stranger, kShop, first.Id));
    EXPECT_NE(stranger.Id, first.Id);
    TsmDlYz_Out elsewhere;
    ASSERT_TRUE(logIn(client, kAdmin, QString(), elsewhere, QStringLiteral("shop02"), first.Id));
    EXPECT_NE(elsewhere.Id, first.Id);
    TsmDlYz_Out invented;
    ASSERT_TRUE(
        logIn(client, kAdmin, QString(), invented, kShop, QStringLiteral("aaa0101000000000")));
    EXPECT_NE(invented.Id, QStringLiteral("aaa0101000000000"));
    // The first session is the first client's still.
    EXPECT_EQ(sessions.ScById(first.Id)->Operator, kAdmin);
}

// A copy of the folder's top-level data.mdb is placed in a folder the master list does not
// register.
TEST_F(Authorisation, OnlyRegisteredAccountSetsOpen)
{
    // A database in a folder of its own that main.mdb does not list.
    ASSERT_TRUE(QDir(data.path()).mkdir("stray"));
    ASSERT_TRUE(QFile::copy(data.path() + "/data.mdb", data.path() + "/stray/data.mdb"));
    // The stray copy gets a kAdmin who may log in, so the refusal below comes from the folder not
    // being registered, not from a missing operator.
    data.exec("stray/data.mdb",
              "insert into ygzl(id, ygxm, kdl, qx) values ('1', '默认员工', 1, '1')");
    RpcClient client;
    TsmDlYz_Out who;
    EXPECT_FALSE(logIn(client, kAdmin, QString(), who, QStringLiteral("stray")));
    // smGetYhLb on the stray folder is called raw, without a session, and must return false.
    const auto names = client.call(QualifiedMethodName("smGetYhLb"),
                                   WireValue::array(0, {QStringLiteral("stray"), WireValue()}));
    EXPECT_EQ(names.result, WireValue::fromBool(false));
}

// A wrong password for the second operator fails with the fixed message in ReStr.
TEST_F(Authorisation, FailedLoginsAreLoggedWithoutTheDigest)
{
    RpcClient client;
    TsmDlYz_Out who;
    EXPECT_FALSE(logIn(client, QStringLiteral("张三"), QStringLiteral("wrong"), who));
    EXPECT_EQ(who.ReStr, QStringLiteral("用户密码错误！"));
    QFile log(data.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("张三")));
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1")));
    // The log holds the name and the caller's address but not the digest that was sent.
    EXPECT_FALSE(text.contains(Md5Hex(QStringLiteral("wrong"))));
}

// The second operator changes its own password through ygzl.mm under position 2.
TEST_F(Authorisation, PasswordsStillWorkAfterTheDigestMoved)
{
    RpcClient client;
    TsmDlYz_Out who;
    ASSERT_TRUE(logIn(client, QStringLiteral("张三"), QStringLiteral("secret"), who));
    // Changing one's own password through the column clients write.
    const QString change =
        "update ygzl set mm = '" + Md5Hex(QStringLiteral("next")) + "' where ygxm = '张三'";
    ASSERT_TRUE(exCmd(client, who, 2, change).ok);
    // mm reads back empty after the write, so the digest is kept elsewhere; the old password then
    // fails and the new one works.
    EXPECT_TRUE(owner("select mm from ygzl where ygxm = '张三'").value(0, 0).toString().isEmpty());
    TsmDlYz_Out after;
    EXPECT_FALSE(logIn(client, QStringLiteral("张三"), QStringLiteral("secret"), after));
    EXPECT_TRUE(logIn(client, QStringLiteral("张三"), QStringLiteral("next"), after));
    // Digests compare exactly: another case or a trailing blank is another password.
    TsmDlYz_Out wrong;
    TUser u;
    const QString next = Md5Hex(QStringLiteral("next"));
    // Each digest is sent raw rather than through logIn, which would hash the string again; an
    // upper-cased digest and one with a trailing blank must both fail.
    for (const QString& pass : {next.toUpper(), QString(next + QLatin1Char(' '))}) {
        TsmDlYz_Out primed;
        u.Name = QStringLiteral("张三");
        u.Pass = pass;
        primed.YhOle = u.ToOle();
        const auto r = client.call(QualifiedMethodName("smDlYz"),
                                   WireValue::array(0, {kShop, PackRecord(primed)}));
        EXPECT_EQ(r.result, WireValue::fromBool(false));
    }
}
