/*
 * Splits SQL text into tokens and recognizes the few statement shapes the server accepts from
 * clients. tokenize reads the characters once, dropping blanks and comments and stamping each
 * token with its parenthesis depth; everything else works only on tokens. parseWrite first refuses
 * semicolons and top-level RETURNING, then walks an INSERT, UPDATE or DELETE grammar with a Cursor
 * into a WriteStatement, keeping tokens after WHERE as they are. The other helpers answer narrow
 * questions about a token list: read-only query, row locking, exact key conditions, the literal
 * inserted for a column, and every name mentioned.
 */
#include "server/sqlstatement.h"

namespace zn::server::sql {

namespace {

bool isNameStart(QChar c)
{
    // ASCII letters only; any other letter falls to tokenize's symbol branch as a one-character
    // symbol.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    // Digits and $ count only after the first character: A$1 is one word, while 1A reads as the
    // number 1 and then the word A.
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('$');
}

QChar closingOf(QChar open)
{
    // Brackets close with their counterpart and any other delimiter closes itself, so q'!abc!'
    // reads abc.
    switch (open.unicode()) {
        case '(':
            return QLatin1Char(')');
        case '[':
            return QLatin1Char(']');
        case '{':
            return QLatin1Char('}');
        case '<':
            return QLatin1Char('>');
        default:
            return open;
    }
}

bool fail(QString* why, const char* text)
{
    // why may be null, in which case the caller gets only false.
    if (why)
        *why = QString::fromUtf8(text);
    return false;
}

// The tokens of one statement, walked from the front.
class Cursor {
public:
    // Only a reference is kept, so the token list must outlive the cursor.
    explicit Cursor(const QList<Token>& t) : m_t(t) {}
    bool atEnd() const { return m_i >= m_t.size(); }
    // peek and next do not check bounds; callers test atEnd first.
    const Token& peek() const { return m_t[m_i]; }
    const Token& next() { return m_t[m_i++]; }
    int pos() const { return m_i; }
    bool take(const char* word)
    {
        if (atEnd() || !peek().isWord(word))
            return false;
        ++m_i;
        return true;
    }
    bool takeSymbol(const char* s)
    {
        if (atEnd() || !peek().isSymbol(s))
            return false;
        ++m_i;
        return true;
    }
    bool takeName(QString& name)
    {
        if (atEnd() || !peek().isName())
            return false;
        name = next().text;
        return true;
    }
    // An optional alias after a table name: any name but the keyword that follows.
    void skipAlias(const char* notThis)
    {
        // Any name token, keywords included, can be an alias unless it is the expected keyword, so
        // UPDATE t SET does not take SET as an alias.
        if (!atEnd() && peek().isName() && !peek().isWord(notThis))
            ++m_i;
    }

private:
    const QList<Token>& m_t;
    int m_i = 0;
};

bool parseInsert(Cursor& c, WriteStatement& out, QString& why)
{
    // Word tokens are upper-cased, so into matches INTO.
    if (!c.take("INTO") || !c.takeName(out.table))
        return fail(&why, "INSERT 语句缺少目标表");
    if (c.takeSymbol("(")) {
        for (;;) {
            QString column;
            if (!c.takeName(column))
                return fail(&why, "INSERT 的字段列表无法识别");
            out.columns << column;
            // A name is required before each close, so an empty list () is refused.
            if (c.takeSymbol(")"))
                break;
            if (!c.takeSymbol(","))
                return fail(&why, "INSERT 的字段列表无法识别");
        }
    }
    if (!c.take("VALUES") || !c.takeSymbol("("))
        return fail(&why, "只接受 INSERT ... VALUES (...) 形式");
    // The VALUES parenthesis raised the depth to 1, so a comma at depth 1 separates values while
    // commas in nested calls stay inside one: VALUES ('a', f(1, 2)) yields 'a' and f ( 1 , 2 ).
    QList<Token> value;
    for (;;) {
        if (c.atEnd())
            return fail(&why, "INSERT 的值列表未结束");
        const Token& t = c.next();
        if (t.depth == 0 && t.isSymbol(")"))
            break;
        if (t.depth == 1 && t.isSymbol(",")) {
            out.values << value;
            value.clear();
            continue;
        }
        value << t;
    }
    // The last value is added after the closing parenthesis, so VALUES () yields one empty value.
    out.values << value;
    // The counts are compared only when a column list was given.
    if (!out.columns.isEmpty() && out.columns.size() != out.values.size())
        return fail(&why, "INSERT 的字段数与值数不一致");
    return true;
}

bool parseUpdate(Cursor& c, WriteStatement& out, QString& why)
{
    // UPDATE OR ... is refused rather than read as a table named OR.
    if (!c.takeName(out.table) || out.table == QLatin1String("OR"))
        return fail(&why, "UPDATE 语句缺少目标表");
    c.skipAlias("SET");
    if (!c.take("SET"))
        return fail(&why, "UPDATE 语句缺少 SET");
    // Expects a name followed by =, then consumes the expression's tokens until a depth-0 comma
    // starts the next assignment; commas inside calls are deeper and stay in the expression.
    bool expectColumn = true;
    while (!c.atEnd()) {
        const Token& t = c.peek();
        if (t.depth == 0 && t.isWord("WHERE"))
            break;
        c.next();
        if (expectColumn) {
            QString column = t.text;
            if (!t.isName())
                return fail(&why, "UPDATE 的字段无法识别");
            // For a.col only col is kept.
            if (c.takeSymbol(".") && !c.takeName(column))  // alias.column
                return fail(&why, "UPDATE 的字段无法识别");
            if (!c.takeSymbol("="))
                return fail(&why, "UPDATE 的字段无法识别");
            out.columns << column;
            expectColumn = false;
        } else if (t.depth == 0 && t.isSymbol(",")) {
            expectColumn = true;
        }
    }
    // Still expecting a column here means SET had no assignment or ended with a comma.
    if (expectColumn)
        return fail(&why, "UPDATE 的字段无法识别");
    return true;
}

bool parseDelete(Cursor& c, WriteStatement& out, QString& why)
{
    if (!c.take("FROM") || !c.takeName(out.table))
        return fail(&why, "DELETE 语句缺少目标表");
    // Only the table and an optional alias are read; parseWrite handles the WHERE that may follow.
    c.skipAlias("WHERE");
    return true;
}

}  // namespace

bool tokenize(const QString& sql, QList<Token>& tokens, QString* why)
{
    // On failure, tokens holds whatever was read before the failure.
    tokens.clear();
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Past the end this yields a null QChar, so lookahead needs no bounds checks.
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            // The comment ends at the newline, which is then skipped as a blank.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return fail(why, "注释未结束");
            i = end + 2;
            continue;
        }
        Token t;
        t.depth = depth;
        // q'{...}': the engine's alternative string quoting.
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && at(i + 1) == QLatin1Char('\'') &&
            i + 2 < n) {
            const QChar close = closingOf(sql[i + 2]);
            qsizetype k = i + 3;
            // Ends only at the closing delimiter followed by a quote, so q'{it's}' reads it's.
            while (k + 1 < n && !(sql[k] == close && sql[k + 1] == QLatin1Char('\'')))
                ++k;
            if (k + 1 >= n)
                return fail(why, "字符串未结束");
            t.kind = Token::String;
            // The text leaves out q, the quotes and both delimiters.
            t.text = sql.mid(i + 3, k - i - 3);
            i = k + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            qsizetype k = i + 1;
            for (;;) {
                if (k >= n)
                    return fail(why,
                                c == QLatin1Char('\'') ? "字符串未结束" : "带引号的名称未结束");
                if (sql[k] == c) {
                    // A doubled quote stands for one: 'it''s' reads it's and "a""b" reads a"b.
                    if (at(k + 1) == c) {
                        value += c;
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += sql[k++];
            }
            // Double quotes make a QuotedName with its case kept, unlike words.
            t.kind = c == QLatin1Char('\'') ? Token::String : Token::QuotedName;
            t.text = value;
            i = k + 1;
        } else if (isNameStart(c)) {
            qsizetype k = i + 1;
            while (k < n && isNamePart(sql[k]))
                ++k;
            t.kind = Token::Word;
            t.text = sql.mid(i, k - i).toUpper();
            i = k;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            qsizetype k = i;
            // Digits and dots are taken greedily, so 1.2.3 is one number token; an exponent may
            // follow.
            while (k < n && (sql[k].isDigit() || sql[k] == QLatin1Char('.')))
                ++k;
            if (k < n && (sql[k] == QLatin1Char('e') || sql[k] == QLatin1Char('E'))) {
                ++k;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-')))
                    ++k;
                while (k < n && sql[k].isDigit())
                    ++k;
            }
            t.kind = Token::Number;
            t.text = sql.mid(i, k - i);
            i = k;
        } else if (c == QLatin1Char('?') || (c == QLatin1Char(':') && isNameStart(at(i + 1)))) {
            qsizetype k = i + 1;
            while (c == QLatin1Char(':') && k < n && isNamePart(sql[k]))
                ++k;
            t.kind = Token::Parameter;
            t.text = sql.mid(i, k - i);
            i = k;
        } else {
            static const char* const kPairs[] = {
                "||", "<>", "!=", "<=", ">=", "^=", "~=", "!<", "!>", "~<", "~>", "^<", "^>"};
            t.kind = Token::Symbol;
            t.text = c;
            // Two-character operators are tried first, so <> is one symbol.
            for (const char* p : kPairs) {
                if (c == QLatin1Char(p[0]) && at(i + 1) == QLatin1Char(p[1])) {
                    t.text = QLatin1String(p);
                    break;
                }
            }
            i += t.text.size();
            // An opening parenthesis keeps the outer depth and raises it for the tokens that
            // follow, and a closing one gets the lowered depth, so a pair shares one depth: in
            // f(a), f, ( and ) are 0 and a is 1.
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                // A closing parenthesis with nothing open fails at once; unclosed ones fail after
                // the loop.
                if (--depth < 0)
                    return fail(why, "括号不配对");
                t.depth = depth;
            }
        }
        tokens << t;
    }
    if (depth != 0)
        return fail(why, "括号不配对");
    return true;
}

bool parseWrite(const QList<Token>& tokens, WriteStatement& out, QString& why)
{
    out = {};
    // Strings are separate tokens, so a semicolon inside one is no symbol; a real one is refused
    // at any depth, RETURNING only at depth 0.
    for (const Token& t : tokens) {
        if (t.isSymbol(";"))
            return fail(&why, "一次只能执行一条语句");
        if (t.isWord("RETURNING") && t.depth == 0)
            return fail(&why, "不接受 RETURNING");
    }
    Cursor c(tokens);
    bool ok = false;
    if (c.take("INSERT")) {
        out.verb = WriteStatement::Insert;
        ok = parseInsert(c, out, why);
    } else if (c.take("UPDATE")) {
        out.verb = WriteStatement::Update;
        ok = parseUpdate(c, out, why);
    } else if (c.take("DELETE")) {
        out.verb = WriteStatement::Delete;
        ok = parseDelete(c, out, why);
    } else {
        return fail(&why, "只能执行 INSERT、UPDATE、DELETE 语句");
    }
    if (!ok)
        return false;
    // INSERT allows nothing after its values; UPDATE stops only at a depth-0 WHERE, and DELETE
    // must go on with WHERE.
    if (!c.atEnd()) {
        if (out.verb == WriteStatement::Insert || !c.take("WHERE"))
            return fail(&why, "语句的结尾无法识别");
        // The WHERE tokens keep their original depths.
        while (!c.atEnd())
            out.where << c.next();
    }
    return true;
}

bool isPlainQuery(const QList<Token>& tokens)
{
    // Only the first token is checked; tokenize has already dropped leading comments.
    if (tokens.isEmpty() || !(tokens.first().isWord("SELECT") || tokens.first().isWord("WITH")))
        return false;
    for (const Token& t : tokens) {
        if (t.isSymbol(";"))
            return false;
    }
    return true;
}

bool locksRows(const QList<Token>& tokens)
{
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const Token& next = tokens[i + 1];
        // Pairs count at any depth, inside subqueries too.
        if (t.isWord("FOR") && next.isWord("UPDATE"))
            return true;
        // WITH LOCK, not a common table expression that happens to be named lock.
        if (t.isWord("WITH") && next.isWord("LOCK") &&
            !(i + 2 < tokens.size() && (tokens[i + 2].isWord("AS") || tokens[i + 2].isSymbol("("))))
            return true;
    }
    return false;
}

bool isKeyCondition(const QList<Token>& where, const QString& column, const QString& value)
{
    // Exactly three tokens with = in the middle, either side first.
    if (where.size() != 3 || !where[1].isSymbol("="))
        return false;
    const Token* name = &where[0];
    const Token* literal = &where[2];
    // A string on the left is swapped, so '42' = ID reads as ID = '42'. The column is compared
    // upper-cased, so a quoted name matches only when written in upper case; the value must match
    // exactly.
    if (name->kind == Token::String)
        std::swap(name, literal);
    return name->isName() && name->text == column.toUpper() && literal->kind == Token::String &&
           literal->text == value;
}

bool isGuardedKeyCondition(const QList<Token>& where, const QString& column, const QString& value,
                           const QString& guard)
{
    // Seven tokens: the key triple, AND, then the guard triple.
    if (where.size() != 7 || where[3].kind != Token::Word || where[3].text != QLatin1String("AND"))
        return false;
    // guardPart always has three tokens because the size is seven.
    const QList<Token> guardPart = where.mid(4);
    return isKeyCondition(where.mid(0, 3), column, value) && guardPart[0].isName() &&
           guardPart[0].text == guard.toUpper() && guardPart[1].isSymbol("=") &&
           (guardPart[2].kind == Token::String || guardPart[2].kind == Token::Number);
}

QString insertedLiteral(const WriteStatement& st, const QString& column)
{
    // Upper-casing matches word tokens; with no column list, columns is empty and a null string
    // comes back.
    const qsizetype i = st.columns.indexOf(column.toUpper());
    // The value must be a single string token, so 'a' || 'b' gives a null string.
    if (i < 0 || i >= st.values.size() || st.values[i].size() != 1 ||
        st.values[i].first().kind != Token::String)
        return {};
    return st.values[i].first().text;
}

QStringList mentionedNames(const QList<Token>& tokens)
{
    QStringList names;
    for (const Token& t : tokens) {
        // Keywords are words too, so SELECT or WHERE are listed along with names; quoted names are
        // upper-cased so they compare like words.
        if (t.kind == Token::Word)
            names << t.text;
        else if (t.kind == Token::QuotedName)
            names << t.text.toUpper();
    }
    return names;
}

}  // namespace zn::server::sql
