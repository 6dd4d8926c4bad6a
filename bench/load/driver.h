#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

#include "latency.h"
#include "loadclient.h"

namespace zn::load {

// What one simulated user does over and over. Made for one client thread and used only there.
class ClientAction {
public:
    virtual ~ClientAction() = default;
    // One call through the client (which times it). Empty when the reply was right, else what
    // was wrong with it.
    virtual QString step(LoadClient& client) = 0;
};

// A user entering new notes of the given lines in the editor, one after the other.
std::unique_ptr<ClientAction> makeSaveAction(int lines);

using ActionFactory = std::function<std::unique_ptr<ClientAction>(int clientIndex)>;

struct ClientRun {
    LatencyRecorder latency;
    std::int64_t errors = 0;
    double seconds = 0;
    QStringList problems;  // the first few, for the report
};

// Starts one thread per client, each with its own connection, login and action. After one
// untimed step each (the server opens its pooled connections then), all step for the given
// seconds. Throws std::runtime_error when a client cannot log in or its first step fails.
ClientRun runClients(const Endpoint& endpoint, int clients, int seconds,
                     const ActionFactory& makeAction);

}  // namespace zn::load
