#pragma once

#include <cstdint>
#include <functional>
#include <QString>

#include "client/core/frmlistbase.h"
#include "client/core/picker.h"
#include "shared/contract.h"

class QAction;
class QCheckBox;
class QMenu;

namespace zn::client {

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
class TFrmJiBenZiLiaoGuanLiBase : public TFrmListBase, public TPicker {
    Q_OBJECT
public:
    explicit TFrmJiBenZiLiaoGuanLiBase(QWidget* parent = nullptr);
    explicit TFrmJiBenZiLiaoGuanLiBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmJiBenZiLiaoGuanLiBase() override;

    // ---- the kind, set by the subclass's ChuShiZhi
    TCols_vk& Lbzd = fListCols;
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
    QPushButton* btnXuanZe = nullptr;
    QCheckBox* ChkZiFenLei = nullptr;
    QTreeWidget* tv1 = nullptr;
    zn::grid::DataGrid* DbGrd1 = nullptr;
    QMenu* pmFenLei = nullptr;
    QAction* actXinJianTonJi = nullptr;
    QAction* actXinJianXiaJi = nullptr;
    QAction* actXiuGaiFenLei = nullptr;
    QAction* actShanChuFenLei = nullptr;
    QMenu* pmSheZhi = nullptr;
    QAction* actLieSheZhi = nullptr;
    QAction* actQiTaSheZhi = nullptr;

    // ---- TPicker
    bool HadSelect() const override { return fHadSelect; }
    const zn::data::MemDataSet& Selected() const override { return fSelected; }

    // ---- steps of opening and loading
    // Shows or hides what belongs to the tree by fIsLoadFenLeiSu.
    void ChuShiUi();
    // Reads the categories and builds the tree with the root "(所有)"; true without a tree,
    // false when the read failed.
    bool FillLeft() override;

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

    QString ListedTable() const override { return ZlSt; }
    // The selected node's category, or its subtree with "包含子分类".
    QString FilterCondition() override;
    TLbzdSetProcedure ListColumns() const override { return LbzdSetPro; }
    void ReadOwnSettings() override;
    void WriteOwnSettings() override;
    bool TakesCommand(std::int32_t messageId) const override;
    bool AddedRowShown(const zn::data::MemDataSet& rows, int row) const override;
    void ExecuteOtherCmd(const TCommandInfo& Cmd) override;

private:
    void BuildUi();
    void BuildMenus();
    void ChkZiFenLeiClick();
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
    // Sends a category change; shows successText or the failure.
    bool ExcCategory(const QString& sql, const QString& reread, std::int32_t cmd,
                     const QString& par1, const QString& successText, const QString& failText,
                     bool uniqueMeansDuplicate);
    void NewCategory(QTreeWidgetItem* parent, int depth);
    // Whether an added row's category is within what the tree shows.
    bool CategoryShown(const QString& lbbh) const;
    void ApplyCategoryCommand(const TCommandInfo& Cmd);

    bool fHadSelect = false;
    zn::data::MemDataSet fSelected;
};

}  // namespace zn::client
