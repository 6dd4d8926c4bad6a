/*
 * Checks the fourteen column-table procedures, each of which fills a TCols_vk with the columns and
 * sort of one list. describeTables runs every procedure on a list already holding leftovers, under
 * three distinct decimal settings, and renders each column and the sort as one text that is
 * compared byte for byte with a golden file. The other tests run the procedures again under
 * changed settings, check that sorts name the table's own columns and keep the locked count, and
 * check that FormatCds turns the decimals into display formats. The fixture puts the shared
 * settings back after every test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "client/core/clientcontext.h"
#include "client/core/lbzdsetpro.h"
#include "platform/dataset/memdataset.h"
#include "testsupport.h"

using namespace zn::client;

namespace {

// Pairs a procedure with the name that starts each of its golden lines and labels its scoped
// traces.
struct Table {
    const char* name;
    TLbzdSetProcedure pro;
};

// The golden file follows this order, so adding, removing or reordering an entry changes it and
// needs a rewrite with ZN_UPDATE_GOLDEN.
const Table kTables[] = {
    {"ZangTaoLbzdSetPro", ZangTaoLbzdSetPro},
    {"SangPinLbzdSetPro", SangPinLbzdSetPro},
    {"WangLaiDanWeiLbzdSetPro", WangLaiDanWeiLbzdSetPro},
    {"YuanGonLbzdSetPro", YuanGonLbzdSetPro},
    {"DanJuZbzdSetPro", DanJuZbzdSetPro},
    {"DanJuCbzdSetPro", DanJuCbzdSetPro},
    {"DanJuMinXiZbzdSetPro", DanJuMinXiZbzdSetPro},
    {"XiaoSouZenTiAnRiQiZbzdSetPro", XiaoSouZenTiAnRiQiZbzdSetPro},
    {"XiaoSouZenTiAnKeHuZbzdSetPro", XiaoSouZenTiAnKeHuZbzdSetPro},
    {"XiaoSouZenTiAnJinSouRenZbzdSetPro", XiaoSouZenTiAnJinSouRenZbzdSetPro},
    {"XiaoSouMinXiAnRiQiZbzdSetPro", XiaoSouMinXiAnRiQiZbzdSetPro},
    {"XiaoSouMinXiAnKeHuZbzdSetPro", XiaoSouMinXiAnKeHuZbzdSetPro},
    {"XiaoSouMinXiAnJinSouRenZbzdSetPro", XiaoSouMinXiAnJinSouRenZbzdSetPro},
    {"XiaoSouMinXiAnSangPinZbzdSetPro", XiaoSouMinXiAnSangPinZbzdSetPro},
};

// The three settings in the order useSettings writes them: price to DanJiaXiaoSu, quantity to
// SuLiangXiaoSu, amount to JinEXiaoSu.
struct Decimals {
    int price;
    int quantity;
    int amount;
};

// Three different values, so that each decimal column shows which setting it follows.
constexpr Decimals kDistinct{3, 4, 5};

// Writes into the shared settings object, so the values stay until the next call; TearDown depends
// on this to restore them.
void useSettings(Decimals d)
{
    XtszInfo().DanJiaXiaoSu = d.price;
    XtszInfo().SuLiangXiaoSu = d.quantity;
    XtszInfo().JinEXiaoSu = d.amount;
}

// Restores the settings every other test of the program expects.
class DefaultTables : public ::testing::Test {
protected:
    void TearDown() override { useSettings({2, 2, 2}); }
};

// Which setting a column's decimals came from.
QString decimalsOf(int xsws, Decimals d)
{
    // -1 marks a column without decimals. Because kDistinct holds 3, 4 and 5, a match names one
    // setting only: under kDistinct an XSWS of 4 reads "quantity decimals".
    if (xsws == -1)
        return QStringLiteral("no decimals");
    if (xsws == d.price)
        return QStringLiteral("price decimals");
    if (xsws == d.quantity)
        return QStringLiteral("quantity decimals");
    if (xsws == d.amount)
        return QStringLiteral("amount decimals");
    // A count matching no setting prints as a number, so a fixed 2 shows as "2 decimals" in the
    // golden file under kDistinct.
    return QStringLiteral("%1 decimals").arg(xsws);
}

QString typeText(TSuJuLeiXin_vk t)
{
    switch (t) {
        case sjlxZs:
            return QStringLiteral("integer");
        case sjlxWb:
            return QStringLiteral("text");
        case sjlxXs:
            return QStringLiteral("decimal");
        case sjlxRq:
            return QStringLiteral("date");
        case sjlxRqsj:
            return QStringLiteral("date and time");
        case sjlxLj:
            return QStringLiteral("logical");
    }
    // Values outside the enumerators fall out of the switch and print with their number, so an
    // unexpected type still shows up in the output.
    return QStringLiteral("type %1").arg(int(t));
}

QString displayText(TLieXianShiFangShi m)
{
    const char* const names[] = {"shown", "hidden", "always shown", "never shown"};
    // The names are picked by the enum's value, so values up to lxsBiYin take a name by position
    // and anything above prints as a number.
    return m <= lxsBiYin ? QString::fromLatin1(names[m]) : QStringLiteral("display %1").arg(int(m));
}

QString entryText(TLieTianXieFangShi m)
{
    const char* const names[] = {"entered", "not entered", "must be entered", "never entered"};
    // Same scheme as displayText: values up to ltxBiBuTian take a name by position, larger ones
    // print their number.
    return m <= ltxBiBuTian ? QString::fromLatin1(names[m])
                            : QStringLiteral("entry %1").arg(int(m));
}

QString alignmentText(TAlignment a)
{
    const char* const names[] = {"left", "right", "centre"};
    // Only three names, so values above taCenter print as a number.
    return a <= taCenter ? QString::fromLatin1(names[a])
                         : QStringLiteral("alignment %1").arg(int(a));
}

// A list that already holds another window's columns, a locked column and a multi-column
// sort: what a table leaves of it shows what it sets.
TCols_vk usedList()
{
    // Both OLD columns would reach the golden output if a procedure appended to the list instead
    // of replacing its columns.
    TCols_vk cols;
    TColInfo_vk old;
    old.DbZdm = QStringLiteral("OLD");
    old.CxXsm = QStringLiteral("旧列");
    cols.ColInfos = {old, old};
    cols.SetSuoDinLieSu(1);
    cols.SortField = QStringLiteral("OLD");
    cols.SortValue = QStringLiteral("asc");
    cols.SortFields = {QStringLiteral("OLD"), QStringLiteral("X")};
    cols.SortValues = {QStringLiteral("asc"), QStringLiteral("desc")};
    // Single and multi sort fields are both filled, so sameSort notices a change to either kind.
    cols.SortType = MuiltFieldSort;
    return cols;
}

bool sameSort(const TCols_vk& a, const TCols_vk& b)
{
    // All five sort members are compared, so a procedure that changes only SortType still counts
    // as setting the sort.
    return a.SortField == b.SortField && a.SortValue == b.SortValue &&
           a.SortFields == b.SortFields && a.SortValues == b.SortValues && a.SortType == b.SortType;
}

// One line per column, then the sort settings, for every table as it stands in the code.
QString describeTables()
{
    // kDistinct goes in before any procedure runs, so decimalsOf can tell which setting each
    // column copied.
    useSettings(kDistinct);
    QStringList lines;
    for (const Table& t : kTables) {
        const QString name = QString::fromLatin1(t.name);
        // A fresh used list per table keeps one table's output out of the next; before is kept for
        // the sort comparison.
        const TCols_vk before = usedList();
        TCols_vk cols = before;
        t.pro(cols);
        for (const TColInfo_vk& c : cols.ColInfos) {
            QStringList parts{name,
                              c.DbZdm,
                              c.CxXsm,
                              typeText(c.Sjlx),
                              displayText(c.XSFS),
                              entryText(c.TXfs),
                              decimalsOf(c.XSWS, kDistinct),
                              alignmentText(c.Dqfs),
                              QString::number(c.Lk)};
            // Only read-only columns get this sixth-plus field, so other lines end at the Lk
            // value.
            if (c.SFZD)
                parts << QStringLiteral("read-only");
            lines << parts.join(QStringLiteral(" | "));
        }
        // A table that leaves usedList's sort in place prints one "untouched" line instead of its
        // sort.
        if (sameSort(cols, before)) {
            lines << name + QStringLiteral(" | sort | untouched");
        } else {
            // Both the single and the multi fields are printed whatever the type, so leftovers
            // show: a single-column table that sets only SortField still prints "SortFields
            // OLD,X".
            lines << QStringList{name,
                                 QStringLiteral("sort"),
                                 cols.SortType == SingleFieldSort ? QStringLiteral("single-column")
                                                                  : QStringLiteral("multi-column"),
                                 QStringLiteral("SortField ") + cols.SortField + u' ' +
                                     cols.SortValue,
                                 QStringLiteral("SortFields ") + cols.SortFields.join(u','),
                                 QStringLiteral("SortValues ") + cols.SortValues.join(u',')}
                         .join(QStringLiteral(" | "));
        }
    }
    // The trailing newline is part of the bytes compared, so the golden file must end with one.
    return lines.join(u'\n') + u'\n';
}

QString goldenPath()
{
    // Found next to this source through sourceDir(__FILE__), not through the working directory.
    return QDir(zn::test::sourceDir(__FILE__)).filePath(QStringLiteral("golden/lbzdsetpro.txt"));
}

}  // namespace

// The fourteen tables are kept as a golden file read against the column tables they implement;
// ZN_UPDATE_GOLDEN=1 writes it from the code again.
TEST_F(DefaultTables, MatchTheGoldenFile)
{
    // UTF-8 because captions hold Chinese text; the comparison is on bytes.
    const QByteArray actual = describeTables().toUtf8();
    const QString path = goldenPath();
    // With the variable set the file is written first and read back below, so the check passes
    // unless writing or reading fails; the new text must be reviewed by hand.
    if (qEnvironmentVariableIsSet("ZN_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(zn::test::writeFile(path, actual));
    }
    EXPECT_EQ(zn::test::readFile(path), actual)
        << "golden file " << path.toStdString() << " differs; if the change is intended, run "
        << "ZN_UPDATE_GOLDEN=1 " << testing::internal::GetArgvs()[0]
        << " --gtest_filter=DefaultTables.MatchTheGoldenFile and review the difference";
}

// Decimals are read from the settings each time a table runs, not fixed when it first ran.
TEST_F(DefaultTables, DecimalsFollowTheSettingsOfTheMoment)
{
    // None of 0, 1, 2 match kDistinct, so a fixed count reads differently in the two runs: a fixed
    // 2 is "2 decimals" first and "amount decimals" second, and the lists differ.
    constexpr Decimals kOther{0, 1, 2};
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        // The same cols is reused, so the second run must also overwrite decimals on a list it
        // already filled.
        TCols_vk cols;
        useSettings(kDistinct);
        t.pro(cols);
        QStringList first;
        for (const TColInfo_vk& c : cols.ColInfos)
            first << decimalsOf(c.XSWS, kDistinct);
        useSettings(kOther);
        t.pro(cols);
        QStringList again;
        for (const TColInfo_vk& c : cols.ColInfos) {
            again << decimalsOf(c.XSWS, kOther);
            // Checked after the second run only; the equality below carries it to the first, since
            // -1 reads "no decimals" in both.
            if (c.Sjlx != sjlxXs) {
                EXPECT_EQ(c.XSWS, -1) << c.DbZdm.toStdString();
            }
        }
        // Setting names are compared, not counts, so quantity's 4 under kDistinct and 1 under
        // kOther count as equal.
        EXPECT_EQ(again, first);
    }
}

// Tables set the sort to one of their own columns and leave the locked columns alone.
TEST_F(DefaultTables, SortOnTheirOwnColumnsAndKeepTheLockedCount)
{
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        const TCols_vk before = usedList();
        TCols_vk cols = before;
        t.pro(cols);
        // usedList's locked count of 1 must survive whatever a table does to ColInfos.
        EXPECT_EQ(cols.SuoDinLieSu(), before.SuoDinLieSu());
        // Tables that keep usedList's sort are skipped, since the checks below would judge the OLD
        // sort rather than theirs.
        if (sameSort(cols, before))
            continue;
        // A negative index means the field is not among the list's columns.
        EXPECT_GE(cols.IndexOfDbZdm(cols.SortField), 0) << cols.SortField.toStdString();
        for (const QString& field : cols.SortFields)
            EXPECT_GE(cols.IndexOfDbZdm(field), 0) << field.toStdString();
        // Each sort field needs its own direction; SortPart otherwise emits a field with an empty
        // one.
        EXPECT_EQ(cols.SortValues.size(), cols.SortFields.size());
    }
}

// A list formats its dataset with the decimals of its last table run.
TEST_F(DefaultTables, FormattingFollowsChangedSettings)
{
    using zn::data::FieldType;
    zn::data::MemDataSet cds;
    cds.addField({QStringLiteral("DJJE"), FieldType::Decimal, 0, 4, {}});
    cds.addField({QStringLiteral("YSYE"), FieldType::Decimal, 0, 4, {}});
    cds.addField({QStringLiteral("YWRQ"), FieldType::Date, 0, 0, {}});
    TCols_vk cols;

    // With every setting at 2 both decimal fields show 0.00; raising only the amount setting to 3
    // below turns both into 0.000, so both follow the amount decimals.
    useSettings({2, 2, 2});
    DanJuZbzdSetPro(cols);
    cols.FormatCds(cds);
    EXPECT_EQ(cds.field(0).displayFormat, QStringLiteral("0.00"));
    EXPECT_EQ(cds.field(1).displayFormat, QStringLiteral("0.00"));

    useSettings({2, 2, 3});
    // cols is reused, so FormatCds must apply the decimals of this second run, not those of the
    // first.
    DanJuZbzdSetPro(cols);
    cols.FormatCds(cds);
    EXPECT_EQ(cds.field(0).displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(cds.field(1).displayFormat, QStringLiteral("0.000"));
    // The date field gets a fixed format that no decimal setting changes.
    EXPECT_EQ(cds.field(2).displayFormat, QStringLiteral("yyyy-mm-dd"));
}
