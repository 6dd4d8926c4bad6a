/*
 * The login dialog. On each non-spontaneous show it centres itself, fills the user name list
 * through the data module and restores its options and the last user name from the ini file. OK
 * asks the server to check the name and the hashed password. Only on success does it save the
 * options and the last user, set CanLogin and accept. During both server calls, pnlTiShi is shown
 * centred over the controls and handed to the data module.
 */
#include "client/core/frmdenlu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "platform/dataset/datapacket.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

const QString kSection = QStringLiteral("FrmDenLu");
const QString kAutoLoadKey = QStringLiteral("ChkAutoLoad");
const QString kAutoFillKey = QStringLiteral("chkAutoFill");
const QString kLastUserKey = QStringLiteral("LastUser");

QLabel* Label(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton* Button(const QString& name, const QString& caption)
{
    auto* btn = new QPushButton(caption);
    btn->setObjectName(name);
    btn->setMinimumSize(80, 28);
    return btn;
}

QCheckBox* CheckBox(const QString& name, const QString& caption)
{
    auto* chk = new QCheckBox(caption);
    chk->setObjectName(name);
    return chk;
}

}  // namespace

TFrmDenLu::TFrmDenLu(TDm1& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      fDm(dm)
{
    setObjectName(QStringLiteral("FrmDenLu"));
    setWindowTitle(QStringLiteral("登录到系统"));
    BuildControls();
    // The dialog is accepted only after a successful login. On failure it stays open for another
    // try.
    connect(btn1, &QPushButton::clicked, this, [this] {
        if (Login())
            accept();
    });
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmDenLu::~TFrmDenLu() = default;

void TFrmDenLu::BuildControls()
{
    cbb1 = new QComboBox;
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->setEditable(true);
    // Names the user types are never added to the offered list.
    cbb1->setInsertPolicy(QComboBox::NoInsert);
    edt2 = new QLineEdit;
    edt2->setObjectName(QStringLiteral("edt2"));
    edt2->setEchoMode(QLineEdit::Password);
    edt2->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    auto* hint = new QLabel(QStringLiteral("默认密码为空。"));
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: red;"));
    chkAutoLoad = CheckBox(QStringLiteral("chkAutoLoad"), QStringLiteral("自动载入用户名列表"));
    chkAutoFill = CheckBox(QStringLiteral("chkAutoFill"), QStringLiteral("自动填入上次登录名"));
    btn1 = Button(QStringLiteral("btn1"), QStringLiteral("确定"));
    btn2 = Button(QStringLiteral("btn2"), QStringLiteral("取消"));
    btn1->setDefault(true);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->addWidget(Label(QStringLiteral("用户名")), 0, 0);
    fields->addWidget(cbb1, 0, 1);
    fields->addWidget(Label(QStringLiteral("密码")), 1, 0);
    fields->addWidget(edt2, 1, 1);
    fields->addWidget(hint, 2, 1);
    fields->setColumnMinimumWidth(1, 220);
    auto* options = new QHBoxLayout;
    options->addWidget(chkAutoLoad);
    options->addWidget(chkAutoFill);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    buttons->addStretch();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(24, 20, 24, 16);
    main->setSpacing(12);
    main->addLayout(fields);
    main->addLayout(options);
    main->addLayout(buttons);
    // The dialog's size follows the layout's size hint and cannot be changed by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The panel is outside the layout and is placed by hand in showEvent over the middle of the
    // dialog.
    pnlTiShi = new QLabel(this);
    pnlTiShi->setObjectName(QStringLiteral("pnlTiShi"));
    pnlTiShi->setAlignment(Qt::AlignCenter);
    pnlTiShi->setFrameShape(QFrame::Panel);
    pnlTiShi->setAutoFillBackground(true);
    pnlTiShi->hide();
}

void TFrmDenLu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as restoring from minimised, skip the reload.
    if (event->spontaneous())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
    activateWindow();
    // The panel has 10 px side margins, is 40 px tall and is centred vertically. A 200 px dialog
    // puts it at y 80..120.
    pnlTiShi->setGeometry(10, height() / 2 - 20, width() - 20, 40);
    LoadOnShow();
}

bool TFrmDenLu::LoadUserNames()
{
    pnlTiShi->show();
    pnlTiShi->raise();
    QString xml;
    const bool ok = fDm.dmGetUserNameList(xml, pnlTiShi);
    // It is hidden whether or not the call succeeded.
    pnlTiShi->hide();
    if (!ok)
        return false;
    zn::data::MemDataSet names;
    zn::data::fromXmlPacket(xml, names);
    const int col = names.fieldIndex(QStringLiteral("ygxm"));
    // If the packet has no ygxm column, no names are offered.
    for (int r = 0; col >= 0 && r < names.rowCount(); ++r)
        cbb1->addItem(names.value(r, col).toString());
    // The list only offers names; the edit starts empty as before.
    cbb1->setCurrentIndex(-1);
    return true;
}

void TFrmDenLu::LoadOnShow()
{
    const QString ini = ZtInfo().IniFile;
    cbb1->clear();
    // Unticked first, so a failed name load leaves the option off and the edit empty.
    chkAutoFill->setChecked(false);
    chkAutoLoad->setChecked(ReadIniBool(kAutoLoadKey, kSection, ini, true));
    // After a failed load nothing is filled in and focus is not set.
    if (chkAutoLoad->isChecked() && !LoadUserNames()) {
        ShowInfo(QStringLiteral("取得用户列表失败！"));
        return;
    }
    chkAutoFill->setChecked(ReadIniBool(kAutoFillKey, kSection, ini, true));
    if (chkAutoFill->isChecked())
        cbb1->setEditText(ReadIniString(kLastUserKey, kSection, ini, QString()));
    // A remembered name that is not in the list is cleared. With auto-load off the list is empty,
    // so every remembered name is cleared.
    if (cbb1->findText(cbb1->currentText()) < 0)
        cbb1->setEditText(QString());
    // Focus goes to the user name when it is empty, otherwise to the password.
    if (cbb1->currentText().isEmpty())
        cbb1->setFocus();
    else
        edt2->setFocus();
}

bool TFrmDenLu::Login()
{
    pnlTiShi->show();
    pnlTiShi->raise();
    QString reStr;
    // The name is sent as typed, and the password only as Md5Hex of its text.
    const bool ok = fDm.dmDenLuYanZen(cbb1->currentText(), Md5Hex(edt2->text()), reStr, pnlTiShi);
    pnlTiShi->hide();
    if (!ok) {
        // Without a reason from the server (connection given up, call failed) say something.
        ShowInfo(reStr.isEmpty() ? QStringLiteral("登录失败！") : reStr);
        return false;
    }
    const QString ini = ZtInfo().IniFile;
    // What is stored is CurrentUser().Name, not the combo text. Options and the last user are
    // written only after a successful login, so a cancel keeps the old ones.
    WriteIniString(kLastUserKey, kSection, CurrentUser().Name, ini);
    WriteIniBool(kAutoLoadKey, kSection, chkAutoLoad->isChecked(), ini);
    WriteIniBool(kAutoFillKey, kSection, chkAutoFill->isChecked(), ini);
    // This is the only place that sets CanLogin.
    CanLogin = true;
    return true;
}

}  // namespace zn::client
