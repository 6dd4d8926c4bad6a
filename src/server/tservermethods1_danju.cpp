// The document methods: numbering, saving, auditing, voiding and deleting delivery notes. Each
// works under its own permission position, whatever the client names.

#include <functional>
#include <optional>

#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/accessrules.h"
#include "server/bianhaoguize.h"
#include "server/dberrortext.h"
#include "server/documentnumbering.h"
#include "server/sqltext.h"
#include "server/sujukucaozuo.h"
#include "server/tservermethods1.h"
#include "shared/contract.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

namespace zn::server {

namespace {

constexpr qint64 kStateQueryFailed = 201102131527;
constexpr qint64 kClientStatementFailed = 201102131138;
constexpr qint64 kOwnStatementFailed = 201102151218;
constexpr qint64 kRelayFailed = 201102131429;
constexpr int kDrawAttempts = 3;

// A statement with the values of its '?' markers.
struct Sql {
    QString text;
    QVariantList params;
};

// The flags of a header row; null reads as 0.
struct DocState {
    int yx = 0;
    int ysh = 0;
};

// What a call does to a document in the state it is in. A refusal ends the call; no statements
// means no change, which still commits and relays.
struct Outcome {
    QString refusal;
    QList<Sql> statements;
    bool clientStatements = false;  // their failure is reported with the database's own text
    // Client statements may touch only this note: new (smDjbcA) or changed (smDjbcU).
    bool newDocument = false;
    QString lsh;
};

Outcome refused(const char* text)
{
    Outcome o;
    o.refusal = QString::fromUtf8(text);
    return o;
}

Outcome ownStatement(const QString& text, const QVariantList& params)
{
    Outcome o;
    o.statements << Sql{text, params};
    return o;
}

// The database's refusal of a drawn document number by the table's unique key.
bool isNumberClash(const std::optional<zn::db::DbError>& error, const QString& number)
{
    return error && error->kind() == zn::db::DbErrorKind::UniqueViolation &&
           error->text().contains(QLatin1Char('\'') + number + QLatin1Char('\''));
}

Outcome clientStatements(const QStringList& statements, bool newDocument, const QString& lsh)
{
    Outcome o;
    for (const QString& s : statements)
        o.statements << Sql{s, {}};
    o.clientStatements = true;
    o.newDocument = newDocument;
    o.lsh = lsh;
    return o;
}

// The sync queries with the new serial number; elements that are no text stay as they are.
WireValue withSerial(const WireValue& openSql, const QString& lsh)
{
    if (!openSql.isArray())
        return openSql;
    QList<WireValue> items = openSql.asArray().items;
    for (WireValue& item : items) {
        if (const QString* text = item.stringIf())
            item = QString(*text).replace(QLatin1String(kSerialPlaceholder), lsh);
    }
    return WireValue::array(openSql.lowBound(), std::move(items));
}

// Reads the document's flags into state, left empty unless exactly one row matches. The row is
// locked until the call ends, so that no audit can come between the check and the write. False,
// with reStr set and logged, when the query fails.
bool readState(zn::db::Transaction& tra, const QString& header, const QString& lsh,
               std::optional<DocState>& state, QString& reStr, const QString& logFile)
{
    const QString sql = QStringLiteral("select yx, ysh from ") + header +
                        QStringLiteral(" where lsh = ? with lock");
    try {
        const auto rows = zn::db::queryPrepared(tra, sql, {lsh});
        if (rows.rowCount() == 1)
            state = DocState{rows.value(0, 0).toInt(), rows.value(0, 1).toInt()};
    } catch (const zn::db::DbError& e) {
        reStr = QStringLiteral("在查询这张单据时失败！");
        ServerLog(e.text() + QStringLiteral(" sql:") + SpelledSql(sql, {lsh}), logFile,
                  kStateQueryFailed);
        return false;
    }
    return true;
}

// Runs the outcome's statements and commits; false, with reStr set and logged, at the first
// failure (the transaction then rolls back as it goes). A database failure is kept in failure
// when given.
bool executeAndCommit(zn::db::Transaction& tra, const Outcome& outcome, QString& reStr,
                      const QString& logFile, std::optional<zn::db::DbError>* failure = nullptr)
{
    const Sql* current = nullptr;
    try {
        for (const Sql& s : outcome.statements) {
            current = &s;
            if (outcome.clientStatements) {
                const bool guarded =
                    zn::server::CheckDocumentWrite(outcome.newDocument, s.text, outcome.lsh);
                const int changed =
                    zn::db::execute(tra, s.text, s.params, zn::server::RequireWrite());
                if (guarded && changed != 1)
                    throw zn::server::StatementRefused(QString::fromUtf8(kNoteChangedByOther));
            } else {
                zn::db::executePrepared(tra, s.text, s.params);
            }
        }
        current = nullptr;
        tra.commit();
    } catch (const zn::server::StatementRefused& e) {
        reStr = e.why();
        ServerLog(QStringLiteral("拒绝执行：") + e.why() + QStringLiteral(" sql: ") + current->text,
                  logFile, kClientStatementFailed);
        return false;
    } catch (const zn::db::DbError& e) {
        reStr = outcome.clientStatements ? UserErrorText(e) : QStringLiteral("数据库操作失败！");
        if (failure)
            failure->emplace(e);
        const QString statement =
            current ? SpelledSql(current->text, current->params) : QStringLiteral("commit");
        ServerLog(e.text() + QStringLiteral(" sql: ") + statement, logFile,
                  outcome.clientStatements ? kClientStatementFailed : kOwnStatementFailed);
        return false;
    }
    return true;
}

}  // namespace

struct TServerMethods1::DocumentChange {
    QString id;
    WireValue user;
    std::uint8_t needQx = 0;
    QString table;
    QString lsh;
    WireValue openSql;  // not an array: relayed without sync queries
    bool viewAllowed;   // the table may be named by its view (the numbering key)
    // Given the header table and the document's state, or none when no single row has its
    // serial number.
    std::function<Outcome(const QString&, const std::optional<DocState>&)> decide;
};

void TServerMethods1::relayAfterCommit(const Guard& guard, TCommandInfo& cmd,
                                       const WireValue& openSql, QString& reStr)
{
    try {
        SendSyncCmd(guard, cmd, openSql);
    } catch (const std::exception& e) {
        Log(QString::fromUtf8(e.what()), kRelayFailed);
        reStr = QStringLiteral("数据已正常写入，但在执行数据同步时失败，并不影响正常使用！");
    }
}

bool TServerMethods1::changeDocument(const DocumentChange& change, TsmExCmd_Out& out)
{
    const QString header = zn::server::DocumentTables::headerOf(change.table, change.viewAllowed);
    if (header.isEmpty()) {
        out.ReStr = QStringLiteral("在查询这张单据时失败！");
        Log(QStringLiteral("不支持的单据表：") + change.table.left(80), kStateQueryFailed);
        return false;
    }
    Guard guard;
    WireValue user = change.user;
    if (!CheckScQx(change.id, guard, change.needQx, user, out.ReStr))
        return false;
    {
        zn::db::Transaction tra(guard.lease.connection());
        std::optional<DocState> state;
        if (!readState(tra, header, change.lsh, state, out.ReStr, m_ctx.logFile))
            return false;
        const Outcome outcome = change.decide(header, state);
        if (!outcome.refusal.isEmpty()) {
            out.ReStr = outcome.refusal;
            return false;
        }
        if (!executeAndCommit(tra, outcome, out.ReStr, m_ctx.logFile))
            return false;
        Written(guard);
    }
    relayAfterCommit(guard, out.Cmd, change.openSql, out.ReStr);
    return true;
}

bool TServerMethods1::drawNumber(zn::db::Transaction& tra, const QString& dbDir,
                                 const QString& table, const QDate& day, QString& number,
                                 QString& reStr)
{
    const auto drawing = m_numbering->LockTable(dbDir, table);
    TBianHaoGuiZeInfo rule;
    if (!GetBianHaoGuiZe(tra, table, rule, m_ctx.logFile)) {
        reStr = QStringLiteral("取得编号规则失败！");
        return false;
    }
    const QString drawn = GetNewBianHao(tra, rule, table, day, m_ctx.logFile);
    if (drawn.isEmpty()) {
        reStr = QStringLiteral("取得新编号失败！");
        return false;
    }
    number = m_numbering->Claim(dbDir, table, NumberPrefix(rule, day), drawn, rule.Sun);
    return true;
}

bool TServerMethods1::insertNewDocument(const Guard& guard, const QString& table,
                                        const QStringList& statements, QString& lsh, QString& reStr)
{
    const QString& dbDir = guard.session->DbDir;
    for (int attempt = 1;; ++attempt) {
        zn::db::Transaction tra(guard.lease.connection());
        const QDateTime now = m_ctx.now();
        QString number;
        if (!drawNumber(tra, dbDir, table, now.date(), number, reStr))
            return false;
        lsh = m_numbering->NewLsh(now);
        QStringList filled = statements;
        for (QString& s : filled)
            s.replace(QLatin1String(kNumberPlaceholder), number)
                .replace(QLatin1String(kSerialPlaceholder), lsh);
        std::optional<zn::db::DbError> failure;
        if (executeAndCommit(tra, clientStatements(filled, true, lsh), reStr, m_ctx.logFile,
                             &failure)) {
            Written(guard);
            return true;
        }
        // A number the database already holds was not visible to the draw (a note committed
        // meanwhile, or one another transaction was changing): draw again past it.
        const bool clash = isNumberClash(failure, number);
        if (!clash)
            m_numbering->GiveBack(dbDir, table, number);
        if (!clash || attempt == kDrawAttempts)
            return false;
    }
}

bool TServerMethods1::smGetNewBianHao(const TsmGetNewBianHao_in& in, TsmGetNewBianHao_Out& out)
{
    if (zn::server::DocumentTables::headerOf(in.StName).isEmpty()) {
        out.ReStr = QStringLiteral("取编号规则失败！");
        return false;
    }
    const TServerClassPtr session = m_ctx.sessions->ScById(in.Id);
    if (!session) {
        out.ReStr = QStringLiteral("服务端错误1");
        return false;
    }
    const TDbConLease lease = m_pool->Acquire(session->DbDir);
    if (!lease) {
        if (!refusedOffline(session->DbDir, out.ReStr))
            out.ReStr = QStringLiteral("服务端错误2");
        return false;
    }
    zn::db::Transaction tra(lease.connection(), zn::db::TxMode::ReadOnly);
    TBianHaoGuiZeInfo rule;
    if (!GetBianHaoGuiZe(tra, in.StName, rule, m_ctx.logFile)) {
        out.ReStr = QStringLiteral("取编号规则失败！");
        return false;
    }
    out.ReStr = GetNewBianHao(tra, rule, in.StName, m_ctx.now().date(), m_ctx.logFile);
    return !out.ReStr.isEmpty();
}

bool TServerMethods1::smDjbcA(const TsmDjbcA_in& in, TsmDjbcA_out& out)
{
    const QStringList statements = StatementTexts(in.ExeSql);
    if (zn::server::DocumentTables::headerOf(in.StName).isEmpty()) {
        out.ReStr = QStringLiteral("取得编号规则失败！");
        Log(QStringLiteral("不支持的单据表：") + in.StName.left(80), kClientStatementFailed);
        return false;
    }
    if (m_ctx.limits.tooManyStatements(statements.size())) {
        out.ReStr = QStringLiteral("一次提交的语句太多。");
        return false;
    }
    Guard guard;
    WireValue user = in.User;
    if (!CheckScQx(in.ID, guard, QxDjTianJia, user, out.ReStr))
        return false;
    if (!insertNewDocument(guard, in.StName, statements, out.Lsh, out.ReStr))
        return false;
    relayAfterCommit(guard, out.Cmd, withSerial(in.OpenSql, out.Lsh), out.ReStr);
    return true;
}

bool TServerMethods1::smDjbcU(const TsmDjbcU_in& in, TsmDjbcU_out& out)
{
    const QStringList statements = StatementTexts(in.ExeSql);
    const bool tooMany = m_ctx.limits.tooManyStatements(statements.size());
    const auto decide = [&](const QString&, const std::optional<DocState>& s) {
        if (tooMany)
            return refused("一次提交的语句太多。");
        if (!s)
            return refused("此单据不存在！");
        if (s->yx != 1)
            return refused("此单据已作废！");
        if (s->ysh == 1)
            return refused("此单据已审核，如需修改请先反审本单！");
        return clientStatements(statements, false, in.Lsh);
    };
    return changeDocument({in.ID, in.User, QxDjXiuGai, in.StName, in.Lsh, in.OpenSql, true, decide},
                          out);
}

bool TServerMethods1::smDjSh(const TsmDjSh_in& in, TsmDjSh_out& out)
{
    const auto decide = [&](const QString& header, const std::optional<DocState>& s) {
        if (!s)
            return refused("此单据不存在！");
        if (s->yx != 1)
            return refused("此单据已作废！");
        if (in.IsSenHe && s->ysh != 1) {
            TUser u;
            u.FromOle(in.User);
            return ownStatement(QStringLiteral("update ") + header +
                                    QStringLiteral(" set sh = ?, shsj = current_timestamp, ysh = "
                                                   "1 where lsh = ?"),
                                {u.Name, in.Lsh});
        }
        if (!in.IsSenHe && s->ysh != 0)
            return ownStatement(QStringLiteral("update ") + header +
                                    QStringLiteral(" set sh = null, shsj = null, ysh = 0 where "
                                                   "lsh = ?"),
                                {in.Lsh});
        return Outcome{};
    };
    const std::uint8_t position = in.IsSenHe ? QxDjSenHe : QxDjFanSen;
    return changeDocument({in.ID, in.User, position, in.Tbname, in.Lsh, in.OpenSql, false, decide},
                          out);
}

bool TServerMethods1::smDjZfHf(const TsmDjZfHf_in& in, TsmDjZfHf_out& out)
{
    const int wanted = in.YouXiao ? 1 : 0;
    const auto decide = [&](const QString& header, const std::optional<DocState>& s) {
        if (!s)
            return refused("此单据不存在！");
        if (s->ysh == 1 && !in.YouXiao)
            return refused("此单据已审核，如需作废请先反审本单！");
        if (s->yx == wanted)
            return Outcome{};
        return ownStatement(QStringLiteral("update ") + header +
                                QStringLiteral(" set yx = %1 where lsh = ?").arg(wanted),
                            {in.Lsh});
    };
    const std::uint8_t position = in.YouXiao ? QxDjHuiFu : QxDjZuoFei;
    return changeDocument({in.ID, in.User, position, in.Tbname, in.Lsh, in.OpenSql, false, decide},
                          out);
}

bool TServerMethods1::smDjSc(const TsmDjSc_in& in, TsmDjSc_out& out)
{
    const auto decide = [&](const QString& header, const std::optional<DocState>& s) {
        // Already gone, perhaps deleted by another client: relayed all the same.
        if (!s)
            return Outcome{};
        if (s->ysh == 1)
            return refused("此单据已审核，如需删除请先反审本单！");
        return ownStatement(
            QStringLiteral("delete from ") + header + QStringLiteral(" where lsh = ?"), {in.Lsh});
    };
    return changeDocument(
        {in.ID, in.User, QxDjSanCu, in.Tbname, in.Lsh, WireValue(), false, decide}, out);
}

}  // namespace zn::server
