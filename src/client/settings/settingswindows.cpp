/*
 * Registers the settings menu commands with their forms: three dialogs, each guarded by its
 * permission constant, and the password change as an action that opens no window of its own.
 */
#include "client/settings/settingswindows.h"

#include "client/core/menucommands.h"
#include "client/core/sujumukuai.h"
#include "client/settings/frmbianhaobuize.h"
#include "client/settings/frmcaozuoyuanguanli.h"
#include "client/settings/frmxitonsezhi.h"
#include "client/settings/mimaxiugai.h"
#include "shared/contract.h"

namespace zn::client {

void RegisterSettingsWindows()
{
    using K = OpenKind;
    // The settings dialogs are refused before they open: without the right nothing in them
    // could be saved.
    RegisterMenuForm(MenuCmd::XiTonSeZhi,
                     {QStringLiteral("TFrmXiTonSeZhi"), K::Dialog, QxXiTonSeZhi},
                     NewForm<TFrmXiTonSeZhi>);
    RegisterMenuForm(MenuCmd::CaoZuoYuanGuanLi,
                     {QStringLiteral("TFrmCaoZuoYuanGuanLi"), K::Dialog, QxCaoZuoYuan},
                     NewForm<TFrmCaoZuoYuanGuanLi>);
    // The numbering-rule dialog needs RuleName set after construction, so this entry wraps NewForm
    // instead of passing it directly.
    RegisterMenuForm(MenuCmd::BianHaoGuiZe,
                     {QStringLiteral("TFrmBianHaoBuiZe"), K::Dialog, QxBianHaoGuiZe},
                     [](const FormRequest& r) {
                         QDialog* made = NewForm<TFrmBianHaoBuiZe>(r);
                         // The delivery note is the only kind of document with a number.
                         if (auto* dialog = qobject_cast<TFrmBianHaoBuiZe*>(made))
                             dialog->RuleName = QStringLiteral("shdzbst");
                         return made;
                     });
    // Registered as an action rather than a form: the change runs through XiuGaiDangQianMiMa's
    // prompts, with the request's busy panel shown while the server works.
    RegisterMenuAction(MenuCmd::XiuGaiMiMa, {QStringLiteral("XiuGaiDangQianYongHuMiMa")},
                       [](const FormRequest& r) {
                           // Without a data module the action does nothing and shows nothing.
                           if (TDm1* dm = r.DataModule())
                               XiuGaiDangQianMiMa(*dm, r.busyPanel, QStringLiteral("先输入旧密码!"),
                                                  QStringLiteral("修改用户密码错误!错误："),
                                                  QStringLiteral("密码修改成功！"));
                       });
}

}  // namespace zn::client
