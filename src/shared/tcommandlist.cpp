/*
 * Keeps sync commands in a mutex-guarded first-in-first-out list, and converts one command to and
 * from a five-element wire array. Every queue method holds fCmdLock for its whole body. A reader
 * that pairs GetFirstCommand with DelFirstCommand can therefore see another thread's change
 * between the two calls, while TakeFirstCommand does both under one lock. The converters are
 * static and touch no queue state.
 */
#include "shared/tcommandlist.h"

// ---- TCommandList

void TCommandList::AddCommand(const TCommandInfo& cmd)
{
    std::lock_guard lock(fCmdLock);
    CommandListInfo.append(cmd);
}

int TCommandList::GetCmdCount() const
{
    std::lock_guard lock(fCmdLock);
    return static_cast<int>(CommandListInfo.size());
}

bool TCommandList::GetFirstCommand(TCommandInfo& out) const
{
    std::lock_guard lock(fCmdLock);
    if (CommandListInfo.isEmpty())
        return false;
    out = CommandListInfo.first();
    return true;
}

void TCommandList::DelFirstCommand()
{
    std::lock_guard lock(fCmdLock);
    if (!CommandListInfo.isEmpty())
        CommandListInfo.removeFirst();
}

bool TCommandList::TakeFirstCommand(TCommandInfo& out)
{
    std::lock_guard lock(fCmdLock);
    if (CommandListInfo.isEmpty())
        return false;
    out = CommandListInfo.takeFirst();
    return true;
}

WireValue TCommandList::CmdInfoToOle(const TCommandInfo& cmd)
{
    // Element order 0..4 is MessageID, Par1, Par2, NeiRon, CtrlFormHandle, and CmdInfoFromOle
    // reads the same positions counted from the array's low bound.
    return WireValue::array(0, {WireValue::fromInt32(cmd.MessageID), cmd.Par1, cmd.Par2, cmd.NeiRon,
                                WireValue::fromUInt32(cmd.CtrlFormHandle)});
}

void TCommandList::CmdInfoFromOle(const WireValue& v, TCommandInfo& cmd)
{
    const std::int32_t low = v.lowBound();
    // High minus low bound is 4 only for exactly five elements: bounds 0..4 or 1..5 pass, 0..3
    // does not.
    if (v.highBound() - low != 4) {
        cmd.MessageID = -1;
        return;
    }
    // Fields are read into a fresh command and moved into cmd at the end, so a throwing element
    // read leaves cmd as it was.
    TCommandInfo read;
    read.MessageID = v.at(low).toInt32();
    read.Par1 = v.at(low + 1);
    read.Par2 = v.at(low + 2);
    read.NeiRon = v.at(low + 3);
    read.CtrlFormHandle = static_cast<std::uint32_t>(v.at(low + 4).toInt64());
    cmd = std::move(read);
}

TCommandInfo TCommandList::CmdInfoFromOle(const WireValue& v)
{
    TCommandInfo cmd;
    CmdInfoFromOle(v, cmd);
    return cmd;
}
