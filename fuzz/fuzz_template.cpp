// Arbitrary bytes as a template file. A file is refused with a message or read; whatever reads
// writes back to bytes that read to the same template and write to the same bytes again. Every
// expression and text of a template that reads is parsed and evaluated as a preview would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/report/datacontext.h"
#include "platform/report/expression.h"
#include "platform/report/templatexml.h"
#include "platform/report/texttemplate.h"

namespace {

using namespace zn::report;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void evaluate(DataContext& ctx, const QString& expression)
{
    Expression e = Expression::parse(expression);
    e.bind(ctx);
    const Value v = e.evaluate(ctx);
    require(!e.hasParseError() || v.isError());
}

void evaluateAll(const ReportTemplate& t)
{
    DataContext ctx;
    for (const Variable& v : t.variables)
        evaluate(ctx, v.expression);
    for (const Band& b : t.bands) {
        for (const QString& e : {b.visibleIf, b.filter, b.minRowCount, b.groupExpression})
            evaluate(ctx, e);
        for (const ReportObject& o : b.objects) {
            evaluate(ctx, objectBase(o).visibleIf);
            if (const auto* text = std::get_if<TextObject>(&o)) {
                TextTemplate tt(text->text);
                tt.bind(ctx);
                (void)tt.evaluate(ctx, ValueFormatter(text->format, text->hideZero));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto t = readTemplate(bytes, &error);
    if (!t) {
        require(!error.isEmpty());
        return 0;
    }
    const QByteArray once = writeTemplate(*t);
    const auto again = readTemplate(once, &error);
    require(again.has_value());
    require(*again == *t);
    require(writeTemplate(*again) == once);
    evaluateAll(*t);
    return 0;
}
