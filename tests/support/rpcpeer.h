#pragma once

// Helpers for tests that talk to a real server over TCP, by the book or byte by byte.

#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include "platform/rpc/frame.h"
#include "platform/rpc/framesocket.h"
#include "platform/rpc/messages.h"

namespace zn::test {

// Only to keep a broken build from hanging; nothing here measures speed.
constexpr int kPatienceMs = 20000;
inline const QString kRpcPassword = QStringLiteral("57396148");
inline const QString kLoopback = QStringLiteral("127.0.0.1");

inline bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < kPatienceMs)
        QThread::msleep(5);
    return condition();
}

// A thread that is waited for when it goes out of scope.
class TestThread {
public:
    explicit TestThread(std::function<void()> body) : m_thread(QThread::create(std::move(body)))
    {
        m_thread->start();
    }
    ~TestThread() { m_thread->wait(); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;
    bool join() { return m_thread->wait(kPatienceMs); }

private:
    std::unique_ptr<QThread> m_thread;
};

inline std::unique_ptr<QTcpSocket> rawConnect(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(kLoopback, port);
    return socket->waitForConnected(kPatienceMs) ? std::move(socket) : nullptr;
}

inline bool rawWrite(QTcpSocket& socket, const QByteArray& bytes)
{
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kPatienceMs))
            return false;
    }
    return true;
}

// True when the server closed the connection without sending a single byte.
inline bool closedWithoutAnswer(QTcpSocket& socket)
{
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(kPatienceMs))
        received += socket.readAll();
    received += socket.readAll();
    return socket.state() != QAbstractSocket::ConnectedState && received.isEmpty();
}

inline bool rawGreet(QTcpSocket& socket, const QString& password = kRpcPassword)
{
    rpc::FrameSocket io(socket, {});
    rpc::WireValue answer;
    return io.write(rpc::helloMessage(password), kPatienceMs) &&
           io.read(answer, kPatienceMs) == rpc::FrameSocket::Status::Frame &&
           rpc::isWelcome(answer);
}

}  // namespace zn::test
