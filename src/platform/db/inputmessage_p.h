#pragma once

#include <firebird/Interface.h>

#include <QVariantList>
#include <vector>

#include "platform/db/fbapi_p.h"

namespace zn::db::fb {

struct ParamSlot;

// The parameter message of one execution: metadata shaped after the values given (the engine
// converts them to what the statement wants) and the buffer holding them. Text for a blob
// parameter goes through a blob, so its length is not limited to what a VARCHAR can carry.
class InputMessage {
public:
    // described: the statement's input metadata (not owned).
    InputMessage(Firebird::IAttachment* att, Firebird::ITransaction* tra,
                 Firebird::IMessageMetadata* described, const QVariantList& params);

    Firebird::IMessageMetadata* metadata() const { return m_meta.get(); }  // null: none
    unsigned char* buffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    ParamSlot slotFor(Firebird::IMessageMetadata* described, unsigned index, const QVariant& v);
    void fill(const std::vector<ParamSlot>& parts);

    Firebird::IAttachment* m_att;
    Firebird::ITransaction* m_tra;
    Handle<Firebird::IMessageMetadata> m_meta;
    std::vector<unsigned char> m_buffer;
};

}  // namespace zn::db::fb
