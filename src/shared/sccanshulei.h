#pragma once

// Request and reply records of the remote methods and their packing into wire values.
//
// A record with two or more fields packs as an array 0..n-1, element i holding field i; a record
// with one field packs as that field's bare value; a record with none packs as an empty array.
// Unpacking reads element i (by index, not relative to the low bound) with conversion to the
// field's type; elements past the last field are ignored, a missing one throws zn::rpc::WireError,
// which fails the call.

#include <cstdint>
#include <QString>
#include <tuple>

#include "platform/rpc/wirevalue.h"
#include "shared/tcommandlist.h"

// ---- requests

// What a method without a request gets: nothing.
struct TNoIn {
    static constexpr auto Fields() { return std::make_tuple(); }
};

// The one text the connection test sends and gets back.
struct TEchoString {
    QString Value;
    static constexpr auto Fields() { return std::make_tuple(&TEchoString::Value); }
};

struct TsmDlYz_In {
    QString ZtWjj;
    static constexpr auto Fields() { return std::make_tuple(&TsmDlYz_In::ZtWjj); }
};

struct TsmGetYhLb_In {
    QString DbDir;
    static constexpr auto Fields() { return std::make_tuple(&TsmGetYhLb_In::DbDir); }
};

struct TsmGetCmd_In {
    QString ID;
    static constexpr auto Fields() { return std::make_tuple(&TsmGetCmd_In::ID); }
};

struct TsmGetSj_in {
    QString Id;
    WireValue User;
    std::uint8_t NeedQx = 0;
    WireValue Sql;
    static constexpr auto Fields()
    {
        using R = TsmGetSj_in;
        return std::make_tuple(&R::Id, &R::User, &R::NeedQx, &R::Sql);
    }
};

struct TsmExCmd_in {
    QString Id;
    WireValue User;
    std::uint8_t NeedQx = 0;
    WireValue ExeSql;
    WireValue OpenSql;
    static constexpr auto Fields()
    {
        using R = TsmExCmd_in;
        return std::make_tuple(&R::Id, &R::User, &R::NeedQx, &R::ExeSql, &R::OpenSql);
    }
};

struct TsmGetNewBianHao_in {
    QString Id;
    QString StName;
    static constexpr auto Fields()
    {
        using R = TsmGetNewBianHao_in;
        return std::make_tuple(&R::Id, &R::StName);
    }
};

struct TsmDjbcA_in {
    QString ID;
    WireValue User;
    std::uint8_t NeedQx = 0;
    WireValue ExeSql;
    WireValue OpenSql;
    QString StName;
    static constexpr auto Fields()
    {
        using R = TsmDjbcA_in;
        return std::make_tuple(&R::ID, &R::User, &R::NeedQx, &R::ExeSql, &R::OpenSql, &R::StName);
    }
};

struct TsmDjbcU_in {
    QString ID;
    WireValue User;
    std::uint8_t NeedQx = 0;
    WireValue ExeSql;
    WireValue OpenSql;
    QString StName;
    QString Lsh;
    static constexpr auto Fields()
    {
        using R = TsmDjbcU_in;
        return std::make_tuple(&R::ID, &R::User, &R::NeedQx, &R::ExeSql, &R::OpenSql, &R::StName,
                               &R::Lsh);
    }
};

struct TsmDjSh_in {
    QString ID;
    WireValue User;
    std::uint8_t NeedQx = 0;
    QString Lsh;
    QString Tbname;
    WireValue OpenSql;
    bool IsSenHe = false;
    static constexpr auto Fields()
    {
        using R = TsmDjSh_in;
        return std::make_tuple(&R::ID, &R::User, &R::NeedQx, &R::Lsh, &R::Tbname, &R::OpenSql,
                               &R::IsSenHe);
    }
};

struct TsmDjZfHf_in {
    QString ID;
    WireValue User;
    std::uint8_t NeedQx = 0;
    QString Lsh;
    QString Tbname;
    WireValue OpenSql;
    bool YouXiao = false;
    static constexpr auto Fields()
    {
        using R = TsmDjZfHf_in;
        return std::make_tuple(&R::ID, &R::User, &R::NeedQx, &R::Lsh, &R::Tbname, &R::OpenSql,
                               &R::YouXiao);
    }
};

struct TsmDjSc_in {
    QString ID;
    WireValue User;
    std::uint8_t NeedQx = 0;
    QString Lsh;
    QString Tbname;
    static constexpr auto Fields()
    {
        using R = TsmDjSc_in;
        return std::make_tuple(&R::ID, &R::User, &R::NeedQx, &R::Lsh, &R::Tbname);
    }
};

// ---- replies

struct TsmGetZtLst_Out {
    QString ZtLst;
    static constexpr auto Fields() { return std::make_tuple(&TsmGetZtLst_Out::ZtLst); }
};

// The operator names of an account set as one XML packet.
struct TsmGetYhLb_Out {
    QString Xml;
    static constexpr auto Fields() { return std::make_tuple(&TsmGetYhLb_Out::Xml); }
};

// The next sync command queued for the session; no command when none is.
struct TsmGetCmd_Out {
    TCommandInfo Cmd;
    static constexpr auto Fields() { return std::make_tuple(&TsmGetCmd_Out::Cmd); }
};

struct TsmDlYz_Out {
    QString Id;
    QString ReStr;
    WireValue YhOle;
    static constexpr auto Fields()
    {
        using R = TsmDlYz_Out;
        return std::make_tuple(&R::Id, &R::ReStr, &R::YhOle);
    }
};

struct TsmGetSj_Out {
    QString ReStr;
    WireValue JgData;
    static constexpr auto Fields()
    {
        using R = TsmGetSj_Out;
        return std::make_tuple(&R::ReStr, &R::JgData);
    }
};

// The replies of the command-executing method and of the document methods but the save of a new
// document share one layout: message and sync command.
struct TsmExCmd_Out {
    QString ReStr;
    TCommandInfo Cmd;
    static constexpr auto Fields()
    {
        using R = TsmExCmd_Out;
        return std::make_tuple(&R::ReStr, &R::Cmd);
    }
};
using TsmDjbcU_out = TsmExCmd_Out;
using TsmDjSh_out = TsmExCmd_Out;
using TsmDjZfHf_out = TsmExCmd_Out;
using TsmDjSc_out = TsmExCmd_Out;

struct TsmGetNewBianHao_Out {
    QString ReStr;
    static constexpr auto Fields() { return std::make_tuple(&TsmGetNewBianHao_Out::ReStr); }
};

struct TsmDjbcA_out {
    QString Lsh;
    QString ReStr;
    TCommandInfo Cmd;
    static constexpr auto Fields()
    {
        using R = TsmDjbcA_out;
        return std::make_tuple(&R::Lsh, &R::ReStr, &R::Cmd);
    }
};

// ---- packing

namespace sccanshulei_detail {

inline WireValue packField(const QString& v)
{
    return WireValue(v);
}
inline WireValue packField(const WireValue& v)
{
    return v;
}
inline WireValue packField(std::uint8_t v)
{
    return WireValue::fromUInt8(v);
}
inline WireValue packField(bool v)
{
    return WireValue::fromBool(v);
}
inline WireValue packField(const TCommandInfo& v)
{
    return TCommandList::CmdInfoToOle(v);
}

inline void unpackField(const WireValue& e, QString& v)
{
    v = e.toString();
}
inline void unpackField(const WireValue& e, WireValue& v)
{
    v = e;
}
inline void unpackField(const WireValue& e, std::uint8_t& v)
{
    v = e.toUInt8();
}
inline void unpackField(const WireValue& e, bool& v)
{
    v = e.toBool();
}
inline void unpackField(const WireValue& e, TCommandInfo& v)
{
    TCommandList::CmdInfoFromOle(e, v);
}

}  // namespace sccanshulei_detail

template <class Record>
WireValue PackRecord(const Record& r)
{
    using namespace sccanshulei_detail;
    constexpr auto fields = Record::Fields();
    if constexpr (std::tuple_size_v<decltype(fields)> == 1) {
        return packField(r.*std::get<0>(fields));
    } else {
        return std::apply(
            [&r](auto... member) { return WireValue::array(0, {packField(r.*member)...}); },
            fields);
    }
}

// Fills r from v. On a WireError the fields read so far keep their new values; callers treat the
// whole record as failed.
template <class Record>
void UnpackRecord(const WireValue& v, Record& r)
{
    using namespace sccanshulei_detail;
    constexpr auto fields = Record::Fields();
    if constexpr (std::tuple_size_v<decltype(fields)> == 1) {
        unpackField(v, r.*std::get<0>(fields));
    } else {
        std::apply(
            [&](auto... member) {
                [[maybe_unused]] std::int32_t i = 0;
                (unpackField(v.at(i++), r.*member), ...);
            },
            fields);
    }
}

template <class Record>
Record UnpackRecord(const WireValue& v)
{
    Record r;
    UnpackRecord(v, r);
    return r;
}

// ---- names

// Methods are called by their class-qualified name, e.g. "TServerMethods1.smDlYz"; the methods
// are described in shared/remotemethods.h.
inline constexpr const char* ServerMethodsClass = "TServerMethods1";

inline QString QualifiedMethodName(const char* method)
{
    return QLatin1String(ServerMethodsClass) + QLatin1Char('.') + QLatin1String(method);
}
