#pragma once

#include <memory>
#include <QString>

class QLockFile;

namespace zn::server {

// Only one server program may own a data folder: a second one, or the administration command
// line while a server runs, must not open the databases under it. Held from TryLock() until
// destruction; the lock of a program that died is taken over.
class TDataFolderLock {
public:
    explicit TDataFolderLock(const QString& dataDir);
    ~TDataFolderLock();
    TDataFolderLock(const TDataFolderLock&) = delete;
    TDataFolderLock& operator=(const TDataFolderLock&) = delete;

    bool TryLock();
    // True when TryLock() failed because another program holds the lock.
    bool HeldByAnother() const;
    // Why TryLock() failed.
    QString ErrorText() const;

private:
    QString m_dataDir;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace zn::server
