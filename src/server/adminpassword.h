#pragma once

#include <QString>

namespace zn::server {

// The administration password is kept as a salted PBKDF2 digest:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>".
QString HashAdminPassword(const QString& password);

// True when typed (compared as typed, untrimmed) is the password stored. A stored text that is
// no digest matches nothing: the server stores the digest of an older clear password at start.
bool VerifyAdminPassword(const QString& typed, const QString& stored);

// True when stored is a digest made by HashAdminPassword.
bool IsAdminPasswordHashed(const QString& stored);

// The password every new master database starts with; the prompt names it.
inline constexpr char kDefaultAdminPassword[] = "735";

}  // namespace zn::server
