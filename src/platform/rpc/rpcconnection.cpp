/*
 * Serves one accepted descriptor on its own thread and carries the server-wide log. run adopts the
 * descriptor into a QTcpSocket. serve does the handshake and then alternates receiveCall and
 * serveCall until one returns false. Every exit closes the socket and releases the tally slot.
 * requestStop may come from another thread: it sets m_stopping and shuts the descriptor under
 * m_mutex, which closeSocket also takes. Receive limits move from the handshake limits to the
 * pre-login limits, and to the call limits once a session is known.
 */
#include "platform/rpc/rpcconnection.h"

#include <chrono>
#include <QLocale>
#include <QTcpSocket>
#include <QThread>

#include "platform/rpc/framesocket.h"
#include "platform/rpc/messages.h"
#include "platform/rpc/nativesocket.h"

namespace zn::rpc {

namespace {

// Bounds what Qt buffers ahead of the frame reader.
constexpr qint64 kReadBufferSize = 256 * 1024;
// A method name from a stranger is cut to this in logs and faults.
constexpr qsizetype kShownNameLength = 80;

WireValue answerFor(std::int32_t id, const CallOutcome& outcome)
{
    // A handler failure becomes a fault with its text. Params that are not an array also become a
    // fault, since a reply must carry an array.
    if (!outcome.ok)
        return faultMessage(id, outcome.faultText);
    if (!outcome.params.isArray())
        return faultMessage(id, QStringLiteral("服务端方法返回的参数不是数组"));
    return replyMessage(id, outcome.result, outcome.params);
}

QString shown(const QString& name)
{
    // For example, a 200-character name shows as its first 80 characters followed by an ellipsis.
    return name.size() <= kShownNameLength ? name
                                           : name.left(kShownNameLength) + QStringLiteral("…");
}

QString tooLargeText(qsizetype cap)
{
    // The C locale keeps the size text the same whatever the system locale, with no decimals.
    const QString size = QLocale::c().formattedDataSize(cap, 0);
    return QStringLiteral("查询结果过大，超过了服务器允许的%1，无法传回。").arg(size) +
           QStringLiteral("请缩小查询范围（如增加条件或缩短日期区间）后重试。");
}

// Only sizes matter for sending; the client's default limits take the largest answer.
WireLimits sendLimits(const RpcServerSettings& s)
{
    // Payload and frame length both get maxReplyPayload; every other field keeps its default.
    WireLimits limits;
    limits.maxPayload = s.maxReplyPayload;
    limits.maxFrameLength = s.maxReplyPayload;
    return limits;
}

std::int64_t steadyMs()
{
    using namespace std::chrono;
    // steady_clock does not jump with wall-clock changes, so throttle intervals stay correct.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ServerLog::ServerLog(RpcServer::LogFunction sink)
    : m_sink(std::move(sink)),
      m_throttle(std::make_unique<LogThrottle>(RpcServerSettings{}.logIntervalMs))
{
}

void ServerLog::write(const QString& line) const
{
    if (!m_sink)
        return;
    // The mutex keeps lines from different connection threads from interleaving in the sink.
    std::lock_guard lock(m_mutex);
    m_sink(line);
}

void ServerLog::event(const QString& address, LogEvent kind, const QString& line)
{
    const QString key = address + QLatin1Char('|') + QString::number(static_cast<int>(kind));
    // The throttle decides whether a line goes out now and in what text. An empty result means the
    // line is held back.
    if (const std::optional<QString> passed = m_throttle->pass(key, line, steadyMs()))
        write(*passed);
}

void ServerLog::throttleEvery(int intervalMs)
{
    // A new throttle forgets every held-back count and interval.
    m_throttle = std::make_unique<LogThrottle>(intervalMs);
}

RpcConnection::RpcConnection(qintptr descriptor, ConnectionSlot slot, const ConnectionEnv& env)
    : m_descriptor(descriptor),
      m_slot(std::move(slot)),
      m_env(env),
      m_handshakeDeadline(env.settings.handshakeTimeoutMs),
      m_peer(m_slot.address())
{
}

RpcConnection::~RpcConnection()
{
    // Stopping first wakes a thread blocked in a read; waiting alone could last until its timeout.
    requestStop();
    if (m_thread)
        m_thread->wait();
}

void RpcConnection::start()
{
    // The lambda captures this. The destructor's wait keeps the object alive until run returns.
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

void RpcConnection::requestStop()
{
    // m_stopping is atomic and set outside the lock. It also silences logging and stops handshake
    // failures from being counted.
    m_stopping = true;
    std::lock_guard lock(m_mutex);
    // Once closeSocket has set m_closed, the descriptor number may belong to another socket, so it
    // is left alone.
    if (!m_closed)
        shutdownNativeSocket(m_descriptor);
}

bool RpcConnection::isFinished() const
{
    return m_thread && m_thread->isFinished();
}

void RpcConnection::run()
{
    QTcpSocket socket;
    // If adoption fails, the descriptor is closed by hand through closeSocket(nullptr).
    if (socket.setSocketDescriptor(m_descriptor)) {
        socket.setReadBufferSize(kReadBufferSize);
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_peer += QLatin1Char(':') + QString::number(socket.peerPort());
        serve(socket);
        closeSocket(&socket);
    } else {
        log(LogEvent::Refused, QStringLiteral("无法接管连接：") + socket.errorString());
        closeSocket(nullptr);
    }
    // The place is free as soon as the socket is, not when the accept thread reaps this.
    m_slot.release();
}

// Closing and requestStop() take turns, so that a stop never wakes a descriptor number that
// has already been closed and handed out again.
void RpcConnection::closeSocket(QTcpSocket* socket)
{
    // Either branch closes the descriptor, and m_closed is set inside the same locked section.
    std::lock_guard lock(m_mutex);
    if (socket)
        socket->abort();
    else
        closeNativeSocket(m_descriptor);
    m_closed = true;
}

void RpcConnection::serve(QTcpSocket& socket)
{
    const RpcServerSettings& s = m_env.settings;
    // The hello is read under the handshake limits. Replies are sized against maxReplyPayload, and
    // large decodes draw on the budget shared by all connections.
    FrameSocket io(socket, s.handshakeLimits);
    io.setSendLimits(sendLimits(s));
    io.setBudget(&m_env.budget);
    if (!handshake(io))
        return;
    // A hello naming a live session has already switched to the call limits in logIn. Otherwise
    // the pre-login limits replace the handshake limits.
    if (!m_loggedIn)
        io.setReceiveLimits(s.preLoginLimits);
    WireValue message;
    // The loop ends at the first close, timeout, bad frame, malformed call, stop or failed send.
    while (receiveCall(io, message) && serveCall(io, message)) {
    }
}

bool RpcConnection::receive(FrameSocket& io, WireValue& message, int silenceMs,
                            QDeadlineTimer deadline, LogEvent timeoutKind,
                            const QString& timeoutText)
{
    // silenceMs bounds each gap between bytes, while deadline bounds the whole frame.
    switch (io.read(message, silenceMs, deadline)) {
        case FrameSocket::Status::Frame:
            return true;
        case FrameSocket::Status::TimedOut:
            log(timeoutKind, timeoutText + QStringLiteral("，连接已关闭"));
            return false;
        case FrameSocket::Status::Failed:
            // A large decode refused by the shared budget is counted and logged apart from
            // ordinary frame errors.
            if (io.budgetRefused()) {
                ++m_env.counters.largeDecodesRefused;
                log(LogEvent::Budget, io.errorText() + QStringLiteral("，连接已关闭"));
            } else {
                log(LogEvent::Frame, io.errorText() + QStringLiteral("，连接已关闭"));
            }
            return false;
        // A close by the peer, or by a stop's shutdown, is ordinary and goes unlogged.
        case FrameSocket::Status::Closed:
            break;
    }
    return false;
}

bool RpcConnection::receiveCall(FrameSocket& io, WireValue& message)
{
    const RpcServerSettings& s = m_env.settings;
    const QString idle = QStringLiteral("空闲超时");
    // Logged-in callers have no overall deadline, so a large call may arrive slowly as long as no
    // gap exceeds idleTimeoutMs.
    if (m_loggedIn)
        return receive(io, message, s.idleTimeoutMs, QDeadlineTimer(QDeadlineTimer::Forever),
                       LogEvent::Timeout, idle);
    // A stranger's call must come whole in time, or trickling it would hold the place.
    return receive(io, message, s.preLoginIdleTimeoutMs, QDeadlineTimer(s.preLoginIdleTimeoutMs),
                   LogEvent::Timeout, QStringLiteral("登录前") + idle);
}

bool RpcConnection::handshake(FrameSocket& io)
{
    WireValue message;
    // The silence limit equals the time left, so both limits end at the same moment set at accept.
    if (!receive(io, message, clampMs(m_handshakeDeadline.remainingTime()), m_handshakeDeadline,
                 LogEvent::Handshake, QStringLiteral("握手超时"))) {
        // A read that failed because the server is stopping is not counted as a failed handshake.
        if (!m_stopping)
            ++m_env.counters.handshakesFailed;
        return false;
    }
    const std::optional<HelloMessage> hello = parseHello(message);
    if (!hello)
        return rejectHandshake(QStringLiteral("第一条消息不是握手消息"));
    if (hello->version != kProtocolVersion)
        return rejectHandshake(QStringLiteral("不支持的协议版本%1").arg(hello->version));
    if (hello->password != m_env.settings.password)
        return rejectHandshake(QStringLiteral("连接口令错误"));
    // An unknown session, or a check that throws, is not an error: the connection simply stays
    // pre-login.
    if (!hello->sessionId.isEmpty() && liveSession(hello->sessionId))
        logIn(io);
    // The same welcome goes out whether or not the session was live.
    if (io.write(welcomeMessage(), m_env.settings.idleTimeoutMs))
        return true;
    log(LogEvent::Send, QStringLiteral("握手应答未能送达（%1），连接已关闭").arg(io.errorText()));
    return false;
}

bool RpcConnection::rejectHandshake(const QString& why)
{
    ++m_env.counters.handshakesFailed;
    log(LogEvent::Handshake, why + QStringLiteral("，连接已关闭"));
    return false;
}

bool RpcConnection::liveSession(const QString& id) const
{
    try {
        // A throwing handler counts as "not live" and cannot end the thread.
        return m_env.handler.sessionIsLive(id);
    } catch (...) {
        return false;
    }
}

void RpcConnection::logIn(FrameSocket& io)
{
    m_loggedIn = true;
    m_slot.markLoggedIn();
    io.setReceiveLimits(m_env.settings.callLimits);
}

bool RpcConnection::serveCall(FrameSocket& io, const WireValue& message)
{
    const std::optional<CallMessage> call = parseCall(message);
    if (!call) {
        log(LogEvent::Protocol, QStringLiteral("调用消息格式错误，连接已关闭"));
        return false;
    }
    // Checked after parsing, so a stop that arrives during a read ends the connection before the
    // handler runs.
    if (m_stopping)
        return false;
    // A refused pre-login call gets a fault answer, and the connection stays open for the
    // permitted methods.
    if (!m_loggedIn && !m_env.settings.preLoginMethods.contains(call->method)) {
        ++m_env.counters.callsRefusedBeforeLogin;
        log(LogEvent::NotLoggedIn, QStringLiteral("登录前调用%1，已拒绝").arg(shown(call->method)));
        const QString text =
            QStringLiteral("尚未登录，不能调用%1，请先登录").arg(shown(call->method));
        return sendAnswer(io, call->id, CallOutcome::failure(text));
    }
    const CallOutcome outcome = invokeHandler(call->method, call->params);
    ++m_env.counters.callsServed;
    // The answer to the login already goes out under the new stage; the next frame is read so.
    if (outcome.ok && !outcome.sessionEstablished.isEmpty() && !m_loggedIn)
        logIn(io);
    return sendAnswer(io, call->id, outcome);
}

namespace {
// thread_local gives each connection thread its own value, so concurrent calls never see each
// other's address.
thread_local QString t_callerAddress;
}  // namespace

QString currentCallerAddress()
{
    return t_callerAddress;
}

CallOutcome RpcConnection::invokeHandler(const QString& method, const WireValue& params) const
{
    // The handler may ask who is calling; the address is the connection's while the call runs.
    struct Caller {
        explicit Caller(const QString& a) { t_callerAddress = a; }
        // Clearing in the destructor also runs when the handler throws.
        ~Caller() { t_callerAddress.clear(); }
    } const caller(m_slot.address());
    try {
        return m_env.handler.call(method, params);
    } catch (const std::exception& e) {
        // The exception text is read as UTF-8 and becomes the fault shown to the caller.
        return CallOutcome::failure(QString::fromUtf8(e.what()));
    } catch (...) {
        return CallOutcome::failure(QStringLiteral("服务端方法发生未知错误"));
    }
}

bool RpcConnection::sendAnswer(FrameSocket& io, std::int32_t id, const CallOutcome& outcome)
{
    const RpcServerSettings& s = m_env.settings;
    try {
        // A client that reads slower than minSendRate makes the write fail.
        if (io.write(answerFor(id, outcome), s.idleTimeoutMs, s.minSendRate))
            return true;
    } catch (const WireSizeError& e) {
        // Nothing went out yet: the user learns to ask for less.
        log(LogEvent::Reply, QStringLiteral("应答过大：") + e.message());
        // The fallback fault names the cap. If that write fails too, the code falls through to the
        // send failure below.
        if (io.write(faultMessage(id, tooLargeText(s.maxReplyPayload)), s.idleTimeoutMs,
                     s.minSendRate))
            return true;
    } catch (const WireError& e) {
        log(LogEvent::Reply, QStringLiteral("应答无法发送：") + e.message());
        if (io.write(faultMessage(id, e.message()), s.idleTimeoutMs, s.minSendRate))
            return true;
    }
    log(LogEvent::Send, QStringLiteral("应答未能送达（%1），连接已关闭").arg(io.errorText()));
    return false;
}

void RpcConnection::log(LogEvent kind, const QString& text) const
{
    // A stop closes every connection on purpose; that is no news.
    if (m_stopping)
        return;
    // The line carries address and port, but the throttle key uses the address alone, so all
    // connections from one host share a throttle.
    m_env.log.event(m_slot.address(), kind, m_peer + QStringLiteral("：") + text);
}

}  // namespace zn::rpc
