#include "client/settings/settingswindows.h"

#include "client/core/formregistry.h"
#include "client/core/sujumukuai.h"
#include "client/settings/frmbianhaobuize.h"
#include "client/settings/frmcaozuoyuanguanli.h"
#include "client/settings/frmxitonsezhi.h"
#include "client/settings/mimaxiugai.h"

namespace zn::client {

namespace {

TDm1* DmOf(const FormRequest& r)
{
    return r.dm != nullptr ? r.dm : Dm1();
}

template <class T>
QDialog* Create(const FormRequest& r)
{
    TDm1* dm = DmOf(r);
    return dm != nullptr ? new T(*dm, r.owner) : nullptr;
}

}  // namespace

void RegisterSettingsWindows()
{
    FormRegistry::RegisterForm(QStringLiteral("TFrmXiTonSeZhi"), Create<TFrmXiTonSeZhi>);
    FormRegistry::RegisterForm(QStringLiteral("TFrmCaoZuoYuanGuanLi"),
                               Create<TFrmCaoZuoYuanGuanLi>);
    FormRegistry::RegisterForm(QStringLiteral("TFrmBianHaoBuiZe"), [](const FormRequest& r) {
        QDialog* made = Create<TFrmBianHaoBuiZe>(r);
        // The delivery note is the only kind of document with a number.
        if (auto* dialog = qobject_cast<TFrmBianHaoBuiZe*>(made))
            dialog->RuleName = QStringLiteral("shdzbst");
        return made;
    });
    FormRegistry::RegisterAction(
        QStringLiteral("XiuGaiDangQianYongHuMiMa"), [](const FormRequest& r) {
            if (TDm1* dm = DmOf(r))
                XiuGaiDangQianMiMa(*dm, r.busyPanel, QStringLiteral("先输入旧密码!"),
                                   QStringLiteral("修改用户密码错误!错误："),
                                   QStringLiteral("密码修改成功！"));
        });
}

}  // namespace zn::client
