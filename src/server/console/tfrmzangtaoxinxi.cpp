/*
 * Runs the dialog for a new account set: OK trims the form's texts and checks them, then either
 * shows the refusal and stays open or marks the input saved and accepts; callers read the fields
 * after exec.
 */
#include "server/console/tfrmzangtaoxinxi.h"

#include "shared/widgets/formhelpers.h"
#include "shared/widgets/my_dlgbox.h"
#include "ui_tfrmzangtaoxinxi.h"

namespace zn::server {

TFrmZangTaoXinXi::TFrmZangTaoXinXi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TFrmZangTaoXinXi>())
{
    m_ui->setupUi(this);
    // SetFixedSize pins the window to the layout's size hint, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_ui->BtnOk, &QPushButton::clicked, this, &TFrmZangTaoXinXi::BtnOkClick);
    connect(m_ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmZangTaoXinXi::~TFrmZangTaoXinXi() = default;

TZangTaoXinXi TFrmZangTaoXinXi::ZangTaoXinXi() const
{
    return {m_ui->Edtztm->text(), m_ui->EdtZtwjj->text(), m_ui->EdtBeiZu->text()};
}

void TFrmZangTaoXinXi::BtnOkClick()
{
    TrimFormTexts(this);
    TZangTaoXinXi info = ZangTaoXinXi();
    const QString refusal = CheckZangTaoXinXi(info);
    // The folder as the check left it is written back even on refusal, so the field shows the form
    // that would be used.
    m_ui->EdtZtwjj->setText(info.Ztwjj);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    m_hadSave = true;
    accept();
}

}  // namespace zn::server
