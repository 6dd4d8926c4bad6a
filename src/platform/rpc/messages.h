#pragma once

#include <cstdint>
#include <optional>
#include <QString>

#include "platform/rpc/wirevalue.h"

namespace zn::rpc {

// The four messages of a connection, each a wire array with low bound 0. Builders and parsers
// live together so that client and server cannot drift apart. A parser returns nothing for a
// value of any other shape (wrong tag, count, low bound or element kind).
inline constexpr std::int32_t kProtocolVersion = 1;

struct HelloMessage {
    std::int32_t version = 0;
    QString password;
    QString sessionId;  // empty when the hello named none (also the three-element form)
};

struct CallMessage {
    std::int32_t id = 0;
    QString method;
    WireValue params;  // always an array
};

// A reply or a fault.
struct AnswerMessage {
    std::int32_t id = 0;
    bool fault = false;
    WireValue result;   // reply only
    WireValue params;   // reply only; always an array
    QString faultText;  // fault only
};

// Three elements without a session id, so that a server that predates sessions still answers.
WireValue helloMessage(const QString& password, const QString& sessionId = {});
WireValue welcomeMessage();
WireValue callMessage(std::int32_t id, const QString& method, const WireValue& params);
WireValue replyMessage(std::int32_t id, const WireValue& result, const WireValue& params);
WireValue faultMessage(std::int32_t id, const QString& text);

std::optional<HelloMessage> parseHello(const WireValue& value);
bool isWelcome(const WireValue& value);
std::optional<CallMessage> parseCall(const WireValue& value);
std::optional<AnswerMessage> parseAnswer(const WireValue& value);

}  // namespace zn::rpc
