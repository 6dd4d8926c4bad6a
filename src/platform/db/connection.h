#pragma once

#include <memory>
#include <QString>

namespace Firebird {
class IAttachment;
}

namespace zn::db {

namespace fb {
class PreparedStatements;
}

struct ConnectionSettings {
    // A plain path (embedded engine) or host[/port]:path (a Firebird server).
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;  // the embedded engine ignores it
    QString charset = QStringLiteral("UTF8");
    // An SQL role whose grants the attachment holds besides the user's own; empty for none.
    QString role;
    // Pages of the database's cache, asked for by the first attachment of a process; 0 keeps
    // the engine's default (2048), too small for list queries over a year of documents.
    int cachePages = 0;
};

// One attachment to a database. Used by one thread at a time; the caller sees to that.
// Transactions must end before their connection does.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Both throw DbError on failure.
    static Connection attach(const ConnectionSettings& settings);
    // A new database file: dialect 3, default character set UTF8.
    static Connection create(const ConnectionSettings& settings, int pageSize = 8192);

    void detach();  // throws DbError when Firebird refuses; the connection is closed anyway
    // Safe from another thread while the connection is in use: the statement running on it
    // fails with the engine's cancel error. False when the engine refused.
    bool cancel() const noexcept;
    bool isAttached() const { return m_att != nullptr; }
    Firebird::IAttachment* handle() const { return m_att; }
    // The statements kept prepared for the ...Prepared functions of statement.h; null when
    // not attached.
    fb::PreparedStatements* prepared() const { return m_prepared.get(); }
    int preparedCount() const;

private:
    explicit Connection(Firebird::IAttachment* att);
    void close() noexcept;

    Firebird::IAttachment* m_att = nullptr;
    std::unique_ptr<fb::PreparedStatements> m_prepared;  // on the heap: stays put on a move
};

}  // namespace zn::db
