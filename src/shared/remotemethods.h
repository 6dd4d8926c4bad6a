#pragma once

// The remote methods, one description each: the name, the request and reply records, how the
// parameters travel and whether the method may run before login. The client's calls and the
// server's dispatch are both built from these, so a name is written here only and a call whose
// records do not match its method does not compile.

#include <QString>
#include <QStringList>
#include <tuple>

#include "shared/sccanshulei.h"

namespace zn::remote {

// Who may call a method.
enum class Access {
    Session,  // a connection that has logged in
    Open,     // anyone who passed the connection password
    LogsIn,   // anyone; success lets the connection's later calls through
};

// The parameters of a call and its result.
enum class Shape {
    InOut,    // [In, Out], Boolean result; the Out comes back changed
    OutOnly,  // [Out], Boolean result
    Echo,     // [In]; the result is the Out
};

// What the client sends as the Out.
enum class OutSent {
    Blank,   // an Out record as constructed; the server starts a fresh one
    Empty,   // an empty value; the server starts a fresh one
    Primed,  // the Out the client filled (e.g. the sync command to relay); the server reads it
};

template <class InRecord, class OutRecord>
struct Method {
    using In = InRecord;
    using Out = OutRecord;
    static constexpr Access access = Access::Session;
    static constexpr Shape shape = Shape::InOut;
    static constexpr OutSent sent = OutSent::Blank;
};

// The connection test.
struct EchoString : Method<TEchoString, TEchoString> {
    static constexpr const char* Name = "EchoString";
    static constexpr Access access = Access::Open;
    static constexpr Shape shape = Shape::Echo;
};
struct smGetZtLst : Method<TNoIn, TsmGetZtLst_Out> {
    static constexpr const char* Name = "smGetZtLst";
    static constexpr Access access = Access::Open;
    static constexpr Shape shape = Shape::OutOnly;
};
// The polling thread's fetch of the next sync command.
struct smGetCmd : Method<TsmGetCmd_In, TsmGetCmd_Out> {
    static constexpr const char* Name = "smGetCmd";
    static constexpr OutSent sent = OutSent::Empty;
};
struct smGetYhLb : Method<TsmGetYhLb_In, TsmGetYhLb_Out> {
    static constexpr const char* Name = "smGetYhLb";
    static constexpr Access access = Access::Open;
};
// The login: the Out carries the operator and the session id to keep.
struct smDlYz : Method<TsmDlYz_In, TsmDlYz_Out> {
    static constexpr const char* Name = "smDlYz";
    static constexpr Access access = Access::LogsIn;
    static constexpr OutSent sent = OutSent::Primed;
};
// Queries with binary packets.
struct smGetSj : Method<TsmGetSj_in, TsmGetSj_Out> {
    static constexpr const char* Name = "smGetSj";
};
// Queries with XML packets.
struct smGetSj2 : Method<TsmGetSj_in, TsmGetSj_Out> {
    static constexpr const char* Name = "smGetSj2";
};
struct smExCmd : Method<TsmExCmd_in, TsmExCmd_Out> {
    static constexpr const char* Name = "smExCmd";
    static constexpr OutSent sent = OutSent::Primed;
};
struct smGetNewBianHao : Method<TsmGetNewBianHao_in, TsmGetNewBianHao_Out> {
    static constexpr const char* Name = "smGetNewBianHao";
};
struct smDjbcA : Method<TsmDjbcA_in, TsmDjbcA_out> {
    static constexpr const char* Name = "smDjbcA";
    static constexpr OutSent sent = OutSent::Primed;
};
struct smDjbcU : Method<TsmDjbcU_in, TsmDjbcU_out> {
    static constexpr const char* Name = "smDjbcU";
    static constexpr OutSent sent = OutSent::Primed;
};
struct smDjSh : Method<TsmDjSh_in, TsmDjSh_out> {
    static constexpr const char* Name = "smDjSh";
    static constexpr OutSent sent = OutSent::Primed;
};
struct smDjZfHf : Method<TsmDjZfHf_in, TsmDjZfHf_out> {
    static constexpr const char* Name = "smDjZfHf";
    static constexpr OutSent sent = OutSent::Primed;
};
struct smDjSc : Method<TsmDjSc_in, TsmDjSc_out> {
    static constexpr const char* Name = "smDjSc";
    static constexpr OutSent sent = OutSent::Primed;
};

// Every method the server serves.
using Methods = std::tuple<EchoString, smGetZtLst, smGetCmd, smGetYhLb, smDlYz, smGetSj, smGetSj2,
                           smExCmd, smGetNewBianHao, smDjbcA, smDjbcU, smDjSh, smDjZfHf, smDjSc>;

// Calls f(M{}) for every method M, in the order of Methods.
template <class F>
void ForEachMethod(F&& f)
{
    std::apply([&f](auto... method) { (f(method), ...); }, Methods{});
}

// M's name as it travels.
template <class M>
QString Qualified()
{
    return QualifiedMethodName(M::Name);
}

// The qualified names of the methods a connection may call before it has logged in.
inline QStringList PreLoginMethods()
{
    QStringList names;
    ForEachMethod([&names](auto method) {
        if constexpr (decltype(method)::access != Access::Session)
            names << Qualified<decltype(method)>();
    });
    return names;
}

// A refusal answers with the Out when it can say why (it has a ReStr); any other Out goes back
// as the client sent it.
template <class Out>
concept HasReStr = requires(Out o)
{
    o.ReStr;
};

// ---- the client's end

// The parameters of a call of M. out is what the client primes, where it sends one.
template <class M>
WireValue CallParams(const typename M::In& in, const typename M::Out& out)
{
    const WireValue sent = M::sent == OutSent::Empty ? WireValue() : PackRecord(out);
    if constexpr (M::shape == Shape::OutOnly)
        return WireValue::array(0, {sent});
    else if constexpr (M::shape == Shape::Echo)
        return WireValue::array(0, {PackRecord(in)});
    else
        return WireValue::array(0, {PackRecord(in), sent});
}

// The value of a reply to M that holds its Out; throws zn::rpc::WireError when there is none.
template <class M>
WireValue ReplyOut(const WireValue& result, const WireValue& params)
{
    if constexpr (M::shape == Shape::OutOnly)
        return params.at(0);
    else if constexpr (M::shape == Shape::Echo)
        return result;
    else
        return params.at(1);
}

}  // namespace zn::remote
