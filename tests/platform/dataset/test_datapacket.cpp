/*
 * Tests the two data-set packet formats, XML text and a little-endian binary form, through
 * toXmlPacket/fromXmlPacket and toBinaryPacket/fromBinaryPacket. A parameterised suite runs the
 * same round trips through both codecs and compares the results with MemDataSet::sameData. Golden
 * files pin the exact output for a shared sample, and further tests inspect the binary layout by
 * byte offset. The remaining tests check that the readers accept legal XML variants, round fixed
 * values to their field's scale, and agree on date-times across time zones. They also check that
 * malformed, truncated or damaged packets are refused and leave the target data set with no
 * fields.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include "packetsamples.h"
#include "platform/dataset/datapacket.h"
#include "testsupport.h"

using namespace zn::data;
using zn::data::test::dec;
using zn::data::test::field;

namespace {

// Converts UTF-8 literals so non-ASCII names and text reach QString intact.
QString str(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- round trips, the same for both packets

struct Codec {
    // Becomes the test-name suffix, so each case runs as, e.g., Packets/RoundTrip.NoFields/xml and
    // Packets/RoundTrip.NoFields/binary.
    const char* name;
    // Writes in with one codec, reads the result into out, and returns the reader's success, with
    // error filled on failure.
    bool (*roundTrip)(const MemDataSet& in, MemDataSet& out, QString* error);
};

// Each entry serialises and then parses back with one format, so every TEST_P below runs once for
// XML and once for binary.
const Codec kCodecs[] = {
    {"xml", [](const MemDataSet& in, MemDataSet& out,
               QString* error) { return fromXmlPacket(toXmlPacket(in), out, error); }},
    {"binary", [](const MemDataSet& in, MemDataSet& out,
                  QString* error) { return fromBinaryPacket(toBinaryPacket(in), out, error); }},
};

class RoundTrip : public testing::TestWithParam<Codec> {
protected:
    // Round-trips in and requires the copy to equal it. out starts with a field of its own, so a
    // reader that kept existing fields instead of replacing the whole structure would fail
    // sameData.
    void expectSame(const MemDataSet& in)
    {
        MemDataSet out;
        out.addField(field("STALE", FieldType::Int32));  // replaced, not added to
        QString error;
        // ASSERT returns from this helper on a failed read, so the comparison is skipped and the
        // reader's error text is printed.
        ASSERT_TRUE(GetParam().roundTrip(in, out, &error)) << error.toStdString();
        QString diff;
        EXPECT_TRUE(in.sameData(out, &diff)) << diff.toStdString();
    }
};

TEST_P(RoundTrip, EveryTypeWithNullsAndAwkwardText)
{
    expectSame(test::everyTypeSample());
}

TEST_P(RoundTrip, FieldsWithoutRows)
{
    MemDataSet ds = test::everyTypeSample();
    // Keeps the sample's field list but drops all rows, so the packet carries metadata only.
    ds.clearRows();
    expectSame(ds);
}

TEST_P(RoundTrip, NoFields)
{
    // Zero fields and zero rows must still produce a packet that reads back.
    expectSame(MemDataSet());
}

TEST_P(RoundTrip, RowsOfNullsOnly)
{
    MemDataSet ds = test::everyTypeSample();
    ds.clearRows();
    for (int i = 0; i < 9; ++i)  // more than one byte of NULL flags per row
        ds.addField(field("X", FieldType::Int32));
    // appendRow with no values gives rows in which every cell is NULL, so every NULL flag in each
    // row is set.
    ds.appendRow();
    ds.appendRow();
    expectSame(ds);
}

TEST_P(RoundTrip, DecimalScalesZeroAndEighteen)
{
    MemDataSet ds;
    ds.addField(field("S0", FieldType::Decimal, 0, 0));
    ds.addField(field("S18", FieldType::Decimal, 0, 18));
    // At scale 0 the int64 limits are whole numbers; at scale 18, -9.223372036854775808 is the
    // same kMin units, so the bottom of the unit range is tried at both extreme scales.
    ds.appendRow({dec("-9223372036854775808"), dec("-9.223372036854775808")});
    // 0.000000000000000001 is a single unit at scale 18, the smallest non-zero value that scale
    // holds.
    ds.appendRow({dec("9223372036854775807"), dec("0.000000000000000001")});
    expectSame(ds);
}

// The name lambda turns each Codec into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Packets, RoundTrip, testing::ValuesIn(kCodecs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- XML specifics

TEST(XmlPacket, FieldNamesBecomeValidAndUnique)
{
    MemDataSet ds;
    // Names covering blanks, a leading digit, non-ASCII letters, a colon, the empty name, a
    // leading '-', a '?' and an already valid name with '.' and '-'.
    for (const char* name : {"A B", "A_B", "1st", "金额", "x:y", "", "-a", "A?B", "ok.name-2"})
        ds.addField(field(name, FieldType::Int32));
    // Values 1..9 follow field position, so the loop below can check that each renamed field kept
    // its own value.
    ds.appendRow({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const QString xml = toXmlPacket(ds);
    MemDataSet back;
    QString error;
    ASSERT_TRUE(fromXmlPacket(xml, back, &error)) << error.toStdString();
    QStringList names;
    for (int i = 0; i < back.fieldCount(); ++i)
        names << back.field(i).name;
    // Worked mapping: blanks, ':' and '?' become '_', '1st' gains a '_' prefix, '-a' becomes '_a',
    // and the empty name becomes '_'. A clash with an earlier name adds a counter: A B and A?B
    // both give A_B, so they become A_B_1 and A_B_2. 金额 and ok.name-2 pass unchanged.
    EXPECT_EQ(names, QStringList({"A_B", "A_B_1", "_1st", str("金额"), "x_y", "_", "_a", "A_B_2",
                                  "ok.name-2"}));
    // The writer itself uses the renamed attribute names in ROW, not only the reader.
    EXPECT_TRUE(xml.contains(u"<ROW A_B=\"1\" A_B_1=\"2\" _1st=\"3\""));
    for (int i = 0; i < back.fieldCount(); ++i)
        EXPECT_EQ(back.value(0, i), i + 1);
}

TEST(XmlPacket, EscapesSoThatTextSurvives)
{
    MemDataSet ds;
    ds.addField(field("S", FieldType::String, 10));
    // One value holding a quote, the markup characters and CR, LF and tab.
    ds.appendRow({str("q\"<&>\r\n\t")});
    const QString xml = toXmlPacket(ds);
    // CR, LF and tab are written as character references; a reader turns literal ones into spaces
    // (see AcceptsWhatXmlAllows), so they would not survive otherwise.
    EXPECT_TRUE(xml.contains(u"S=\"q&quot;&lt;&amp;&gt;&#13;&#10;&#9;\"")) << xml.toStdString();
    // With every line break escaped, the whole packet contains no literal newline.
    EXPECT_FALSE(xml.contains(u'\n'));
}

TEST(XmlPacket, DecimalsTravelAsExactText)
{
    MemDataSet ds;
    // Scale 4 with a size of 0; the writer still reports WIDTH 18, as the next check expects.
    ds.addField(field("AMT", FieldType::Decimal, 0, 4));
    ds.appendRow({dec("123456789012.3456")});
    ds.appendRow({dec("-0.5")});
    const QString xml = toXmlPacket(ds);
    EXPECT_TRUE(
        xml.contains(u"<FIELD attrname=\"AMT\" fieldtype=\"fixed\" WIDTH=\"18\" "
                     u"DECIMALS=\"4\"/>"));
    EXPECT_TRUE(xml.contains(u"AMT=\"123456789012.3456\""));
    // -0.5 is written at the field's four decimals as -0.5000, as exact text rather than as a
    // double.
    EXPECT_TRUE(xml.contains(u"AMT=\"-0.5000\""));
}

// Packets of a small sample are kept as golden files; ZN_UPDATE_GOLDEN=1 rewrites them.
QString goldenPath(const char* name)
{
    // The path is built from this file's __FILE__ through zn::test::sourceDir rather than from the
    // working directory.
    return QDir(zn::test::sourceDir(__FILE__)).filePath(u"golden/" + str(name));
}

void expectGolden(const char* name, const QByteArray& actual)
{
    const QString path = goldenPath(name);
    // In update mode the file is rewritten first and missing directories are created, so the
    // comparison below passes and the new bytes become the reference.
    if (qEnvironmentVariableIsSet("ZN_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(zn::test::writeFile(path, actual));
    }
    // The failure message prints the command that regenerates only the Golden tests, using this
    // binary's own argv[0].
    EXPECT_EQ(zn::test::readFile(path), actual)
        << "golden file " << path.toStdString() << " differs; if the change is intended, run "
        << "ZN_UPDATE_GOLDEN=1 " << testing::internal::GetArgvs()[0] << " --gtest_filter=Golden.*";
}

TEST(Golden, XmlPacket)
{
    expectGolden("sample.xml", toXmlPacket(test::everyTypeSample()).toUtf8());
}

TEST(Golden, BinaryPacket)
{
    // The binary packet is stored as hex text so that differences show up line by line.
    QByteArray hex = toBinaryPacket(test::everyTypeSample()).toHex();
    // Each line holds 64 hex digits (32 bytes). The step is 65 because each inserted newline
    // shifts the rest by one, so newlines land at 64, 129, 194 and so on.
    for (qsizetype at = 64; at < hex.size(); at += 65)
        hex.insert(at, '\n');
    // A final newline ends the last line.
    expectGolden("sample.zbp.hex", hex + '\n');
}

// Texts below U+0100 travel one byte a character, others as UTF-16 units, flagged in the length.
TEST(BinaryPacket, TextTravelsAsLatin1OrUtf16)
{
    const QString wide = str("送货单") + QChar(0xD800);  // an unpaired surrogate survives too
    // café ÿ has every character below U+0100, the wide text does not, and QString() fills the
    // third row.
    const QString texts[] = {str("caf\xC3\xA9 \xC3\xBF"), wide, QString()};
    MemDataSet ds;
    ds.addField(field("S", FieldType::String, 10));
    for (const QString& t : texts)
        ds.appendRow({t});
    QByteArray bytes = toBinaryPacket(ds);
    // Rows start at 23: NULL flags, then the text's length word and characters.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 6u);
    // The six characters follow at 28..33 as single Latin-1 bytes.
    EXPECT_EQ(bytes.mid(28, 6), QByteArray("caf\xE9 \xFF"));
    // Row 1 begins at 34 with its flags byte, so its length is at 35. The high bit flags UTF-16,
    // and 4 counts the units: three for 送货单 plus the lone surrogate.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 35), 0x80000004u);
    // The UTF-16 units start at 39, each stored little-endian.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 39), 0x9001u);  // 送
    MemDataSet back;
    QString error;
    ASSERT_TRUE(fromBinaryPacket(bytes, back, &error)) << error.toStdString();
    EXPECT_TRUE(ds.sameData(back));
    EXPECT_EQ(back.value(1, 0).toString(), wide);
    // 0x80000000|100 asks for 100 UTF-16 units, and 0xFFFFFFFF sets the flag with the largest
    // count. Only a few bytes remain after offset 39, so both must make the reader fail.
    for (quint32 lie : {0x80000000u | 100, 0xFFFFFFFFu}) {  // units past the end
        qToLittleEndian(lie, bytes.data() + 35);
        EXPECT_FALSE(fromBinaryPacket(bytes, back));
    }
}

// ---- XML reading: accepted variants

const char* kFieldsXml =
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"N\" fieldtype=\"i4\"/>"
    "</FIELDS><PARAMS/></METADATA>";

// kFieldsXml stops after METADATA with the root still open; this adds ROWDATA with the given rows
// and closes DATAPACKET. Its fields are S, a string of width 20, and N, an i4.
QString packetWithRows(const char* rows)
{
    return str(kFieldsXml) + u"<ROWDATA>" + str(rows) + u"</ROWDATA></DATAPACKET>";
}

TEST(XmlPacketReading, AcceptsWhatXmlAllows)
{
    // Combines many legal XML forms in one packet: a byte-order mark, an XML declaration, and
    // comments before and after the root. It also has single quotes, blanks around '=' and before
    // '>', hex and decimal character references, &apos;, an explicit end tag in place of '/>', and
    // attributes (required, LCID) that carry nothing for the data set.
    const QString xml =
        str("\xef\xbb\xbf<?xml version=\"1.0\" standalone=\"yes\"?>\n<!-- made by hand -->\n"
            "<DATAPACKET Version='2.0'>\n  <METADATA>\n    <FIELDS>\n"
            "      <FIELD attrname='S' fieldtype='string' WIDTH='20' required='true'></FIELD>\n"
            "      <FIELD attrname=\"N\" fieldtype=\"i4\"/>\n    </FIELDS>\n"
            "    <PARAMS LCID=\"2052\"/>\n  </METADATA>\n  <ROWDATA>\n"
            "    <ROW S = 'a&#x41;&#66;&apos;\n\tb' N=\"-7\" />\n"
            "    <ROW N=\"8\"></ROW>\n  </ROWDATA >\n</DATAPACKET>\n<!-- end -->\n");
    MemDataSet ds;
    QString error;
    ASSERT_TRUE(fromXmlPacket(xml, ds, &error)) << error.toStdString();
    ASSERT_EQ(ds.rowCount(), 2);
    EXPECT_EQ(ds.field(0).size, 20);
    EXPECT_EQ(ds.value(0, 0), "aAB'  b");  // literal line breaks and tabs read as spaces
    EXPECT_EQ(ds.value(0, 1), -7);
    // The second row has no S attribute, so S is NULL there.
    EXPECT_TRUE(ds.isNull(1, 0));
}

// A fixed value with more decimals than its field keeps the field's scale, rounded half away
// from zero, never shifted by a power of ten.
TEST(XmlPacketReading, FixedValuesTakeTheirFieldsScale)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        int decimals;
        const char* text;
        std::int64_t units;
    };
    // 1.005 at 2 decimals drops a 5, which rounds away from zero to 101 units. 0.0049999… rounds
    // to 0 and 0.005…01 to 1. 92233720368547758.0749 rounds down to exactly kMax units and -…0849
    // to kMin. +9223372036854775807.4 at scale 0 accepts the plus sign and rounds down to kMax.
    const Case cases[] = {
        {2, "1.005", 101},
        {2, "-1.005", -101},
        {2, "1.0049999", 100},
        {2, "0.999", 100},
        {2, "12.3", 1230},
        {2, "7", 700},
        {2, "-0.004", 0},
        {0, "2.5", 3},
        {0, "-2.5", -3},
        {0, ".5", 1},
        {4, "123456789012.34565", 1234567890123457},
        {2, "0.0049999999999999999999999", 0},
        {2, "0.0050000000000000000000001", 1},
        {18, "1.23456789012345678951", 1234567890123456790},
        {2, "92233720368547758.0749", kMax},
        {2, "-92233720368547758.0849", kMin},
        {0, "+9223372036854775807.4", kMax},
    };
    for (const Case& c : cases) {
        // The field has DECIMALS but no WIDTH, and the single row holds the case's text unchanged.
        const QString xml = str("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"F\" "
                                "fieldtype=\"fixed\" DECIMALS=\"") +
                            QString::number(c.decimals) +
                            str("\"/></FIELDS></METADATA><ROWDATA><ROW F=\"") + str(c.text) +
                            str("\"/></ROWDATA></DATAPACKET>");
        MemDataSet ds;
        QString error;
        ASSERT_TRUE(fromXmlPacket(xml, ds, &error)) << c.text << ": " << error.toStdString();
        const Decimal d = ds.value(0, 0).value<Decimal>();
        EXPECT_EQ(d.units(), c.units) << c.text;
        // The scale must be the field's own, not the count of decimals in the text.
        EXPECT_EQ(d.scale(), c.decimals) << c.text;
    }
}

TEST(XmlPacketReading, MissingRowDataMeansNoRows)
{
    MemDataSet ds;
    // The closing root tag follows METADATA directly, with no ROWDATA element at all.
    ASSERT_TRUE(fromXmlPacket(str(kFieldsXml) + u"</DATAPACKET>", ds));
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.rowCount(), 0);
}

// Sets the process's time zone for one test.
class TimeZoneScope {
public:
    // Saves TZ and whether it was set, then sets the zone. tzset makes the C library re-read TZ,
    // so local-time conversions in the test use the new zone.
    explicit TimeZoneScope(const char* zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores TZ exactly: a variable that was unset is removed rather than left empty, and tzset
    // runs again so later tests see the old zone.
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // Tells an unset TZ from one set to an empty string, which m_old alone cannot do because
    // qgetenv returns empty for both.
    bool m_had;
};

TEST(XmlPacketReading, WallClockInADaylightSavingGapStillLoads)
{
    // The row's wall-clock time falls in New York's spring-forward gap, so no instant has exactly
    // that local time.
    const TimeZoneScope zone("America/New_York");
    const QString xml =
        str("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"DT\" "
            "fieldtype=\"dateTime\"/></FIELDS></METADATA><ROWDATA>"
            "<ROW DT=\"20240310T02:30:00000\"/></ROWDATA></DATAPACKET>");
    MemDataSet ds;
    QString error;
    ASSERT_TRUE(fromXmlPacket(xml, ds, &error)) << error.toStdString();
    // The reader must still produce a valid date-time instead of refusing the packet.
    EXPECT_TRUE(ds.value(0, 0).toDateTime().isValid());
    MemDataSet back;
    // Writing that value to a binary packet and reading it back must also succeed.
    ASSERT_TRUE(fromBinaryPacket(toBinaryPacket(ds), back, &error)) << error.toStdString();
}

// Both readers build the same instants, also around daylight-saving changes and in zones that
// kept one offset for decades (Shanghai since 1991).
TEST(BinaryPacketReading, DateTimesMatchTheXmlReaderInEveryZone)
{
    // Times around clock changes, near the end of 1991, far from 1970 on both sides, and one
    // millisecond before local midnight ending 1969.
    const QDateTime walls[] = {
        QDateTime(QDate(1988, 4, 10), QTime(2, 30)),
        QDateTime(QDate(1988, 9, 11), QTime(1, 30)),
        QDateTime(QDate(1991, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2011, 2, 27), QTime(12, 0)),
        QDateTime(QDate(2024, 3, 10), QTime(2, 30)),
        QDateTime(QDate(2024, 11, 3), QTime(1, 30)),
        QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2100, 6, 1), QTime(8, 0, 0, 1)),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999)),
    };
    for (const char* zone : {"Asia/Shanghai", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        const TimeZoneScope scope(zone);
        MemDataSet ds;
        ds.addField(field("DT", FieldType::DateTime));
        for (const QDateTime& wall : walls)
            ds.appendRow({QDateTime(wall.date(), wall.time())});
        MemDataSet fromXml, fromBinary;
        ASSERT_TRUE(fromXmlPacket(toXmlPacket(ds), fromXml));
        ASSERT_TRUE(fromBinaryPacket(toBinaryPacket(ds), fromBinary));
        QString difference;
        // Both packets come from the same data set, so any mismatch is a difference between the
        // two readers.
        EXPECT_TRUE(fromXml.sameData(fromBinary, &difference)) << difference.toStdString();
        // Comparing milliseconds since the epoch checks the instants themselves, not only the
        // stored fields.
        for (int r = 0; r < fromBinary.rowCount(); ++r)
            EXPECT_EQ(fromBinary.value(r, 0).toDateTime().toMSecsSinceEpoch(),
                      fromXml.value(r, 0).toDateTime().toMSecsSinceEpoch())
                << r;
    }
}

// ---- XML reading: refused packets

struct BadXml {
    const char* name;
    QString xml;
};

std::vector<BadXml> badXmlPackets()
{
    // Wraps raw FIELD attributes in an otherwise complete packet with one empty ROW, so only the
    // field definition can be at fault.
    auto field = [](const char* attrs) -> QString {
        return str("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD ") + str(attrs) +
               str("/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW/></ROWDATA></DATAPACKET>");
    };
    // Builds one field F of the given type with DECIMALS=2 and one row whose F holds v, so only
    // the value can be at fault.
    auto value = [](const char* type, const char* v) -> QString {
        return str("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"F\" "
                   "fieldtype=\"") +
               str(type) +
               str("\" DECIMALS=\"2\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW F=\"") + str(v) +
               str("\"/></ROWDATA></DATAPACKET>");
    };
    // For the fixed cases, 92233720368547758.08 at 2 decimals needs 9223372036854775808 units, one
    // past kMax. …075 rounds up to .08 and overflows the same way, and -…085 rounds to -…09, one
    // below kMin. DECIMALS 19 exceeds the largest scale Decimal accepts.
    return {
        {"empty text", ""},
        {"not xml", "hello"},
        {"wrong root", "<PACKET/>"},
        {"no metadata", "<DATAPACKET Version=\"2.0\"></DATAPACKET>"},
        {"empty metadata", "<DATAPACKET><METADATA/></DATAPACKET>"},
        {"unclosed root", str(kFieldsXml) + u"<ROWDATA></ROWDATA>"},
        {"mismatched end tag", packetWithRows("<ROW></ROWX>")},
        {"text content", packetWithRows("hello")},
        {"cdata", packetWithRows("<![CDATA[x]]>")},
        {"unknown element", packetWithRows("<COL/>")},
        {"row with child", packetWithRows("<ROW><ROW/></ROW>")},
        {"trailing element", packetWithRows("") + u"<DATAPACKET/>"},
        {"trailing text", packetWithRows("") + u"x"},
        {"unknown attribute in row", packetWithRows("<ROW X=\"1\"/>")},
        {"duplicate attribute in row", packetWithRows("<ROW N=\"1\" N=\"1\"/>")},
        {"duplicate attribute in field", field("attrname=\"A\" attrname=\"B\" fieldtype=\"i4\"")},
        {"attributes not separated", packetWithRows("<ROW S=\"a\"N=\"1\"/>")},
        {"unquoted value", packetWithRows("<ROW N=1/>")},
        {"unterminated value", packetWithRows("<ROW N=\"1/>")},
        {"< in value", packetWithRows("<ROW S=\"a<b\"/>")},
        {"unknown entity", packetWithRows("<ROW S=\"&nbsp;\"/>")},
        {"unterminated entity", packetWithRows("<ROW S=\"&amp\"/>")},
        {"surrogate reference", packetWithRows("<ROW S=\"&#xD800;\"/>")},
        {"huge reference", packetWithRows("<ROW S=\"&#1114112;\"/>")},
        {"raw control character", packetWithRows("<ROW S=\"a\x01\"/>")},
        {"unterminated comment", packetWithRows("<!-- ")},
        {"unknown field type", field("attrname=\"F\" fieldtype=\"money\"")},
        {"blob without text subtype", field("attrname=\"F\" fieldtype=\"bin.hex\"")},
        {"field without name", field("fieldtype=\"i4\"")},
        {"field without type", field("attrname=\"F\"")},
        {"too many decimals", field("attrname=\"F\" fieldtype=\"fixed\" DECIMALS=\"19\"")},
        {"negative width", field("attrname=\"F\" fieldtype=\"string\" WIDTH=\"-1\"")},
        {"duplicate field", str("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"F\" "
                                "fieldtype=\"i4\"/><FIELD attrname=\"F\" fieldtype=\"i2\"/>"
                                "</FIELDS></METADATA></DATAPACKET>")},
        {"i2 out of range", value("i2", "40000")},
        {"i4 not a number", value("i4", "12a")},
        {"i8 empty", value("i8", "")},
        {"r8 not a number", value("r8", "1.2.3")},
        {"fixed with exponent", value("fixed", "1e3")},
        {"fixed overflow", value("fixed", "92233720368547758.08")},
        {"fixed rounded past the range", value("fixed", "92233720368547758.075")},
        {"fixed rounded past the range, negative", value("fixed", "-92233720368547758.085")},
        {"fixed with a letter among extra decimals", value("fixed", "1.005x")},
        {"fixed with two signs", value("fixed", "--1")},
        {"fixed sign only", value("fixed", "-")},
        {"fixed point only", value("fixed", ".")},
        {"fixed with blanks", value("fixed", " 1.5")},
        {"fixed with a comma", value("fixed", "1,5")},
        {"date not a day", value("date", "20240230")},
        {"date with dashes", value("date", "2024-02-03")},
        {"date-time without T", value("dateTime", "20240203 10:00:00000")},
        {"date-time bad hour", value("dateTime", "20240203T24:00:00000")},
        {"time too short", value("time", "10:00")},
        {"boolean word", value("boolean", "YES")},
    };
}

TEST(XmlPacketReading, RefusesMalformedPacketsAndLeavesTheDataSetEmpty)
{
    for (const auto& c : badXmlPackets()) {
        SCOPED_TRACE(c.name);
        // Starting from a filled data set shows that a refused packet clears it rather than
        // leaving old or partial content.
        MemDataSet ds = test::everyTypeSample();
        QString error;
        EXPECT_FALSE(fromXmlPacket(c.xml, ds, &error));
        EXPECT_EQ(ds.fieldCount(), 0);
        EXPECT_EQ(ds.rowCount(), 0);
        // Every message must contain at least one CJK ideograph in U+4E00..U+9FFF, so the reader's
        // errors are expected in Chinese text.
        EXPECT_TRUE(error.contains(QRegularExpression(u"[\u4e00-\u9fff]"_qs)))
            << error.toStdString();
    }
}

TEST(XmlPacketReading, EveryTruncationFails)
{
    const QString xml = toXmlPacket(test::everyTypeSample());
    // Every proper prefix, from the empty string up to one character short, must be refused and
    // leave no fields; n never reaches xml.size(), so the whole packet is not tried.
    for (qsizetype n = 0; n < xml.size(); ++n) {
        MemDataSet ds;
        ASSERT_FALSE(fromXmlPacket(xml.left(n), ds)) << n;
        ASSERT_EQ(ds.fieldCount(), 0) << n;
    }
}

// ---- binary reading: refused packets

template <class T>
void patch(QByteArray& bytes, qsizetype at, T v)
{
    // Writes v little-endian at byte offset at, overwriting sizeof(T) bytes in place; at +
    // sizeof(T) must stay within bytes.
    qToLittleEndian(v, bytes.data() + at);
}

// One string field S of size 5 and a row holding abc, small enough that every offset of its packet
// can be listed.
MemDataSet oneStringField()
{
    MemDataSet ds;
    ds.addField(field("S", FieldType::String, 5));
    ds.appendRow({"abc"});
    return ds;
}

// Offsets in the packet of oneStringField(): magic 0, field count 4, type 8, width 9, scale 13,
// name length 14, name 18, row count 19, NULL flags 23, text length 24, text 28..30.
TEST(BinaryPacketReading, RefusesLiesAndLeavesTheDataSetEmpty)
{
    const QByteArray good = toBinaryPacket(oneStringField());
    // The total is 4 magic + 4 field count + 1 type + 4 width + 1 scale + 4 name length + 1 name +
    // 4 row count + 1 NULL flags + 4 length + 3 text = 31.
    ASSERT_EQ(good.size(), 31);
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    // Each damage makes the packet state something false. The counts at 4 and 19 and the lengths
    // at 14 and 24 claim more than follows, and type byte 8 is unknown or does not fit the width.
    // Byte 23 sets a NULL flag for a field that does not exist. The scale case zeroes the low
    // width byte and writes 19 at offset 13.
    const Case cases[] = {
        {"bad magic", [](QByteArray& b) { b[3] = '2'; }},
        {"field count too big", [](QByteArray& b) { patch<quint32>(b, 4, 0xFFFFFFFF); }},
        {"unknown type", [](QByteArray& b) { b[8] = 99; }},
        {"width on a number", [](QByteArray& b) { b[8] = 3; }},
        {"scale too big", [](QByteArray& b) { b[8] = 6, b[9] = 0, b[13] = 19; }},
        {"name length too big", [](QByteArray& b) { patch<quint32>(b, 14, 0x7FFFFFFF); }},
        {"row count too big", [](QByteArray& b) { patch<quint32>(b, 19, 0xFFFFFFFF); }},
        {"unused NULL flag set", [](QByteArray& b) { b[23] = 2; }},
        {"text length too big", [](QByteArray& b) { patch<quint32>(b, 24, 4); }},
        {"trailing byte", [](QByteArray& b) { b.append('\0'); }},
        {"rows without fields",
         [](QByteArray& b) {
             // Magic, zero fields and a row count of 1: rows are claimed with no fields to hold
             // them.
             b = QByteArray("ZBP1", 4) + QByteArray(4, '\0') + QByteArray("\1\0\0\0", 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.damage(bytes);
        MemDataSet ds = test::everyTypeSample();
        QString error;
        EXPECT_FALSE(fromBinaryPacket(bytes, ds, &error));
        EXPECT_EQ(ds.fieldCount(), 0);
        // Unlike the XML test, only a non-empty message is required here.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(BinaryPacketReading, RefusesValuesOutOfTheirRange)
{
    struct Case {
        const char* name;
        FieldType type;
        QVariant value;
        QByteArray bytes;  // replaces the value
    };
    const Case cases[] = {
        {"time past midnight", FieldType::Time, QTime(1, 0), QByteArray("\x00\x5C\x26\x05", 4)},
        {"boolean 2", FieldType::Bool, true, QByteArray("\x02", 1)},
        {"date beyond QDate", FieldType::Date, QDate(2000, 1, 1), QByteArray(7, '\xFF') + '\x7F'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemDataSet ds;
        ds.addField(field("F", c.type));
        ds.appendRow({c.value});
        QByteArray bytes = toBinaryPacket(ds);
        // With one field and one row the value is the last thing in the packet, so overwriting the
        // final bytes replaces exactly the value and leaves everything before it intact.
        bytes.replace(bytes.size() - c.bytes.size(), c.bytes.size(), c.bytes);
        MemDataSet back;
        EXPECT_FALSE(fromBinaryPacket(bytes, back));
    }
}

TEST(BinaryPacketReading, EveryTruncationFails)
{
    const QByteArray bytes = toBinaryPacket(test::everyTypeSample());
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        MemDataSet ds;
        // Same prefix check as for XML, one byte at a time.
        ASSERT_FALSE(fromBinaryPacket(bytes.left(n), ds)) << n;
        ASSERT_EQ(ds.fieldCount(), 0) << n;
    }
}

TEST(BinaryPacketReading, SurvivesEveryFlippedByte)
{
    const QByteArray good = toBinaryPacket(test::everyTypeSample());
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray bytes = good;
        // Inverting one byte at a time, the reader may accept or refuse the result. It must not
        // crash, and a refusal must still leave no fields.
        bytes[i] = char(~bytes[i]);
        MemDataSet ds;
        if (!fromBinaryPacket(bytes, ds)) {
            ASSERT_EQ(ds.fieldCount(), 0) << i;
        }
    }
}

}  // namespace
