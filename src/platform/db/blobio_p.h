#pragma once

#include <firebird/Interface.h>

#include <QByteArray>

namespace zn::db::fb {

// A new blob holding bytes; its id goes into the parameter message.
ISC_QUAD writeBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra,
                   const QByteArray& bytes);
QByteArray readBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, ISC_QUAD id);

}  // namespace zn::db::fb
