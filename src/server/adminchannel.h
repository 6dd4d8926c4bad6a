#pragma once

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

namespace zn::server {

class AccountSetHost;
class AdminPrompter;
struct TServerPaths;

// The local administration channel of the server program that holds a data folder: the socket
// file "admin.sock" in the data folder, open to the owner alone (mode 0600). The command line's
// "admin" actions run here while the program holds the folder, with the same administration
// password; the protocol is in docs/protocol.md. Each connection is served on a thread of its
// own.
class AdminChannel {
public:
    // The running service's host, or null while the service is stopped. Delete is refused while
    // there is one.
    using HostGetter = std::function<std::shared_ptr<AccountSetHost>()>;

    static constexpr qint64 kChannelFailed = 202612141532;
    static constexpr int kMaxLineBytes = 64 * 1024;
    static constexpr int kMaxConnections = 8;

    AdminChannel(const TServerPaths& paths, HostGetter host);
    ~AdminChannel();  // Stop()
    AdminChannel(const AdminChannel&) = delete;
    AdminChannel& operator=(const AdminChannel&) = delete;

    // Only while holding the data-folder lock: a socket file left by a program that died is
    // removed first. False (logged) when there is no channel; the program goes on without one.
    bool Open();
    // Closes the socket file and every connection, and waits for their threads; an action in
    // progress ends first, its further questions answered "cancel".
    void Stop();

    static QString SocketPath(const TServerPaths& paths);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The client's side: asks ui for the administration password, then runs the action of words on
// the server program of the data folder, answering its questions with ui. Returns the exit
// status, or -1 when no channel answered.
int RunThroughAdminChannel(const TServerPaths& paths, const QStringList& words, AdminPrompter& ui);

}  // namespace zn::server
