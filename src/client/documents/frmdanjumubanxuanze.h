#pragma once

#include <cstdint>
#include <QString>

#include "client/core/basefrm.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zn::client {

enum TMuBanXuanZeJieGuo : std::uint8_t {
    MbXzDy = 0,  // print at once
    MbXzYl = 1,  // preview
    MbXzQx = 2,  // cancelled
};

// "请选择打印模板": the templates of one kind in the account set's folder (copied from the
// shipped defaults on first use) and the printer. Remembers the last template per kind and the
// last printer in section "frmDanJuMuBanXuanZe" of the account set's settings; a choice makes
// the printer the program's current one (CurrentPrinterName()).
class TfrmDanJuMuBanXuanZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmDanJuMuBanXuanZe(TDm1& dm, QWidget* parent = nullptr);

    void ChuShiZhi() override;

    // ---- set by the caller
    QString MuBanLeiXin;
    // ---- the choice
    TMuBanXuanZeJieGuo XuanZeJieGuo = MbXzQx;
    QString MuBanMin;
    QString MubanFileName;

    QLabel* lblPrinter = nullptr;  // "打印机"
    QComboBox* Cbb1 = nullptr;
    QListWidget* lst1 = nullptr;
    QPushButton* btn1 = nullptr;  // "打印"
    QPushButton* btn3 = nullptr;  // "预览"
    QPushButton* btn2 = nullptr;  // "取消"

protected:
    bool FirstLoad() override;

private:
    void Choose(TMuBanXuanZeJieGuo result);
    void btn2Click();
};

}  // namespace zn::client
