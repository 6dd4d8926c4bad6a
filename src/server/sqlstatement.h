#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads client-composed SQL as the engine will: quoted strings, quoted identifiers and comments
// are tokens of their own, so that a keyword or a table name hidden inside one of them is never
// taken for what it is not.
namespace zn::server::sql {

struct Token {
    enum Kind { Word, QuotedName, String, Number, Parameter, Symbol };
    Kind kind = Symbol;
    // Word: upper case (unquoted names are not case-sensitive); QuotedName: as written;
    // String: the value with doubled quotes undone; Symbol: the characters.
    QString text;
    int depth = 0;  // parentheses around the token

    bool isWord(const char* upper) const { return kind == Word && text == QLatin1String(upper); }
    bool isSymbol(const char* s) const { return kind == Symbol && text == QLatin1String(s); }
    // A name in either spelling, as the engine stores it.
    bool isName() const { return kind == Word || kind == QuotedName; }
};

// False, with a reason, for text that does not end where it should (an open quote or comment).
bool tokenize(const QString& sql, QList<Token>& tokens, QString* why = nullptr);

// One data-changing statement of the kinds clients may send.
struct WriteStatement {
    enum Verb { Insert, Update, Delete };
    Verb verb = Insert;
    QString table;        // as the engine names it
    QStringList columns;  // insert: the column list; update: the columns set
    // insert: the values of the VALUES list, each as its tokens; empty for other verbs
    QList<QList<Token>> values;
    QList<Token> where;  // the tokens after WHERE, empty when there is none
};

// Parses INSERT INTO t [(cols)] VALUES (...), UPDATE t [alias] SET c = e, ... [WHERE ...] and
// DELETE FROM t [alias] [WHERE ...]. Anything else, a second statement and a RETURNING clause
// are refused with a reason.
bool parseWrite(const QList<Token>& tokens, WriteStatement& out, QString& why);

// True when the statement starts, after blanks and comments, with SELECT or WITH and holds a
// single statement.
bool isPlainQuery(const QList<Token>& tokens);

// True when a query would lock the rows it reads (FOR UPDATE, WITH LOCK), wherever it says so.
bool locksRows(const QList<Token>& tokens);

// True when the tokens are exactly `column = 'value'` (either side first), the shape of a
// condition that picks one row by its key.
bool isKeyCondition(const QList<Token>& where, const QString& column, const QString& value);

// True when the tokens are exactly `column = 'value' AND guard = literal` (a string or a number):
// the key condition of a change that must find the row as the client last read it.
bool isGuardedKeyCondition(const QList<Token>& where, const QString& column, const QString& value,
                           const QString& guard);

// The string literal that stands for column in an INSERT, or a null string when the value is not
// a plain literal.
QString insertedLiteral(const WriteStatement& st, const QString& column);

// Every name the statement mentions (tables, columns, procedures), upper-cased as stored.
QStringList mentionedNames(const QList<Token>& tokens);

}  // namespace zn::server::sql
