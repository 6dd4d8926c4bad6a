/*
 * Base of a document editor: one form views, adds or edits a note according to
 * DanJuXianShiFangShi, which OpenDanJuXinXi sets before it shows. On first show it applies the
 * column setups, the subclass's UI and the mode. FirstLoad then fills the controls from the note
 * or draws a new number, and marks the form unmodified. The three save buttons run CheckAndSave,
 * optionally audit and print, then FollowUp. Closing stores the options, the start mode and the
 * detail columns.
 */
#include "client/documents/frmdanjuxinxibase.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/core/formregistry.h"
#include "client/core/pagehost.h"
#include "client/core/sujumukuai.h"
#include "client/documents/notesql.h"
#include "client/documents/printflow.h"
#include "shared/contract.h"
#include "shared/inicaozuo.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"
#include "shared/widgets/numberinput.h"

namespace zn::client {

namespace {

// The same key that OpenDanJuXinXi reads in the editor's section.
const QString kKeyIsShowModal = QStringLiteral("IsShowModal");

// The edit inside a date box, a choice box or a grid's cell editor: the date is read from its
// box, a choice is no entry, and a cell editor's text lands in its cell.
bool IsInnerEdit(const QWidget* edit, const QWidget* form)
{
    // Walks parents up to, but not including, the form; an edit placed on the form or in a group
    // box counts as an entry.
    for (const QWidget* w = edit->parentWidget(); w != nullptr && w != form; w = w->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

}  // namespace

TFrmDanJuXinXiBase::TFrmDanJuXinXiBase(TDm1& dm, QWidget* parent) : TEditorBase(dm, parent)
{
    // Until prepare in OpenDanJuXinXi sets the mode, the form is in view mode and copy-add is off.
    DanJuXianShiFangShi = ModeView;
    AllowsCopyAdd = false;
    BuildUi();
}

TFrmDanJuXinXiBase::~TFrmDanJuXinXiBase() = default;

void TFrmDanJuXinXiBase::BuildUi()
{
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    lblTitle->setFont(titleFont);

    fBody = new QVBoxLayout;
    fBottom = new QHBoxLayout;

    auto* startGroup = new QGroupBox(QStringLiteral("下次启动方式"), this);
    startGroup->setObjectName(QStringLiteral("grpXiaCiQiDon"));
    RBtnBiaoQian = new QRadioButton(QStringLiteral("标签窗口"), startGroup);
    RBtnBiaoQian->setObjectName(QStringLiteral("RBtnBiaoQian"));
    RBtnDuiHua = new QRadioButton(QStringLiteral("对话窗口"), startGroup);
    RBtnDuiHua->setObjectName(QStringLiteral("RBtnDuiHua"));
    auto* startLayout = new QHBoxLayout(startGroup);
    startLayout->addWidget(RBtnBiaoQian);
    startLayout->addWidget(RBtnDuiHua);

    btnBaoCun = NewButton(QStringLiteral("btnBaoCun"), QStringLiteral("保存"));
    btnBaoCunSh = NewButton(QStringLiteral("btnBaoCunSh"), QStringLiteral("保存/审核"));
    btnBaoCunShDy = NewButton(QStringLiteral("btnBaoCunShDy"), QStringLiteral("保存/审核/打印"));
    btnQuXiao = NewButton(QStringLiteral("btnQuXiao"), QStringLiteral("取消"));
    HideInView(btnBaoCun);
    HideInView(btnBaoCunSh);

    fBottom->addWidget(chkAfterSaveAdd);
    fBottom->addWidget(startGroup);
    fBottom->addStretch();
    fBottom->addWidget(btnBaoCun);
    fBottom->addWidget(btnBaoCunSh);
    fBottom->addWidget(btnBaoCunShDy);
    fBottom->addWidget(btnQuXiao);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(fBody, 1);
    layout->addLayout(fBottom);

    connect(btnBaoCun, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::BaoCun);
    connect(btnBaoCunSh, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::BaoCunSenHe);
    connect(btnBaoCunShDy, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::BaoCunSenHeDaYin);
    connect(btnQuXiao, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::QuXiao);
    // The list and the graphic menu open the next editor as chosen here.
    connect(RBtnBiaoQian, &QRadioButton::clicked, this,
            [this] { WriteSetting(kKeyIsShowModal, false); });
    connect(RBtnDuiHua, &QRadioButton::clicked, this,
            [this] { WriteSetting(kKeyIsShowModal, true); });
}

// ---------------------------------------------------------------- showing

void TFrmDanJuXinXiBase::OnShown()
{
    // Guards the setup so it runs once, even when the form is shown again.
    if (fShown)
        return;
    fShown = true;
    (IsChildPage() ? RBtnBiaoQian : RBtnDuiHua)->setChecked(true);
    if (CbzdSetPro)
        CbzdSetPro(Cbzd);
    // The subclass's default detail columns are applied first, then the saved file overrides them;
    // the other order would lose the saved layout.
    Cbzd.SetFromFile(fConfigPath + sName + QStringLiteral("db2.db"));
    if (ZbzdSetPro)
        ZbzdSetPro(Zbzd);
    ChuShiUi();
    // A mode that cannot be applied closes the form before it is used.
    if (!ApplyMode(windowTitle())) {
        CloseForm();
        return;
    }
    if (DanJuXianShiFangShi == ModeView)
        btnBaoCunShDy->setText(QStringLiteral("打印"));
    lblTitle->setText(windowTitle());
}

bool TFrmDanJuXinXiBase::FirstLoad()
{
    bool ok = false;
    // Any other mode fails the load.
    switch (DanJuXianShiFangShi) {
        case ModeView:
        case ModeEdit:
            ok = FillCtrls();
            break;
        case ModeAdd:
            ok = DrawNewNumber();
            break;
        default:
            break;
    }
    if (ok)
        MarkUnmodified();
    return ok;
}

QStringList TFrmDanJuXinXiBase::EnteredValues() const
{
    QStringList values;
    for (const QLineEdit* e : findChildren<QLineEdit*>()) {
        if (IsInnerEdit(e, this))
            continue;
        // A number reformatted on leaving ("0" to "0.00") is no change.
        QString value = e->text();
        // Example: "0.00" becomes "0" and "12.50" becomes "12.5"; "100.00" becomes "100", while
        // "100" has no dot and stays.
        if (const auto* number = qobject_cast<const NumberValidator*>(e->validator())) {
            if (const CheckedNumber n = CheckNumber(value, number->Range(), true); n.value) {
                value = n.value->toString();
                while (value.contains(QLatin1Char('.')) &&
                       (value.endsWith(QLatin1Char('0')) || value.endsWith(QLatin1Char('.'))))
                    value.chop(1);
            }
        }
        values << e->objectName() + QLatin1Char('=') + value;
    }
    for (const QDateTimeEdit* e : findChildren<QDateTimeEdit*>())
        values << e->objectName() + QLatin1Char('=') + e->date().toString(Qt::ISODate);
    return values + OtherEnteredValues();
}

void TFrmDanJuXinXiBase::QuXiao()
{
    if (ConfirmDiscard())
        CloseForm();
}

void TFrmDanJuXinXiBase::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape cancels, and it goes through the same discard question as the cancel
    // button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        QuXiao();
        return;
    }
    TEditorBase::keyPressEvent(event);
}

bool TFrmDanJuXinXiBase::DrawNewNumber()
{
    QString number;
    {
        const BusyScope busy = Busy();
        number = Dm().dmGetNewBianHao(zStName, busy.TiShi());
    }
    // An empty number from the server means the draw failed, and the load fails with it.
    if (number.isEmpty()) {
        ShowInfo(QStringLiteral("取得新单据编号失败！"));
        return false;
    }
    // Without a number edit, the number is drawn but not shown.
    if (fDjBhEdt != nullptr)
        fDjBhEdt->setText(number);
    return true;
}

void TFrmDanJuXinXiBase::OnEditorClosing()
{
    SaveOptions();
    WriteSetting(kKeyIsShowModal, RBtnDuiHua->isChecked());
    // The column file is written only when there are columns, so an empty setup never overwrites
    // it.
    if (Cbzd.ColCount() > 0)
        Cbzd.SaveToFile(fConfigPath + sName + QStringLiteral("db2.db"));
}

// ---------------------------------------------------------------- saving

QStringList TFrmDanJuXinXiBase::OpenSqlFor(const QString& lsh) const
{
    return {NoteReadSql(Zbzd, zStName, lsh)};
}

QString TFrmDanJuXinXiBase::SaveErrorText(const QString& reply)
{
    const QString changed = QString::fromUtf8(kNoteChangedByOther);
    // The changed-by-other text is passed on as it stands.
    if (reply.contains(changed))
        return changed;
    const QString lower = reply.toLower();
    // Foreign-key errors are told apart by the table named in the reply: ygzl for the handler,
    // wldw for the business partner; any other gives the lower-cased reply.
    if (lower.contains(QStringLiteral("foreign key"))) {
        if (lower.contains(QStringLiteral("ygzl")))
            return QStringLiteral("经手人不存在！");
        if (lower.contains(QStringLiteral("wldw")))
            return QStringLiteral(
                "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！");
        return QStringLiteral("保存到数据库失败！") + lower;
    }
    if (lower.contains(QStringLiteral("primary or unique key")))
        return QStringLiteral("单据编号重复！");
    return QStringLiteral("保存到数据库失败！") + lower;
}

bool TFrmDanJuXinXiBase::SaveToDb()
{
    const QStringList statements = SetSaveSql();
    // An empty statement list ends the save with false and no message here.
    if (statements.isEmpty())
        return false;
    const QStringList openSql = SetCmdSql();
    const TCommandInfo cmd = SaveCommand(zStName);
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // An edit saves through dmDjBcU under DjXgQx; every other mode adds through dmDjbcA under
        // DjTjQx, whose argument order differs.
        if (DanJuXianShiFangShi == ModeEdit) {
            ok = Dm().dmDjBcU(statements, openSql, reStr, fLSH, zStName, busy.TiShi(), cmd, DjXgQx);
        } else {
            ok = Dm().dmDjbcA(statements, openSql, fLSH, reStr, zStName, busy.TiShi(), cmd, DjTjQx);
        }
    }
    ShowInfo(ok ? QStringLiteral("保存成功！") : SaveErrorText(reStr));
    return ok;
}

bool TFrmDanJuXinXiBase::DanJuSenHe(QString& ErStr)
{
    // The right is checked here before the server is asked.
    if (!CurrentUser().GetQuanXian(DjShQx)) {
        // Said within the save's outcome: the note is saved, only the audit is refused.
        ErStr = QStringLiteral("当前用户没有“") + QuanXianQianZui + QStringLiteral("审核”权限！");
        return false;
    }
    TCommandInfo cmd = SaveCommand(zStName);
    // The audit sends CmdRecordChanged instead of the save command's own ID.
    cmd.MessageID = CmdRecordChanged;
    const BusyScope busy = Busy();
    return Dm().dmDjsh(DjShQx, ErStr, OpenSqlFor(fLSH), busy.TiShi(), true, cmd, zTbName, fLSH);
}

bool TFrmDanJuXinXiBase::DanJuDaYin(QString& ErrStr)
{
    ErrStr.clear();
    QStringList sql = OpenSqlFor(fLSH);
    // The lines' statement is added only when the kind has lines.
    if (!cStName.isEmpty())
        sql << NoteReadSql(Cbzd, cStName, fLSH);
    return PrintDocument(*this, {DanJuMuBanName, DjDyQx, QuanXianQianZui, sql, DanJuDaYinClass});
}

void TFrmDanJuXinXiBase::BaoCun()
{
    if (CheckAndSave())
        FollowUp();
}

void TFrmDanJuXinXiBase::BaoCunSenHe()
{
    if (!CheckAndSave())
        return;
    QString error;
    if (!DanJuSenHe(error))
        ReportAuditFailure(error);
    // FollowUp runs even when the audit fails, since the note is already saved.
    FollowUp();
}

void TFrmDanJuXinXiBase::BaoCunSenHeDaYin()
{
    QString error;
    // In view mode the third button only prints, and the form closes when printing succeeds.
    if (DanJuXianShiFangShi == ModeView) {
        if (DanJuDaYin(error))
            CloseForm();
        return;
    }
    if (!CheckAndSave())
        return;
    // Printing follows only a successful audit.
    if (DanJuSenHe(error))
        DanJuDaYin(error);
    else
        ReportAuditFailure(error);
    FollowUp();
}

void TFrmDanJuXinXiBase::ReportAuditFailure(const QString& error)
{
    ShowInfo(QStringLiteral("单据已保存成功，但审核时失败！如需审核请到单据管理窗口找到本单据进行审"
                            "核。错误：") +
             (error.isEmpty() ? QStringLiteral("服务器未说明原因。") : error));
}

void OpenDanJuXinXi(TFrmBase& list, const QString& editorClass, const QString& editorSection,
                    std::uint8_t mode, const QString& lsh)
{
    TPageHost* host = TFrmBase::PageHost();
    // Without a page host the editor is always modal; otherwise the INI value decides, defaulting
    // to modal.
    const bool modal = host == nullptr || ReadIniBool(QStringLiteral("IsShowModal"), editorSection,
                                                      ZtInfo().IniFile, true);
    FormRequest request;
    request.dm = &list.Dm();
    request.modal = modal;
    request.displayMode = mode;
    request.cmdFormHandle = list.Handle();
    auto* mainWindow = dynamic_cast<QWidget*>(host);
    // A modal editor is owned by the list; a page is owned by the main window, or by the list when
    // the host is not a widget.
    request.owner = modal || mainWindow == nullptr ? static_cast<QWidget*>(&list) : mainWindow;

    const auto prepare = [&](QDialog& window) {
        // Only editors of this base receive the mode, lsh and list handle; prepare returns true in
        // every case.
        if (auto* editor = qobject_cast<TFrmDanJuXinXiBase*>(&window)) {
            editor->DanJuXianShiFangShi = mode;
            editor->fLSH = lsh;
            editor->CmdFormHwnd = list.Handle();
        }
        return true;
    };
    // As a page, the page area owns the editor and the list goes on at once.
    if (!modal)
        FormRegistry::OpenPage(editorClass, request, *host, prepare);
    else
        FormRegistry::ExecModal(editorClass, request, prepare);
}

}  // namespace zn::client
