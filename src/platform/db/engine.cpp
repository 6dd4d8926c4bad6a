/*
 * Runs the process setup once: it picks a lock folder the engine can use, then loads the master
 * interface.
 */
#include "platform/db/engine.h"

#include <mutex>
#include <QDir>
#include <QFileInfo>

#include "platform/db/fbapi_p.h"

namespace zn::db {

namespace {

QString userName()
{
    // Falls back to LOGNAME, then to the literal "user".
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    return user.isEmpty() ? QStringLiteral("user") : user;
}

void chooseLockFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QFileInfo standard(QDir::temp().filePath(QStringLiteral("firebird")));
    // A missing folder is left for the engine to create.
    if (!standard.exists() || standard.isWritable())
        return;
    const QString own = QDir::temp().filePath(QStringLiteral("firebird-") + userName());
    QDir().mkpath(own);
    // chooseLockFolder runs before fb::master() within the same call_once, so the variable is in
    // place before the master interface is fetched.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}

}  // namespace

void initEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        chooseLockFolder();
        fb::master();
    });
}

}  // namespace zn::db
