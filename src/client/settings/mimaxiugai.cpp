/*
 * Password helpers shared by the operator dialogs. AskNewPassword reads the new password twice,
 * masked, and gives back its MD5 hex digest. MiMaSql builds the update of mm for one employee.
 * XiuGaiDangQianMiMa checks the old password against CurrentUser().Pass, asks for a new one,
 * writes it and then updates CurrentUser().Pass. Only digests leave these functions.
 */
#include "client/settings/mimaxiugai.h"

#include <QWidget>

#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

constexpr qint64 kMiMaFailed = 201005120737;
const QChar kMask = QLatin1Char('*');

// Shows a busy panel that is not a TFrmBase's for as long as it lives.
class ShownPanel {
public:
    // A null panel makes this do nothing. The panel is hidden when the scope ends, on every return
    // path. Copying is deleted so the panel is hidden only once.
    explicit ShownPanel(QWidget* panel) : m_panel(panel)
    {
        if (m_panel != nullptr) {
            m_panel->show();
            m_panel->raise();
        }
    }
    ~ShownPanel()
    {
        if (m_panel != nullptr)
            m_panel->hide();
    }
    ShownPanel(const ShownPanel&) = delete;
    ShownPanel& operator=(const ShownPanel&) = delete;

private:
    QWidget* m_panel;
};

}  // namespace

// A cancel at either prompt, or two entries that differ, returns false and leaves Digest
// untouched.
bool AskNewPassword(QString& Digest, const QString& prompt)
{
    QString first;
    if (!InputText(prompt, first, kMask))
        return false;
    QString second;
    if (!InputText(QStringLiteral("请确认您的新密码!"), second, kMask))
        return false;
    if (first != second) {
        ShowInfo(QStringLiteral("两次所输入的密码不相同!"));
        return false;
    }
    Digest = Md5Hex(first);
    return true;
}

QString MiMaSql(const QString& name, const QString& digest)
{
    return QStringLiteral("update ygzl set mm = ") + zn::sql::Quoted(digest) +
           QStringLiteral(" where ygxm = ") + zn::sql::Quoted(name);
}

bool XiuGaiDangQianMiMa(TDm1& dm, QWidget* TiShi, const QString& oldPrompt, const QString& failText,
                        const QString& successText)
{
    QString old;
    if (!InputText(oldPrompt, old, kMask))
        return false;
    // The old password is compared by digest with the one kept for the logged-in user; the server
    // is not asked.
    if (Md5Hex(old) != CurrentUser().Pass) {
        ShowInfo(QStringLiteral("旧密码输入错误!"));
        return false;
    }
    QString digest;
    if (!AskNewPassword(digest, QStringLiteral("请输入当前操作员新密码!")))
        return false;
    QString reStr;
    bool ok = false;
    {
        const ShownPanel busy(TiShi);
        // The statement is sent with QxNone and an empty command, since this is your own password.
        ok = dm.dmExcSql({MiMaSql(CurrentUser().Name, digest)}, {}, reStr, TiShi, TCommandInfo(),
                         QxNone);
    }
    if (!ok) {
        ShowErrorAndLog(failText + reStr, reStr, AppInfo().LogFile, kMiMaFailed);
        return false;
    }
    // The kept digest is updated only after the server accepts, so the next old-password check
    // uses the new password.
    CurrentUser().Pass = digest;
    if (!successText.isEmpty())
        ShowInfo(successText);
    return true;
}

}  // namespace zn::client
