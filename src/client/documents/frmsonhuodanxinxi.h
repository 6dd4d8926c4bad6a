#pragma once

#include "client/documents/frmdanjuxinxibase.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zn::client {

struct NoteHeaderField;
class LineGrid;
class TMyStringGrid;

// "送货单信息": the delivery note's header, lines and totals.
class TFrmSonHuoDanXinXi : public TFrmDanJuXinXiBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanXinXi(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmSonHuoDanXinXi() override;

    void ChuShiZhi() override;

    bool FillCtrls() override;
    bool BeforeSaveCheck() override;
    QStringList SetSaveSql() override;
    QStringList SetCmdSql() override;
    bool ChuShiUi() override;
    void SetSelfReadOnly() override;
    void DelSelfText() override;

    // ">>" beside "经手人", "客户名称", "承运单位"; nothing in view mode.
    void PickJinSouRen();
    void PickKeHu();
    void PickCenYun();

    LineGrid& Lines() const { return *fLines; }

    QLineEdit* EdtDjbh = nullptr;
    QDateTimeEdit* dtpYeWuRiQi = nullptr;
    QLineEdit* EdtJinSouRen = nullptr;
    QPushButton* btnJinSouRen = nullptr;
    QGroupBox* gbKeHu = nullptr;
    QLineEdit* EdtKeHuMin = nullptr;
    QPushButton* btnKeHu = nullptr;
    QLineEdit* EdtDdh1 = nullptr;
    QCheckBox* ChkWldw = nullptr;  // "更多信息"
    QLineEdit* EdtDfdz1 = nullptr;
    QLineEdit* EdtDflxr1 = nullptr;
    QLineEdit* EdtDfdh1 = nullptr;
    QCheckBox* ChkWuLiuXinxi = nullptr;  // "使用物流信息"
    QGroupBox* gbWuLiu = nullptr;
    QLineEdit* EdtCenYunDanWei = nullptr;
    QPushButton* btnCenYun = nullptr;
    QLineEdit* EdtCenYunRen = nullptr;
    QLineEdit* EdtCenYunDianHua = nullptr;
    QLineEdit* EdtYunDanHao = nullptr;
    QLineEdit* EdtYuSuFeiYon = nullptr;
    QLineEdit* EdtFaPiaoHaoMa = nullptr;
    QLineEdit* EdtBeiZu = nullptr;
    QLineEdit* EdtDanJuJinE = nullptr;
    QLineEdit* EdtYouHuiJinE = nullptr;
    QLineEdit* EdtYinSouJinE = nullptr;
    QLineEdit* EdtYiSouJinE = nullptr;
    TMyStringGrid* StrGrd1 = nullptr;
    QComboBox* CbbZiDonDanJia = nullptr;  // "自动填入单价"

protected:
    void SaveOptions() override;
    QStringList OtherEnteredValues() const override;

private:
    void BuildUi();
    void ApplyWldwLayout();
    void ApplyWuLiuLayout();
    void ShowTotal();
    // Leaving an amount edit: reformatted with the amount decimals, or, when it cannot be
    // kept, the reason shown and the focus back in it (false).
    bool ReformatAmount(QLineEdit* edit);
    // What is wrong with an amount edit's text; empty when nothing.
    QString AmountProblem(const QLineEdit* edit) const;
    QString CaptionOf(const QLineEdit* edit) const;
    // The edit a field of the picked row goes into.
    using PickedField = std::pair<QLineEdit*, const char*>;
    // Nothing in view mode; else the list listClass in selection mode, the picked row's fields
    // into their edits, and the focus on next.
    void Pick(const char* listClass, const QList<PickedField>& fields, QWidget* next);

    LineGrid* fLines = nullptr;
    // The edits of the header's fields (notesql.h), loaded and saved by their column.
    QList<std::pair<const NoteHeaderField*, QLineEdit*>> fHeaderEdits;
};

}  // namespace zn::client
