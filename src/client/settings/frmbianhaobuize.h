#pragma once

#include "client/core/basefrm.h"
#include "client/settings/bianhaoguizeshuju.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zn::client {

// "编号规则设置": the rule by which the server numbers the documents of RuleName (the opener
// sets it; "shdzbst" for delivery notes), with a sample of a number made today. The rule is
// read just after the dialog is up; a failed read closes it.
class TFrmBianHaoBuiZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmBianHaoBuiZe(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmBianHaoBuiZe() override;

    QString RuleName;
    QLineEdit* edtBhqz = nullptr;
    QComboBox* cbbNws = nullptr;
    QComboBox* cbbYws = nullptr;
    QComboBox* cbbRws = nullptr;
    QComboBox* cbbSxhws = nullptr;
    QLineEdit* edtSl = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Reads the rule into the controls; false when the read failed.
    bool LoadRule();
    // Puts a rule into the controls (an unknown value selects the list's fallback item).
    void ShowRule(const TBianHaoGuiZeShuJu& rule);
    // The rule the controls show.
    TBianHaoGuiZeShuJu Rule() const;
    // "保存" without the click; false when the server refused.
    bool BitBtn1Click();

protected:
    // The query has told the user why a read failed; the dialog then closes.
    bool FirstLoad() override;

private:
    void BuildControls();
    void RefreshShiLi();
};

}  // namespace zn::client
