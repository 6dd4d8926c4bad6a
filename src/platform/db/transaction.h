#pragma once

namespace Firebird {
class IAttachment;
class ITransaction;
}  // namespace Firebird

namespace zn::db {

class Connection;
namespace fb {
class PreparedStatements;
}

enum class TxMode {
    ReadWrite,  // read committed, waits for concurrent writers
    ReadOnly,   // read committed, read only: for queries
    Snapshot,   // read only, sees the database as it was when the transaction started
};

// A transaction on one connection; rolled back on destruction when still active.
class Transaction {
public:
    explicit Transaction(Connection& connection, TxMode mode = TxMode::ReadWrite);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Both throw DbError; the transaction has ended either way. Rolling back an ended
    // transaction does nothing.
    void commit();
    void rollback();
    bool isActive() const { return m_tra != nullptr; }

    Firebird::IAttachment* attachment() const { return m_att; }
    Firebird::ITransaction* handle() const { return m_tra; }
    fb::PreparedStatements* prepared() const { return m_prepared; }

private:
    void end(bool commit);

    Firebird::IAttachment* m_att = nullptr;
    Firebird::ITransaction* m_tra = nullptr;
    fb::PreparedStatements* m_prepared = nullptr;  // the connection's
};

}  // namespace zn::db
