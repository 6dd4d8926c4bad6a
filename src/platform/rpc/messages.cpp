/*
 * Builds and parses the protocol's messages, each an array with low bound 0 whose first element is
 * a tag string. The builders lay out the tag, an int32 id or the protocol version, and the payload
 * in a fixed order. The parsers accept only that tag with the exact element count and element
 * kinds, and return nothing for anything else.
 */
#include "platform/rpc/messages.h"

namespace zn::rpc {

namespace {

const QString kHello = QStringLiteral("hello");
const QString kWelcome = QStringLiteral("welcome");
const QString kCall = QStringLiteral("call");
const QString kReply = QStringLiteral("reply");
const QString kFault = QStringLiteral("fault");
// This is the session given to a hello sent in its three-element form.
const QString kNoSession;

// The elements of a message with this tag and element count, or nullptr.
const QList<WireValue>* itemsOf(const WireValue& value, const QString& tag, qsizetype count)
{
    if (!value.isArray())
        return nullptr;
    const WireArray& array = value.asArray();
    // The count is checked before front(), and every caller passes at least 2, so front() always
    // exists.
    if (array.low != 0 || array.items.size() != count)
        return nullptr;
    const QString* head = array.items.front().stringIf();
    return head && *head == tag ? &array.items : nullptr;
}

// Only a value of kind Int32 counts; any other kind yields nothing, with no conversion.
std::optional<std::int32_t> int32Of(const WireValue& value)
{
    if (value.kind() != WireKind::Int32)
        return std::nullopt;
    return value.toInt32();
}

}  // namespace

WireValue helloMessage(const QString& password, const QString& sessionId)
{
    QList<WireValue> items{kHello, WireValue::fromInt32(kProtocolVersion), password};
    // An empty session id is left out, which gives the three-element hello.
    if (!sessionId.isEmpty())
        items << sessionId;
    return WireValue::array(0, std::move(items));
}

WireValue welcomeMessage()
{
    return WireValue::array(0, {kWelcome, WireValue::fromInt32(kProtocolVersion)});
}

WireValue callMessage(std::int32_t id, const QString& method, const WireValue& params)
{
    return WireValue::array(0, {kCall, WireValue::fromInt32(id), method, params});
}

WireValue replyMessage(std::int32_t id, const WireValue& result, const WireValue& params)
{
    return WireValue::array(0, {kReply, WireValue::fromInt32(id), result, params});
}

WireValue faultMessage(std::int32_t id, const QString& text)
{
    return WireValue::array(0, {kFault, WireValue::fromInt32(id), text});
}

std::optional<HelloMessage> parseHello(const WireValue& value)
{
    // Both the three- and four-element forms are accepted, and the fourth element must be a
    // string.
    const QList<WireValue>* items = itemsOf(value, kHello, 3);
    if (!items)
        items = itemsOf(value, kHello, 4);
    if (!items)
        return std::nullopt;
    const std::optional<std::int32_t> version = int32Of(items->at(1));
    const QString* password = items->at(2).stringIf();
    const QString* session = items->size() == 4 ? items->at(3).stringIf() : &kNoSession;
    if (!version || !password || !session)
        return std::nullopt;
    return HelloMessage{*version, *password, *session};
}

bool isWelcome(const WireValue& value)
{
    const QList<WireValue>* items = itemsOf(value, kWelcome, 2);
    // A welcome carrying another protocol version is not taken as a welcome.
    return items && int32Of(items->at(1)) == kProtocolVersion;
}

std::optional<CallMessage> parseCall(const WireValue& value)
{
    const QList<WireValue>* items = itemsOf(value, kCall, 4);
    if (!items)
        return std::nullopt;
    const std::optional<std::int32_t> id = int32Of(items->at(1));
    const QString* method = items->at(2).stringIf();
    // Params must be an array, so a call always carries its parameters as one list.
    if (!id || !method || !items->at(3).isArray())
        return std::nullopt;
    return CallMessage{*id, *method, items->at(3)};
}

std::optional<AnswerMessage> parseAnswer(const WireValue& value)
{
    // A reply carries a result and params, while a fault carries only text; the fields a form does
    // not use stay default.
    if (const QList<WireValue>* items = itemsOf(value, kReply, 4)) {
        const std::optional<std::int32_t> id = int32Of(items->at(1));
        if (!id || !items->at(3).isArray())
            return std::nullopt;
        return AnswerMessage{*id, false, items->at(2), items->at(3), {}};
    }
    if (const QList<WireValue>* items = itemsOf(value, kFault, 3)) {
        const std::optional<std::int32_t> id = int32Of(items->at(1));
        const QString* text = items->at(2).stringIf();
        if (!id || !text)
            return std::nullopt;
        return AnswerMessage{*id, true, {}, {}, *text};
    }
    return std::nullopt;
}

}  // namespace zn::rpc
