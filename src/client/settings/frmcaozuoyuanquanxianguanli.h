#pragma once

#include <cstdint>
#include <QHash>

#include "client/core/basefrm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zn::client {

// "操作员权限设置": one check box per permission position of the operator CtrlMemberName,
// loaded just after the dialog is up (a failed load closes it) and saved as a whole with
// "保存设置". The opener sets CtrlMemberName and runs exec().
class TFrmCaoZuoYuanQuanXianGuanLi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaoZuoYuanQuanXianGuanLi(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmCaoZuoYuanQuanXianGuanLi() override;

    QString CtrlMemberName;
    QLabel* pnlTop = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;

    // The box of a position; nullptr for a position without one.
    QCheckBox* Box(std::uint8_t position) const { return fBoxes.value(position); }
    // Whether the operator's permissions are on the screen.
    bool IsLoaded() const { return fLoaded; }

    // Reads the operator's permissions into the boxes; false (after telling the user) when
    // they could not be read.
    bool LoadQuanXian();
    // "保存设置" without the click: false when refused or failed.
    bool btn1Click();

protected:
    void OnShown() override;
    bool FirstLoad() override;

private:
    void BuildControls();
    QGroupBox* Group(const QString& caption, const char* name, QList<QCheckBox*> boxes,
                     int columns);

    QHash<std::uint8_t, QCheckBox*> fBoxes;
    bool fSized = false;
    bool fLoaded = false;
};

}  // namespace zn::client
