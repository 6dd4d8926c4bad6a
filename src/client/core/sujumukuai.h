#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/dataset/memdataset.h"
#include "platform/rpc/rpcclient.h"
#include "shared/tcommandlist.h"

class QWidget;
namespace zn::client {

class TGetCmdThread;
struct TRemoteOp;

// The client's data module: its only way to the server, and its queue of sync commands.
//
// Every operation reconnects first (the server keeps the session by fClientID, not by
// connection), sets the progress text on TiShi, calls the remote method and reports failures
// itself: forms get a Boolean and, for writes, the server's ReStr. TiShi is the caller's busy
// panel, a QLabel or any widget with a "text" property, or nullptr; it is repainted when
// visible, and showing or hiding it is the caller's business (but dmConToServer hides it while
// the settings dialog is up). A statement list is one SQL statement per element; an empty
// OpenSql list sends no refresh statements.
//
// Successful writes queue the command of their reply; the polling thread started by a
// successful login queues the commands of the other clients. Every 300 ms the queue is applied,
// oldest first, as many commands as fit in a small time budget: command 1140 for the current
// operator replaces its permission string, 1138 reloads the system settings, 1142 (commands
// were lost) reads both again, and every command goes to ExecuteCmd of every open TFrmBase
// (TFrmBase::OpenForms()), where lists reload their page on 1142.
//
// Everything here runs on the main thread. Create one before the main window; Dm1() finds it.
class TDm1 : public QObject {
    Q_OBJECT
public:
    explicit TDm1(QObject* parent = nullptr);
    // Stops the polling thread and waits for it.
    ~TDm1() override;

    // Network edition: always true; forms hide single-user features.
    bool IsWangLuo = true;
    // Local queue of sync commands, shared with the polling thread (it locks itself).
    TCommandList fCmdList;
    // The session id from the server; empty before login.
    const QString& ClientID() const { return fClientID; }

    // The server-settings dialog loop: true once connected, false when the user cancels.
    bool dmConToServer(QWidget* TiShi);
    // Reconnects with the current settings; on failure reports it and runs dmConToServer.
    bool dmConToServer2(QWidget* TiShiFrm);

    bool dmGetZtList(QString& ZtLst, QWidget* TiShi);
    // XML packet of the operator names of the chosen account set (ZtInfo().DirName).
    bool dmGetUserNameList(QString& Xml, QWidget* TiShiFrm);
    // UserPass is the MD5 of the password. ReStr gets the server's text. On success the
    // current operator is the server's, and the polling thread runs.
    bool dmDenLuYanZen(const QString& UserName, const QString& UserPass, QString& ReStr,
                       QWidget* TiShiFrm);
    // JgData[i] is the XML packet of Sql[i]. A refusal is shown as "数据库查询失败！" + ReStr.
    bool dmGetSj2(const QStringList& Sql, QStringList& JgData, QWidget* TiShi, std::uint8_t NeedQx);
    // As dmGetSj2 with binary packets (zn::data::fromBinaryPacket).
    bool dmGetSj1(const QStringList& Sql, QList<QByteArray>& JgData, QWidget* TiShi,
                  std::uint8_t NeedQx);
    // Out[i] is the result of Sql[i], read once here so that no window reads packets. Calls as
    // dmGetSj1 and fails as it does; a reply without one readable packet per statement fails
    // like a broken call (logged, error box). On false Out is empty.
    bool dmQuery(const QStringList& Sql, QList<zn::data::MemDataSet>& Out, QWidget* TiShi,
                 std::uint8_t NeedQx);
    bool dmExcSql(const QStringList& ExeSql, const QStringList& OpenSql, QString& ReStr,
                  QWidget* TiShi, const TCommandInfo& Cmd, std::uint8_t NeedQx);
    // Lsh receives the new document's serial number.
    bool dmDjbcA(const QStringList& ExeSql, const QStringList& OpenSql, QString& Lsh,
                 QString& ReStr, const QString& StName, QWidget* TiShi, const TCommandInfo& Cmd,
                 std::uint8_t NeedQx);
    bool dmDjBcU(const QStringList& ExeSql, const QStringList& OpenSql, QString& ReStr,
                 const QString& Lsh, const QString& StName, QWidget* TiShi, const TCommandInfo& Cmd,
                 std::uint8_t NeedQx);
    // IsSenHe: true audits, false withdraws the audit.
    bool dmDjsh(std::uint8_t NeedQx, QString& ReStr, const QStringList& OpenSql, QWidget* TiShi,
                bool IsSenHe, const TCommandInfo& Cmd, const QString& Tbname, const QString& Lsh);
    // YouXiao: false voids, true restores.
    bool dmDjZfHf(std::uint8_t NeedQx, QString& ReStr, const QStringList& OpenSql, QWidget* TiShi,
                  bool YouXiao, const TCommandInfo& Cmd, const QString& Tbname, const QString& Lsh);
    bool dmDjSc(std::uint8_t NeedQx, QString& ReStr, QWidget* TiShi, const TCommandInfo& Cmd,
                const QString& Tbname, const QString& Lsh);
    // The next document number; empty on failure.
    QString dmGetNewBianHao(const QString& StName, QWidget* TiShi);

    // Account-set administration belongs to the server console: these do nothing.
    bool dmBakDb() { return true; }
    bool dmRestoreDb() { return true; }
    bool dmXinJianZangTao() { return true; }
    bool dmSanCuZangTao(const QString& /*ZtName*/) { return true; }
    bool dmXiuGaiGuanLiMiMa() { return true; }

    // Applies queued commands in arrival order until the queue is empty or budgetMs has
    // passed (at least one). Returns how many were applied. The timer calls it every 300 ms.
    int DispatchCommands(int budgetMs);
    // Stops or restarts the 300 ms dispatch (tests; the queue keeps filling).
    void SetDispatchEnabled(bool enabled);

    // For closing: asks the polling thread to stop and waits, processing events meanwhile.
    void StopCmdThread();
    bool IsCmdThreadRunning() const { return XianCenCunZai; }
    const TGetCmdThread* CmdThread() const { return fCmdThread.get(); }
    // Connections the calls have opened so far; they keep one while the server does.
    int ConnectionsMade() const { return fConnectionsMade; }
    // Wait of the polling thread when nothing was queued; applies from the next login.
    void SetPollIntervalMs(int ms) { fPollIntervalMs = ms; }

signals:
    // Message 1129: the polling thread lost the server and has ended. Delivered on the main
    // thread; the main window's CmdGetThreadQuit handles it.
    void ConnectionLost();

private:
    enum class CallEnd { NotConnected, Done, Refused, Failed };

    template <class Out>
    CallEnd Remote(const TRemoteOp& op, QWidget* TiShi, const std::optional<WireValue>& in,
                   Out& out, QString* ReStr, const std::function<void()>& onDone = {});
    CallEnd Call(const TRemoteOp& op, QWidget* TiShi, const std::optional<WireValue>& in,
                 const WireValue& primed, WireValue& reply);
    bool Connect(const TRemoteOp& op, QWidget* TiShi);
    bool ConnectSqlCon1(const QString& host);
    QString ServerHost(bool resolveAgain);
    void ReportRefusal(const TRemoteOp& op, const QString& replyReStr, QString* ReStr);
    void ReportException(const TRemoteOp& op, const QString& detail, QString* ReStr);
    void Log(const QString& detail, qint64 errorNumber);

    void StartSession(const WireValue& YhOle);
    void StartCmdThread();
    void Timer1Timer();
    void ApplyGlobalCommand(const TCommandInfo& Cmd);
    // After commands were lost: what the client keeps of the server's state is read again.
    void CatchUp();

    zn::rpc::RpcClient SqlCon1;
    QTimer Timer1;
    QString fClientID;
    // The address of the last connection, cloned for the polling thread.
    QString fHost;
    quint16 fPort = 0;
    int fConnectionsMade = 0;
    QString fResolvedName;
    QString fResolvedHost;
    std::atomic<bool> XianCenCunZai{false};
    std::atomic<bool> XianCenSouDonZonZhi{false};
    int fPollIntervalMs = 1000;
    bool fDispatchEnabled = true;
    std::unique_ptr<TGetCmdThread> fCmdThread;
};

// The program's data module (the first one created and still alive); nullptr when none.
TDm1* Dm1();

}  // namespace zn::client
