#pragma once

#include <cstdint>
#include <QString>

#include "client/core/basefrm.h"
#include "client/statistics/tonjitiaojianpanel.h"
#include "platform/dataset/memdataset.h"
#include "shared/tcols_vk.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QVBoxLayout;

namespace zn::grid {
class DataGrid;
}

namespace zn::client {

class GridLayout;

// A statistics window: the condition page on the left, on the right a toolbar, the title and
// the result grid with its footer. "生成报表" checks the conditions, reads them with
// their record, queries and sets the footers; printing hands the result and the
// conditions to the report's print window. The reconciliation lists and the sales reports
// fill in the query and the footers; the base calls their hooks, they never call the base.
class TFrmTonJiBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmTonJiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmTonJiBase() override;

    // ---- configuration, set by the subclass's Configure
    TLbzdSetProcedure ZbzdSetPro = nullptr;
    std::uint8_t TonJiQx = 0;
    QString QuanXianQianZui;  // "送货单据", "销售情况"
    QString QuanXianHouZhui;  // "对账", "统计": the action in the permission message
    QString DanJuMuBanName;
    QString DanJuDaYinClass;
    PeriodList Periods = PeriodList::Statistics;
    QString InitialPeriod = QStringLiteral("前1月");
    TonJiTiaoJianPanel::Snap DateSnap = TonJiTiaoJianPanel::Snap::None;

    // ---- state
    TCols_vk Zbzd;
    zn::data::MemDataSet Cds1;              // the result
    zn::data::MemDataSet CdsTonJiTiaoJian;  // the conditions it was made with

    // ---- components
    TonJiTiaoJianPanel* Panel = nullptr;
    QTabWidget* PgcTiaoJian = nullptr;  // "查询条件"
    QPushButton* btnHideLeft = nullptr;
    QLabel* LblTitle = nullptr;
    QPushButton* btnDaYin = nullptr;  // "打印报表"
    QPushButton* btnExcel = nullptr;  // "保存Excel"
    zn::grid::DataGrid* DbGrd1 = nullptr;

    // Configure, then the grid's layout file.
    void ChuShiZhi() final;
    GridLayout* Layout() const { return fLayout; }

    // "生成报表": false when a step refused or failed; the previous result then stays.
    bool SengChengBaoBiao();
    bool BeforetonJiCheck();
    // "打印报表" and "保存Excel".
    bool DaYinBaoBiao();
    bool BaoCunExcel();
    // Hides the condition page or shows it again ("<" / ">").
    void ToggleLeft();

protected:
    // Sets the configuration above (and sName) before the grid's layout is registered.
    virtual void Configure() = 0;
    // On show, after the condition page is set up: the kind's condition groups and controls.
    virtual void ShowKind() {}
    // The conditions of the query and their record; false stops.
    virtual bool SetSqlTiaoJian() = 0;
    // The query of the report into Cds1; false leaves the previous result.
    virtual bool OpenDb() = 0;
    // Footers (and chart) after a load.
    virtual void SetJieGuoCap() = 0;

    // OpenDb with the grid detached, then the footers: the old result stays when it fails.
    bool RunQuery();
    // Reads the statement with the window's permission into Cds1, formatted by the columns.
    bool QueryInto(const QString& sql);
    QHBoxLayout* ToolBar() const { return fToolBar; }
    // Where the grid sits; the sales reports put it on a tab beside their chart.
    QVBoxLayout* Content() const { return fContent; }
    // The grid on its own, for the windows that show nothing beside it.
    void ShowGridAlone();

    void OnShown() final;
    bool FirstLoad() final;

private:
    GridLayout* fLayout = nullptr;
    QSplitter* fSplitter = nullptr;
    QHBoxLayout* fToolBar = nullptr;
    QVBoxLayout* fContent = nullptr;
};

}  // namespace zn::client
