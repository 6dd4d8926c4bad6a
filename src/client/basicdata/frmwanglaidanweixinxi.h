/*
 * Declares the business-partner editor. The constructor creates the edits and ChuShiZhi names the
 * kind; every edit pointer stays null until the constructor has run.
 */
#pragma once

#include "client/basicdata/frmjibenziliaoxinxibase.h"

namespace zn::client {

// The business-partner editor.
class TFrmWangLaiDanWeiXinXi : public TFrmJiBenZiLiaoXinXiBase {
    Q_OBJECT
public:
    explicit TFrmWangLaiDanWeiXinXi(TDm1& dm, QWidget* parent = nullptr);
    void ChuShiZhi() override;

    QLineEdit* edtDwmc = nullptr;
    QLineEdit* edtLxr = nullptr;
    QLineEdit* edtLxdh = nullptr;
    QLineEdit* EdtCz = nullptr;
    QLineEdit* edtLxdz = nullptr;
    QLineEdit* edtKhh = nullptr;
    QLineEdit* EdtDzyx = nullptr;
    QLineEdit* edtZh = nullptr;
    QLineEdit* edtSh = nullptr;
};

}  // namespace zn::client
