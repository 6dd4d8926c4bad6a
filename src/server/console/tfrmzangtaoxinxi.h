#pragma once

#include <memory>
#include <QDialog>

#include "server/zangtaoguanli.h"

namespace Ui {
class TFrmZangTaoXinXi;
}

namespace zn::server {

// The account-set dialog: name, folder and remark of a new account set.
class TFrmZangTaoXinXi : public QDialog {
    Q_OBJECT
public:
    explicit TFrmZangTaoXinXi(QWidget* parent = nullptr);
    ~TFrmZangTaoXinXi() override;

    // True once "确定" accepted the input.
    bool HadSave() const { return m_hadSave; }
    // The fields as they stand: trimmed, the folder in lower case, once accepted.
    TZangTaoXinXi ZangTaoXinXi() const;

    // The "确定" button: checks the input and closes when it is accepted; otherwise shows why
    // and stays open.
    void BtnOkClick();

private:
    std::unique_ptr<Ui::TFrmZangTaoXinXi> m_ui;
    bool m_hadSave = false;
};

}  // namespace zn::server
