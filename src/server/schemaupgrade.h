#pragma once

#include <QString>

#include "platform/db/connection.h"

namespace zn::server {

// The role every pooled attachment takes: it holds only what the application needs, so that a
// statement that slips past the server's checks still cannot change the schema or read digests.
inline constexpr const char* kAppRole = "ZN_APP";

// The version an account-set database has once upgraded.
int accountSchemaVersion();

// Brings the account-set database at path up to the current version with the owner's
// attachment (base gives the owner's user name) and lets appUser take the application role.
// An empty appUser only upgrades. False with a message in *error.
bool upgradeAccountDatabase(const QString& path, const db::ConnectionSettings& base,
                            const QString& appUser, QString* error = nullptr);

}  // namespace zn::server
