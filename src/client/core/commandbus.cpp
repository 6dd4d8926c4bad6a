/*
 * The main thread holds the command queue and dispatches from it. The polling thread fills the
 * same queue and sets the shared atomic flags. A 300 ms timer drains the queue within a time
 * budget. For each command it first updates the program-wide user and settings values, then hands
 * the command to every open form, and only then removes it. CatchUp reads the permission and the
 * settings again through the injected Reader.
 */
#include "client/core/commandbus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

#include "client/core/appinfo.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "platform/dataset/datapacket.h"
#include "shared/sqltext.h"
#include "shared/tuser.h"
#include "shared/vkerror.h"

namespace zn::client {

namespace {

Q_LOGGING_CATEGORY(lcBus, "zelmor.client.core")

constexpr int kDispatchIntervalMs = 300;
// Small enough that the window stays responsive, large enough for a burst in one tick.
constexpr int kDispatchBudgetMs = 50;

}  // namespace

CommandBus::CommandBus(Reader read, QObject* parent) : QObject(parent), fRead(std::move(read))
{
    connect(&Timer1, &QTimer::timeout, this, &CommandBus::Timer1Timer);
    // Dispatch runs from construction on, until SetDispatchEnabled(false).
    Timer1.start(kDispatchIntervalMs);
}

CommandBus::~CommandBus()
{
    // The thread was given fCmdList and both atomic flags, so it is destroyed first, while they
    // still exist.
    fCmdThread.reset();
}

// ---- the polling thread

void CommandBus::StartCmdThread(TCmdThreadSettings settings)
{
    // Any running thread ends before a new one takes over the same queue and flags.
    fCmdThread.reset();
    settings.PollIntervalMs = fPollIntervalMs;
    fCmdThread =
        std::make_unique<TGetCmdThread>(settings, fCmdList, XianCenCunZai, XianCenSouDonZonZhi);
    // Queued, so the signal from the polling thread runs on the main thread.
    connect(fCmdThread.get(), &TGetCmdThread::ConnectionLost, this, &CommandBus::ConnectionLost,
            Qt::QueuedConnection);
    if (!fCmdThread->StartConnected()) {
        // The failed thread is dropped before throwing, so CmdThread() returns nullptr afterwards.
        fCmdThread.reset();
        throw VkError(QStringLiteral("数据同步线程无法连接到服务器"));
    }
}

void CommandBus::StopCmdThread()
{
    if (!fCmdThread)
        return;
    fCmdThread->RequestStop();
    // The loop waits until the thread clears XianCenCunZai. Events are processed meanwhile, so
    // queued signals and painting go on, but user input is held back so the user starts nothing
    // new.
    while (XianCenCunZai) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        fCmdThread->wait(10);
    }
    fCmdThread.reset();
}

// ---- the dispatch

void CommandBus::SetDispatchEnabled(bool enabled)
{
    fDispatchEnabled = enabled;
    if (enabled)
        Timer1.start(kDispatchIntervalMs);
    else
        Timer1.stop();
}

void CommandBus::Timer1Timer()
{
    // Stopped while forms handle commands: a form that opens a box runs a nested event loop.
    Timer1.stop();
    // The guard restarts the timer on every exit, including an exception, unless dispatch was
    // turned off during handling.
    const auto again = qScopeGuard([this] {
        if (fDispatchEnabled)
            Timer1.start(kDispatchIntervalMs);
    });
    DispatchCommands(kDispatchBudgetMs);
}

int CommandBus::DispatchCommands(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    int applied = 0;
    TCommandInfo cmd;
    // The command is only read here. It stays at the head until every form has had it
    // (DelFirstCommand below).
    while (fCmdList.GetFirstCommand(cmd)) {
        ApplyGlobalCommand(cmd);
        // The form list is taken as a snapshot of QPointers, so a form that an earlier form's
        // handling destroyed is skipped.
        QList<QPointer<TFrmBase>> forms;
        for (TFrmBase* f : TFrmBase::OpenForms())
            forms.append(f);
        for (const QPointer<TFrmBase>& f : forms) {
            if (f.isNull())
                continue;
            try {
                f->ExecuteCmd(cmd);
            } catch (const std::exception& e) {
                // One failing form must not hold the queue up for everybody.
                qCWarning(lcBus) << f->metaObject()->className() << "ExecuteCmd" << cmd.MessageID
                                 << e.what();
            }
        }
        fCmdList.DelFirstCommand();
        ++applied;
        // The budget is checked after each command, so one is always applied. With a 50 ms budget
        // and 20 ms commands, three are applied (at 20, 40 and 60 ms) and the rest wait for the
        // next tick.
        if (clock.elapsed() >= budgetMs)
            break;
    }
    return applied;
}

void CommandBus::CatchUp()
{
    QList<zn::data::MemDataSet> out;
    // out[0] is the operator's permission and out[1] the settings row. If the read fails, both are
    // left as they were.
    if (!fRead({QStringLiteral("select qx from ygzl where ygxm = ") +
                    zn::sql::Quoted(CurrentUser().Name),
                QStringLiteral("select * from xtsz")},
               out))
        return;
    // When no row names the operator, the old permission stays.
    if (!out[0].isEmpty())
        CurrentUser().QuanXian = out[0].value(0, 0).toString();
    ReadXtszRow(out[1], XtszInfo());
}

void CommandBus::ApplyGlobalCommand(const TCommandInfo& Cmd)
{
    try {
        if (Cmd.MessageID == CmdQxChanged && Cmd.Par1.toString() == CurrentUser().Name)
            CurrentUser().QuanXian = Cmd.Par2.toString();
        if (Cmd.MessageID == CmdXtszChanged) {
            zn::data::MemDataSet ds;
            // A packet that does not parse leaves the settings unchanged.
            if (zn::data::fromXmlPacket(Cmd.NeiRon.at(0).toString(), ds))
                ReadXtszRow(ds, XtszInfo());
        }
        if (Cmd.MessageID == CmdCatchUp)
            CatchUp();
    } catch (const zn::rpc::WireError& e) {
        qCWarning(lcBus) << "malformed command" << Cmd.MessageID << e.message();
    }
}

}  // namespace zn::client
