#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <QString>
#include <QTimer>

#include "joinedthread.h"
#include "loadclient.h"

namespace zn::client {
class TDm1;
}  // namespace zn::client
using zn::client::TDm1;

namespace zn::load {

// The receiving client paced as before the burst handling, for comparison: one smGetCmd a
// second whatever it brought, and one command applied per 300 ms tick. Replaces the data
// module's polling thread and dispatch timer while it lives.
class LegacyPacing {
public:
    LegacyPacing(TDm1& dm, const Endpoint& endpoint);
    ~LegacyPacing();
    LegacyPacing(const LegacyPacing&) = delete;
    LegacyPacing& operator=(const LegacyPacing&) = delete;

    // Why the polling stopped early; empty while it runs.
    QString problem() const;

private:
    void poll(const Endpoint& endpoint, const QString& clientId);
    bool fetchOne(zn::rpc::RpcClient& rpc, const QString& clientId);
    void fail(const QString& problem);
    // The second between two polls; false when a stop cut it short.
    bool pause();

    TDm1& m_dm;
    QTimer m_tick;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    QString m_problem;
    // Last: it is waited for before the rest goes.
    std::unique_ptr<JoinedThread> m_poller;
};

}  // namespace zn::load
