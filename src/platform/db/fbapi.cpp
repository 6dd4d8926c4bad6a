/*
 * Holds the shared plumbing over the Firebird interfaces: the cached master and util interfaces,
 * the conversion of FbException into DbError, quiet cleanup for each kind of interface, and
 * ParamBlock over an IXpbBuilder, whose calls all pass through guarded().
 */
#include <QString>

#include "platform/db/fbapi_p.h"

namespace zn::db::fb {

using namespace Firebird;

IMaster* master()
{
    // A function-local static, initialised once even when first called from several threads.
    static IMaster* const m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    static IUtil* const u = master()->getUtilInterface();
    return u;
}

namespace {

// The error codes of a status vector: each isc_arg_gds entry, its arguments skipped.
QList<qint64> errorCodes(const ISC_STATUS* v)
{
    QList<qint64> codes;
    // For example, {isc_arg_gds, A, isc_arg_string, ptr, isc_arg_end} yields [A]: the gds tag
    // records A and skips it, and the string tag skips its pointer.
    while (v && *v != isc_arg_end) {
        const ISC_STATUS arg = *v++;
        if (arg == isc_arg_gds)
            codes << qint64(*v);
        // A counted string takes its length and its pointer.
        v += arg == isc_arg_cstring ? 2 : 1;
    }
    return codes;
}

}  // namespace

DbError toDbError(const FbException& e)
{
    char buffer[4096];
    // n is clamped below because the text read back must not run past the buffer.
    const unsigned n = util()->formatStatus(buffer, sizeof buffer - 1, e.getStatus());
    const QString text = QString::fromUtf8(buffer, qsizetype(qMin<unsigned>(n, sizeof buffer - 1)));
    const ISC_STATUS* errors = e.getStatus()->getErrors();
    // No statement is known at this level; the SQL code comes from the same status vector.
    return DbError(text.trimmed(), isc_sqlcode(errors), {}, errorCodes(errors));
}

namespace {

// Calls the interface's own end through a CheckStatusWrapper, so it never throws; a successful end
// has released the interface, and on failure release() is called so it is not leaked.
template <class T, class End>
void endOrRelease(T* p, End end)
{
    QuietStatus st;
    (p->*end)(st.get());
    if (st.failed())
        p->release();
}

}  // namespace

void close(IAttachment* p)
{
    endOrRelease(p, &IAttachment::detach<CheckStatusWrapper>);
}
void close(ITransaction* p)
{
    endOrRelease(p, &ITransaction::rollback<CheckStatusWrapper>);
}
void close(IStatement* p)
{
    endOrRelease(p, &IStatement::free<CheckStatusWrapper>);
}
void close(IResultSet* p)
{
    endOrRelease(p, &IResultSet::close<CheckStatusWrapper>);
}
void close(IBlob* p)
{
    endOrRelease(p, &IBlob::cancel<CheckStatusWrapper>);
}
void close(IReferenceCounted* p)
{
    p->release();
}
void close(IXpbBuilder* p)
{
    p->dispose();
}

// m_status is declared before m_builder, so it exists when the builder is created with it.
ParamBlock::ParamBlock(unsigned kind)
    : m_builder(guarded([&] { return util()->getXpbBuilder(m_status.get(), kind, nullptr, 0); }))
{
}

ParamBlock& ParamBlock::tag(unsigned char tag)
{
    guarded([&] { m_builder->insertTag(m_status.get(), tag); });
    return *this;
}

ParamBlock& ParamBlock::text(unsigned char tag, const QByteArray& value)
{
    guarded([&] { m_builder->insertString(m_status.get(), tag, value.constData()); });
    return *this;
}

ParamBlock& ParamBlock::number(unsigned char tag, int value)
{
    guarded([&] { m_builder->insertInt(m_status.get(), tag, value); });
    return *this;
}

// Read after all tags are inserted; length() and data() describe the same buffer.
unsigned ParamBlock::length()
{
    return guarded([&] { return m_builder->getBufferLength(m_status.get()); });
}

const unsigned char* ParamBlock::data()
{
    return guarded([&] { return m_builder->getBuffer(m_status.get()); });
}

}  // namespace zn::db::fb
