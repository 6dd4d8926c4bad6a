/*
 * Dialog for choosing how to view a basic-data list, either by a name or by a category. Both
 * constructors build the same widgets. The two radio buttons switch which controls are enabled.
 * The pickers fill the visible name or path fields and the hidden category code and code set. OK
 * checks that the chosen mode has a value, sets HadSelect and closes; Cancel closes and leaves
 * HadSelect as it was. The caller reads the fields afterwards.
 */
#include "client/basicdata/frmcakanxuanzebase.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/basicdata/frmfenleixuanze.h"
#include "client/core/picker.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

TFrmCaKanXuanZeBase::TFrmCaKanXuanZeBase(QWidget* parent) : TFrmBase(parent)
{
    BuildUi();
}

TFrmCaKanXuanZeBase::TFrmCaKanXuanZeBase(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    BuildUi();
}

void TFrmCaKanXuanZeBase::BuildUi()
{
    // Set before anything else so that code using sName sees the dialog's own name.
    sName = QStringLiteral("FrmCaKanXuanZe");
    setWindowTitle(QStringLiteral("查看方式选择"));

    lblTitle = new QLabel(QStringLiteral("查看方式选择"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    // Scales the current size, so the title stays 1.4 times the dialog's font whatever the
    // platform default.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    const auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    RBtnMinCen = named(new QRadioButton(QStringLiteral("名称"), this), "RBtnMinCen");
    RBtnMinCen->setChecked(true);
    EdtMinCen = named(new QLineEdit(this), "EdtMinCen");
    btnMinCen = named(new QPushButton(QStringLiteral(">>"), this), "btnMinCen");
    RBtnFenLei = named(new QRadioButton(QStringLiteral("分类"), this), "RBtnFenLei");
    EdtLbPath = named(new QLineEdit(this), "EdtLbPath");
    EdtLbPath->setReadOnly(true);
    btnFenLei = named(new QPushButton(QStringLiteral(">>"), this), "btnFenLei");
    ChkHzfl = named(new QCheckBox(QStringLiteral("含子分类"), this), "ChkHzfl");
    EdtLbbh = named(new QLineEdit(this), "EdtLbbh");
    // Holds the chosen category code, and EdtFlQuan holds the set of codes ChooseCategory
    // returned. Both are hidden, and only the path is shown.
    EdtLbbh->hide();
    EdtFlQuan = named(new QLineEdit(this), "EdtFlQuan");
    EdtFlQuan->hide();
    for (QPushButton* b : {btnMinCen, btnFenLei}) {
        // Without auto-default these small buttons would take Enter from OK, which is the only
        // default button.
        b->setAutoDefault(false);
        b->setFixedWidth(32);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(RBtnMinCen, 0, 0);
    grid->addWidget(EdtMinCen, 0, 1);
    grid->addWidget(btnMinCen, 0, 2);
    grid->addWidget(RBtnFenLei, 1, 0);
    grid->addWidget(EdtLbPath, 1, 1);
    grid->addWidget(btnFenLei, 1, 2);
    grid->addWidget(ChkHzfl, 2, 1);
    grid->setColumnStretch(1, 1);

    btnQueDing = named(new QPushButton(QStringLiteral("确定"), this), "btnQueDing");
    btnQueDing->setDefault(true);
    btnQuXiao = named(new QPushButton(QStringLiteral("取消"), this), "btnQuXiao");
    btnQuXiao->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQueDing);
    buttons->addWidget(btnQuXiao);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(400);

    connect(btnMinCen, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::PickName);
    connect(btnFenLei, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::PickCategory);
    connect(btnQueDing, &QPushButton::clicked, this, &TFrmCaKanXuanZeBase::BtnQueDingClick);
    connect(btnQuXiao, &QPushButton::clicked, this, &QDialog::close);
    // One signal is enough, because auto-exclusive radio buttons on the same parent toggle
    // RBtnMinCen whichever one is clicked.
    connect(RBtnMinCen, &QRadioButton::toggled, this, &TFrmCaKanXuanZeBase::ModeChanged);
    // Brings the enabled states in line with the initial check on the name button.
    ModeChanged();
}

void TFrmCaKanXuanZeBase::ModeChanged()
{
    const bool byName = RBtnMinCen->isChecked();
    EdtMinCen->setEnabled(byName);
    btnMinCen->setEnabled(byName);
    EdtLbPath->setEnabled(!byName);
    btnFenLei->setEnabled(!byName);
    ChkHzfl->setEnabled(!byName);
}

void TFrmCaKanXuanZeBase::PickName()
{
    zn::data::MemDataSet chosen;
    // A cancelled pick and an empty result both leave the name as it was.
    if (!PickRecord(GuaLiClass, this, &Dm(), chosen) || chosen.isEmpty())
        return;
    // Only the first chosen row is used, and nothing changes if that field is missing.
    const int field = chosen.fieldIndex(ZlFdName);
    if (field >= 0)
        EdtMinCen->setText(chosen.value(0, field).toString());
}

void TFrmCaKanXuanZeBase::PickCategory()
{
    // The current code is passed in; a cancelled choice leaves all three fields untouched.
    const std::optional<CategoryChoice> choice = ChooseCategory(Dm(), this, FlTb, EdtLbbh->text());
    if (!choice)
        return;
    EdtLbPath->setText(choice->path);
    EdtLbbh->setText(choice->code);
    EdtFlQuan->setText(choice->set);
}

void TFrmCaKanXuanZeBase::BtnQueDingClick()
{
    if (RBtnMinCen->isChecked() && EdtMinCen->text().isEmpty()) {
        ShowInfo(QStringLiteral("名称不能为空！"));
        return;
    }
    // An empty code is what the "(所有)" entry leaves, so choosing all categories is refused here.
    if (RBtnFenLei->isChecked() && EdtLbbh->text().isEmpty()) {
        ShowInfo(QStringLiteral("要选择一个分类！不能为：(所有)"));
        return;
    }
    HadSelect = true;
    close();
}

}  // namespace zn::client
