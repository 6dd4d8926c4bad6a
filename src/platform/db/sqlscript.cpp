/*
 * Splits a script into statements and runs them. ScriptSplitter walks the text with one position.
 * It hands comments, quoted text and the current terminator to their handlers and copies every
 * other character into the statement being built. At each terminator and at the end, finish trims
 * that statement, applies SET TERM, drops isql-only commands and keeps the rest. executeScript
 * then runs the list, one transaction each.
 */
#include "platform/db/sqlscript.h"

#include <QRegularExpression>

#include "platform/db/dberror.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zn::db {

namespace {

// Lines count from 1: the newlines before pos, plus one.
int lineAt(const QString& s, qsizetype pos)
{
    return int(s.left(pos).count(u'\n')) + 1;
}

[[noreturn]] void unterminated(const QString& s, qsizetype pos, const char* what)
{
    throw DbError(QStringLiteral("script: unterminated %1 starting on line %2")
                      .arg(QLatin1String(what))
                      .arg(lineAt(s, pos)));
}

class ScriptSplitter {
public:
    explicit ScriptSplitter(const QString& script) : m_s(script) {}

    QStringList run()
    {
        while (m_pos < m_s.size())
            step();
        finish();
        return m_out;
    }

private:
    void step()
    {
        const QStringView rest = QStringView(m_s).mid(m_pos);
        // Comments and quotes are tested before the terminator, so a terminator inside a literal
        // or comment does not end the statement.
        if (rest.startsWith(u"--"))
            skipTo(u"\n", nullptr);
        else if (rest.startsWith(u"/*"))
            skipTo(u"*/", "comment");
        else if (rest[0] == u'\'' || rest[0] == u'"')
            takeQuoted(rest[0]);
        else if (rest.startsWith(m_term))
            endStatement();
        else
            m_cur.append(m_s.at(m_pos++));
    }

    // Drops a comment; a line comment may end with the script.
    void skipTo(QStringView end, const char* what)
    {
        const qsizetype stop = m_s.indexOf(end, m_pos + 2);
        if (stop < 0 && what)
            unterminated(m_s, m_pos, what);
        m_pos = stop < 0 ? m_s.size() : stop + end.size();
        m_cur.append(u' ');
    }

    // A literal or quoted name, a doubled quote standing for one.
    void takeQuoted(QChar quote)
    {
        qsizetype i = m_pos + 1;
        // Looks for the closing quote; a doubled quote is stepped over as part of the text, so
        // 'it''s' stays one literal.
        for (;; ++i) {
            if (i >= m_s.size())
                unterminated(m_s, m_pos, quote == u'\'' ? "string literal" : "quoted name");
            if (m_s.at(i) != quote)
                continue;
            if (i + 1 < m_s.size() && m_s.at(i + 1) == quote)
                ++i;
            else
                break;
        }
        m_cur.append(QStringView(m_s).mid(m_pos, i + 1 - m_pos));
        m_pos = i + 1;
    }

    void endStatement()
    {
        m_pos += m_term.size();
        finish();
    }

    void finish()
    {
        // Empty pieces, such as those from ";;" or a trailing comment, add nothing.
        const QString stmt = m_cur.trimmed();
        m_cur.clear();
        if (stmt.isEmpty())
            return;
        static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)$)"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression isqlOnly(
            QStringLiteral(R"(^(COMMIT(\s+WORK)?|SET\s+(NAMES|SQL\s+DIALECT|AUTODDL)\b.*)$)"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        // "SET TERM ^ ;" ends at ";" and leaves "SET TERM ^", so m_term becomes "^"; "SET TERM ;
        // ^" later switches back. The command itself is not output.
        if (const auto m = setTerm.match(stmt); m.hasMatch())
            m_term = m.captured(1);
        else if (!isqlOnly.match(stmt).hasMatch())
            m_out.append(stmt);
    }

    const QString& m_s;
    qsizetype m_pos = 0;
    QString m_term = QStringLiteral(";");
    QString m_cur;
    QStringList m_out;
};

}  // namespace

QStringList splitScript(const QString& script)
{
    return ScriptSplitter(script).run();
}

void executeScript(Connection& connection, const QString& script)
{
    for (const QString& stmt : splitScript(script)) {
        try {
            Transaction tra(connection);
            execute(tra, stmt);
            tra.commit();
        } catch (const DbError& e) {
            // Keeps the failure's text, SQL code and status codes and adds the statement.
            // Statements before it stay committed.
            throw DbError(e.text(), e.sqlCode(), stmt, e.codes());
        }
    }
}

}  // namespace zn::db
