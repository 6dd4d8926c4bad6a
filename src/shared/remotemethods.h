#pragma once

// The remote methods, one description each: the name, the request and reply records, how the
// parameters travel and whether the method may run before login. The client's calls and the
// server's dispatch are both built from these, so a name is written here only and a call whose
// records do not match its method does not compile.

#include <algorithm>
#include <cstddef>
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

// A method's name as a template argument.
template <std::size_t N>
struct MethodName {
    char text[N];
    constexpr MethodName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

template <MethodName N, class InRecord, class OutRecord, Access A = Access::Session,
          OutSent S = OutSent::Blank, Shape H = Shape::InOut>
struct Method {
    static constexpr const char* Name = N.text;
    using In = InRecord;
    using Out = OutRecord;
    static constexpr Access access = A;
    static constexpr OutSent sent = S;
    static constexpr Shape shape = H;
};

using EchoString =
    Method<"EchoString", TEchoString, TEchoString, Access::Open, OutSent::Blank, Shape::Echo>;
using smGetZtLst =
    Method<"smGetZtLst", TNoIn, TsmGetZtLst_Out, Access::Open, OutSent::Blank, Shape::OutOnly>;
using smGetCmd = Method<"smGetCmd", TsmGetCmd_In, TsmGetCmd_Out, Access::Session, OutSent::Empty>;
using smGetYhLb = Method<"smGetYhLb", TsmGetYhLb_In, TsmGetYhLb_Out, Access::Open>;
// The Out carries the operator to check and the session id to keep.
using smDlYz = Method<"smDlYz", TsmDlYz_In, TsmDlYz_Out, Access::LogsIn, OutSent::Primed>;
using smGetSj = Method<"smGetSj", TsmGetSj_in, TsmGetSj_Out>;    // binary packets
using smGetSj2 = Method<"smGetSj2", TsmGetSj_in, TsmGetSj_Out>;  // XML packets
using smExCmd = Method<"smExCmd", TsmExCmd_in, TsmExCmd_Out, Access::Session, OutSent::Primed>;
using smGetNewBianHao = Method<"smGetNewBianHao", TsmGetNewBianHao_in, TsmGetNewBianHao_Out>;
using smDjbcA = Method<"smDjbcA", TsmDjbcA_in, TsmDjbcA_out, Access::Session, OutSent::Primed>;
using smDjbcU = Method<"smDjbcU", TsmDjbcU_in, TsmDjbcU_out, Access::Session, OutSent::Primed>;
using smDjSh = Method<"smDjSh", TsmDjSh_in, TsmDjSh_out, Access::Session, OutSent::Primed>;
using smDjZfHf = Method<"smDjZfHf", TsmDjZfHf_in, TsmDjZfHf_out, Access::Session, OutSent::Primed>;
using smDjSc = Method<"smDjSc", TsmDjSc_in, TsmDjSc_out, Access::Session, OutSent::Primed>;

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
    // Not a conditional expression: GCC 12 leaves its value-initialised branch valueless.
    WireValue sent;
    if constexpr (M::sent != OutSent::Empty)
        sent = PackRecord(out);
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
