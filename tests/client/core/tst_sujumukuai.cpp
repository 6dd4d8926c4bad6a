/*
 * Tests the client data module (TDm1) against a real server started for each test. It covers each
 * remote operation's success, refusal and exception paths, the server settings dialog that appears
 * when a connection fails, the login session and its polling thread, command relay between
 * clients, dispatch to open forms, and loading system and application settings. init builds the
 * server, a client home on its port, a message box recorder and the module, in that order, and
 * cleanup destroys them in reverse. The runners table calls each module method as a form would,
 * and operations() compares every outcome with one row of data.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "client/core/appinfo.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/frmfuwuqipeizhi.h"
#include "client/core/getcmdthread.h"
#include "client/core/sujumukuai.h"
#include "clientfixture.h"
#include "platform/dataset/datapacket.h"
#include "remotelogin.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"
#include "shared/remotemethods.h"
#include "shared/sccanshulei.h"

using namespace zn::client;

using namespace zn::test;
using zn::rpc::WireValue;

namespace {

// Connection password used by OtherClient and its polling thread. setAppInfoReadsTheServerSettings
// checks that ConnectionPassword() has the same default, so both sides agree.
const QString kRpcPassword = QStringLiteral("57396148");
const QString kLoopback = QStringLiteral("127.0.0.1");
// Upper bound in milliseconds for every QTRY wait on polling threads and network round trips.
constexpr int kPatience = 15000;

// A form that keeps the numbers of the commands it was given.
class RecordingForm : public TFrmBase {
public:
    // Keeps only the MessageID, so tests compare the order and count of delivered commands.
    // Dispatch tests show that a form receives commands without any registration here.
    void ExecuteCmd(const TCommandInfo& Cmd) override { got << Cmd.MessageID; }
    QList<int> got;
};

// Both parameters default to empty, so command(id) is enough for tests that check only the id.
TCommandInfo command(int id, const QString& par1 = {}, const QString& par2 = {})
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = par1;
    c.Par2 = par2;
    return c;
}

bool logIn(TDm1& dm)
{
    QString reStr;
    // Logs in as the default employee with the hash of an empty password and no progress label.
    // reStr is discarded and only the module's boolean result is returned.
    return dm.dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr);
}

// A port nobody listens on.
quint16 deadPort()
{
    // Listening on port 0 lets the system choose a free port. The probe closes when it goes out of
    // scope, so nothing listens on the returned port and connecting to it fails.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Another logged-in client, talking to the server directly, with a polling thread of its own.
class OtherClient {
public:
    explicit OtherClient(quint16 port) : m_port(port)
    {
        // The && skips the login when connecting fails. loggedIn is true only when both steps
        // succeed.
        loggedIn = rpc.connectToServer(kLoopback, port, kRpcPassword) &&
                   logInAsDefaultEmployee(rpc, kShopFolder, &who);
    }
    bool startPolling()
    {
        // The polling thread uses this client's own session id (who.Id) and a 20 ms interval, so
        // relayed commands show up in cmds quickly. It shares the running and stop flags owned by
        // this object.
        TCmdThreadSettings s;
        s.Host = kLoopback;
        s.Port = m_port;
        s.Password = kRpcPassword;
        s.ClientID = who.Id;
        s.PollIntervalMs = 20;
        thread = std::make_unique<TGetCmdThread>(s, cmds, running, stop);
        return thread->StartConnected();
    }
    // A change with no statements that relays cmd to the other sessions.
    bool send(const TCommandInfo& cmd)
    {
        // The request carries an empty statement array and no permission requirement. The command
        // to relay travels inside the output struct passed with the call.
        const TsmExCmd_in in{who.Id, who.YhOle, QxNone, WireValue::stringArray({}),
                             WireValue::fromInt32(0)};
        using zn::remote::smExCmd;
        const auto r = rpc.call(zn::remote::Qualified<smExCmd>(),
                                zn::remote::CallParams<smExCmd>(in, TsmExCmd_Out{{}, cmd}));
        // True only when the call itself succeeded and the server answered true.
        return r.ok && r.result.toBool();
    }

    zn::rpc::RpcClient rpc;
    TsmDlYz_Out who;
    bool loggedIn = false;
    TCommandList cmds;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::unique_ptr<TGetCmdThread> thread;

private:
    quint16 m_port;
};

// A header row and one detail line that share the same lsh token. The dmDjbcA runner's check
// statement uses that token too.
QStringList newNote()
{
    return {QStringLiteral("insert into shdzb (lsh, djbh, jsr, ywrq, czy, djje, bz) values "
                           "('||L|S|H||', '||D|J|B|H||', '默认员工', '2011-2-27', '默认员工', 30, "
                           "'')"),
            QStringLiteral("insert into shdcb (lsh, xh, spmc, dj, sl, je) values "
                           "('||L|S|H||', 1, '螺丝', 1.5, 4, 6)")};
}

// The runners preset reStr to a known text so a row can check whether an operation leaves reStr
// untouched. "execute ok" expects exactly that preset text back.
struct OpResult {
    bool ok = false;
    QString reStr;
    QString text;
};

using OpRunner = std::function<OpResult(TDm1&, bool good, QLabel*)>;

// A 17-digit number with no matching note in the test data. Change, audit and void are refused
// with the not-found message, while delete still succeeds.
const QString kMissingLsh = QStringLiteral("20110227000000000");

// Each operation called as a form would; good picks arguments the server accepts.
const QHash<QString, OpRunner>& runners()
{
    // Built once on first use. Its keys are the op names used in operations_data.
    static const QHash<QString, OpRunner> table{
        {"dmGetUserNameList",
         [](TDm1& dm, bool good, QLabel* p) {
             // The bad case points the account set at a folder that does not exist. The list call
             // then fails with empty text and no box.
             if (!good)
                 ZtInfo().DirName = QStringLiteral("nosuch");
             OpResult r;
             r.ok = dm.dmGetUserNameList(r.text, p);
             return r;
         }},
        {"dmDenLuYanZen",
         [](TDm1& dm, bool good, QLabel* p) {
             OpResult r;
             // A wrong password produces the "用户密码错误！" refusal in reStr.
             const QString pass = Md5Hex(good ? QString() : QStringLiteral("wrong"));
             r.ok = dm.dmDenLuYanZen(kDefaultEmployee, pass, r.reStr, p);
             return r;
         }},
        {"dmGetSj2",
         [](TDm1& dm, bool good, QLabel* p) {
             OpResult r;
             QStringList out;
             // The bad case queries a table that does not exist. The "refused" rows expect the
             // database failure box.
             const QString sql = good ? QStringLiteral("select ygxm from ygzl")
                                      : QStringLiteral("select * from no_such_table");
             r.ok = dm.dmGetSj2({sql}, out, p, QxNone);
             // Rows are joined with '|' so one pattern can check the whole result.
             r.text = out.join(QLatin1Char('|'));
             return r;
         }},
        {"dmGetSj1",
         [](TDm1& dm, bool, QLabel* p) {
             OpResult r;
             QList<QByteArray> out;
             r.ok = dm.dmGetSj1({QStringLiteral("select ygxm from ygzl")}, out, p, QxNone);
             // Only the number of returned packets is recorded: 1 when the call succeeds, 0 after
             // an exception.
             r.text = QString::number(out.size());
             return r;
         }},
        {"dmQuery",
         [](TDm1& dm, bool good, QLabel* p) {
             OpResult r;
             QList<zn::data::MemDataSet> out;
             const QString sql = good ? QStringLiteral("select ygxm from ygzl")
                                      : QStringLiteral("select * from no_such_table");
             // Two statements give one dataset each. For each one, text records "rows:first
             // cell;". The ok row expects "1:1;1:默认员工;", meaning a count of one employee and then
             // that employee's name.
             r.ok = dm.dmQuery({QStringLiteral("select count(*) as jls from ygzl"), sql}, out, p,
                               QxNone);
             for (const zn::data::MemDataSet& ds : out)
                 r.text += QString::number(ds.rowCount()) + QLatin1Char(':') +
                           ds.value(0, 0).toString() + QLatin1Char(';');
             return r;
         }},
        {"dmExcSql",
         [](TDm1& dm, bool good, QLabel* p) {
             OpResult r{false, QStringLiteral("旧的"), {}};
             const QString sql = good ? QStringLiteral("update xtsz set gsm = 'x'")
                                      : QStringLiteral("update no_such_table set a = 1");
             r.ok = dm.dmExcSql({sql}, {QStringLiteral("select * from xtsz")}, r.reStr, p,
                                command(1138), 3);
             return r;
         }},
        {"dmDjbcA",
         [](TDm1& dm, bool good, QLabel* p) {
             OpResult r{false, QStringLiteral("旧的"), {}};
             const QStringList sql =
                 good ? newNote()
                      : QStringList{QStringLiteral("insert into shdzb (nix) values (1)")};
             // r.text receives the new note's lsh. The ok row expects 17 digits there, and the
             // refused and exception rows expect it to stay empty.
             r.ok = dm.dmDjbcA(
                 sql, {QStringLiteral("select lsh from shdzb where lsh = '||L|S|H||'")}, r.text,
                 r.reStr, QStringLiteral("shdzbst"), p, command(1134, QStringLiteral("shdzb")), 8);
             return r;
         }},
        {"dmDjBcU",
         [](TDm1& dm, bool, QLabel* p) {
             OpResult r{false, QStringLiteral("旧的"), {}};
             r.ok = dm.dmDjBcU({QStringLiteral("update shdzb set bz = 'a' where lsh = '") +
                                kMissingLsh + QLatin1Char('\'')},
                               {}, r.reStr, kMissingLsh, QStringLiteral("shdzb"), p,
                               command(1135, QStringLiteral("shdzb")), 9);
             return r;
         }},
        {"dmDjsh",
         [](TDm1& dm, bool, QLabel* p) {
             OpResult r;
             r.ok = dm.dmDjsh(11, r.reStr, {}, p, true, command(1135, QStringLiteral("shdzb")),
                              QStringLiteral("shdzb"), kMissingLsh);
             return r;
         }},
        {"dmDjZfHf",
         [](TDm1& dm, bool, QLabel* p) {
             OpResult r;
             r.ok = dm.dmDjZfHf(14, r.reStr, {}, p, false, command(1135, QStringLiteral("shdzb")),
                                QStringLiteral("shdzb"), kMissingLsh);
             return r;
         }},
        {"dmDjSc",
         [](TDm1& dm, bool, QLabel* p) {
             OpResult r;
             r.ok = dm.dmDjSc(10, r.reStr, p, command(1136, QStringLiteral("shdzb"), kMissingLsh),
                              QStringLiteral("shdzb"), kMissingLsh);
             return r;
         }},
        {"dmGetNewBianHao",
         [](TDm1& dm, bool, QLabel* p) {
             OpResult r;
             // This method returns its number directly, so success is taken to mean a non-empty
             // result.
             r.text = dm.dmGetNewBianHao(QStringLiteral("shdzbst"), p);
             r.ok = !r.text.isEmpty();
             return r;
         }},
    };
    return table;
}

}  // namespace

class TstSuJuMuKuai : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void operations_data();
    void operations();
    void missingPermissionIsShownAsARefusal_data();
    void missingPermissionIsShownAsARefusal();

    void accountSetListGoesThroughTheSettingsDialog();
    void cancellingTheSettingsDialogFailsTheAccountSetList();
    void serverDownShowsTheBoxThenTheSettingsDialog();
    void confirmingTheSettingsDialogRetries();
    void failedConnectShowsTheSettingsDialogAgain();

    void loginStartsTheSession();
    void writeQueuesOneCommandHereAndOneOnTheOtherClient();
    void permissionChangeForTheCurrentOperatorAppliesAtDispatch();
    void settingsCommandReloadsTheSystemSettings();
    void noCommandFromAReplyStillReachesTheForms();
    void pollingReconnectsAfterAServerRestart();
    void callsKeepTheirConnectionAndReplaceADroppedOne();
    void lostServerReportsMessage1129();
    void stopEndsThePollingThreadPromptly();

    void dispatchAppliesTheQueueInOrderWithinTheBudget();
    void dispatchAppliesAtLeastOneCommandPerTick();
    void timerReachesEveryOpenForm();

    void getXtszDefaultsOnAnEmptyTable();
    void getXtszReadsTheRow();
    void setAppInfoReadsTheServerSettings();

private:
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
};

void TstSuJuMuKuai::init()
{
    // QVERIFY inside init fails the current test before it runs if the server did not start.
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    home = std::make_unique<ClientHome>(server->port());
    boxes = std::make_unique<BoxRecorder>();
    dm = std::make_unique<TDm1>();
}

void TstSuJuMuKuai::cleanup()
{
    // Teardown runs in reverse order of creation, so the module goes first while the server is
    // still up.
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

void TstSuJuMuKuai::operations_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("faulty");  // the server's method fails
    QTest::addColumn<bool>("login");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reStr");  // pattern; empty: not looked at
    QTest::addColumn<QString>("text");   // pattern; empty: not looked at
    QTest::addColumn<QString>("box");
    // The number the client logs. 0 means nothing may be logged.
    QTest::addColumn<qint64>("logged");
    // Commands left in the module's own queue after the call.
    QTest::addColumn<int>("queued");

    // Expected progress label texts, one for each kind of call.
    const QString list = QStringLiteral("正在取回用户列表。。。");
    const QString check = QStringLiteral("正在验证用户。。。");
    const QString fetch = QStringLiteral("正在取回数据。。。");
    const QString exec = QStringLiteral("正在执行操作。。。");
    // Anchored patterns that must match reStr exactly.
    const QString missing = QStringLiteral("^此单据不存在！$");
    const QString abnormal = QStringLiteral("^操作出现异常！$");
    const QString unexpected = QStringLiteral("出现意外错误！错误号为：");
    // An empty value: the field is skipped, or, in the box column, no box is expected.
    const QString none;

    // clang-format off
    QTest::newRow("user list ok")         << "dmGetUserNameList" << false << false << true  << list  << true  << none << "默认员工" << none << 0LL << 0;
    QTest::newRow("user list refused")    << "dmGetUserNameList" << false << false << false << list  << false << none << "^$" << none << 0LL << 0;
    QTest::newRow("user list exception")  << "dmGetUserNameList" << true  << false << true  << list  << false << none << "^$" << none << 201101251541LL << 0;
    QTest::newRow("login ok")             << "dmDenLuYanZen"     << false << false << true  << check << true  << "^$" << none << none << 0LL << 0;
    QTest::newRow("login refused")        << "dmDenLuYanZen"     << false << false << false << check << false << "^用户密码错误！$" << none << none << 0LL << 0;
    QTest::newRow("login exception")      << "dmDenLuYanZen"     << true  << false << true  << check << false << "^$" << none << none << 201101251618LL << 0;
    QTest::newRow("query ok")             << "dmGetSj2"          << false << true  << true  << fetch << true  << none << "默认员工" << none << 0LL << 0;
    // A refused query shows the database failure box but logs nothing.
    QTest::newRow("query refused")        << "dmGetSj2"          << false << true  << false << fetch << false << none << "^$" << "数据库查询失败！201101261431数据库查询失败！" << 0LL << 0;
    // Exception rows run against the faulting server without logging in. Fetching calls both log
    // the number and show it in the unexpected error box.
    QTest::newRow("query exception")      << "dmGetSj2"          << true  << false << true  << fetch << false << none << "^$" << unexpected + "201102221436" << 201102221436LL << 0;
    QTest::newRow("binary query ok")      << "dmGetSj1"          << false << true  << true  << fetch << true  << none << "^1$" << none << 0LL << 0;
    QTest::newRow("binary query exception") << "dmGetSj1"        << true  << false << true  << fetch << false << none << "^0$" << unexpected + "201101251618" << 201101251618LL << 0;
    QTest::newRow("datasets ok")          << "dmQuery"           << false << true  << true  << fetch << true  << none << "^1:1;1:默认员工;$" << none << 0LL << 0;
    QTest::newRow("datasets refused")     << "dmQuery"           << false << true  << false << fetch << false << none << "^$" << "数据库查询失败！201101261431数据库查询失败！" << 0LL << 0;
    QTest::newRow("datasets exception")   << "dmQuery"           << true  << false << true  << fetch << false << none << "^$" << unexpected + "201101251618" << 201101251618LL << 0;
    QTest::newRow("execute ok")           << "dmExcSql"          << false << true  << true  << exec  << true  << "^旧的$" << none << none << 0LL << 1;
    // A refused write puts its error text in reStr and queues nothing.
    QTest::newRow("execute refused")      << "dmExcSql"          << false << true  << false << exec  << false << "^201101261431." << none << none << 0LL << 0;
    // A write that hits an exception logs its number but shows no box and leaves reStr empty.
    QTest::newRow("execute exception")    << "dmExcSql"          << true  << false << true  << exec  << false << "^$" << none << none << 201101251618LL << 0;
    // A saved note returns a 17-digit lsh and queues one command.
    QTest::newRow("new note ok")          << "dmDjbcA"           << false << true  << true  << exec  << true  << none << "^\\d{17}$" << none << 0LL << 1;
    QTest::newRow("new note refused")     << "dmDjbcA"           << false << true  << false << exec  << false << "\\S" << "^$" << none << 0LL << 0;
    QTest::newRow("new note exception")   << "dmDjbcA"           << true  << false << true  << exec  << false << "^$" << "^$" << none << 201102131149LL << 0;
    // Even when logged in, a note that is missing is refused with the not-found text.
    QTest::newRow("change note refused")  << "dmDjBcU"           << false << true  << true  << exec  << false << missing << none << none << 0LL << 0;
    QTest::newRow("change note exception") << "dmDjBcU"          << true  << false << true  << exec  << false << "^$" << none << none << 201102131149LL << 0;
    QTest::newRow("audit refused")        << "dmDjsh"            << false << true  << true  << exec  << false << missing << none << none << 0LL << 0;
    // For audit, void and delete, an exception sets reStr to "操作出现异常！" instead of leaving it
    // empty.
    QTest::newRow("audit exception")      << "dmDjsh"            << true  << false << true  << exec  << false << abnormal << none << none << 201102131149LL << 0;
    QTest::newRow("void refused")         << "dmDjZfHf"          << false << true  << true  << exec  << false << missing << none << none << 0LL << 0;
    QTest::newRow("void exception")       << "dmDjZfHf"          << true  << false << true  << exec  << false << abnormal << none << none << 201102131149LL << 0;
    // Deleting a missing note is still reported as success and queues one command.
    QTest::newRow("delete ok")            << "dmDjSc"            << false << true  << true  << exec  << true  << "^$" << none << none << 0LL << 1;
    QTest::newRow("delete exception")     << "dmDjSc"            << true  << false << true  << exec  << false << abnormal << none << none << 201102131149LL << 0;
    QTest::newRow("number ok")            << "dmGetNewBianHao"   << false << true  << true  << fetch << true  << none << "^No\\." << none << 0LL << 0;
    // Without a session the server answers only the calls that log in.
    QTest::newRow("number refused")       << "dmGetNewBianHao"   << false << false << true  << fetch << false << none << "^$" << unexpected + "201101251618" << 201101251618LL << 0;
    QTest::newRow("number exception")     << "dmGetNewBianHao"   << true  << false << true  << fetch << false << none << "^$" << unexpected + "201101251618" << 201101251618LL << 0;
    // clang-format on
}

void TstSuJuMuKuai::operations()
{
    QFETCH(QString, op);
    QFETCH(bool, faulty);
    QFETCH(bool, login);
    QFETCH(bool, good);
    QFETCH(QString, progress);
    QFETCH(bool, ok);
    QFETCH(QString, reStr);
    QFETCH(QString, text);
    QFETCH(QString, box);
    QFETCH(qint64, logged);
    QFETCH(int, queued);

    // The faulting server is created for every row but is used only when faulty redirects the port
    // to it.
    FaultingServer faults;
    if (login)
        QVERIFY(logIn(*dm));
    if (faulty)
        AppInfo().SuJuFuWuDuanKou = faults.port();
    QLabel panel;
    // Each runner may change global settings before it calls the module; the "refused" user list
    // row does this.
    const OpResult r = runners().value(op)(*dm, good, &panel);

    QCOMPARE(r.ok, ok);
    // Patterns apply only when given, which lets a row ignore a field that the operation does not
    // set.
    if (!reStr.isEmpty())
        QVERIFY2(QRegularExpression(reStr).match(r.reStr).hasMatch(), qPrintable(r.reStr));
    if (!text.isEmpty())
        QVERIFY2(QRegularExpression(text).match(r.text).hasMatch(), qPrintable(r.text.left(200)));
    // The progress text stays on the label after the call, whether it succeeded or failed.
    QCOMPARE(panel.text(), progress);
    QCOMPARE(boxes->texts(), box.isEmpty() ? QStringList() : QStringList{box});
    // Each row expects at most one logged number.
    QCOMPARE(ClientHome::loggedNumbers(), logged ? QList<qint64>{logged} : QList<qint64>());
    QCOMPARE(dm->Bus().Queue().GetCmdCount(), queued);
}

void TstSuJuMuKuai::missingPermissionIsShownAsARefusal_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("dmGetSj2") << "dmGetSj2";
    QTest::newRow("dmGetSj1") << "dmGetSj1";
    QTest::newRow("dmQuery") << "dmQuery";
}

void TstSuJuMuKuai::missingPermissionIsShownAsARefusal()
{
    QFETCH(QString, op);
    // Everything up to position 3; 操作员管理 (4) is missing.
    server->data.addOperator(kShopFolder, QStringLiteral("王五"), QStringLiteral("pw"),
                             QStringLiteral("111"));
    QString reStr;
    QVERIFY2(
        dm->dmDenLuYanZen(QStringLiteral("王五"), Md5Hex(QStringLiteral("pw")), reStr, nullptr),
        qPrintable(reStr));
    // Each variant demands the QxCaoZuoYuan permission, which this operator lacks. The call fails
    // with the permission box and logs nothing.
    const QStringList sql{QStringLiteral("select ygxm from ygzl where kdl = 1")};
    bool ok = true;
    if (op == QLatin1String("dmGetSj2")) {
        QStringList out;
        ok = dm->dmGetSj2(sql, out, nullptr, QxCaoZuoYuan);
    } else if (op == QLatin1String("dmGetSj1")) {
        QList<QByteArray> out;
        ok = dm->dmGetSj1(sql, out, nullptr, QxCaoZuoYuan);
    } else {
        QList<zn::data::MemDataSet> out;
        ok = dm->dmQuery(sql, out, nullptr, QxCaoZuoYuan);
    }
    QVERIFY(!ok);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("当前用户没有“操作员管理”权限！")});
    QVERIFY(ClientHome::loggedNumbers().isEmpty());
}

void TstSuJuMuKuai::accountSetListGoesThroughTheSettingsDialog()
{
    // With no host set, this test expects dmGetZtList to go through the settings dialog.
    AppInfo().HostName.clear();
    // The handler runs when the dialog becomes modal. It fills in the host and the live port and
    // confirms.
    whenModal<TfrmFuWuQiPeiZhi>([this](TfrmFuWuQiPeiZhi* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edt1"))->setText(kLoopback);
        d->findChild<QLineEdit*>(QStringLiteral("EdtSuJuFuWu"))
            ->setText(QString::number(server->port()));
        d->findChild<QPushButton*>(QStringLiteral("btn1"))->click();
    });
    QLabel panel;
    QString xml;
    QVERIFY(dm->dmGetZtList(xml, &panel));
    zn::data::MemDataSet ds;
    QVERIFY(zn::data::fromXmlPacket(xml, ds));
    QCOMPARE(ds.rowCount(), 1);
    QCOMPARE(ds.value(0, ds.fieldIndex(QStringLiteral("ztm"))).toString(), kShopName);
    QCOMPARE(panel.text(), QStringLiteral("正在取回列表。。。"));
    QVERIFY(boxes->shown.isEmpty());
    // The confirmed host and port are written to the ini file, not just used for this call.
    const QString ini = AppInfo().IniFile;
    QCOMPARE(ReadIniString(kHostKey, kServerSection, ini, {}), kLoopback);
    QCOMPARE(ReadIniInteger(kPortKey, kServerSection, ini, 0), int(server->port()));
}

void TstSuJuMuKuai::cancellingTheSettingsDialogFailsTheAccountSetList()
{
    whenModal<TfrmFuWuQiPeiZhi>(
        [](TfrmFuWuQiPeiZhi* d) { d->findChild<QPushButton*>(QStringLiteral("btn2"))->click(); });
    QString xml = QStringLiteral("unchanged");
    QVERIFY(!dm->dmGetZtList(xml, nullptr));
    // On failure the output string is left unchanged, and no box is shown.
    QCOMPARE(xml, QStringLiteral("unchanged"));
    QVERIFY(boxes->shown.isEmpty());
}

void TstSuJuMuKuai::serverDownShowsTheBoxThenTheSettingsDialog()
{
    // A dead port makes the first connection attempt fail.
    AppInfo().SuJuFuWuDuanKou = deadPort();
    bool dialogShown = false;
    whenModal<TfrmFuWuQiPeiZhi>([&dialogShown](TfrmFuWuQiPeiZhi* d) {
        dialogShown = true;
        d->findChild<QPushButton*>(QStringLiteral("btn2"))->click();
    });
    QLabel panel;
    panel.show();
    QStringList out;
    QVERIFY(!dm->dmGetSj2({QStringLiteral("select 1 from rdb$database")}, out, &panel, QxNone));
    QVERIFY(dialogShown);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].kind, BoxKind::Error);
    // The error box comes before the dialog, and its number is also logged.
    QCOMPARE(boxes->shown[0].text, QStringLiteral("连接到服务器失败！错误号为：201101231752"));
    QCOMPARE(ClientHome::loggedNumbers(), QList<qint64>{201101231752});
    QVERIFY(!panel.isVisible());  // hidden while the settings dialog is up
}

void TstSuJuMuKuai::confirmingTheSettingsDialogRetries()
{
    const quint16 live = server->port();
    AppInfo().SuJuFuWuDuanKou = deadPort();
    // The handler points the client at the live port and confirms, so the call is retried and
    // succeeds.
    whenModal<TfrmFuWuQiPeiZhi>([live](TfrmFuWuQiPeiZhi* d) {
        d->findChild<QLineEdit*>(QStringLiteral("EdtSuJuFuWu"))->setText(QString::number(live));
        d->findChild<QPushButton*>(QStringLiteral("btn1"))->click();
    });
    QString xml;
    QVERIFY(dm->dmGetUserNameList(xml, nullptr));
    QVERIFY(xml.contains(kDefaultEmployee));
    // The port entered in the dialog replaces the dead one in AppInfo.
    QCOMPARE(AppInfo().SuJuFuWuDuanKou, int(live));
    // The one box left is the one from the first failed connection.
    QCOMPARE(boxes->shown.size(), 1);
}

void TstSuJuMuKuai::failedConnectShowsTheSettingsDialogAgain()
{
    AppInfo().SuJuFuWuDuanKou = deadPort();
    int shown = 0;
    // The inner handler is registered from inside the first one, so a second dialog gets its own
    // handler. The first dialog confirms with the port still dead, the retry fails, and the second
    // dialog cancels.
    whenModal<TfrmFuWuQiPeiZhi>([&shown](TfrmFuWuQiPeiZhi* d) {
        ++shown;
        whenModal<TfrmFuWuQiPeiZhi>([&shown](TfrmFuWuQiPeiZhi* again) {
            ++shown;
            again->findChild<QPushButton*>(QStringLiteral("btn2"))->click();
        });
        d->findChild<QPushButton*>(QStringLiteral("btn1"))->click();
    });
    QVERIFY(!dm->dmConToServer(nullptr));
    QCOMPARE(shown, 2);
    // dmConToServer reports this failure with its own message and number, not the box that
    // dmGetSj2 shows.
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("连接到服务器失败！请检查服务端是否启动并配置正确."
                                        "错误号为：201003011454")});
}

void TstSuJuMuKuai::loginStartsTheSession()
{
    QVERIFY(dm->ClientID().isEmpty());
    QVERIFY(logIn(*dm));
    // After login, the session id is 16 characters long, the default employee has 67 permission
    // flags all set, and the polling thread is running.
    QCOMPARE(dm->ClientID().size(), 16);
    QCOMPARE(CurrentUser().Name, kDefaultEmployee);
    QCOMPARE(CurrentUser().QuanXian, QString(67, QLatin1Char('1')));
    QVERIFY(dm->Bus().IsCmdThreadRunning());
    QVERIFY(dm->IsWangLuo);
}

void TstSuJuMuKuai::writeQueuesOneCommandHereAndOneOnTheOtherClient()
{
    QVERIFY(logIn(*dm));
    // With dispatch off, the queued command stays in place for inspection.
    dm->Bus().SetDispatchEnabled(false);
    OtherClient other(server->port());
    QVERIFY(other.loggedIn);
    QVERIFY(other.startPolling());

    QString reStr;
    QVERIFY(dm->dmExcSql({QStringLiteral("update xtsz set gsm = '乙'")},
                         {QStringLiteral("select gsm from xtsz")}, reStr, nullptr,
                         command(1135, QStringLiteral("xtsz")), 3));
    QCOMPARE(dm->Bus().Queue().GetCmdCount(), 1);
    // The other client's polling thread receives the relayed command.
    QTRY_COMPARE_WITH_TIMEOUT(other.cmds.GetCmdCount(), 1, kPatience);
    QTest::qWait(1500);  // longer than one poll of either thread
    // After extra polls, each side still holds exactly one command, so the writer does not get its
    // own change back through polling.
    QCOMPARE(dm->Bus().Queue().GetCmdCount(), 1);
    QCOMPARE(other.cmds.GetCmdCount(), 1);

    TCommandInfo mine;
    TCommandInfo theirs;
    QVERIFY(dm->Bus().Queue().GetFirstCommand(mine));
    QVERIFY(other.cmds.GetFirstCommand(theirs));
    QCOMPARE(theirs.MessageID, 1135);
    QCOMPARE(theirs.Par1.toString(), QStringLiteral("xtsz"));
    // Both copies carry the same content: an XML packet with the reply statement's rows, whose
    // first cell is the new value.
    QCOMPARE(theirs.NeiRon, mine.NeiRon);
    zn::data::MemDataSet row;
    QVERIFY(zn::data::fromXmlPacket(theirs.NeiRon.at(0).toString(), row));
    QCOMPARE(row.value(0, 0).toString(), QStringLiteral("乙"));
}

void TstSuJuMuKuai::permissionChangeForTheCurrentOperatorAppliesAtDispatch()
{
    // Dispatch stays enabled here, so the timer delivers the relayed commands to the form.
    QVERIFY(logIn(*dm));
    RecordingForm form;
    OtherClient other(server->port());
    QVERIFY(other.loggedIn);
    // The first command targets a different operator and must leave CurrentUser unchanged.
    QVERIFY(other.send(command(1140, QStringLiteral("张三"), QStringLiteral("1111"))));
    // The second names the logged-in operator, so its permissions become "0101" when it is
    // dispatched.
    QVERIFY(other.send(command(1140, kDefaultEmployee, QStringLiteral("0101"))));

    QTRY_COMPARE_WITH_TIMEOUT(form.got.size(), 2, kPatience);
    QCOMPARE(form.got, (QList<int>{1140, 1140}));
    QCOMPARE(CurrentUser().QuanXian, QStringLiteral("0101"));
    QCOMPARE(CurrentUser().Name, kDefaultEmployee);
}

void TstSuJuMuKuai::settingsCommandReloadsTheSystemSettings()
{
    QVERIFY(logIn(*dm));
    dm->Bus().SetDispatchEnabled(false);
    QString reStr;
    QVERIFY(dm->dmExcSql({QStringLiteral("update xtsz set djxsw = 4, slxsw = 1, jexsw = 3, gsm = "
                                         "'新公司', zdjxsp = 1, zdjxwldw = 0, zdjxyg = 1")},
                         {QStringLiteral("select * from xtsz")}, reStr, nullptr, command(1138), 3));
    // DispatchCommands returns how many commands it applied. Applying the single 1138 command
    // reloads XtszInfo from the reply rows.
    QCOMPARE(dm->Bus().DispatchCommands(1000), 1);
    QCOMPARE(XtszInfo().DanJiaXiaoSu, 4);
    QCOMPARE(XtszInfo().SuLiangXiaoSu, 1);
    QCOMPARE(XtszInfo().JinEXiaoSu, 3);
    QCOMPARE(XtszInfo().GonSiMin, QStringLiteral("新公司"));
    QVERIFY(XtszInfo().ZiDonJiSangPin);
    // zdjxwldw = 0 gives false, and the other two flags set to 1 give true.
    QVERIFY(!XtszInfo().ZiDonJiKeHu);
    QVERIFY(XtszInfo().ZiDonJiYuanGon);

    // An empty result changes nothing.
    QVERIFY(dm->dmExcSql({QStringLiteral("update xtsz set djxsw = 5")},
                         {QStringLiteral("select * from xtsz where 1 = 0")}, reStr, nullptr,
                         command(1138), 3));
    // The command is still dispatched, but with no rows the settings keep their earlier values.
    QCOMPARE(dm->Bus().DispatchCommands(1000), 1);
    QCOMPARE(XtszInfo().DanJiaXiaoSu, 4);
    QCOMPARE(XtszInfo().GonSiMin, QStringLiteral("新公司"));
}

void TstSuJuMuKuai::noCommandFromAReplyStillReachesTheForms()
{
    QVERIFY(logIn(*dm));
    dm->Bus().SetDispatchEnabled(false);
    RecordingForm form;
    QString reStr;
    // The write succeeds while the reply statement fails.
    QVERIFY(dm->dmExcSql({QStringLiteral("update xtsz set gsm = 'y'")},
                         {QStringLiteral("select * from no_such_table")}, reStr, nullptr,
                         command(1135, QStringLiteral("xtsz")), 3));
    QCOMPARE(dm->Bus().Queue().GetCmdCount(), 1);
    QCOMPARE(dm->Bus().DispatchCommands(1000), 1);
    // The form still gets a command, with MessageID -1.
    QCOMPARE(form.got, QList<int>{-1});
}

void TstSuJuMuKuai::pollingReconnectsAfterAServerRestart()
{
    // Long pauses leave time to restart the server (a quarter second here) between two polls.
    dm->Bus().SetPollIntervalMs(3000);
    QSignalSpy lost(&dm->Bus(), &CommandBus::ConnectionLost);
    QVERIFY(logIn(*dm));
    const TGetCmdThread* thread = dm->Bus().CmdThread();
    // Waiting for two completed polls places the restart inside a pause between polls.
    QTRY_VERIFY_WITH_TIMEOUT(thread->Polls() >= 1, kPatience);
    const int polls = thread->Polls();
    QTRY_VERIFY_WITH_TIMEOUT(thread->Polls() > polls, kPatience);
    QVERIFY(server->restart());

    // The old connection is gone, then the new server does not know the session: each failed
    // fetch is followed by a successful reconnection.
    QTRY_VERIFY_WITH_TIMEOUT(thread->Reconnections() >= 2, kPatience);
    QVERIFY(dm->Bus().IsCmdThreadRunning());
    QCOMPARE(lost.count(), 0);
}

void TstSuJuMuKuai::callsKeepTheirConnectionAndReplaceADroppedOne()
{
    QVERIFY(logIn(*dm));
    const auto query = [this] {
        QStringList data;
        return dm->dmGetSj2({QStringLiteral("select ygxm from ygzl")}, data, nullptr, QxNone) &&
               data.size() == 1;
    };
    QVERIFY(query());
    // Connections made after the first query. The next two queries must reuse that connection.
    const int made = dm->ConnectionsMade();
    QVERIFY(query());
    QVERIFY(query());
    QCOMPARE(dm->ConnectionsMade(), made);

    // The server closes every connection; the next call opens a new one, without a word.
    QVERIFY(server->dropConnections());
    QVERIFY(query());
    // Exactly one new connection replaces the dropped one.
    QCOMPARE(dm->ConnectionsMade(), made + 1);
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(u'\n')));
}

void TstSuJuMuKuai::lostServerReportsMessage1129()
{
    QSignalSpy lost(&dm->Bus(), &CommandBus::ConnectionLost);
    QVERIFY(logIn(*dm));
    // Stopping the server makes the polling thread emit ConnectionLost once and then stop.
    server->stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kPatience);
    QVERIFY(!dm->Bus().IsCmdThreadRunning());
}

void TstSuJuMuKuai::stopEndsThePollingThreadPromptly()
{
    // A ten-minute interval puts the thread in a long pause once it has polled.
    dm->Bus().SetPollIntervalMs(600000);
    QVERIFY(logIn(*dm));
    QTRY_VERIFY_WITH_TIMEOUT(dm->Bus().CmdThread()->Polls() >= 1, kPatience);
    QElapsedTimer clock;
    clock.start();
    dm->Bus().StopCmdThread();
    // Far below the ten-minute pause the thread was in.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!dm->Bus().IsCmdThreadRunning());
    // Stopping also releases the thread object.
    QVERIFY(dm->Bus().CmdThread() == nullptr);
}

void TstSuJuMuKuai::dispatchAppliesTheQueueInOrderWithinTheBudget()
{
    dm->Bus().SetDispatchEnabled(false);
    RecordingForm form;
    QList<int> sent;
    for (int i = 0; i < 100; ++i) {
        dm->Bus().Queue().AddCommand(command(2000 + i));
        sent << 2000 + i;
    }
    // A generous budget lets all 100 commands be applied in the order they were queued, which
    // empties the queue.
    QCOMPARE(dm->Bus().DispatchCommands(60000), 100);
    QCOMPARE(form.got, sent);
    QCOMPARE(dm->Bus().Queue().GetCmdCount(), 0);
}

void TstSuJuMuKuai::dispatchAppliesAtLeastOneCommandPerTick()
{
    dm->Bus().SetDispatchEnabled(false);
    RecordingForm form;
    for (int id : {2001, 2002, 2003})
        dm->Bus().Queue().AddCommand(command(id));
    // A budget of zero still applies one command and leaves the rest in the queue.
    QCOMPARE(dm->Bus().DispatchCommands(0), 1);
    QCOMPARE(dm->Bus().Queue().GetCmdCount(), 2);
    QCOMPARE(form.got, QList<int>{2001});
}

void TstSuJuMuKuai::timerReachesEveryOpenForm()
{
    RecordingForm page;
    // A child page and a shown modal dialog both receive dispatched commands.
    page.SetChildPage();
    RecordingForm dialog;
    dialog.setModal(true);
    dialog.show();
    RecordingForm closedPage;
    closedPage.SetChildPage();
    closedPage.setAttribute(Qt::WA_DeleteOnClose, false);
    closedPage.show();
    // A page that has been closed but not deleted receives nothing.
    closedPage.close();

    for (int id : {2001, 2002})
        dm->Bus().Queue().AddCommand(command(id));
    // Dispatch is enabled by default, so the timer empties the queue without an explicit
    // DispatchCommands call.
    QTRY_COMPARE_WITH_TIMEOUT(dm->Bus().Queue().GetCmdCount(), 0, kPatience);
    QCOMPARE(page.got, (QList<int>{2001, 2002}));
    QCOMPARE(dialog.got, (QList<int>{2001, 2002}));
    QVERIFY(closedPage.got.isEmpty());
}

void TstSuJuMuKuai::getXtszDefaultsOnAnEmptyTable()
{
    server->data.exec(kShopFolder + QStringLiteral("/data.mdb"),
                      QStringLiteral("delete from xtsz"));
    QVERIFY(logIn(*dm));
    // These values are set beforehand to show which fields the defaults overwrite and which they
    // leave alone.
    XtszInfo().DanJiaXiaoSu = 5;
    XtszInfo().ZiDonJiYuanGon = true;
    QLabel panel;
    QVERIFY(GetXtsz(*dm, &panel));
    // With the table empty, the three decimal settings become 2, two auto flags become true, and
    // the company name gets a default.
    QCOMPARE(XtszInfo().DanJiaXiaoSu, 2);
    QCOMPARE(XtszInfo().SuLiangXiaoSu, 2);
    QCOMPARE(XtszInfo().JinEXiaoSu, 2);
    QCOMPARE(XtszInfo().GonSiMin, QStringLiteral("Zelmor软件"));
    QVERIFY(XtszInfo().ZiDonJiSangPin);
    QVERIFY(XtszInfo().ZiDonJiKeHu);
    QVERIFY(XtszInfo().ZiDonJiYuanGon);  // left as it was
    // The progress label is not left visible after the read.
    QVERIFY(!panel.isVisible());
}

void TstSuJuMuKuai::getXtszReadsTheRow()
{
    server->data.exec(kShopFolder + QStringLiteral("/data.mdb"),
                      QStringLiteral("update xtsz set djxsw = 3, slxsw = 1, jexsw = 4, gsm = '甲', "
                                     "dh = '123', zdjxsp = 0, zdjxwldw = 1, zdjxyg = 2"));
    QVERIFY(logIn(*dm));
    QVERIFY(GetXtsz(*dm, nullptr));
    QCOMPARE(XtszInfo().DanJiaXiaoSu, 3);
    QCOMPARE(XtszInfo().SuLiangXiaoSu, 1);
    QCOMPARE(XtszInfo().JinEXiaoSu, 4);
    QCOMPARE(XtszInfo().GonSiMin, QStringLiteral("甲"));
    QCOMPARE(XtszInfo().DianHua, QStringLiteral("123"));
    QVERIFY(!XtszInfo().ZiDonJiSangPin);
    QVERIFY(XtszInfo().ZiDonJiKeHu);
    QVERIFY(!XtszInfo().ZiDonJiYuanGon);  // only 1 is on
}

void TstSuJuMuKuai::setAppInfoReadsTheServerSettings()
{
    QTemporaryDir dir;
    SetAppInfo(dir.path());
    const TAppInfo_vk& app = AppInfo();
    // AppPath is the absolute folder with a trailing slash, and the other paths are built from it.
    QCOMPARE(app.AppPath, QDir(dir.path()).absolutePath() + QLatin1Char('/'));
    QCOMPARE(app.IniFile, app.AppPath + QStringLiteral("set/Set.Ini"));
    QCOMPARE(app.LogFile, app.AppPath + QStringLiteral("set/Log.txt"));
    QCOMPARE(app.DataPath, app.AppPath + QStringLiteral("data/"));
    QVERIFY(QDir(app.SetPath).exists());
    QVERIFY(QDir(app.DataPath).exists());
    QCOMPARE(app.Name, QStringLiteral("ZelmorNote"));
    QCOMPARE(app.Version, QStringLiteral("2011.02.27"));
    QCOMPARE(app.LianJieLeiXin, ConIp);
    QCOMPARE(app.HostName, QString());
    // Default settings are used when the folder has no ini file yet.
    QCOMPARE(app.SuJuFuWuDuanKou, 1687);
    QCOMPARE(ConnectionPassword(), QStringLiteral("57396148"));

    // A connection type of 1 in the ini file is read back as ConDoName.
    WriteIniInteger(kConTypeKey, kServerSection, 1, app.IniFile);
    WriteIniString(kHostKey, kServerSection, QStringLiteral("db.example.org"), app.IniFile);
    WriteIniInteger(kPortKey, kServerSection, 2011, app.IniFile);
    WriteIniString(kConnectionPasswordKey, kServerSection, QStringLiteral("geheim"), app.IniFile);
    // Calling SetAppInfo again rereads the ini file and replaces the earlier values.
    SetAppInfo(dir.path());
    QCOMPARE(AppInfo().LianJieLeiXin, ConDoName);
    QCOMPARE(AppInfo().HostName, QStringLiteral("db.example.org"));
    QCOMPARE(AppInfo().SuJuFuWuDuanKou, 2011);
    QCOMPARE(ConnectionPassword(), QStringLiteral("geheim"));
    QCOMPARE(ClientHomeFolder(dir.path()), QDir(dir.path()).absolutePath());
}

QTEST_MAIN(TstSuJuMuKuai)
#include "tst_sujumukuai.moc"
