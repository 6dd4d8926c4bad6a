/*
 * Carries account-set administration commands between a command-line client and the running server
 * over a local socket, one JSON object a line. On the server, an accept thread hands each
 * connection to a thread of its own. That thread reads the password, checks it against the master
 * database behind a login throttle, reads the action words and runs them with a ChannelPrompter
 * that turns every question into a request to the client. On the client, RunThroughAdminChannel
 * sends the password and the action, then pump answers the server's questions with the local
 * prompter until an "end" message gives the exit status; "long" and "longEnd" bracket long work,
 * whose progress a nested pump passes on. Stop, also run by the destructor, ends the accept thread
 * before it wakes and joins the connection threads.
 */
#include "server/adminchannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <thread>
#include <vector>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/accountsetbackup.h"
#include "server/admincommand.h"
#include "server/adminpassword.h"
#include "server/commandline.h"
#include "server/loginthrottle.h"
#include "server/sujukucaozuo.h"
#include "server/tservercontainer1.h"
#include "server/zangtaoguanli.h"

namespace zn::server {

namespace {

// A client has this long for its password and its action; answers to questions may take a person
// as long as they like.
constexpr int kRequestMs = 30000;
// How long the client waits for the server to accept; when it runs out, RunThroughAdminChannel
// returns -1 rather than the 1 of a failed or cancelled action.
constexpr int kConnectMs = 5000;
// The accept loop looks at the stop flag this often.
constexpr int kAcceptPollMs = 200;
// Every local administrator is one address to the throttle.
const QString kThrottleKey = QStringLiteral("admin.sock");

const QString kWrongPassword = QStringLiteral("输入密码错误！");
const QString kChannelLost =
    QStringLiteral("与服务端程序的连接已断开，操作是否完成请查看账套列表或服务端日志。");

// One JSON object a line, both ways. A connection that breaks the format, sends a line that is
// too long or goes away is dead from then on: nothing more is sent or read.
class JsonLines {
public:
    // Borrows the socket, which must outlive this object.
    explicit JsonLines(QLocalSocket& socket) : m_socket(socket) {}

    bool alive() const { return m_alive; }

    // Writes the whole line before returning, with no time limit, so the messages of one side
    // arrive in the order they were sent.
    bool send(const QJsonObject& message)
    {
        if (!m_alive)
            return false;
        m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(-1))
                return fail();
        }
        return true;
    }

    // A timeout of -1 waits without end, as answers typed by a person need; the password and the
    // action are read with kRequestMs instead.
    bool receive(QJsonObject& message, int timeoutMs = -1)
    {
        if (!m_alive)
            return false;
        while (!m_socket.canReadLine()) {
            // Without the size check, a peer that never sends a newline could fill the buffer
            // without limit; waitForReadyRead also fails when the peer closes.
            if (m_socket.bytesAvailable() > AdminChannel::kMaxLineBytes ||
                !m_socket.waitForReadyRead(timeoutMs))
                return fail();
        }
        const QByteArray line = m_socket.readLine(AdminChannel::kMaxLineBytes + 2);
        // The line still holds its newline, so the JSON text and its newline together must fit in
        // kMaxLineBytes.
        if (line.size() > AdminChannel::kMaxLineBytes)
            return fail();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        // Valid JSON that is an array or a scalar kills the connection just as broken JSON does.
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return fail();
        message = doc.object();
        return true;
    }

private:
    bool fail()
    {
        m_alive = false;
        return false;
    }

    QLocalSocket& m_socket;
    bool m_alive = true;
};

// Every message carries a type and a text, the text empty unless given.
QJsonObject message(const char* type, const QString& text = {})
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("text"), text}};
}

// The last message of every action; the client's pump turns its ok into exit status 0 or 1.
QJsonObject endMessage(bool ok)
{
    QJsonObject m = message("end");
    m.insert(QStringLiteral("ok"), ok);
    return m;
}

// The server's side of an action: the administration password is the one the connection was
// opened with; every other question travels to the client. Once the client is gone every
// question is answered "cancel".
class ChannelPrompter : public AdminPrompter {
public:
    ChannelPrompter(JsonLines& peer, const QString& password, const QString& logFile)
        : m_peer(peer), m_password(password), m_logFile(logFile)
    {
    }

    // Gives the password that serveSocket has already checked against the master database, without
    // asking the client again.
    bool AdminPassword(const QString&, QString& text) override
    {
        text = m_password;
        return true;
    }
    bool InputPassword(const QString& prompt, QString& text) override
    {
        // An answer that is not a string (a cancel or a lost client) counts as no password.
        const QJsonValue a = request(message("password", prompt));
        if (!a.isString())
            return false;
        text = a.toString();
        return true;
    }
    bool Ask(const QString& question) override
    {
        // Anything but a JSON true, a lost connection included, is a no.
        return request(message("ask", question)).toBool(false);
    }
    void Info(const QString& text) override { m_peer.send(message("info", text)); }
    // The detail goes only to the server's log; the client gets the text and the number, and its
    // pump reports them with an empty detail.
    void Error(const QString& text, const QString& detail, qint64 errorNumber) override
    {
        ServerLog(detail, m_logFile, errorNumber);
        QJsonObject m = message("error", text);
        m.insert(QStringLiteral("number"), errorNumber);
        m_peer.send(m);
    }
    bool EditZangTao(TZangTaoXinXi& info) override
    {
        QJsonObject m = message("edit");
        m.insert(QStringLiteral("ztm"), info.Ztm);
        m.insert(QStringLiteral("ztwjj"), info.Ztwjj);
        m.insert(QStringLiteral("bz"), info.BeiZu);
        // A cancel, a lost client or an answer that is not an object all give an empty object and
        // refuse the edit.
        const QJsonObject a = request(m).toObject();
        if (a.isEmpty())
            return false;
        info = {a.value(QStringLiteral("ztm")).toString(),
                a.value(QStringLiteral("ztwjj")).toString(),
                a.value(QStringLiteral("bz")).toString()};
        // The client checked it too, but this side does not take its word for it.
        const QString refusal = CheckZangTaoXinXi(info);
        if (refusal.isEmpty())
            return true;
        Info(refusal);
        return false;
    }
    bool ChooseSaveFile(const QString& title, const QString& filter, QString& path) override
    {
        return chooseFile("saveFile", title, filter, path);
    }
    bool ChooseOpenFile(const QString& title, const QString& filter, QString& path) override
    {
        return chooseFile("openFile", title, filter, path);
    }
    // The End guard sends "longEnd" even when work throws, so the client's nested pump returns and
    // the client leaves its own RunLong.
    void RunLong(
        const QString& title,
        const std::function<void(const std::function<void(const QString&)>&)>& work) override
    {
        m_peer.send(message("long", title));
        struct End {
            JsonLines& peer;
            ~End() { peer.send(message("longEnd")); }
        } end{m_peer};
        work([this](const QString& stage) { m_peer.send(message("progress", stage)); });
    }

private:
    // The client's answer, or null when it is gone.
    QJsonValue request(const QJsonObject& question)
    {
        QJsonObject reply;
        if (!m_peer.send(question) || !m_peer.receive(reply))
            return QJsonValue();
        return reply.value(QStringLiteral("answer"));
    }
    bool chooseFile(const char* type, const QString& title, const QString& filter, QString& path)
    {
        QJsonObject m = message(type, title);
        m.insert(QStringLiteral("filter"), filter);
        const QString chosen = request(m).toString();
        // The server's working folder is not the client's: only a whole path means one file.
        if (chosen.isEmpty() || QDir::isRelativePath(chosen))
            return false;
        path = chosen;
        return true;
    }

    JsonLines& m_peer;
    const QString m_password;
    const QString m_logFile;
};

// Hands each accepted socket to the channel instead of queueing it.
class Listener : public QLocalServer {
public:
    // incomingConnection runs on the accept thread inside waitForNewConnection and hands the
    // descriptor on, so nothing waits for nextPendingConnection.
    explicit Listener(std::function<void(quintptr)> accepted) : m_accepted(std::move(accepted)) {}

protected:
    void incomingConnection(quintptr socketDescriptor) override { m_accepted(socketDescriptor); }

private:
    std::function<void(quintptr)> m_accepted;
};

// Only the user and the password are filled; callers set the database themselves.
zn::db::ConnectionSettings ownerSettings(const TServerPaths& paths)
{
    const TServiceSecrets secrets = ReadServiceSecrets(paths.IniFile);
    zn::db::ConnectionSettings owner;
    owner.user = secrets.DbUser;
    owner.password = secrets.DbPassword;
    return owner;
}

// Only the first row is compared; an empty table means no password matches.
bool passwordMatches(zn::db::Connection& master, const QString& typed)
{
    zn::db::Transaction tra(master, zn::db::TxMode::ReadOnly);
    const auto rows = zn::db::query(tra, QStringLiteral("select mm from ZTGLMM"));
    return rows.rowCount() > 0 && VerifyAdminPassword(typed, rows.value(0, 0).toString());
}

}  // namespace

struct AdminChannel::Impl {
    struct Connection {
        std::unique_ptr<QThread> thread;
        // Set to -1 under the lock, so Stop never shuts down a descriptor number that may already
        // belong to another file.
        qintptr fd = -1;  // -1 once the connection's thread is closing it
    };

    Impl(const TServerPaths& p, HostGetter h) : paths(p), host(std::move(h)) {}

    void accepted(quintptr fd);
    void serve(Connection& c);
    void serveSocket(QLocalSocket& socket);
    void runAction(JsonLines& peer, zn::db::Connection& master,
                   const zn::db::ConnectionSettings& owner, const QString& password,
                   const QStringList& words);
    // Asks the getter anew on each call, so it follows the service starting or stopping while an
    // action runs.
    bool hostRunning() const { return host && host() != nullptr; }

    const TServerPaths paths;
    const HostGetter host;
    // Shared by all connections, which all use one key.
    LoginThrottle throttle;
    std::atomic<bool> stopping{false};
    std::unique_ptr<QThread> acceptThread;
    std::mutex lock;  // connections and their fd
    std::vector<std::unique_ptr<Connection>> connections;
};

AdminChannel::AdminChannel(const TServerPaths& paths, HostGetter host)
    : d(std::make_unique<Impl>(paths, std::move(host)))
{
}

AdminChannel::~AdminChannel()
{
    Stop();
}

QString AdminChannel::SocketPath(const TServerPaths& paths)
{
    return paths.DataDir + QStringLiteral("admin.sock");
}

// Does nothing while an accept thread exists. The listener is created inside the accept thread,
// and Open blocks until that thread reports, so the caller knows at once whether listening began.
bool AdminChannel::Open()
{
    if (d->acceptThread)
        return true;
    // Clears a flag an earlier Stop left set, or the new accept loop would end at once.
    d->stopping = false;
    const QString path = SocketPath(d->paths);
    std::promise<QString> started;
    std::future<QString> listening = started.get_future();
    d->acceptThread.reset(QThread::create([this, path, &started] {
        Listener server([this](quintptr fd) { d->accepted(fd); });
        // Created in a private folder and moved into place, so it is never open to others.
        server.setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(path);  // left by a program that died: we hold the folder
        if (!server.listen(path)) {
            started.set_value(server.errorString());
            return;
        }
        // Failure here is handled like a failed listen: the thread returns and the listener closes
        // with it.
        if (::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) != 0) {
            started.set_value(QStringLiteral("无法设置 admin.sock 的权限"));
            return;
        }
        started.set_value(QString());
        // New connections are handled inside waitForNewConnection, through accepted.
        while (!d->stopping.load())
            server.waitForNewConnection(kAcceptPollMs);
        server.close();
    }));
    d->acceptThread->start();
    // Also keeps started alive on this stack until the thread has set it; an empty text means
    // listening began.
    const QString error = listening.get();
    if (error.isEmpty())
        return true;
    // The thread has already returned here; joining and resetting lets a later Open try again.
    d->acceptThread->wait();
    d->acceptThread.reset();
    ServerLog(QStringLiteral("本机管理通道未能打开（%1）：%2，账套管理命令行在服务端运行时不可用")
                  .arg(QDir::toNativeSeparators(path), error),
              d->paths.LogFile, kChannelFailed);
    return false;
}

// Ends the accept thread first so no connection is added, then shuts down the live sockets so
// threads blocked in receive without a timeout return, then joins them. A second call finds
// nothing left to do.
void AdminChannel::Stop()
{
    d->stopping = true;
    if (d->acceptThread) {
        d->acceptThread->wait();
        d->acceptThread.reset();
    }
    {
        // Wakes the threads that wait for their client.
        std::lock_guard lock(d->lock);
        for (const auto& c : d->connections)
            if (c->fd >= 0)
                ::shutdown(static_cast<int>(c->fd), SHUT_RDWR);
    }
    for (const auto& c : d->connections)
        c->thread->wait();
    d->connections.clear();
}

// Finished connections (a zero wait returns true once a thread has ended) are dropped first, so
// kMaxConnections counts only live ones; a refused client sees its connection close and reports it
// as lost.
void AdminChannel::Impl::accepted(quintptr fd)
{
    std::lock_guard guard(lock);
    std::erase_if(connections, [](const std::unique_ptr<Connection>& c) {
        return c->thread->wait(QDeadlineTimer(0));
    });
    if (stopping.load() || connections.size() >= std::size_t(kMaxConnections)) {
        ::close(static_cast<int>(fd));
        return;
    }
    auto c = std::make_unique<Connection>();
    c->fd = static_cast<qintptr>(fd);
    // Stays valid because a Connection is erased only once its thread has finished, or by Stop
    // after joining it.
    Connection* raw = c.get();
    c->thread.reset(QThread::create([this, raw] { serve(*raw); }));
    connections.push_back(std::move(c));
    raw->thread->start();
}

void AdminChannel::Impl::serve(Connection& c)
{
    QLocalSocket socket;
    // When no socket takes the descriptor, it is closed here instead.
    if (socket.setSocketDescriptor(c.fd))
        serveSocket(socket);
    else
        ::close(static_cast<int>(c.fd));
    // Before the socket closes its descriptor, whose number may be reused at once.
    std::lock_guard guard(lock);
    c.fd = -1;
}

void AdminChannel::Impl::serveSocket(QLocalSocket& socket)
{
    JsonLines peer(socket);
    QJsonObject hello;
    if (!peer.receive(hello, kRequestMs))
        return;
    const QString password = hello.value(QStringLiteral("password")).toString();
    // The delay comes before the check, for right and wrong passwords alike.
    std::this_thread::sleep_for(throttle.DelayFor(kThrottleKey));
    const zn::db::ConnectionSettings owner = ownerSettings(paths);
    try {
        zn::db::ConnectionSettings masterSettings = owner;
        masterSettings.database = paths.MasterDb;
        zn::db::Connection master = zn::db::Connection::attach(masterSettings);
        // A wrong password is logged with the count the throttle returns, and the client gets the
        // text and a failed end.
        if (!passwordMatches(master, password)) {
            const int failures = throttle.Failed(kThrottleKey);
            ServerLog(QStringLiteral("本机管理通道：管理密码错误，连续失败 %1 次").arg(failures),
                      paths.LogFile, kChannelFailed);
            peer.send(message("info", kWrongPassword));
            peer.send(endMessage(false));
            return;
        }
        throttle.Succeeded(kThrottleKey);
        QJsonObject request;
        // The client sends the action straight after the password, so it must arrive within
        // kRequestMs as well.
        if (!peer.receive(request, kRequestMs))
            return;
        QStringList words;
        // Elements that are not strings become empty words, left for AdminArgumentsFit to judge.
        for (const QJsonValue& w : request.value(QStringLiteral("action")).toArray())
            words << w.toString();
        runAction(peer, master, owner, password, words);
    } catch (const std::exception& e) {
        ServerLog(QString::fromUtf8(e.what()), paths.LogFile, kChannelFailed);
        QJsonObject m = message("error", QStringLiteral("连接账套数据库失败！"));
        m.insert(QStringLiteral("number"), kChannelFailed);
        peer.send(m);
        peer.send(endMessage(false));
    }
}

// Logs the words of a fitting action before running it, and every path sends exactly one end
// message.
void AdminChannel::Impl::runAction(JsonLines& peer, zn::db::Connection& master,
                                   const zn::db::ConnectionSettings& owner, const QString& password,
                                   const QStringList& words)
{
    bool ok = false;
    if (!AdminArgumentsFit(words)) {
        peer.send(message("info", QStringLiteral("账套管理命令或其参数不正确")));
    } else {
        ServerLog(QStringLiteral("本机管理通道：") + words.join(QLatin1Char(' ')), paths.LogFile,
                  0);
        // The service's methods and pool stay while the action may use them.
        const std::shared_ptr<AccountSetHost> running = host ? host() : nullptr;
        ChannelPrompter ui(peer, password, paths.LogFile);
        // The second lambda gives the service held in running for the whole action, while the
        // first asks the getter anew on each call.
        TZangTaoGuanLi admin(
            paths, owner, master, ui, [this] { return hostRunning(); },
            [&running] { return running.get(); });
        ok = RunAdminAction(admin, ui, words);
    }
    peer.send(endMessage(ok));
}

namespace {

// The answer of the client's prompter to one question of the server; null is "cancel".
QJsonValue answer(AdminPrompter& ui, const QString& type, const QJsonObject& m)
{
    const QString text = m.value(QStringLiteral("text")).toString();
    if (type == QLatin1String("ask"))
        return ui.Ask(text);
    if (type == QLatin1String("password")) {
        QString typed;
        return ui.InputPassword(text, typed) ? QJsonValue(typed) : QJsonValue();
    }
    if (type == QLatin1String("edit")) {
        TZangTaoXinXi info{m.value(QStringLiteral("ztm")).toString(),
                           m.value(QStringLiteral("ztwjj")).toString(),
                           m.value(QStringLiteral("bz")).toString()};
        if (!ui.EditZangTao(info))
            return QJsonValue();
        return QJsonObject{{QStringLiteral("ztm"), info.Ztm},
                           {QStringLiteral("ztwjj"), info.Ztwjj},
                           {QStringLiteral("bz"), info.BeiZu}};
    }
    if (type == QLatin1String("saveFile") || type == QLatin1String("openFile")) {
        const QString filter = m.value(QStringLiteral("filter")).toString();
        QString path;
        const bool chosen = type == QLatin1String("saveFile")
                                ? ui.ChooseSaveFile(text, filter, path)
                                : ui.ChooseOpenFile(text, filter, path);
        // The server's working folder is not ours.
        return chosen && !path.isEmpty() ? QJsonValue(QFileInfo(path).absoluteFilePath())
                                         : QJsonValue();
    }
    return QJsonValue();
}

// Handles the server's messages until the end of the action (its exit status) or, inside long
// work, until that work ends (nothing).
std::optional<int> pump(JsonLines& peer, AdminPrompter& ui,
                        const std::function<void(const QString&)>& progress)
{
    for (;;) {
        QJsonObject m;
        if (!peer.receive(m)) {
            ui.Info(kChannelLost);
            return 1;
        }
        const QString type = m.value(QStringLiteral("type")).toString();
        const QString text = m.value(QStringLiteral("text")).toString();
        if (type == QLatin1String("end"))
            return m.value(QStringLiteral("ok")).toBool() ? 0 : 1;
        if (type == QLatin1String("longEnd"))
            return std::nullopt;
        if (type == QLatin1String("info")) {
            ui.Info(text);
        } else if (type == QLatin1String("error")) {
            // The detail stays empty because the server has logged it already.
            ui.Error(text, QString(), m.value(QStringLiteral("number")).toInteger());
        } else if (type == QLatin1String("progress")) {
            if (progress)
                progress(text);
        } else if (type == QLatin1String("long")) {
            std::optional<int> ended;
            // The nested pump runs inside the client's RunLong, so progress messages reach its
            // reporter. It returns nothing at "longEnd", and this loop goes on; it returns a
            // status when "end" arrives or the connection drops, and that status is passed up.
            ui.RunLong(text, [&](const std::function<void(const QString&)>& report) {
                ended = pump(peer, ui, report);
            });
            if (ended)
                return ended;
        } else if (!peer.send(QJsonObject{{QStringLiteral("answer"), answer(ui, type, m)}})) {
            ui.Info(kChannelLost);
            return 1;
        }
    }
}

}  // namespace

// Returns 0 when the action succeeded, 1 when it failed, was cancelled or the connection dropped,
// and -1 when no server accepted.
int RunThroughAdminChannel(const TServerPaths& paths, const QStringList& words, AdminPrompter& ui)
{
    // Asked before connecting: the server gives a silent connection only a short while.
    QString password;
    if (!ui.InputPassword(TZangTaoGuanLi::AdminPasswordPrompt(), password))
        return 1;
    QLocalSocket socket;
    socket.connectToServer(AdminChannel::SocketPath(paths));
    if (!socket.waitForConnected(kConnectMs))
        return -1;
    JsonLines peer(socket);
    // Both lines go out at once; the server reads the password, checks it and then reads the
    // action.
    if (!peer.send(QJsonObject{{QStringLiteral("password"), password}}) ||
        !peer.send(QJsonObject{{QStringLiteral("action"), QJsonArray::fromStringList(words)}})) {
        ui.Info(kChannelLost);
        return 1;
    }
    // A top-level pump returns nothing only on a stray "longEnd", which counts as failure.
    return pump(peer, ui, {}).value_or(1);
}

}  // namespace zn::server
