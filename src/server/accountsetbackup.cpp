#include "server/accountsetbackup.h"

namespace zn::server {

AccountSetBackup::AccountSetBackup(const TServerPaths& paths,
                                   const zn::db::ConnectionSettings& owner, AccountSetHost* host)
    : m_paths(paths), m_owner(owner), m_host(host)
{
}

BackupOutcome AccountSetBackup::Make(const QString&, const QString&, const BackupControl&)
{
    return {};
}

BackupOutcome AccountSetBackup::Restore(const QString&, const QString&,
                                        const std::function<bool()>&, const BackupControl&)
{
    return {};
}

QStringList AccountSetBackup::Recover(const TServerPaths&, const zn::db::ConnectionSettings&,
                                      const QString&)
{
    return {};
}

LastGoodBackup AccountSetBackup::LastGood(const TServerPaths&, const QString&)
{
    return {};
}

}  // namespace zn::server
