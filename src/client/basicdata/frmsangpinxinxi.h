/*
 * Declares the product editor kind, exposing its name, model, unit and price edits as fields;
 * ChuShiZhi sets its tables and columns.
 */
#pragma once

#include "client/basicdata/frmjibenziliaoxinxibase.h"

namespace zn::client {

// The product editor.
class TFrmSangPinZiLiaoXinXi : public TFrmJiBenZiLiaoXinXiBase {
    Q_OBJECT
public:
    explicit TFrmSangPinZiLiaoXinXi(TDm1& dm, QWidget* parent = nullptr);
    void ChuShiZhi() override;

    QLineEdit* edtSpmc = nullptr;
    QLineEdit* edtXhgg = nullptr;
    QLineEdit* EdtDanWei = nullptr;
    QLineEdit* EdtDj = nullptr;
};

}  // namespace zn::client
