/*
 * Guards a data folder with a QLockFile named server.lock inside it. TryLock creates the folder if
 * needed and tries once without waiting; the lock's error then tells HeldByAnother and ErrorText
 * why it failed.
 */
#include "server/datafolderlock.h"

#include <QDir>
#include <QLockFile>

namespace zn::server {

TDataFolderLock::TDataFolderLock(const QString& dataDir)
    : m_dataDir(dataDir),
      m_lock(std::make_unique<QLockFile>(QDir(dataDir).filePath(QStringLiteral("server.lock"))))
{
    // Age alone never makes the lock stale, but QLockFile still reclaims a lock whose owning
    // process no longer exists.
    m_lock->setStaleLockTime(0);  // a live owner keeps it however long it runs
}

TDataFolderLock::~TDataFolderLock() = default;

bool TDataFolderLock::TryLock()
{
    QDir().mkpath(m_dataDir);
    return m_lock->tryLock(0);
}

bool TDataFolderLock::HeldByAnother() const
{
    return m_lock->error() == QLockFile::LockFailedError;
}

QString TDataFolderLock::ErrorText() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    switch (m_lock->error()) {
        case QLockFile::LockFailedError:
            // getLockInfo reads the holder's process id from the lock file; if that read fails,
            // the text names no process.
            if (m_lock->getLockInfo(&pid, &host, &app))
                return QStringLiteral("数据文件夹正由另一个服务端程序使用（进程号%1）").arg(pid);
            return QStringLiteral("数据文件夹正由另一个服务端程序使用");
        case QLockFile::PermissionError:
            return QStringLiteral("没有在数据文件夹中建立锁文件的权限");
        default:
            return QStringLiteral("无法锁定数据文件夹");
    }
}

}  // namespace zn::server
