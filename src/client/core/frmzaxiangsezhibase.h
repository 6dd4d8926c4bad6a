#pragma once

#include "client/core/basefrm.h"

class QPushButton;
class QVBoxLayout;

namespace zn::client {

// A small settings dialog: the subclass puts its controls into Body(); "保存" sets HadSave and
// closes, "取消" closes. The caller presets the controls, runs exec() and reads them back only
// when HadSave is true.
class TFrmZaXiangSeZhiBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmZaXiangSeZhiBase(QWidget* parent = nullptr);

    bool HadSave = false;
    QPushButton* btnBaoCun = nullptr;
    QPushButton* btnQuXiao = nullptr;

protected:
    QVBoxLayout* Body() const { return fBody; }

private:
    QVBoxLayout* fBody = nullptr;
};

}  // namespace zn::client
