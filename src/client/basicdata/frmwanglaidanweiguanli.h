#pragma once

#include "client/basicdata/frmjibenziliaoguanlibase.h"

namespace zn::client {

// The list of business partners: "往来单位管理".
class TFrmWangLaiDanWeiGuanLi : public TFrmJiBenZiLiaoGuanLiBase {
    Q_OBJECT
public:
    using TFrmJiBenZiLiaoGuanLiBase::TFrmJiBenZiLiaoGuanLiBase;

    void ChuShiZhi() override;
};

}  // namespace zn::client
