#pragma once

#include "client/documents/frmdanjuguanlibase.h"

namespace zn::client {

// "送货单管理": the delivery-note list.
class TFrmSonHuoDanGuanLi : public TFrmDanJuGuanLiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanGuanLi(TDm1& dm, QWidget* parent = nullptr);

    void ChuShiZhi() override;
    // Quantity and amount summed; "合计" in the first other visible column.
    void SetHeJiRow() override;
};

}  // namespace zn::client
