/*
 * Lists the operators, meaning employees whose ygzl row has kdl = 1, in a one-column grid. From
 * there the user can make an employee an operator, clear the flag again, open the permission
 * dialog or set a password. FirstLoad fills ClientDataSet1 from the server. The add and remove
 * handlers change only the server: through ExcCaoZuoYuan they send a CmdOperatorAdded or
 * CmdOperatorRemoved command that carries the name and this dialog's handle. ExecuteCmd turns such
 * commands into a row inserted or removed in place. The handle tells it whether to select the new
 * row or to put the user's previous selection back.
 */
#include "client/settings/frmcaozuoyuanguanli.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/core/picker.h"
#include "client/core/sujumukuai.h"
#include "client/settings/frmcaozuoyuanquanxianguanli.h"
#include "client/settings/mimaxiugai.h"
#include "platform/dataset/datapacket.h"
#include "platform/grid/plaindatagrid.h"
#include "shared/contract.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// Codes that ShowErrorAndLog records with a failure. kCaoZuoFailed serves both a failed removal
// and a failed password change.
constexpr qint64 kTianJiaFailed = 201102181442;
constexpr qint64 kCaoZuoFailed = 201005120737;
// The one column of the grid and of every query here. A fieldIndex below zero for it means nothing
// has been loaded yet.
const QString kYgxm = QStringLiteral("ygxm");

QPushButton* AddButton(QVBoxLayout* column, const char* name, const QString& caption)
{
    auto* btn = new QPushButton(caption);
    btn->setObjectName(QLatin1String(name));
    // With auto-default off, Enter in the dialog does not press whichever button has focus.
    btn->setAutoDefault(false);
    btn->setMinimumSize(100, 30);
    column->addWidget(btn);
    return btn;
}

// Where name goes among names so that the list keeps the order of its query ("order by ygxm"),
// which compares the names' UTF-8 bytes: an added operator stands where the next opening
// shows it.
int SortedRow(const QStringList& names, const QString& name)
{
    // The name goes before the first name whose bytes compare greater, so equal names end up after
    // it. Example: with {"A","C"}, "B" gives 1 and "D" gives 2 (the end). An empty list gives 0.
    const QByteArray key = name.toUtf8();
    for (int row = 0; row < names.size(); ++row) {
        if (names[row].toUtf8() > key)
            return row;
    }
    return static_cast<int>(names.size());
}

}  // namespace

// Only builds the controls. The list stays empty until FirstLoad.
TFrmCaoZuoYuanGuanLi::TFrmCaoZuoYuanGuanLi(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmCaoZuoYuanGuanLi"));
    setWindowTitle(QStringLiteral("操作员管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
}

TFrmCaoZuoYuanGuanLi::~TFrmCaoZuoYuanGuanLi() = default;

void TFrmCaoZuoYuanGuanLi::BuildControls()
{
    pnlTop = new QLabel(QStringLiteral("    操作员管理"));
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setMinimumHeight(40);
    pnlTop->setStyleSheet(QStringLiteral(
        "QLabel { background: white; font-size: 16px; font-weight: bold; border-bottom: 1px "
        "solid #c0c0c0; }"));

    DbGrd1 = new zn::grid::PlainDataGrid;
    DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    DbGrd1->addColumn({kYgxm, QStringLiteral("操作员名"), 150});
    // Bound here to the still empty set, so the grid exists before any data arrives.
    DbGrd1->setDataSet(&ClientDataSet1);

    auto* buttons = new QVBoxLayout;
    btn1 = AddButton(buttons, "btn1", QStringLiteral("添加"));
    btn2 = AddButton(buttons, "btn2", QStringLiteral("删除"));
    btn3 = AddButton(buttons, "btn3", QStringLiteral("设置权限"));
    btn4 = AddButton(buttons, "btn4", QStringLiteral("修改密码"));
    // The stretch pushes the exit button to the bottom, away from the four action buttons.
    buttons->addStretch();
    Btn5 = AddButton(buttons, "Btn5", QStringLiteral("退出"));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(DbGrd1, 1);
    body->addLayout(buttons);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(pnlTop);
    main->addLayout(body, 1);
    body->setSpacing(12);
    setFixedSize(360, 340);

    connect(btn1, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::btn4Click);
    // Exit just rejects the dialog; nothing is pending that needs saving.
    connect(Btn5, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCaoZuoYuanGuanLi::ChuShiZhi()
{
    sName = QStringLiteral("FrmCaoZuoYuanGuanLi");
}

// Returns false when the query fails, when no packet comes back or when the packet cannot be
// parsed. Per the class comment, a false return closes the dialog.
bool TFrmCaoZuoYuanGuanLi::FirstLoad()
{
    QStringList result;
    {
        // The busy scope sits in an inner block, so the busy state ends before the packet is
        // parsed.
        const BusyScope busy = Busy();
        if (!Dm().dmGetSj2(
                {QStringLiteral("select ygxm from ygzl where kdl = 1 order by ygxm asc")}, result,
                busy.TiShi(), QxCaoZuoYuan))
            return false;
    }
    zn::data::MemDataSet ds;
    if (result.isEmpty() || !zn::data::fromXmlPacket(result.first(), ds))
        return false;
    // The data set is replaced whole and then handed to the grid again. The first row is selected
    // when there is one, so SelectedName has an answer at once.
    ClientDataSet1 = ds;
    DbGrd1->setDataSet(&ClientDataSet1);
    if (!ClientDataSet1.isEmpty())
        DbGrd1->setCurrentRow(0);
    return true;
}

QStringList TFrmCaoZuoYuanGuanLi::Names() const
{
    QStringList names;
    const int col = ClientDataSet1.fieldIndex(kYgxm);
    // A missing ygxm column, as before loading, gives an empty list instead of reading column -1.
    for (int r = 0; col >= 0 && r < ClientDataSet1.rowCount(); ++r)
        names << ClientDataSet1.value(r, col).toString();
    return names;
}

int TFrmCaoZuoYuanGuanLi::RowOf(const QString& name) const
{
    // Returns -1 when the name is absent, and the first match if a name were listed twice.
    return static_cast<int>(Names().indexOf(name));
}

QString TFrmCaoZuoYuanGuanLi::SelectedName() const
{
    const int col = ClientDataSet1.fieldIndex(kYgxm);
    const int row = DbGrd1->currentRow();
    // Empty when nothing is loaded or no row is current, which is why every button handler returns
    // on an empty name.
    return col < 0 || row < 0 ? QString() : ClientDataSet1.value(row, col).toString();
}

bool TFrmCaoZuoYuanGuanLi::SelectName(const QString& name)
{
    const int row = RowOf(name);
    if (row < 0)
        return false;
    DbGrd1->setCurrentRow(row);
    return true;
}

bool TFrmCaoZuoYuanGuanLi::ExcCaoZuoYuan(const QString& sql, const QStringList& openSql,
                                         std::int32_t cmd, const QString& name, QString& reStr)
{
    // Par1 carries the name and CtrlFormHandle carries this dialog's handle. ExecuteCmd reads both
    // back, the handle to recognise its own change.
    TCommandInfo info;
    info.MessageID = cmd;
    info.Par1 = WireValue(name);
    info.CtrlFormHandle = Handle();
    const BusyScope busy = Busy();
    return Dm().dmExcSql({sql}, openSql, reStr, busy.TiShi(), info, QxCaoZuoYuan);
}

// Takes the first row the employee picker returns. A cancel, an empty pick or an empty name ends
// quietly. The grid is not touched here; the new row appears through ExecuteCmd.
void TFrmCaoZuoYuanGuanLi::btn1Click()
{
    zn::data::MemDataSet chosen;
    if (!PickRecord(QStringLiteral("TFrmYuanGonZiLiaoGuanLi"), this, &Dm(), chosen) ||
        chosen.isEmpty())
        return;
    const int col = chosen.fieldIndex(kYgxm);
    const QString name = col < 0 ? QString() : chosen.value(0, col).toString();
    if (name.isEmpty())
        return;
    // Only the local list is checked, so an employee already shown as an operator never reaches
    // the server.
    if (RowOf(name) >= 0) {
        ShowInfo(QStringLiteral("此员工已经是操作员！"));
        return;
    }
    const QString quoted = zn::sql::Quoted(name);
    QString reStr;
    if (ExcCaoZuoYuan(QStringLiteral("Update ygzl set kdl = 1 where ygxm = ") + quoted,
                      {QStringLiteral("select ygxm, mm, qx from ygzl where ygxm = ") + quoted},
                      CmdOperatorAdded, name, reStr))
        ShowInfo(QStringLiteral("添加操作员成功！"));
    else
        ShowErrorAndLog(QStringLiteral("添加操作员失败!错误：") + reStr, reStr, AppInfo().LogFile,
                        kTianJiaFailed);
}

void TFrmCaoZuoYuanGuanLi::btn2Click()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // The logged-in operator cannot remove themselves. Other operators are removed without a
    // confirmation.
    if (name == CurrentUser().Name) {
        ShowInfo(QStringLiteral("当前登录操作员不能被删除!"));
        return;
    }
    QString reStr;
    if (ExcCaoZuoYuan(
            QStringLiteral("Update ygzl set kdl = 0 where ygxm = ") + zn::sql::Quoted(name), {},
            CmdOperatorRemoved, name, reStr))
        ShowMessage(QStringLiteral("操作员删除成功！"));
    else
        ShowErrorAndLog(QStringLiteral("删除操作员失败!错误：") + reStr, reStr, AppInfo().LogFile,
                        kCaoZuoFailed);
}

void TFrmCaoZuoYuanGuanLi::btn3Click()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // A modal permission dialog for the selected operator. Its outcome does not change this list.
    TFrmCaoZuoYuanQuanXianGuanLi dialog(Dm(), this);
    dialog.CtrlMemberName = name;
    dialog.exec();
}

void TFrmCaoZuoYuanGuanLi::btn4Click()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // Your own password needs the old one first, and XiuGaiDangQianMiMa also updates
    // CurrentUser().Pass. A null panel means no busy panel is shown, and an empty success text
    // means no success message.
    if (name == CurrentUser().Name)
        XiuGaiDangQianMiMa(Dm(), nullptr, QStringLiteral("此为当前登录用户需要先输入旧密码!"),
                           QStringLiteral("修改用户密码失败!错误："), QString());
    else
        XiuGaiQiTaMiMa(name);
}

void TFrmCaoZuoYuanGuanLi::XiuGaiQiTaMiMa(const QString& name)
{
    // Masked and asked twice, as for one's own password: nobody reads it over a shoulder and a
    // typing error does not lock the operator out.
    QString digest;
    // Only the MD5 digest leaves AskNewPassword. A cancel or two different entries end here with
    // nothing sent.
    if (!AskNewPassword(digest, QStringLiteral("请输入新密码!")))
        return;
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // An empty TCommandInfo: no operator command goes with a password change, so ExecuteCmd
        // has nothing to do for it.
        ok = Dm().dmExcSql({MiMaSql(name, digest)}, {}, reStr, busy.TiShi(), TCommandInfo(),
                           QxCaoZuoYuan);
    }
    if (ok)
        ShowInfo(QStringLiteral("密码修改成功!"));
    else
        ShowErrorAndLog(QStringLiteral("修改用户密码错误!错误：") + reStr, reStr, AppInfo().LogFile,
                        kCaoZuoFailed);
}

void TFrmCaoZuoYuanGuanLi::ExecuteCmd(const TCommandInfo& Cmd)
{
    if (Cmd.MessageID != CmdOperatorAdded && Cmd.MessageID != CmdOperatorRemoved)
        return;
    if (ClientDataSet1.fieldIndex(kYgxm) < 0)
        return;  // not loaded: nothing to keep up to date
    const QString name = Cmd.Par1.toString();
    // The selection is read before the grid changes, because inserting or removing a row shifts
    // the rows below it.
    const QString remembered = SelectedName();
    const bool own = Cmd.CtrlFormHandle == Handle();
    if (Cmd.MessageID == CmdOperatorAdded) {
        // Two clients adding the same employee at once must not list it twice.
        int row = RowOf(name);
        if (row < 0) {
            // Rows after the new one move down one place; see SortedRow for the position.
            row = SortedRow(Names(), name);
            DbGrd1->insertRow(row, {name});
        }
        // Your own add selects the row even when it was already listed.
        if (own)
            DbGrd1->setCurrentRow(row);
    } else if (const int row = RowOf(name); row >= 0) {
        DbGrd1->removeRow(row);
    }
    // Another client's change puts the previous selection back by name. Example: the list is A, C
    // with C selected; another client adds B at row 1, and SelectName("C") moves the selection to
    // row 2. When the remembered name was the one removed, SelectName returns false and the grid's
    // current row stays as the grid left it.
    if (!own && !remembered.isEmpty())
        SelectName(remembered);
}

}  // namespace zn::client
