#pragma once

#include "client/basicdata/frmjibenziliaoxinxibase.h"

namespace zn::client {

// The employee editor. The operator columns of the employee table (log-in, password,
// permissions) belong to operator management and are never written here.
class TFrmYuanGonZiLiaoXinXi : public TFrmJiBenZiLiaoXinXiBase {
    Q_OBJECT
public:
    explicit TFrmYuanGonZiLiaoXinXi(TDm1& dm, QWidget* parent = nullptr);
    void ChuShiZhi() override;

    QLineEdit* EdtYgxm = nullptr;
    QComboBox* cbbXb = nullptr;
    QDateEdit* dtp1 = nullptr;
    QDateEdit* dtp2 = nullptr;
    QLineEdit* edtSfzh = nullptr;
    QLineEdit* EdtSjhm = nullptr;
    QLineEdit* EdtDzyj = nullptr;
};

}  // namespace zn::client
