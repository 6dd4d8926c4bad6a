/*
 * Opens Firebird attachments from ConnectionSettings and owns them in a move-only Connection.
 * open() builds a DPB from the settings, adding page size, dialect 3 and UTF8 when creating, and
 * asks the dispatcher to create or attach; failures come out as DbError through guarded(). Both
 * detach() and close() drop the prepared-statement cache before the attachment: detach() reports a
 * refusal, close() ends or releases quietly.
 */
#include "platform/db/connection.h"

#include <utility>

#include "platform/db/engine.h"
#include "platform/db/fbapi_p.h"
#include "platform/db/preparedstatements_p.h"

namespace zn::db {

using namespace Firebird;

namespace {

// User name and charset always go in; password, role and cache size only when set.
void addIdentity(fb::ParamBlock& dpb, const ConnectionSettings& s)
{
    dpb.text(isc_dpb_user_name, s.user.toUtf8());
    if (!s.password.isEmpty())
        dpb.text(isc_dpb_password, s.password.toUtf8());
    dpb.text(isc_dpb_lc_ctype, s.charset.toUtf8());
    if (!s.role.isEmpty())
        dpb.text(isc_dpb_sql_role_name, s.role.toUtf8());
    if (s.cachePages > 0)
        dpb.number(isc_dpb_num_buffers, s.cachePages);
}

// A page size > 0 creates the database (dialect 3, UTF8 by default); 0 attaches to it.
IAttachment* open(const ConnectionSettings& s, int createPageSize)
{
    // Checked before initEngine, so a blank name never touches the engine.
    if (s.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("no database file name given"));
    initEngine();
    return fb::guarded([&] {
        fb::ParamBlock dpb(IXpbBuilder::DPB);
        addIdentity(dpb, s);
        if (createPageSize > 0) {
            dpb.number(isc_dpb_page_size, createPageSize);
            dpb.number(isc_dpb_sql_dialect, 3);
            dpb.text(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"));
        }
        fb::Status st;
        // The Handle releases the dispatcher when the lambda returns; the new attachment is
        // returned raw for Connection to own.
        fb::Handle<IProvider> provider(fb::master()->getDispatcher());
        const QByteArray path = s.database.toUtf8();
        return createPageSize > 0
                   ? provider->createDatabase(st.get(), path.constData(), dpb.length(), dpb.data())
                   : provider->attachDatabase(st.get(), path.constData(), dpb.length(), dpb.data());
    });
}

}  // namespace

Connection::Connection() = default;

Connection::Connection(IAttachment* att)
    : m_att(att), m_prepared(std::make_unique<fb::PreparedStatements>())
{
}

Connection::~Connection()
{
    close();
}

// The source is left with no attachment and no cache, so its destructor does nothing.
Connection::Connection(Connection&& other) noexcept
    : m_att(std::exchange(other.m_att, nullptr)), m_prepared(std::move(other.m_prepared))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        m_att = std::exchange(other.m_att, nullptr);
        m_prepared = std::move(other.m_prepared);
    }
    return *this;
}

Connection Connection::attach(const ConnectionSettings& settings)
{
    return Connection(open(settings, 0));
}

Connection Connection::create(const ConnectionSettings& settings, int pageSize)
{
    // A page size of 0 or less becomes 8192, so open() always takes its create branch here.
    return Connection(open(settings, pageSize > 0 ? pageSize : 8192));
}

void Connection::detach()
{
    if (!m_att)
        return;
    m_prepared.reset();  // statements go before their attachment
    // m_att is cleared first, so the connection reads as closed even when detach throws; in that
    // case forget() is skipped and the Handle's reset detaches again quietly or releases the
    // attachment.
    fb::Handle<IAttachment> att(std::exchange(m_att, nullptr));
    fb::guarded([&] {
        fb::Status st;
        att->detach(st.get());
        att.forget();
    });
}

void Connection::close() noexcept
{
    m_prepared.reset();
    if (m_att)
        fb::close(std::exchange(m_att, nullptr));
}

int Connection::preparedCount() const
{
    // 0 both when never attached and after a move.
    return m_prepared ? m_prepared->size() : 0;
}

bool Connection::cancel() const noexcept
{
    if (!m_att)
        return false;
    // A QuietStatus records the error instead of throwing, which keeps this noexcept.
    fb::QuietStatus st;
    m_att->cancelOperation(st.get(), fb_cancel_raise);
    return !st.failed();
}

}  // namespace zn::db
