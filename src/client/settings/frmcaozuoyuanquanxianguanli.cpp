/*
 * Shows one check box per permission position from QxCheckBoxes, grouped by each entry's group
 * caption, for the operator in CtrlMemberName. FirstLoad runs LoadQuanXian, which reads that
 * operator's ygzl row and checks each non-forum box from the character of qx at its position.
 * btn1Click builds a new qx string from the boxes through SavedQuanXian and writes it back with
 * command CmdQxChanged. fBoxes maps a position to its box and is the only link between the string
 * and the screen. fLoaded keeps a save from running before a load has succeeded.
 */
#include "client/settings/frmcaozuoyuanquanxianguanli.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "client/settings/quanxianbiao.h"
#include "platform/dataset/datapacket.h"
#include "shared/contract.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

TFrmCaoZuoYuanQuanXianGuanLi::TFrmCaoZuoYuanQuanXianGuanLi(TDm1& dm, QWidget* parent)
    : TFrmBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmCaoZuoYuanQuanXianGuanLi"));
    setWindowTitle(QStringLiteral("操作员权限设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
}

TFrmCaoZuoYuanQuanXianGuanLi::~TFrmCaoZuoYuanQuanXianGuanLi() = default;

// Lays the boxes out row by row in the given number of columns, with a stretch row after the last.
// Example: 5 boxes in 2 columns fill rows 0 to 2, and (5 + 2 - 1) / 2 = 3 puts the stretch on row
// 3. An empty list puts the stretch on row 0. columns must not be zero.
QGroupBox* TFrmCaoZuoYuanQuanXianGuanLi::Group(const QString& caption, const char* name,
                                               QList<QCheckBox*> boxes, int columns)
{
    auto* group = new QGroupBox(caption);
    group->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(16);
    for (int i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes[i], i / columns, i % columns);
    grid->setRowStretch(int((boxes.size() + columns - 1) / columns), 1);
    return group;
}

void TFrmCaoZuoYuanQuanXianGuanLi::BuildControls()
{
    pnlTop = new QLabel(QStringLiteral("     操作员权限设置"));
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setMinimumHeight(40);
    pnlTop->setStyleSheet(QStringLiteral(
        "QLabel { background: white; font-size: 16px; font-weight: bold; border-bottom: 1px "
        "solid #c0c0c0; }"));

    QHash<QString, QList<QCheckBox*>> byGroup;
    // Boxes keep the order of QxCheckBoxes within their group. Two entries with the same position
    // would leave only the later box in fBoxes.
    for (const QxCheckBox& def : QxCheckBoxes()) {
        auto* box = new QCheckBox(QString::fromUtf8(def.caption));
        box->setObjectName(QLatin1String(def.name));
        byGroup[QString::fromUtf8(def.group)] << box;
        fBoxes.insert(def.position, box);
    }
    // The column counts differ by group: five for the wide groups, two for the three groups that
    // share a row below.
    auto* shd = Group(QStringLiteral("送货单管理"), "gbShd",
                      byGroup.value(QStringLiteral("送货单管理")), 5);
    auto* sp = Group(QStringLiteral("商品资料管理"), "gbSp",
                     byGroup.value(QStringLiteral("商品资料管理")), 2);
    auto* dw = Group(QStringLiteral("往来单位管理"), "gbDw",
                     byGroup.value(QStringLiteral("往来单位管理")), 2);
    auto* yg = Group(QStringLiteral("员工资料管理"), "gbYg",
                     byGroup.value(QStringLiteral("员工资料管理")), 2);
    auto* qt =
        Group(QStringLiteral("其它项目"), "gbQiTa", byGroup.value(QStringLiteral("其它项目")), 5);
    auto* lt =
        Group(QStringLiteral("公司论坛"), "gbLunTan", byGroup.value(QStringLiteral("公司论坛")), 3);
    // The forum was never built; its boxes stay unchecked and out of sight.
    lt->hide();

    btn1 = new QPushButton(QStringLiteral("保存设置"));
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setAutoDefault(false);
    btn1->setMinimumSize(90, 30);
    btn2 = new QPushButton(QStringLiteral("取消"));
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setAutoDefault(false);
    btn2->setMinimumSize(90, 30);

    auto* basics = new QHBoxLayout;
    basics->addWidget(sp);
    basics->addWidget(dw);
    basics->addWidget(yg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 12);
    body->addWidget(shd);
    body->addLayout(basics);
    body->addWidget(qt);
    body->addWidget(lt);
    body->addStretch();
    body->addLayout(buttons);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(pnlTop);
    main->addLayout(body, 1);

    connect(btn1, &QPushButton::clicked, this, &TFrmCaoZuoYuanQuanXianGuanLi::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

// fSized makes the sizing run only once. The width is at least 560; for example a hint of 500 by
// 400 fixes the dialog at 560 by 400.
void TFrmCaoZuoYuanQuanXianGuanLi::OnShown()
{
    // The size the controls need once they are polished for the screen.
    if (fSized)
        return;
    fSized = true;
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

bool TFrmCaoZuoYuanQuanXianGuanLi::FirstLoad()
{
    return LoadQuanXian();
}

bool TFrmCaoZuoYuanQuanXianGuanLi::LoadQuanXian()
{
    // Backup and restore belong to the server console in the network edition.
    Box(QxBeiFen)->setVisible(!Dm().IsWangLuo);
    Box(QxHuiFu)->setVisible(!Dm().IsWangLuo);
    // The operator's name goes into both the window title and the header text.
    const QString caption = QStringLiteral("操作员权限设置  操作员：") + CtrlMemberName;
    setWindowTitle(caption);
    pnlTop->setText(QStringLiteral("     ") + caption);

    QStringList result;
    {
        const BusyScope busy = Busy();
        // The query asks for kdl = 1, so an employee who has stopped being an operator gives no
        // row.
        if (!Dm().dmGetSj2({QStringLiteral("select * from ygzl where kdl = 1 and ygxm = ") +
                            zn::sql::Quoted(CtrlMemberName)},
                           result, busy.TiShi(), QxCaoZuoYuan))
            return false;
    }
    zn::data::MemDataSet ds;
    // Exactly one row is needed; both no row and several rows end in the same message.
    if (result.isEmpty() || !zn::data::fromXmlPacket(result.first(), ds) || ds.rowCount() != 1) {
        ShowInfo(QStringLiteral("操作员不存在！"));
        return false;
    }
    const int col = ds.fieldIndex(QStringLiteral("qx"));
    // A missing qx column is treated as an empty string before padding.
    const QString qx = PaddedQuanXian(col < 0 ? QString() : ds.value(0, col).toString());
    // Position p reads character p - 1: position 3 is checked when qx[2] is '1'. Forum boxes are
    // skipped, so they stay unchecked.
    for (const QxCheckBox& def : QxCheckBoxes()) {
        if (!def.forum)
            Box(def.position)->setChecked(qx[def.position - 1] == QLatin1Char('1'));
    }
    fLoaded = true;
    return true;
}

bool TFrmCaoZuoYuanQuanXianGuanLi::btn1Click()
{
    // Before a successful load the boxes hold no operator's data, so nothing is saved and no
    // message is shown.
    if (!fLoaded)
        return false;
    // Keeps the logged-in operator from clearing their own operator-management permission.
    if (!Box(QxCaoZuoYuan)->isChecked() && CtrlMemberName == CurrentUser().Name) {
        ShowInfo(QStringLiteral("修改当前操作员的权限时，“操作员管理权限”必须选择！"));
        return false;
    }
    // The hidden backup and restore boxes hold what was loaded and go back unchanged.
    const QString qx =
        SavedQuanXian([this](std::uint8_t position) { return Box(position)->isChecked(); });
    // The command carries the operator's name in Par1 and the full new qx string in Par2.
    TCommandInfo cmd;
    cmd.MessageID = CmdQxChanged;
    cmd.Par1 = WireValue(CtrlMemberName);
    cmd.Par2 = WireValue(qx);
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        ok = Dm().dmExcSql({QStringLiteral("update ygzl set qx = ") + zn::sql::Quoted(qx) +
                            QStringLiteral(" where ygxm = ") + zn::sql::Quoted(CtrlMemberName)},
                           {}, reStr, busy.TiShi(), cmd, QxCaoZuoYuan);
    }
    // The dialog stays open after both success and failure; only the cancel button or the close
    // button closes it.
    if (ok)
        ShowInfo(QStringLiteral("修改权限成功！"));
    else
        ShowInfo(QStringLiteral("修改权限出错！") + reStr);
    return ok;
}

}  // namespace zn::client
