/*
 * Checks how remote-call records are packed into WireValue and back. A record with one field
 * travels as that field's bare value. Multi-field records become zero-based arrays in declaration
 * order with typed elements, and a nested command becomes an array of its own. Unpacking converts
 * element kinds, ignores extra elements, and throws WireError on short arrays, non-arrays or
 * out-of-range values; a malformed nested command instead becomes a command with MessageID -1. The
 * last tests check the method names used for dispatch.
 */
#include <gtest/gtest.h>

#include "shared/remotemethods.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

using zn::rpc::WireError;
using zn::rpc::WireKind;

namespace {

TCommandInfo sampleCommand()
{
    TCommandInfo cmd;
    cmd.MessageID = 1134;
    cmd.Par1 = WireValue("shdzbst");
    cmd.Par2 = WireValue();
    // A zero-based array holding one string, so the NeiRon round trip compares a nested array.
    cmd.NeiRon = WireValue::array(0, {WireValue("<DATAPACKET/>")});
    // A value near the top of the 32-bit range, to show the handle survives as unsigned.
    cmd.CtrlFormHandle = 0xFFFFFFF0u;
    return cmd;
}

}  // namespace

TEST(Records, OneFieldRecordsTravelAsBareStrings)
{
    EXPECT_EQ(PackRecord(TsmDlYz_In{QStringLiteral("shop01")}), WireValue("shop01"));
    EXPECT_EQ(PackRecord(TsmGetYhLb_In{QStringLiteral("shop01")}), WireValue("shop01"));
    EXPECT_EQ(PackRecord(TsmGetCmd_In{QStringLiteral("ABCDEFGH12345678")}),
              WireValue("ABCDEFGH12345678"));
    EXPECT_EQ(PackRecord(TsmGetZtLst_Out{QStringLiteral("<x/>")}), WireValue("<x/>"));
    EXPECT_EQ(PackRecord(TsmGetNewBianHao_Out{QStringLiteral("No.1")}), WireValue("No.1"));

    // Read back with a string conversion of the whole value, whatever its kind.
    EXPECT_EQ(UnpackRecord<TsmGetCmd_In>(WireValue::fromInt32(42)).ID, QStringLiteral("42"));
    EXPECT_EQ(UnpackRecord<TsmDlYz_In>(WireValue()).ZtWjj, QString());
    EXPECT_THROW(UnpackRecord<TsmDlYz_In>(WireValue::array(0, {"a"})), WireError);
}

TEST(Records, ArraysFollowDeclarationOrderWithTheFieldKinds)
{
    TsmDjSh_in in;
    in.ID = QStringLiteral("S1");
    in.User = WireValue::array(0, {"", "张三", "d41d8cd98f00b204e9800998ecf8427e", ""});
    in.NeedQx = 11;
    in.Lsh = QStringLiteral("20110227093015123");
    in.Tbname = QStringLiteral("shdzbst");
    in.OpenSql = WireValue::stringArray({QStringLiteral("select 1 from rdb$database")});
    in.IsSenHe = true;

    const WireValue v = PackRecord(in);
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v.lowBound(), 0);
    // Seven fields give bounds 0 to 6.
    EXPECT_EQ(v.highBound(), 6);
    // NeedQx is packed as a single byte and IsSenHe as a Boolean.
    EXPECT_EQ(v.at(2).kind(), WireKind::UInt8);
    EXPECT_EQ(v.at(6).kind(), WireKind::Bool);
    EXPECT_EQ(v.at(1), in.User);  // a variant field is copied as it is

    const auto back = UnpackRecord<TsmDjSh_in>(v);
    EXPECT_EQ(back.ID, in.ID);
    EXPECT_EQ(back.User, in.User);
    EXPECT_EQ(back.NeedQx, 11);
    EXPECT_EQ(back.Lsh, in.Lsh);
    EXPECT_EQ(back.Tbname, in.Tbname);
    EXPECT_EQ(back.OpenSql, in.OpenSql);
    EXPECT_TRUE(back.IsSenHe);
}

TEST(Records, EveryMultiFieldRecordHasItsBounds)
{
    const auto high = [](const auto& r) { return PackRecord(r).highBound(); };
    // Each high bound is the record's field count minus one.
    EXPECT_EQ(high(TsmGetSj_in{}), 3);
    EXPECT_EQ(high(TsmExCmd_in{}), 4);
    EXPECT_EQ(high(TsmGetNewBianHao_in{}), 1);
    EXPECT_EQ(high(TsmDjbcA_in{}), 5);
    EXPECT_EQ(high(TsmDjbcU_in{}), 6);
    EXPECT_EQ(high(TsmDjZfHf_in{}), 6);
    EXPECT_EQ(high(TsmDjSc_in{}), 4);
    EXPECT_EQ(high(TsmDlYz_Out{}), 2);
    EXPECT_EQ(high(TsmGetSj_Out{}), 1);
    EXPECT_EQ(high(TsmExCmd_Out{}), 1);
    EXPECT_EQ(high(TsmDjbcA_out{}), 2);
}

TEST(Records, UnpackingConvertsKindsAndIgnoresExtraElements)
{
    // NeedQx as a 32-bit integer, the Boolean as an integer, extra trailing elements.
    const WireValue v =
        WireValue::array(0, {"S1", WireValue(), WireValue::fromInt32(13), "1", "shdzbst",
                             WireValue(), WireValue::fromInt32(5), "extra", "more"});
    // NeedQx arrives as Int32 13, and YouXiao arrives as Int32 5, which counts as true. The two
    // extra trailing elements are ignored, and the null OpenSql unpacks empty.
    const auto r = UnpackRecord<TsmDjZfHf_in>(v);
    EXPECT_EQ(r.NeedQx, 13);
    EXPECT_TRUE(r.YouXiao);
    EXPECT_TRUE(r.OpenSql.isEmpty());

    const WireValue zero = WireValue::array(0, {"S1", WireValue(), WireValue::fromInt64(2), "1",
                                                "t", WireValue(), WireValue::fromInt32(0)});
    // An Int64 NeedQx is accepted too, and an integer 0 unpacks as false.
    EXPECT_FALSE(UnpackRecord<TsmDjZfHf_in>(zero).YouXiao);
}

TEST(Records, ShortOrNonArrayRecordsFailTheCall)
{
    const WireValue shortArray = WireValue::array(0, {"S1", WireValue(), WireValue::fromUInt8(2)});
    EXPECT_THROW(UnpackRecord<TsmGetSj_in>(shortArray), WireError);
    EXPECT_THROW(UnpackRecord<TsmGetSj_in>(WireValue("select 1")), WireError);
    // A permission index that does not fit a byte is no permission index.
    const WireValue badQx = WireValue::array(
        0, {"S1", WireValue(), WireValue::fromInt32(300), WireValue::stringArray({})});
    // 300 exceeds the 0 to 255 range of the byte that NeedQx is packed as, so unpacking throws.
    EXPECT_THROW(UnpackRecord<TsmGetSj_in>(badQx), WireError);
}

TEST(Records, ReplyFieldsTheServerLeavesAloneComeBackAsPrimed)
{
    TsmDlYz_Out primed;
    primed.Id = QStringLiteral("OLDSESSION123456");
    primed.ReStr = QStringLiteral("客户端原样");
    TUser user;
    user.Name = QStringLiteral("默认员工");
    user.Pass = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    primed.YhOle = user.ToOle();

    // Stands for the server receiving the primed record and sending it back with only Id changed;
    // ReStr and YhOle must come back untouched.
    auto onServer = UnpackRecord<TsmDlYz_Out>(PackRecord(primed));
    onServer.Id = QStringLiteral("NEWSESSION123456");  // the server sets only the id
    const auto back = UnpackRecord<TsmDlYz_Out>(PackRecord(onServer));
    EXPECT_EQ(back.ReStr, primed.ReStr);
    EXPECT_EQ(back.YhOle, primed.YhOle);
    EXPECT_EQ(back.Id, QStringLiteral("NEWSESSION123456"));
}

TEST(Records, CommandsTravelInsideReplies)
{
    TsmDjbcA_out out;
    out.Lsh = QStringLiteral("20110227093015123");
    out.Cmd = sampleCommand();
    const WireValue v = PackRecord(out);
    ASSERT_TRUE(v.at(2).isArray());
    // The nested command is an array with bounds 0 to 4.
    EXPECT_EQ(v.at(2).highBound(), 4);

    const auto back = UnpackRecord<TsmDjbcA_out>(v);
    EXPECT_EQ(back.Cmd.MessageID, 1134);
    EXPECT_EQ(back.Cmd.Par1, WireValue("shdzbst"));
    EXPECT_EQ(back.Cmd.NeiRon, out.Cmd.NeiRon);
    EXPECT_EQ(back.Cmd.CtrlFormHandle, 0xFFFFFFF0u);

    // A malformed command inside a reply is no command; the record itself still unpacks.
    const WireValue bad = WireValue::array(0, {"msg", WireValue::array(0, {"a", "b"})});
    const auto r = UnpackRecord<TsmExCmd_Out>(bad);
    EXPECT_EQ(r.ReStr, QStringLiteral("msg"));
    // The two-element array is too short for a command, so Cmd comes back as the empty command
    // with MessageID -1 while ReStr still unpacks.
    EXPECT_EQ(r.Cmd.MessageID, -1);
}

TEST(Records, QualifiedMethodNames)
{
    // Method names get the class prefix TServerMethods1.
    EXPECT_EQ(QualifiedMethodName("smDlYz"), QStringLiteral("TServerMethods1.smDlYz"));
}

// The server dispatches by name to the first description that has it: a description copied
// without its name changed would shadow another method.
TEST(Records, EveryMethodHasANameOfItsOwn)
{
    QStringList names;
    zn::remote::ForEachMethod(
        [&names](auto method) { names << zn::remote::Qualified<decltype(method)>(); });
    EXPECT_EQ(names.size(), 14);
    // removeDuplicates returns how many entries it removed, so 0 means all 14 names are distinct.
    EXPECT_EQ(names.removeDuplicates(), 0);
}
