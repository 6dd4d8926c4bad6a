#include "client/documents/documentwindows.h"

#include "client/core/formregistry.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmsonhuodanguanli.h"
#include "client/documents/frmsonhuodanxinxi.h"

namespace zn::client {

void RegisterDocumentWindows()
{
    FormRegistry::RegisterForm(
        QStringLiteral("TFrmSonHuoDanGuanLi"), [](const FormRequest& r) -> QDialog* {
            TDm1* dm = r.dm != nullptr ? r.dm : Dm1();
            return dm != nullptr ? new TFrmSonHuoDanGuanLi(*dm, r.owner) : nullptr;
        });
    FormRegistry::RegisterForm(QStringLiteral("TFrmSonHuoDanXinXi"),
                               [](const FormRequest& r) -> QDialog* {
                                   TDm1* dm = r.dm != nullptr ? r.dm : Dm1();
                                   if (dm == nullptr)
                                       return nullptr;
                                   auto* form = new TFrmSonHuoDanXinXi(*dm, r.owner);
                                   if (r.displayMode != 0)
                                       form->DanJuXianShiFangShi = std::uint8_t(r.displayMode);
                                   form->CmdFormHwnd = r.cmdFormHandle;
                                   return form;
                               });
}

}  // namespace zn::client
