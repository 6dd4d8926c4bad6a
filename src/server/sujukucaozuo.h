#pragma once

#include <QString>

#include "platform/rpc/wirevalue.h"

namespace zn::db {
class Connection;
}

namespace zn::server {

// Checks operator name and password digest against the account set's employees and completes
// the user array with the employee id and permission string. False with the reason in reStr.
// Throws zn::rpc::WireError when the user array is malformed.
bool YonHuYanZen(zn::db::Connection& con, zn::rpc::WireValue& user, QString& reStr,
                 const QString& logFile);

// Writes to the server's error log; a log that cannot be written is not the caller's failure.
void ServerLog(const QString& detail, const QString& logFile, qint64 errorNumber);

}  // namespace zn::server
