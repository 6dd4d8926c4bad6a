#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <QString>
#include <vector>

#include "shared/tcommandlist.h"

namespace zn::server {

// Minutes since the epoch; sessions age in whole minutes.
using MinuteClock = std::function<std::int64_t()>;
std::int64_t CurrentMinute();

// One logged-in client: its id, its account set and its queue of sync commands.
class TServerClass {
public:
    TServerClass(const QString& id, const QString& logFile, const QString& dbDir,
                 std::int64_t minute, const QString& op = {});

    const QString ID;
    const QString LogFile;
    const QString DbDir;     // folder of the account set the session logged into
    const QString Operator;  // who logged in
    TCommandList CmdList;

    // A client that stops polling must not grow the server: past either cap the oldest commands
    // go, and the client is told once with a catch-up command (CmdCatchUp).
    static constexpr int kMaxQueued = 1000;
    static constexpr qint64 kMaxQueuedBytes = 16 * 1024 * 1024;

    // False when older commands had to be dropped to make room.
    bool scAddCmd(const TCommandInfo& cmd);
    // The oldest queued command, or MessageID -1 when none; refreshes the session either way.
    TCommandInfo scGetCmd(std::int64_t minute);

    std::int64_t LastUseTime() const;
    void Touch(std::int64_t minute);

private:
    std::atomic<std::int64_t> fLastUseTime;
    std::mutex fQueueLock;  // the queue with its size; taken before CmdList's own lock
    qint64 fQueuedBytes = 0;
    bool fMissed = false;
};

using TServerClassPtr = std::shared_ptr<TServerClass>;

// The registry of live sessions. A session not used for more than two whole minutes is dropped
// by the next lookup of any client.
class TServerClassGroup {
public:
    static constexpr std::int64_t kIdleMinutes = 2;

    explicit TServerClassGroup(const QString& logFile, MinuteClock clock = CurrentMinute);

    const QString LogFile;

    // Makes a session. An empty id gets a fresh one; an id that is still alive is replaced, so
    // that a client logging in again works on its latest account set and no old queue lingers.
    TServerClassPtr AddASc(QString& id, const QString& dbDir, const QString& op = {});
    // Finds a session by id ignoring case and refreshes it; sweeps idle sessions on the way.
    TServerClassPtr ScById(const QString& id);
    // Queues a copy of cmd for every other session of the same account set.
    void AddCmdToSc(const QString& notId, const QString& dbDir, const TCommandInfo& cmd);
    // Queues a copy of cmd for every session of the account set.
    void AddCmdToAll(const QString& dbDir, const TCommandInfo& cmd) { AddCmdToSc({}, dbDir, cmd); }

    int SessionCount() const;
    std::int64_t Now() const { return fClock(); }

    // 16 characters of a-z and 0-9 from the system's secure generator.
    static QString NewSessionId();

private:
    mutable std::mutex fScLock;
    std::vector<TServerClassPtr> fSces;  // null slots are reused before the array grows
    MinuteClock fClock;
};

}  // namespace zn::server
