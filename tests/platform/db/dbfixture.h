/*
 * Shared helpers for the database tests. Free functions run one statement, query into a
 * MemDataSet, or capture a DbError's text, each inside its own Transaction. A GoogleTest fixture
 * gives each test a new database file in a temporary folder and forwards to those helpers through
 * its connection.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zn::db::test {

// Runs one statement in its own committed transaction.
inline void exec(Connection& conn, const QString& sql, const QVariantList& params = {})
{
    Transaction tra(conn);
    execute(tra, sql, params);
    tra.commit();
}

inline data::MemDataSet select(Connection& conn, const QString& sql,
                               const QVariantList& params = {})
{
    // Read-only, so the select cannot write; the transaction ends without a commit when the
    // function returns its data set.
    Transaction tra(conn, TxMode::ReadOnly);
    return query(tra, sql, params);
}

// The text of the DbError that running sql raises; empty when none.
inline QString errorOf(Connection& conn, const QString& sql, const QVariantList& params = {})
{
    try {
        // exec commits only when execute succeeds; only DbError is caught here, and any other
        // exception passes through to the test.
        exec(conn, sql, params);
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

// A fresh embedded database in a temporary folder, attached.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before Connection::create runs in a folder that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        // create throws if the file already exists, so each test relies on its own fresh m_dir.
        m_conn = Connection::create(settings());
    }

    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        // Only the database path is set; every other setting keeps its default.
        s.database = m_dir.filePath(QStringLiteral("test.fdb"));
        return s;
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        test::exec(m_conn, sql, params);
    }
    data::MemDataSet select(const QString& sql, const QVariantList& params = {})
    {
        return test::select(m_conn, sql, params);
    }
    QString errorOf(const QString& sql, const QVariantList& params = {})
    {
        return test::errorOf(m_conn, sql, params);
    }

    QTemporaryDir m_dir;
    Connection m_conn;
};

}  // namespace zn::db::test
