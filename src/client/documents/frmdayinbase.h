#pragma once

#include <cstdint>
#include <memory>
#include <QHash>
#include <QString>
#include <vector>

#include "client/core/basefrm.h"
#include "platform/dataset/memdataset.h"
#include "platform/report/document.h"
#include "shared/tcols_vk.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;

namespace zn::report {
class DataContext;
struct DesignerDataSet;
class FunctionRegistry;
class ReportPreview;
}  // namespace zn::report

namespace zn::client {

// The print window: a template of the report engine filled with the window's datasets, shown
// in a preview with print, zoom and export. The caller sets MuBanLeiXin, MuBanMin and
// MuBanFile, fills the datasets, and then shows the window modally (it lays the report out on
// show) or calls ZhiJieDaYin.
//
// ChuShiZhi does the set-up of every print window (FuChuZhi of the kind first, then the
// company dataset "系统设置" and the column lists); the kinds fill FuChuZhi and SetZhi only.
class TFrmDaYinBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmDaYinBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmDaYinBase() override;

    void ChuShiZhi() final;

    QString MuBanLeiXin;
    QString MuBanMin;
    QString MuBanFile;
    // Set when printing from the preview went through.
    bool HasPrinted = false;
    // Where printing to kPdfPrinterName writes; asked for when empty.
    QString PdfFileName;

    // The company details of the account set, one row.
    zn::data::MemDataSet CdsXtsz;

    QPushButton* btn1 = nullptr;  // "重显报表"
    QPushButton* btn2 = nullptr;  // "打印"
    QComboBox* Cbb1 = nullptr;    // "显示比例"
    QPushButton* btn3 = nullptr;  // "设计模板"
    QPushButton* btn8 = nullptr;  // "导出文件"
    QMenu* ExportMenu = nullptr;
    zn::report::ReportPreview* Preview = nullptr;

    // The six entries of "导出文件", in the menu's order.
    enum ExportFormat : std::uint8_t { ExXls, ExXml, ExPdf, ExJpg, ExHtml, ExRtf };
    static QString ExportCaption(ExportFormat format);
    static QString ExportExtension(ExportFormat format);

    // Loads MuBanFile, lays it out and shows it; on a load failure says so and shows nothing.
    bool ShowReport();
    // Prints to the program's current printer without a dialog (the PDF entry writes
    // PdfFileName); whether printing went through.
    bool ZhiJieDaYin();
    // "打印": the print dialog preset to the current printer, then print; HasPrinted and close
    // when it went through.
    bool DaYin();
    // Writes the laid-out report to path in the format; shows the report again when it worked.
    bool ExportTo(ExportFormat format, const QString& path, QString* error = nullptr);
    // "显示比例": "150%" zooms to 150; a text that is no number keeps the zoom.
    void ApplyZoomText(const QString& text);

    // The report as last laid out; null before.
    const zn::report::Document* LaidOut() const { return fDocument.get(); }
    // Lays the loaded template out again with the current data (no file read).
    bool Relayout();

    // Column captions as field aliases: every column of the table but the never-shown ones.
    static QHash<QString, QString> AliasesOf(const TCols_vk& cols);

    // "设计模板": the designer on MuBanFile with the window's datasets and functions; afterwards
    // the report again from the file, so that what was saved there shows.
    void DesignTemplate();

    // The datasets and functions a layout sees; public for the designer and the tests.
    void FillContext(zn::report::DataContext& ctx);
    // The datasets under their names, as FillContext adds them.
    virtual std::vector<zn::report::DesignerDataSet> ReportDataSets();
    // The dataset published under name (ignoring case), for callers that fill them by name;
    // null when the window has none of that name.
    virtual zn::data::MemDataSet* DataSetNamed(const QString& name);

protected:
    // The kind's set-up: sName, the default column tables, HasConBiao.
    virtual void FuChuZhi() = 0;
    // The program's functions; document windows with lines add theirs.
    virtual void FrxAddFunction(zn::report::FunctionRegistry& registry);
    // Before a direct print: what showing the window would have read.
    virtual void SetZhi() = 0;
    // After FuChuZhi: the column lists of the kind.
    virtual void FillColumns() {}
    // Before the first layout on show.
    virtual void BeforeShowReport() {}

    bool FirstLoad() override;
    QHBoxLayout* ToolBar() const { return fToolBar; }

private:
    void FillCompanyRow();
    bool LoadTemplate();
    static void WriteErrorLogQuietly(const QString& detail);
    bool PrintTo(const QString& printerName, bool withDialog);
    void ExportClicked(ExportFormat format);

    struct Loaded;
    std::unique_ptr<Loaded> fTemplate;
    std::shared_ptr<zn::report::Document> fDocument;
    QHBoxLayout* fToolBar = nullptr;
};

// Documents with a header and lines: "主表" and "从表", and "最少条目数" remembered per kind
// and template.
class TFrmDanJuDaYinBase : public TFrmDaYinBase {
    Q_OBJECT
public:
    explicit TFrmDanJuDaYinBase(TDm1& dm, QWidget* parent = nullptr);

    zn::data::MemDataSet CdsZb;
    zn::data::MemDataSet CdsCb;
    QSpinBox* SEdtedt1 = nullptr;  // "最少条目数"
    TCols_vk Zbzd, Cbzd;
    bool HasConBiao = false;
    TLbzdSetProcedure ZbzdSetPro, CbzdSetPro;

    std::vector<zn::report::DesignerDataSet> ReportDataSets() override;
    zn::data::MemDataSet* DataSetNamed(const QString& name) override;
    // The settings key of "最少条目数" for the chosen template.
    QString MinNumKey() const;

protected:
    void FrxAddFunction(zn::report::FunctionRegistry& registry) override;
    void SetZhi() override;
    void FillColumns() override;
    void BeforeShowReport() override;
    void OnClosing() override;
};

// Reports: the rows ("主表", or the name ZbName gives) and the one-row conditions "统计条件".
class TFrmBaoBiaoDaYinBase : public TFrmDaYinBase {
    Q_OBJECT
public:
    explicit TFrmBaoBiaoDaYinBase(TDm1& dm, QWidget* parent = nullptr);

    zn::data::MemDataSet Cds1;
    zn::data::MemDataSet CdsTonJiTiaoJian;
    TCols_vk Zbzd;
    TLbzdSetProcedure ZbzdSetPro;
    QString ZbName = QStringLiteral("主表");

    // Fills further datasets after the caller's; nothing here.
    virtual void SetOtherCds() {}
    std::vector<zn::report::DesignerDataSet> ReportDataSets() override;
    zn::data::MemDataSet* DataSetNamed(const QString& name) override;

protected:
    void SetZhi() override {}
    void FillColumns() override;
};

}  // namespace zn::client
