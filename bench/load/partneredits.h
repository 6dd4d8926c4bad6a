#pragma once

#include <cstdint>
#include <QString>
#include <QStringList>

#include "loadclient.h"
#include "shared/tcommandlist.h"

namespace zn::load {

// Remark edits of partner records as the partner editor saves them: one smExCmd each, with the
// row re-read and relayed in command 1135 to the other clients of the account set.
class PartnerEdits {
public:
    static constexpr std::int32_t kChanged = 1135;
    static constexpr const char* kTable = "wldwzl";

    // Reads the partners' ids. Throws std::runtime_error when that fails or there are none.
    explicit PartnerEdits(LoadClient& client);

    // Sets the remark of the index-th partner (round robin). Empty when the server saved it and
    // answered with the command and the row; else what was wrong.
    QString change(int index, const QString& remark);

    // The remark of the index-th change of a burst: every change a new value.
    static QString remark(int round, int index);
    // Whether cmd reports a partner change, and the remark of the row it carries (empty when
    // there is no readable row).
    static bool isChange(const TCommandInfo& cmd);
    static QString remarkIn(const TCommandInfo& cmd);

private:
    QStringList readIds();

    LoadClient& m_client;
    QStringList m_ids;
};

}  // namespace zn::load
