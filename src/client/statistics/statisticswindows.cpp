#include "client/statistics/statisticswindows.h"

#include "client/core/formregistry.h"
#include "client/core/sujumukuai.h"
#include "client/statistics/frmdanjutonjibase.h"
#include "client/statistics/frmxiaosoutonji.h"

namespace zn::client {

namespace {

template <class Form>
void Register(const QString& name)
{
    FormRegistry::RegisterForm(name, [](const FormRequest& r) -> QDialog* {
        TDm1* dm = r.dm != nullptr ? r.dm : Dm1();
        return dm != nullptr ? new Form(*dm, r.owner) : nullptr;
    });
}

}  // namespace

void RegisterStatisticsWindows()
{
    Register<TFrmSonHuoDanJuTonJi>(QStringLiteral("TFrmSonHuoDanJuTonJi"));
    Register<TFrmSonHuoMinXiTonJi>(QStringLiteral("TFrmSonHuoMinXiTonJi"));
    for (const TFrmXiaoSouTonJiBase::Report& report : TFrmXiaoSouTonJiBase::Reports()) {
        FormRegistry::RegisterForm(report.className, [report](const FormRequest& r) -> QDialog* {
            TDm1* dm = r.dm != nullptr ? r.dm : Dm1();
            return dm != nullptr ? new TFrmXiaoSouTonJiBase(report, *dm, r.owner) : nullptr;
        });
    }
}

}  // namespace zn::client
