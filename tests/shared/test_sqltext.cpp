/*
 * Checks the helpers that turn client values into SQL literal text and parse numbers typed by a
 * user. Each case is computed when the table is built and is compared as plain text with the
 * literal the engine should receive. Parsing results go through parsed(), which turns a refusal
 * into the word "refused", so accepted and rejected input fit in the same expected-text column.
 */
#include <gtest/gtest.h>

#include <limits>
#include <QByteArray>
#include <QChar>
#include <QTime>

#include "shared/sqltext.h"

using zn::data::Decimal;

namespace {

// Decodes the source text as UTF-8, so the CJK and non-BMP cases reach the helpers as the intended
// characters.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// What ParseNumber makes of a text: the exact decimal, or "refused".
QString parsed(const char* text)
{
    // An empty result means the text was refused. Otherwise toString() gives the exact decimal
    // with the scale as typed, so " 12.50 " reads back as "12.50", not "12.5".
    const auto number = zn::sql::ParseNumber(u8(text));
    return number ? number->toString() : QStringLiteral("refused");
}

}  // namespace

// Every value a client puts into a statement: the literal the engine gets.
TEST(SqlText, Literals)
{
    using namespace zn::sql;
    const QDate day(2011, 2, 7);
    // The 250 milliseconds let the date-time case show that milliseconds are dropped from the
    // literal.
    const QDateTime moment(QDate(2011, 2, 27), QTime(9, 5, 3, 250));
    // NaN and infinity have no numeric literal, and the table expects both to become null.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        QString actual;
        const char* expected;
    };
    // The apostrophe is the only character escaped, by doubling it: a backslash stays literal, and
    // _ and % inside ContainsPattern stay wildcards. Decimal(v, s) reads as v / 10^s with the
    // scale kept, so Decimal(123400, 4) gives 12.3400 and int64 max at scale 2 gives
    // 92233720368547758.07. ParseNumber refuses 9223372036854775808, one past int64 max, and
    // refuses more than 18 decimals.
    const Case cases[] = {
        {"plain text", Quoted(u8("abc")), "'abc'"},
        {"apostrophes doubled", Quoted(u8("O'Brien's")), "'O''Brien''s'"},
        {"only apostrophes", Quoted(u8("''")), "''''''"},
        {"empty text", Quoted(QString()), "''"},
        {"CJK", Quoted(u8("送货单")), "'送货单'"},
        {"beyond the BMP", Quoted(u8("𠀀'😀")), "'𠀀''😀'"},
        {"backslash is no escape", Quoted(u8("a\\'b")), "'a\\''b'"},
        {"contains", ContainsPattern(u8("a'b")), "'%a''b%'"},
        {"contains nothing", ContainsPattern(QString()), "'%%'"},
        {"wildcards stay wildcards", ContainsPattern(u8("5_%")), "'%5_%%'"},
        {"in-list", QuotedList({u8("a"), u8("b'c"), u8("螺丝")}), "'a','b''c','螺丝'"},
        {"in-list of nothing", QuotedList({}), ""},
        {"in-list of an empty text", QuotedList({QString()}), "''"},
        {"date", DateLiteral(day), "'2011-02-07'"},
        {"date before 1000", DateLiteral(QDate(987, 6, 5)), "'0987-06-05'"},
        {"invalid date", DateLiteral(QDate()), "null"},
        {"date and time, no milliseconds", DateTimeLiteral(moment), "'2011-02-27 09:05:03'"},
        {"invalid date and time", DateTimeLiteral(QDateTime()), "null"},
        {"decimal keeps its scale", DecimalLiteral(Decimal(123400, 4)), "12.3400"},
        {"negative decimal below one", DecimalLiteral(Decimal(-5, 2)), "-0.05"},
        {"integral decimal", DecimalLiteral(Decimal(0, 0)), "0"},
        {"more digits than a double holds", DecimalLiteral(Decimal(1234567890123456789, 18)),
         "1.234567890123456789"},
        {"largest decimal", DecimalLiteral(Decimal(std::numeric_limits<std::int64_t>::max(), 2)),
         "92233720368547758.07"},
        {"smallest decimal", DecimalLiteral(Decimal(std::numeric_limits<std::int64_t>::min(), 0)),
         "-9223372036854775808"},
        {"no value", Literal(QVariant()), "null"},
        {"typed null", Literal(QVariant(QMetaType::fromType<int>())), "null"},
        {"text value", Literal(u8("it's")), "'it''s'"},
        {"empty text value", Literal(QString(u8(""))), "''"},
        {"int", Literal(-7), "-7"},
        {"unsigned", Literal(4000000000u), "4000000000"},
        {"64-bit", Literal(qlonglong(std::numeric_limits<qint64>::min())), "-9223372036854775808"},
        {"unsigned 64-bit", Literal(qulonglong(18446744073709551615ull)), "18446744073709551615"},
        {"double", Literal(1.5), "1.5"},
        {"double as typed", Literal(0.1), "0.1"},
        {"NaN", Literal(nan), "null"},
        {"infinity", Literal(-inf), "null"},
        {"true", Literal(true), "1"},
        {"false", Literal(false), "0"},
        {"date value", Literal(day), "'2011-02-07'"},
        {"invalid date value", Literal(QDate()), "null"},
        {"date-time value", Literal(moment), "'2011-02-27 09:05:03'"},
        {"time value", Literal(QTime(9, 5, 3)), "'09:05:03'"},
        {"decimal value", Literal(QVariant::fromValue(Decimal(123400, 4))), "12.3400"},
        {"a quote character", Literal(QChar(u'\'')), "''''"},
        {"bytes are text", Literal(QByteArray("1' or '1'='1")), "'1'' or ''1''=''1'"},
        {"number typed by a user", parsed(" 12.50 "), "12.50"},
        {"negative below one", parsed("-0.5"), "-0.5"},
        {"plus sign", parsed("+3"), "3"},
        {"no integer digits", parsed(".5"), "0.5"},
        {"trailing point", parsed("12."), "12"},
        {"tab and line break around", parsed("\t7\n"), "7"},
        {"thousands separator", parsed("1,000"), "refused"},
        {"exponent", parsed("1e3"), "refused"},
        {"empty", parsed(""), "refused"},
        {"blanks", parsed("  "), "refused"},
        {"letters", parsed("abc"), "refused"},
        {"two signs", parsed("--1"), "refused"},
        {"sign only", parsed("-"), "refused"},
        {"point only", parsed("."), "refused"},
        {"two points", parsed("1.2.3"), "refused"},
        {"blank inside", parsed("1 000"), "refused"},
        {"full-width digits", parsed("１２"), "refused"},
        {"comma as separator", parsed("0,5"), "refused"},
        {"beyond 64 bits", parsed("9223372036854775808"), "refused"},
        {"more than 18 decimals", parsed("0.1234567890123456789"), "refused"},
    };
    // toStdString lets gtest print both sides, and the streamed name identifies the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.toStdString(), c.expected) << c.name;
}
