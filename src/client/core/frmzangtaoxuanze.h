#pragma once

#include "client/core/basefrm.h"
#include "platform/dataset/memdataset.h"
#include "shared/tcols_vk.h"

class QLabel;
class QPushButton;
namespace zn::client {

class TDm1;

}  // namespace zn::client

namespace zn::grid {
class PlainDataGrid;
}

namespace zn::client {

// The account-set choice: lists the account sets of the server and fixes the one this run
// works on (ZtInfo()). Call ChuShiZhi, then exec(); HadSelect tells whether one was entered.
// The list is fetched just after the dialog is up; when that fails the dialog closes.
class TFrmZangTaoXuanZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmZangTaoXuanZe(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmZangTaoXuanZe() override;

    bool HadSelect = false;
    zn::data::MemDataSet Cds1;

    void ChuShiZhi() override;
    // 1128: the rows of Par1 are added to the list.
    void ExecuteCmd(const TCommandInfo& Cmd) override;

    // Fetches the list into Cds1, removes local folders of account sets no longer listed and
    // selects the one entered last. False after telling the user.
    bool FillList();
    // The checks and effects of "进入当前账套", without closing: false after a refusal.
    bool EnterSelected();
    // set/ztxzSnamedg1.db
    QString LayoutFile() const;

protected:
    void OnShown() override;
    bool FirstLoad() override;

private:
    void BuildControls();
    void CleanLocalFolders();
    void SelectLastZangTao();
    QString ColumnText(const char* field) const;

    TCols_vk fCols;
    bool fHadLayoutFile = false;
    zn::grid::PlainDataGrid* DbGrd1 = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;
    QPushButton* btn3 = nullptr;
    QPushButton* btn4 = nullptr;
    QPushButton* btn5 = nullptr;
    QLabel* lblServerSide = nullptr;
};

}  // namespace zn::client
