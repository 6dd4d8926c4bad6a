#pragma once

#include <QString>
#include <QStringList>

namespace zn::db {

class Connection;

// The statements of a script in isql's manner: each ends with the terminator, ";" until a
// "SET TERM x ;" changes it (for procedure and trigger bodies). Comments (--, /* */) are dropped,
// string literals and quoted names kept whole. COMMIT, SET TERM, SET NAMES, SET SQL DIALECT and
// SET AUTODDL are isql's business and left out. An unterminated literal or comment throws
// DbError naming its line.
QStringList splitScript(const QString& script);

// Runs each statement of the script in a transaction of its own, committed at once, so that
// later statements see what earlier ones made. Stops at the first failure with a DbError that
// carries the statement.
void executeScript(Connection& connection, const QString& script);

}  // namespace zn::db
