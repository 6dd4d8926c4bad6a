#pragma once

#include <QString>

#include "platform/db/dberror.h"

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

// The same in place, for a copy made by this engine's version: only the lock's mark in its
// header changes, as the engine's own fixup does, so the copy is not written a second time.
// False, with the file unchanged, when it is no page copy of a format this knows; then
// restorePageCopy still can.
bool fixUpPageCopy(const QString& copy);

// The engine's full validation of a database that no one else has open. Returns the engine's
// report of what it found, empty when the database is sound. Throws DbError when the
// validation cannot run (no database, not a database file, a file cut short).
QString validateDatabase(const ServiceSettings& service, const QString& database);

// Whether a report of validateDatabase names errors. A report of warnings alone (orphan pages
// a crash left and the like) loses no data, and the engine goes on using such a database.
bool hasValidationErrors(const QString& report);

// Whether a failure says the file is no database of this engine at all (rather than one cut
// short or unreadable).
bool isNotDatabase(const DbError& e);

}  // namespace zn::db
