/*
 * Starts a Firebird transaction on a connection's attachment and ends it. The object also carries
 * the attachment and the connection's prepared-statement cache for statement code. Commit and
 * rollback both go through end(), which clears the handle before calling the engine, so isActive()
 * is false after either call, whether it succeeded or threw.
 */
#include "platform/db/transaction.h"

#include <utility>

#include "platform/db/connection.h"
#include "platform/db/fbapi_p.h"

namespace zn::db {

using namespace Firebird;

namespace {

ITransaction* start(IAttachment* att, TxMode mode)
{
    if (!att)
        throw DbError(QStringLiteral("the connection is not attached"));
    return fb::guarded([&] {
        fb::ParamBlock tpb(IXpbBuilder::TPB);
        // Snapshot asks for read-only concurrency; the other modes use read committed with record
        // versions, read or write by mode. All of them wait on lock conflicts.
        if (mode == TxMode::Snapshot)
            tpb.tag(isc_tpb_read).tag(isc_tpb_concurrency).tag(isc_tpb_wait);
        else
            tpb.tag(mode == TxMode::ReadOnly ? isc_tpb_read : isc_tpb_write)
                .tag(isc_tpb_read_committed)
                .tag(isc_tpb_rec_version)
                .tag(isc_tpb_wait);
        fb::Status st;
        return att->startTransaction(st.get(), tpb.length(), tpb.data());
    });
}

}  // namespace

Transaction::Transaction(Connection& connection, TxMode mode)
    : m_att(connection.handle()), m_tra(start(m_att, mode)), m_prepared(connection.prepared())
{
}

Transaction::~Transaction()
{
    if (m_tra)
        fb::close(std::exchange(m_tra, nullptr));
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_att(std::exchange(other.m_att, nullptr)),
      m_tra(std::exchange(other.m_tra, nullptr)),
      m_prepared(std::exchange(other.m_prepared, nullptr))
{
}

Transaction& Transaction::operator=(Transaction&& other) noexcept
{
    if (this != &other) {
        // The handle this object held is closed before the other's is taken over.
        if (m_tra)
            fb::close(m_tra);
        m_att = std::exchange(other.m_att, nullptr);
        m_tra = std::exchange(other.m_tra, nullptr);
        m_prepared = std::exchange(other.m_prepared, nullptr);
    }
    return *this;
}

void Transaction::commit()
{
    end(true);
}

void Transaction::rollback()
{
    // Skipping an ended transaction makes rollback after commit harmless, while commit on an ended
    // one throws from end().
    if (m_tra)
        end(false);
}

void Transaction::end(bool commit)
{
    if (!m_tra)
        throw DbError(QStringLiteral("the transaction is no longer active"));
    // Ended either way: a failed end may have released the handle already (a COMMIT statement
    // run inside the transaction does), and touching it again would crash. A transaction that
    // is in fact still alive ends with its attachment.
    ITransaction* tra = std::exchange(m_tra, nullptr);
    fb::guarded([&] {
        fb::Status st;
        if (commit)
            tra->commit(st.get());
        else
            tra->rollback(st.get());
    });
}

}  // namespace zn::db
