#pragma once

#include <cstdint>
#include <functional>
#include <QString>

#include "client/core/basefrm.h"
#include "client/core/picker.h"
#include "platform/dataset/memdataset.h"
#include "shared/contract.h"
#include "shared/tcols_vk.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zn::grid {
class DataGrid;
}

namespace zn::client {

class GridLayout;
class PagedList;
class PagerBar;
class SearchBar;

// What the list hands to a record editor: the editor of XinXiFrmClass is created owned by the
// list, takes these values, runs ChuShiZhi and is shown modally. The result comes back only as
// a sync command.
struct XinXiHandOff {
    QString className;  // XinXiFrmClass
    int mode = 0;       // DanJuXianShiFangShi: 1 view, 2 add, 3 copy-add, 4 modify
    QString id;         // IDValue; empty for add
    QString lbbh;       // CurentLbbh (add, copy-add); empty for the root and the search
    QString lbPath;     // CurentLbPath (add, copy-add)
    std::uint32_t cmdFormHandle = 0;  // CmdFormHwnd: the list's Handle()
};

// The list of one kind of basic data (products, partners, employees): the category tree on the
// left, one page of records on the right, search, paging, sorting, category maintenance and
// the record editors. In management mode it is a child page; in selection mode (fIsShowModal
// set before ChuShiZhi) it shows "选择" and hands the chosen row back as a TPicker.
//
// The subclasses only describe their kind in ChuShiZhi through Configure.
class TFrmJiBenZiLiaoGuanLiBase : public TFrmBase, public TPicker {
    Q_OBJECT
public:
    explicit TFrmJiBenZiLiaoGuanLiBase(QWidget* parent = nullptr);
    explicit TFrmJiBenZiLiaoGuanLiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmJiBenZiLiaoGuanLiBase() override;

    // ---- the kind, set by the subclass's ChuShiZhi
    TCols_vk Lbzd;
    QString FlSt, FlTb;  // category table for reading / writing
    QString ZlSt, ZlTb;  // record table for reading / writing
    TLbzdSetProcedure LbzdSetPro;
    QxBasicData Qx{};
    QString QuanXianQianZui;  // kind word of the permission messages
    QString XinXiFrmClass;    // class name of the record editor in the form registry

    bool fIsLoadFenLeiSu = true;

    // ---- components
    QToolButton* btnFenLei = nullptr;
    QPushButton* btnChaKan = nullptr;
    QPushButton* btnTianJia = nullptr;
    QPushButton* btnXiuGai = nullptr;
    QPushButton* btnShanChu = nullptr;
    QPushButton* btnDaYin = nullptr;
    QToolButton* btnSheZhi = nullptr;
    QPushButton* btnExcel = nullptr;
    SearchBar* sb1 = nullptr;
    QPushButton* btnXuanZe = nullptr;
    QWidget* pnlLeft = nullptr;
    QCheckBox* ChkZiFenLei = nullptr;
    QTreeWidget* tv1 = nullptr;
    QSplitter* spl1 = nullptr;
    QPushButton* btnHideLeft = nullptr;
    PagerBar* pager = nullptr;
    zn::grid::DataGrid* DbGrd1 = nullptr;
    QMenu* pmFenLei = nullptr;
    QAction* actXinJianTonJi = nullptr;
    QAction* actXinJianXiaJi = nullptr;
    QAction* actXiuGaiFenLei = nullptr;
    QAction* actShanChuFenLei = nullptr;
    QMenu* pmSheZhi = nullptr;
    QAction* actLieSheZhi = nullptr;
    QAction* actQiTaSheZhi = nullptr;

    // The rows of the page on screen (ClientDataSetZb).
    const zn::data::MemDataSet& ClientDataSetZb() const;
    PagedList& List() const { return *fList; }

    // ---- TPicker
    bool HadSelect() const override { return fHadSelect; }
    const zn::data::MemDataSet& Selected() const override { return fSelected; }

    void ExecuteCmd(const TCommandInfo& Cmd) override;

    // ---- steps of opening and loading
    void DuRuIniZhi();
    void ChuShiUi();
    // Reads the categories and builds the tree; false when the read failed.
    bool FillLeft();
    // The filter of the selected tree node; removes the search node.
    void SetSql();
    // Loads the current page; false (previous rows kept) on failure.
    bool DbGrd1Fill();
    // A search clause (without " where ") replaces the tree filter for all records.
    void Search(const QString& clause);
    // The node "(查找结果)" when it is the last root-level node, else nullptr.
    QTreeWidgetItem* SearchNode() const;
    // The root "(所有)"; nullptr without a tree.
    QTreeWidgetItem* RootNode() const;

    // ---- category menu
    void XinJianTonJiFenLei();
    void XinJianXiaJiFenLei();
    void XiuGaiFenLei();
    void ShanChuFenLei();

    // ---- settings menu
    // "列显示设置"
    void LieSheZhi();
    // "其他设置"
    void QiTaSheZhi();

    // ---- record actions
    void ChaKan();
    void TianJia();
    void FuZhiTianJia();
    void XiuGai();
    void ShanChu();
    void XuanZe();

    // Opens the record editor; tests and the program replace how (see SetXinXiOpener).
    using XinXiOpener = std::function<void(TFrmJiBenZiLiaoGuanLiBase& list, const XinXiHandOff&)>;
    static void SetXinXiOpener(XinXiOpener opener);

protected:
    // The description of a kind.
    struct Kind {
        QString caption;
        QString sNameGl;  // settings section in management mode
        QString sNameXz;  // settings section in selection mode
        QString zlTb;
        QString flTb;
        QxPosition firstQx;
        QString quanXianQianZui;
        QString xinXiFrmClass;
        TLbzdSetProcedure lbzdSetPro;
    };
    // Called by the subclass's ChuShiZhi after the caller set fIsShowModal.
    void Configure(const Kind& kind);

    void OnShown() override;
    bool FirstLoad() override;
    void OnClosing() override;

private:
    void BuildUi();
    void BuildMenus();
    void TreeSelectionChanged();
    void ChkZiFenLeiClick();
    void ToggleLeftPanel();
    void GridMenu(int row, const QPoint& globalPos);
    void GridDoubleClicked();
    void OpenXinXi(int mode);
    bool HasRows() const;
    bool CheckQx(std::uint8_t position, const QString& action) const;
    QString CurrentId() const;
    // The selected category's code for the hand-off; empty for the root, the search node and
    // without a tree.
    QString SelectedCode() const;
    QTreeWidgetItem* SelectedNode() const;
    // Sends a category command; shows successText or the failure.
    bool ExcCategory(const QString& sql, const QString& reread, std::int32_t cmd,
                     const QString& par1, const QString& successText, const QString& failText,
                     bool uniqueMeansDuplicate);
    void NewCategory(QTreeWidgetItem* parent, int depth);
    // Whether an added row's category is within what the tree shows.
    bool CategoryShown(const QString& lbbh) const;
    void ApplyCategoryCommand(const TCommandInfo& Cmd);
    void ApplyRecordCommand(const TCommandInfo& Cmd);

    PagedList* fList = nullptr;
    GridLayout* fLayout = nullptr;
    bool fHadSelect = false;
    bool fIniRead = false;
    zn::data::MemDataSet fSelected;
};

}  // namespace zn::client
