/*
 * Runs RpcServer and RpcClient against each other over loopback TCP, using the RpcServerTest
 * fixture to start a server around a test handler that counts calls and to hand out connected
 * clients. The tests cover echo round trips of sample values, faults that keep the connection
 * open, and limits on reply size and nesting. They also check that bad handshakes and bad later
 * frames close only the offending socket, and they exercise connection caps, timeouts, and stop
 * and restart with no leftover threads. The last part reverses roles: FakeServer accepts one
 * client on its own thread, speaks the frame protocol through FrameSocket and answers each call
 * with a supplied function. That lets the tests check how the client handles wrong ids, bad
 * layouts, silence, and what its hello contains.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

#include "rpcsamples.h"
#include "rpcserverfixture.h"

namespace zn::rpc {
namespace {

using namespace zn::rpc::test;

// Counts this process's threads as the subdirectories of /proc/self/task, which holds one per
// thread on Linux; used to check that stop() leaves none behind.
int threadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// --- calls ---------------------------------------------------------------------------------

// The depth limit counts the whole message: call and parameter arrays take two levels.
constexpr int kMaxParamDepth = WireLimits{}.maxDepth - 2;

// Nesting depth of a value: 0 for a scalar and also for an empty array, otherwise one more than
// the deepest item. An array holding an array holding a string has depth 2.
int depthOf(const WireValue& v)
{
    int deepest = 0;
    if (v.isArray()) {
        for (const WireValue& item : v.asArray().items)
            deepest = std::max(deepest, depthOf(item) + 1);
    }
    return deepest;
}

std::vector<test::Sample> samplesWithin(int depth)
{
    std::vector<test::Sample> samples = test::roundTripSamples();
    // Drops every sample nested deeper than depth and keeps the rest in their original order.
    std::erase_if(samples, [depth](const test::Sample& s) { return depthOf(s.second) > depth; });
    return samples;
}

// Only names go into the parameter list: each test looks its value up again with sampleNamed, and
// the names double as test names.
std::vector<std::string> namesWithin(int depth)
{
    std::vector<std::string> names;
    for (const test::Sample& s : samplesWithin(depth))
        names.push_back(s.first);
    return names;
}

class RpcRoundTrip : public RpcServerTest, public testing::WithParamInterface<std::string> {};

TEST_P(RpcRoundTrip, ResultAndParamsComeBackUnchanged)
{
    startServer();
    const WireValue value = test::sampleNamed(GetParam());
    auto client = connectedClient();
    // Sends the value and a marker string as the two parameters. The test expects the result to
    // equal the value and the returned parameters to come back with the two entries swapped.
    const RpcResult r = client->call("echo", params(value, "VarOut"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.fault);
    EXPECT_EQ(r.result, value) << r.result.debugText().toStdString();
    EXPECT_EQ(r.params, params("VarOut", value)) << r.params.debugText().toStdString();
}

// Samples deeper than kMaxParamDepth are left out, because wrapping them in the parameter and call
// arrays would exceed the message depth limit.
INSTANTIATE_TEST_SUITE_P(Samples, RpcRoundTrip, ::testing::ValuesIn(namesWithin(kMaxParamDepth)),
                         [](const auto& info) { return info.param; });

TEST_F(RpcServerTest, EveryKindInOneCallAndLargeValuesBothWays)
{
    startServer();
    QList<WireValue> all;
    // One level below the parameter limit, because these samples are then wrapped in one more
    // array.
    for (const test::Sample& s : samplesWithin(kMaxParamDepth - 1))
        all << s.second;
    // Low bound 3 checks that a non-zero bound survives the trip.
    const WireValue everything = WireValue::array(3, all);
    // A string of 2 * 1024 * 1024 copies of one non-Latin character, so large frames are tested in
    // both directions.
    const WireValue large(QString(2 * 1024 * 1024, QChar(0x4E2D)));
    auto client = connectedClient();
    for (const WireValue& v : {everything, large}) {
        const RpcResult r = client->call("echo", params(v, v));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.result, v);
        EXPECT_EQ(r.params, params(v, v));
    }
    // Exactly the two echo calls count as served.
    EXPECT_EQ(server->callsServed(), 2);
}

TEST_F(RpcServerTest, ParametersNestUpToTheDepthLimitOfTheMessage)
{
    startServer();
    auto client = connectedClient();
    const WireValue deepest = test::nested(kMaxParamDepth, "leaf");
    const RpcResult r = client->call("echo", params(deepest));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.result, deepest);
    // One level deeper than the limit: the call fails and the client ends up disconnected.
    // handler.calls staying at 1 shows the message never reached the handler.
    EXPECT_FALSE(client->call("echo", params(test::nested(kMaxParamDepth + 1, "leaf"))).ok);
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(handler.calls, 1);
}

struct FaultCase {
    const char* name;
    const char* method;
    const char* textPart;
};

class RpcFault : public RpcServerTest, public testing::WithParamInterface<FaultCase> {};

// A fault is an answer, not a broken stream. ok is false but fault is true, the text carries the
// expected part, and a later echo on the same client still works.
TEST_P(RpcFault, BecomesAFaultAndTheConnectionStaysUsable)
{
    startServer();
    auto client = connectedClient();
    const RpcResult r = client->call(GetParam().method, params("a"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.fault);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(GetParam().textPart))) << r.error.toStdString();
    EXPECT_TRUE(client->isConnected());
    EXPECT_TRUE(echoWorks(*client));
}

// Each row names a handler method and a piece of text the fault message must contain.
INSTANTIATE_TEST_SUITE_P(Table, RpcFault,
                         ::testing::Values(FaultCase{"exception", "throw", "方法出错了"},
                                           FaultCase{"wire_error", "outOfBounds", "99"},
                                           FaultCase{"unknown_method", "nope", "未知方法：nope"},
                                           FaultCase{"params_not_array", "notArray", "不是数组"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RpcServerTest, AReplyOverTheSendingLimitBecomesAFault)
{
    // Caps replies at 64 KiB. The fault text is expected to name the cap and a remedy, the log to
    // record the oversized reply, and the connection to stay usable.
    RpcServerSettings s = localSettings();
    s.maxReplyPayload = 64 * 1024;
    startServer(s);
    auto client = connectedClient();
    const RpcResult r = client->call("large", params(WireValue::fromInt32(100000)));
    EXPECT_TRUE(r.fault);
    EXPECT_TRUE(r.error.contains(QStringLiteral("64 KiB"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("缩小查询范围"))) << r.error.toStdString();
    EXPECT_TRUE(logMentions(QStringLiteral("应答过大")));
    EXPECT_TRUE(echoWorks(*client));
    // Just under the cap still goes out.
    EXPECT_TRUE(client->call("large", params(WireValue::fromInt32(60000))).ok);
}

// --- refusing strangers and broken streams -------------------------------------------------

struct BadStream {
    const char* name;
    QByteArray bytes;
};

WireValue helloWith(std::int32_t low, QList<WireValue> items)
{
    return WireValue::array(low, std::move(items));
}

std::vector<BadStream> badFirstFrames()
{
    const WireValue version = WireValue::fromInt32(kProtocolVersion);
    // Overwrites the fourth byte of a valid hello frame; like the ZNP2 row in the call table, this
    // relies on the first four bytes being the magic.
    QByteArray badMagic = frameOf(helloMessage(kPassword));
    badMagic[3] = '2';
    // The rows cover bytes that are not a frame at all and headers the server must reject before
    // reading a body (an unknown flag, or a length one byte over 4 KiB). Other rows send hellos
    // that are too large or too deep, passwords and versions that are wrong or of the wrong kind,
    // bad layouts, and a call sent before any hello.
    return {
        {"garbage", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"bad_magic", badMagic},
        {"unknown_flag", rawHeader(0x02, 0)},
        {"length_over_handshake_limit", rawHeader(0, 4 * 1024 + 1)},
        {"inflates_over_handshake_limit", frameOf(helloMessage(QString(70000, QLatin1Char('a'))))},
        {"too_deep", frameOf(helloWith(0, {"hello", version, test::nested(2, kPassword)}))},
        {"wrong_password", frameOf(helloMessage("12345678"))},
        {"empty_password", frameOf(helloMessage(QString()))},
        {"password_with_suffix", frameOf(helloMessage(kPassword + ' '))},
        {"wrong_version", frameOf(helloWith(0, {"hello", WireValue::fromInt32(2), kPassword}))},
        {"version_as_string", frameOf(helloWith(0, {"hello", "1", kPassword}))},
        {"password_as_number",
         frameOf(helloWith(0, {"hello", version, WireValue::fromInt32(57396148)}))},
        {"low_bound_1", frameOf(helloWith(1, {"hello", version, kPassword}))},
        {"session_as_number",
         frameOf(helloWith(0, {"hello", version, kPassword, WireValue::fromInt32(1)}))},
        {"extra_element", frameOf(helloWith(0, {"hello", version, kPassword, "", ""}))},
        {"call_without_hello", frameOf(callMessage(1, "echo", params("a")))},
        {"scalar", frameOf(WireValue("hello"))},
    };
}

class RpcRefusedHandshake : public RpcServerTest, public testing::WithParamInterface<BadStream> {};

// A refused handshake must close the socket without a single answer byte and never reach the
// handler. It must also count once in handshakesFailed, leave the logged-in client working and
// keep the password out of the log.
TEST_P(RpcRefusedHandshake, ClosedWithoutAnswerOthersServed)
{
    startServer();
    // Connected before the stranger, so the test also shows that an open session survives the
    // refusal.
    auto good = connectedClient();
    auto socket = rawConnect(server->port());
    ASSERT_TRUE(socket);
    rawWrite(*socket, GetParam().bytes);
    EXPECT_TRUE(closedWithoutAnswer(*socket));
    EXPECT_EQ(handler.calls, 0);
    EXPECT_TRUE(waitUntil([&] { return server->handshakesFailed() == 1; }));
    EXPECT_TRUE(echoWorks(*good));
    EXPECT_TRUE(logHasNo(kPassword));
}

INSTANTIATE_TEST_SUITE_P(Table, RpcRefusedHandshake, ::testing::ValuesIn(badFirstFrames()),
                         [](const auto& info) { return std::string(info.param.name); });

// Used as callLimits.maxFrameLength, so the length_over_limit row needs only a header announcing
// 1024 * 1024 + 1 bytes.
constexpr qsizetype kTestFrameLimit = 1024 * 1024;

std::vector<BadStream> badCallFrames()
{
    // A header announcing a compressed 4-byte body, followed by 4 bytes that are not zlib data.
    QByteArray corrupt = rawHeader(kFrameCompressed, 4) + "junk";
    // The explicit length 11 (bytes 0x00 to 0x03 plus 7 letters) keeps the leading zero byte,
    // which would otherwise end the C string at once. Other rows swap the magic, mistype call
    // fields, or send a reply or a second hello, which a logged-in client may not send.
    return {
        {"garbage", QByteArray("\x00\x01\x02\x03garbage", 11)},
        {"bad_magic", QByteArray("ZNP2") + frameOf(callMessage(1, "echo", params("a"))).mid(4)},
        {"length_over_limit", rawHeader(0, kTestFrameLimit + 1)},
        {"corrupt_zlib", corrupt},
        {"id_as_string", frameOf(WireValue::array(0, {"call", "1", "echo", params("a")}))},
        {"params_not_array",
         frameOf(WireValue::array(0, {"call", WireValue::fromInt32(1), "echo", "a"}))},
        {"reply_from_client", frameOf(replyMessage(1, "a", params("a")))},
        {"second_hello", frameOf(helloMessage(kPassword))},
    };
}

class RpcBrokenCall : public RpcServerTest, public testing::WithParamInterface<BadStream> {};

TEST_P(RpcBrokenCall, ClosesThatConnectionOnly)
{
    RpcServerSettings s = localSettings();
    s.callLimits.maxFrameLength = kTestFrameLimit;
    startServer(s);
    auto good = connectedClient();
    auto socket = rawConnect(server->port());
    ASSERT_TRUE(socket);
    // The socket logs in first, so every row reaches the call stage rather than the handshake.
    ASSERT_TRUE(rawLogIn(*socket));
    rawWrite(*socket, GetParam().bytes);
    EXPECT_TRUE(closedWithoutAnswer(*socket));
    EXPECT_EQ(handler.calls, 0);
    EXPECT_TRUE(waitUntil([&] { return logMentions(QStringLiteral("连接已关闭")); }));
    EXPECT_TRUE(echoWorks(*good));
}

INSTANTIATE_TEST_SUITE_P(Table, RpcBrokenCall, ::testing::ValuesIn(badCallFrames()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RpcServerTest, ClientWithTheWrongPasswordCannotConnect)
{
    startServer();
    RpcClient client;
    // A wrong password is expected to fail connectToServer itself, with the expected text. Any
    // call afterwards fails because the client never connected.
    EXPECT_FALSE(client.connectToServer(kHost, server->port(), "wrong"));
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("口令")))
        << client.errorText().toStdString();
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(handler.calls, 0);
    EXPECT_FALSE(client.call("echo", params("a")).ok);
}

// --- connections and threads ---------------------------------------------------------------

TEST_F(RpcServerTest, ClientLeavingMidCallDoesNotWedgeTheServer)
{
    startServer();
    auto socket = rawConnect(server->port());
    ASSERT_TRUE(socket);
    ASSERT_TRUE(rawLogIn(*socket));
    // The order matters: the test waits until the handler has entered the call, drops the client,
    // and only then opens the gate. The reply is therefore produced after its connection is gone,
    // and the server must still finish the call and close the connection.
    rawWrite(*socket, frameOf(callMessage(1, "block", params("a"))));
    ASSERT_TRUE(waitUntil([&] { return handler.entered == 1; }));
    socket->abort();
    handler.gate.open();
    EXPECT_TRUE(waitUntil([&] { return handler.finished == 1 && server->openConnections() == 0; }));
    auto client = connectedClient();
    EXPECT_TRUE(echoWorks(*client));
}

TEST_F(RpcServerTest, CallsOnTwoConnectionsRunInParallel)
{
    startServer();
    // The results vector is sized before the threads start, so the references each thread captures
    // stay valid. The inner scope ends the threads before the results are read.
    std::vector<RpcResult> results(2);
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        for (RpcResult& result : results) {
            threads.push_back(std::make_unique<TestThread>([this, &result] {
                RpcClient client;
                client.setSessionId(kLiveSession);
                // Each thread owns its own client, so the two calls travel on two separate
                // connections.
                if (client.connectToServer(kHost, server->port(), kPassword))
                    result = client.call("meet", params("a"));
            }));
        }
        for (const auto& t : threads)
            ASSERT_TRUE(t->join());
    }
    for (const RpcResult& r : results) {
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.result, WireValue::fromBool(true));
    }
}

TEST_F(RpcServerTest, TwoHundredConnectionsAtOnceAreAllServed)
{
    RpcServerSettings s = localSettings();
    // All 200 sockets come from the same loopback address, so the per-address and pre-login caps
    // are raised above that count.
    s.maxConnectionsPerAddress = 256;
    s.maxPreLoginConnections = 256;
    startServer(s);
    constexpr int kCount = 200;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < kCount; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(kHost, server->port());
    }
    for (const auto& s : sockets) {
        ASSERT_TRUE(s->waitForConnected(kPatienceMs));
        // The hello and the call go out in one write without waiting for the welcome, so the
        // server must handle a call that arrives right behind the hello.
        rawWrite(*s, frameOf(helloMessage(kPassword, kLiveSession)) +
                         frameOf(callMessage(1, "echo", params("a", "b"))));
    }
    for (const auto& s : sockets) {
        // Each socket is read in order: the welcome first, then the reply to call 1.
        FrameSocket io(*s, {});
        WireValue welcome, reply;
        ASSERT_EQ(io.read(welcome, kPatienceMs), FrameSocket::Status::Frame);
        ASSERT_EQ(io.read(reply, kPatienceMs), FrameSocket::Status::Frame);
        EXPECT_TRUE(isWelcome(welcome));
        const std::optional<AnswerMessage> answer = parseAnswer(reply);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result, WireValue("a"));
    }
    EXPECT_EQ(server->callsServed(), kCount);
    // Every socket is still open here, so all 200 count as open connections until clear() destroys
    // them.
    EXPECT_EQ(server->openConnections(), kCount);
    sockets.clear();
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }));
    auto client = connectedClient();
    EXPECT_TRUE(echoWorks(*client));
}

TEST_F(RpcServerTest, ConnectionsOverTheCapAreRefused)
{
    RpcServerSettings s = localSettings();
    // With a cap of 2, the third login is refused and counted once, and the log is expected to
    // name the cap.
    s.maxConnections = 2;
    startServer(s);
    auto first = connectedClient();
    auto second = connectedClient();
    RpcClient third;
    EXPECT_FALSE(third.connectToServer(kHost, server->port(), kPassword));
    EXPECT_EQ(server->connectionsRefused(), 1);
    EXPECT_TRUE(logMentions(QStringLiteral("上限2")));
    EXPECT_TRUE(echoWorks(*first));
    first->disconnect();
    // Waits until the server has counted the disconnect before connecting again, so the fourth
    // client gets the freed slot.
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
    auto fourth = connectedClient();
    EXPECT_TRUE(echoWorks(*fourth));
    EXPECT_TRUE(echoWorks(*second));
}

TEST_F(RpcServerTest, ClientsLeavingFromOtherLocalAddressesCountApart)
{
    RpcServerSettings s = localSettings();
    s.maxConnectionsPerAddress = 1;
    startServer(s);
    const auto from = [&](const char* address) {
        auto client = std::make_unique<RpcClient>();
        client->setSessionId(kLiveSession);
        client->setLocalAddress(QHostAddress(QString::fromLatin1(address)));
        const bool ok = client->connectToServer(kHost, server->port(), kPassword);
        return std::make_pair(ok, std::move(client));
    };
    auto [firstOk, first] = from("127.0.0.2");
    auto [secondOk, second] = from("127.0.0.3");
    ASSERT_TRUE(firstOk);
    ASSERT_TRUE(secondOk);
    EXPECT_TRUE(echoWorks(*first));
    EXPECT_TRUE(echoWorks(*second));
    EXPECT_FALSE(from("127.0.0.2").first);

    // An address this machine does not have is refused before anything is sent.
    auto [strayOk, stray] = from("192.0.2.1");
    EXPECT_FALSE(strayOk);
    EXPECT_TRUE(stray->errorText().contains(QStringLiteral("无法使用本机地址192.0.2.1")))
        << stray->errorText().toStdString();
}

TEST_F(RpcServerTest, TheDescriptorLimitMakesRoomForTheConnectionCap)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The test lowers the soft limit to 512 and then needs the server to raise it to 1024 or more,
    // so it skips when the hard limit is below 2000.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 2000)
        GTEST_SKIP() << "hard descriptor limit " << limit.rlim_max;
    limit.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    RpcServerSettings s = localSettings();
    s.maxConnections = 1024;
    startServer(s);
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Starting a server with a cap of 1024 connections is expected to have raised the soft
    // descriptor limit to at least 1024.
    EXPECT_GE(limit.rlim_cur, rlim_t(1024));
    auto client = connectedClient();
    EXPECT_TRUE(echoWorks(*client));
}

TEST_F(RpcServerTest, SilentConnectionsAreClosed)
{
    RpcServerSettings s = localSettings();
    // Both timeouts are 100 ms. The logged-in client runs out of idle time, the stranger that
    // never sends a hello runs out of handshake time, and each reason is logged.
    s.idleTimeoutMs = 100;
    s.handshakeTimeoutMs = 100;
    startServer(s);
    auto client = connectedClient();
    auto stranger = rawConnect(server->port());
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(closedWithoutAnswer(*stranger));
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }));
    EXPECT_TRUE(logMentions(QStringLiteral("空闲超时")));
    EXPECT_TRUE(logMentions(QStringLiteral("握手超时")));
    // The dropped connection shows up as a failed call that is not a fault.
    const RpcResult r = client->call("echo", params("a"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.fault);
    EXPECT_FALSE(client->isConnected());
}

TEST_F(RpcServerTest, StartOnAPortInUseFailsWithAText)
{
    startServer();
    RpcServerSettings s = localSettings();
    s.port = server->port();
    // Same handler and same port: start() must fail, the second server must not run, its text must
    // name the port, and the first server keeps serving.
    RpcServer second(handler, s);
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(second.errorText().contains(QString::number(s.port)));
    EXPECT_TRUE(second.errorText().contains(QStringLiteral("占用")))
        << second.errorText().toStdString();
    auto client = connectedClient();
    EXPECT_TRUE(echoWorks(*client));
}

TEST_F(RpcServerTest, StopWithOpenConnectionsLeavesNoThreadBehind)
{
    // Taken before the server starts, so every thread the server creates is counted against this
    // baseline.
    const int baseline = threadCount();
    startServer();
    std::vector<std::unique_ptr<RpcClient>> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(connectedClient());
    RpcResult midCall;
    {
        TestThread caller([this, &midCall] {
            RpcClient client;
            client.setSessionId(kLiveSession);
            if (client.connectToServer(kHost, server->port(), kPassword))
                midCall = client.call("sleep", params(WireValue::fromUInt32(200)));
        });
        ASSERT_TRUE(waitUntil([&] { return handler.entered == 1; }));
        // stop() is called while one call is inside the handler and three clients sit idle. It
        // must let the running call end, close every connection and leave no thread behind.
        server->stop();
        EXPECT_EQ(handler.finished, 1);  // the call in progress ended before stop() returned
        EXPECT_EQ(server->openConnections(), 0);
        EXPECT_TRUE(caller.join());
    }
    EXPECT_FALSE(midCall.ok);
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= baseline; }))
        << threadCount() << " threads, " << baseline << " before";
    for (const auto& client : idle)
        EXPECT_FALSE(client->call("echo", params("a"), kPatienceMs).ok);
}

TEST_F(RpcServerTest, RestartsAfterStop)
{
    startServer();
    server->stop();
    EXPECT_FALSE(server->isRunning());
    ASSERT_TRUE(server->start());
    auto client = connectedClient();
    EXPECT_TRUE(echoWorks(*client));
}

// --- the client against servers that misbehave ----------------------------------------------

TEST(RpcClientTest, RefusedConnectionHasAText)
{
    // Starts and stops a server only to learn a port that is closed afterwards, so connecting
    // there is refused.
    TestHandler handler;
    RpcServer server(handler, localSettings());
    ASSERT_TRUE(server.start());
    const quint16 port = server.port();
    server.stop();
    RpcClient client;
    EXPECT_FALSE(client.connectToServer(kHost, port, kPassword));
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("连接被拒绝")))
        << client.errorText().toStdString();
    const RpcResult r = client.call("echo", params("a"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("未连接")));
}

// Answers the handshake, then each call with whatever answer() makes of it (nothing: silence),
// until the client leaves.
class FakeServer {
public:
    using Answer = std::function<std::optional<WireValue>(const CallMessage&)>;

    // Starts serve on its own thread and blocks until the listener has published its port through
    // m_port.
    explicit FakeServer(Answer answer)
        : m_thread([this, answer = std::move(answer)] { serve(answer); })
    {
        port = m_port.get_future().get();
    }
    quint16 port = 0;

    // The first frame the client sent; empty when none came in time.
    WireValue hello()
    {
        // A promise's future can be taken only once, so hello() may be called once per FakeServer.
        // It waits up to kPatienceMs.
        std::future<WireValue> f = m_hello.get_future();
        return f.wait_for(std::chrono::milliseconds(kPatienceMs)) == std::future_status::ready
                   ? f.get()
                   : WireValue();
    }

private:
    void serve(const Answer& answer)
    {
        // Listens on a free loopback port and takes a single connection. If none arrives in time,
        // or the first read fails, it returns without setting m_hello, and hello() then reports an
        // empty value.
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        m_port.set_value(listener.serverPort());
        if (!listener.waitForNewConnection(kPatienceMs))
            return;
        std::unique_ptr<QTcpSocket> socket(listener.nextPendingConnection());
        FrameSocket io(*socket, {});
        WireValue hello, call;
        if (io.read(hello, kPatienceMs) != FrameSocket::Status::Frame)
            return;
        // The hello is stored as received and answered with a welcome without being checked.
        m_hello.set_value(hello);
        if (!io.write(welcomeMessage(), kPatienceMs))
            return;
        // Serves calls until a read yields anything but a frame, such as when the client closes or
        // kPatienceMs passes. An answer of nullopt sends nothing.
        while (io.read(call, kPatienceMs) == FrameSocket::Status::Frame) {
            if (const std::optional<WireValue> reply = answer(*parseCall(call)))
                io.write(*reply, kPatienceMs);
        }
    }

    // Declared before m_thread, so both promises are constructed before the thread that uses them
    // starts.
    std::promise<WireValue> m_hello;
    std::promise<quint16> m_port;
    TestThread m_thread;
};

struct BadAnswer {
    const char* name;
    FakeServer::Answer answer;
    const char* textPart;
};

class RpcClientBadAnswer : public testing::TestWithParam<BadAnswer> {};

TEST_P(RpcClientBadAnswer, FailsTheCallAndDisconnects)
{
    // The call gets 200 ms, so the silence row times out quickly. Every row must fail the call
    // without a fault and leave the client disconnected.
    FakeServer fake(GetParam().answer);
    RpcClient client;
    ASSERT_TRUE(client.connectToServer(kHost, fake.port, kPassword))
        << client.errorText().toStdString();
    const RpcResult r = client.call("echo", params("a"), 200);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.fault);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(GetParam().textPart))) << r.error.toStdString();
    EXPECT_FALSE(client.isConnected());
}

// other_id answers with the next id, params_not_array and scalar break the reply layout, and
// silence never answers.
const std::vector<BadAnswer> kBadAnswers = {
    {"other_id", [](const CallMessage& c) { return replyMessage(c.id + 1, "a", c.params); },
     "编号"},
    {"params_not_array", [](const CallMessage& c) { return replyMessage(c.id, "a", "a"); },
     "格式错误"},
    {"scalar", [](const CallMessage&) { return WireValue("reply"); }, "格式错误"},
    {"silence", [](const CallMessage&) { return std::nullopt; }, "超时"},
};

INSTANTIATE_TEST_SUITE_P(Table, RpcClientBadAnswer, ::testing::ValuesIn(kBadAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RpcClientTest, CallIdsIncreasePerConnection)
{
    std::vector<std::int32_t> ids;
    for (int connection = 0; connection < 2; ++connection) {
        // A new FakeServer each round, since it serves one connection; the second connection's ids
        // are expected to start again at 1.
        FakeServer fake([&ids](const CallMessage& c) {
            ids.push_back(c.id);
            return replyMessage(c.id, "a", c.params);
        });
        RpcClient client;
        ASSERT_TRUE(client.connectToServer(kHost, fake.port, kPassword));
        EXPECT_TRUE(client.call("echo", params("a"), kPatienceMs).ok);
        EXPECT_TRUE(client.call("echo", params("a"), kPatienceMs).ok);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 1, 2}));
}

// The hello names the session only once there is one, so that servers without sessions still
// understand it.
TEST(RpcClientTest, HelloNamesTheSessionSet)
{
    const WireValue version = WireValue::fromInt32(kProtocolVersion);
    const std::vector<std::pair<QString, WireValue>> cases = {
        {QString(), WireValue::array(0, {"hello", version, kPassword})},
        {"s-1", WireValue::array(0, {"hello", version, kPassword, "s-1"})},
    };
    for (const auto& [session, expected] : cases) {
        // A fresh FakeServer per case, since each one accepts a single client.
        FakeServer fake([](const CallMessage& c) { return replyMessage(c.id, "a", c.params); });
        RpcClient client;
        client.setSessionId(session);
        ASSERT_TRUE(client.connectToServer(kHost, fake.port, kPassword));
        EXPECT_EQ(fake.hello(), expected) << session.toStdString();
    }
}

}  // namespace
}  // namespace zn::rpc
