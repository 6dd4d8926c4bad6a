#include "client/statistics/statisticswindows.h"

#include "client/core/menucommands.h"
#include "client/statistics/frmdanjutonjibase.h"
#include "client/statistics/frmxiaosoutonji.h"

namespace zn::client {

// Each window checks its own permission when it makes its report: the menus open them all.
void RegisterStatisticsWindows()
{
    RegisterMenuForm(MenuCmd::SonHuoDanJuTonJi, {QStringLiteral("TFrmSonHuoDanJuTonJi")},
                     NewForm<TFrmSonHuoDanJuTonJi>);
    RegisterMenuForm(MenuCmd::SonHuoMinXiTonJi, {QStringLiteral("TFrmSonHuoMinXiTonJi")},
                     NewForm<TFrmSonHuoMinXiTonJi>);
    for (const TFrmXiaoSouTonJiBase::Report& report : TFrmXiaoSouTonJiBase::Reports()) {
        RegisterMenuForm(
            report.entry, {report.className}, [report](const FormRequest& r) -> QDialog* {
                TDm1* dm = r.DataModule();
                return dm != nullptr ? new TFrmXiaoSouTonJiBase(report, *dm, r.owner) : nullptr;
            });
    }
}

}  // namespace zn::client
