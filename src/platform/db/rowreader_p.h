#pragma once

#include <firebird/Interface.h>

#include <QVariantList>
#include <vector>

#include "platform/dataset/memdataset.h"

namespace zn::db::fb {

// Turns rows of an output message into dataset rows, with field types taken from the metadata.
// Binary blobs and arrays have no dataset type and are left out.
class RowReader {
public:
    RowReader(Firebird::IAttachment* att, Firebird::ITransaction* tra,
              Firebird::IMessageMetadata* meta);

    void addFields(data::MemDataSet& ds) const;
    void appendRow(data::MemDataSet& ds, const unsigned char* row) const;

private:
    struct Column {
        data::FieldType fieldType;
        unsigned sqlType;
        int scale;
        unsigned charSet;
        unsigned length;
        unsigned offset;
        unsigned nullOffset;
    };

    void describe(Firebird::IMessageMetadata* meta, unsigned index);
    QVariant read(const Column& c, const unsigned char* row) const;
    QVariant readText(const Column& c, const unsigned char* p) const;
    QVariant readInteger(const Column& c, const unsigned char* p) const;

    Firebird::IAttachment* m_att;
    Firebird::ITransaction* m_tra;
    std::vector<Column> m_columns;
    std::vector<data::FieldDef> m_defs;
};

}  // namespace zn::db::fb
