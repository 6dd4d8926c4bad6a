#include "platform/db/services.h"

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "platform/db/engine.h"
#include "platform/db/fbapi_p.h"

namespace zn::db {

using namespace Firebird;

namespace {

// gfix's "Summary of validation errors", the first code of a validation that found something.
constexpr qint64 kValidationSummary = 335740952;

// An attachment to a service manager, detached on every path.
class ServiceAttachment {
public:
    explicit ServiceAttachment(const ServiceSettings& s)
    {
        initEngine();
        const QByteArray name =
            (s.host.isEmpty() ? QString() : s.host + QLatin1Char(':')).toUtf8() + "service_mgr";
        m_service = fb::guarded([&] {
            fb::ParamBlock spb(IXpbBuilder::SPB_ATTACH);
            spb.text(isc_spb_user_name, s.user.toUtf8());
            if (!s.password.isEmpty())
                spb.text(isc_spb_password, s.password.toUtf8());
            fb::Status st;
            fb::Handle<IProvider> provider(fb::master()->getDispatcher());
            return provider->attachServiceManager(st.get(), name.constData(), spb.length(),
                                                  spb.data());
        });
    }
    ~ServiceAttachment()
    {
        fb::QuietStatus st;
        m_service->detach(st.get());
        if (st.failed())
            m_service->release();
    }
    ServiceAttachment(const ServiceAttachment&) = delete;
    ServiceAttachment& operator=(const ServiceAttachment&) = delete;

    // Starts the action the block describes and returns all it printed once it has ended; a
    // failure of the action comes back through the status of the reads.
    QString run(fb::ParamBlock& start)
    {
        return fb::guarded([&] {
            fb::Status st;
            m_service->start(st.get(), start.length(), start.data());
            return output();
        });
    }

private:
    QString output()
    {
        static const unsigned char items[] = {isc_info_svc_to_eof};
        QByteArray text;
        char buffer[16384];
        for (;;) {
            fb::Status st;
            m_service->query(st.get(), 0, nullptr, sizeof items, items, sizeof buffer,
                             reinterpret_cast<unsigned char*>(buffer));
            bool more = false;
            for (const char* p = buffer; p < buffer + sizeof buffer && *p != isc_info_end;) {
                const char item = *p++;
                if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                    more = true;
                    continue;
                }
                if (item != isc_info_svc_to_eof || p + 2 > buffer + sizeof buffer)
                    break;
                const int length = isc_vax_integer(p, 2);
                p += 2;
                if (length <= 0 || p + length > buffer + sizeof buffer)
                    break;
                text.append(p, length);
                p += length;
                more = true;
            }
            if (!more)
                return QString::fromUtf8(text);
        }
    }

    IService* m_service = nullptr;
};

}  // namespace

void restorePageCopy(const ServiceSettings& service, const QString& copy, const QString& target)
{
    const bool local = service.host.isEmpty();
    if (local && QFileInfo::exists(target))
        throw DbError(QStringLiteral("restore target already exists: ") + target);
    ServiceAttachment svc(service);
    fb::ParamBlock start(IXpbBuilder::SPB_START);
    start.tag(isc_action_svc_nrest);
    start.text(isc_spb_dbname, target.toUtf8());
    start.text(isc_spb_nbk_file, copy.toUtf8());
    svc.run(start);
    // Whatever the engine printed, no file means no restore.
    if (local && !QFileInfo(target).isFile())
        throw DbError(QStringLiteral("page copy not restored: ") + copy);
}

QString validateDatabase(const ServiceSettings& service, const QString& database)
{
    ServiceAttachment svc(service);
    fb::ParamBlock start(IXpbBuilder::SPB_START);
    start.tag(isc_action_svc_repair);
    start.text(isc_spb_dbname, database.toUtf8());
    start.number(isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
    try {
        return svc.run(start).trimmed();
    } catch (const DbError& e) {
        // What the validation found comes back as its failure, headed by its summary.
        if (e.codes().value(0) == kValidationSummary)
            return e.text();
        throw;
    }
}

bool hasValidationErrors(const QString& report)
{
    bool warnings = false;
    for (QString line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('-')))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("Summary of validation")))
            continue;
        if (!line.contains(QLatin1String("warnings"), Qt::CaseInsensitive))
            return true;
        warnings = true;
    }
    // An empty report is sound; a summary without a single count is not understood, so not
    // trusted.
    return !warnings && !report.trimmed().isEmpty();
}

}  // namespace zn::db

namespace zn::db {

bool isNotDatabase(const DbError& e)
{
    return e.codes().contains(isc_bad_db_format);
}

}  // namespace zn::db

namespace zn::db {

namespace {

// The header page of the engine's on-disk structure 12 (Firebird 3), as far as the fixup needs.
constexpr qint64 kPageSizeAt = 16;
constexpr qint64 kOdsVersionAt = 18;
constexpr qint64 kFlagsAt = 42;
constexpr quint16 kOds12 = 0x800C;  // version 12 with the Firebird mark
constexpr quint16 kBackupMask = 0x0C00;
constexpr quint16 kBackupStalled = 0x0400;

}  // namespace

bool fixUpPageCopy(const QString& copy)
{
    QFile file(copy);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = file.read(kFlagsAt + 2);
    if (header.size() != kFlagsAt + 2)
        return false;
    const auto field = [&header](qint64 at) {
        return qFromLittleEndian<quint16>(header.constData() + at);
    };
    const quint16 pageSize = field(kPageSizeAt);
    const quint16 flags = field(kFlagsAt);
    if (field(kOdsVersionAt) != kOds12 || pageSize < 4096 || (pageSize & (pageSize - 1)) != 0 ||
        (flags & kBackupMask) != kBackupStalled)
        return false;
    uchar fixed[2];
    qToLittleEndian<quint16>(quint16(flags & ~kBackupMask), fixed);
    return file.seek(kFlagsAt) && file.write(reinterpret_cast<const char*>(fixed), 2) == 2 &&
           file.flush() && ::fsync(file.handle()) == 0;
}

}  // namespace zn::db
