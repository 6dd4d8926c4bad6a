/*
 * Sets up the server the load clients talk to and the Endpoint they use to reach it. With --host
 * it is a remote server at --port; with server-program it is a child process on the data folder;
 * otherwise it is a server started inside this process on localhost. After that, --connect picks
 * kept or per-call connections, and --delay puts a DelayProxy between the clients and the server.
 */
#include "target.h"

#include <QDir>
#include <stdexcept>

#include "accountset.h"
#include "delayproxy.h"
#include "server/serverclass.h"
#include "server/tservercontainer1.h"
#include "serverprocess.h"

using namespace zn::server;

namespace zn::load {

QStringList ServerTarget::optionNames()
{
    return {QStringLiteral("data-dir"), QStringLiteral("host"),  QStringLiteral("port"),
            QStringLiteral("account"),  QStringLiteral("delay"), QStringLiteral("connect")};
}

bool ServerTarget::isRemote(const Options& options)
{
    return options.has(QStringLiteral("host"));
}

std::optional<LoadAccount> ServerTarget::localAccount(const Options& options)
{
    // A remote server's files cannot be reached from here, so there is no account to return.
    if (isRemote(options))
        return std::nullopt;
    LoadAccount account(
        options.requiredText(QStringLiteral("data-dir")),
        options.text(QStringLiteral("account"), QLatin1String(LoadAccount::kDefaultFolder)));
    if (!account.exists())
        throw std::runtime_error(account.databasePath().toStdString() +
                                 " is missing; run zelmor-load seed first");
    return account;
}

ServerTarget::ServerTarget(const Options& options)
{
    m_endpoint.accountFolder =
        options.text(QStringLiteral("account"), QLatin1String(LoadAccount::kDefaultFolder));
    m_endpoint.operatorName = operatorName();
    if (isRemote(options)) {
        m_endpoint.host = options.text(QStringLiteral("host"));
        // The port defaults to 1687 and lies in 1..65535.
        m_endpoint.port = quint16(options.integer(QStringLiteral("port"), 1687, 1, 65535));
    } else if (options.has(QStringLiteral("server-program"))) {
        m_process =
            std::make_unique<ServerProcess>(options.requiredText(QStringLiteral("server-program")),
                                            options.requiredText(QStringLiteral("data-dir")));
        m_endpoint.port = m_process->port();
    } else {
        // In-process, the port is chosen by the system, so --port given without --host is a usage
        // mistake.
        if (options.has(QStringLiteral("port")))
            throw UsageError(QStringLiteral("--port goes with --host"));
        start(options.requiredText(QStringLiteral("data-dir")));
    }
    const QString connect = options.text(QStringLiteral("connect"), QStringLiteral("kept"));
    if (connect != QLatin1String("kept") && connect != QLatin1String("per-call"))
        throw UsageError(QStringLiteral("--connect is kept or per-call"));
    m_endpoint.connectPerCall = connect == QLatin1String("per-call");
    // A slow link: the clients talk to a relay that holds every byte this long each way.
    if (options.has(QStringLiteral("delay"))) {
        const int delay = options.integer(QStringLiteral("delay"), 0, 0, 10000);
        // The proxy forwards to the host and port chosen above, so the delay applies to whichever
        // server mode was picked.
        m_proxy = std::make_unique<DelayProxy>(m_endpoint.host, m_endpoint.port, delay);
        m_endpoint.host = QStringLiteral("127.0.0.1");
        m_endpoint.port = m_proxy->port();
    }
}

ServerTarget::~ServerTarget() = default;

void ServerTarget::start(const QString& dataDir)
{
    const TServerPaths paths(dataDir);
    // The sessions are created before the container, which is given a reference to them.
    m_sessions = std::make_unique<TServerClassGroup>(paths.LogFile);
    m_container = std::make_unique<TServerContainer1>(paths, *m_sessions);
    m_container->SetAddress(QHostAddress::LocalHost);
    // Port 0 lets the system pick a free port, which is read back after the start; the server
    // listens on localhost only.
    if (!m_container->Start(0))
        throw std::runtime_error("the server did not start: " +
                                 m_container->ErrorText().toStdString());
    m_endpoint.port = m_container->Port();
}

}  // namespace zn::load
