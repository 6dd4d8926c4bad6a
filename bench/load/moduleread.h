#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "loadclient.h"
#include "platform/dataset/memdataset.h"

namespace zn::load {

// One read as the client's data module makes it (dmQuery: smGetSj, binary packets): a result
// set per statement, or what was wrong.
struct ReadResult {
    QList<zn::data::MemDataSet> sets;
    QString problem;
};

ReadResult readSets(LoadClient& client, const QStringList& statements);

}  // namespace zn::load
