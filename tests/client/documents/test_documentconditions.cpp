// The list's condition text for combinations the window's own table does not set: several
// filters at once, a date node without a state box, and apostrophes in every quoted value.

#include <gtest/gtest.h>

#include "client/documents/documentconditions.h"

using namespace zn::client;

namespace {

using By = DocumentViewFilter::By;

// Builds a view filter from UTF-8 literals so Chinese names survive; code and set default to
// empty, so rows that filter by name alone stay short.
DocumentViewFilter view(By by, const char* name, const char* code = "", const char* set = "")
{
    return {by, QString::fromUtf8(name), QString::fromUtf8(code), QString::fromUtf8(set)};
}

// One table row: a label for SCOPED_TRACE, the conditions under test and the exact text expected,
// leading space and doubled spaces included.
struct Case {
    const char* name;
    DocumentConditions conditions;
    const char* expected;
};

// Turns every filter on at once, states, both views and a year with a month, so the expected text
// fixes the order in which the clauses are joined.
DocumentConditions everything()
{
    DocumentConditions c;
    c.audited = false;
    c.settled = true;
    c.voided = false;
    c.customer = view(By::CategoryTree, "", "A", "'A','A01'");
    c.handler = view(By::Name, "张三");
    c.year = 2024;
    c.month = 11;
    return c;
}

// Only the date; a month of 0 leaves the month out and gives the year-only clause, whose spacing
// differs from the year-and-month one.
DocumentConditions dateOnly(int year, int month)
{
    DocumentConditions c;
    c.year = year;
    c.month = month;
    return c;
}

// Only the two views, with every state left at its default, so no state clause appears.
DocumentConditions viewsOnly(DocumentViewFilter customer, DocumentViewFilter handler)
{
    DocumentConditions c;
    c.customer = std::move(customer);
    c.handler = std::move(handler);
    return c;
}

}  // namespace

TEST(DocumentConditions, Table)
{
    // Empty conditions give an empty string rather than a bare where; any single clause opens the
    // text with " where" and the rest follow joined by " and ".
    const Case cases[] = {
        {"nothing active", {}, ""},
        {"every filter with a month, in panel order", everything(),
         " where  (coalesce(sh, '')  = '') and  (yjq  = 1) and  (yx  = 1) and "
         "(wldwlbbh in('A','A01')) and (jsr = '张三') and "
         "(extract(year from ywrq) = 2024 and extract(month from ywrq) = 11)"},
        {"a year alone opens the where", dateOnly(2023, 0),
         " where (extract (year from ywrq) = 2023)"},
        {"a month alone opens the where", dateOnly(2023, 12),
         " where (extract(year from ywrq) = 2023 and extract(month from ywrq) = 12)"},
        {"both views by category alone",
         viewsOnly(view(By::Category, "ignored", "K1"), view(By::Category, "", "E2")),
         " where (wldwlbbh = 'K1') and (yglbbh = 'E2')"},
        {"apostrophes doubled in names and codes",
         viewsOnly(view(By::Name, "O'Brien's"), view(By::Category, "", "E'1")),
         " where (khmc = 'O''Brien''s') and (yglbbh = 'E''1')"},
        {"the category set goes in as the dialog quoted it",
         viewsOnly({}, view(By::CategoryTree, "", "E", "'E','E''x'")),
         " where (yglbbh in('E','E''x'))"},
        {"a view that is off adds nothing whatever it holds",
         viewsOnly(view(By::Off, "x", "y", "'z'"), {}), ""},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ goes on after a mismatch, so the trace names each failing row while all rows
        // still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SqlTiaoJian(c.conditions), QString::fromUtf8(c.expected));
    }
}
