#include "server/serverclass.h"

#include <algorithm>
#include <QDateTime>
#include <QRandomGenerator>

std::int64_t CurrentMinute()
{
    return QDateTime::currentSecsSinceEpoch() / 60;
}

TServerClass::TServerClass(const QString& id, const QString& logFile, const QString& dbDir,
                           std::int64_t minute)
    : ID(id), LogFile(logFile), DbDir(dbDir), fLastUseTime(minute)
{
}

TCommandInfo TServerClass::scGetCmd(std::int64_t minute)
{
    TCommandInfo cmd;
    CmdList.TakeFirstCommand(cmd);
    Touch(minute);
    return cmd;
}

std::int64_t TServerClass::LastUseTime() const
{
    return fLastUseTime.load();
}

void TServerClass::Touch(std::int64_t minute)
{
    fLastUseTime.store(minute);
}

TServerClassGroup::TServerClassGroup(const QString& logFile, MinuteClock clock)
    : LogFile(logFile), fClock(std::move(clock))
{
}

QString TServerClassGroup::NewSessionId()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id(16, Qt::Uninitialized);
    for (QChar& c : id)
        c = QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(36)]);
    return id;
}

TServerClassPtr TServerClassGroup::AddASc(QString& id, const QString& dbDir)
{
    if (id.isEmpty())
        id = NewSessionId();
    auto sc = std::make_shared<TServerClass>(id, LogFile, dbDir, fClock());
    std::lock_guard lock(fScLock);
    for (TServerClassPtr& slot : fSces)
        if (slot && slot->ID.compare(id, Qt::CaseInsensitive) == 0)
            slot.reset();
    const auto free = std::find(fSces.begin(), fSces.end(), nullptr);
    if (free != fSces.end())
        *free = sc;
    else
        fSces.push_back(sc);
    return sc;
}

TServerClassPtr TServerClassGroup::ScById(const QString& id)
{
    const std::int64_t now = fClock();
    TServerClassPtr found;
    std::lock_guard lock(fScLock);
    for (TServerClassPtr& slot : fSces) {
        if (!slot)
            continue;
        if (slot->ID.compare(id, Qt::CaseInsensitive) == 0) {
            slot->Touch(now);
            found = slot;
        }
        if (now - slot->LastUseTime() > kIdleMinutes)
            slot.reset();
    }
    return found;
}

void TServerClassGroup::AddCmdToSc(const QString& notId, const QString& dbDir,
                                   const TCommandInfo& cmd)
{
    std::lock_guard lock(fScLock);
    for (const TServerClassPtr& slot : fSces)
        if (slot && slot->ID != notId && slot->DbDir.compare(dbDir, Qt::CaseInsensitive) == 0)
            slot->scAddCmd(cmd);
}

int TServerClassGroup::SessionCount() const
{
    std::lock_guard lock(fScLock);
    return static_cast<int>(std::count_if(fSces.begin(), fSces.end(),
                                          [](const TServerClassPtr& s) { return s != nullptr; }));
}
