/*
 * Tests the decimal number patterns and the value formatter with table-driven cases. Each row
 * builds a NumberFormat or a ValueFormatter, formats one value and compares the result with the
 * expected text, and SCOPED_TRACE labels any failing row. The pattern rows cover grouping,
 * required and optional digits, percent, literal text that is quoted or escaped, and separate
 * sections for negative and zero values. The formatter rows add hidden zeros, text that parses as
 * a number or an ISO date, NULL, error values and the defaults used when there is no format.
 */
#include <gtest/gtest.h>

#include "platform/report/valueformat.h"
#include "reportfixture.h"

using namespace zn::report;

namespace {

// Converts a UTF-8 literal to QString, so the Chinese patterns and expected texts compare as text.
QString str(const char* s)
{
    return QString::fromUtf8(s);
}

// Dereferences the parsed optional without a check, so every literal passed here must be valid
// decimal text.
Decimal dec(const char* text)
{
    return *Decimal::fromString(str(text));
}

// One row: the pattern, the input decimal written as text, and the expected output.
struct NumberCase {
    const char* pattern;
    const char* value;
    const char* expected;
};

// Rounding is half away from zero, at the pattern's last decimal.
TEST(NumberFormat, Patterns)
{
    // Some traces. "999.995" rounds up and carries into a new group, giving "1,000.00". "-0.004"
    // rounds to zero and prints without a minus sign. "0%" multiplies by 100 first, so 0.125
    // becomes 12.5 and rounds to 13. With "#.##" zero prints nothing, because no digit is
    // required. In "0.00;-0.00;" the zero section is empty, and 0.001 rounds to zero first, so it
    // prints empty. An empty pattern keeps the decimal's own trailing zeros.
    const NumberCase cases[] = {
        {"#,##0.00", "12.345", "12.35"},
        {"#,##0.00", "-12.345", "-12.35"},
        {"#,##0.00", "1234567.5", "1,234,567.50"},
        {"#,##0.00", "999.995", "1,000.00"},
        {"#,##0.00", "0", "0.00"},
        {"#,##0.00", "0.005", "0.01"},
        {"#,##0.00", "-0.004", "0.00"},  // no negative zero
        {"#,##0", "-1234.5", "-1,235"},
        {"0.00", "1234.5", "1234.50"},
        {"0.##", "1.5", "1.5"},
        {"0.##", "2.000", "2"},
        {"0.0#", "2.005", "2.01"},
        {"#.##", "0", ""},
        {"#.##", "0.5", ".5"},
        {"000", "7", "007"},
        {"0", "2.5", "3"},
        {"0", "-2.5", "-3"},
        {"0%", "0.125", "13%"},
        {"0.0%", "-0.0004", "0.0%"},
        {"¥#,##0.00", "1234", "¥1,234.00"},
        {"#,##0.00 元", "5", "5.00 元"},
        {"'#'0", "5", "#5"},
        {"\\#0", "5", "#5"},
        {"#,##0.00;(#,##0.00)", "-5", "(5.00)"},
        {"#,##0.00;(#,##0.00)", "5", "5.00"},
        {"0.00;-0.00;'零'", "0", "零"},
        {"0.00;-0.00;", "0.001", ""},
        {"0.00;-0.00;'零'", "-0.5", "-0.50"},
        {"", "12.3450", "12.3450"},
        {"0.00", "-9223372036854775.808", "-9223372036854775.81"},
    };
    // The trace carries the pattern and the value, so a failing row can be identified.
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.value);
        EXPECT_EQ(NumberFormat(str(c.pattern)).format(dec(c.value)), str(c.expected));
    }
}

// One row: a name for the trace, the display format, whether zero is hidden, the value, and the
// expected text.
struct FormatterCase {
    const char* name;
    DisplayFormat format;
    bool hideZero;
    Value value;
    const char* expected;
};

TEST(ValueFormatter, NumbersDatesAndHiddenZeros)
{
    using K = DisplayFormat::Kind;
    const DisplayFormat money{K::Number, str("#,##0.00")};
    const DisplayFormat day{K::Date, str("yyyy-MM-dd")};
    // Has seconds. An "hh:mm" pattern drops them, and the plain date-time row with no format keeps
    // them.
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 30, 15));
    // Hiding zero looks at the rounded value: 0.004 under money rounds to 0.00 and is hidden,
    // while 0.005 becomes 0.01 and shows. Hiding applies to numbers even without a format, but
    // never to the string "0". Numeric text with surrounding spaces is parsed and formatted. A
    // number under a date format stays plain. The "dddd" weekday name is expected in Chinese.
    // Error text is shown as it is.
    const FormatterCase cases[] = {
        {"number", money, false, Value::number(dec("12.345")), "12.35"},
        {"zero shown", money, false, Value::number(dec("0")), "0.00"},
        {"zero hidden", money, true, Value::number(dec("0")), ""},
        {"rounds to zero hidden", money, true, Value::number(dec("0.004")), ""},
        {"small not hidden", money, true, Value::number(dec("0.005")), "0.01"},
        {"zero hidden without a format", {}, true, Value::number(dec("0.00")), ""},
        {"zero text not hidden", {}, true, Value::string(str("0")), "0"},
        {"numeric text formatted", money, false, Value::string(str(" 1234.5 ")), "1,234.50"},
        {"other text as it is", money, false, Value::string(str("无")), "无"},
        {"NULL empty", money, false, Value(), ""},
        {"plain number", {}, false, Value::number(dec("12.50")), "12.50"},
        {"date", day, false, Value::date(QDate(2024, 3, 5)), "2024-03-05"},
        {"chinese date",
         {K::Date, str("yyyy年M月d日")},
         false,
         Value::date(QDate(2024, 3, 5)),
         "2024年3月5日"},
        {"date and time",
         {K::Date, str("yyyy-MM-dd hh:mm")},
         false,
         Value::dateTime(noon),
         "2024-03-05 12:30"},
        {"weekday", {K::Date, str("dddd")}, false, Value::date(QDate(2024, 3, 5)), "星期二"},
        {"time", {K::Date, str("hh:mm")}, false, Value::time(QTime(8, 5)), "08:05"},
        {"ISO text as a date", day, false, Value::string(str("2024-03-05T10:00:00")), "2024-03-05"},
        {"number under a date format", day, false, Value::number(dec("5")), "5"},
        {"plain date", {}, false, Value::date(QDate(2024, 3, 5)), "2024-03-05"},
        {"plain date time", {}, false, Value::dateTime(noon), "2024-03-05 12:30:15"},
        {"error text", money, false, Value::error(str("除数为零")), "除数为零"},
    };
    for (const FormatterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new formatter is built for each row from its format and hide flag.
        EXPECT_EQ(ValueFormatter(c.format, c.hideZero).text(c.value), str(c.expected));
    }
}

}  // namespace
