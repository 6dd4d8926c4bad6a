#pragma once

#include <QString>

namespace zn::db {

// Who talks to the engine's service manager: the engine of this process (empty host) or the
// one of a Firebird server ("host" or "host/port").
struct ServiceSettings {
    QString host;
    QString user = QStringLiteral("SYSDBA");
    QString password;  // the embedded engine ignores it
};

// Turns a page copy of a database taken while it was in backup-lock mode ("alter database
// begin backup") into an ordinary database file at target, which must not exist. Throws DbError.
void restorePageCopy(const ServiceSettings& service, const QString& copy, const QString& target);

// The engine's full validation of a database that no one else has open. Returns the engine's
// report of what it found, empty when the database is sound. Throws DbError when the
// validation cannot run (no database, not a database file).
QString validateDatabase(const ServiceSettings& service, const QString& database);

}  // namespace zn::db
