#pragma once

#include <QString>

#include "platform/db/connection.h"

namespace zn::server {

// Schema scripts compiled into the server.
QString masterSchemaScript();   // main.mdb: account sets and the administration password
QString accountSchemaScript();  // data.mdb: one account set (also the template)

// Creates the database file at path from script. The file is made under a temporary name and
// renamed into place only when the whole script ran, so a failure leaves no file behind; an
// existing file at path is an error. base gives user, password and character set.
bool createDatabaseFile(const QString& path, const QString& script,
                        const zn::db::ConnectionSettings& base, QString* error = nullptr);

// Creates main.mdb and the template data.mdb in dataDir (made if missing) when they are missing;
// existing files are left alone. False with a message in *error when one could not be made.
bool ensureDatabases(const QString& dataDir, const zn::db::ConnectionSettings& base,
                     QString* error = nullptr);

}  // namespace zn::server
