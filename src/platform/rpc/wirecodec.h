#pragma once

#include <limits>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/rpc/wirevalue.h"

namespace zn::rpc {

// What a receiver accepts from a peer. Depth counts arrays: a bare scalar has depth 0, an array
// of scalars depth 1.
struct WireLimits {
    qsizetype maxFrameLength = qsizetype(64) * 1024 * 1024;
    qsizetype maxPayload = qsizetype(512) * 1024 * 1024;
    int maxDepth = 32;
    // Values in one payload, arrays and their elements included: a payload of empty values
    // would otherwise cost some 40 bytes of memory for each byte received.
    qsizetype maxValues = qsizetype(4) * 1024 * 1024;
};

// A value too large to send: over a sender's limit or over what a u32 count can say.
class WireSizeError : public WireError {
public:
    using WireError::WireError;
};

// Appends the encoding of value to out. Strings go as UTF-8; an unpaired UTF-16 surrogate is
// sent as U+FFFD. Throws WireSizeError (leaving out as it was) when a string, packet or array is
// too long for its u32 count, or as soon as the encoding passes maxBytes: out never grows much
// beyond maxBytes, however large the value.
void appendValue(QByteArray& out, const WireValue& value,
                 qsizetype maxBytes = std::numeric_limits<qsizetype>::max());
QByteArray encodeValue(const WireValue& value);

// Decodes exactly one value that fills the whole input. On failure returns false, leaves out
// untouched and puts a Chinese explanation into *error (when given). Invalid UTF-8 in a string
// is accepted, each bad sequence read as U+FFFD.
bool decodeValue(QByteArrayView bytes, WireValue& out, QString* error,
                 const WireLimits& limits = {});

}  // namespace zn::rpc
