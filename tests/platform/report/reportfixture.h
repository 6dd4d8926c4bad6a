/*
 * Shared test data for report expressions. NoteFixture builds three in-memory data sets, registers
 * them in one DataContext, and sets a variable and the page, total-pages, date and line built-ins
 * that tests read back. The header set is addressed through captions mapped to its field names.
 * Two helpers turn UTF-8 literals into QString and decimal QVariant values for building rows and
 * expected results.
 */
#pragma once

#include <ostream>
#include <QDate>
#include <QHash>
#include <QString>

#include "platform/dataset/memdataset.h"
#include "platform/report/datacontext.h"

// Readable failures: GoogleTest shows a QString as its text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace zn::report::test {

// Test sources hold non-ASCII literals, so they are decoded as UTF-8 explicitly.
inline QString str(const char* s)
{
    return QString::fromUtf8(s);
}

inline QVariant dec(const char* text)
{
    // Callers pass only literals that parse, because the result of fromString is dereferenced
    // unchecked; the decimal keeps the literal's scale, so "1234.50" stays at two places.
    return QVariant::fromValue(*zn::data::Decimal::fromString(str(text)));
}

// A delivery note: one header row and four lines (one amount NULL), addressed by captions.
struct NoteFixture {
    zn::data::MemDataSet header;
    zn::data::MemDataSet lines;
    zn::data::MemDataSet empty;
    // Declared after the data sets it points to, so those members are destroyed after the context
    // that holds their addresses.
    DataContext ctx;
    // Indices returned by addDataSet, -1 until the constructor runs; tests pass lineSet to setRow
    // and accumulateRows.
    int headerSet = -1;
    int lineSet = -1;

    // Values are chosen to be worked by hand. The lines' amounts are 10.50 + 1.25 + NULL + 100.00,
    // which totals 111.75. The header remark is NULL, and the discount is the double 0.1.
    NoteFixture()
    {
        using zn::data::FieldDef;
        using zn::data::FieldType;
        header.addField(FieldDef{str("DJBH"), FieldType::String, 20, 0, {}});
        header.addField(FieldDef{str("YWRQ"), FieldType::Date, 0, 0, {}});
        header.addField(FieldDef{str("YSJE"), FieldType::Decimal, 0, 2, {}});
        header.addField(FieldDef{str("BZ"), FieldType::String, 50, 0, {}});
        header.addField(FieldDef{str("ZK"), FieldType::Double, 0, 0, {}});
        header.appendRow({str("SHD-0001"), QDate(2024, 3, 5), dec("1234.50"), QVariant(), 0.1});

        lines.addField(FieldDef{str("品名"), FieldType::String, 20, 0, {}});
        lines.addField(FieldDef{str("数量"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("金额"), FieldType::Decimal, 0, 2, {}});
        lines.appendRow({str("螺丝"), 3, dec("10.50")});
        lines.appendRow({str("垫片"), 1, dec("1.25")});
        lines.appendRow({str("扳手"), 2, QVariant()});
        lines.appendRow({str("钳子"), 4, dec("100.00")});

        empty.addField(FieldDef{str("金额"), FieldType::Decimal, 0, 2, {}});

        // Only the header needs aliases; the lines' fields are already named by their captions,
        // and the empty set has a field but no rows.
        const QHash<QString, QString> aliases = {{str("单据编号"), str("DJBH")},
                                                 {str("业务日期"), str("YWRQ")},
                                                 {str("应收金额"), str("YSJE")},
                                                 {str("备注"), str("BZ")},
                                                 {str("折扣"), str("ZK")}};
        headerSet = ctx.addDataSet(str("主表"), &header, aliases);
        lineSet = ctx.addDataSet(str("从表"), &lines);
        ctx.addDataSet(str("空表"), &empty);
        // Read back directly by tests: the variable plus 1 gives 16, and [Page] & '/' &
        // [TotalPages] gives "2/7".
        ctx.setVariable(str("最少条目数"), Value::integer(15));
        ctx.setBuiltin(Builtin::Page, Value::integer(2));
        ctx.setBuiltin(Builtin::TotalPages, Value::integer(7));
        ctx.setBuiltin(Builtin::Date, Value::date(QDate(2024, 12, 31)));
        ctx.setBuiltin(Builtin::Line, Value::integer(4));
    }
};

}  // namespace zn::report::test
