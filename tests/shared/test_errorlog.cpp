/*
 * Checks the error-log helpers. LogSafeText blanks 32-hex-digit password digests and cuts long
 * text to kLogTextLimit, adding a marker with the original length. ErrorLogLines lays out one log
 * entry, and ErrorLogBytes turns its lines into bytes. Each case names itself with SCOPED_TRACE,
 * so a failure shows which input broke.
 */
#include <gtest/gtest.h>

#include <QString>

#include "shared/errorlog.h"

// Readable failures for Qt strings.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A 32-character hexadecimal value, used only for the shape of a digest.
const QString kDigest = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");

TEST(LogSafeText, BlanksPasswordDigests)
{
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"plain text stays", QStringLiteral("连接失败"), QStringLiteral("连接失败")},
        {"empty text", QString(), QString()},
        {"quoted digest", u"update ygzl set mm = '" + kDigest + u"' where ID = 3",
         QStringLiteral("update ygzl set mm = '********' where ID = 3")},
        {"upper-case digest", u"mm='" + kDigest.toUpper() + u"'", QStringLiteral("mm='********'")},
        {"double-quoted digest", u"[\"a\",\"" + kDigest + u"\"]",
         QStringLiteral("[\"a\",\"********\"]")},
        {"bare digest after mm", u"set mm=" + kDigest + u" where",
         QStringLiteral("set mm=******** where")},
        {"bare digest after MM =", u"set MM =  " + kDigest.toUpper(),
         QStringLiteral("set MM =  ********")},
        {"two digests", u"mm = '" + kDigest + u"' or oldmm = '" + kDigest + u"'",
         QStringLiteral("mm = '********' or oldmm = '********'")},
        {"31 digits are no digest", u"'" + kDigest.left(31) + u"'", u"'" + kDigest.left(31) + u"'"},
        {"33 digits are no digest", u"'" + kDigest + u"0'", u"'" + kDigest + u"0'"},
        {"33 bare digits after mm", u"mm = " + kDigest + u"0", u"mm = " + kDigest + u"0"},
        {"text of the limit stays whole", QString(kLogTextLimit, u'x'),
         QString(kLogTextLimit, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A digest is blanked to eight asterisks when it is in single or double quotes, in either
        // letter case, or when it stands bare after mm followed by =. Exactly 32 digits count, so
        // 31 or 33 stay as they are, and text of exactly the limit is not cut.
        EXPECT_EQ(LogSafeText(c.text), c.expected);
    }
}

TEST(LogSafeText, LongTextIsCutWithoutLeavingADigest)
{
    const QString blanked = u"mm = '" + kDigest + u"' ";
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"10 KB statement", u"select " + QString(10 * 1024 - 7, u'a')},
        {"digest across the cut",
         QString(kLogTextLimit - 10, u'x') + u"'" + kDigest + u"'" + QString(9000, u'y')},
        // Blanking shortens the text before the cut; the half digest beyond must not move in.
        {"half digest past the cut after blanked ones",
         blanked.repeated(20) + QString(kLogTextLimit + 50 - blanked.size() * 20, u'z') + u"'" +
             kDigest + u"'"},
        {"surrogate pair at the cut", QString(kLogTextLimit - 1, u'x') +
                                          QString::fromUtf8("\xF0\x9F\x98\x80") +
                                          QString(100, u'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString safe = LogSafeText(c.text);
        // The marker reports the original length in characters.
        const QString marker = u"…（已截断，原文共" + QString::number(c.text.size()) + u"字符）";
        EXPECT_TRUE(safe.endsWith(marker)) << safe.right(40).toStdString();
        EXPECT_LE(safe.size(), kLogTextLimit + marker.size());
        // No part of the digest's start may survive, whether the cut splits it or earlier blanking
        // shortened the text and pulled it under the limit.
        EXPECT_FALSE(safe.contains(kDigest.left(8)));
        // A cut that falls inside a surrogate pair must not leave half of the pair.
        EXPECT_TRUE(safe.isValidUtf16());
    }
    const QString statement = cases[0].text;
    // Worked case: 7 + 10233 = 10240 characters, cut to exactly kLogTextLimit and followed by the
    // marker.
    EXPECT_EQ(LogSafeText(statement),
              statement.left(kLogTextLimit) + u"…（已截断，原文共10240字符）");
}

TEST(ErrorLogLines, EveryLineBreakStartsALine)
{
    const QDateTime when(QDate(2011, 1, 26), QTime(14, 31, 5));
    // The header carries the time as yyyy-MM-dd HH:mm:ss plus the error number. CR LF, a lone CR
    // and a lone LF each start a new line, and only the first text line gets the indented label.
    EXPECT_EQ(ErrorLogLines(when, QStringLiteral("a\r\nb\rc\nd"), 5),
              QStringList({QStringLiteral("2011-01-26 14:31:05 错误号：5"),
                           QStringLiteral("    错误内容：a"), QStringLiteral("b"),
                           QStringLiteral("c"), QStringLiteral("d")}));
    // Each line, the last one included, ends with CR LF.
    EXPECT_EQ(ErrorLogBytes({QStringLiteral("a"), QStringLiteral("错")}),
              QByteArray("a\r\n\xE9\x94\x99\r\n"));
}

}  // namespace
