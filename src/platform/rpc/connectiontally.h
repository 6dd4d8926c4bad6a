#pragma once

#include <mutex>
#include <optional>
#include <QHash>
#include <QString>
#include <utility>

namespace zn::rpc {

class ConnectionSlot;

// Counts a server's connections: all of them, per remote address, and those not logged in yet,
// so that one address or a crowd of strangers cannot take every place. Thread-safe.
class ConnectionTally {
public:
    struct Caps {
        int total = 0;
        int perAddress = 0;
        int preLogin = 0;
    };
    enum class Refusal { None, Total, PerAddress, PreLogin };

    // A place for a new (not logged in) connection from address, or nothing and why.
    std::optional<ConnectionSlot> admit(const QString& address, const Caps& caps, Refusal& why);

    int open() const;
    int preLogin() const;

private:
    friend class ConnectionSlot;
    void loggedIn();
    void release(const QString& address, bool preLogin);

    mutable std::mutex m_mutex;
    QHash<QString, int> m_perAddress;
    int m_open = 0;
    int m_preLogin = 0;
};

// One admitted connection's place, given back on destruction (or release()).
class ConnectionSlot {
public:
    ConnectionSlot(ConnectionSlot&& other) noexcept;
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    ~ConnectionSlot() { release(); }

    // From now on it no longer counts as a stranger.
    void markLoggedIn();
    void release();
    const QString& address() const { return m_address; }

private:
    friend class ConnectionTally;
    ConnectionSlot(ConnectionTally& tally, QString address)
        : m_tally(&tally), m_address(std::move(address))
    {
    }

    ConnectionTally* m_tally;
    QString m_address;
    bool m_preLogin = true;
};

}  // namespace zn::rpc
