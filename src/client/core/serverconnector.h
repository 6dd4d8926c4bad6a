#pragma once

#include <QString>

#include "platform/rpc/rpcclient.h"

class QWidget;
namespace zn::client {

// The data module's connection to the server, and the server-settings dialog that gets one.
//
// A connection is kept while it lives: over a slow link a new connection and its handshake cost
// more than a call. One the server has dropped meanwhile (idle, or restarted) is replaced
// without a word; another server, port or session needs a new one. When no connection can be
// had with the current settings, the failure is reported and the settings dialog comes up until
// a connection opens or the user cancels. A host given by name is looked up again only when the
// name may have changed or the user saved the settings.
//
// TiShi is the caller's busy panel, as for TDm1; it is hidden while the settings dialog is up.
class ServerConnector {
public:
    ~ServerConnector() { Disconnect(); }

    // The server-settings dialog loop: true once connected, false when the user cancels.
    bool ConnectWithDialog(QWidget* TiShi, const QString& sessionId);
    // The live connection for sessionId, or a new one with the current settings; on failure
    // reports it and runs the dialog loop.
    bool Reconnect(QWidget* TiShi, const QString& sessionId);
    void Disconnect() { m_client.disconnect(); }

    zn::rpc::RpcClient& Client() { return m_client; }
    // Where the last connection went, for the polling thread's own.
    const QString& Host() const { return m_host; }
    quint16 Port() const { return m_port; }
    // Connections opened so far.
    int ConnectionsMade() const { return m_connectionsMade; }

private:
    QString ServerHost(bool resolveAgain);
    bool ConnectTo(const QString& host, const QString& sessionId);

    zn::rpc::RpcClient m_client;
    QString m_host;
    quint16 m_port = 0;
    int m_connectionsMade = 0;
    QString m_resolvedName;
    QString m_resolvedHost;
};

// Sets the progress text on a busy panel (a QLabel or any widget with a "text" property;
// nullptr: nothing), repainted when visible.
void ShowProgress(QWidget* TiShi, const QString& text);

}  // namespace zn::client
