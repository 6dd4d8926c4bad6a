#include "platform/rpc/rpcconnection.h"

#include <QTcpSocket>
#include <QThread>

#include "platform/rpc/framesocket.h"
#include "platform/rpc/messages.h"
#include "platform/rpc/nativesocket.h"

namespace zn::rpc {

namespace {

// Bounds what Qt buffers ahead of the frame reader.
constexpr qint64 kReadBufferSize = 256 * 1024;

WireValue answerFor(std::int32_t id, const CallOutcome& outcome)
{
    if (!outcome.ok)
        return faultMessage(id, outcome.faultText);
    if (!outcome.params.isArray())
        return faultMessage(id, QStringLiteral("服务端方法返回的参数不是数组"));
    return replyMessage(id, outcome.result, outcome.params);
}

QString peerText(const QTcpSocket& socket)
{
    return socket.peerAddress().toString() + QLatin1Char(':') + QString::number(socket.peerPort());
}

}  // namespace

void ServerLog::write(const QString& line) const
{
    if (!m_sink)
        return;
    std::lock_guard lock(m_mutex);
    m_sink(line);
}

RpcConnection::RpcConnection(qintptr descriptor, const ConnectionEnv& env)
    : m_descriptor(descriptor), m_env(env)
{
    ++m_env.counters.openConnections;
}

RpcConnection::~RpcConnection()
{
    requestStop();
    if (m_thread)
        m_thread->wait();
}

void RpcConnection::start()
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

void RpcConnection::requestStop()
{
    m_stopping = true;
    std::lock_guard lock(m_mutex);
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
    if (socket.setSocketDescriptor(m_descriptor)) {
        socket.setReadBufferSize(kReadBufferSize);
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_peer = peerText(socket);
        serve(socket);
        closeSocket(&socket);
    } else {
        log(QStringLiteral("无法接管连接：") + socket.errorString());
        closeSocket(nullptr);
    }
    --m_env.counters.openConnections;
}

// Closing and requestStop() take turns, so that a stop never wakes a descriptor number that
// has already been closed and handed out again.
void RpcConnection::closeSocket(QTcpSocket* socket)
{
    std::lock_guard lock(m_mutex);
    if (socket)
        socket->abort();
    else
        closeNativeSocket(m_descriptor);
    m_closed = true;
}

void RpcConnection::serve(QTcpSocket& socket)
{
    FrameSocket io(socket, m_env.settings.handshakeLimits);
    if (!handshake(io))
        return;
    io.setLimits(m_env.settings.callLimits);
    WireValue message;
    while (receive(io, message, m_env.settings.idleTimeoutMs, "空闲超时") &&
           serveCall(io, message)) {
    }
}

bool RpcConnection::receive(FrameSocket& io, WireValue& message, int silenceMs,
                            const char* timeoutText)
{
    switch (io.read(message, silenceMs)) {
        case FrameSocket::Status::Frame:
            return true;
        case FrameSocket::Status::TimedOut:
            log(QString::fromUtf8(timeoutText) + QStringLiteral("，连接已关闭"));
            return false;
        case FrameSocket::Status::Failed:
            log(io.errorText() + QStringLiteral("，连接已关闭"));
            return false;
        case FrameSocket::Status::Closed:
            break;
    }
    return false;
}

bool RpcConnection::handshake(FrameSocket& io)
{
    WireValue message;
    if (!receive(io, message, m_env.settings.handshakeTimeoutMs, "握手超时")) {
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
    return io.write(welcomeMessage(), m_env.settings.idleTimeoutMs);
}

bool RpcConnection::rejectHandshake(const QString& why)
{
    ++m_env.counters.handshakesFailed;
    log(why + QStringLiteral("，连接已关闭"));
    return false;
}

bool RpcConnection::serveCall(FrameSocket& io, const WireValue& message)
{
    const std::optional<CallMessage> call = parseCall(message);
    if (!call) {
        log(QStringLiteral("调用消息格式错误，连接已关闭"));
        return false;
    }
    if (m_stopping)
        return false;
    const CallOutcome outcome = invokeHandler(call->method, call->params);
    ++m_env.counters.callsServed;
    return sendAnswer(io, call->id, outcome);
}

CallOutcome RpcConnection::invokeHandler(const QString& method, const WireValue& params) const
{
    try {
        return m_env.handler.call(method, params);
    } catch (const std::exception& e) {
        return CallOutcome::failure(QString::fromUtf8(e.what()));
    } catch (...) {
        return CallOutcome::failure(QStringLiteral("服务端方法发生未知错误"));
    }
}

bool RpcConnection::sendAnswer(FrameSocket& io, std::int32_t id, const CallOutcome& outcome)
{
    const int silenceMs = m_env.settings.idleTimeoutMs;
    try {
        if (io.write(answerFor(id, outcome), silenceMs))
            return true;
    } catch (const WireError& e) {
        // Over the sending limits: nothing went out yet, the caller learns why.
        log(QStringLiteral("应答无法发送：") + e.message());
        if (io.write(faultMessage(id, e.message()), silenceMs))
            return true;
    }
    log(QStringLiteral("应答未能送达，连接已关闭"));
    return false;
}

void RpcConnection::log(const QString& text) const
{
    // A stop closes every connection on purpose; that is no news.
    if (m_stopping)
        return;
    const QString who = m_peer.isEmpty() ? QStringLiteral("客户端") : m_peer;
    m_env.log.write(who + QStringLiteral("：") + text);
}

}  // namespace zn::rpc
