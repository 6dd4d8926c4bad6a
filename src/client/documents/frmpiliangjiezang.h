#pragma once

#include <QDate>

#include "client/core/basefrm.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zn::client {

// "批量结账": the conditions of a batch settlement, by document numbers or by customer and
// business-date range. It sends nothing itself: when SelOk is true the document list reads the
// mode, the numbers, the customer and the two dates and writes the settlement.
class TFrmPiLiangJieZang : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmPiLiangJieZang(TDm1& dm, QWidget* parent = nullptr);

    // The user confirmed the settlement.
    bool SelOk = false;
    // The day the quick periods count from; the current date while invalid.
    QDate fToday;

    QLabel* lblTitle = nullptr;
    QRadioButton* rb1 = nullptr;  // by document numbers
    QLineEdit* EdtDjbh = nullptr;
    QRadioButton* rb2 = nullptr;  // by customer and period
    QLineEdit* EdtKeHuMin = nullptr;
    QPushButton* btnKeHu = nullptr;  // ">>"
    QComboBox* cbbRiQi = nullptr;    // quick periods
    QDateEdit* dtpQ = nullptr;       // "起日"
    QDateEdit* dtpZ = nullptr;       // "止日"
    QLabel* lblTiShi = nullptr;
    QPushButton* btnJieZang = nullptr;  // "按条件结账"
    QPushButton* btnQuXiao = nullptr;   // "取消"

    // Trims the texts and checks the chosen mode's values; false after showing why.
    bool CheckInput();
    // "按条件结账": the checks, then the question; Yes confirms and closes.
    void BtnJieZangClick();
    // ">>": the customer from the partner list.
    void PickKeHu();
    // The dates of the period chosen in cbbRiQi.
    void ApplyQuickPeriod();

protected:
    void OnShown() override;

private:
    void BuildUi();
};

}  // namespace zn::client
