// The actions on the current document of a list. Each checks the operator's right, calls the
// server once and reports the outcome; the list's rows change only when the command of the
// reply comes back through ExecuteCmd, the same way as for another client's action.

#include <functional>
#include <memory>
#include <optional>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include "client/core/clientcontext.h"
#include "client/core/formregistry.h"
#include "client/core/pagehost.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmdanjuguanlibase.h"
#include "client/documents/frmdanjuxinxibase.h"
#include "client/documents/frmpiliangjiezang.h"
#include "client/documents/printflow.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"
#include "shared/sqltext.h"
#include "shared/tuser.h"
#include "shared/widgets/my_dlgbox.h"
#include "shared/widgets/numberinput.h"

namespace zn::client {

namespace {

// Used by every action that needs a current row; CurrentLsh() is empty when the list has no rows.
const QString kNoRow = QStringLiteral("当前没有可供操作的记录！");

// The right, or the message that names it ("送货单" + "审核").
bool HasRight(std::uint8_t qx, const QString& kind, const char* action)
{
    if (CurrentUser().GetQuanXian(qx))
        return true;
    // The action name is a UTF-8 literal, so it is converted with fromUtf8 before being joined to
    // the kind prefix.
    ShowInfo(QStringLiteral("当前用户没有“") + kind + QString::fromUtf8(action) +
             QStringLiteral("”权限！"));
    return false;
}

// Builds the sync command that travels with a server call. Par1 carries the listed table. Par2 is
// set only when a key is given, and only the delete passes lsh. CtrlFormHandle is the calling
// form's handle; batch settlement passes 0.
TCommandInfo CommandFor(std::int32_t id, const QString& table, std::uint32_t handle,
                        const QString& key = QString())
{
    TCommandInfo cmd;
    cmd.MessageID = id;
    cmd.Par1 = WireValue(table);
    if (!key.isEmpty())
        cmd.Par2 = WireValue(key);
    cmd.CtrlFormHandle = handle;
    return cmd;
}

// A current row, and the right to act on it; false after saying which is missing.
bool CanAct(const QString& lsh, std::uint8_t qx, const QString& kind, const char* action)
{
    // The row is checked before the right, so an empty list reports the missing row, not a missing
    // right.
    if (lsh.isEmpty()) {
        ShowInfo(kNoRow);
        return false;
    }
    return HasRight(qx, kind, action);
}

void Report(bool ok, const char* success, const char* failure, const QString& reStr)
{
    // On failure the server's reStr is appended directly after the failure text; on success it is
    // dropped.
    ShowInfo(ok ? QString::fromUtf8(success) : QString::fromUtf8(failure) + reStr);
}

// A row's amount field as a number; empty when it holds none.
std::optional<zn::data::Decimal> AmountField(const QVariant& v)
{
    // A null field gives empty without parsing; any other value goes through the text parser,
    // which decides.
    return v.isNull() ? std::nullopt : zn::sql::ParseNumber(v.toString());
}

// An amount as the user reads it: the amount decimals of the settings.
QString AmountText(const zn::data::Decimal& value)
{
    return FormatDecimals(XtszInfo().JinEXiaoSu, value);
}

QString AmountText(const QVariant& v)
{
    const std::optional<zn::data::Decimal> value = AmountField(v);
    // Text that does not parse is shown as it stands rather than hidden.
    return value ? AmountText(*value) : v.toString();
}

// The amount prompt: the balance of the note, then what to type; the box stays until a number
// that check accepts is typed or it is cancelled. The amount comes rounded to the amount
// decimals.
std::optional<zn::data::Decimal> AskAmount(
    const QVariant& ysye, const char* what, const QString& preset,
    const std::function<QString(const zn::data::Decimal&)>& check = {})
{
    // The decimals are read once per prompt, so the check and the returned value use the same
    // scale.
    const int decimals = XtszInfo().JinEXiaoSu;
    const std::optional<zn::data::Decimal> amount = InputNumber(
        QStringLiteral("当前单据应收余额为：") + AmountText(ysye) + QString::fromUtf8(what), preset,
        NumberRange::NonNegative(), [&](const zn::data::Decimal& typed) -> QString {
            // The check sees the typed number already rescaled, so a limit is compared with the
            // value that will be saved, not the raw typing.
            return check ? check(typed.rescaled(decimals)) : QString();
        });
    // Cancelling the box gives empty, and every caller then stops without calling the server.
    if (!amount)
        return std::nullopt;
    // The caller gets the same rescaled value that the check accepted.
    return amount->rescaled(decimals);
}

// Opens the list's editor in mode for lsh.
void OpenEditor(TFrmDanJuGuanLiBase& list, std::uint8_t mode, const QString& lsh)
{
    // OpenDanJuXinXi decides from the editor's section whether it opens as a dialog or as a page.
    OpenDanJuXinXi(list, list.DanJuXinXiClass, list.DanJuXinXiSname, mode, lsh);
}

}  // namespace

void TFrmDanJuGuanLiBase::ChaKan()
{
    // Viewing needs only a current row; no right is checked.
    const QString lsh = CurrentLsh();
    if (lsh.isEmpty()) {
        ShowInfo(kNoRow);
        return;
    }
    OpenEditor(*this, TFrmDanJuXinXiBase::ModeView, lsh);
}

void TFrmDanJuGuanLiBase::TianJia()
{
    if (!HasRight(DjTjQx, QuanXianQianZui, "添加"))
        return;
    // No row is needed; the empty lsh in ModeAdd makes the editor draw a new number instead of
    // loading a note.
    OpenEditor(*this, TFrmDanJuXinXiBase::ModeAdd, QString());
}

void TFrmDanJuGuanLiBase::XiuGai()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjXgQx, QuanXianQianZui, "修改"))
        return;
    // The server would refuse the save anyway; saying so now spares the user the typing.
    if (!CurrentField(QStringLiteral("sh")).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("单据已审核，如需修改请先反审本单！"));
        return;
    }
    // In ModeEdit the editor loads lsh and saves through dmDjBcU under DjXgQx.
    OpenEditor(*this, TFrmDanJuXinXiBase::ModeEdit, lsh);
}

// ---------------------------------------------------------------- states

void TFrmDanJuGuanLiBase::ZuoFei()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjZfQx, QuanXianQianZui, "作废"))
        return;
    QString reStr;
    bool ok = false;
    {
        // The busy scope is confined to the server call, so it has ended before Report opens its
        // box.
        const BusyScope busy = Busy();
        // dmDjZfHf serves both void and restore. false here voids under DjZfQx, and HuiFu passes
        // true with DjHfQx. OpenSqlFor(lsh) is the header re-read that goes with the
        // CmdRecordChanged command.
        ok = Dm().dmDjZfHf(DjZfQx, reStr, OpenSqlFor(lsh), busy.TiShi(), false,
                           CommandFor(CmdRecordChanged, ZSt, Handle()), ZTb, lsh);
    }
    Report(ok, "单据作废成功！", "单据作废失败！", reStr);
}

void TFrmDanJuGuanLiBase::HuiFu()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjHfQx, QuanXianQianZui, "恢复"))
        return;
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // true restores the note; the restore right DjHfQx is passed instead of the void right.
        ok = Dm().dmDjZfHf(DjHfQx, reStr, OpenSqlFor(lsh), busy.TiShi(), true,
                           CommandFor(CmdRecordChanged, ZSt, Handle()), ZTb, lsh);
    }
    Report(ok, "单据恢复成功！", "单据恢复失败！", reStr);
}

void TFrmDanJuGuanLiBase::SenHe()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjShQx, QuanXianQianZui, "审核"))
        return;
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // dmDjsh with true audits; FanSen calls it with false and DjFsQx to undo the audit.
        ok = Dm().dmDjsh(DjShQx, reStr, OpenSqlFor(lsh), busy.TiShi(), true,
                         CommandFor(CmdRecordChanged, ZSt, Handle()), ZTb, lsh);
    }
    Report(ok, "单据审核成功！", "单据审核失败！", reStr);
}

void TFrmDanJuGuanLiBase::FanSen()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjFsQx, QuanXianQianZui, "反审"))
        return;
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        ok = Dm().dmDjsh(DjFsQx, reStr, OpenSqlFor(lsh), busy.TiShi(), false,
                         CommandFor(CmdRecordChanged, ZSt, Handle()), ZTb, lsh);
    }
    Report(ok, "单据反审成功！", "单据反审失败！", reStr);
}

void TFrmDanJuGuanLiBase::ShanChu()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjScQx, QuanXianQianZui, "删除"))
        return;
    // Asking first and refusing after would make the answer meaningless.
    if (!CurrentField(QStringLiteral("sh")).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("单据已审核，不能删除！如需删除请先反审本单！"));
        return;
    }
    // Only kIdYes goes on; any other answer leaves the note untouched.
    if (AskYesNo(QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！")) != kIdYes)
        return;
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // A delete sends CmdRecordDeleted with lsh as Par2, and no read statement, since no row is
        // left to read.
        ok = Dm().dmDjSc(DjScQx, reStr, busy.TiShi(),
                         CommandFor(CmdRecordDeleted, ZSt, Handle(), lsh), ZTb, lsh);
    }
    Report(ok, "单据删除成功！", "单据删除失败！", reStr);
}

// ---------------------------------------------------------------- print

void TFrmDanJuGuanLiBase::DaYin()
{
    const QString lsh = CurrentLsh();
    if (lsh.isEmpty()) {
        ShowInfo(kNoRow);
        return;
    }
    // The header's statement comes first. The lines' statement is added only when the kind has
    // lines (CSt not empty), built from Cbzd's select list, CSt and the quoted lsh.
    QStringList sql = OpenSqlFor(lsh);
    if (!CSt.isEmpty())
        sql << Cbzd.GetSql() + QStringLiteral(" from ") + CSt + QStringLiteral(" where lsh = ") +
                   zn::sql::Quoted(lsh);
    // DjDyQx is handed to PrintDocument; no print right is checked here.
    PrintDocument(*this, {DanJuMuBanName, DjDyQx, QuanXianQianZui, sql, DanJuDaYinClass});
}

// ---------------------------------------------------------------- amounts

void TFrmDanJuGuanLiBase::XiuGaiYiSouJinE()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjSkQx, QuanXianQianZui, "已收金额修改"))
        return;
    // The box is preset with the balance ysye, so Enter alone records the whole balance as
    // received.
    const QVariant ysye = CurrentField(QStringLiteral("ysye"));
    const std::optional<zn::data::Decimal> amount =
        AskAmount(ysye, " 请输入已收金额！", AmountText(ysye));
    if (!amount)
        return;
    // Paying more than is owed happens, but not by a slip of the keyboard.
    const std::optional<zn::data::Decimal> receivable =
        AmountField(CurrentField(QStringLiteral("yinsje")));
    // With no readable yinsje nothing is asked. Example: yinsje 100 and 120 typed asks first, and
    // any answer but yes cancels; 100 typed saves without asking.
    if (receivable && *receivable < *amount &&
        AskYesNo(QStringLiteral("已收金额") + AmountText(*amount) + QStringLiteral("大于应收金额") +
                 AmountText(*receivable) + QStringLiteral("，确定要保存吗？")) != kIdYes)
        return;
    // The rescaled amount is written as a literal, and lsh is quoted.
    const QString sql = QStringLiteral("update ") + ZTb + QStringLiteral(" set yisje = ") +
                        zn::sql::DecimalLiteral(*amount) + QStringLiteral(" where lsh = ") +
                        zn::sql::Quoted(lsh);
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // The update runs under DjSkQx, and the header is then read again with OpenSqlFor for the
        // command sent back.
        ok = Dm().dmExcSql({sql}, OpenSqlFor(lsh), reStr, busy.TiShi(),
                           CommandFor(CmdRecordChanged, ZSt, Handle()), DjSkQx);
    }
    Report(ok, "修改已收金额成功！", "修改已收金额失败！", reStr);
}

void TFrmDanJuGuanLiBase::XiuGaiYouHuiJinE()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjYhQx, QuanXianQianZui, "优惠金额修改"))
        return;
    // With no readable djje, the check below sets no upper limit.
    const std::optional<zn::data::Decimal> djje = AmountField(CurrentField(QStringLiteral("djje")));
    const std::optional<zn::data::Decimal> yhje = AmountField(CurrentField(QStringLiteral("yhje")));
    // The discount as it stands: Enter alone changes nothing.
    const std::optional<zn::data::Decimal> amount =
        AskAmount(CurrentField(QStringLiteral("ysye")), " 请输入优惠金额！",
                  AmountText(yhje.value_or(zn::data::Decimal())),
                  [&](const zn::data::Decimal& typed) -> QString {
                      // Example: with djje 500, typing 600 shows the message and the box stays
                      // open; 500 is accepted.
                      if (djje && *djje < typed)
                          return QStringLiteral("优惠金额不能大于单据金额") + AmountText(*djje) +
                                 QStringLiteral("！");
                      return QString();
                  });
    if (!amount)
        return;
    // One statement, so that the receivable never disagrees with the discount.
    const QString literal = zn::sql::DecimalLiteral(*amount);
    // Example: djje 500 and a discount of 50 set yhje 50 and YINSJE 450.
    const QString sql = QStringLiteral("update ") + ZTb + QStringLiteral(" set yhje = ") + literal +
                        QStringLiteral(", YINSJE = djje - ") + literal +
                        QStringLiteral(" where lsh = ") + zn::sql::Quoted(lsh);
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        ok = Dm().dmExcSql({sql}, OpenSqlFor(lsh), reStr, busy.TiShi(),
                           CommandFor(CmdRecordChanged, ZSt, Handle()), DjYhQx);
    }
    Report(ok, "修改优惠金额成功！", "修改优惠金额失败！", reStr);
}

// ---------------------------------------------------------------- batch settlement

void TFrmDanJuGuanLiBase::PiLiangJieZang()
{
    // Before the form is filled, not after.
    if (!HasRight(DjPljzQx, QuanXianQianZui, "批量结账"))
        return;
    QString condition;
    QStringList numbers;
    {
        // The dialog lives only in this block; its values are copied into condition and numbers
        // before it is destroyed.
        TFrmPiLiangJieZang dialog(Dm(), this);
        dialog.fIsShowModal = true;
        dialog.ChuShiZhi();
        dialog.exec();
        // SelOk stays false when the dialog is closed without a choice, and then nothing is read
        // or updated.
        if (!dialog.SelOk)
            return;
        // Both modes add this tail: only rows with yx = 1 that still owe (yisje < yinsje).
        const QString tail = QStringLiteral(" and yx = 1 and yisje < yinsje");
        if (dialog.rb1->isChecked()) {
            // Two spaces make an empty number, which matches nothing.
            numbers = dialog.EdtDjbh->text().split(QLatin1Char(' '));
            condition = QStringLiteral(" where djbh in(") + zn::sql::QuotedList(numbers) +
                        QStringLiteral(")") + tail;
        } else {
            const auto date = [](const QDate& d) {
                return zn::sql::Quoted(d.toString(QStringLiteral("yyyy-M-d")));
            };
            // Customer mode matches khmc exactly and ywrq inclusively at both ends, with month and
            // day written without leading zeros.
            condition = QStringLiteral(" where khmc = ") +
                        zn::sql::Quoted(dialog.EdtKeHuMin->text()) +
                        QStringLiteral(" and ywrq >= ") + date(dialog.dtpQ->date()) +
                        QStringLiteral(" and ywrq <= ") + date(dialog.dtpZ->date()) + tail;
        }
    }
    // The notes the update will settle, read first so that the outcome can name them.
    QList<zn::data::MemDataSet> due;
    {
        const BusyScope busy = Busy();
        // The same condition as the update, read first without a right (QxNone); a failed read
        // ends the action before anything is updated.
        if (!Dm().dmQuery({QStringLiteral("select djbh from ") + ZSt + condition}, due,
                          busy.TiShi(), QxNone))
            return;
    }
    QStringList settled;
    if (!due.isEmpty()) {
        zn::data::MemDataSet& rows = due.first();
        const int field = rows.fieldIndex(QStringLiteral("djbh"));
        // When the result has no djbh field, the loop does not run and the count is zero.
        for (int r = 0; r < rows.rowCount() && field >= 0; ++r)
            settled << rows.value(r, field).toString().trimmed();
    }
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // Every matching row gets yisje = yinsje in one statement. No read statement is sent, and
        // the command carries handle 0.
        ok = Dm().dmExcSql(
            {QStringLiteral("update ") + ZTb + QStringLiteral(" set yisje = yinsje") + condition},
            {}, reStr, busy.TiShi(), CommandFor(CmdBatchSettled, ZSt, 0), DjPljzQx);
    }
    if (!ok) {
        ShowInfo(QStringLiteral("批量结账失败！错误：") + reStr);
        return;
    }
    // The count is the rows read before the update.
    QString text = QStringLiteral("批量结账成功！共结账%1张单据。").arg(settled.size());
    QStringList missed;
    // Only number mode fills numbers, so date mode never lists missed notes. Example: "A1 A2 A2"
    // with only A1 settled lists A2 once.
    for (const QString& n : std::as_const(numbers))
        if (!n.isEmpty() && !settled.contains(n) && !missed.contains(n))
            missed << n;
    if (!missed.isEmpty())
        text += QStringLiteral("\n以下单据编号没有结账（不存在、已作废或已结清）：") +
                missed.join(QStringLiteral("、"));
    ShowInfo(text);
}

}  // namespace zn::client
