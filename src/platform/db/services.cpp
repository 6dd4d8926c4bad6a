#include "platform/db/services.h"

#include "platform/db/dberror.h"

namespace zn::db {

void restorePageCopy(const ServiceSettings&, const QString&, const QString&)
{
    throw DbError(QStringLiteral("not yet"));
}

QString validateDatabase(const ServiceSettings&, const QString&)
{
    throw DbError(QStringLiteral("not yet"));
}

}  // namespace zn::db
