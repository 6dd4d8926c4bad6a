/*
 * Copies a byte array into a new Firebird blob and reads a whole blob back, in chunks of kSegment
 * bytes. Each function opens the blob, streams it, closes it and then forgets the Handle, so a
 * failure part-way through leaves the Handle to cancel the blob.
 */
#include "platform/db/blobio_p.h"
#include "platform/db/fbapi_p.h"

namespace zn::db::fb {

using namespace Firebird;

namespace {
// Segments are limited to 64 KiB - 1.
constexpr qsizetype kSegment = 32768;
}  // namespace

ISC_QUAD writeBlob(IAttachment* att, ITransaction* tra, const QByteArray& bytes)
{
    ISC_QUAD id{};
    Status st;
    Handle<IBlob> blob(att->createBlob(st.get(), tra, &id, 0, nullptr));
    // For example, 70000 bytes go out as segments of 32768, 32768 and 4464 bytes.
    for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
        const auto n = static_cast<unsigned>(qMin(kSegment, bytes.size() - pos));
        blob->putSegment(st.get(), n, bytes.constData() + pos);
    }
    blob->close(st.get());
    // close() already ended the blob, so the Handle must not cancel it again.
    blob.forget();
    return id;
}

QByteArray readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id)
{
    QByteArray bytes;
    char buffer[kSegment];
    Status st;
    Handle<IBlob> blob(att->openBlob(st.get(), tra, &id, 0, nullptr));
    for (;;) {
        unsigned n = 0;
        const int rc = blob->getSegment(st.get(), sizeof buffer, buffer, &n);
        // RESULT_SEGMENT means only part of a segment fit and the rest comes on the next call; any
        // other result that does not throw, such as end of data, stops the loop.
        if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
            break;
        bytes.append(buffer, n);
    }
    blob->close(st.get());
    blob.forget();
    return bytes;
}

}  // namespace zn::db::fb
