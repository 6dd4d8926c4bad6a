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
    // An empty row with room for every field: the binary reader appends the cells in order.
    static std::vector<QVariant>& appendEmptyRow(MemDataSet& ds)
    {
        std::vector<QVariant>& row = ds.m_rows.emplace_back();
        row.reserve(ds.m_fields.size());
        return row;
    }
    static const std::vector<QVariant>& row(const MemDataSet& ds, int r) { return ds.m_rows[r]; }
};

}  // namespace zn::data
