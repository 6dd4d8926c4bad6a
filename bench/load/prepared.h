#pragma once

#include <memory>
#include <QString>
#include <QStringList>
#include <vector>

namespace Firebird {
class IMessageMetadata;
class IStatement;
}  // namespace Firebird

namespace zn::db {
class Transaction;
}

namespace zn::load {

// A statement prepared once and run many times on one attachment. zn::db prepares on every
// execute, which costs a bulk fill a good part of its speed. Parameters go as text (a null
// QString is NULL) and the engine converts them to the columns' types. Throws zn::db::DbError.
class PreparedStatement {
public:
    PreparedStatement(zn::db::Transaction& tra, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Any transaction of the attachment the statement was prepared on.
    void execute(zn::db::Transaction& tra, const QStringList& params);

private:
    struct FreeStatement {
        void operator()(Firebird::IStatement* p) const;
    };
    struct ReleaseMetadata {
        void operator()(Firebird::IMessageMetadata* p) const;
    };

    void fill(const QStringList& params);

    std::unique_ptr<Firebird::IStatement, FreeStatement> m_stmt;
    std::unique_ptr<Firebird::IMessageMetadata, ReleaseMetadata> m_meta;
    std::vector<unsigned> m_offsets;
    std::vector<unsigned> m_nullOffsets;
    std::vector<unsigned char> m_buffer;
};

}  // namespace zn::load
