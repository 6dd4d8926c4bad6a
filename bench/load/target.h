#pragma once

#include <memory>
#include <optional>
#include <QString>
#include <QStringList>

#include "accountset.h"
#include "loadclient.h"
#include "options.h"

namespace zn::server {
class TServerClassGroup;
class TServerContainer1;
}  // namespace zn::server
using zn::server::TServerClassGroup;
using zn::server::TServerContainer1;

namespace zn::load {

class DelayProxy;
class ServerProcess;

// The server the simulated clients talk to: a running one named by --host and --port, the
// program named by --server-program started on --data-dir, or else one started in this process
// on --data-dir (loopback, a free port), as the program would run.
class ServerTarget {
public:
    // The options every client scenario shares.
    static QStringList optionNames();
    static bool isRemote(const Options& options);
    // The account set's database when the server runs in this process, for the in-process
    // figures; none with --host. Throws std::runtime_error when it has not been seeded.
    static std::optional<LoadAccount> localAccount(const Options& options);
    // Throws UsageError and std::runtime_error.
    explicit ServerTarget(const Options& options);
    ~ServerTarget();
    ServerTarget(const ServerTarget&) = delete;
    ServerTarget& operator=(const ServerTarget&) = delete;

    const Endpoint& endpoint() const { return m_endpoint; }
    bool inProcess() const { return m_container != nullptr; }
    // The service when it runs in this process; else null.
    TServerContainer1* container() const { return m_container.get(); }
    // With --server-program; else null.
    const ServerProcess* process() const { return m_process.get(); }

private:
    void start(const QString& dataDir);

    Endpoint m_endpoint;
    std::unique_ptr<TServerClassGroup> m_sessions;
    std::unique_ptr<TServerContainer1> m_container;
    std::unique_ptr<ServerProcess> m_process;
    std::unique_ptr<DelayProxy> m_proxy;  // with --delay; goes before the server
};

}  // namespace zn::load
