#include "server/backupschedule.h"

#include <QDir>

namespace zn::server {

struct BackupScheduler::Impl {};

BackupSettings ReadBackupSettings(const TServerPaths& paths)
{
    BackupSettings s;
    s.time = QTime(2, 30);
    s.folder = paths.DataDir + QStringLiteral("backup");
    return s;
}

QString ScheduledBackupName(const QString& folder, const QString& ztdir, const QDateTime& at)
{
    return QDir(folder).filePath(ztdir + at.toString(QStringLiteral("-yyyyMMdd-HHmmss")) +
                                 QStringLiteral(".VkBak"));
}

BackupScheduler::BackupScheduler(const TServerPaths&, const BackupSettings&, Maker, AccountSets,
                                 Clock)
    : d(std::make_unique<Impl>())
{
}

BackupScheduler::~BackupScheduler() = default;

void BackupScheduler::Start() {}

void BackupScheduler::Stop() {}

QList<BackupOutcome> BackupScheduler::RunDue()
{
    return {};
}

}  // namespace zn::server
