#pragma once

#include "client/basicdata/frmjibenziliaoguanlibase.h"

namespace zn::client {

// The list of products: "商品资料管理".
class TFrmSangPinZiLiaoGuanLi : public TFrmJiBenZiLiaoGuanLiBase {
    Q_OBJECT
public:
    using TFrmJiBenZiLiaoGuanLiBase::TFrmJiBenZiLiaoGuanLiBase;

    void ChuShiZhi() override;
};

}  // namespace zn::client
