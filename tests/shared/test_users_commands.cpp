/*
 * Tests the permission catalogue, TUser's conversion to and from a four-element WireValue array,
 * TCommandInfo's five-element array form, and TCommandList as a first-in, first-out queue. The
 * command() helper builds a command with only an id and a text Par1. Conversions are checked by
 * round trips and by feeding arrays of the wrong length, of the wrong kind, or with another lower
 * bound. The last test runs a writer thread against a reader that reads, applies and then deletes,
 * to show the list keeps its order under concurrent use.
 */
#include <gtest/gtest.h>

#include <thread>

#include "shared/tcommandlist.h"
#include "shared/tuser.h"

using zn::rpc::WireError;

namespace {

TCommandInfo command(std::int32_t id, const QString& par1 = {})
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = WireValue(par1);
    return c;
}

}  // namespace

// Positions 1 to QxCount each have a name while 0 and 43 have none, so the catalogue covers
// exactly 1 to 42.
TEST(Permissions, CatalogueHasFortyTwoNamedPositions)
{
    EXPECT_EQ(QxName(1), QStringLiteral("起"));
    EXPECT_EQ(QxName(2), QStringLiteral("无需"));
    EXPECT_EQ(QxName(8), QStringLiteral("送货单添加"));
    EXPECT_EQ(QxName(18), QStringLiteral("送货单批量结账"));
    EXPECT_EQ(QxName(30), QStringLiteral("往来单位资料打印"));
    EXPECT_EQ(QxName(38), QStringLiteral("销售情况统计"));
    EXPECT_EQ(QxName(42), QStringLiteral("止"));
    EXPECT_TRUE(QxName(0).isEmpty());
    EXPECT_TRUE(QxName(43).isEmpty());
    for (int i = 1; i <= QxCount; ++i)
        EXPECT_FALSE(QxName(i).isEmpty()) << i;
}

// QuanXian is a row of flags where position i is character i-1, so setting onlyTen[9] grants
// position 10. Index 2 is granted even on an empty string. Indexes outside 1..42 are refused even
// on 67 ones, as are indexes past the end of the string and any character other than '1'.
TEST(Permissions, GetQuanXianLimits)
{
    struct Case {
        const char* name;
        QString qx;
        std::uint8_t index;
        bool granted;
    };
    const QString all67(67, QLatin1Char('1'));
    const QString nine(9, QLatin1Char('1'));
    QString onlyTen(42, QLatin1Char('0'));
    onlyTen[9] = QLatin1Char('1');
    const Case cases[] = {
        {"index 2 needs nothing", QString(), 2, true},
        {"index 0 never", all67, 0, false},
        {"index 43 never, even on 67 ones", all67, 43, false},
        {"index 255 never", all67, 255, false},
        {"index 42 on 67 ones", all67, 42, true},
        {"index 10 on 9 characters", nine, 10, false},
        {"index 9 on 9 characters", nine, 9, true},
        {"only position 10", onlyTen, 10, true},
        {"neighbour of position 10", onlyTen, 11, false},
        {"empty string", QString(), 8, false},
        {"other characters are not grants", QStringLiteral("2222222222"), 8, false},
    };
    for (const Case& c : cases) {
        TUser u;
        u.QuanXian = c.qx;
        EXPECT_EQ(u.GetQuanXian(c.index), c.granted) << c.name;
    }
}

// ToOle gives bounds 0..3, one element per field. FromOle overwrites every field, so the stale ID
// and QuanXian become empty rather than being kept.
TEST(Users, RoundTripKeepsEveryFieldIncludingEmptyOnes)
{
    TUser u;
    u.Name = QStringLiteral("默认员工");
    u.Pass = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    const WireValue v = u.ToOle();
    ASSERT_EQ(v.lowBound(), 0);
    ASSERT_EQ(v.highBound(), 3);

    TUser back;
    back.ID = QStringLiteral("stale");
    back.QuanXian = QStringLiteral("stale");
    back.FromOle(v);
    EXPECT_EQ(back.ID, QString());
    EXPECT_EQ(back.Name, u.Name);
    EXPECT_EQ(back.Pass, u.Pass);
    EXPECT_EQ(back.QuanXian, QString());
}

// Three elements, a scalar and an empty value all throw WireError, and a refused value leaves the
// user unchanged.
TEST(Users, FromOleRefusesAnythingButFourElements)
{
    TUser u;
    u.Name = QStringLiteral("keep");
    EXPECT_THROW(u.FromOle(WireValue::array(0, {"1", "2", "3"})), WireError);
    EXPECT_THROW(u.FromOle(WireValue("x")), WireError);
    EXPECT_THROW(u.FromOle(WireValue()), WireError);
    EXPECT_EQ(u.Name, QStringLiteral("keep"));
}

// MessageID travels as Int32 and CtrlFormHandle as UInt32, so a handle above the int32 range, such
// as 4000000000, survives. NeiRon is never set here and comes back empty.
TEST(Commands, ArrayLayoutAndKinds)
{
    TCommandInfo c = command(1140, QStringLiteral("张三"));
    c.Par2 = WireValue(QStringLiteral("0110"));
    c.CtrlFormHandle = 4000000000u;
    const WireValue v = TCommandList::CmdInfoToOle(c);
    EXPECT_EQ(v.highBound(), 4);
    EXPECT_EQ(v.at(0).kind(), zn::rpc::WireKind::Int32);
    EXPECT_EQ(v.at(4).kind(), zn::rpc::WireKind::UInt32);

    const TCommandInfo back = TCommandList::CmdInfoFromOle(v);
    EXPECT_EQ(back.MessageID, 1140);
    EXPECT_EQ(back.Par1, c.Par1);
    EXPECT_EQ(back.Par2, c.Par2);
    EXPECT_TRUE(back.NeiRon.isEmpty());
    EXPECT_EQ(back.CtrlFormHandle, 4000000000u);
}

// A wrong length is not an error: it sets MessageID to -1 and leaves the other fields, here Par1,
// as they were. Only a value that is not an array throws.
TEST(Commands, WrongLengthIsNoCommandAndLeavesTheRest)
{
    TCommandInfo c = command(1135, QStringLiteral("spzl"));
    TCommandList::CmdInfoFromOle(WireValue::array(0, {"1", "2", "3", "4"}), c);
    EXPECT_EQ(c.MessageID, -1);
    EXPECT_EQ(c.Par1, WireValue("spzl"));

    TCommandList::CmdInfoFromOle(WireValue::array(0, {}), c);
    EXPECT_EQ(c.MessageID, -1);
    EXPECT_THROW(TCommandList::CmdInfoFromOle(WireValue("x")), WireError);
}

// The reader follows the array's own lower bound, so elements 1..5 map like 0..4: element 1 gives
// MessageID and element 3 gives Par2.
TEST(Commands, BoundsOneToFiveReadAllFields)
{
    const WireValue v = WireValue::array(
        1, {WireValue::fromInt32(1131), "", "splb", WireValue(), WireValue::fromInt64(-1)});
    const TCommandInfo c = TCommandList::CmdInfoFromOle(v);
    EXPECT_EQ(c.MessageID, 1131);
    EXPECT_EQ(c.Par2, WireValue("splb"));
    EXPECT_EQ(c.CtrlFormHandle, 0xFFFFFFFFu);  // 64-bit value truncated to 32 bits
}

// Deleting from an empty list does nothing, and GetFirstCommand reports false. GetFirstCommand
// copies the head and leaves it in place, while TakeFirstCommand copies it and removes it.
TEST(CommandList, FirstInFirstOut)
{
    TCommandList list;
    list.DelFirstCommand();
    EXPECT_EQ(list.GetCmdCount(), 0);
    TCommandInfo out;
    EXPECT_FALSE(list.GetFirstCommand(out));

    list.AddCommand(command(1131));
    list.AddCommand(command(1132));
    list.AddCommand(command(1133));
    list.DelFirstCommand();
    ASSERT_TRUE(list.GetFirstCommand(out));
    EXPECT_EQ(out.MessageID, 1132);
    EXPECT_EQ(list.GetCmdCount(), 2);
    ASSERT_TRUE(list.TakeFirstCommand(out));
    EXPECT_EQ(out.MessageID, 1132);
    EXPECT_EQ(list.GetCmdCount(), 1);
}

// Each command carries its own number in Par1, so the reader checks both the order and that each
// command arrived whole. The reader yields while the queue is empty and stops only after it has
// seen all 20000.
TEST(CommandList, OrderHoldsBetweenAWriterAndAReaderThread)
{
    constexpr int kCount = 20000;
    TCommandList list;
    std::thread writer([&] {
        for (int i = 0; i < kCount; ++i)
            list.AddCommand(command(i, QString::number(i)));
    });
    std::vector<int> seen;
    seen.reserve(kCount);
    while (static_cast<int>(seen.size()) < kCount) {
        TCommandInfo c;
        if (list.GetFirstCommand(c)) {  // the client's way: read, apply, then delete
            seen.push_back(c.MessageID);
            EXPECT_EQ(c.Par1.toString(), QString::number(c.MessageID));
            list.DelFirstCommand();
        } else {
            std::this_thread::yield();
        }
    }
    writer.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(list.GetCmdCount(), 0);
}
