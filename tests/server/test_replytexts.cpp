// What a user reads when the database refuses a client's statement, tried over the wire: the
// amounts a note may be given, and Chinese texts instead of the engine's own.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/rpc/rpcclient.h"
#include "platform/rpc/rpcserver.h"
#include "rpcpeer.h"
#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/gonyoumukuai.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"
#include "testsupport.h"

using namespace zn::server;

using zn::rpc::RpcClient;
using zn::rpc::RpcServer;
using zn::rpc::WireValue;

namespace {

const QString kShop = QStringLiteral("shop01");
// The account set's database, relative to the data folder. data.exec and data.query use it
// directly, without going through the server.
const QString kDb = kShop + QStringLiteral("/data.mdb");
const QString kNote = QStringLiteral("20250101080000000");    // 445.56, nothing received
const QString kReturn = QStringLiteral("20250101080000001");  // a return note of -100

// Replies are compared with these texts exactly. smExCmd replies carry a number before the text;
// the replies of smDjbcA and smDjbcU through saveNew and saveChanged do not.
const QString kDiscountTooLarge =
    QStringLiteral("优惠金额不能大于单据金额（应收金额不能为负数）！");
const QString kDiscountNegative = QStringLiteral("优惠金额不能为负数！");
const QString kReceivedNegative = QStringLiteral("已收金额不能为负数！");
const QString kOverflow = QStringLiteral("数值超出允许范围！请检查数量、单价和金额。");

// Words of the engine's own texts; none may reach a reply.
bool hasEngineEnglish(const QString& text)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression english(
        QStringLiteral("arithmetic|overflow|truncation|violation|Dynamic SQL|exception|"
                       "conflict|deadlock|Token unknown|Column unknown"),
        QRegularExpression::CaseInsensitiveOption);
    return english.match(text).hasMatch();
}

class ReplyTexts : public ::testing::Test {
protected:
    // Builds shop01 with two notes written straight into shdzb, then starts the server on a free
    // loopback port. It connects one client and logs in as 默认员工 through smDlYz, keeping the
    // returned session in who for every later request.
    ReplyTexts()
    {
        data.addAccountSet(QStringLiteral("一号店"), kShop);
        // The lsh is bound as a parameter. Both notes name 默认员工 as jsr, the employee the login
        // uses.
        data.exec(kDb,
                  QStringLiteral("insert into shdzb (lsh, djbh, djje, jsr) values "
                                 "(?, 'A001', 445.56, '默认员工')"),
                  {kNote});
        data.exec(kDb,
                  QStringLiteral("insert into shdzb (lsh, djbh, djje, jsr) values "
                                 "(?, 'A002', -100, '默认员工')"),
                  {kReturn});
        ServerContext ctx;
        ctx.dataDir = data.path();
        ctx.logFile = data.logFile();
        ctx.sessions = &sessions;
        methods = std::make_unique<TServerMethods1>(ctx);
        zn::rpc::RpcServerSettings settings;
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        settings.password = QStringLiteral("57396148");
        settings.preLoginMethods = zn::remote::PreLoginMethods();
        server = std::make_unique<RpcServer>(*methods, settings);
        EXPECT_TRUE(server->start()) << server->errorText().toStdString();
        EXPECT_TRUE(client.connectToServer(zn::test::kLoopback, server->port(), settings.password));
        // The login record holds only YhOle, built from the employee's name and the Md5Hex of an
        // empty string. smDlYz returns the filled record as its second parameter.
        TsmDlYz_Out primed;
        TUser u;
        u.Name = QStringLiteral("默认员工");
        u.Pass = Md5Hex(QString());
        primed.YhOle = u.ToOle();
        const auto r = client.call(QualifiedMethodName("smDlYz"),
                                   WireValue::array(0, {kShop, PackRecord(primed)}));
        EXPECT_TRUE(r.ok && r.result == WireValue::fromBool(true));
        // Every request record below starts with who.Id and who.YhOle.
        who = UnpackRecord<TsmDlYz_Out>(r.params.at(1));
    }
    ~ReplyTexts() override { server->stop(); }

    // ok is whether the method returned true; reStr is the text it gave back, empty if none.
    struct Reply {
        bool ok = false;
        QString reStr;
    };
    // Sends in and out as the method's two parameters. The text is read from the returned out: its
    // element at lowBound when it is an array, otherwise the value itself. A failed call is
    // reported by EXPECT, but a Reply is still returned.
    Reply call(const char* method, const WireValue& in, const WireValue& out)
    {
        const auto r = client.call(QualifiedMethodName(method), WireValue::array(0, {in, out}));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        const WireValue& o = r.params.at(1);
        return {r.result == WireValue::fromBool(true),
                o.isArray() ? o.at(o.lowBound()).toString() : o.toString()};
    }
    // qx carries the statement's position in the list. The statement goes in a one-element string
    // array, and the out record starts empty.
    Reply exCmd(std::uint8_t qx, const QString& sql)
    {
        const TsmExCmd_in in{who.Id, who.YhOle, qx, WireValue::stringArray({sql}), WireValue()};
        return call("smExCmd", PackRecord(in), PackRecord(TsmExCmd_Out{}));
    }
    // ReStr is read by unpacking TsmDjbcA_out instead of through call's generic lookup.
    Reply saveNew(const QStringList& sql)
    {
        const TsmDjbcA_in in{who.Id,      who.YhOle, 8, WireValue::stringArray(sql),
                             WireValue(), "shdzbst"};
        const auto r =
            client.call(QualifiedMethodName("smDjbcA"),
                        WireValue::array(0, {PackRecord(in), PackRecord(TsmDjbcA_out{})}));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return {r.result == WireValue::fromBool(true),
                UnpackRecord<TsmDjbcA_out>(r.params.at(1)).ReStr};
    }
    // Like saveNew, but through smDjbcU, and naming the note lsh that is being changed.
    Reply saveChanged(const QString& lsh, const QStringList& sql)
    {
        const TsmDjbcU_in in{who.Id,      who.YhOle, 9,  WireValue::stringArray(sql),
                             WireValue(), "shdzbst", lsh};
        return call("smDjbcU", PackRecord(in), PackRecord(TsmDjbcU_out{}));
    }
    // "djje yhje yinsje yisje" of a note.
    QString amounts(const QString& lsh)
    {
        // Reads the row straight from the database. A null column shows as "-" and any other as
        // Decimal text with four places, so 445.56 reads "445.5600".
        const auto ds = data.query(
            kDb, QStringLiteral("select djje, yhje, yinsje, yisje from shdzb where lsh = '%1'")
                     .arg(lsh));
        QStringList values;
        for (int c = 0; c < 4; ++c)
            values << (ds.isNull(0, c) ? QStringLiteral("-")
                                       : ds.value(0, c).value<zn::data::Decimal>().toString());
        return values.join(QLatin1Char(' '));
    }

    // Members are destroyed in reverse order: client before server, server before methods, and the
    // data folder last.
    zn::test::DataFolder data;
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    std::unique_ptr<TServerMethods1> methods;
    std::unique_ptr<RpcServer> server;
    RpcClient client;
    TsmDlYz_Out who;
};

}  // namespace

// The list's own statements (positions 16, 17, 18) as another client could send them: the
// server holds the limits whatever the client checked.
TEST_F(ReplyTexts, AmountsStayWithinTheirLimits)
{
    // after is the note's four amounts once the statement has been tried, whether it was refused
    // or not. The cases run in order on the same note, so each starts from the state the previous
    // case left.
    struct Case {
        const char* name;
        int position;
        const char* sql;  // %1: the note
        QString refusal;  // empty: runs
        const char* after;
    };
    // The first four are refused and leave the note unchanged. The whole amount as discount gives
    // yhje 445.56 and YINSJE 0. A discount of 5 gives 445.56 − 5 = 440.56. yisje is then set to
    // 1000, then to 0, and the settlement finally sets it to yinsje, 440.56.
    const Case cases[] = {
        {"discount above the amount", 17,
         "update shdzb set yhje = 9999, YINSJE = djje - 9999 where lsh = '%1'", kDiscountTooLarge,
         "445.5600 - 445.5600 -"},
        {"negative discount", 17, "update shdzb set yhje = -5, YINSJE = djje - -5 where lsh = '%1'",
         kDiscountNegative, "445.5600 - 445.5600 -"},
        {"receivable said to be more", 17,
         "update shdzb set yhje = 500, YINSJE = 1 where lsh = '%1'", kDiscountTooLarge,
         "445.5600 - 445.5600 -"},
        {"negative received amount", 16, "update shdzb set yisje = -1 where lsh = '%1'",
         kReceivedNegative, "445.5600 - 445.5600 -"},
        {"the whole amount as discount",
         17,
         "update shdzb set yhje = 445.56, YINSJE = djje - 445.56 where lsh = '%1'",
         {},
         "445.5600 445.5600 0.0000 -"},
        {"a smaller discount",
         17,
         "update shdzb set yhje = 5, YINSJE = djje - 5 where lsh = '%1'",
         {},
         "445.5600 5.0000 440.5600 -"},
        // More received than receivable happens (the client asks first).
        {"overpayment",
         16,
         "update shdzb set yisje = 1000 where lsh = '%1'",
         {},
         "445.5600 5.0000 440.5600 1000.0000"},
        {"payment",
         16,
         "update shdzb set yisje = 0 where lsh = '%1'",
         {},
         "445.5600 5.0000 440.5600 0.0000"},
        {"batch settlement",
         18,
         "update shdzb set yisje = yinsje where djbh in('A001','A002') and yx = 1 and yisje < "
         "yinsje",
         {},
         "445.5600 5.0000 440.5600 440.5600"},
    };
    for (const Case& c : cases) {
        // The position comes from the case and is sent as qx. Every %1 in the statement becomes
        // kNote.
        const Reply r = exCmd(std::uint8_t(c.position),
                              QString::fromUtf8(c.sql).replace(QStringLiteral("%1"), kNote));
        EXPECT_EQ(r.ok, c.refusal.isEmpty()) << c.name << ": " << r.reStr.toStdString();
        if (!c.refusal.isEmpty()) {
            // A refused reply must be the number followed by the expected text, with nothing else.
            EXPECT_EQ(r.reStr, QStringLiteral("201101261431") + c.refusal) << c.name;
        }
        EXPECT_EQ(amounts(kNote), QLatin1String(c.after)) << c.name;
    }
    // A return note has a negative amount and so no discount; settling leaves it alone.
    EXPECT_EQ(amounts(kReturn), QStringLiteral("-100.0000 - -100.0000 -"));
    // A discount of 0 on the return note is accepted and turns yhje from null into 0.0000. A
    // discount of 10 is refused with the same text as an ordinary note's.
    EXPECT_TRUE(exCmd(17, QStringLiteral("update shdzb set yhje = 0, YINSJE = djje - 0 where lsh = "
                                         "'%1'")
                              .arg(kReturn))
                    .ok);
    EXPECT_EQ(exCmd(17, QStringLiteral("update shdzb set yhje = 10, YINSJE = djje - 10 where lsh "
                                       "= '%1'")
                            .arg(kReturn))
                  .reStr,
              QStringLiteral("201101261431") + kDiscountTooLarge);
    EXPECT_EQ(amounts(kReturn), QStringLiteral("-100.0000 0.0000 -100.0000 -"));
}

// The editor's statements are held to the same limits; a note that broke them before they
// existed can still be audited and corrected.
TEST_F(ReplyTexts, NotesAreSavedWithinTheLimits)
{
    // %1 is yhje and %2 is yisje, with djje 100. yhje 101 is refused as too large, yisje -3 is
    // refused as negative, and yhje 100, the whole amount, passes.
    const QString header = QStringLiteral(
        "insert into shdzb (lsh, djbh, jsr, djje, yhje, yinsje, yisje) values "
        "('||L|S|H||', '||D|J|B|H||', '默认员工', 100, %1, 0, %2)");
    EXPECT_EQ(saveNew({header.arg(QStringLiteral("101"), QStringLiteral("0"))}).reStr,
              kDiscountTooLarge);
    EXPECT_EQ(saveNew({header.arg(QStringLiteral("0"), QStringLiteral("-3"))}).reStr,
              kReceivedNegative);
    EXPECT_TRUE(saveNew({header.arg(QStringLiteral("100"), QStringLiteral("0"))}).ok);
    // A return: a negative amount, without a discount.
    EXPECT_TRUE(saveNew({header.arg(QStringLiteral("0"), QStringLiteral("0"))
                             .replace(QStringLiteral("100"), QStringLiteral("-12.5"))})
                    .ok);

    // An update lowering djje to 4 under a discount of 5 is refused the same way.
    const Reply lowered = saveChanged(
        kNote, {QStringLiteral("update shdzb set djje = 4, yhje = 5 where lsh = '%1'").arg(kNote)});
    EXPECT_EQ(lowered.reStr, kDiscountTooLarge);

    // A note given too large a discount before the limits: audit and correction still work.
    data.exec(kDb, QStringLiteral("alter trigger shdzb_biu_amounts inactive"));
    data.exec(kDb, QStringLiteral("update shdzb set yhje = 9999 where lsh = '%1'").arg(kNote));
    data.exec(kDb, QStringLiteral("alter trigger shdzb_biu_amounts active"));
    // audit sends true and withdraw false. Both must succeed even though the note's yhje of 9999
    // breaks the limit. The correcting discount of 1 then gives 445.56 − 1 = 444.56.
    const TsmDjSh_in audit{who.Id,      who.YhOle, 11, kNote, QStringLiteral("shdzb"),
                           WireValue(), true};
    const Reply audited = call("smDjSh", PackRecord(audit), PackRecord(TsmDjSh_out{}));
    EXPECT_TRUE(audited.ok) << audited.reStr.toStdString();
    const TsmDjSh_in withdraw{who.Id,      who.YhOle, 12, kNote, QStringLiteral("shdzb"),
                              WireValue(), false};
    EXPECT_TRUE(call("smDjSh", PackRecord(withdraw), PackRecord(TsmDjSh_out{})).ok);
    EXPECT_TRUE(
        exCmd(17, QStringLiteral("update shdzb set yhje = 1, YINSJE = djje - 1 where lsh = '%1'")
                      .arg(kNote))
            .ok);
    EXPECT_EQ(amounts(kNote), QStringLiteral("445.5600 1.0000 444.5600 -"));
}

// Every failure of a client statement reaches the user in Chinese, by its kind, behind the
// method's error number; the engine's text goes to the log with that number.
TEST_F(ReplyTexts, EngineErrorsReachTheUserInChinese)
{
    // 99999999999999 × 12.50 = 1249999999999987.5, a line amount the columns are expected to
    // reject.
    const QString huge = QStringLiteral("99999999999999");
    // %1 is the lsh, %2 the quantity sl and %3 the amount je.
    const QString line = QStringLiteral(
        "insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('%1', 1, '螺丝', 12.50, %2, %3)");
    const QString newHeader = QStringLiteral(
        "insert into shdzb (lsh, djbh, jsr, djje, bz) values ('||L|S|H||', "
        "'||D|J|B|H||', '%1', %2, '%3')");
    // reply is compared exactly; logged is only a part of the engine's text, looked for anywhere
    // in the log.
    struct Case {
        const char* name;
        std::function<Reply()> call;
        QString reply;       // exactly
        const char* logged;  // a part of the engine's text in the log
    };
    // The cases run in order against the same note and all are refused. Replies from smExCmd carry
    // the number; the saveNew and saveChanged replies do not.
    const Case cases[] = {
        {"received amount too large",
         [&] {
             return exCmd(16, QStringLiteral("update shdzb set yisje = 99999999999999999 where "
                                             "lsh = '%1'")
                                  .arg(kNote));
         },
         QStringLiteral("201101261431") + kOverflow, "numeric"},
        {"discount too large for the column",
         [&] {
             return exCmd(17, QStringLiteral("update shdzb set yhje = 1e30, YINSJE = djje - 1e30 "
                                             "where lsh = '%1'")
                                  .arg(kNote));
         },
         QStringLiteral("201101261431") + kOverflow, "overflow"},
        {"quantity times price beyond the column",
         [&] {
             return saveNew(
                 {newHeader.arg(QStringLiteral("默认员工"), QStringLiteral("0"), QString()),
                  line.arg(QStringLiteral("||L|S|H||"), huge,
                           QStringLiteral("%1 * 12.50").arg(huge))});
         },
         kOverflow, "overflow"},
        {"note amount beyond the column",
         [&] {
             return saveChanged(kNote, {QStringLiteral("update shdzb set djje = "
                                                       "1000000000000000 where lsh = '%1'")
                                            .arg(kNote)});
         },
         kOverflow, "numeric"},
        {"text too long",
         [&] {
             // bz is given 501 characters, and the reply must be the too-long text.
             return saveChanged(kNote, {QStringLiteral("update shdzb set bz = '%1' where lsh = "
                                                       "'%2'")
                                            .arg(QString(501, QLatin1Char('x')), kNote)});
         },
         QStringLiteral("输入的文字太长，超出了允许的长度！"), "truncation"},
        {"statement the database cannot read",
         [&] {
             return saveNew(
                 {newHeader.arg(QStringLiteral("默认员工"), QStringLiteral("0"), QString()),
                  QStringLiteral("insert into shdcb (lsh, xh, spmc) values "
                                 "('||L|S|H||', 1, nonsense)")});
         },
         QStringLiteral("语句有误，数据库无法执行！"), "Column unknown"},
        {"number that is no number",
         [&] {
             return exCmd(
                 16, QStringLiteral("update shdzb set yisje = 'x7' where lsh = '%1'").arg(kNote));
         },
         QStringLiteral("201101261431输入的数据格式不正确！"), "conversion error"},
    };
    // The log grows across cases, so it is read again after each one.
    for (const Case& c : cases) {
        const Reply r = c.call();
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.reStr, c.reply) << c.name;
        EXPECT_FALSE(hasEngineEnglish(r.reStr)) << c.name;
        const QByteArray log = zn::test::readFile(data.logFile());
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    // Besides the number seen in smExCmd replies, a second number must appear in the log by the
    // end.
    const QByteArray log = zn::test::readFile(data.logFile());
    EXPECT_TRUE(log.contains("201101261431"));
    EXPECT_TRUE(log.contains("201102131138"));
    // Every case was refused, so the note still holds its original amounts.
    EXPECT_EQ(amounts(kNote), QStringLiteral("445.5600 - 445.5600 -"));
}

// Violated keys read in Chinese and keep the words the windows tell them apart by.
TEST_F(ReplyTexts, ViolatedKeysKeepTheirMarks)
{
    // The same product inserted twice breaks a key, and 'nowhere' names no category. Deleting 默认员工
    // is refused too. Each reply is a Chinese text followed by the constraint's own name in
    // brackets.
    const QString product =
        QStringLiteral("insert into spzl (id, spmc, lbbh) values ('P1', '扳手', '%1')");
    ASSERT_TRUE(exCmd(21, product.arg(QStringLiteral("00000000000000000"))).ok);
    const Reply twice = exCmd(21, product.arg(QStringLiteral("00000000000000000")));
    EXPECT_EQ(twice.reStr,
              QStringLiteral("201101261431数据库中已存在相同的记录！ [PRIMARY or UNIQUE KEY]"));
    const Reply noCategory = exCmd(
        21, QStringLiteral("insert into spzl (id, spmc, lbbh) values ('P2', '扳手', 'nowhere')"));
    EXPECT_EQ(noCategory.reStr, QStringLiteral("201101261431所引用的类别或资料不存在！ "
                                               "[FOREIGN KEY FK_SPZL_SPFL]"));
    const Reply operatorGone =
        exCmd(35, QStringLiteral("delete from ygzl where ygxm = '默认员工'"));
    EXPECT_EQ(operatorGone.reStr,
              QStringLiteral("201101261431此员工为操作员，不能被删除！ [CtrlMemberCanNotDelete]"));

    const QString header = QStringLiteral(
        "insert into shdzb (lsh, djbh, jsr, khmc) values ('||L|S|H||', '||D|J|B|H||', '%1', "
        "'%2')");
    // Each header names one value the data folder lacks: 王五 as jsr, then 无名公司 as khmc.
    EXPECT_EQ(saveNew({header.arg(QStringLiteral("王五"), QString())}).reStr,
              QStringLiteral("经手人不在员工资料中！ [FOREIGN KEY FK_SHDZB_JSR_YGZL]"));
    EXPECT_EQ(saveNew({header.arg(QStringLiteral("默认员工"), QStringLiteral("无名公司"))}).reStr,
              QStringLiteral("客户名称不在往来单位资料中！ [FOREIGN KEY FK_SHDZB_KHMC_WLDWZL]"));
    // A number typed over another note's.
    const Reply clash = saveChanged(
        kNote, {QStringLiteral("update shdzb set djbh = 'A002' where lsh = '%1'").arg(kNote)});
    // A002 already belongs to the return note, so the new djbh collides with it.
    EXPECT_EQ(clash.reStr, QStringLiteral("数据库中已存在相同的记录！ [PRIMARY or UNIQUE KEY]"));
}

// A write that waited for another transaction's change of the same note, and lost.
TEST_F(ReplyTexts, AConflictWithAnotherWriterReadsInChinese)
{
    // other changes the note in its own transaction and does not commit yet, holding the row.
    zn::db::ConnectionSettings s;
    s.database = data.path() + QStringLiteral("/") + kDb;
    zn::db::Connection other = zn::db::Connection::attach(s);
    auto open = std::make_unique<zn::db::Transaction>(other);
    zn::db::execute(*open,
                    QStringLiteral("update shdzb set yisje = 1 where lsh = '%1'").arg(kNote));
    // The monitor counts another attachment's statements with mon$state 1 whose text contains
    // 'yisje = 2'. A new read-only transaction is opened on each check so it sees the current
    // state.
    zn::db::Connection monitor = zn::db::Connection::attach(s);
    const auto waiting = [&monitor] {
        zn::db::Transaction snapshot(monitor, zn::db::TxMode::ReadOnly);
        return zn::db::query(snapshot, QStringLiteral(
                                           "select count(*) from mon$statements where "
                                           "mon$attachment_id <> current_connection and "
                                           "mon$state = 1 and mon$sql_text containing 'yisje = 2'"))
                   .value(0, 0)
                   .toInt() == 1;
    };
    bool ok = true;
    TsmExCmd_Out out;
    {
        // The server's write runs on its own thread through Serve. The main thread waits until the
        // monitor sees the write waiting, then commits the other change.
        zn::test::TestThread writing([&] {
            const TsmExCmd_in in{
                who.Id, who.YhOle, 16,
                WireValue::stringArray(
                    {QStringLiteral("update shdzb set yisje = 2 where lsh = '%1'").arg(kNote)}),
                WireValue()};
            WireValue reply = PackRecord(TsmExCmd_Out{});
            ok = methods->Serve<zn::remote::smExCmd>(PackRecord(in), reply);
            out = UnpackRecord<TsmExCmd_Out>(reply);
        });
        const bool waited = zn::test::waitUntil(waiting);
        // Committed whether or not the wait succeeded, so the writing thread can finish and join
        // can return.
        open->commit();
        ASSERT_TRUE(writing.join());
        // Checked only after join, so a failed wait never leaves the thread behind.
        ASSERT_TRUE(waited) << "the write never waited";
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.ReStr, QStringLiteral("201101261431数据正被其他用户修改，请稍后重试！"));
    EXPECT_TRUE(zn::test::readFile(data.logFile()).contains("update conflicts"));
    // yisje is 1, the value from the committed transaction; the server's 2 was not written.
    EXPECT_EQ(amounts(kNote), QStringLiteral("445.5600 - 445.5600 1.0000"));
}
