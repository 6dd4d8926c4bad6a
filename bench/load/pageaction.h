#pragma once

#include <QString>

#include "driver.h"
#include "pagequery.h"

namespace zn::load {

// A user paging through the delivery-note list: random pages near the start, each with the
// list's count, one call each.
class PageAction : public ClientAction {
public:
    // count < 0: take the count of the first reply.
    PageAction(qint64 count, unsigned seed) : m_count(count), m_picker(count, seed) {}

    QString step(LoadClient& client) override;
    qint64 count() const { return m_count; }

private:
    qint64 m_count;
    PagePicker m_picker;
};

// The count as the server reports it, from one call of its own. Throws std::runtime_error.
qint64 probeCount(const Endpoint& endpoint);

}  // namespace zn::load
