/*
 * Implements the blocking client. connectToServer opens a QTcpSocket, wraps it in a FrameSocket
 * and trades hello for welcome. call then sends one call message and reads exactly one answer,
 * whose id must match. m_socket and m_io are made together and dropped together by disconnect.
 * Every failure except a server fault goes through disconnect, directly or via lost(). Connect and
 * handshake share one timeout; each call has its own silence limit.
 */
#include "platform/rpc/rpcclient.h"

#include <limits>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include "platform/rpc/framesocket.h"
#include "platform/rpc/messages.h"

namespace zn::rpc {

namespace {

constexpr qint64 kReadBufferSize = 256 * 1024;

QString connectFailureText(const QTcpSocket& socket, const QString& server)
{
    switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return QStringLiteral("无法连接到服务器%1：连接被拒绝，服务可能未启动或端口不对")
                .arg(server);
        case QAbstractSocket::HostNotFoundError:
            return QStringLiteral("找不到服务器%1").arg(server);
        case QAbstractSocket::SocketTimeoutError:
            return QStringLiteral("连接服务器%1超时").arg(server);
        default:
            return QStringLiteral("无法连接到服务器%1：%2").arg(server, socket.errorString());
    }
}

QString handshakeFailureText(FrameSocket::Status status, const QString& frameError)
{
    switch (status) {
        case FrameSocket::Status::TimedOut:
            return QStringLiteral("等待服务器的握手应答超时");
        case FrameSocket::Status::Failed:
            return QStringLiteral("服务器的握手应答无法识别：") + frameError;
        default:
            return QStringLiteral("服务器关闭了连接：连接口令不正确，或服务器连接数已满");
    }
}

QString answerFailureText(FrameSocket::Status status, const QString& frameError, int timeoutMs)
{
    switch (status) {
        case FrameSocket::Status::TimedOut:
            return QStringLiteral("等待服务器应答超时（%1秒）").arg(timeoutMs / 1000.0);
        case FrameSocket::Status::Failed:
            return QStringLiteral("服务器应答无法识别：") + frameError;
        default:
            return QStringLiteral("连接已被服务器关闭");
    }
}

}  // namespace

RpcClient::RpcClient() = default;

RpcClient::~RpcClient()
{
    disconnect();
}

bool RpcClient::connectToServer(const QString& host, quint16 port, const QString& password,
                                int timeoutMs)
{
    disconnect();
    m_error.clear();
    m_lastId = 0;
    const QDeadlineTimer deadline(timeoutMs);
    // greet gets only what openSocket left of the shared timeout. For example, 10000 ms with 3000
    // spent connecting leaves 7000 for hello and welcome.
    if (openSocket(host, port, timeoutMs) && greet(password, clampMs(deadline.remainingTime())))
        return true;
    disconnect();
    return false;
}

bool RpcClient::openSocket(const QString& host, quint16 port, int timeoutMs)
{
    // The read buffer cap keeps Qt from holding more than 256 KiB ahead of the frame reader.
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->setReadBufferSize(kReadBufferSize);
    // The bind must come before connectToHost. A failed bind ends the connect with the local
    // address in the error text.
    if (!m_localAddress.isNull() && !m_socket->bind(m_localAddress)) {
        m_error = QStringLiteral("无法使用本机地址%1：%2")
                      .arg(m_localAddress.toString(), m_socket->errorString());
        return false;
    }
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(timeoutMs)) {
        m_error = connectFailureText(*m_socket, host + QLatin1Char(':') + QString::number(port));
        return false;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The limits are copied into the FrameSocket here, which is why setLimits only takes effect on
    // the next connect.
    m_io = std::make_unique<FrameSocket>(*m_socket, m_limits);
    return true;
}

bool RpcClient::greet(const QString& password, int timeoutMs)
{
    try {
        // Encoding the hello can throw WireError. Its message becomes the error, and
        // connectToServer then disconnects.
        if (!send(helloMessage(password, m_sessionId), timeoutMs, m_error))
            return false;
    } catch (const WireError& e) {
        m_error = e.message();
        return false;
    }
    WireValue answer;
    // The welcome must be the next whole frame. A plain close is reported as a wrong password or a
    // full server.
    const FrameSocket::Status status = m_io->read(answer, timeoutMs);
    if (status != FrameSocket::Status::Frame) {
        m_error = handshakeFailureText(status, m_io->errorText());
        return false;
    }
    if (!isWelcome(answer)) {
        m_error = QStringLiteral("服务器的握手应答格式错误");
        return false;
    }
    return true;
}

bool RpcClient::send(const WireValue& message, int timeoutMs, QString& error)
{
    if (m_io->write(message, timeoutMs))
        return true;
    error = QStringLiteral("向服务器发送数据失败，连接已断开");
    return false;
}

RpcResult RpcClient::call(const QString& method, const WireValue& params, int timeoutMs)
{
    RpcResult r;
    if (!isConnected()) {
        r.error = QStringLiteral("尚未连接到服务器");
        return r;
    }
    // The id is consumed even when sending is refused, so ids in use never repeat within a
    // connection.
    const std::int32_t id = nextId();
    try {
        // After a failed write the stream's state is unknown, so the connection is dropped.
        if (!send(callMessage(id, method, params), timeoutMs, r.error))
            return lost(r.error);
    } catch (const WireError& e) {
        // Refused before a byte went out; the connection is as it was.
        r.error = e.message();
        return r;
    }
    return awaitAnswer(id, timeoutMs);
}

RpcResult RpcClient::awaitAnswer(std::int32_t id, int timeoutMs)
{
    WireValue message;
    const FrameSocket::Status status = m_io->read(message, timeoutMs);
    if (status != FrameSocket::Status::Frame)
        return lost(answerFailureText(status, m_io->errorText(), timeoutMs));
    const std::optional<AnswerMessage> answer = parseAnswer(message);
    if (!answer)
        return lost(QStringLiteral("服务器应答格式错误"));
    // Only one call is ever in flight, so a different id means request and answer are out of step.
    // The connection is dropped.
    if (answer->id != id)
        return lost(
            QStringLiteral("服务器应答的调用编号%1与请求的编号%2不符").arg(answer->id).arg(id));
    RpcResult r;
    // A fault is a normal answer: ok is false, fault is true, error holds the server's text, and
    // the connection stays open.
    r.ok = !answer->fault;
    r.fault = answer->fault;
    r.result = answer->result;
    r.params = answer->params;
    r.error = answer->faultText;
    return r;
}

RpcResult RpcClient::lost(const QString& text)
{
    disconnect();
    RpcResult r;
    r.error = text;
    return r;
}

std::int32_t RpcClient::nextId()
{
    // Ids run from 1 to INT32_MAX and then wrap to 1, never 0 or negative. After each connect
    // m_lastId is 0, so the first id is 1.
    m_lastId = m_lastId == std::numeric_limits<std::int32_t>::max() ? 1 : m_lastId + 1;
    return m_lastId;
}

void RpcClient::disconnect()
{
    // m_io refers to *m_socket, so it is destroyed first.
    m_io.reset();
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

bool RpcClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool RpcClient::isAlive()
{
    if (!isConnected())
        return false;
    // A zero-length wait lets Qt process pending socket events, so a close by the server or stray
    // data shows up in state() and bytesAvailable().
    m_socket->waitForReadyRead(0);
    // With no call outstanding, any waiting byte cannot be an answer. It drops the connection just
    // as a close does.
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
        return true;
    disconnect();
    return false;
}

}  // namespace zn::rpc
