#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "client/core/getcmdthread.h"
#include "platform/dataset/memdataset.h"
#include "shared/tcommandlist.h"

namespace zn::client {

// The client's sync commands: its own successful writes queue the command of their reply; the
// polling thread started by a successful login queues the commands of the other clients. Every
// 300 ms the queue is applied, oldest first, as many commands as fit in a small time budget:
// command 1140 for the current operator replaces its permission string, 1138 reloads the system
// settings, 1142 (commands were lost) reads both again, and every command goes to ExecuteCmd of
// every open TFrmBase (TFrmBase::OpenForms()), where lists reload their page on 1142.
//
// Runs on the main thread; the data module owns it (TDm1::Bus()).
class CommandBus : public QObject {
    Q_OBJECT
public:
    // How a catch-up reads: out[i] the result of sql[i]; false when the call failed (the caller
    // has told the user).
    using Reader = std::function<bool(const QStringList& sql, QList<zn::data::MemDataSet>& out)>;

    explicit CommandBus(Reader read, QObject* parent = nullptr);
    // Stops the polling thread and waits for it.
    ~CommandBus() override;

    // Shared with the polling thread (it locks itself).
    TCommandList& Queue() { return fCmdList; }

    // Applies queued commands in arrival order until the queue is empty or budgetMs has
    // passed (at least one). Returns how many were applied. The timer calls it every 300 ms.
    int DispatchCommands(int budgetMs);
    // Stops or restarts the 300 ms dispatch (tests; the queue keeps filling).
    void SetDispatchEnabled(bool enabled);

    // Starts fetching the session's commands over a connection of its own, replacing a running
    // thread; the interval is the bus's. Throws VkError when the thread cannot connect.
    void StartCmdThread(TCmdThreadSettings settings);
    // For closing: asks the polling thread to stop and waits, processing events meanwhile.
    void StopCmdThread();
    bool IsCmdThreadRunning() const { return XianCenCunZai; }
    const TGetCmdThread* CmdThread() const { return fCmdThread.get(); }
    // Wait of the polling thread when nothing was queued; applies from the next login.
    void SetPollIntervalMs(int ms) { fPollIntervalMs = ms; }

signals:
    // Message 1129: the polling thread lost the server and has ended. Delivered on the main
    // thread; the main window's CmdGetThreadQuit handles it.
    void ConnectionLost();

private:
    void Timer1Timer();
    void ApplyGlobalCommand(const TCommandInfo& Cmd);
    // After commands were lost: what the client keeps of the server's state is read again.
    void CatchUp();

    const Reader fRead;
    TCommandList fCmdList;
    QTimer Timer1;
    bool fDispatchEnabled = true;
    std::atomic<bool> XianCenCunZai{false};
    std::atomic<bool> XianCenSouDonZonZhi{false};
    int fPollIntervalMs = 1000;
    std::unique_ptr<TGetCmdThread> fCmdThread;
};

}  // namespace zn::client
