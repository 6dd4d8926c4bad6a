#pragma once

#include "client/basicdata/frmjibenziliaoguanlibase.h"

namespace zn::client {

// The list of employees: "员工资料管理".
class TFrmYuanGonZiLiaoGuanLi : public TFrmJiBenZiLiaoGuanLiBase {
    Q_OBJECT
public:
    using TFrmJiBenZiLiaoGuanLiBase::TFrmJiBenZiLiaoGuanLiBase;

    void ChuShiZhi() override;
};

}  // namespace zn::client
