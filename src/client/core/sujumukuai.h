#pragma once

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "client/core/commandbus.h"
#include "client/core/serverconnector.h"
#include "platform/dataset/memdataset.h"
#include "platform/rpc/rpcclient.h"
#include "shared/tcommandlist.h"

class QWidget;
namespace zn::client {

struct TRemoteHandling;
template <class M>
struct TRemoteOp;

// The client's data module: its only way to the server. It owns the connection to the server
// (ServerConnector, with the server-settings dialog) and the sync-command bus (CommandBus).
//
// Every operation reconnects first (the server keeps the session by fClientID, not by
// connection), sets the progress text on TiShi, calls the remote method and reports failures
// itself: forms get a Boolean and, for writes, the server's ReStr. TiShi is the caller's busy
// panel, a QLabel or any widget with a "text" property, or nullptr; it is repainted when
// visible, and showing or hiding it is the caller's business (but dmConToServer hides it while
// the settings dialog is up). A statement list is one SQL statement per element; an empty
// OpenSql list sends no refresh statements. Successful writes queue the command of their reply
// on the bus, and a successful login starts the bus's polling thread.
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
    // The session id from the server; empty before login.
    const QString& ClientID() const { return fClientID; }
    CommandBus& Bus() { return fBus; }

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

    // Connections the calls have opened so far; they keep one while the server does.
    int ConnectionsMade() const { return fConnector.ConnectionsMade(); }

private:
    enum class CallEnd { NotConnected, Done, Refused, Failed };

    template <class M>
    CallEnd Remote(const TRemoteOp<M>& op, QWidget* TiShi, const typename M::In& in,
                   typename M::Out& out, QString* ReStr, const std::function<void()>& onDone = {});
    // False when no connection could be had; throws VkError for a failed call.
    bool Call(const TRemoteHandling& op, QWidget* TiShi, const QString& method,
              const WireValue& params, zn::rpc::RpcResult& reply);
    void ReportRefusal(const TRemoteHandling& op, const QString& replyReStr, QString* ReStr);
    void ReportException(const TRemoteHandling& op, const QString& detail, QString* ReStr);
    void Log(const QString& detail, qint64 errorNumber);

    void StartSession(const WireValue& YhOle);

    QString fClientID;
    ServerConnector fConnector;
    CommandBus fBus;
};

// The program's data module (the first one created and still alive); nullptr when none.
TDm1* Dm1();

}  // namespace zn::client
