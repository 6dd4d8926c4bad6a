/*
 * Runs the writing client on its own worker thread, where the client is built, makes its bursts of
 * changes and is destroyed. startBurst queues a burst and hands back a future that receives the
 * burst's timing and outcome. When a change fails, the caller's onFailure runs first, still on the
 * writer's thread.
 */
#include "changingclient.h"

#include <stdexcept>

namespace zn::load {

ChangingClient::ChangingClient(const Endpoint& endpoint)
{
    QString error;
    // The error text is carried out of the worker thread and rethrown here, on the caller's
    // thread.
    m_thread.run([this, &endpoint, &error] {
        try {
            m_client = std::make_unique<LoadClient>();
            if (!m_client->open(endpoint))
                throw std::runtime_error("the writing client: " +
                                         m_client->errorText().toStdString());
            m_edits = std::make_unique<PartnerEdits>(*m_client);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
            // Dropped on the worker thread itself, keeping the rule that the client lives there.
            m_client.reset();
        }
    });
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

ChangingClient::~ChangingClient()
{
    m_thread.run([this] {
        // The edits were built on the client, so they go first.
        m_edits.reset();
        m_client.reset();
    });
}

std::future<Burst> ChangingClient::startBurst(int round, int changes,
                                              std::function<void()> onFailure)
{
    // Shared: the queued function must be copyable.
    auto done = std::make_shared<std::promise<Burst>>();
    std::future<Burst> result = done->get_future();
    m_thread.post([this, round, changes, done, onFailure = std::move(onFailure)] {
        Burst b = burst(round, changes);
        // Before the value: the caller may end what onFailure refers to once it has it.
        if (!b.problem.isEmpty() && onFailure)
            onFailure();
        done->set_value(std::move(b));
    });
    return result;
}

Burst ChangingClient::burst(int round, int changes)
{
    Burst b;
    b.start = std::chrono::steady_clock::now();
    // saved counts the changes that succeeded: if the third fails, saved is 2 and the problem
    // reads "change 3".
    for (; b.saved < changes; ++b.saved) {
        const QString problem = change(round, b.saved);
        if (!problem.isEmpty()) {
            b.problem = QStringLiteral("change %1: %2").arg(b.saved + 1).arg(problem);
            break;
        }
    }
    b.end = std::chrono::steady_clock::now();
    return b;
}

QString ChangingClient::change(int round, int index)
{
    try {
        // Exceptions become text, so a failed change ends the burst with a problem instead of
        // throwing on the worker thread.
        return m_edits->change(index, PartnerEdits::remark(round, index));
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

}  // namespace zn::load
