/*
 * Tests the shared helpers: amounts written in Chinese financial capitals, rounding to a fixed
 * number of decimals for doubles and exact decimals, small text helpers, IP checks and host
 * resolution, MD5 hex digests, the error log file, INI access, and folder copying, listing and
 * deleting. Most helpers get a table of input and expected text, run in one loop that names the
 * failing input. Where a double and a Decimal overload both exist, the same table is run through
 * both, so they must agree. File tests work inside a QTemporaryDir, and the log and folder helpers
 * report failure by throwing VkError, whose text the tests compare.
 */
#include <gtest/gtest.h>

#include <limits>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

#include "shared/errorlog.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"
#include "shared/my_net.h"
#include "shared/my_wenbenculi.h"
#include "shared/vkerror.h"
#include "testsupport.h"

using zn::data::Decimal;
using zn::test::readFile;
using zn::test::writeFile;

// Readable failures for Qt strings.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Drops the final CRLF before splitting, so a file that ends in a line break gives no empty last
// element and the count equals the number of lines written.
QStringList logLines(const QString& path)
{
    QString text = QString::fromUtf8(readFile(path));
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

}  // namespace

// Each value is also converted to a Decimal at scale 3 and must read the same, so both overloads
// agree. Rounding is to the fen: 9.996 becomes 10.00 and reads as ten yuan, while -0.004 rounds to
// nothing and loses its sign. NaN yields empty text.
TEST(AmountInCapitals, Table)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "零元整"},
        {10, "壹拾元整"},
        {105, "壹佰零伍元整"},
        {1.05, "壹元零伍分整"},
        {0.5, "伍角整"},
        {10000, "壹万元整"},
        {100500, "壹拾万零伍佰元整"},
        {1010000, "壹佰零壹万元整"},
        {10000000, "壹仟万元整"},
        {100010000, "壹亿零壹万元整"},
        {-3, "负叁元整"},
        {9.996, "壹拾元整"},
        // halves of a fen go to the even fen
        {0.125, "壹角贰分整"},
        {0.375, "叁角捌分整"},
        // a value that rounds to no fen
        {0.004, "零元整"},
        {-0.004, "零元整"},
        {12345678.9, "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角整"},
        {1300000, "壹佰叁拾万元整"},
        {20300000, "贰仟零叁拾万元整"},
        {110000000, "壹亿壹仟万元整"},
        {100000001, "壹亿零壹元整"},
        {1000000000, "壹拾亿元整"},
        {1100000000, "壹拾壹亿元整"},
        {1000000500.5, "壹拾亿零伍佰元零伍角整"},
        // no units from ten billion yuan up
        {10000000001, "壹零壹元整"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountInCapitals(c.value), QString::fromUtf8(c.text)) << c.value;
        // The exact amount reads the same.
        const auto exact = Decimal::tryFromDouble(c.value, 3);
        ASSERT_TRUE(exact) << c.value;
        EXPECT_EQ(AmountInCapitals(*exact), QString::fromUtf8(c.text)) << c.value;
    }
    EXPECT_EQ(AmountInCapitals(std::numeric_limits<double>::quiet_NaN()), QString());
}

// Where "元", "万" and "亿" go, and how zeros between digits read; the same for both overloads.
TEST(AmountInCapitals, UnitsAndZerosOfEveryPlace)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1000000", "壹佰万元整"},
        {"100000000", "壹亿元整"},
        {"10000010", "壹仟万零壹拾元整"},
        {"1000000000.05", "壹拾亿元零伍分整"},
        {"1000.01", "壹仟元零壹分整"},
        {"2000300.4", "贰佰万零叁佰元零肆角整"},
        {"60000000.07", "陆仟万元零柒分整"},
        {"1100000", "壹佰壹拾万元整"},
        {"1010", "壹仟零壹拾元整"},
        {"100000", "壹拾万元整"},
        {"110000", "壹拾壹万元整"},
        {"5000000", "伍佰万元整"},
        {"30000000", "叁仟万元整"},
        {"1234567.89", "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分整"},
        {"200000000", "贰亿元整"},
        {"3000000000", "叁拾亿元整"},
        {"1001000000", "壹拾亿零壹佰万元整"},
        {"9999999999.99", "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整"},
        {"0.01", "壹分整"},
        {"0.1", "壹角整"},
        {"-100000000", "负壹亿元整"},
        {"-0.5", "负伍角整"},
    };
    for (const auto& [value, text] : cases) {
        const auto exact = Decimal::fromString(QString::fromLatin1(value));
        ASSERT_TRUE(exact) << value;
        EXPECT_EQ(AmountInCapitals(*exact), QString::fromUtf8(text)) << value;
        EXPECT_EQ(AmountInCapitals(QString::fromLatin1(value).toDouble()), QString::fromUtf8(text))
            << value;
    }
}

// Exact amounts round on all of their digits, halves of a fen to the even fen.
TEST(AmountInCapitals, ExactAmountsBeyondWhatADoubleHolds)
{
    struct Case {
        Decimal value;
        const char* text;
    };
    // Decimal(v, s) is v / 10^s. For example, {135, 3} is 13.5 fen and goes to the even 14, while
    // {1250001, 7} is just over 12.5 fen and goes to 13. {-5, 3} rounds to zero and is read
    // without a sign. The int64 extremes at scales 17 and 18 are about ±9.22 yuan and still round
    // to the fen.
    const Case cases[] = {
        {{125, 3}, "壹角贰分整"},
        {{135, 3}, "壹角肆分整"},
        {{-125, 3}, "负壹角贰分整"},
        {{1250001, 7}, "壹角叁分整"},
        {{1249999, 7}, "壹角贰分整"},
        {{995, 3}, "壹元整"},
        {{99995, 4}, "壹拾元整"},
        {{5, 3}, "零元整"},
        {{-5, 3}, "零元整"},
        {{15, 3}, "贰分整"},
        {{0, 0}, "零元整"},
        {{0, 18}, "零元整"},
        // 12345678.125 and a little more: a double holds only the half
        {{1234567812500000001, 11}, "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元壹角叁分整"},
        // 2^53 + 1 yuan; no units above ten billion
        {{9007199254740993, 0}, "玖零柒壹玖玖拾贰亿伍仟肆佰柒拾肆万零玖佰玖拾叁元整"},
        {{std::numeric_limits<std::int64_t>::min(), 18}, "负玖元贰角贰分整"},
        {{std::numeric_limits<std::int64_t>::max(), 17}, "玖拾贰元贰角叁分整"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountInCapitals(c.value), QString::fromUtf8(c.text))
            << c.value.toString().toStdString();
    }
}

// The absolute value of the digit is used, so -3 reads like 3. 10, -10 and INT_MIN give empty
// text.
TEST(DigitCapital, Table)
{
    const std::pair<int, const char*> cases[] = {{0, "零"},  {1, "壹"}, {5, "伍"}, {9, "玖"},
                                                 {-3, "叁"}, {10, ""},  {-10, ""}, {INT_MIN, ""}};
    for (const auto& [digit, text] : cases) {
        EXPECT_EQ(DigitCapital(digit), QString::fromUtf8(text)) << digit;
    }
}

// 2.675 and 1.005 are stored as doubles just below the half, yet they still round up, as the
// decimal text reads. Halves go away from zero (2.5 gives 3, -1.005 gives -1.01). A negative value
// that rounds to zero prints without a sign, and n of -1 behaves like 0.
TEST(FormatDecimals, RoundsAsTheUserReadsTheValue)
{
    struct Case {
        int n;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {2, 2.675, "2.68"},
        {2, 1.005, "1.01"},
        {2, -1.005, "-1.01"},
        {2, 99.995, "100.00"},
        {2, 1.234, "1.23"},
        {0, 0.5, "1"},
        {0, 2.5, "3"},
        {0, 0.4, "0"},
        {1, 0.05, "0.1"},
        {3, 0, "0.000"},
        {2, -0.001, "0.00"},
        {4, 0.00001, "0.0000"},
        {0, 123.4, "123"},
        {-1, 1.6, "2"},
        {2, 1e20, "100000000000000000000.00"},
        {4, 1234.5, "1234.5000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDecimals(c.n, c.value), QString::fromUtf8(c.text)) << c.n << " " << c.value;
    }
}

// Exact values round half away from zero on every digit they have, whatever their size.
TEST(FormatDecimals, ExactValues)
{
    struct Case {
        int n;
        Decimal value;
        const char* text;
    };
    // {2664999, 6} is 2.664999, which is below the half at the third decimal, so it stays 2.66.
    // {5, 18} is exactly half of the 17th decimal and goes up to ...01. An n larger than the scale
    // pads with zeros, as 20 decimals on 1.5 show.
    const Case cases[] = {
        {2, {2675, 3}, "2.68"},
        {2, {-2675, 3}, "-2.68"},
        {2, {2665, 3}, "2.67"},
        {2, {2664999, 6}, "2.66"},
        {0, {5, 1}, "1"},
        {0, {-5, 1}, "-1"},
        {0, {25, 1}, "3"},
        {0, {4, 1}, "0"},
        {2, {-4, 3}, "0.00"},
        {2, {-5, 3}, "-0.01"},
        {1, {9995, 2}, "100.0"},
        {3, {15, 1}, "1.500"},
        {4, {0, 0}, "0.0000"},
        {0, {0, 18}, "0"},
        {-1, {16, 1}, "2"},
        {2, {1, 18}, "0.00"},
        {17, {5, 18}, "0.00000000000000001"},
        {20, {15, 1}, "1.50000000000000000000"},
        {2, {9007199254740993, 0}, "9007199254740993.00"},
        {2, {123456789012345675, 3}, "123456789012345.68"},
        {0, {std::numeric_limits<std::int64_t>::max(), 0}, "9223372036854775807"},
        {2, {std::numeric_limits<std::int64_t>::min(), 0}, "-9223372036854775808.00"},
        {0, {std::numeric_limits<std::int64_t>::min(), 18}, "-9"},
        {18, {std::numeric_limits<std::int64_t>::min(), 18}, "-9.223372036854775808"},
        {17, {std::numeric_limits<std::int64_t>::max(), 18}, "9.22337203685477581"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDecimals(c.n, c.value), QString::fromUtf8(c.text))
            << c.n << " " << c.value.toString().toStdString();
    }
}

// Only one trailing empty piece is dropped: "a,b," has two parts while "," keeps one empty part.
// Inner and leading empties stay, empty text gives no parts, and an empty separator returns the
// whole text.
TEST(TextHelpers, SplitStr)
{
    const std::pair<QString, QStringList> cases[] = {
        {"", {}},          {"abc", {"abc"}},     {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}}, {"a,b,", {"a", "b"}}, {",", {""}},
    };
    for (const auto& [text, parts] : cases)
        EXPECT_EQ(SplitStr(text, ","), parts) << text.toStdString();
    EXPECT_EQ(SplitStr("a||b||", "||"), QStringList({"a", "b"}));
    EXPECT_EQ(SplitStr("a,b", ""), QStringList({"a,b"}));
}

// A count of zero or below gives empty text.
TEST(TextHelpers, RepeatAndChoose)
{
    EXPECT_EQ(RepeatStr("ab", 3), "ababab");
    EXPECT_EQ(RepeatStr("ab", 0), "");
    EXPECT_EQ(RepeatStr("ab", -2), "");
    EXPECT_EQ(IfThenStr(true, "y", "n"), "y");
    EXPECT_EQ(IfThenStr(false, "y", "n"), "n");
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
}

// Texts with three or five parts, letters, an empty part, a trailing dot or a leading blank are
// refused.
TEST(Network, IsIpAddress)
{
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.10", true}, {"300.1.1.1", true}, {"1.2.3", false},
        {"1.2.3.4.5", false},   {"a.b.c.d", false},  {"1.-1.2.3", false},
        {"1..2.3", false},      {"1.2.3.4.", false}, {"", false},
        {"-2.0.0.0", true},     {" 1.2.3.4", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(IsIpAddress(text), ok) << text;
}

// A name is resolved to its address, and a text that is already an address comes back unchanged.
// An unresolvable or empty name gives empty text. The localhost and .invalid cases depend on the
// machine's resolver.
TEST(Network, ResolveHostIp)
{
    EXPECT_EQ(ResolveHostIp("localhost"), "127.0.0.1");
    EXPECT_EQ(ResolveHostIp("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(ResolveHostIp("no-such-host.invalid"), "");
    EXPECT_EQ(ResolveHostIp(""), "");
}

// The digest comes back as 32 lower-case hex characters.
TEST(Md5Hex, Digests)
{
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("123"), "202cb962ac59075b964b07152d234b70");
    EXPECT_EQ(Md5Hex(QString::fromUtf8("管理员")), "b1dae9bc5cabbc13e4bee21af11cdb8d");
}

// An entry is two lines: the time with seconds followed by the error number, then the indented
// error text.
TEST(ErrorLog, EntryFormat)
{
    const QDateTime when(QDate(2011, 1, 26), QTime(14, 31, 5));
    EXPECT_EQ(ErrorLogEntry(when, "连接失败", 201101261431),
              QStringList({QString::fromUtf8("2011-01-26 14:31:05 错误号：201101261431"),
                           QString::fromUtf8("    错误内容：连接失败")}));
}

// A new log has no UTF-8 byte order mark and ends in CRLF. A line break inside the message starts
// a new, unindented line, so this entry spans three lines.
TEST(ErrorLog, NewFileHoldsOneEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Log.txt");
    WriteErrorLog("a\nb", path, 201101251618);
    const QByteArray bytes = readFile(path);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("b\r\n"));
    const QStringList lines = logLines(path);
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression head(
        QString::fromUtf8(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d 错误号：201101251618$)"));
    EXPECT_TRUE(head.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QString::fromUtf8("    错误内容：a"));
    EXPECT_EQ(lines[2], "b");
}

// The new entry goes on top, and only the first 100 old lines are kept below it, 102 in all. The
// old lines were written with LF alone and come back separated by CRLF.
TEST(ErrorLog, LongLogIsCutTo100LinesBelowTheNewEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Log.txt");
    ASSERT_TRUE(writeFile(path, numberedLines(150).join(u'\n').toUtf8()));
    WriteErrorLog("detail", path, 1);
    const QStringList lines = logLines(path);
    ASSERT_EQ(lines.size(), 102);
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(" 错误号：1")));
    EXPECT_EQ(lines[1], QString::fromUtf8("    错误内容：detail"));
    EXPECT_EQ(lines.mid(2), numberedLines(100));
}

// Two threads write 25 two-line entries each. 100 lines, with every even line a header and every
// odd line a body, show that no entry was split by the other writer. The total stays within the
// 100-line cut, so nothing is trimmed.
TEST(ErrorLog, ParallelWritersKeepEntriesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Log.txt");
    const auto writer = [&](const QString& name) {
        for (int i = 0; i < 25; ++i)
            WriteErrorLog(name, path, 7);
    };
    std::thread a(writer, QStringLiteral("A")), b(writer, QStringLiteral("B"));
    a.join();
    b.join();
    const QStringList lines = logLines(path);
    ASSERT_EQ(lines.size(), 100);
    for (int i = 0; i < lines.size(); i += 2) {
        EXPECT_TRUE(lines[i].endsWith(QString::fromUtf8("错误号：7")));
        EXPECT_TRUE(lines[i + 1].startsWith(QString::fromUtf8("    错误内容：")));
    }
}

// Giving a folder as the log path makes the write fail, which is reported as VkError.
TEST(ErrorLog, UnwritableFileThrows)
{
    QTemporaryDir dir;
    EXPECT_THROW(WriteErrorLog("x", dir.path(), 1), VkError);
}

// A missing key gives the default, and the first write creates the section. A true bool is stored
// as 1, and lines end in CRLF. Reads find keys and sections without regard to case, and writing to
// a folder path returns false.
TEST(IniAccess, ReadAndWriteThroughTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Set.Ini");
    EXPECT_EQ(ReadIniString("Ip", "Server", file, "def"), "def");
    EXPECT_TRUE(WriteIniString("Ip", "Server", "10.0.0.1", file));
    EXPECT_TRUE(WriteIniInteger("Port", "Server", 211, file));
    EXPECT_TRUE(WriteIniBool("Auto", "Server", true, file));
    EXPECT_EQ(readFile(file), "[Server]\r\nIp=10.0.0.1\r\nPort=211\r\nAuto=1\r\n");
    EXPECT_EQ(ReadIniString("ip", "server", file, ""), "10.0.0.1");
    EXPECT_EQ(ReadIniInteger("PORT", "Server", file, 0), 211);
    EXPECT_TRUE(ReadIniBool("auto", "Server", file, false));
    EXPECT_FALSE(WriteIniString("k", "s", "v", dir.path()));
}

// The value is trimmed, then split on commas; inner empty parts are kept and one trailing empty
// part is dropped, while blanks inside a part stay (" b"). Section S finds [s]. An empty value
// gives an empty list even when a default is given, while a missing key gives the default.
TEST(IniAccess, ReadIniStrArr)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Set.Ini");
    ASSERT_TRUE(writeFile(file, "[s]\nsame=a,b\nlist= x,,y, \nempty=\nspaced=a, b\n"));
    const QStringList def{"a", "b"};
    struct Case {
        const char* key;
        QStringList expected;
    };
    const Case cases[] = {
        {"missing", def}, {"same", def},           {"list", {"x", "", "y"}},
        {"empty", {}},    {"spaced", {"a", " b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadIniStrArr(c.key, "S", file, def), c.expected) << c.key;
    }
    EXPECT_EQ(ReadIniStrArr("empty", "s", file, {}), QStringList());
    EXPECT_EQ(ReadIniStrArr("missing", "s", file, {}), QStringList());
}

class Folders : public testing::Test {
protected:
    // src holds a top-level file, a file two folders down and an empty folder, so a copy can be
    // checked for depth and for empty folders.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        src = tmp.filePath("src");
        ASSERT_TRUE(QDir().mkpath(src + "/sub/deep"));
        ASSERT_TRUE(QDir().mkpath(src + "/empty"));
        ASSERT_TRUE(writeFile(src + "/a.txt", "A"));
        ASSERT_TRUE(writeFile(src + "/sub/deep/b.fr3", "B"));
    }
    QTemporaryDir tmp;
    QString src;
};

// Missing parents of the destination are created, a second copy replaces the file changed in
// between, and empty folders are copied too.
TEST_F(Folders, CopyFolderCopiesTheTreeAndReplacesFiles)
{
    const QString dst = tmp.filePath("out/nested/dst");
    ASSERT_TRUE(writeFile(tmp.filePath("stale"), "old"));
    CopyFolder(src, dst);
    ASSERT_TRUE(writeFile(dst + "/a.txt", "changed"));
    CopyFolder(src, dst);
    EXPECT_EQ(readFile(dst + "/a.txt"), "A");
    EXPECT_EQ(readFile(dst + "/sub/deep/b.fr3"), "B");
    EXPECT_TRUE(QDir(dst + "/empty").exists());
}

// The destination lies inside the source, yet the copy holds the tree without a nested copy/copy.
TEST_F(Folders, CopyFolderIntoItselfStopsAtTheDestination)
{
    const QString dst = src + "/copy";
    CopyFolder(src, dst);
    EXPECT_EQ(readFile(dst + "/sub/deep/b.fr3"), "B");
    EXPECT_FALSE(QDir(dst + "/copy").exists());
}

TEST_F(Folders, CopyFolderErrors)
{
    // Returns the VkError text, or empty text if nothing is thrown. A missing source and a
    // destination that is an existing file each give their own message.
    const auto message = [](const QString& from, const QString& to) {
        try {
            CopyFolder(from, to);
        } catch (const VkError& e) {
            return e.text();
        }
        return QString();
    };
    EXPECT_EQ(message(tmp.filePath("none"), tmp.filePath("x")),
              QString::fromUtf8("源文件夹不存在！"));
    ASSERT_TRUE(writeFile(tmp.filePath("file"), "f"));
    EXPECT_EQ(message(src, tmp.filePath("file")), QString::fromUtf8("创建目录失败！"));
}

// Appends to the list rather than replacing it, adding only the direct subfolders as full paths. A
// missing folder adds nothing.
TEST_F(Folders, ListSubFolders)
{
    QStringList list{"kept"};
    ListSubFolders(src + "/", list);
    EXPECT_EQ(list, QStringList({"kept", src + "/empty", src + "/sub"}));
    ListSubFolders(tmp.filePath("none"), list);
    EXPECT_EQ(list.size(), 3);
}

// The whole tree is removed. An empty path is refused with VkError instead of being taken as the
// working folder.
TEST_F(Folders, DeleteFolder)
{
    DeleteFolder(src);
    EXPECT_FALSE(QDir(src).exists());
    try {
        DeleteFolder("");
        ADD_FAILURE() << "an empty path must not delete the working folder";
    } catch (const VkError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("文件夹删除失败！"));
    }
}
