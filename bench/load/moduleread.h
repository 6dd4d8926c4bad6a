#pragma once

#include <cstdint>
#include <QList>
#include <QString>
#include <QStringList>

#include "loadclient.h"
#include "platform/dataset/memdataset.h"
#include "shared/contract.h"

namespace zn::load {

// One read as the client's data module makes it (dmQuery: smGetSj, binary packets): a result
// set per statement, or what was wrong.
struct ReadResult {
    QList<zn::data::MemDataSet> sets;
    QString problem;
};

// position: the permission position the window names for the read.
ReadResult readSets(LoadClient& client, const QStringList& statements,
                    std::uint8_t position = QxNone);

}  // namespace zn::load
