// The permission string and the numbering rule as the settings dialogs read and write them.

#include <gtest/gtest.h>

#include "client/settings/bianhaoguizeshuju.h"
#include "client/settings/quanxianbiao.h"
#include "platform/dataset/memdataset.h"

using namespace zn::client;
using zn::data::FieldDef;
using zn::data::MemDataSet;

namespace {

// Builds a one-row data set with the fields STM, QZ and BHW in that order. appendRow matches
// values to fields by position, so the list must follow the field loop. STM is always "shdzbst",
// so each case varies only the prefix and the digit string.
MemDataSet BhgzRow(const QVariant& qz, const QVariant& bhw)
{
    MemDataSet ds;
    for (const char* name : {"STM", "QZ", "BHW"}) {
        FieldDef def;
        def.name = QLatin1String(name);
        ds.addField(def);
    }
    ds.appendRow({QStringLiteral("shdzbst"), qz, bhw});
    return ds;
}

}  // namespace

// Each box's position is collected and a repeat fails at once. None of the six marker positions
// may hold a box. With no repeats and no markers, the count of 42 - 6 = 36 leaves exactly one box
// for each remaining position, provided all positions lie in 1 to 42.
TEST(QuanXianBiao, EveryPositionHasAtMostOneBoxAndTheMarkersNone)
{
    QList<int> seen;
    for (const QxCheckBox& box : QxCheckBoxes()) {
        EXPECT_FALSE(seen.contains(box.position)) << box.position;
        seen << box.position;
    }
    for (int none : {1, 2, 24, 30, 36, 42})
        EXPECT_FALSE(seen.contains(none)) << none;
    EXPECT_EQ(seen.size(), 42 - 6);
}

TEST(QuanXianBiao, ForumBoxesAreNeverSaved)
{
    // The callback answers true for every position, so every "0" in the result comes from
    // SavedQuanXian itself. The zeros fall on the six markers and on positions 39 to 41, the forum
    // boxes the test name refers to.
    const QString qx = SavedQuanXian([](std::uint8_t) { return true; });
    // ASSERT rather than EXPECT, so a wrong length stops the test before the string comparison
    // prints a confusing difference.
    ASSERT_EQ(qx.size(), 42);
    EXPECT_EQ(qx, QStringLiteral("001111111111111111111110111110111110110000"));
}

TEST(QuanXianBiao, PaddingKeepsALongStringWhole)
{
    // Padding appends '0' up to 42 characters: an empty string becomes 42 zeros and "1" becomes
    // "1" plus 41 zeros. A 67-character string is already longer and comes back whole, not cut to
    // 42.
    EXPECT_EQ(PaddedQuanXian(QString()), QString(42, QLatin1Char('0')));
    EXPECT_EQ(PaddedQuanXian(QStringLiteral("1")),
              QStringLiteral("1") + QString(41, QLatin1Char('0')));
    EXPECT_EQ(PaddedQuanXian(QString(67, QLatin1Char('1'))), QString(67, QLatin1Char('1')));
}

// One stored row and what loading it must give. name becomes the gtest case name. qz and bhw are
// QVariants so that a null value can be stored. prefix is the expected qz. digits are compared, in
// turn, with Nws, Yws, Rws and Sxhws.
struct RuleCase {
    const char* name;
    QVariant qz;
    QVariant bhw;
    QString prefix;
    int digits[4];
};

class BianHaoGuiZeLoad : public testing::TestWithParam<RuleCase> {};

// Traced through the cases: a four-character bhw is read one character per place. A character that
// is not an ASCII digit takes that place's default of 4, 2, 0 or 3. Any other length discards the
// whole string and gives all four defaults.
TEST_P(BianHaoGuiZeLoad, FallsBackPerPlace)
{
    const RuleCase& c = GetParam();
    const TBianHaoGuiZeShuJu rule = TBianHaoGuiZeShuJu::FromRow(BhgzRow(c.qz, c.bhw));
    EXPECT_EQ(rule.qz, c.prefix);
    EXPECT_EQ(rule.Nws, c.digits[0]);
    EXPECT_EQ(rule.Yws, c.digits[1]);
    EXPECT_EQ(rule.Rws, c.digits[2]);
    EXPECT_EQ(rule.Sxhws, c.digits[3]);
}

// "letters" traces the per-place rule: 'a' gives the default 4, '2' gives 2, '-' gives the default
// 0 and '6' gives 6. Full-width digits are not digits here, so all four places fall back.
INSTANTIATE_TEST_SUITE_P(
    Rows, BianHaoGuiZeLoad,
    testing::Values(RuleCase{"stored",
                             QStringLiteral("AB"),
                             QStringLiteral("2224"),
                             QStringLiteral("AB"),
                             {2, 2, 2, 4}},
                    RuleCase{"tooShort",
                             QStringLiteral("AB"),
                             QStringLiteral("22"),
                             QStringLiteral("AB"),
                             {4, 2, 0, 3}},
                    RuleCase{"tooLong",
                             QStringLiteral("AB"),
                             QStringLiteral("22245"),
                             QStringLiteral("AB"),
                             {4, 2, 0, 3}},
                    RuleCase{"nullBhwAndPrefix", QVariant(), QVariant(), QString(), {4, 2, 0, 3}},
                    RuleCase{"letters",
                             QStringLiteral("X"),
                             QStringLiteral("a2-6"),
                             QStringLiteral("X"),
                             {4, 2, 0, 6}},
                    RuleCase{"fullWidthDigitsAreNoDigits",
                             QStringLiteral("X"),
                             QStringLiteral("２２２２"),
                             QStringLiteral("X"),
                             {4, 2, 0, 3}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// With no row at all the prefix is "No.". A row with a null prefix gives an empty string instead
// (the nullBhwAndPrefix case), so "No." comes only from a missing row. Bhw() joins the four widths
// 4, 2, 0, 3 into "4203".
TEST(BianHaoGuiZe, NoRowGivesTheDefaultRule)
{
    const TBianHaoGuiZeShuJu rule = TBianHaoGuiZeShuJu::FromRow(MemDataSet());
    EXPECT_EQ(rule.qz, QStringLiteral("No."));
    EXPECT_EQ(rule.Bhw(), QStringLiteral("4203"));
}

TEST(BianHaoGuiZe, Sample)
{
    const QDate day(2011, 3, 7);
    TBianHaoGuiZeShuJu rule;
    // Default rule on 7 March 2011: "No." + "2011" (4 digits) + "03" (2 digits) + no day (width 0)
    // + running number 1 at width 3, "001".
    EXPECT_EQ(rule.ShiLi(day), QStringLiteral("No.201103001"));
    // Aggregate order is the prefix, then the four widths. This gives "AB" + "11" + "03" + "07" +
    // "0001", and Bhw() reads the widths back as "2224".
    rule = {QStringLiteral("AB"), 2, 2, 2, 4};
    EXPECT_EQ(rule.ShiLi(day), QStringLiteral("AB1103070001"));
    EXPECT_EQ(rule.Bhw(), QStringLiteral("2224"));
    rule = {QString(), 4, 0, 0, 1};
    // No prefix, a four-digit year, no month or day, and the running number 1 at width 1.
    EXPECT_EQ(rule.ShiLi(day), QStringLiteral("20111"));
    // No running-number item chosen.
    rule.Sxhws = 0;
    // A width of 0 still prints the running number "1", exactly as width 1 does.
    EXPECT_EQ(rule.ShiLi(day), QStringLiteral("20111"));
    rule = {QStringLiteral("Q"), 4, 2, 2, 6};
    // Two-digit month and day need no padding on 31 December. The running number 1 is zero-filled
    // to six places: "000001".
    EXPECT_EQ(rule.ShiLi(QDate(2011, 12, 31)), QStringLiteral("Q20111231000001"));
}
