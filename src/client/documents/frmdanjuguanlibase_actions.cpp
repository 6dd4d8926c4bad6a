// The actions on the current document of a list. Each checks the operator's right, calls the
// server once and reports the outcome; the list's rows change only when the command of the
// reply comes back through ExecuteCmd, the same way as for another client's action.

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
#include "shared/inicaozuo.h"
#include "shared/sqltext.h"
#include "shared/tuser.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

const QString kNoRow = QStringLiteral("当前没有可供操作的记录！");

// The right, or the message that names it ("送货单" + "审核").
bool HasRight(std::uint8_t qx, const QString& kind, const char* action)
{
    if (CurrentUser().GetQuanXian(qx))
        return true;
    ShowInfo(QStringLiteral("当前用户没有“") + kind + QString::fromUtf8(action) +
             QStringLiteral("”权限！"));
    return false;
}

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
    if (lsh.isEmpty()) {
        ShowInfo(kNoRow);
        return false;
    }
    return HasRight(qx, kind, action);
}

void Report(bool ok, const char* success, const char* failure, const QString& reStr)
{
    ShowInfo(ok ? QString::fromUtf8(success) : QString::fromUtf8(failure) + reStr);
}

// The amount the user typed, rounded to the amount decimals; empty after a cancel or a
// refusal.
std::optional<QString> AskAmount(const QVariant& ysye, const char* what)
{
    const QString current = ysye.toString();
    QString text = current;
    if (!InputText(QStringLiteral("当前单据应收余额为：") + current + QString::fromUtf8(what),
                   text))
        return std::nullopt;
    const std::optional<zn::data::Decimal> amount = zn::sql::ParseNumber(text.trimmed());
    if (!amount) {
        ShowInfo(QStringLiteral("请输入正确的数字类型！"));
        return std::nullopt;
    }
    return zn::sql::DecimalLiteral(amount->rescaled(XtszInfo().JinEXiaoSu));
}

// Opens the list's editor in mode for lsh.
void OpenEditor(TFrmDanJuGuanLiBase& list, std::uint8_t mode, const QString& lsh)
{
    OpenDanJuXinXi(list, list.DanJuXinXiClass, list.DanJuXinXiSname, mode, lsh);
}

}  // namespace

void TFrmDanJuGuanLiBase::ChaKan()
{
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
        const BusyScope busy = Busy();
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
    if (AskYesNo(QStringLiteral("此操作将彻底从数据库中删除本单据，不可恢复！！！")) != kIdYes)
        return;
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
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
    QStringList sql = OpenSqlFor(lsh);
    if (!CSt.isEmpty())
        sql << Cbzd.GetSql() + QStringLiteral(" from ") + CSt + QStringLiteral(" where lsh = ") +
                   zn::sql::Quoted(lsh);
    PrintDocument(*this, {DanJuMuBanName, DjDyQx, QuanXianQianZui, sql, DanJuDaYinClass});
}

// ---------------------------------------------------------------- amounts

void TFrmDanJuGuanLiBase::XiuGaiYiSouJinE()
{
    const QString lsh = CurrentLsh();
    if (!CanAct(lsh, DjSkQx, QuanXianQianZui, "已收金额修改"))
        return;
    const std::optional<QString> amount =
        AskAmount(CurrentField(QStringLiteral("ysye")), " 请输入已收金额！");
    if (!amount)
        return;
    const QString sql = QStringLiteral("update ") + ZTb + QStringLiteral(" set yisje = ") +
                        *amount + QStringLiteral(" where lsh = ") + zn::sql::Quoted(lsh);
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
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
    const std::optional<QString> amount =
        AskAmount(CurrentField(QStringLiteral("ysye")), " 请输入优惠金额！");
    if (!amount)
        return;
    // One statement, so that the receivable never disagrees with the discount.
    const QString sql = QStringLiteral("update ") + ZTb + QStringLiteral(" set yhje = ") + *amount +
                        QStringLiteral(", YINSJE = djje - ") + *amount +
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
    QString sql;
    {
        TFrmPiLiangJieZang dialog(Dm(), this);
        dialog.fIsShowModal = true;
        dialog.ChuShiZhi();
        dialog.exec();
        if (!dialog.SelOk)
            return;
        const QString tail = QStringLiteral(" and yx = 1 and yisje < yinsje");
        if (dialog.rb1->isChecked()) {
            // Two spaces make an empty number, which matches nothing.
            const QStringList numbers = dialog.EdtDjbh->text().split(QLatin1Char(' '));
            sql = QStringLiteral("update ") + ZTb +
                  QStringLiteral(" set yisje = yinsje where djbh in(") +
                  zn::sql::QuotedList(numbers) + QStringLiteral(")") + tail;
        } else {
            const auto date = [](const QDate& d) {
                return zn::sql::Quoted(d.toString(QStringLiteral("yyyy-M-d")));
            };
            sql = QStringLiteral("update ") + ZTb +
                  QStringLiteral(" set yisje = yinsje where khmc = ") +
                  zn::sql::Quoted(dialog.EdtKeHuMin->text()) + QStringLiteral(" and ywrq >= ") +
                  date(dialog.dtpQ->date()) + QStringLiteral(" and ywrq <= ") +
                  date(dialog.dtpZ->date()) + tail;
        }
    }
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        ok = Dm().dmExcSql({sql}, {}, reStr, busy.TiShi(), CommandFor(CmdBatchSettled, ZSt, 0),
                           DjPljzQx);
    }
    Report(ok, "批量结账成功！", "批量结账失败！错误：", reStr);
}

}  // namespace zn::client
