#pragma once

#include <memory>
#include <QDialog>

namespace Ui {
class TfrmFuWuQiPeiZhi;
}

namespace zn::client {

// The server-settings dialog: how to reach the server (IP address or domain name) and its port.
// Shows the values of the application record; "确定" checks them, stores them there and in
// section "FuWuSeZhi" of the main settings file.
class TfrmFuWuQiPeiZhi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFuWuQiPeiZhi(QWidget* parent = nullptr);
    ~TfrmFuWuQiPeiZhi() override;

    // Set by "确定" once the settings are stored, cleared by "取消"; the close box leaves it.
    bool HadSave = false;

    // The "确定" checks and the save, without closing: false after showing the first refusal.
    // The application record changes only when every check passes.
    bool SaveSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillFromAppInfo();
    void btn1Click();
    void btn2Click();

    std::unique_ptr<Ui::TfrmFuWuQiPeiZhi> ui;
};

}  // namespace zn::client
