#pragma once

#include <vector>

#include "platform/dataset/memdataset.h"

namespace zn::data {

// Raw row access for the packet codecs: they produce values already in the fields' value
// classes, so converting each one again would only cost time.
struct RowAccess {
    static std::vector<QVariant>& appendRow(MemDataSet& ds)
    {
        return ds.m_rows.emplace_back(ds.m_fields.size());
    }
    static const std::vector<QVariant>& row(const MemDataSet& ds, int r) { return ds.m_rows[r]; }
};

}  // namespace zn::data
