#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace zn::client {

class TDm1;

// The login to the chosen account set. On show it fills the operator list from the server and
// the last operator's name (section "FrmDenLu" of the account set's settings file); "确定"
// checks name and password with the server, which starts the session. CanLogin tells the
// outcome.
class TFrmDenLu : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDenLu(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmDenLu() override;

    bool CanLogin = false;

    // What showing does: the options, the operator list and the last name.
    void LoadOnShow();
    // The login of "确定", without closing: false after showing the refusal.
    bool Login();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    bool LoadUserNames();

    TDm1& fDm;
    QComboBox* cbb1 = nullptr;
    QLineEdit* edt2 = nullptr;
    QCheckBox* chkAutoLoad = nullptr;
    QCheckBox* chkAutoFill = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;
    QLabel* pnlTiShi = nullptr;
};

}  // namespace zn::client
