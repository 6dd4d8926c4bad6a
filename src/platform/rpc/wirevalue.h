#pragma once

#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>
#include <variant>

namespace zn::rpc {

// The kinds a value can have on the wire. The numbers are the wire tags.
enum class WireKind : std::uint8_t {
    Empty = 0x00,
    String = 0x01,
    Int32 = 0x02,
    UInt8 = 0x03,
    UInt32 = 0x04,
    Bool = 0x05,
    Array = 0x06,
    Packet = 0x07,
    Int64 = 0x08,
    Double = 0x09,
};

const char* wireKindName(WireKind kind);

// True when an array of count items with this low bound has a high bound (low + count - 1)
// that is an int32; an empty array at the lowest int32 has none.
bool arrayBoundsFit(std::int32_t low, std::int64_t count);

// A conversion that the value's kind does not allow, or an array index out of its bounds.
// Server methods let it escape so that the caller gets a failed call.
class WireError : public std::runtime_error {
public:
    explicit WireError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

class WireValue;

// A one-dimensional array with a low bound (high bound = low + count - 1).
struct WireArray {
    std::int32_t low = 0;
    QList<WireValue> items;
};

// A variant as it crosses the wire: a small value type, cheap to copy (arrays and strings share
// their data until written).
class WireValue {
public:
    WireValue() = default;           // empty
    WireValue(const QString& text);  // NOLINT(google-explicit-constructor): strings are the norm
    WireValue(const char* utf8);     // NOLINT(google-explicit-constructor)

    static WireValue fromInt32(std::int32_t v);
    static WireValue fromUInt8(std::uint8_t v);
    static WireValue fromUInt32(std::uint32_t v);
    static WireValue fromBool(bool v);
    static WireValue fromInt64(std::int64_t v);
    static WireValue fromDouble(double v);
    static WireValue fromPacket(const QByteArray& bytes);
    // Throws WireError when the high bound would not be an int32 (see arrayBoundsFit).
    static WireValue array(std::int32_t low, QList<WireValue> items);
    // Array 0..n-1 of strings, as statement lists are built.
    static WireValue stringArray(const QStringList& texts);

    WireKind kind() const;
    bool isEmpty() const { return kind() == WireKind::Empty; }
    bool isArray() const { return kind() == WireKind::Array; }

    // Conversions allowed on unpacking. Each throws WireError when the kind cannot convert:
    // toString: every scalar kind (empty gives ""); integers in decimal; Boolean "True"/"False";
    //   a double in its shortest exact form (0.1 gives "0.1");
    //   packet bytes are not text and arrays are not scalars.
    // toInt64/toInt32/toUInt8/toUInt32: integer kinds, Boolean (1/0), empty (0), double rounded,
    //   a string holding a decimal integer; values out of the target range throw.
    // toBool: integer kinds non-zero, Boolean, empty (false), "True"/"False"/integer strings.
    // toDouble: a double, a string holding a number, and whatever toInt64 accepts.
    // toPacket: a packet (an empty value gives empty bytes).
    QString toString() const;
    std::int64_t toInt64() const;
    std::int32_t toInt32() const;
    std::uint8_t toUInt8() const;
    std::uint32_t toUInt32() const;
    bool toBool() const;
    double toDouble() const;
    QByteArray toPacket() const;

    // Array access; each throws WireError when the value is not an array (or out of bounds).
    std::int32_t lowBound() const;
    std::int32_t highBound() const;
    int count() const;
    const WireValue& at(std::int32_t index) const;  // index between the bounds
    const WireArray& asArray() const;

    // Raw access without conversion (for the codec and for tests).
    const QString* stringIf() const { return std::get_if<QString>(&m_data); }

    bool operator==(const WireValue& other) const;
    bool operator!=(const WireValue& other) const { return !(*this == other); }

    // Human-readable form for logs and test failures, e.g. [0:"a",u8 2,(empty)].
    QString debugText() const;

private:
    struct Packet {
        QByteArray bytes;
    };
    using Data = std::variant<std::monostate, QString, std::int32_t, std::uint8_t, std::uint32_t,
                              bool, std::shared_ptr<const WireArray>, Packet, std::int64_t, double>;
    Data m_data;
};

}  // namespace zn::rpc
