#include "client/documents/documentwindows.h"

#include "client/core/menucommands.h"
#include "client/documents/frmsonhuodanguanli.h"
#include "client/documents/frmsonhuodanxinxi.h"
#include "shared/contract.h"

namespace zn::client {

void RegisterDocumentWindows()
{
    RegisterMenuForm(MenuCmd::SonHuoDanGuanLi, {QStringLiteral("TFrmSonHuoDanGuanLi")},
                     NewForm<TFrmSonHuoDanGuanLi>);
    // A new note needs the right to add one before the editor opens; the editor's own setting
    // picks a page over a modal dialog.
    RegisterMenuForm(MenuCmd::SonHuoDanXinXi,
                     {QStringLiteral("TFrmSonHuoDanXinXi"), OpenKind::NewRecord, QxDjTianJia,
                      QStringLiteral("ShdXxSname")},
                     [](const FormRequest& r) -> QDialog* {
                         auto* form =
                             qobject_cast<TFrmSonHuoDanXinXi*>(NewForm<TFrmSonHuoDanXinXi>(r));
                         if (form == nullptr)
                             return nullptr;
                         if (r.displayMode != 0)
                             form->DanJuXianShiFangShi = std::uint8_t(r.displayMode);
                         form->CmdFormHwnd = r.cmdFormHandle;
                         return form;
                     });
}

}  // namespace zn::client
