/*
 * Prints the templates of the report engine. A window loads MuBanFile once into a parsed template,
 * lays it out against the datasets that ReportDataSets names (plus the report functions) and hands
 * the resulting document to the preview, which printing and export then use. Relayout redoes only
 * the layout from the kept template, while ShowReport, "设计模板" and "重显报表" read the file again.
 * TFrmDanJuDaYinBase adds a header dataset, an optional lines dataset and a remembered "最少条目数"
 * spin box that relayouts on each change. TFrmBaoBiaoDaYinBase publishes its rows under ZbName and
 * the conditions under "统计条件".
 */
#include "client/documents/frmdayinbase.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/documents/printkinds.h"
#include "client/documents/printtemplates.h"
#include "platform/report/datacontext.h"
#include "platform/report/designer.h"
#include "platform/report/exportdocument.h"
#include "platform/report/layout.h"
#include "platform/report/printexport.h"
#include "platform/report/reportpreview.h"
#include "platform/report/templatexml.h"
#include "shared/errorlog.h"
#include "shared/report/reportfunctions.h"
#include "shared/widgets/my_dlgbox.h"

using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace zn::client {

namespace {

constexpr qint64 kLoadFailed = 200909051434;
const QString kLoadFailedText = QStringLiteral("载入模板文件失败！请重试。错误号：200909051434");
// Starting value of "最少条目数", and the value SetZhi falls back to when no setting is stored.
constexpr int kDefaultMinNum = 10;

// Choices of the editable zoom box; with NoInsert a typed value zooms but is not added to the
// list.
const QStringList kZooms{QStringLiteral("10%"),  QStringLiteral("25%"),  QStringLiteral("50%"),
                         QStringLiteral("75%"),  QStringLiteral("100%"), QStringLiteral("150%"),
                         QStringLiteral("200%"), QStringLiteral("250%"), QStringLiteral("500%")};

}  // namespace

// The parsed template and the folder of MuBanFile, which Relayout passes to the layout as its base
// directory.
struct TFrmDaYinBase::Loaded {
    zn::report::ReportTemplate report;
    QString folder;
};

// ---------------------------------------------------------------- TFrmDaYinBase

TFrmDaYinBase::TFrmDaYinBase(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    btn1 = new QPushButton(QStringLiteral("重显报表"), this);
    btn2 = new QPushButton(QStringLiteral("打印"), this);
    Cbb1 = new QComboBox(this);
    Cbb1->setEditable(true);
    Cbb1->setInsertPolicy(QComboBox::NoInsert);
    Cbb1->addItems(kZooms);
    Cbb1->setCurrentText(QStringLiteral("100%"));
    btn3 = new QPushButton(QStringLiteral("设计模板"), this);
    btn8 = new QPushButton(QStringLiteral("导出文件"), this);
    ExportMenu = new QMenu(this);
    for (ExportFormat f : {ExXls, ExXml, ExPdf, ExJpg, ExHtml, ExRtf})
        ExportMenu->addAction(ExportCaption(f), this, [this, f] { ExportClicked(f); });
    btn8->setMenu(ExportMenu);
    Preview = new zn::report::ReportPreview(this);

    fToolBar = new QHBoxLayout;
    fToolBar->addWidget(btn1);
    fToolBar->addWidget(btn2);
    fToolBar->addWidget(new QLabel(QStringLiteral("显示比例"), this));
    fToolBar->addWidget(Cbb1);
    fToolBar->addWidget(btn3);
    fToolBar->addWidget(btn8);
    fToolBar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(fToolBar);
    layout->addWidget(Preview, 1);
    resize(1000, 760);

    connect(btn1, &QPushButton::clicked, this, &TFrmDaYinBase::ShowReport);
    connect(btn2, &QPushButton::clicked, this, &TFrmDaYinBase::DaYin);
    connect(btn3, &QPushButton::clicked, this, &TFrmDaYinBase::DesignTemplate);
    connect(Cbb1, &QComboBox::textActivated, this, &TFrmDaYinBase::ApplyZoomText);
    // The preview's own zoom buttons show in the box too.
    connect(Preview, &zn::report::ReportPreview::zoomChanged, this, [this](int percent) {
        const QSignalBlocker quiet(Cbb1);
        Cbb1->setEditText(QString::number(percent) + u'%');
    });
}

TFrmDaYinBase::~TFrmDaYinBase() = default;

// FuChuZhi runs first because it sets what FillColumns reads (HasConBiao and the column set
// procedures).
void TFrmDaYinBase::ChuShiZhi()
{
    FuChuZhi();
    setWindowState(windowState() | Qt::WindowMaximized);
    FillCompanyRow();
    FillColumns();
}

void TFrmDaYinBase::FillCompanyRow()
{
    // Clears the fields first, so calling this again rebuilds the dataset rather than adding
    // duplicate columns; the nine values below follow the field order, with "Dlyh" left empty.
    CdsXtsz.clearFields();
    const auto add = [this](const char* name, int size) {
        CdsXtsz.addField(FieldDef{QString::fromLatin1(name), FieldType::String, size, 0, {}});
    };
    add("GSDZ", 50);
    add("LXR", 10);
    add("DH", 20);
    add("CZ", 20);
    add("YB", 20);
    add("WZ", 50);
    add("YJ", 20);
    add("Dlyh", 20);
    add("gsm", 50);
    const TXtszInfo& x = XtszInfo();
    CdsXtsz.appendRow({x.GonSiDiZhi, x.LianXiRen, x.DianHua, x.CuanZen, x.YouBian, x.WangZan,
                       x.YouJian, QString(), x.GonSiMin});
}

QHash<QString, QString> TFrmDaYinBase::AliasesOf(const TCols_vk& cols)
{
    QHash<QString, QString> aliases;
    for (const TColInfo_vk& c : cols.ColInfos) {
        // Skips columns shown as lxsBiYin and those without a caption; when two columns share a
        // caption, the later one replaces the earlier in the hash.
        if (c.XSFS != lxsBiYin && !c.CxXsm.isEmpty())
            aliases.insert(c.CxXsm, c.DbZdm);
    }
    return aliases;
}

std::vector<zn::report::DesignerDataSet> TFrmDaYinBase::ReportDataSets()
{
    return {{QStringLiteral("系统设置"), &CdsXtsz, {}}};
}

zn::data::MemDataSet* TFrmDaYinBase::DataSetNamed(const QString& name)
{
    // Only "系统设置" is known here, in any letter case, e.g. "系统设置" matches; everything else gives
    // null for the subclasses to handle.
    return name.compare(u"系统设置", Qt::CaseInsensitive) == 0 ? &CdsXtsz : nullptr;
}

void TFrmDaYinBase::FillContext(zn::report::DataContext& ctx)
{
    for (const zn::report::DesignerDataSet& ds : ReportDataSets())
        ctx.addDataSet(ds.name, ds.data, ds.aliases);
    FrxAddFunction(ctx.functions());
}

void TFrmDaYinBase::DesignTemplate()
{
    // The designer gets its own registry with the standard functions plus this window's, so it
    // sees the same names the layout does.
    zn::report::FunctionRegistry functions;
    zn::report::addStandardFunctions(functions);
    FrxAddFunction(functions);
    zn::report::ReportDesigner designer(MuBanFile, ReportDataSets(), functions, this);
    if (!designer.isLoaded()) {
        WriteErrorLogQuietly(MuBanFile + QStringLiteral("：") + designer.loadError());
        ShowInfo(kLoadFailedText);
        return;
    }
    designer.exec();
    // Reloads from the file so what the designer saved shows, or the load failure is reported.
    ShowReport();
}

void TFrmDaYinBase::FrxAddFunction(zn::report::FunctionRegistry& registry)
{
    RegisterReportFunctions(registry);
}

bool TFrmDaYinBase::FirstLoad()
{
    // The subclass reads its settings (the minimum entry count) before the first layout, so the
    // first view already uses them.
    BeforeShowReport();
    ShowReport();
    // A template that did not load leaves the preview empty; the window stays for another try.
    return true;
}

bool TFrmDaYinBase::LoadTemplate()
{
    QString error;
    auto report = zn::report::loadTemplateFile(MuBanFile, &error);
    // On failure the template and the laid-out document are dropped and the preview blanked, so a
    // later print or export finds nothing stale and loads the file again.
    if (!report) {
        fTemplate.reset();
        fDocument.reset();
        Preview->setDocument(zn::report::Document{});
        WriteErrorLogQuietly(MuBanFile + QStringLiteral("：") + error);
        ShowInfo(kLoadFailedText);
        return false;
    }
    fTemplate = std::make_unique<Loaded>();
    fTemplate->report = std::move(*report);
    fTemplate->folder = QFileInfo(MuBanFile).absolutePath();
    return true;
}

void TFrmDaYinBase::WriteErrorLogQuietly(const QString& detail)
{
    try {
        WriteErrorLog(detail, AppInfo().LogFile, kLoadFailed);
    } catch (const std::exception&) {
        // The box tells the user; a log that cannot be written must not hide it.
    }
}

bool TFrmDaYinBase::Relayout()
{
    // Without a loaded template there is nothing to lay out; callers then use ShowReport.
    if (!fTemplate)
        return false;
    zn::report::DataContext ctx;
    FillContext(ctx);
    zn::report::LayoutOptions options;
    options.baseDirectory = fTemplate->folder;
    // Faults inside the template show in the report itself, where the designer fixes them.
    fDocument = std::make_shared<zn::report::Document>(
        zn::report::LayoutReport(fTemplate->report, ctx, options));
    // The preview shares ownership of the same document that printing and export use.
    Preview->setDocument(std::shared_ptr<const zn::report::Document>(fDocument));
    return true;
}

bool TFrmDaYinBase::ShowReport()
{
    return LoadTemplate() && Relayout();
}

bool TFrmDaYinBase::ZhiJieDaYin()
{
    // SetZhi stands in for the reading that showing the window would do, since a direct print
    // never shows it.
    SetZhi();
    if (!ShowReport())
        return false;
    // No dialog, and HasPrinted stays untouched; that flag belongs to the preview's "打印".
    return PrintTo(CurrentPrinterName(), false);
}

bool TFrmDaYinBase::DaYin()
{
    // With a template already loaded only the layout is redone, picking up changed data without
    // reading the file; otherwise the file is loaded first.
    if (fTemplate ? !Relayout() : !ShowReport())
        return false;
    if (!PrintTo(CurrentPrinterName(), true))
        return false;
    HasPrinted = true;
    accept();
    return true;
}

bool TFrmDaYinBase::PrintTo(const QString& printerName, bool withDialog)
{
    if (!fDocument)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(MuBanMin);
    // An empty printer name is treated like the PDF entry: the output goes to a file.
    if (printerName == kPdfPrinterName || printerName.isEmpty()) {
        QString file = PdfFileName;
        // Without a preset PdfFileName the user picks one; cancelling the file dialog returns
        // false and prints nothing.
        if (file.isEmpty())
            file = QFileDialog::getSaveFileName(this, kPdfPrinterName,
                                                MuBanMin + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF 文件 (*.pdf)"));
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        printer.setPrinterName(printerName);
        // Only real printers get the dialog; cancelling it returns false, so DaYin neither sets
        // HasPrinted nor closes.
        if (withDialog) {
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() != QDialog::Accepted)
                return false;
        }
    }
    QString error;
    if (!zn::report::PrintDocument(printer, *fDocument, {}, &error)) {
        ShowInfo(QStringLiteral("打印失败：") + error);
        return false;
    }
    return true;
}

QString TFrmDaYinBase::ExportCaption(ExportFormat format)
{
    switch (format) {
        case ExXls:
            return QStringLiteral("保存Xls格式");
        case ExXml:
            return QStringLiteral("保存XML格式(无需安装Excel)");
        case ExPdf:
            return QStringLiteral("保存PDF格式");
        case ExJpg:
            return QStringLiteral("保存JPG图像格式");
        case ExHtml:
            return QStringLiteral("保存HTML网页格式");
        case ExRtf:
            return QStringLiteral("保存RTF富文本格式");
    }
    // Reached only for a value outside the enum, which gets an empty caption.
    return {};
}

QString TFrmDaYinBase::ExportExtension(ExportFormat format)
{
    switch (format) {
        case ExXls:
            return QStringLiteral("xlsx");
        case ExXml:
            return QStringLiteral("xml");
        case ExPdf:
            return QStringLiteral("pdf");
        case ExJpg:
            return QStringLiteral("jpg");
        case ExHtml:
            return QStringLiteral("html");
        case ExRtf:
            return QStringLiteral("rtf");
    }
    return {};
}

bool TFrmDaYinBase::ExportTo(ExportFormat format, const QString& path, QString* error)
{
    QString message;
    // An existing layout is exported as it stands; only when there is none is the template loaded,
    // with the load error text as the reason on failure.
    if (!fDocument && !ShowReport()) {
        if (error)
            *error = kLoadFailedText;
        return false;
    }
    QString target = path;
    const QString ext = ExportExtension(format);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Keeps a suffix that already fits, ignoring case: "a.JPEG" for ExJpg stays as it is, "a" for
    // ExXls becomes "a.xlsx", and "a.pdf" for ExXls becomes "a.pdf.xlsx".
    const bool fits = suffix == ext || (format == ExJpg && suffix == u"jpeg") ||
                      (format == ExHtml && suffix == u"htm");
    if (!fits)
        target += u'.' + ext;
    const bool ok = zn::report::ExportDocument(*fDocument, target, &message);
    // The exporter's message is passed on even after success.
    if (error)
        *error = message;
    if (ok)
        ShowReport();
    return ok;
}

void TFrmDaYinBase::ExportClicked(ExportFormat format)
{
    const QString ext = ExportExtension(format);
    const QString file =
        QFileDialog::getSaveFileName(this, ExportCaption(format), MuBanMin + u'.' + ext,
                                     QStringLiteral("%1 (*.%2)").arg(ExportCaption(format), ext));
    if (file.isEmpty())
        return;
    QString error;
    if (!ExportTo(format, file, &error))
        ShowInfo(QStringLiteral("导出失败：") + error);
}

void TFrmDaYinBase::ApplyZoomText(const QString& text)
{
    QString number = text;
    // "150 %" becomes "150" and zooms to 150; "abc" fails toInt and keeps the zoom, but focus
    // still moves to the preview.
    number.remove(u'%').remove(u' ');
    bool ok = false;
    const int percent = number.toInt(&ok);
    if (ok)
        Preview->setZoom(percent);
    Preview->setFocus();
}

// ---------------------------------------------------------------- TFrmDanJuDaYinBase

TFrmDanJuDaYinBase::TFrmDanJuDaYinBase(TDm1& dm, QWidget* parent) : TFrmDaYinBase(dm, parent)
{
    SEdtedt1 = new QSpinBox(this);
    // The stored value is clamped into 1 to 50 by the spin box when SetZhi applies it.
    SEdtedt1->setRange(1, 50);
    SEdtedt1->setValue(kDefaultMinNum);
    auto* label = new QLabel(QStringLiteral("最少条目数"), this);
    // count()-1 is the position of the stretch added last by the base constructor, so the label
    // and then the spin box land before it, after "导出文件".
    ToolBar()->insertWidget(ToolBar()->count() - 1, label);
    ToolBar()->insertWidget(ToolBar()->count() - 1, SEdtedt1);
    // The padding follows the spin box at once; the file is read again only by "重显报表".
    connect(SEdtedt1, &QSpinBox::valueChanged, this, [this] { Relayout(); });
}

QString TFrmDanJuDaYinBase::MinNumKey() const
{
    // Kind plus template name, so each template keeps its own count: MuBanLeiXin "A" with MuBanMin
    // "B" gives "ABMinNum".
    return MuBanLeiXin + MuBanMin + QStringLiteral("MinNum");
}

void TFrmDanJuDaYinBase::FillColumns()
{
    // A null set procedure leaves its column table as it is; the line columns are filled only for
    // documents with lines.
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    if (HasConBiao && CbzdSetPro)
        CbzdSetPro(Cbzd);
}

std::vector<zn::report::DesignerDataSet> TFrmDanJuDaYinBase::ReportDataSets()
{
    // Order is "主表", then "从表" when there are lines, then the base's "系统设置".
    std::vector<zn::report::DesignerDataSet> sets{
        {QStringLiteral("主表"), &CdsZb, AliasesOf(Zbzd)}};
    if (HasConBiao)
        sets.push_back({QStringLiteral("从表"), &CdsCb, AliasesOf(Cbzd)});
    for (zn::report::DesignerDataSet& ds : TFrmDaYinBase::ReportDataSets())
        sets.push_back(std::move(ds));
    return sets;
}

MemDataSet* TFrmDanJuDaYinBase::DataSetNamed(const QString& name)
{
    if (name.compare(u"主表", Qt::CaseInsensitive) == 0)
        return &CdsZb;
    // Without lines "从表" is unknown and falls through to the base, which returns null for it.
    if (HasConBiao && name.compare(u"从表", Qt::CaseInsensitive) == 0)
        return &CdsCb;
    return TFrmDaYinBase::DataSetNamed(name);
}

void TFrmDanJuDaYinBase::FrxAddFunction(zn::report::FunctionRegistry& registry)
{
    if (!HasConBiao) {
        TFrmDaYinBase::FrxAddFunction(registry);
        return;
    }
    // The callables read the line count and the spin box at call time, so a layout after a change
    // sees current values.
    RegisterReportFunctions(
        registry, [this] { return CdsCb.rowCount(); }, [this] { return SEdtedt1->value(); });
}

void TFrmDanJuDaYinBase::SetZhi()
{
    // Blocking signals keeps the stored value from triggering Relayout through valueChanged before
    // a template is shown.
    const QSignalBlocker quiet(SEdtedt1);
    SEdtedt1->setValue(ReadSetting(MinNumKey(), kDefaultMinNum));
}

void TFrmDanJuDaYinBase::BeforeShowReport()
{
    SetZhi();
}

void TFrmDanJuDaYinBase::OnClosing()
{
    // Nothing is stored when no template name was set.
    if (!MuBanMin.isEmpty())
        WriteSetting(MinNumKey(), SEdtedt1->value());
}

// ---------------------------------------------------------------- TFrmBaoBiaoDaYinBase

TFrmBaoBiaoDaYinBase::TFrmBaoBiaoDaYinBase(TDm1& dm, QWidget* parent)
    : TFrmDaYinBase(dm, parent), CdsTonJiTiaoJian(NewTonJiTiaoJianCds())
{
}

void TFrmBaoBiaoDaYinBase::FillColumns()
{
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
}

std::vector<zn::report::DesignerDataSet> TFrmBaoBiaoDaYinBase::ReportDataSets()
{
    // Lookup in DataSetNamed compares against ZbName as it stands then, and is checked before
    // "统计条件", so a ZbName of "统计条件" would shadow the conditions.
    std::vector<zn::report::DesignerDataSet> sets{
        {ZbName, &Cds1, AliasesOf(Zbzd)},
        {QStringLiteral("统计条件"), &CdsTonJiTiaoJian, TonJiTiaoJianAliases()}};
    for (zn::report::DesignerDataSet& ds : TFrmDaYinBase::ReportDataSets())
        sets.push_back(std::move(ds));
    return sets;
}

MemDataSet* TFrmBaoBiaoDaYinBase::DataSetNamed(const QString& name)
{
    if (name.compare(ZbName, Qt::CaseInsensitive) == 0)
        return &Cds1;
    if (name.compare(u"统计条件", Qt::CaseInsensitive) == 0)
        return &CdsTonJiTiaoJian;
    return TFrmDaYinBase::DataSetNamed(name);
}

}  // namespace zn::client
