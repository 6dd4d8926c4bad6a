// The report engine on a 1,000-row reconciliation list: laid out and written to PDF (target
// under 1 s), and laid out with its first page painted as the preview shows it at 100 % (target
// under 100 ms).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/dataset/memdataset.h"
#include "platform/report/layout.h"
#include "platform/report/painter.h"
#include "platform/report/pdfexport.h"
#include "platform/report/templatexml.h"

using namespace zn::report;
using zn::data::Decimal;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Rows in the main data set, giving several pages.
constexpr int kRows = 1000;

// The list of the golden-file test, with more rows.
ReportTemplate reconciliationTemplate()
{
    // The fixture is found relative to this source file through __FILE__, not relative to the
    // working directory.
    const QString path =
        QFileInfo(QString::fromUtf8(__FILE__))
            .dir()
            .filePath(QStringLiteral("../tests/platform/report/fixtures/reconciliation.fr3"));
    // A template that does not load gives a default ReportTemplate.
    return loadTemplateFile(path).value_or(ReportTemplate{});
}

// Owns both data sets; layout() passes their addresses to a DataContext, so a Rows object must
// outlive each layout.
struct Rows {
    MemDataSet rows, conditions;

    Rows()
    {
        rows.addField(FieldDef{QStringLiteral("单据编号"), FieldType::String, 20, 0, {}});
        rows.addField(FieldDef{QStringLiteral("业务日期"), FieldType::Date, 0, 0, {}});
        rows.addField(FieldDef{QStringLiteral("客户名称"), FieldType::String, 40, 0, {}});
        rows.addField(FieldDef{QStringLiteral("应收金额"), FieldType::Decimal, 0, 2, {}});
        rows.addField(FieldDef{QStringLiteral("已收金额"), FieldType::Decimal, 0, 2, {}});
        for (int i = 0; i < kRows; ++i) {
            // For i = 1 the due amount is Decimal(12919, 2); the modulo keeps the first argument
            // between 5000 and 254999.
            const Decimal due(5000 + (qint64(i) * 7919) % 250000, 2);
            // Numbers are i + 1 padded to five digits; the customer suffix is i / 50 padded to
            // two, giving 20 customers of 50 rows; every third row is fully received, the rest
            // show 0.
            rows.appendRow({QStringLiteral("SHD-2024%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                            QDate(2024, 1, 1).addDays(i % 300),
                            QStringLiteral("客户%1").arg(i / 50, 2, 10, QLatin1Char('0')),
                            QVariant::fromValue(due),
                            QVariant::fromValue(i % 3 == 0 ? due : Decimal(0, 2))});
        }
        conditions.addField(FieldDef{QStringLiteral("起始日期"), FieldType::Date, 0, 0, {}});
        conditions.addField(FieldDef{QStringLiteral("终止日期"), FieldType::Date, 0, 0, {}});
        // A single conditions row covering the whole year of the rows' dates.
        conditions.appendRow({QDate(2024, 1, 1), QDate(2024, 12, 31)});
    }

    // Registers both sets under these names, then lays out t against them.
    Document layout(const ReportTemplate& t) const
    {
        DataContext ctx;
        ctx.addDataSet(QStringLiteral("主表"), &rows);
        ctx.addDataSet(QStringLiteral("统计条件"), &conditions);
        return LayoutReport(t, ctx);
    }
};

void BM_ReconciliationToPdf(benchmark::State& state)
{
    const ReportTemplate t = reconciliationTemplate();
    const Rows data;
    // The temporary directory and its PDF are removed when the benchmark returns; each iteration
    // writes the same path.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    std::size_t pages = 0;
    for (auto _ : state) {
        const Document doc = data.layout(t);
        // The page count of the last iteration is reported as a counter.
        pages = doc.pages.size();
        if (!ExportPdf(doc, pdf))
            state.SkipWithError("the PDF was not written");
    }
    state.counters["pages"] = double(pages);
}

void BM_ReconciliationLayout(benchmark::State& state)
{
    const ReportTemplate t = reconciliationTemplate();
    const Rows data;
    for (auto _ : state)
        benchmark::DoNotOptimize(data.layout(t));
}

// What opening the preview waits for: the whole layout ([TotalPages]) and one page painted at
// a screen's 96 dpi.
void BM_ReconciliationFirstPagePreview(benchmark::State& state)
{
    const ReportTemplate t = reconciliationTemplate();
    const Rows data;
    for (auto _ : state) {
        const Document doc = data.layout(t);
        if (doc.pages.empty()) {
            state.SkipWithError("no pages");
            // The loop is left so no later iteration uses an empty document.
            break;
        }
        const Page& page = doc.pages.front();
        // Page units converted at 96 dpi give the image size in pixels.
        QImage image(int(UnitsToPixels(page.width, 96)), int(UnitsToPixels(page.height, 96)),
                     QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre is about 96 dpi (96 / 0.0254), matching the pixel size.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        // The ARGB image starts uninitialised, so it is filled white as the preview's page
        // background.
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintPage(painter, page);
        // Painting is ended inside the iteration, so all of it is in the timing.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(BM_ReconciliationToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconciliationLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconciliationFirstPagePreview)->Unit(benchmark::kMillisecond);

// Fonts and the PDF writer need a GUI application.
int main(int argc, char** argv)
{
    // Offscreen unless the caller already chose a platform, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the benchmarks and kept alive while they run.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
