#pragma once

#include "client/core/basefrm.h"
#include "shared/vkclasses.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace zn::client {

// "系统设置": the company details and the decimals of the account set (the one-row table
// xtsz). Shows the client's current settings; "保存" replaces the row, takes the values into
// this client at once and tells every other client with command 1138.
class TFrmXiTonSeZhi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmXiTonSeZhi(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmXiTonSeZhi() override;

    // Whether the settings were saved.
    bool HasSave = false;

    QTabWidget* pgc1 = nullptr;
    QLineEdit* edtGsmc = nullptr;
    QLineEdit* edtLxdz = nullptr;
    QLineEdit* edtLxr = nullptr;
    QLineEdit* edtLxdh = nullptr;
    QLineEdit* edtCz = nullptr;
    QLineEdit* edtYb = nullptr;
    QLineEdit* EdtWangZan = nullptr;
    QLineEdit* edtDzyx = nullptr;
    QSpinBox* seDjxsw = nullptr;
    QSpinBox* seSlxs = nullptr;
    QSpinBox* seJexs = nullptr;
    QCheckBox* ChkSangPinMin = nullptr;
    QCheckBox* ChkYuanGon = nullptr;
    QCheckBox* ChkWangLaiDanWei = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;

    // The controls from settings, and the settings the controls show.
    void ShowXtsz(const TXtszInfo& settings);
    TXtszInfo Xtsz() const;
    // The statements "保存" sends for settings.
    static QStringList SaveSql(const TXtszInfo& settings);
    // "保存" without the click: false when the server refused.
    bool btn1Click();

protected:
    void OnShown() override;

private:
    void BuildControls();
};

}  // namespace zn::client
