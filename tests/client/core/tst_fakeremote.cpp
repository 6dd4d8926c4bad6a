/*
 * Exercises the client data module `dm` against `FakeRemote` through the `FakeSession` fixture.
 * `init` starts a session before every test, and `cleanup` ends it. A typical test logs in,
 * registers answers for SQL statements, calls a `dm` method and then checks two things: what the
 * client received, and the call record `FakeRemote` kept. That record holds the method name, the
 * statements, `needQx`, the operator, unmatched statements, the `answered` flag and `reStr`. The
 * helpers in the anonymous namespace build the result sets and commands that are both fed to
 * `FakeRemote` and used as expected values.
 */
#include <QFile>
#include <QLabel>
#include <QTest>

#include "boxrecorder.h"
#include "fakesession.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;
using zn::rpc::WireValue;

namespace {

// These texts are both the keys registered with `answer` and the statements sent by `dmQuery`.
// They already have single blanks and none at the ends, so the recorded, normalised statements
// compare equal to them.
const QString kCount = QStringLiteral("select count(*) as jls from shdzbst");
const QString kPage =
    QStringLiteral("select lsh, djbh, ywrq, djje, sh from shdzbst order by lsh desc rows 1 to 50");

// `scale` defaults to 0. Only the `Decimal` column `djje` in `pageResult` passes a scale, 4,
// matching the four fraction digits of its value.
FieldDef field(const char* name, FieldType type, int scale = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.scale = scale;
    return f;
}

// One `Int32` column with one row. For example, `countResult(51)` makes `value(0, 0)` equal
// `QVariant(51)`, which the query test checks on the first output set.
MemDataSet countResult(int n)
{
    MemDataSet ds;
    ds.addField(field("jls", FieldType::Int32));
    ds.appendRow({n});
    return ds;
}

// The five columns follow the select list of `kPage` in order. Tests call this again for every
// comparison, so each expected value is built fresh.
MemDataSet pageResult()
{
    MemDataSet ds;
    ds.addField(field("lsh", FieldType::String));
    ds.addField(field("djbh", FieldType::String));
    ds.addField(field("ywrq", FieldType::Date));
    ds.addField(field("djje", FieldType::Decimal, 4));
    ds.addField(field("sh", FieldType::String));
    // The first row fills every column, including a decimal with 14 integer and 4 fraction digits.
    // This lets `displayText` be checked for exact round-tripping at scale 4.
    ds.appendRow({QStringLiteral("20110227093015123"), QStringLiteral("No.20110227001"),
                  QDate(2011, 2, 27),
                  QVariant::fromValue(*zn::data::Decimal::fromString(u"12345678901234.5678")),
                  QStringLiteral("张三")});
    // The second row leaves `djje` and `sh` null, so `isNull(1, 4)` can be checked after
    // transport.
    ds.appendRow({QStringLiteral("20110227093015124"), QStringLiteral("No.20110227002"),
                  QDate(2011, 2, 28), QVariant(), QVariant()});
    return ds;
}

// `Par2` defaults to empty. The write tests pass the row's `lsh` there, which is empty for the
// "execute" and "new note" rows.
TCommandInfo command(int id, const QString& par1, const QString& par2 = {})
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = par1;
    c.Par2 = par2;
    return c;
}

// Returns an empty string when the log cannot be opened, so `contains` checks then yield false
// instead of aborting the test.
QString logText()
{
    QFile f(AppInfo().LogFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Inherits `FakeSession` for `startSession` and `endSession`, which `init` and `cleanup` call
// around every test function and data row.
class TstFakeRemote : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loginHandsOutTheChosenPermissions();
    void queryBringsTypedDataSetsAndRecordsTheStatements();
    void queryFailures_data();
    void queryFailures();
    void writesAreRecordedAndAnswered_data();
    void writesAreRecordedAndAnswered();
    void refreshResultsFillTheReturnedCommand();
    void failNextRefusesOnlyTheNextCallOfItsMethod();
    void queuedCommandsReachThePollingThread();
    void statementsAreMatchedAndKeptWithBlanksNormalised_data();
    void statementsAreMatchedAndKeptWithBlanksNormalised();
};

void TstFakeRemote::init()
{
    // `QVERIFY` in `init` makes the test fail before its body runs if the session cannot start.
    QVERIFY(startSession({.operatorName = QString()}));
}

void TstFakeRemote::cleanup()
{
    endSession();
}

// Permissions must be set before `logIn`, because the login reply is what hands them to
// `CurrentUser`. The string is chosen so that `QxDjXiuGai` reads as off and `QxDjSanCu` as on.
void TstFakeRemote::loginHandsOutTheChosenPermissions()
{
    const QString qx = QStringLiteral("0100000001");
    remote->setPermissions(qx);
    QVERIFY(FakeClientHome::logIn(*dm, QStringLiteral("李四")));
    QCOMPARE(dm->ClientID(), FakeRemote::sessionId());
    QCOMPARE(CurrentUser().Name, QStringLiteral("李四"));
    QCOMPARE(CurrentUser().QuanXian, qx);
    QVERIFY(!CurrentUser().GetQuanXian(QxDjXiuGai));
    QVERIFY(CurrentUser().GetQuanXian(QxDjSanCu));
    // Exactly one call proves that login sends only `smDlYz` and carries the name given to `logIn`
    // as the operator.
    QCOMPARE(remote->calls().size(), 1);
    QCOMPARE(remote->lastCall().method, QStringLiteral("smDlYz"));
    QCOMPARE(remote->lastCall().operatorName, QStringLiteral("李四"));
}

void TstFakeRemote::queryBringsTypedDataSetsAndRecordsTheStatements()
{
    QVERIFY(FakeClientHome::logIn(*dm));
    remote->answer(kCount, countResult(51));
    remote->answer(kPage, pageResult());
    // Clears the login call, so `calls()` afterwards holds only what `dmQuery` sends.
    remote->clearCalls();

    QLabel panel;
    QList<MemDataSet> out;
    // Both statements go out in one `smGetSj` call. `out` receives one data set per statement, in
    // the order sent.
    QVERIFY(dm->dmQuery({kCount, kPage}, out, &panel, QxNone));
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0].value(0, 0), QVariant(51));
    QString difference;
    QVERIFY2(out[1].sameData(pageResult(), &difference), qPrintable(difference));
    QCOMPARE(out[1].field(3).type, FieldType::Decimal);
    QCOMPARE(out[1].displayText(0, 3), QStringLiteral("12345678901234.5678"));
    QVERIFY(out[1].isNull(1, 4));
    // The label passed as a panel keeps the fetch message after the query returns. No message box
    // is shown on success.
    QCOMPARE(panel.text(), QStringLiteral("正在取回数据。。。"));
    QVERIFY(boxes->shown.isEmpty());

    const QList<FakeRemote::Call> calls = remote->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].method, QStringLiteral("smGetSj"));
    QCOMPARE(calls[0].statements, (QStringList{kCount, kPage}));
    QCOMPARE(calls[0].needQx, std::uint8_t(QxNone));
    // `logIn` without a name records this operator name on later calls.
    QCOMPARE(calls[0].operatorName, QStringLiteral("默认员工"));
    QVERIFY(calls[0].answered);

    // The XML path answers the same results.
    QStringList xml;
    // Passes 38 as `needQx`. `lastCall` must show it unchanged, and the XML text must parse back
    // to the same data as the packet path.
    QVERIFY(dm->dmGetSj2({kPage}, xml, nullptr, 38));
    MemDataSet fromXml;
    QVERIFY(zn::data::fromXmlPacket(xml.value(0), fromXml));
    QVERIFY2(fromXml.sameData(pageResult(), &difference), qPrintable(difference));
    QCOMPARE(remote->lastCall().method, QStringLiteral("smGetSj2"));
    QCOMPARE(remote->lastCall().needQx, std::uint8_t(38));
}

// Each row has four parts: `setup` picks how `kPage` is answered, `box` is the single expected
// message, `logged` says whether the error number reaches the log, and `unmatched` lists
// statements `FakeRemote` had no answer for. Refusals and missing answers show "数据库查询失败！" with the
// reason and log nothing. Packets that arrive but do not read all show the same fixed error text
// and are logged.
void TstFakeRemote::queryFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QStringList>("unmatched");

    const QString broken = QStringLiteral("出现意外错误！错误号为：201101251618");
    QTest::newRow("refused") << "refuse" << QStringLiteral("数据库查询失败！没有权限") << false
                             << QStringList();
    // With no answer registered for `kPage`, the reason in the box is `FakeRemote`'s own message
    // ending with the statement.
    QTest::newRow("no result for a statement")
        << "unmatched" << QStringLiteral("数据库查询失败！FakeRemote has no result for: ") + kPage
        << false << QStringList{kPage};
    QTest::newRow("packet that does not read") << "garbage" << broken << true << QStringList();
    QTest::newRow("text where a packet belongs") << "text" << broken << true << QStringList();
    QTest::newRow("empty packet") << "empty" << broken << true << QStringList();
}

void TstFakeRemote::queryFailures()
{
    QFETCH(QString, setup);
    QFETCH(QString, box);
    QFETCH(bool, logged);
    QFETCH(QStringList, unmatched);

    QVERIFY(FakeClientHome::logIn(*dm));
    // `kCount` is always answered, so every failure comes from the second statement. This is why a
    // logged failure must name the second result.
    remote->answer(kCount, countResult(1));
    if (setup == u"refuse") {
        remote->answer(kPage, pageResult());
        remote->failNext(QStringLiteral("没有权限"), QStringLiteral("smGetSj"));
    } else if (setup == u"garbage") {
        remote->answerPacket(kPage,
                             WireValue::fromPacket(QByteArrayLiteral("ZBP1 but nothing after")));
    } else if (setup == u"text") {
        remote->answerPacket(kPage, WireValue(QStringLiteral("<DATAPACKET/>")));
    } else if (setup == u"empty") {
        // An empty `WireValue` is sent where a packet is expected.
        remote->answerPacket(kPage, WireValue());
    }

    // `out` starts non-empty, so the check after the failed query proves that a failure clears it
    // rather than leaving stale sets.
    QList<MemDataSet> out{countResult(7)};
    QVERIFY(!dm->dmQuery({kCount, kPage}, out, nullptr, QxNone));
    QVERIFY(out.isEmpty());
    QCOMPARE(boxes->texts(), QStringList{box});
    QCOMPARE(logText().contains(QStringLiteral("201101251618")), logged);
    if (logged)  // the log names the result that did not read
        QVERIFY2(logText().contains(QStringLiteral("第2个查询结果")), qPrintable(logText()));
    QCOMPARE(remote->lastCall().unmatched, unmatched);
    // Even when the query fails, both statements are recorded as sent.
    QCOMPARE(remote->lastCall().statements, (QStringList{kCount, kPage}));
}

// Columns: `op` picks the `dm` method, `method` is the name `FakeRemote` must record, `needQx` is
// passed through, and `statements`, `lsh`, `table` and `flag` must reappear in the record. Only
// the audit row passes `flag` true. The audit, void and delete rows send no statements. The update
// text keeps a doubled apostrophe, which must be recorded as sent.
void TstFakeRemote::writesAreRecordedAndAnswered_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("needQx");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("lsh");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("flag");

    const QString lsh = QStringLiteral("20110227093015123");
    const QStringList save{QStringLiteral("insert into shdzb (lsh) values ('||L|S|H||')"),
                           QStringLiteral("insert into shdcb (lsh, xh) values ('||L|S|H||', 1)")};
    const QStringList update{QStringLiteral("update shdzb set bz = 'a''b' where lsh = '") + lsh +
                             QLatin1Char('\'')};
    // clang-format off
    QTest::newRow("execute")     << "dmExcSql" << "smExCmd"  << 3  << update << ""  << ""        << false;
    QTest::newRow("new note")    << "dmDjbcA"  << "smDjbcA"  << 8  << save   << ""  << "shdzbst" << false;
    QTest::newRow("change note") << "dmDjBcU"  << "smDjbcU"  << 9  << update << lsh << "shdzbst" << false;
    QTest::newRow("audit")       << "dmDjsh"   << "smDjSh"   << 11 << QStringList() << lsh << "shdzb" << true;
    QTest::newRow("void")        << "dmDjZfHf" << "smDjZfHf" << 14 << QStringList() << lsh << "shdzb" << false;
    QTest::newRow("delete")      << "dmDjSc"   << "smDjSc"   << 10 << QStringList() << lsh << "shdzb" << false;
    // clang-format on
}

void TstFakeRemote::writesAreRecordedAndAnswered()
{
    QFETCH(QString, op);
    QFETCH(QString, method);
    QFETCH(int, needQx);
    QFETCH(QStringList, statements);
    QFETCH(QString, lsh);
    QFETCH(QString, table);
    QFETCH(bool, flag);

    QVERIFY(FakeClientHome::logIn(*dm));
    // The column is an `int`, but the `dm` methods take a `std::uint8_t`. Every row's value (3 to
    // 14) fits.
    const auto qx = static_cast<std::uint8_t>(needQx);
    const TCommandInfo cmd = command(1135, QStringLiteral("shdzbst"), lsh);
    QString reStr;
    QString newLsh;
    bool ok = false;
    // If `op` matches no branch, `ok` stays false and the `QVERIFY` below fails the row.
    if (op == u"dmExcSql")
        ok = dm->dmExcSql(statements, {}, reStr, nullptr, cmd, qx);
    else if (op == u"dmDjbcA")
        ok = dm->dmDjbcA(statements, {}, newLsh, reStr, table, nullptr, cmd, qx);
    else if (op == u"dmDjBcU")
        ok = dm->dmDjBcU(statements, {}, reStr, lsh, table, nullptr, cmd, qx);
    else if (op == u"dmDjsh")
        ok = dm->dmDjsh(qx, reStr, {}, nullptr, flag, cmd, table, lsh);
    else if (op == u"dmDjZfHf")
        ok = dm->dmDjZfHf(qx, reStr, {}, nullptr, flag, cmd, table, lsh);
    else if (op == u"dmDjSc")
        ok = dm->dmDjSc(qx, reStr, nullptr, cmd, table, lsh);
    QVERIFY(ok);
    QCOMPARE(reStr, QString());
    // Only `dmDjbcA` fills `newLsh`, with `FakeRemote::defaultLsh()`. For every other row it must
    // stay empty.
    QCOMPARE(newLsh, op == u"dmDjbcA" ? FakeRemote::defaultLsh() : QString());

    const FakeRemote::Call call = remote->lastCall();
    QCOMPARE(call.method, method);
    QCOMPARE(call.statements, statements);
    // Every call here passes `{}` as the refresh statements, so nothing is recorded as to be
    // opened.
    QVERIFY(call.openStatements.isEmpty());
    QCOMPARE(int(call.needQx), needQx);
    QCOMPARE(call.lsh, lsh);
    QCOMPARE(call.table, table);
    QCOMPARE(call.flag, flag);
    QCOMPARE(call.cmd.MessageID, 1135);
    QCOMPARE(call.cmd.Par2.toString(), lsh);
    QVERIFY(call.answered);

    // The command of the reply is queued here, as after a real write.
    TCommandInfo queued;
    // The reply's command ends up in the client's command list with the `MessageID` and `Par1`
    // passed in.
    QVERIFY(commands().GetFirstCommand(queued));
    QCOMPARE(queued.MessageID, 1135);
    QCOMPARE(queued.Par1.toString(), QStringLiteral("shdzbst"));
}

void TstFakeRemote::refreshResultsFillTheReturnedCommand()
{
    QVERIFY(FakeClientHome::logIn(*dm));
    const QString reread = QStringLiteral("select * from shdzbst where lsh = '||L|S|H||'");
    // A predicate answer matches any statement starting with the given text. It therefore matches
    // the re-read that still holds the `'||L|S|H||'` marker.
    remote->answer([](const QString& sql) { return sql.startsWith(u"select * from shdzbst"); },
                   pageResult());
    QString lsh;
    QString reStr;
    QVERIFY(dm->dmDjbcA({QStringLiteral("insert into shdzb (lsh) values ('||L|S|H||')")}, {reread},
                        lsh, reStr, QStringLiteral("shdzbst"), nullptr,
                        command(1134, QStringLiteral("shdzbst")), 8));
    // The second argument of `dmDjbcA` is recorded as `openStatements`, not as `statements`.
    QCOMPARE(remote->lastCall().openStatements, QStringList{reread});
    TCommandInfo cmd;
    // `TakeFirstCommand` removes the command, so the next take in this test sees the command
    // queued by `dmExcSql`.
    QVERIFY(commands().TakeFirstCommand(cmd));
    QCOMPARE(cmd.MessageID, 1134);
    MemDataSet row;
    // The returned command carries the re-read result as an XML packet in its first `NeiRon`
    // entry.
    QVERIFY(zn::data::fromXmlPacket(cmd.NeiRon.at(0).toString(), row));
    QVERIFY(row.sameData(pageResult()));

    // A refresh statement without a result: command -1, as when the server's re-read fails.
    QVERIFY(dm->dmExcSql({QStringLiteral("update xtsz set gsm = 'x'")},
                         {QStringLiteral("select * from xtsz")}, reStr, nullptr,
                         command(1138, QString()), 3));
    // The write still succeeds, but the queued command has `MessageID` -1. The unanswered refresh
    // statement is listed in `unmatched`.
    QVERIFY(commands().TakeFirstCommand(cmd));
    QCOMPARE(cmd.MessageID, -1);
    QCOMPARE(remote->lastCall().unmatched, QStringList{QStringLiteral("select * from xtsz")});
}

void TstFakeRemote::failNextRefusesOnlyTheNextCallOfItsMethod()
{
    QVERIFY(FakeClientHome::logIn(*dm));
    remote->answer(kCount, countResult(0));
    // Only the next `smDjSc` call is refused. The `smGetSj` query that follows is answered
    // normally, which shows the refusal is keyed to its method.
    remote->failNext(QStringLiteral("此单据不存在！"), QStringLiteral("smDjSc"));
    QList<MemDataSet> out;
    QVERIFY(dm->dmQuery({kCount}, out, nullptr, QxNone));

    const TCommandInfo cmd = command(1136, QStringLiteral("shdzbst"), QStringLiteral("1"));
    QString reStr;
    // The refused call returns false, puts the given text into `reStr`, queues no command, and is
    // recorded unanswered with that same text.
    QVERIFY(!dm->dmDjSc(10, reStr, nullptr, cmd, QStringLiteral("shdzb"), QStringLiteral("1")));
    QCOMPARE(reStr, QStringLiteral("此单据不存在！"));
    QCOMPARE(commands().GetCmdCount(), 0);
    QVERIFY(!remote->lastCall().answered);
    QCOMPARE(remote->lastCall().reStr, reStr);

    // The second delete succeeds, and both attempts appear in `callsOf("smDjSc")`.
    QVERIFY(dm->dmDjSc(10, reStr, nullptr, cmd, QStringLiteral("shdzb"), QStringLiteral("1")));
    QCOMPARE(remote->callsOf(QStringLiteral("smDjSc")).size(), 2);
}

void TstFakeRemote::queuedCommandsReachThePollingThread()
{
    // A 10 ms poll interval lets `QTRY_COMPARE`, which retries until its default timeout, see the
    // queued command quickly.
    dm->Bus().SetPollIntervalMs(10);
    QVERIFY(FakeClientHome::logIn(*dm));
    remote->queueCommand(command(1140, QStringLiteral("默认员工"), QStringLiteral("01")));
    QTRY_COMPARE(commands().GetCmdCount(), 1);
    TCommandInfo cmd;
    QVERIFY(commands().GetFirstCommand(cmd));
    QCOMPARE(cmd.Par2.toString(), QStringLiteral("01"));
    // Polling is not recorded: only the login is.
    QCOMPARE(remote->calls().size(), 1);
}

// Each row pairs a sent statement with its normalised form. Blanks outside quotes collapse to one
// and are trimmed at the ends. Text inside single or double quotes keeps its blanks. A doubled
// apostrophe stays inside the string, and an apostrophe inside double quotes does not open a
// string.
void TstFakeRemote::statementsAreMatchedAndKeptWithBlanksNormalised_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("kept");

    QTest::newRow("runs of blanks become one, none at the ends") << "  select  a,\tb\n  from  t "
                                                                 << "select a, b from t";
    QTest::newRow("quoted text keeps its blanks")
        << "select * from t where  x = 'a  b'  and y = ' '"
        << "select * from t where x = 'a  b' and y = ' '";
    QTest::newRow("doubled apostrophes stay in the string")
        << "select * from t where  x = 'it''s   ok'   and  y = 1"
        << "select * from t where x = 'it''s   ok' and y = 1";
    QTest::newRow("quoted names keep theirs") << "select \"A  B\",  \"it's  x\"  from  t"
                                              << "select \"A  B\", \"it's  x\" from t";
}

void TstFakeRemote::statementsAreMatchedAndKeptWithBlanksNormalised()
{
    QFETCH(QString, sent);
    QFETCH(QString, kept);
    QCOMPARE(FakeRemote::normalSql(sent), kept);

    QVERIFY(FakeClientHome::logIn(*dm));
    // The answer is registered under the unnormalised text. Sending both forms then shows that
    // matching compares normalised statements.
    remote->answer(sent, countResult(3));
    remote->clearCalls();
    QList<MemDataSet> out;
    QVERIFY(dm->dmQuery({sent, kept}, out, nullptr, QxNone));
    QCOMPARE(out.size(), 2);
    // Both statements are recorded in normalised form, and neither is unmatched.
    QCOMPARE(remote->lastCall().statements, (QStringList{kept, kept}));
    QVERIFY(remote->lastCall().unmatched.isEmpty());
}

QTEST_MAIN(TstFakeRemote)
#include "tst_fakeremote.moc"
