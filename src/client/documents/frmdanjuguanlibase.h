#pragma once

#include <cstdint>
#include <QString>
#include <QStringList>

#include "client/core/frmlistbase.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace zn::client {

// The document list: a page of document headers over the current document's lines, the
// filters of the left panel (states, customer, handler, business-date tree), search, paging,
// sorting, the actions on the current document, and the data-sync commands applied to the rows
// on screen. It knows no document kind: the subclass sets the configuration in ChuShiZhi.
class TFrmDanJuGuanLiBase : public TFrmListBase {
    Q_OBJECT
public:
    explicit TFrmDanJuGuanLiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmDanJuGuanLiBase() override;

    // ---- configuration, set by the subclass's ChuShiZhi
    TLbzdSetProcedure ZbzdSetPro, CbzdSetPro;
    QString ZTb, ZSt, CTb, CSt;  // empty CSt: the kind has no lines
    std::uint8_t DjTjQx = 0, DjXgQx = 0, DjZfQx = 0, DjHfQx = 0, DjScQx = 0, DjShQx = 0, DjFsQx = 0,
                 DjDyQx = 0, DjSkQx = 0, DjYhQx = 0, DjPljzQx = 0;
    QString QuanXianQianZui;
    QString DanJuMuBanName;
    QString DanJuXinXiClass;  // form registry name of the editor
    QString DanJuDaYinClass;
    QString DanJuXinXiSname;  // the editor's INI section ("IsShowModal")

    // ---- state
    TCols_vk& Zbzd = fListCols;
    TCols_vk Cbzd;
    QString fSqlTiaoJian;  // the where text of the left panel's filters
    zn::data::MemDataSet ClientDataSetCb;

    // ---- components
    QPushButton *btnChaKan = nullptr, *btnTianJia = nullptr, *btnXiuGai = nullptr;
    QPushButton *btnZuoFei = nullptr, *btnHuiFu = nullptr, *btnShanChu = nullptr;
    QPushButton *btnSenHe = nullptr, *btnFanSen = nullptr, *btnPiLiangJieZang = nullptr;
    QPushButton* btnDaYin = nullptr;
    QToolButton* btnSheZhi = nullptr;
    QAction *actZbLie = nullptr, *actCbLie = nullptr;  // "主表列显示设置", "明细列显示设置"
    QCheckBox* ChkSenHe = nullptr;                     // "审核状态"
    QRadioButton *RBtnYiSenHe = nullptr, *RBtnWeiSenHe = nullptr;
    QCheckBox* ChkJieQing = nullptr;  // "账款状态"
    QRadioButton *RBtnYiJieQing = nullptr, *RBtnWeiJieQing = nullptr;
    QCheckBox* ChkZuoFei = nullptr;  // "单据状态"
    QRadioButton *RBtnYiZuoFei = nullptr, *RBtnWeiZuoFei = nullptr;
    // "按客户查看" and "按经手人查看": the view-mode dialog's six values, shown read-only.
    struct ViewFilter {
        QCheckBox* Chk = nullptr;
        QRadioButton* RBtnMinCen = nullptr;
        QRadioButton* RBtnFenLei = nullptr;
        QLineEdit* EdtMinCen = nullptr;
        QLineEdit* EdtLbPath = nullptr;
        QCheckBox* ChkHzfl = nullptr;
        QPushButton* btnGenGai = nullptr;
        QString Lbbh;    // the chosen category's code
        QString FlQuan;  // its subtree's quoted codes
    };
    ViewFilter KeHu, JinSouRen;
    QTreeWidget* tvRiQi = nullptr;
    QPushButton* btnHideCb = nullptr;
    QSplitter* splCb = nullptr;
    zn::grid::DataGrid* DbGrdEhZb = nullptr;
    zn::grid::DataGrid* DbGrdEhCb = nullptr;

    // ---- the list
    // The business-date tree; false when its query failed.
    bool FillLeft() override;
    // fSqlTiaoJian from the left panel into the list; page 1.
    bool SetSqlTiaoJian();
    // The current document's lines into the detail grid.
    void LoadLines();
    // Footer of the detail grid after its lines loaded.
    virtual void SetHeJiRow() = 0;
    // The customer and handler filters through the view-mode dialog; true when confirmed.
    bool KeHuXuanZe();
    bool JinSouRenXuanZe();
    // Adds the year of date to the tree, with the years between, when it is not there.
    void AddYearNodes(int year);

    // ---- actions on the current document (frmdanjuguanlibase_actions.cpp)
    void ChaKan();
    void TianJia();
    void XiuGai();
    void ZuoFei();
    void HuiFu();
    void SenHe();
    void FanSen();
    void ShanChu();
    void DaYin();
    void XiuGaiYiSouJinE();
    void XiuGaiYouHuiJinE();
    void PiLiangJieZang();

protected:
    QString ListedTable() const override { return ZSt; }
    QString FilterCondition() override;
    TLbzdSetProcedure ListColumns() const override { return ZbzdSetPro; }
    void ReadOwnSettings() override;
    void WriteOwnSettings() override;
    void RowsMerged(const TCommandInfo& Cmd, const zn::data::MemDataSet& rows) override;
    void RefreshOwnDecimals() override;
    void CurrentRowChanged() override;

    // ---- for the actions
    // The current row's serial number; empty without rows.
    QString CurrentLsh() const;
    // The current row's field; null without rows.
    QVariant CurrentField(const QString& name) const;
    // The header's read statement for lsh, which the server runs after an action.
    QStringList OpenSqlFor(const QString& lsh) const;

private:
    void BuildUi();
    void BuildLeftPanel();
    void BuildViewFilter(ViewFilter& f, const QString& title, const QString& nameCaption);
    void BuildMenus();
    void GridMenu(int row, const QPoint& globalPos);
    void ViewFilterToggled(ViewFilter& f, bool byCustomer);
    bool ChooseView(ViewFilter& f, bool byCustomer);
    void UpdateViewFilterEnabled(ViewFilter& f);
    void ToggleDetail();
    int YearOfRows(const zn::data::MemDataSet& rows) const;

    GridLayout* fCbLayout = nullptr;
};

}  // namespace zn::client
