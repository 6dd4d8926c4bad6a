/*
 * Tests the column-layout list TCols_vk: case-insensitive lookups, the select lists it builds,
 * reordering from a list of names, the display formats it sets on a dataset, and saving and
 * restoring a layout file. The LayoutFile fixture starts every file test from the same five
 * columns, sorted by LSH descending. Its file() helper writes a raw INI-style layout, so tests can
 * feed hand-made or damaged input to SetFromFile. Loop tests call SetUp() again for each row
 * because SetFromFile changes the list in place. Round trips save with SaveToFile and load into a
 * fresh list built with the same defaults, because names the list does not hold are ignored.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/dataset/memdataset.h"
#include "shared/tcols_vk.h"
#include "testsupport.h"

using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// The query name is the field name in lower case, so lookups by either name show whether case is
// ignored. Width defaults to 80, the value the tests expect when a file gives no usable width.
TColInfo_vk col(const char* field, TLieXianShiFangShi xsfs = lxsXianShi,
                TLieTianXieFangShi txfs = ltxTianXie, int width = 80)
{
    TColInfo_vk c;
    c.DbZdm = QString::fromUtf8(field);
    c.CxXsm = c.DbZdm.toLower();
    c.Lk = width;
    c.XSFS = xsfs;
    c.TXfs = txfs;
    return c;
}

// Field names in current list order, the form the reordering tests compare.
QStringList fieldOrder(const TCols_vk& cols)
{
    QStringList names;
    for (const TColInfo_vk& c : cols.ColInfos)
        names << c.DbZdm;
    return names;
}

// A list of five columns; the fixture writes layout files beside it.
class LayoutFile : public ::testing::Test {
protected:
    // KHMC and BZ get fixed modes (lxsBiXian/ltxBiTian and lxsBiYin/ltxBiBuTian), which the mode
    // tests rely on. Sort state starts as LSH descending in both the single-field and the
    // multi-field form, which is the fallback the sort-cleaning cases expect.
    void SetUp() override
    {
        cols.ColInfos = {col("LSH"), col("DJBH"), col("YWRQ"), col("KHMC", lxsBiXian, ltxBiTian),
                         col("BZ", lxsBiYin, ltxBiBuTian)};
        cols.SortField = QStringLiteral("LSH");
        cols.SortValue = QStringLiteral("desc");
        cols.SortFields = {QStringLiteral("LSH")};
        cols.SortValues = {QStringLiteral("desc")};
    }
    // Every call writes the same name, so each call replaces the previous row's file. EXPECT is
    // used rather than ASSERT because gtest's ASSERT macros need a function that returns void.
    QString file(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("w_db1.db"));
        EXPECT_TRUE(zn::test::writeFile(path, text));
        return path;
    }
    QTemporaryDir dir;
    TCols_vk cols;
};

}  // namespace

// Both lookups ignore case, and an unknown name gives -1.
TEST(TCols, LookupsIgnoreCase)
{
    TCols_vk cols;
    cols.ColInfos = {col("LSH"), col("DJBH")};
    EXPECT_EQ(cols.IndexOfDbZdm(QStringLiteral("djbh")), 1);
    EXPECT_EQ(cols.IndexOfCxXsm(QStringLiteral("LSH")), 0);
    EXPECT_EQ(cols.IndexOfDbZdm(QStringLiteral("XX")), -1);
    EXPECT_EQ(cols.ColCount(), 2);
}

// An empty list still yields the bare keyword. A column with mode lxsBiYin is still selected, so
// the select list does not depend on the display mode. GetSqlHadA prefixes each field with the
// alias a.
TEST(TCols, SelectLists)
{
    TCols_vk cols;
    EXPECT_EQ(cols.GetSql(), QStringLiteral("select"));
    cols.ColInfos = {col("LSH"), col("DJBH", lxsBiYin)};
    EXPECT_EQ(cols.GetSql(), QStringLiteral("select LSH,DJBH"));
    EXPECT_EQ(cols.GetSqlHadA(), QStringLiteral("select a.LSH,a.DJBH"));
}

// Names are trimmed and matched without case, empty and unknown names are skipped, and a name
// already placed is not placed again. Trace: " c " puts C first, "" and XX are skipped, A comes
// second, the second C is ignored, and the unnamed B and D keep their order after them.
TEST(TCols, SetSortFromStrLstPlacesNamedColumnsFirstOnce)
{
    TCols_vk cols;
    cols.ColInfos = {col("A", lxsXianShi, ltxTianXie, 11), col("B"), col("C"), col("D")};
    cols.SetSortFromStrLst({QStringLiteral(" c "), QStringLiteral(""), QStringLiteral("XX"),
                            QStringLiteral("A"), QStringLiteral("C")});
    EXPECT_EQ(fieldOrder(cols), (QStringList{"C", "A", "B", "D"}));
    EXPECT_EQ(cols.ColInfos[1].Lk, 11);  // a moved column carries its fields
}

// Dataset fields are matched to columns without case, so djje finds DJJE. A decimal column with
// XSWS 3 gets 0.000, and with XSWS -1 it gets "0.". Date and date-time columns get fixed patterns,
// while a text column and a field with no column get no format.
TEST(TCols, FormatCdsSetsDisplayFormatsByColumnType)
{
    TCols_vk cols;
    TColInfo_vk je = col("DJJE");
    je.Sjlx = sjlxXs;
    je.XSWS = 3;
    TColInfo_vk sl = col("SL");
    sl.Sjlx = sjlxXs;
    sl.XSWS = -1;
    TColInfo_vk rq = col("YWRQ");
    rq.Sjlx = sjlxRq;
    TColInfo_vk sj = col("JLSJ");
    sj.Sjlx = sjlxRqsj;
    cols.ColInfos = {je, sl, rq, sj, col("KHMC")};

    MemDataSet ds;
    for (const char* name : {"djje", "SL", "YWRQ", "JLSJ", "KHMC", "OTHER"})
        ds.addField(FieldDef{QString::fromUtf8(name), FieldType::String, 10, 0, {}});
    cols.FormatCds(ds);
    EXPECT_EQ(ds.field(0).displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(ds.field(1).displayFormat, QStringLiteral("0."));
    EXPECT_EQ(ds.field(2).displayFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(ds.field(3).displayFormat, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    EXPECT_TRUE(ds.field(4).displayFormat.isEmpty());
    EXPECT_TRUE(ds.field(5).displayFormat.isEmpty());
}

// One section per column, in list order, holds the width, fDqfs and the two modes as numbers, with
// lxsYinCang written as 1. The sort line and SortFields end each name with a comma. SortValues
// gets one entry per sort field, so the missing second direction is an empty entry: "asc," plus
// ",". LastSortField/LastSortValue come from the fixture's LSH/desc, and MuiltFieldSort is written
// as LastSortType=1.
TEST_F(LayoutFile, SaveWritesTheExactLines)
{
    cols.ColInfos = {col("LSH", lxsXianShi, ltxTianXie, 120), col("DJBH", lxsYinCang)};
    cols.SetSuoDinLieSu(1);
    cols.SortType = MuiltFieldSort;
    cols.SortFields = {QStringLiteral("LSH"), QStringLiteral("DJBH")};
    cols.SortValues = {QStringLiteral("asc")};
    const QString path = dir.filePath(QStringLiteral("out.db"));
    cols.SaveToFile(path);
    EXPECT_EQ(zn::test::readFile(path),
              QByteArray("[LSH]\r\nfLk=120\r\nfDqfs=0\r\nfXianShiFangShi=0\r\nfTianXieFangShi=0\r\n"
                         "[DJBH]\r\nfLk=80\r\nfDqfs=0\r\nfXianShiFangShi=1\r\nfTianXieFangShi=0\r\n"
                         "[ColSortConfig]\r\nsort=LSH,DJBH,\r\nLockedColCount=1\r\n"
                         "LastSortField=LSH\r\nLastSortValue=desc\r\nLastSortType=1\r\n"
                         "SortFields=LSH,DJBH,\r\nSortValues=asc,,\r\n"));
}

// YWRQ moves to the front of the saved order, so after loading LSH sits at index 1 and DJBH at
// index 2, which is why the checks use those indexes.
TEST_F(LayoutFile, RoundTripRestoresUserChoices)
{
    cols.ColInfos[0].Lk = 150;
    cols.ColInfos[1].XSFS = lxsYinCang;
    cols.SetSortFromStrLst({QStringLiteral("YWRQ")});
    cols.SetSuoDinLieSu(2);
    cols.SortField = QStringLiteral("YWRQ");
    cols.SortValue = QStringLiteral("ASC");
    const QString path = dir.filePath(QStringLiteral("rt.db"));
    cols.SaveToFile(path);

    TCols_vk fresh;
    fresh.ColInfos = {col("LSH"), col("DJBH"), col("YWRQ"), col("KHMC", lxsBiXian, ltxBiTian),
                      col("BZ", lxsBiYin, ltxBiBuTian)};
    fresh.SetFromFile(path);
    EXPECT_EQ(fieldOrder(fresh), (QStringList{"YWRQ", "LSH", "DJBH", "KHMC", "BZ"}));
    EXPECT_EQ(fresh.ColInfos[1].Lk, 150);
    EXPECT_EQ(fresh.ColInfos[2].XSFS, lxsYinCang);
    EXPECT_EQ(fresh.SuoDinLieSu(), 2);
    EXPECT_EQ(fresh.SortField, QStringLiteral("YWRQ"));
    EXPECT_EQ(fresh.SortValue, QStringLiteral("ASC"));  // accepted and kept in capitals
}

// A file that does not exist leaves both the order and the sort state as they were.
TEST_F(LayoutFile, MissingFileChangesNothing)
{
    cols.SetFromFile(dir.filePath(QStringLiteral("none.db")));
    EXPECT_EQ(fieldOrder(cols), (QStringList{"LSH", "DJBH", "YWRQ", "KHMC", "BZ"}));
    EXPECT_EQ(cols.SortField, QStringLiteral("LSH"));
}

// Only the first YWRQ is placed, XX and the repeat are skipped, djbh matches DJBH, and the other
// columns follow in their own order.
TEST_F(LayoutFile, SortLineWithRepeatsAndUnknownNames)
{
    cols.SetFromFile(file("[ColSortConfig]\r\nsort=YWRQ,XX,YWRQ,djbh,\r\n"));
    EXPECT_EQ(fieldOrder(cols), (QStringList{"YWRQ", "DJBH", "LSH", "KHMC", "BZ"}));
}

// Mode values in the sections of fixed-mode columns are ignored, while fLk still applies. The [bz]
// section shows that section names are matched without case.
TEST_F(LayoutFile, FixedModesKeepTheirModeButTakeTheWidth)
{
    cols.SetFromFile(
        file("[KHMC]\r\nfLk=33\r\nfXianShiFangShi=1\r\nfTianXieFangShi=1\r\n"
             "[bz]\r\nfLk=44\r\nfXianShiFangShi=0\r\nfTianXieFangShi=0\r\n"));
    EXPECT_EQ(cols.ColInfos[3].Lk, 33);
    EXPECT_EQ(cols.ColInfos[3].XSFS, lxsBiXian);
    EXPECT_EQ(cols.ColInfos[3].TXfs, ltxBiTian);
    EXPECT_EQ(cols.ColInfos[4].Lk, 44);
    EXPECT_EQ(cols.ColInfos[4].XSFS, lxsBiYin);
    EXPECT_EQ(cols.ColInfos[4].TXfs, ltxBiBuTian);
}

// Modes 2 and 3 belong to the default table: no value a file holds shows a never-shown column,
// hides an always-shown one, or makes a column of the user's choice fixed.
TEST_F(LayoutFile, ModesTheFileMayAndMayNotChange)
{
    // The default modes are what the column holds before loading. The written number goes into
    // both mode keys, and the last two fields are what must result, both after loading and after a
    // save and reload.
    struct Case {
        TLieXianShiFangShi defaultDisplay;
        TLieTianXieFangShi defaultEntry;
        const char* written;  // both modes
        TLieXianShiFangShi display;
        TLieTianXieFangShi entry;
    };
    // In these rows each mode is judged on its own, and a fixed mode never changes. A free display
    // mode becomes lxsXianShi only for 0 and lxsYinCang for any other written value. A free entry
    // mode becomes ltxBuTian only for 1 and ltxTianXie otherwise.
    const Case cases[] = {
        {lxsBiYin, ltxBiBuTian, "0", lxsBiYin, ltxBiBuTian},
        {lxsBiYin, ltxBiBuTian, "1", lxsBiYin, ltxBiBuTian},
        {lxsBiYin, ltxBiBuTian, "2", lxsBiYin, ltxBiBuTian},
        {lxsBiYin, ltxBiBuTian, "-1", lxsBiYin, ltxBiBuTian},
        {lxsBiYin, ltxBiTian, "0", lxsBiYin, ltxBiTian},
        {lxsBiYin, ltxBiTian, "3", lxsBiYin, ltxBiTian},
        {lxsBiXian, ltxBiTian, "1", lxsBiXian, ltxBiTian},
        {lxsBiXian, ltxBiTian, "3", lxsBiXian, ltxBiTian},
        {lxsBiXian, ltxBiTian, "0", lxsBiXian, ltxBiTian},
        {lxsBiXian, ltxBiBuTian, "1", lxsBiXian, ltxBiBuTian},
        {lxsBiXian, ltxBiBuTian, "0", lxsBiXian, ltxBiBuTian},
        {lxsBiXian, ltxTianXie, "1", lxsBiXian, ltxBuTian},
        {lxsBiYin, ltxBuTian, "0", lxsBiYin, ltxTianXie},
        {lxsXianShi, ltxTianXie, "1", lxsYinCang, ltxBuTian},
        {lxsYinCang, ltxBuTian, "0", lxsXianShi, ltxTianXie},
        {lxsXianShi, ltxBuTian, "2", lxsYinCang, ltxTianXie},
        {lxsXianShi, ltxBuTian, "3", lxsYinCang, ltxTianXie},
        {lxsYinCang, ltxTianXie, "-1", lxsYinCang, ltxTianXie},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.defaultDisplay) << "/" << int(c.defaultEntry)
                                        << " file " << c.written);
        // Resets the columns on the live fixture, so the temporary folder and the file name stay
        // the same from row to row.
        SetUp();
        cols.ColInfos[2].XSFS = c.defaultDisplay;
        cols.ColInfos[2].TXfs = c.defaultEntry;
        const QByteArray mode(c.written);
        // The column also moves to the front, so that its section is not found by its place.
        cols.SetFromFile(file("[ywrq]\r\nfXianShiFangShi=" + mode + "\r\nfTianXieFangShi=" + mode +
                              "\r\n[ColSortConfig]\r\nsort=YWRQ,\r\n"));
        // ASSERT ends the test if the sort line did not move YWRQ, because the following checks
        // read index 0.
        ASSERT_EQ(cols.ColInfos[0].DbZdm, QStringLiteral("YWRQ"));
        EXPECT_EQ(cols.ColInfos[0].XSFS, c.display);
        EXPECT_EQ(cols.ColInfos[0].TXfs, c.entry);
        // And what the file leaves behind keeps the modes.
        const QString again = dir.filePath(QStringLiteral("again.db"));
        cols.SaveToFile(again);
        TCols_vk fresh;
        // The fresh list gets the same default modes, since the file only changes modes those
        // defaults leave free.
        fresh.ColInfos = {col("YWRQ", c.defaultDisplay, c.defaultEntry)};
        fresh.SetFromFile(again);
        EXPECT_EQ(fresh.ColInfos[0].XSFS, c.display);
        EXPECT_EQ(fresh.ColInfos[0].TXfs, c.entry);
    }
}

// Mode 7 follows the rule from the mode table, any display value but 0 and any entry value but 1.
// A LockedColCount of 9, more than the five columns, leaves no locked columns.
TEST_F(LayoutFile, OutOfRangeModesAndCountsFallBack)
{
    cols.SetFromFile(
        file("[LSH]\r\nfXianShiFangShi=7\r\nfTianXieFangShi=7\r\nfLk=abc\r\n"
             "[ColSortConfig]\r\nLockedColCount=9\r\n"));
    EXPECT_EQ(cols.ColInfos[0].XSFS, lxsYinCang);
    EXPECT_EQ(cols.ColInfos[0].TXfs, ltxTianXie);
    EXPECT_EQ(cols.ColInfos[0].Lk, 80);  // unparsable integer: the default
    EXPECT_EQ(cols.SuoDinLieSu(), 0);
}

// SortFields and SortValues are read as parallel lists. An unknown or repeated field is dropped
// together with the direction at its position, and a missing direction or anything but asc/desc in
// some letter case becomes desc. An empty result falls back to the first column, descending. Trace
// for the first row: XX and the second DJBH go, taking desc and asc with them, which leaves
// DJBH/asc. An invalid last sort field or value is replaced by the first column or by desc, while
// a valid one keeps its letter case but loses surrounding blanks.
TEST_F(LayoutFile, SortPairsAreCleaned)
{
    struct Case {
        const char* name;
        QByteArray lines;
        QStringList fields;
        QStringList values;
        QString sortField;
        QString sortValue;
    };
    const Case cases[] = {
        {"repeat and unknown field dropped with their directions",
         "SortFields=DJBH,XX,DJBH,\r\nSortValues=asc,desc,asc,\r\n",
         {"DJBH"},
         {"asc"},
         "LSH",
         "desc"},
        {"nothing left: the first column, descending",
         "SortFields=XX,\r\nSortValues=asc,\r\n",
         {"LSH"},
         {"desc"},
         "LSH",
         "desc"},
        {"missing and odd directions become desc",
         "SortFields=LSH,DJBH,YWRQ\r\nSortValues=up,ASC\r\n",
         {"LSH", "DJBH", "YWRQ"},
         {"desc", "ASC", "desc"},
         "LSH",
         "desc"},
        {"unknown last sort field and direction",
         "LastSortField=XX\r\nLastSortValue=sideways\r\n",
         {"LSH"},
         {"desc"},
         "LSH",
         "desc"},
        {"last sort kept as written",
         "LastSortField= djbh \r\nLastSortValue=Asc\r\n",
         {"LSH"},
         {"desc"},
         "djbh",
         "Asc"},
    };
    for (const Case& c : cases) {
        SetUp();
        cols.SetFromFile(file("[ColSortConfig]\r\n" + c.lines));
        EXPECT_EQ(cols.SortFields, c.fields) << c.name;
        EXPECT_EQ(cols.SortValues, c.values) << c.name;
        EXPECT_EQ(cols.SortField, c.sortField) << c.name;
        EXPECT_EQ(cols.SortValue, c.sortValue) << c.name;
    }
}
