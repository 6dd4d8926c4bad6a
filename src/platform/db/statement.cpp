/*
 * Runs SQL within a Transaction, with or without a result set. Execution either prepares the
 * statement or takes it from the connection's prepared statements. It binds the parameters through
 * InputMessage and sizes a one-row output buffer. executeWith and queryWith then fetch through a
 * cursor for selects or execute once otherwise. The Prepared variants drop the kept statement on
 * any failure so the next call prepares it anew, and queryWith stops with ResultTooLarge when the
 * rows or their estimated size pass the given limits.
 */
#include "platform/db/statement.h"

#include <limits>
#include <optional>
#include <vector>

#include "platform/db/fbapi_p.h"
#include "platform/db/inputmessage_p.h"
#include "platform/db/preparedstatements_p.h"
#include "platform/db/rowreader_p.h"
#include "platform/db/transaction.h"

namespace zn::db {

using namespace Firebird;

namespace {

// One prepared statement with its bound parameters and a buffer for one output row.
class Execution {
public:
    // kept: the statement comes from, or goes to, the connection's prepared statements.
    Execution(Transaction& tra, const QString& sql, const QVariantList& params, bool kept = false)
        : m_att(tra.attachment()), m_tra(tra.handle())
    {
        // A null handle means the transaction is no longer active.
        if (!m_tra)
            throw DbError(QStringLiteral("the transaction is no longer active"));
        // Kept only when the transaction offers prepared statements. Otherwise the statement
        // serves this execution alone and m_owned releases it.
        if (kept && tra.prepared()) {
            m_stmt = tra.prepared()->get(m_att, m_tra, sql);
        } else {
            m_owned = fb::Handle<IStatement>(fb::prepare(m_att, m_tra, sql));
            m_stmt = m_owned.get();
        }
        // The input metadata is needed only to build the message, so its handle releases it when
        // the constructor ends.
        fb::Handle<IMessageMetadata> in(m_stmt->getInputMetadata(m_st.get()));
        m_input.emplace(m_att, m_tra, in.get(), params);
        m_output = fb::Handle<IMessageMetadata>(m_stmt->getOutputMetadata(m_st.get()));
        // One zeroed buffer of the output message's length, reused for every row fetched.
        m_row.assign(m_output->getMessageLength(m_st.get()), 0);
    }

    bool isSelect()
    {
        const unsigned type = m_stmt->getType(m_st.get());
        return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }
    StatementType type()
    {
        switch (m_stmt->getType(m_st.get())) {
            case isc_info_sql_stmt_select:
                return StatementType::Select;
            case isc_info_sql_stmt_select_for_upd:
                return StatementType::SelectForUpdate;
            case isc_info_sql_stmt_insert:
                return StatementType::Insert;
            case isc_info_sql_stmt_update:
                return StatementType::Update;
            case isc_info_sql_stmt_delete:
                return StatementType::Delete;
            case isc_info_sql_stmt_ddl:
                return StatementType::Ddl;
            case isc_info_sql_stmt_exec_procedure:
                return StatementType::ExecProcedure;
            default:
                return StatementType::Other;
        }
    }
    // The check sees the statement's type before anything runs. Its result is ignored, so it can
    // stop execution only by throwing.
    void check(const StatementCheck& check)
    {
        if (check)
            check(type());
    }
    bool hasOutput() { return m_output->getCount(m_st.get()) > 0; }
    fb::RowReader reader() const { return fb::RowReader(m_att, m_tra, m_output.get()); }

    // Calls onRow for each row of the cursor.
    template <class F>
    void fetchAll(F&& onRow)
    {
        // With no parameters the input metadata and buffer are both null.
        fb::Handle<IResultSet> rs(m_stmt->openCursor(m_st.get(), m_tra, m_input->metadata(),
                                                     m_input->buffer(), m_output.get(), 0));
        // Each fetch overwrites m_row, so onRow must take what it needs before the next one.
        while (rs->fetchNext(m_st.get(), m_row.data()) == IStatus::RESULT_OK)
            onRow(m_row.data());
        rs->close(m_st.get());
        // A successful close releases the result set, so forget keeps the handle from releasing it
        // a second time; if close throws, the handle still owns it.
        rs.forget();
    }

    // Runs a statement without cursor; returns the rows it affected.
    int run()
    {
        // A statement with output but no cursor returns its single row into m_row.
        const bool out = hasOutput();
        m_stmt->execute(m_st.get(), m_tra, m_input->metadata(), m_input->buffer(),
                        out ? m_output.get() : nullptr, out ? m_row.data() : nullptr);
        const ISC_UINT64 n = m_stmt->getAffectedRecords(m_st.get());
        // Counts above INT_MAX are clamped rather than wrapped to a negative int.
        return int(qMin<ISC_UINT64>(n, std::numeric_limits<int>::max()));
    }
    const unsigned char* row() const { return m_row.data(); }

private:
    IAttachment* m_att;
    ITransaction* m_tra;
    fb::Status m_st;
    // Null when kept, in which case the cache owns the statement and m_stmt only points into it.
    fb::Handle<IStatement> m_owned;  // unless kept
    IStatement* m_stmt = nullptr;
    std::optional<fb::InputMessage> m_input;
    fb::Handle<IMessageMetadata> m_output;
    std::vector<unsigned char> m_row;
};

}  // namespace

namespace {

int executeWith(Transaction& tra, const QString& sql, const QVariantList& params,
                const StatementCheck& check, bool kept)
{
    return fb::guarded([&] {
        Execution ex(tra, sql, params, kept);
        ex.check(check);
        if (!ex.isSelect())
            return ex.run();
        int rows = 0;
        // A select run through execute only counts its rows; their contents are discarded.
        ex.fetchAll([&](const unsigned char*) { ++rows; });
        return rows;
    });
}

// Runs f; a failure drops the kept statement, which it may have spoiled.
template <class F>
decltype(auto) keptOrForgotten(Transaction& tra, const QString& sql, F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (...) {
        // forget goes by the text, so the next call with the same sql prepares afresh; the
        // original exception is rethrown unchanged.
        if (tra.prepared())
            tra.prepared()->forget(sql);
        throw;
    }
}

}  // namespace

int execute(Transaction& tra, const QString& sql, const QVariantList& params,
            const StatementCheck& check)
{
    return executeWith(tra, sql, params, check, false);
}

int executePrepared(Transaction& tra, const QString& sql, const QVariantList& params)
{
    return keptOrForgotten(tra, sql, [&] { return executeWith(tra, sql, params, {}, true); });
}

data::MemDataSet query(Transaction& tra, const QString& sql, const QVariantList& params,
                       const StatementCheck& check)
{
    return query(tra, sql, params, check, {});
}

namespace {

// What a row costs in memory, roughly: text by its characters, anything else a fixed size.
qint64 rowBytes(const data::MemDataSet& ds, int row)
{
    qint64 bytes = 0;
    for (int c = 0; c < ds.fieldCount(); ++c) {
        const QVariant v = ds.value(row, c);
        // Each value costs 16 bytes, plus 2 per character for strings or 8 for anything else. A
        // row of an int and "abc" costs 24 + 22 = 46.
        bytes += 16 + (v.typeId() == QMetaType::QString ? 2 * v.toString().size() : 8);
    }
    return bytes;
}

data::MemDataSet queryWith(Transaction& tra, const QString& sql, const QVariantList& params,
                           const StatementCheck& check, const QueryLimits& limits, bool kept)
{
    return fb::guarded([&] {
        Execution ex(tra, sql, params, kept);
        ex.check(check);
        const fb::RowReader reader = ex.reader();
        data::MemDataSet ds;
        reader.addFields(ds);
        if (ex.isSelect()) {
            qint64 bytes = 0;
            ex.fetchAll([&](const unsigned char* row) {
                // Checked before appending, so exactly maxRows rows are accepted and the next row
                // throws; zero or less means no limit.
                if (limits.maxRows > 0 && ds.rowCount() >= limits.maxRows)
                    throw ResultTooLarge(QStringLiteral("more than %1 rows").arg(limits.maxRows));
                reader.appendRow(ds, row);
                // The row's cost is added after appending, so the first row that takes the total
                // past maxBytes throws.
                if (limits.maxBytes > 0 &&
                    (bytes += rowBytes(ds, ds.rowCount() - 1)) > limits.maxBytes)
                    throw ResultTooLarge(QStringLiteral("more than %1 bytes").arg(limits.maxBytes));
            });
        } else {
            // A non-select with output yields a one-row dataset; without output the dataset has no
            // rows.
            ex.run();
            if (ex.hasOutput())
                reader.appendRow(ds, ex.row());
        }
        return ds;
    });
}

}  // namespace

data::MemDataSet query(Transaction& tra, const QString& sql, const QVariantList& params,
                       const StatementCheck& check, const QueryLimits& limits)
{
    return queryWith(tra, sql, params, check, limits, false);
}

data::MemDataSet queryPrepared(Transaction& tra, const QString& sql, const QVariantList& params)
{
    // Kept statements run with no check and no limits.
    return keptOrForgotten(tra, sql, [&] { return queryWith(tra, sql, params, {}, {}, true); });
}

}  // namespace zn::db
