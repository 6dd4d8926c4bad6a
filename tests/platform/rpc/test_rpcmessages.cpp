/*
 * Checks the rpc message builders against their parsers. One test builds each kind of message
 * (hello with and without a session, welcome, call, reply, fault) and expects the matching parser
 * to return the same fields. Another pins the exact array each builder produces, with a low bound
 * of 0 and the string tag first. A table of malformed values runs as one parameterized case per
 * row, and all four parsers must turn down every row, so no defect lets a message pass as some
 * other kind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rpc/messages.h"

namespace zn::rpc {
namespace {

// Parameters shared by the tests: a low-bound-0 array holding a string and a default-constructed
// WireValue, so equality after a round trip also covers a default element.
const WireValue kParams = WireValue::array(0, {"in", WireValue()});

TEST(RpcMessages, BuiltMessagesParseBack)
{
    const std::optional<HelloMessage> hello = parseHello(helloMessage("pw"));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->version, kProtocolVersion);
    EXPECT_EQ(hello->password, "pw");
    EXPECT_TRUE(hello->sessionId.isEmpty());
    // Non-ASCII session text checks that strings come through the builder and the parser
    // unchanged.
    const std::optional<HelloMessage> resumed = parseHello(helloMessage("pw", "会话1"));
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->password, "pw");
    EXPECT_EQ(resumed->sessionId, "会话1");
    EXPECT_TRUE(isWelcome(welcomeMessage()));

    const std::optional<CallMessage> call =
        parseCall(callMessage(7, "TServerMethods1.smDlYz", kParams));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->id, 7);
    EXPECT_EQ(call->method, "TServerMethods1.smDlYz");
    EXPECT_EQ(call->params, kParams);

    // A negative id (-3) is expected to pass through reply building and parsing as is.
    const std::optional<AnswerMessage> reply =
        parseAnswer(replyMessage(-3, WireValue::fromBool(true), kParams));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->fault);
    EXPECT_EQ(reply->id, -3);
    EXPECT_EQ(reply->result, WireValue::fromBool(true));
    EXPECT_EQ(reply->params, kParams);

    const std::optional<AnswerMessage> fault = parseAnswer(faultMessage(8, "出错"));
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->fault);
    EXPECT_EQ(fault->id, 8);
    EXPECT_EQ(fault->faultText, "出错");
}

TEST(RpcMessages, LayoutIsAsDocumented)
{
    const WireValue id = WireValue::fromInt32(5);
    const WireValue version = WireValue::fromInt32(1);
    EXPECT_EQ(helloMessage("pw"), WireValue::array(0, {"hello", version, "pw"}));
    // An empty session id is expected to be left out, giving the same three-element layout as
    // passing no session at all.
    EXPECT_EQ(helloMessage("pw", ""), WireValue::array(0, {"hello", version, "pw"}));
    EXPECT_EQ(helloMessage("pw", "s"), WireValue::array(0, {"hello", version, "pw", "s"}));
    EXPECT_EQ(welcomeMessage(), WireValue::array(0, {"welcome", version}));
    EXPECT_EQ(callMessage(5, "m", kParams), WireValue::array(0, {"call", id, "m", kParams}));
    EXPECT_EQ(replyMessage(5, "r", kParams), WireValue::array(0, {"reply", id, "r", kParams}));
    EXPECT_EQ(faultMessage(5, "f"), WireValue::array(0, {"fault", id, "f"}));
}

struct Malformed {
    const char* name;
    WireValue value;
};

// Shorthand for WireValue::array; the low bound is explicit so rows can test bounds other than 0.
WireValue arr(std::int32_t low, QList<WireValue> items)
{
    return WireValue::array(low, std::move(items));
}

// Each row is one defect away from a valid message of some kind, so that no parser accepts it.
std::vector<Malformed> malformed()
{
    const WireValue id = WireValue::fromInt32(1);
    return {
        {"scalar", WireValue("call")},
        {"empty_array", arr(0, {})},
        {"unknown_tag", arr(0, {"cal", id, "m", kParams})},
        {"tag_not_string", arr(0, {WireValue::fromInt32(0), id, "m", kParams})},
        {"call_low_bound_1", arr(1, {"call", id, "m", kParams})},
        {"call_too_short", arr(0, {"call", id, "m"})},
        {"call_too_long", arr(0, {"call", id, "m", kParams, ""})},
        {"call_id_int64", arr(0, {"call", WireValue::fromInt64(1), "m", kParams})},
        {"call_id_string", arr(0, {"call", "1", "m", kParams})},
        {"call_method_not_string", arr(0, {"call", id, WireValue::fromInt32(2), kParams})},
        {"call_params_scalar", arr(0, {"call", id, "m", "p"})},
        {"reply_params_scalar", arr(0, {"reply", id, "r", "p"})},
        {"reply_too_short", arr(0, {"reply", id, "r"})},
        {"fault_text_not_string", arr(0, {"fault", id, WireValue()})},
        {"fault_id_uint32", arr(0, {"fault", WireValue::fromUInt32(1), "f"})},
        {"hello_version_uint8", arr(0, {"hello", WireValue::fromUInt8(1), "pw"})},
        {"hello_password_empty_kind", arr(0, {"hello", id, WireValue()})},
        {"hello_low_bound_minus_1", arr(-1, {"hello", id, "pw"})},
        {"hello_session_not_string", arr(0, {"hello", id, "pw", WireValue::fromInt32(1)})},
        {"hello_five_elements", arr(0, {"hello", id, "pw", "s", "s"})},
        {"welcome_version_2", arr(0, {"welcome", WireValue::fromInt32(2)})},
        {"welcome_too_long", arr(0, {"welcome", id, ""})},
    };
}

class RpcMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(RpcMalformed, NoParserAcceptsIt)
{
    const WireValue& v = GetParam().value;
    // Every parser is asked, not only the one for the row's tag, so a row must be rejected
    // whichever kind of message it resembles.
    EXPECT_FALSE(parseHello(v));
    EXPECT_FALSE(isWelcome(v));
    EXPECT_FALSE(parseCall(v));
    EXPECT_FALSE(parseAnswer(v));
}

// The row name becomes the test name, so names must stay unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, RpcMalformed, ::testing::ValuesIn(malformed()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zn::rpc
