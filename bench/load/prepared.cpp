/*
 * Prepares one SQL statement through the Firebird interfaces and runs it many times with text
 * parameters. The constructor prepares on the transaction's attachment and replaces the described
 * input with textMetadata, where each parameter is nullable text of up to kMaxBytes in UTF-8. It
 * then records each parameter's data and null-indicator offsets into one reusable message buffer.
 * execute fills that buffer through fill and runs the statement on the transaction it is given.
 * guarded turns every Firebird exception into zn::db::DbError, so callers see DbError alone.
 */
#include "prepared.h"

#include <firebird/Interface.h>

#include <cstring>
#include <memory>
#include <utility>

#include "platform/db/dberror.h"
#include "platform/db/transaction.h"

namespace zn::load {

using namespace Firebird;

namespace {

constexpr unsigned kDialect = 3;
constexpr unsigned kUtf8 = 4;
// Room for the longest text column (500 characters of up to 4 bytes).
constexpr unsigned kMaxBytes = 2000;

// Fetched on first use and shared by every helper here; function-local static initialisation is
// thread-safe in C++11.
IMaster* master()
{
    static IMaster* const m = fb_get_master_interface();
    return m;
}

// A status vector that throws on failure, disposed with its owner.
class Status {
public:
    Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ThrowStatusWrapper* get() { return &m_wrapper; }

private:
    IStatus* m_status;
    ThrowStatusWrapper m_wrapper;
};

// The length formatStatus reports is clamped to the buffer less one byte, so a long status cannot
// be read past the array.
zn::db::DbError toDbError(const FbException& e)
{
    char text[4096];
    const unsigned n =
        master()->getUtilInterface()->formatStatus(text, sizeof text - 1, e.getStatus());
    return zn::db::DbError(QString::fromUtf8(text, qsizetype(qMin<unsigned>(n, sizeof text - 1))));
}

// Returns whatever f returns and rethrows an FbException as DbError; other exceptions pass through
// unchanged.
template <class F>
decltype(auto) guarded(F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (const FbException& e) {
        throw toDbError(e);
    }
}

struct Release {
    template <class T>
    void operator()(T* p) const
    {
        p->release();
    }
};
template <class T>
using Owned = std::unique_ptr<T, Release>;

// Every parameter as nullable UTF-8 text.
IMessageMetadata* textMetadata(IStatement* stmt)
{
    Status st;
    const Owned<IMessageMetadata> described(stmt->getInputMetadata(st.get()));
    const unsigned n = described->getCount(st.get());
    const Owned<IMetadataBuilder> builder(master()->getMetadataBuilder(st.get(), n));
    for (unsigned i = 0; i < n; ++i) {
        builder->setType(st.get(), i, SQL_VARYING + 1);
        builder->setLength(st.get(), i, kMaxBytes);
        builder->setCharSet(st.get(), i, kUtf8);
    }
    return builder->getMetadata(st.get());
}

}  // namespace

PreparedStatement::PreparedStatement(zn::db::Transaction& tra, const QString& sql)
{
    guarded([&] {
        Status st;
        const QByteArray text = sql.toUtf8();
        m_stmt.reset(tra.attachment()->prepare(st.get(), tra.handle(), unsigned(text.size()),
                                               text.constData(), kDialect, 0));
        // Built only after preparing, because the parameter count comes from the prepared
        // statement's input description.
        m_meta.reset(textMetadata(m_stmt.get()));
        const unsigned n = m_meta->getCount(st.get());
        for (unsigned i = 0; i < n; ++i) {
            m_offsets.push_back(m_meta->getOffset(st.get(), i));
            m_nullOffsets.push_back(m_meta->getNullOffset(st.get(), i));
        }
        // One buffer, sized by the metadata, serves every execute; fill rewrites each slot's null
        // flag, length and bytes, and the length hides any older bytes left behind it.
        m_buffer.assign(m_meta->getMessageLength(st.get()), 0);
    });
}

PreparedStatement::~PreparedStatement() = default;

// When free fails, only the reference is released, so the interface is not leaked; the error is
// read quietly and dropped rather than thrown from a destructor.
void PreparedStatement::FreeStatement::operator()(IStatement* p) const
{
    IStatus* status = master()->getStatus();
    CheckStatusWrapper quiet(status);
    p->free(&quiet);
    if (quiet.getState() & IStatus::STATE_ERRORS)
        p->release();
    status->dispose();
}

void PreparedStatement::ReleaseMetadata::operator()(IMessageMetadata* p) const
{
    p->release();
}

void PreparedStatement::fill(const QStringList& params)
{
    // The count must match the placeholders exactly, e.g. 3 strings for 4 '?' throws before the
    // buffer is touched.
    if (std::size_t(params.size()) != m_offsets.size())
        throw zn::db::DbError(QStringLiteral("%1 parameters given, the statement has %2")
                                  .arg(params.size())
                                  .arg(m_offsets.size()));
    for (std::size_t i = 0; i < m_offsets.size(); ++i) {
        const QString& p = params[qsizetype(i)];
        // -1 in the indicator is SQL NULL; a null QString gives it, while an empty but non-null
        // QString is sent as an empty string.
        const ISC_SHORT null = p.isNull() ? -1 : 0;
        std::memcpy(&m_buffer[m_nullOffsets[i]], &null, sizeof null);
        const QByteArray bytes = p.toUtf8();
        // The limit is on UTF-8 bytes, not characters: 600 Chinese characters of 3 bytes (1800)
        // pass, 700 (2100) throw.
        if (unsigned(bytes.size()) > kMaxBytes)
            throw zn::db::DbError(QStringLiteral("parameter %1 is too long").arg(i + 1));
        const auto length = ISC_USHORT(bytes.size());
        // Each text slot holds a 2-byte length followed by the bytes themselves.
        std::memcpy(&m_buffer[m_offsets[i]], &length, sizeof length);
        std::memcpy(&m_buffer[m_offsets[i] + sizeof length], bytes.constData(), length);
    }
}

void PreparedStatement::execute(zn::db::Transaction& tra, const QStringList& params)
{
    // fill runs outside guarded because it throws DbError itself.
    fill(params);
    guarded([&] {
        Status st;
        m_stmt->execute(st.get(), tra.handle(), m_meta.get(), m_buffer.data(), nullptr, nullptr);
    });
}

}  // namespace zn::load
