#pragma once

#include <optional>
#include <QTemporaryDir>

#include "client/core/sujumukuai.h"
#include "countingform.h"
#include "loadclient.h"
#include "unattended.h"

using namespace zn::client;

namespace zn::load {

// The client that sees the changes: the client core's data module in a temporary home, logged
// in as the client logs in (which starts its polling thread; its 300 ms dispatch timer runs
// from the start), with one open form. Lives on the main thread.
class ReceivingClient {
public:
    // pollMs replaces the polling thread's wait when nothing was queued. Throws
    // std::runtime_error when the login fails.
    ReceivingClient(const Endpoint& endpoint, std::optional<int> pollMs);

    TDm1& dm() { return m_dm; }
    CountingForm& form() { return m_form; }

private:
    void logIn(const Endpoint& endpoint);

    QTemporaryDir m_home;
    Unattended m_unattended;
    TDm1 m_dm;
    CountingForm m_form;
};

}  // namespace zn::load
