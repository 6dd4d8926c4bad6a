/*
 * Provides the shared fixture and helpers for the server tests. RpcServerTest starts an RpcServer
 * with a TestHandler, whose named methods let a test echo, throw, block, sleep, meet in pairs, log
 * in or return large data, and it collects the server's log lines for later lookup. The raw
 * helpers build headers and frames and run the handshake or a single call over a plain QTcpSocket,
 * bypassing RpcClient so a test can send what a client would not. Gate and Rendezvous let a test
 * hold a handler call until it releases it, or show that two calls run at the same time.
 */
#pragma once

// A real RpcServer on 127.0.0.1 with a handler of test methods, shared by the server tests.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QStringList>
#include <QTcpSocket>
#include <QtEndian>
#include <QThread>
#include <stdexcept>

#include "platform/rpc/framesocket.h"
#include "platform/rpc/messages.h"
#include "platform/rpc/rpcclient.h"
#include "platform/rpc/rpcserver.h"
#include "rpcpeer.h"

namespace zn::rpc::test {

using zn::test::closedWithoutAnswer;
using zn::test::kPatienceMs;
using zn::test::rawConnect;
using zn::test::rawGreet;
using zn::test::rawWrite;
using zn::test::TestThread;
using zn::test::waitUntil;
inline const QString kPassword = zn::test::kRpcPassword;
inline const QString kHost = zn::test::kLoopback;
// The handler takes this session for logged in from the start.
inline const QString kLiveSession = QStringLiteral("live-session");

// A one-way latch: once opened it stays open, and every later wait returns true at once.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns false if the gate was not opened within kPatienceMs, so a blocked handler call ends
    // instead of hanging the test.
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                                  [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Two callers that each wait for the other: only parallel calls get through.
class Rendezvous {
public:
    // Counts this caller and wakes the others, then returns true once at least two have arrived
    // within kPatienceMs; the count is never reset, so a third caller passes at once and a lone
    // caller times out with false.
    bool arrive()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                                  [this] { return m_arrived >= 2; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
};

// The method table is fixed in the constructor and call looks methods up by name; block and sleep
// go through tracked so that tests can see a call in progress.
class TestHandler : public RpcHandler {
public:
    using Method = std::function<CallOutcome(const WireValue&)>;

    TestHandler()
    {
        m_methods = {
            {"echo",
             [](const WireValue& p) {
                 // Answers with the first parameter as the result and an array of the two
                 // parameters in swapped order as the second value.
                 return CallOutcome::success(p.at(0), WireValue::array(0, {p.at(1), p.at(0)}));
             }},
            {"throw",
             [](const WireValue&) -> CallOutcome { throw std::runtime_error("方法出错了"); }},
            {"outOfBounds", [](const WireValue& p) { return CallOutcome::success(p.at(99), p); }},
            {"notArray", [](const WireValue&) { return CallOutcome::success({}, "x"); }},
            {"large",
             [](const WireValue& p) {
                 // The result is a string of 'x' characters as long as the first parameter's int32
                 // value, so the test chooses the size of the answer.
                 return CallOutcome::success(QString(p.at(0).toInt32(), QLatin1Char('x')), p);
             }},
            {"noise",
             [this](const WireValue& p) {
                 return CallOutcome::success(WireValue::fromPacket(noise), p);
             }},
            {"block", [this](const WireValue& p) { return tracked(p, [this] { gate.wait(); }); }},
            {"sleep",
             [this](const WireValue& p) {
                 // Sleeps for the number of milliseconds given in the first parameter; with 0 it
                 // is a tracked call that returns at once.
                 return tracked(p, [&p] { QThread::msleep(p.at(0).toUInt32()); });
             }},
            {"meet",
             [this](const WireValue& p) {
                 // The result tells whether a second caller arrived while this one waited.
                 return CallOutcome::success(WireValue::fromBool(rendezvous.arrive()), p);
             }},
            {"login",
             [this](const WireValue& p) {
                 // The first parameter becomes the established session and is added to m_sessions,
                 // so that a later hello naming it is taken as live by sessionIsLive.
                 CallOutcome out = CallOutcome::success(WireValue::fromBool(true), p);
                 out.sessionEstablished = p.at(0).toString();
                 std::lock_guard lock(m_sessionMutex);
                 m_sessions.insert(out.sessionEstablished);
                 return out;
             }},
            {"refuseLogin",
             [](const WireValue& p) {
                 // A refused login: the answer arrives but no session is established.
                 return CallOutcome::success(WireValue::fromBool(false), p);
             }},
        };
    }

    // Counts every call before the lookup, unknown names included; an unknown name becomes a
    // failure outcome naming the method, and an exception thrown by a method is not caught here.
    CallOutcome call(const QString& method, const WireValue& params) override
    {
        ++calls;
        const auto it = m_methods.constFind(method);
        if (it == m_methods.constEnd())
            return CallOutcome::failure(QStringLiteral("未知方法：") + method);
        return it.value()(params);
    }

    // Locked because login can insert into the set while a check for another connection reads it.
    bool sessionIsLive(const QString& id) override
    {
        std::lock_guard lock(m_sessionMutex);
        return id == kLiveSession || m_sessions.contains(id);
    }

    // calls counts every dispatched call, while entered and finished count only the calls of block
    // and sleep.
    std::atomic<int> calls{0};
    std::atomic<int> entered{0};
    std::atomic<int> finished{0};
    Gate gate;
    Rendezvous rendezvous;
    QByteArray noise;  // what "noise" answers with; set before the server starts

private:
    // entered rises before work and finished after it, so entered minus finished is the number of
    // tracked calls still inside work.
    CallOutcome tracked(const WireValue& p, const std::function<void()>& work)
    {
        ++entered;
        work();
        ++finished;
        return CallOutcome::success(WireValue::fromBool(true), p);
    }

    QHash<QString, Method> m_methods;
    std::mutex m_sessionMutex;
    QSet<QString> m_sessions;
};

// Builds the two-element, zero-based parameter array that the test methods read with at(0) and
// at(1); the second element defaults to an empty WireValue.
inline WireValue params(const WireValue& first, const WireValue& second = {})
{
    return WireValue::array(0, {first, second});
}

// Writes the magic, the flags byte and a big-endian length but no payload, so the stated length
// can differ from whatever bytes follow.
inline QByteArray rawHeader(std::uint8_t flags, std::uint32_t length)
{
    QByteArray header(kFrameHeaderSize, Qt::Uninitialized);
    qToBigEndian(kFrameMagic, header.data());
    header[4] = static_cast<char>(flags);
    qToBigEndian(length, header.data() + 5);
    return header;
}

inline QByteArray frameOf(const WireValue& value)
{
    return encodeFrame(value);
}

// Port 0 lets the system choose a free port, which tests read back from server->port() after
// start.
inline RpcServerSettings localSettings()
{
    RpcServerSettings s;
    s.address = QHostAddress(QHostAddress::LocalHost);
    s.port = 0;
    s.password = QStringLiteral("57396148");
    return s;
}

// A socket connected from a local address of 127.0.0.0/8 of our choice.
inline std::unique_ptr<QTcpSocket> rawConnectFrom(const QString& local, quint16 port)
{
    // Binding before connecting fixes the source address, so a test can appear as a different
    // client address; returns nullptr when the bind fails or the connection is not made within
    // kPatienceMs.
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(QHostAddress(local)))
        return nullptr;
    socket->connectToHost(kHost, port);
    return socket->waitForConnected(kPatienceMs) ? std::move(socket) : nullptr;
}

// The handshake of a client that has logged in before: the hello names a live session.
inline bool rawLogIn(QTcpSocket& socket, const QString& session = kLiveSession)
{
    // Uses default frame settings and returns true only when the hello is written and the first
    // frame read back is a welcome.
    FrameSocket io(socket, {});
    WireValue answer;
    return io.write(helloMessage(kPassword, session), kPatienceMs) &&
           io.read(answer, kPatienceMs) == FrameSocket::Status::Frame && isWelcome(answer);
}

// One call over a raw socket; nothing when the connection failed instead of answering.
inline std::optional<AnswerMessage> rawCall(QTcpSocket& socket, const QString& method,
                                            const WireValue& parameters)
{
    // Always sends call id 1, so it suits one call at a time per socket; whatever frame comes back
    // is parsed as an answer.
    FrameSocket io(socket, {});
    WireValue answer;
    if (!io.write(callMessage(1, method, parameters), kPatienceMs) ||
        io.read(answer, kPatienceMs) != FrameSocket::Status::Frame)
        return std::nullopt;
    return parseAnswer(answer);
}

class RpcServerTest : public testing::Test {
protected:
    // Stops any server that the test started; tests that never call startServer leave it null.
    void TearDown() override
    {
        if (server)
            server->stop();
    }

    // The log callback appends under m_logMutex because the log helpers below read the list from
    // the test thread; an ASSERT failing here returns only from this helper, not from the calling
    // test body.
    void startServer(const RpcServerSettings& s = localSettings())
    {
        server = std::make_unique<RpcServer>(handler, s, [this](const QString& line) {
            std::lock_guard lock(m_logMutex);
            m_log << line;
        });
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
        ASSERT_NE(server->port(), 0);
    }

    // Connected as after a login, unless the session is empty.
    std::unique_ptr<RpcClient> connectedClient(const QString& password = kPassword,
                                               const QString& session = kLiveSession)
    {
        // The session is set before connecting so that the hello names it, and an empty session
        // leaves the client connected but not logged in; a failed connect is recorded as a
        // failure, yet the unconnected client is still returned.
        auto client = std::make_unique<RpcClient>();
        client->setSessionId(session);
        if (!client->connectToServer(kHost, server->port(), password))
            ADD_FAILURE() << client->errorText().toStdString();
        return client;
    }

    // True only for a successful answer whose result equals the sent string.
    bool echoWorks(RpcClient& client)
    {
        const RpcResult r = client.call("echo", params("ping"));
        return r.ok && r.result == WireValue("ping");
    }

    // filter matches substrings of each collected line.
    bool logMentions(const QString& part)
    {
        std::lock_guard lock(m_logMutex);
        return !m_log.filter(part).isEmpty();
    }

    bool logHasNo(const QString& part)
    {
        std::lock_guard lock(m_logMutex);
        return m_log.filter(part).isEmpty();
    }

    QStringList logLinesWith(const QString& part)
    {
        std::lock_guard lock(m_logMutex);
        return m_log.filter(part);
    }

    // Declared before server, so it is destroyed after the server.
    TestHandler handler;
    std::unique_ptr<RpcServer> server;

private:
    std::mutex m_logMutex;
    QStringList m_log;
};

}  // namespace zn::rpc::test
