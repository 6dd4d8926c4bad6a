#pragma once

#include <cstdint>
#include <QString>

#include "platform/rpc/wirevalue.h"
#include "shared/contract.h"

using zn::rpc::WireValue;

// Permission positions run from 1 ("起") to 42 ("止"); position 2 ("无需") needs no permission.
inline constexpr int QxCount = 42;

// Name of permission position 1..42 as messages show it; empty for any other position.
QString QxName(int index);

// The logged-in operator. Travels as the user array: array 0..3 of strings.
class TUser {
public:
    QString ID;
    QString Name;
    QString Pass;  // MD5 of the password, 32 lowercase hex digits
    QString QuanXian;

    void ToOle(WireValue& v) const;
    WireValue ToOle() const;
    // Reads elements 0..3 as strings; throws zn::rpc::WireError for anything shorter.
    void FromOle(const WireValue& v);
    bool GetQuanXian(std::uint8_t index) const;
};
