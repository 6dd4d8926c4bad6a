/*
 * Keeps the registry of client sessions, each with a bounded queue of sync commands that other
 * sessions on the same account set fill and the owning client drains by polling. When the count or
 * the estimated byte cap would be passed, scAddCmd evicts the oldest commands and sets a missed
 * flag, and the next scGetCmd returns a catch-up command before anything queued. The group guards
 * its slot vector with one mutex, reuses empty slots, and empties sessions idle past kIdleMinutes
 * during lookups. All ages come from an injected minute clock.
 */
#include "server/serverclass.h"

#include <algorithm>
#include <QDateTime>
#include <QRandomGenerator>

#include "server/sujukucaozuo.h"

namespace zn::server {

std::int64_t CurrentMinute()
{
    // Integer division truncates, so ages count in whole minutes: seconds 60 and 119 both give
    // minute 1.
    return QDateTime::currentSecsSinceEpoch() / 60;
}

TServerClass::TServerClass(const QString& id, const QString& logFile, const QString& dbDir,
                           std::int64_t minute, const QString& op)
    : ID(id), LogFile(logFile), DbDir(dbDir), Operator(op), fLastUseTime(minute)
{
}

namespace {

// What a queued command costs in memory, roughly.
qint64 approxBytes(const WireValue& v)
{
    switch (v.kind()) {
        case zn::rpc::WireKind::String:
            // QString size counts UTF-16 units of two bytes, plus a fixed 32, so a 10-character
            // string is estimated at 52.
            return 32 + 2 * qint64(v.toString().size());
        case zn::rpc::WireKind::Packet:
            return 32 + qint64(v.toPacket().size());
        case zn::rpc::WireKind::Array: {
            qint64 n = 32;
            // The bounds are inclusive, and each element is costed recursively, so each nesting
            // level adds another 32.
            for (std::int32_t i = v.lowBound(); i <= v.highBound(); ++i)
                n += approxBytes(v.at(i));
            return n;
        }
        default:
            return 32;
    }
}

qint64 approxBytes(const TCommandInfo& cmd)
{
    return 64 + approxBytes(cmd.Par1) + approxBytes(cmd.Par2) + approxBytes(cmd.NeiRon);
}

}  // namespace

bool TServerClass::scAddCmd(const TCommandInfo& cmd)
{
    const qint64 size = approxBytes(cmd);
    bool dropped = false;
    bool firstDrop = false;
    {
        std::lock_guard lock(fQueueLock);
        // The non-empty test lets a single command above the byte cap still enter an empty queue
        // instead of looping forever; at 1000 queued, exactly one oldest command goes before the
        // new one is added.
        while (CmdList.GetCmdCount() > 0 &&
               (CmdList.GetCmdCount() >= kMaxQueued || fQueuedBytes + size > kMaxQueuedBytes)) {
            TCommandInfo old;
            CmdList.TakeFirstCommand(old);
            // Subtracting the same estimate that was added on queuing keeps fQueuedBytes equal to
            // the sum over the queue.
            fQueuedBytes -= approxBytes(old);
            dropped = true;
        }
        CmdList.AddCommand(cmd);
        fQueuedBytes += size;
        // std::exchange sets fMissed and yields its old value, so only the drop that first raises
        // the flag is logged; further drops before the next poll stay silent.
        firstDrop = dropped && !std::exchange(fMissed, true);
    }
    if (firstDrop)
        ServerLog(QStringLiteral("会话 %1 的同步命令队列已满，最早的命令被丢弃").arg(ID), LogFile,
                  0);
    return !dropped;
}

TCommandInfo TServerClass::scGetCmd(std::int64_t minute)
{
    TCommandInfo cmd;
    {
        std::lock_guard lock(fQueueLock);
        // A pending missed flag wins over queued commands: this poll returns CmdCatchUp and clears
        // the flag, and the queued commands come on later polls.
        if (std::exchange(fMissed, false)) {
            cmd.MessageID = CmdCatchUp;
        } else if (CmdList.TakeFirstCommand(cmd)) {
            fQueuedBytes -= approxBytes(cmd);
        }
    }
    // Done outside the queue lock and even when nothing was queued, so plain polling keeps the
    // session alive.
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

TServerClassPtr TServerClassGroup::AddASc(QString& id, const QString& dbDir, const QString& op)
{
    // id is in-out, so the caller learns the generated id.
    if (id.isEmpty())
        id = NewSessionId();
    // The clock call and the allocation happen before fScLock is taken.
    auto sc = std::make_shared<TServerClass>(id, LogFile, dbDir, fClock(), op);
    std::lock_guard lock(fScLock);
    // Every live session with the same id in any case is emptied, so a re-login replaces rather
    // than duplicates; holders of the old pointer keep that object until they let go.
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
    // Read once, so every session in this sweep is judged against the same minute.
    const std::int64_t now = fClock();
    TServerClassPtr found;
    std::lock_guard lock(fScLock);
    for (TServerClassPtr& slot : fSces) {
        if (!slot)
            continue;
        if (slot->ID.compare(id, Qt::CaseInsensitive) == 0) {
            // Touched before the idle test, so the session being found is never swept by the same
            // call.
            slot->Touch(now);
            found = slot;
        }
        // The test is strict: with kIdleMinutes 2, last use at minute 10 survives at minute 12 and
        // is dropped at 13.
        if (now - slot->LastUseTime() > kIdleMinutes)
            slot.reset();
    }
    return found;
}

void TServerClassGroup::AddCmdToSc(const QString& notId, const QString& dbDir,
                                   const TCommandInfo& cmd)
{
    std::lock_guard lock(fScLock);
    // Here the id test is case-sensitive, unlike lookups. AddCmdToAll passes an empty notId, which
    // no session made by AddASc has. fScLock is held while each session takes its queue lock.
    for (const TServerClassPtr& slot : fSces)
        if (slot && slot->ID != notId && slot->DbDir.compare(dbDir, Qt::CaseInsensitive) == 0)
            slot->scAddCmd(cmd);
}

int TServerClassGroup::SessionCount() const
{
    std::lock_guard lock(fScLock);
    // Counts only non-null slots, so swept and replaced sessions are not counted.
    return static_cast<int>(std::count_if(fSces.begin(), fSces.end(),
                                          [](const TServerClassPtr& s) { return s != nullptr; }));
}

}  // namespace zn::server
