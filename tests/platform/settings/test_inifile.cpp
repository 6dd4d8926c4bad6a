/*
 * Tests of IniFile reading, writing and saving, run on parsed byte strings and on real files in a
 * temporary folder. Reading matches section and key names without regard to case, keeps the first
 * of repeated keys and headers, and trims values. Writing changes only the affected lines, emits
 * CRLF everywhere and keeps all other bytes. parseInteger accepts decimal and `$`/`0x` hex within
 * 32 bits.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/settings/inifile.h"
#include "testsupport.h"

using zn::settings::IniFile;

namespace {

// An IniFile with no path, filled from the given bytes; it can be read and written but not saved.
IniFile parsed(const QByteArray& bytes)
{
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

// Holds a BOM, a comment, a key before any header, a padded header, a key repeated in another
// case, a commented-out key and a second header spelled MAIN.
const QByteArray kSample =
    "\xEF\xBB\xBF; settings\n"
    "orphan=before any section\n"
    "  [ Main ]  \n"
    "Port = 211 \n"
    "port=999\n"
    "Name=  服务器 A  \n"
    "Flag=2\n"
    "; Hidden=1\n"
    "[other]\n"
    "Key=x\n"
    "[MAIN]\n"
    "Extra=dup section\n";

}  // namespace

TEST(IniFileRead, LookupRules)
{
    const IniFile ini = parsed(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"main", "PORT", "211"},       // names ignore case, first key wins
        {"Main", "name", "服务器 A"},  // value trimmed, inner blank kept
        {"MAIN", "Extra", "def"},      // a repeated section is not read
        {"Main", "Hidden", "def"},     // comment
        {"", "orphan", "def"},         // no key before the first header
        {"Other", "key", "x"},        {"Missing", "Key", "def"}, {"Main", "Missing", "def"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.readString(c.section, c.key, "def"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
    // Sections keep the spelling of their first header, and the repeated MAIN is not listed. The
    // second "port" and the commented "Hidden" are not keys.
    EXPECT_EQ(ini.sections(), QStringList({"Main", "other"}));
    EXPECT_EQ(ini.keys("main"), QStringList({"Port", "Name", "Flag"}));
}

// Hex reads 32 bits and wraps to signed: "$FFFFFFFF" gives -1, and "$100000000" is refused.
// Decimal must fit int32. Leading spaces are refused, so trimming is the reader's job.
TEST(IniFileRead, IntegerRule)
{
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$1F", -31},
        {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {" 1", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniFile::parseInteger(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(IniFileRead, IntegerAndBoolFallBackToDefault)
{
    const IniFile ini = parsed("[s]\nn= 42 \nbad=4x\nzero=0\nneg=-1\nword=yes\n");
    // The value " 42 " is trimmed on read, so it parses even though parseInteger refuses blanks.
    EXPECT_EQ(ini.readInteger("S", "N", 7), 42);
    EXPECT_EQ(ini.readInteger("s", "bad", 7), 7);
    EXPECT_EQ(ini.readInteger("s", "none", 7), 7);
    // readBool takes 0 as false and any other integer as true. A non-integer such as "yes" returns
    // the default, as the last two lines show.
    EXPECT_FALSE(ini.readBool("s", "zero", true));
    EXPECT_TRUE(ini.readBool("s", "neg", false));
    EXPECT_TRUE(ini.readBool("s", "word", true));
    EXPECT_FALSE(ini.readBool("s", "word", false));
}

// A BOM alone writes nothing back. A lone newline returns as CRLF, and a missing final newline is
// added.
TEST(IniFileRead, EmptyInputs)
{
    EXPECT_TRUE(parsed("").toBytes().isEmpty());
    EXPECT_TRUE(parsed("\xEF\xBB\xBF").toBytes().isEmpty());
    EXPECT_EQ(parsed("\n").toBytes(), "\r\n");
    EXPECT_EQ(parsed("[a]").toBytes(), "[a]\r\n");
}

TEST(IniFileWrite, KeepsOtherLinesByteForByte)
{
    IniFile ini = parsed(
        "; comment \xFF\xFE kept\n"
        "[Main]\r\n"
        "  Port =  1\n"
        "Odd line without equals\n"
        "Name=a\n"
        "\n"
        "\n"
        "[Tail]\n"
        "k=v");
    ini.writeInteger("MAIN", "port", 211);     // replaced in place, file's key spelling
    ini.writeString("main", "New", " text ");  // end of section, before the blank lines
    ini.writeBool("Fresh", "On", true);        // new section at the end
    EXPECT_EQ(ini.toBytes(),
              "; comment \xFF\xFE kept\r\n"
              "[Main]\r\n"
              "Port=211\r\n"
              "Odd line without equals\r\n"
              "Name=a\r\n"
              "New= text \r\n"
              "\r\n"
              "\r\n"
              "[Tail]\r\n"
              "k=v\r\n"
              "[Fresh]\r\n"
              "On=1\r\n");
    // The value is written with its spaces but read back trimmed.
    EXPECT_EQ(ini.readString("main", "new", ""), "text");
}

// Each CR and LF in a value becomes a space, so "\r\n" turns into two spaces and the text cannot
// start a new section or key.
TEST(IniFileWrite, ValueNeverSpansLines)
{
    IniFile ini;
    ini.writeString("s", "k", "a\r\n[x]\ny=1");
    EXPECT_EQ(ini.toBytes(), "[s]\r\nk=a  [x] y=1\r\n");
    EXPECT_FALSE(ini.hasSection("x"));
}

// deleteKey removes every case variant of the key ("k" and "K"). eraseSection removes both [a] and
// [A]. Missing names change nothing.
TEST(IniFileWrite, EraseAndDelete)
{
    IniFile ini = parsed("[a]\nk=1\nK=2\nj=3\n[b]\nk=4\n[A]\nk=5\n");
    ini.deleteKey("A", "k");
    EXPECT_EQ(ini.keys("a"), QStringList({"j"}));
    ini.eraseSection("a");
    EXPECT_FALSE(ini.hasSection("A"));
    EXPECT_EQ(ini.toBytes(), "[b]\r\nk=4\r\n");
    ini.deleteKey("missing", "k");
    ini.eraseSection("missing");
    EXPECT_TRUE(ini.hasKey("B", "K"));
}

// save creates the missing set/sub folders; the reload then matches names without regard to case.
TEST(IniFileFile, SaveAndReload)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("set/sub/Set.Ini");
    IniFile ini(path);
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("s", "k", "def"), "def");
    ini.writeString("FrmZuCuangKou", "DataPort", "211");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(zn::test::readFile(path), "[FrmZuCuangKou]\r\nDataPort=211\r\n");

    const IniFile back(path);
    EXPECT_TRUE(back.exists());
    EXPECT_EQ(back.readInteger("frmzucuangkou", "dataport", 0), 211);
}

// Saving fails when a folder sits at the path, and also when no path was given.
TEST(IniFileFile, SaveFailsOnAFolderInTheWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniFile ini(dir.path());
    ini.writeString("s", "k", "v");
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(IniFile().save());
}
