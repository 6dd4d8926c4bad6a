#pragma once

#include "client/core/frmzaxiangsezhibase.h"

class QCheckBox;

namespace zn::client {

// "其他设置" of a basic-data list: whether the list loads its category tree when it next opens.
class TFrmJiBenZiLiaoGuanLiQiTaSeZhi : public TFrmZaXiangSeZhiBase {
    Q_OBJECT
public:
    explicit TFrmJiBenZiLiaoGuanLiQiTaSeZhi(QWidget* parent = nullptr);

    QCheckBox* ChkIsLoadFenLeiSu = nullptr;
};

}  // namespace zn::client
