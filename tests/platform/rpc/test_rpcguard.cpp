// What keeps hostile and heavy traffic from hurting the server: stages, limits by stage, the
// decode budget, connection caps, deadlines, the send rate and the throttled log.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <optional>
#include <QFile>
#include <QTcpSocket>
#include <random>
#include <vector>

#include "platform/rpc/logthrottle.h"
#include "rpcserverfixture.h"

namespace zn::rpc {
namespace {

using namespace zn::rpc::test;

// The test methods that may be called before login.
RpcServerSettings stagedSettings()
{
    // echo, login and refuseLogin are allowed before login while sleep is not, so the stage tests
    // use sleep as the call that a logged-out connection must not reach.
    RpcServerSettings s = localSettings();
    s.preLoginMethods = {"echo", "login", "refuseLogin"};
    return s;
}

QByteArray randomBytes(qsizetype size)
{
    // Seeded with the size, so the same size gives the same bytes on every run; random bytes do
    // not compress, so the frame stays about as large as the value.
    std::mt19937 random(size);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// --- stages --------------------------------------------------------------------------------

struct StageCase {
    const char* name;
    QString helloSession;      // named in the hello
    const char* callFirst;     // a method called on the connection before the test call
    QString sessionElsewhere;  // logged in on another connection beforehand
    bool loggedIn;             // expected afterwards
};

class RpcStage : public RpcServerTest, public testing::WithParamInterface<StageCase> {};

TEST_P(RpcStage, OnlyPreLoginMethodsReachTheHandlerBeforeLogin)
{
    const StageCase& c = GetParam();
    startServer(stagedSettings());
    std::unique_ptr<RpcClient> other;
    // Logs in sessionElsewhere on a separate connection first, so the handler knows the session
    // before the tested hello names it.
    if (!c.sessionElsewhere.isEmpty()) {
        other = connectedClient(kPassword, QString());
        ASSERT_TRUE(other->call("login", params(c.sessionElsewhere)).ok);
    }
    auto client = connectedClient(kPassword, c.helloSession);
    if (c.callFirst) {
        ASSERT_TRUE(client->call(c.callFirst, params("s-7")).ok);
    }
    // before already includes the setup calls, so only the tested call is measured.
    const int before = handler.calls;
    const RpcResult r = client->call("sleep", params(WireValue::fromUInt32(0)));
    // A logged-in connection reaches the handler and no longer counts as pre-login; a refused call
    // comes back as a fault without reaching the handler, counted once and logged, and the
    // connection stays open for the allowed methods.
    if (c.loggedIn) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(handler.calls, before + 1);
        EXPECT_EQ(server->preLoginConnections(), 0);
    } else {
        EXPECT_TRUE(r.fault);
        EXPECT_TRUE(r.error.contains(QStringLiteral("请先登录"))) << r.error.toStdString();
        EXPECT_EQ(handler.calls, before);
        EXPECT_EQ(server->callsRefusedBeforeLogin(), 1);
        EXPECT_TRUE(logMentions(QStringLiteral("登录前调用sleep")));
        EXPECT_TRUE(echoWorks(*client));
        EXPECT_EQ(server->preLoginConnections(), 1);
    }
}

// refuseLogin answers but establishes nothing, so its connection stays logged out; a login call
// with "s-7", and a hello naming "s-9" after "s-9" logged in elsewhere, both end logged in.
INSTANTIATE_TEST_SUITE_P(
    Table, RpcStage,
    ::testing::Values(StageCase{"stranger", {}, nullptr, {}, false},
                      StageCase{"unknown_session", "nobody", nullptr, {}, false},
                      StageCase{"refused_login", {}, "refuseLogin", {}, false},
                      StageCase{"live_session_in_hello", kLiveSession, nullptr, {}, true},
                      StageCase{"login_call", {}, "login", {}, true},
                      StageCase{"session_of_an_earlier_login", "s-9", nullptr, "s-9", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
    const char* name;
    bool loggedIn;
    qsizetype size;
    bool compressible;
    bool served;
};

class RpcStageLimits : public RpcServerTest, public testing::WithParamInterface<SizeCase> {};

// Frame and payload limits follow the stage: small before login, a few MiB after.
TEST_P(RpcStageLimits, CallOverTheStageLimitClosesTheConnection)
{
    const SizeCase& c = GetParam();
    RpcServerSettings s = stagedSettings();
    // The logged-in limits are 512 KiB of frame and 1 MiB of payload; the pre-login limits keep
    // their defaults.
    s.callLimits.maxFrameLength = 512 * kKiB;
    s.callLimits.maxPayload = 1 * kMiB;
    startServer(s);
    auto client = connectedClient(kPassword, c.loggedIn ? kLiveSession : QString());
    // Random packets keep the frame as large as the value, which tests the frame limit; strings of
    // 'x' compress far below it, so only their inflated payload can exceed a limit.
    const WireValue value = c.compressible ? WireValue(QString(c.size, QLatin1Char('x')))
                                           : WireValue::fromPacket(randomBytes(c.size));
    const RpcResult r = client->call("echo", params(value));
    EXPECT_EQ(r.ok, c.served) << r.error.toStdString();
    EXPECT_FALSE(r.fault);
    if (c.served) {
        EXPECT_EQ(r.result, value);
    } else {
        // An over-limit call gets no fault answer: the server closes the connection and logs the
        // exceeded limit.
        EXPECT_FALSE(client->isConnected());
        EXPECT_TRUE(waitUntil([&] { return logMentions(QStringLiteral("超过上限")); }));
    }
}

// By these expectations, 32 KiB of random bytes passes before login and 100 KiB does not; after
// login 100 KiB and 300 KiB pass, while 600 KiB exceeds the 512 KiB frame and 2 MiB of text
// exceeds the 1 MiB payload.
INSTANTIATE_TEST_SUITE_P(
    Table, RpcStageLimits,
    ::testing::Values(SizeCase{"pre_login_small", false, 32 * kKiB, false, true},
                      SizeCase{"pre_login_over_frame", false, 100 * kKiB, false, false},
                      SizeCase{"pre_login_inflates_over_payload", false, 300 * kKiB, true, false},
                      SizeCase{"logged_in_over_pre_login_frame", true, 100 * kKiB, false, true},
                      SizeCase{"logged_in_over_pre_login_payload", true, 300 * kKiB, true, true},
                      SizeCase{"logged_in_over_frame", true, 600 * kKiB, false, false},
                      SizeCase{"logged_in_inflates_over_payload", true, 2 * kMiB, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- memory --------------------------------------------------------------------------------

qint64 statusKiB(const char* field)
{
    // Reads a line such as "VmRSS:  1234 kB" and returns its number in KiB; -1 when the file or
    // the field is not available.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

// Sets VmHWM back to the present RSS, so that it shows the peak of what follows.
bool resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs is the Linux request that resets the peak RSS; false where that file
    // cannot be opened or written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A call of EchoString whose one string inflates to size bytes, at zlib's best ratio.
QByteArray bombFrame(qsizetype size)
{
    // Encodes a call with an empty string parameter, chops its four-byte count, then appends four
    // bytes plus size 'a' characters and writes size big-endian into those four bytes, so the
    // string holds size characters; for 48 MiB this is what one bomb inflates to.
    const WireValue shell = WireValue::array(0, {QString()});
    QByteArray payload = encodeValue(callMessage(1, "TServerMethods1.EchoString", shell));
    payload.chop(4);  // the empty string's byte count
    payload.resize(payload.size() + 4 + size, 'a');
    qToBigEndian(static_cast<std::uint32_t>(size), payload.data() + payload.size() - size - 4);
    // compressBound gives the largest possible output, so the buffer cannot be too short, and
    // compress2 leaves the real size in length; on failure the empty result trips the test's
    // isEmpty check.
    uLongf length = compressBound(static_cast<uLong>(payload.size()));
    QByteArray packed(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                  reinterpret_cast<const Bytef*>(payload.constData()),
                  static_cast<uLong>(payload.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.truncate(static_cast<qsizetype>(length));
    return rawHeader(kFrameCompressed, static_cast<std::uint32_t>(packed.size())) + packed;
}

TEST_F(RpcServerTest, CompressedBombsBeforeLoginLeaveMemoryAlone)
{
    startServer();
    const QByteArray bomb = bombFrame(48 * kMiB);
    // Small enough for the pre-login frame limit: only the inflater can stop it.
    ASSERT_FALSE(bomb.isEmpty());
    ASSERT_LT(bomb.size(), RpcServerSettings{}.preLoginLimits.maxFrameLength);
    constexpr int kBombs = 8;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < kBombs; ++i) {
        sockets.push_back(rawConnect(server->port()));
        ASSERT_TRUE(sockets.back() && rawGreet(*sockets.back()));
    }
    // Greeting first puts each connection past the handshake, so each bomb is read as a pre-login
    // call; eight bombs would need 384 MiB inflated, while the check allows 32 MiB of growth,
    // measured by VmHWM when the peak could be reset and by the current RSS otherwise.
    const qint64 before = statusKiB("VmRSS");
    const bool peakKnown = resetPeakRss();
    for (const auto& s : sockets)
        rawWrite(*s, bomb);
    for (const auto& s : sockets)
        EXPECT_TRUE(closedWithoutAnswer(*s));
    const qint64 after = statusKiB(peakKnown ? "VmHWM" : "VmRSS");
    ASSERT_GT(before, 0);
    // Inflated whole, each bomb would take 48 MiB; refused, all of them take a few.
    EXPECT_LT(after - before, 32 * 1024) << before << " KiB before, " << after << " KiB after";
    EXPECT_EQ(handler.calls, 0);
    EXPECT_TRUE(logMentions(QStringLiteral("超过上限")));
}

TEST_F(RpcServerTest, LargeDecodesShareAServerWideBudget)
{
    RpcServerSettings s = localSettings();
    // Payloads from 64 KiB on count against 256 KiB in total: the 200 KiB string held by a blocked
    // call leaves too little room for 100 KiB more, since 300 KiB exceeds 256.
    s.largeDecodeThreshold = 64 * kKiB;
    s.largeDecodeBudget = 256 * kKiB;
    startServer(s);
    const WireValue holding(QString(200 * kKiB, QLatin1Char('x')));
    const WireValue another(QString(100 * kKiB, QLatin1Char('y')));
    RpcResult held;
    {
        // The holder runs on its own thread because block does not return until the gate opens;
        // entered reaching 1 shows that its payload has been decoded and is held.
        TestThread holder([&] {
            RpcClient client;
            client.setSessionId(kLiveSession);
            if (client.connectToServer(kHost, server->port(), kPassword))
                held = client.call("block", params(holding));
        });
        ASSERT_TRUE(waitUntil([&] { return handler.entered == 1; }));
        auto refused = connectedClient();
        const RpcResult r = refused->call("echo", params(another));
        // The refused call is dropped rather than answered with a fault, and it is counted once.
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.fault);
        EXPECT_EQ(server->largeDecodesRefused(), 1);
        EXPECT_TRUE(waitUntil([&] { return logMentions(QStringLiteral("大数据已达上限")); }));
        auto small = connectedClient();
        EXPECT_TRUE(echoWorks(*small));  // below the threshold: never held up
        // Opening the gate lets block answer so the holder thread can be joined; held is checked
        // only after the join, so it is never read while being written.
        handler.gate.open();
        ASSERT_TRUE(holder.join());
    }
    EXPECT_TRUE(held.ok) << held.error.toStdString();
    // Once the holding call has been answered, its share is free again.
    EXPECT_TRUE(waitUntil([&] { return connectedClient()->call("echo", params(another)).ok; }));
}

// --- connections ---------------------------------------------------------------------------

TEST_F(RpcServerTest, SilentSocketsFromOneAddressDoNotLockOutAnother)
{
    RpcServerSettings s = localSettings();
    s.maxConnections = 64;
    s.maxConnectionsPerAddress = 16;
    s.maxPreLoginConnections = 32;
    s.handshakeTimeoutMs = 60 * 1000;  // the silent ones stay for the whole test
    startServer(s);
    constexpr int kSilent = 300;
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(rawConnect(server->port()));
        ASSERT_TRUE(silent.back());
    }
    ASSERT_TRUE(waitUntil([&] { return server->connectionsRefused() == kSilent - 16; }))
        << server->connectionsRefused();
    EXPECT_EQ(server->openConnections(), 16);

    auto other = rawConnectFrom(QStringLiteral("127.0.0.2"), server->port());
    ASSERT_TRUE(other);
    ASSERT_TRUE(rawLogIn(*other));
    const std::optional<AnswerMessage> answer = rawCall(*other, "echo", params("x"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, WireValue("x"));

    auto stranger = rawConnectFrom(QStringLiteral("127.0.0.2"), server->port());
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(rawGreet(*stranger));
    auto oneMore = rawConnect(server->port());
    ASSERT_TRUE(oneMore);
    EXPECT_TRUE(closedWithoutAnswer(*oneMore));
    // 285 refusals, one line.
    EXPECT_EQ(logLinesWith(QStringLiteral("来自此地址的连接数已达上限16")).size(), 1);
}

TEST_F(RpcServerTest, StrangersCannotTakeThePlacesOfLoggedInClients)
{
    RpcServerSettings s = localSettings();
    // Four pre-login places; the logged-in clients connect first and hold none of them.
    s.maxPreLoginConnections = 4;
    s.handshakeTimeoutMs = 60 * 1000;
    startServer(s);
    std::vector<std::unique_ptr<RpcClient>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(connectedClient());
    std::vector<std::unique_ptr<QTcpSocket>> strangers;
    for (int i = 0; i < 4; ++i) {
        strangers.push_back(rawConnectFrom(QStringLiteral("127.0.0.3"), server->port()));
        ASSERT_TRUE(strangers.back());
    }
    ASSERT_TRUE(waitUntil([&] { return server->preLoginConnections() == 4; }));
    auto late = rawConnectFrom(QStringLiteral("127.0.0.2"), server->port());
    ASSERT_TRUE(late);
    EXPECT_TRUE(closedWithoutAnswer(*late));
    EXPECT_TRUE(logMentions(QStringLiteral("未登录的连接数已达上限4")));
    for (const auto& client : clients)
        EXPECT_TRUE(echoWorks(*client));
    // Closing the strangers frees the pre-login places once the server notices, after which a new
    // client can log in again.
    strangers.clear();
    ASSERT_TRUE(waitUntil([&] { return server->preLoginConnections() == 0; }));
    EXPECT_TRUE(echoWorks(*connectedClient()));
}

struct TrickleCase {
    const char* name;
    bool greetFirst;  // trickle a call after the welcome instead of the hello
    const char* logged;
};

class RpcTrickle : public RpcServerTest, public testing::WithParamInterface<TrickleCase> {};

// One byte every 100 ms never leaves the connection silent for the 300 ms allowed, yet the
// deadline closes it long before the frame is complete.
TEST_P(RpcTrickle, ClosedAtTheDeadlineNotKeptAliveByTrickling)
{
    // Both deadlines are 300 ms: the hello case runs into the handshake deadline, and the
    // greetFirst case into the pre-login idle deadline, since echo is allowed before login but its
    // frame never completes.
    RpcServerSettings s = stagedSettings();
    s.handshakeTimeoutMs = 300;
    s.preLoginIdleTimeoutMs = 300;
    startServer(s);
    auto socket = rawConnect(server->port());
    ASSERT_TRUE(socket);
    if (GetParam().greetFirst) {
        ASSERT_TRUE(rawGreet(*socket));
    }
    const QByteArray frame = GetParam().greetFirst
                                 ? frameOf(callMessage(1, "echo", params(QString(40, 'x'))))
                                 : frameOf(helloMessage(kPassword));
    qsizetype sent = 0;
    // waitForReadyRead(100) paces the bytes at most 100 ms apart and returns early when the server
    // closes the socket, which ends the loop through the state check.
    while (sent < frame.size() && socket->state() == QAbstractSocket::ConnectedState) {
        rawWrite(*socket, frame.mid(sent, 1));
        ++sent;
        socket->waitForReadyRead(100);
    }
    // The socket is closed before the last byte, so the handler never sees the call.
    EXPECT_LT(sent, frame.size());
    EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_TRUE(waitUntil([&] { return logMentions(QString::fromUtf8(GetParam().logged)); }));
}

INSTANTIATE_TEST_SUITE_P(Table, RpcTrickle,
                         ::testing::Values(TrickleCase{"hello", false, "握手超时"},
                                           TrickleCase{"call_before_login", true,
                                                       "登录前空闲超时"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RpcServerTest, AClientThatDoesNotTakeItsAnswerIsDropped)
{
    // More than the kernel buffers of both ends hold, and incompressible.
    handler.noise = randomBytes(24 * kMiB);
    RpcServerSettings s = localSettings();
    // A client that reads normally keeps above this minimum send rate, as the first call shows by
    // receiving all 24 MiB.
    s.minSendRate = SendRate{64 * kKiB, 300};
    startServer(s);
    auto reader = connectedClient();
    const RpcResult r = reader->call("noise", params("a"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.result.toPacket() == handler.noise);

    auto deaf = rawConnect(server->port());
    ASSERT_TRUE(deaf);
    // A 4096-byte read buffer and no reads leave the server's writes stuck once the kernel buffers
    // fill, so the rate drops below the minimum.
    deaf->setReadBufferSize(4096);
    ASSERT_TRUE(rawLogIn(*deaf));
    rawWrite(*deaf, frameOf(callMessage(1, "noise", params("a"))));
    EXPECT_TRUE(waitUntil([&] { return logMentions(QStringLiteral("对方接收过慢")); }));
    // Only reader's connection stays open after deaf is dropped.
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
    EXPECT_TRUE(echoWorks(*reader));
}

// --- the log -------------------------------------------------------------------------------

TEST(LogThrottle, OneLinePerKeyAndIntervalWithTheCountHeldBack)
{
    // Each key has its own interval of 1000 time units.
    LogThrottle throttle(1000);
    struct Step {
        std::int64_t at;
        const char* key;
        const char* expected;  // nullptr: held back
    };
    // Key a passes at 0, is held back at 10 and 999, then passes at 1000 with a suffix counting
    // the 2 held-back events; 1001 is held back and counted as 1 at 5000; by 9000 nothing was held
    // back, so the line is plain; key b passes at 500 whatever a did.
    const std::vector<Step> steps = {
        {0, "a", "x"},
        {10, "a", nullptr},
        {999, "a", nullptr},
        {500, "b", "x"},  // another key has its own interval
        {1000, "a", "x（自上一条起另有2次同类事件未记录）"},
        {1001, "a", nullptr},
        {5000, "a", "x（自上一条起另有1次同类事件未记录）"},
        {9000, "a", "x"},
    };
    for (const Step& step : steps) {
        const std::optional<QString> line = throttle.pass(step.key, "x", step.at);
        if (step.expected)
            EXPECT_EQ(line, QString::fromUtf8(step.expected)) << step.at;
        else
            EXPECT_FALSE(line) << step.at;
    }
}

TEST(LogThrottle, KeysBeyondTheMaximumShareOneEntry)
{
    LogThrottle throttle(1000);
    // Fills every key slot at time 0.
    for (int i = 0; i < LogThrottle::kMaxKeys; ++i)
        ASSERT_TRUE(throttle.pass(QString::number(i), "x", 0));
    // new-1 passes on the shared entry and starts its interval, so new-2 one unit later is held
    // back; at 1000 the keys from time 0 have expired, and new-3 and new-4 both pass, so each has
    // its own entry again.
    EXPECT_TRUE(throttle.pass("new-1", "x", 1));
    EXPECT_FALSE(throttle.pass("new-2", "x", 2));
    // Once the old keys have expired there is room again.
    EXPECT_TRUE(throttle.pass("new-3", "x", 1000));
    EXPECT_TRUE(throttle.pass("new-4", "x", 1000));
}

TEST_F(RpcServerTest, AFloodOfBadHandshakesIsOneLinePerAddress)
{
    startServer();
    constexpr int kFlood = 30;
    for (int i = 0; i < kFlood; ++i) {
        RpcClient client;
        EXPECT_FALSE(client.connectToServer(kHost, server->port(), "wrong"));
    }
    auto other = rawConnectFrom(QStringLiteral("127.0.0.2"), server->port());
    ASSERT_TRUE(other);
    rawWrite(*other, frameOf(helloMessage("wrong")));
    EXPECT_TRUE(closedWithoutAnswer(*other));
    ASSERT_TRUE(waitUntil([&] { return server->handshakesFailed() == kFlood + 1; }));
    const QStringList lines = logLinesWith(QStringLiteral("连接口令错误"));
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("127.0.0.1:")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("127.0.0.2:")));
    // Other kinds of events from the flooding address still get their line.
    auto silent = rawConnect(server->port());
    ASSERT_TRUE(silent);
    rawWrite(*silent, "GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(closedWithoutAnswer(*silent));
    EXPECT_TRUE(waitUntil([&] { return logMentions(QStringLiteral("帧标记错误")); }));
}

}  // namespace
}  // namespace zn::rpc
