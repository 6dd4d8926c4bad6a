/*
 * Relays TCP connections from a loopback listener to one fixed host and port, holding each
 * direction's bytes back by a fixed delay. DelayProxy starts a thread that runs DelayRelay, which
 * gives each accepted client an upstream socket and two DelayedPipe objects, one per direction. A
 * pipe stamps each read with the time it may leave, queues it in arrival order and lets one
 * single-shot timer release what is due. A close goes through the same queue.
 */
#include "delayproxy.h"

#include <chrono>
#include <deque>
#include <future>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace zn::load {

namespace {

// One direction of one connection: what arrived, each chunk with the time it may go on.
class DelayedPipe : public QObject {
public:
    DelayedPipe(QTcpSocket* from, QTcpSocket* to, int delayMs, QObject* parent)
        : QObject(parent), m_from(from), m_to(to), m_delayMs(delayMs)
    {
        m_clock.start();
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { deliver(); });
        connect(from, &QTcpSocket::readyRead, this, [this] { take(); });
        // The last bytes are queued before the close is marked, and with nothing queued schedule
        // still waits a full delay before the close goes on.
        connect(from, &QTcpSocket::disconnected, this, [this] {
            take();
            m_closing = true;
            schedule();
        });
    }

private:
    void take()
    {
        if (!m_from || !m_from->isOpen())
            return;
        const QByteArray data = m_from->readAll();
        if (data.isEmpty())
            return;
        m_chunks.push_back({m_clock.elapsed() + m_delayMs, data});
        schedule();
    }

    void schedule()
    {
        // A running timer is already set for the front chunk, and later chunks are never due
        // sooner, since each gets the same delay on one steady clock.
        if (m_timer.isActive())
            return;
        const qint64 due = m_chunks.empty() ? m_clock.elapsed() + m_delayMs : m_chunks.front().due;
        // A chunk read at 1000 ms with a 200 ms delay, scheduled at 1150 ms, waits 50 ms; due
        // times already past give 0.
        m_timer.start(int(std::max<qint64>(0, due - m_clock.elapsed())));
    }

    void deliver()
    {
        const qint64 now = m_clock.elapsed();
        while (!m_chunks.empty() && m_chunks.front().due <= now) {
            if (m_to)
                m_to->write(m_chunks.front().data);
            m_chunks.pop_front();
        }
        if (!m_chunks.empty()) {
            schedule();
            return;
        }
        // The far side hears of a close as late as of the bytes before it.
        if (m_closing && m_to)
            m_to->disconnectFromHost();
    }

    struct Chunk {
        qint64 due;
        QByteArray data;
    };
    QPointer<QTcpSocket> m_from;
    QPointer<QTcpSocket> m_to;
    const int m_delayMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::deque<Chunk> m_chunks;
    bool m_closing = false;
};

}  // namespace

// The listener and its connections, on the proxy's thread.
class DelayRelay : public QObject {
public:
    DelayRelay(const QString& host, quint16 port, int delayMs)
        : m_host(host), m_port(port), m_delayMs(delayMs)
    {
        connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    quint16 listen()
    {
        // Port 0 lets the system choose a free port; 0 comes back on failure, which the
        // constructor treats as an error.
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

private:
    void accept()
    {
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            auto* upstream = new QTcpSocket(client);
            new DelayedPipe(client, upstream, m_delayMs, client);
            new DelayedPipe(upstream, client, m_delayMs, client);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            upstream->connectToHost(m_host, m_port);
        }
    }

    QTcpServer* m_server = new QTcpServer(this);  // a child, so that it moves with the relay
    const QString m_host;
    const quint16 m_port;
    const int m_delayMs;
};

DelayProxy::DelayProxy(const QString& host, quint16 port, int delayMs)
{
    m_relay = new DelayRelay(host, port, delayMs);
    m_relay->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_relay, &QObject::deleteLater);
    m_thread.start();
    std::promise<quint16> listening;
    // Runs on the relay's thread; get blocks until the port is set, so the local promise outlives
    // the call.
    QMetaObject::invokeMethod(m_relay,
                              [this, &listening] { listening.set_value(m_relay->listen()); });
    m_port = listening.get_future().get();
    if (m_port == 0) {
        // No destructor runs after a throw from a constructor, and a QThread must not be destroyed
        // while it still runs.
        m_thread.quit();
        m_thread.wait();
        throw std::runtime_error("the delaying proxy cannot listen on 127.0.0.1");
    }
}

DelayProxy::~DelayProxy()
{
    m_thread.quit();
    m_thread.wait();
}

}  // namespace zn::load
