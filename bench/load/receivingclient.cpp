/*
 * Puts the client core into the state its start-up and login leave behind, for a receiving client
 * whose home is a temporary folder. The constructor fills the global app and account-set context
 * from the endpoint and optionally replaces the bus's poll wait. It then logs in, and only after
 * the login succeeds does it initialise and show the form.
 */
#include "receivingclient.h"

#include <stdexcept>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"

using namespace zn::client;

namespace zn::load {

namespace {

// The context the client's start-up dialogs leave behind: the server's address and the chosen
// account set.
void setContext(const Endpoint& endpoint, const QString& home)
{
    SetAppInfo(home);
    TAppInfo_vk& app = AppInfo();
    app.LianJieLeiXin = ConIp;
    app.HostName = endpoint.host;
    app.SuJuFuWuDuanKou = endpoint.port;
    WriteIniString(kConnectionPasswordKey, kServerSection, endpoint.connectionPassword,
                   app.IniFile);
    // The account set's local folder under the app's data path; its Set.Ini sits inside.
    const QString local = app.DataPath + endpoint.accountFolder + QLatin1Char('/');
    ZtInfo() = TZtInfo{endpoint.accountFolder, local, endpoint.accountFolder,
                       local + QStringLiteral("Set.Ini")};
}

}  // namespace

ReceivingClient::ReceivingClient(const Endpoint& endpoint, std::optional<int> pollMs)
{
    if (!m_home.isValid())
        throw std::runtime_error("no temporary folder for the receiving client");
    setContext(endpoint, m_home.path());
    if (pollMs)
        m_dm.Bus().SetPollIntervalMs(*pollMs);
    logIn(endpoint);
    m_form.ChuShiZhi();
    m_form.show();
}

void ReceivingClient::logIn(const Endpoint& endpoint)
{
    QString reStr;
    if (m_dm.dmDenLuYanZen(endpoint.operatorName, Md5Hex(endpoint.operatorPassword), reStr,
                           nullptr))
        return;
    // The failure text joins the login's own reason with the texts that m_unattended's boxTexts
    // returns.
    const QString why = (QStringList{reStr} + m_unattended.boxTexts()).join(QLatin1Char(' '));
    throw std::runtime_error("the receiving client's login failed: " + why.toStdString());
}

}  // namespace zn::load
