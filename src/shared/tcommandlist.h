#pragma once

#include <cstdint>
#include <mutex>
#include <QList>

#include "platform/rpc/wirevalue.h"
#include "shared/contract.h"

using zn::rpc::WireValue;

// One data-sync command. MessageID -1 (or anything up to 1) means no command.
struct TCommandInfo {
    std::int32_t MessageID = -1;
    WireValue Par1;
    WireValue Par2;
    WireValue NeiRon;
    std::uint32_t CtrlFormHandle = 0;

    bool IsCommand() const { return MessageID > 1; }
};

// First-in-first-out queue of sync commands, written by one thread and read by another.
class TCommandList {
public:
    void AddCommand(const TCommandInfo& cmd);
    int GetCmdCount() const;
    // Copies the oldest command; false (out untouched) when the queue is empty.
    bool GetFirstCommand(TCommandInfo& out) const;
    void DelFirstCommand();
    // Copies and removes the oldest command in one locked step.
    bool TakeFirstCommand(TCommandInfo& out);

    // The command array 0..4.
    static WireValue CmdInfoToOle(const TCommandInfo& cmd);
    // A command array of other than five elements gives MessageID -1 and leaves the rest of cmd
    // as it was; a value that is no array throws zn::rpc::WireError.
    static void CmdInfoFromOle(const WireValue& v, TCommandInfo& cmd);
    static TCommandInfo CmdInfoFromOle(const WireValue& v);

private:
    mutable std::mutex fCmdLock;
    QList<TCommandInfo> CommandListInfo;
};
