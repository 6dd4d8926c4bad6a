/*
 * Turns a template expression into a flat array of nodes and evaluates it against a context.
 * Tokenizer splits the text into tokens that carry their source offsets. ExpressionParser descends
 * with one method per precedence level and appends each node to the target Expression after its
 * children, so a node's operands and arguments always have lower indices. Any ParseError is caught
 * in Expression::parse, which leaves an empty tree and a message. bind then turns names, calls and
 * totals into slots through a Binder, and eval walks the tree recursively, asking the EvalContext
 * for the values of those slots.
 */
#include "platform/report/expression.h"

#include <array>
#include <QStringList>
#include <QVarLengthArray>

namespace zn::report {

namespace {

// Deeper nesting is refused, so that evaluation never runs out of stack.
constexpr int kMaxDepth = 200;

// Node kinds, one for each construct the parser produces; eval dispatches on this.
enum class Op : quint8 {
    Literal,
    Name,
    BuiltinRef,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Concat,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    Iif,
    Call,
    Aggregate,
};

// Op covers every operator symbol, and its spelling is normalised in text so the parser can
// compare strings. Keywords such as and, or, not, true and false arrive as Ident.
enum class Tok { End, Number, String, Ident, Bracket, Op, LParen, RParen, Comma, Dot };

// pos and end bound the token's span in the source as a half-open range, so tokenText can quote
// its exact spelling. text holds a number's digits, a string's unquoted content, an identifier, or
// an operator.
struct Token {
    Tok kind = Tok::End;
    QString text;
    QStringList parts;  // Bracket: the name, split at dots outside quotes
    int pos = 0;        // in the source, for messages
    int end = 0;
};

// Thrown anywhere during tokenizing or parsing. pos is a zero-based offset into the source, which
// Expression::parse shows one-based.
struct ParseError {
    int pos;
    QString message;
};

// Surrogates are accepted so that bare names can contain characters outside the Basic Multilingual
// Plane, which QString stores as two code units.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.isSurrogate();
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

// Case-insensitive lookup. The spellings with '#' can only arrive through a bracket token such as
// [Page#], because '#' never continues an identifier.
std::optional<Builtin> builtinNamed(const QString& name)
{
    static const std::array<std::pair<const char*, Builtin>, 8> names = {{
        {"Page", Builtin::Page},
        {"Page#", Builtin::Page},
        {"TotalPages", Builtin::TotalPages},
        {"TotalPages#", Builtin::TotalPages},
        {"Date", Builtin::Date},
        {"Time", Builtin::Time},
        {"Line", Builtin::Line},
        {"Line#", Builtin::Line},
    }};
    for (const auto& [n, b] : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return b;
    return std::nullopt;
}

// Case-insensitive. A match makes name( parse as a total rather than as a call into the function
// registry.
std::optional<AggregateKind> aggregateNamed(const QString& name)
{
    static const std::array<std::pair<const char*, AggregateKind>, 5> names = {{
        {"SUM", AggregateKind::Sum},
        {"COUNT", AggregateKind::Count},
        {"AVG", AggregateKind::Avg},
        {"MIN", AggregateKind::Min},
        {"MAX", AggregateKind::Max},
    }};
    for (const auto& [n, k] : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

// Keywords are identifiers compared without case, so AND, And and and all match.
bool isKeyword(const Token& t, const char* word)
{
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Scans the source once into a vector that always ends with a single End token; the parser relies
// on that token so peek never reads past the end. It holds a reference to the text, which must
// outlive it.
class Tokenizer {
public:
    explicit Tokenizer(const QString& s) : m_s(s) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        while (true) {
            skipBlanks();
            Token t;
            t.pos = int(m_i);
            if (m_i >= m_s.size()) {
                t.end = t.pos;
                out.push_back(t);
                return out;
            }
            const QChar c = m_s[m_i];
            // Digits with at most one fraction part. The dot is taken only when a digit follows
            // it, so 12. gives Number 12 and then Dot, and .5 starts with a Dot token. Signs are
            // separate operators.
            if (c.isDigit()) {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && m_s[m_i].isDigit())
                    ++m_i;
                if (m_i + 1 < m_s.size() && m_s[m_i] == u'.' && m_s[m_i + 1].isDigit()) {
                    ++m_i;
                    while (m_i < m_s.size() && m_s[m_i].isDigit())
                        ++m_i;
                }
                t.kind = Tok::Number;
                t.text = m_s.mid(start, m_i - start);
            } else if (c == u'\'' || c == u'"') {
                t.kind = Tok::String;
                t.text = quoted(c);
            } else if (isIdentStart(c)) {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && isIdentPart(m_s[m_i]))
                    ++m_i;
                t.kind = Tok::Ident;
                t.text = m_s.mid(start, m_i - start);
            } else if (c == u'[') {
                t.kind = Tok::Bracket;
                t.parts = bracketName();
            } else {
                // m_i has already moved past c. n is the next character, or a null QChar at the
                // end, and is used to recognise two-character operators.
                ++m_i;
                const QChar n = m_i < m_s.size() ? m_s[m_i] : QChar();
                switch (c.unicode()) {
                    case '(':
                        t.kind = Tok::LParen;
                        break;
                    case ')':
                        t.kind = Tok::RParen;
                        break;
                    case ',':
                        t.kind = Tok::Comma;
                        break;
                    case '.':
                        t.kind = Tok::Dot;
                        break;
                    case '+':
                    case '-':
                    case '*':
                    case '/':
                    case '&':
                        t.kind = Tok::Op;
                        t.text = c;
                        break;
                    // Both = and == produce the same "=" text.
                    case '=':
                        t.kind = Tok::Op;
                        t.text = QStringLiteral("=");
                        if (n == u'=')
                            ++m_i;
                        break;
                    // != is accepted as another spelling of <>. A lone ! is rejected.
                    case '!':
                        if (n != u'=')
                            throw ParseError{t.pos, QStringLiteral("不认识的符号“!”")};
                        ++m_i;
                        t.kind = Tok::Op;
                        t.text = QStringLiteral("<>");
                        break;
                    case '<':
                    case '>':
                        t.kind = Tok::Op;
                        t.text = c;
                        // Longest match: <=, >= and <> each become one token, so parseComparison
                        // can match them by exact text.
                        if (n == u'=' || (c == u'<' && n == u'>')) {
                            t.text += n;
                            ++m_i;
                        }
                        break;
                    default:
                        throw ParseError{t.pos, QStringLiteral("不认识的符号“%1”").arg(c)};
                }
            }
            t.end = int(m_i);
            out.push_back(std::move(t));
        }
    }

private:
    void skipBlanks()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }

    // The text of a literal starting at m_i; the quote doubled stands for itself.
    QString quoted(QChar quote)
    {
        // start points at the opening quote and is kept for the error position. For example,
        // 'it''s' yields it's, and m_i is left just after the closing quote.
        const qsizetype start = m_i++;
        QString out;
        while (true) {
            if (m_i >= m_s.size())
                throw ParseError{int(start), QStringLiteral("字符串缺少结尾的引号")};
            const QChar c = m_s[m_i++];
            if (c != quote) {
                out += c;
            } else if (m_i < m_s.size() && m_s[m_i] == quote) {
                out += c;
                ++m_i;
            } else {
                return out;
            }
        }
    }

    // [主表."单据编号"], [Page#], [金额 (元)]: parts split at dots outside quotes, trimmed.
    QStringList bracketName()
    {
        // Each part ends at an unquoted '.' or at the closing ']'. A quoted part keeps its inner
        // spaces, while an unquoted part is trimmed, so [ a . b ] gives the parts a and b.
        const qsizetype start = m_i++;
        QStringList parts;
        QString part;
        bool wasQuoted = false;
        // A part that is empty after trimming, as in [a..b] or [], is an error. An empty quoted
        // part is an error too.
        const auto finishPart = [&] {
            const QString p = wasQuoted ? part : part.trimmed();
            if (p.isEmpty())
                throw ParseError{int(start), QStringLiteral("方括号里的名称不完整")};
            parts << p;
            part.clear();
            wasQuoted = false;
        };
        while (true) {
            if (m_i >= m_s.size())
                throw ParseError{int(start), QStringLiteral("缺少右方括号“]”")};
            const QChar c = m_s[m_i];
            if (c == u']') {
                ++m_i;
                finishPart();
                return parts;
            }
            if (c == u'.') {
                ++m_i;
                finishPart();
            } else if (c == u'"' || c == u'\'') {
                if (!part.trimmed().isEmpty())
                    throw ParseError{int(m_i), QStringLiteral("名称里有多余的引号")};
                part = quoted(c);
                wasQuoted = true;
                skipBlanks();
                if (m_i < m_s.size() && m_s[m_i] != u'.' && m_s[m_i] != u']')
                    throw ParseError{int(m_i), QStringLiteral("引号后应为“.”或“]”")};
            } else if (c == u'[') {
                throw ParseError{int(m_i), QStringLiteral("名称里不能再有“[”")};
            } else {
                // Unquoted text after a quoted part, as in ["a" b], is rejected here.
                if (wasQuoted)
                    throw ParseError{int(m_i), QStringLiteral("引号后应为“.”或“]”")};
                part += c;
                ++m_i;
            }
        }
    }

    // A reference, not a copy: the caller's string must live as long as the tokenizer.
    const QString& m_s;
    qsizetype m_i = 0;
};

}  // namespace

// One entry of the flat tree. a, b and c are child node indices, or -1 when unused. A call instead
// keeps argCount node indices in Expression::m_args, starting at firstArg. depth is 1 plus the
// depth of the deepest child, so recursive evaluation goes no deeper than kMaxDepth.
struct Expression::Node {
    Op op = Op::Literal;
    int a = -1;
    int b = -1;
    int c = -1;
    int slot = -1;  // name, function or total, once bound
    int depth = 1;
    int firstArg = 0;
    int argCount = 0;
    Builtin builtin = Builtin::Page;
    AggregateKind aggregate = AggregateKind::Sum;
    Value value;  // a literal; the error of a name not (yet) bound
    QString dataSet;
    QString name;                          // the name of a name, a function; the band of a total
    std::shared_ptr<Expression> argument;  // of a total
};

// Recursive descent with one method per precedence level, from parseOr down to parsePrimary. The
// binary levels loop, so chains are left-associative: 1-2-3 builds Sub(Sub(1,2),3). Nodes go into
// m_e, which aggregate switches for a while to a nested Expression.
class ExpressionParser {
public:
    ExpressionParser(const QString& text, std::vector<Token> tokens)
        : m_text(text), m_tokens(std::move(tokens))
    {
    }

    // Text that is empty or only blanks leaves m_root at -1, which isEmpty and evaluate treat as
    // an empty expression. Tokens left over after a complete expression, as in 1 2, are an error.
    void parseInto(Expression& e)
    {
        m_e = &e;
        if (peek().kind == Tok::End)
            return;
        e.m_root = parseOr();
        if (peek().kind != Tok::End)
            fail(peek().pos, QStringLiteral("多余的“%1”").arg(tokenText(peek())));
    }

private:
    using Node = Expression::Node;

    // Scope guard that counts recursion depth. Every path into a nested subexpression passes
    // through parseUnary or parseNot. That bounds the parser's own stack even where no node is
    // added, as with ((((x)))) or + + + x.
    struct Level {
        explicit Level(ExpressionParser& p) : m_p(p)
        {
            if (++m_p.m_level > kMaxDepth)
                m_p.fail(m_p.peek().pos, QStringLiteral("表达式嵌套太深"));
        }
        ~Level() { --m_p.m_level; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        ExpressionParser& m_p;
    };

    [[noreturn]] void fail(int pos, const QString& message) const
    {
        throw ParseError{pos, message};
    }

    QString tokenText(const Token& t) const { return m_text.mid(t.pos, t.end - t.pos); }
    const Token& peek() const { return m_tokens[m_pos]; }
    // Never moves past End, so taking again at the end keeps returning the End token.
    const Token& take()
    {
        const Token& t = m_tokens[m_pos];
        if (t.kind != Tok::End)
            ++m_pos;
        return t;
    }
    // Compares the normalised operator text exactly, so the single token <= does not match "<".
    bool takeOp(const char* op)
    {
        if (peek().kind == Tok::Op && peek().text == QLatin1String(op)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // The message differs depending on whether the input ran out or a different token stands here.
    void expect(Tok kind, const char* what)
    {
        if (peek().kind != kind)
            fail(peek().pos, peek().kind == Tok::End
                                 ? QStringLiteral("表达式不完整，缺少“%1”").arg(QLatin1String(what))
                                 : QStringLiteral("这里应为“%1”，却是“%2”")
                                       .arg(QLatin1String(what), tokenText(peek())));
        take();
    }

    // Appends n after its children, which must already be in m_nodes, and returns its index.
    // Left-associative chains add no recursion but do deepen the tree: a sum of 201 terms reaches
    // depth 201 and is refused here, because evaluation would recurse that deep.
    int add(Node n, int pos)
    {
        int depth = 0;
        for (int child : {n.a, n.b, n.c})
            if (child >= 0)
                depth = std::max(depth, m_e->m_nodes[size_t(child)].depth);
        for (int k = 0; k < n.argCount; ++k)
            depth = std::max(
                depth, m_e->m_nodes[size_t(m_e->m_args[size_t(n.firstArg) + size_t(k)])].depth);
        n.depth = depth + 1;
        if (n.depth > kMaxDepth)
            fail(pos, QStringLiteral("表达式太长或嵌套太深"));
        m_e->m_nodes.push_back(std::move(n));
        return int(m_e->m_nodes.size()) - 1;
    }

    int binary(Op op, int a, int b, int pos)
    {
        Node n;
        n.op = op;
        n.a = a;
        n.b = b;
        return add(std::move(n), pos);
    }

    int parseOr()
    {
        int left = parseAnd();
        // or binds loosest, so a or b and c parses as a or (b and c).
        while (isKeyword(peek(), "or")) {
            const int pos = take().pos;
            left = binary(Op::Or, left, parseAnd(), pos);
        }
        return left;
    }

    int parseAnd()
    {
        int left = parseNot();
        while (isKeyword(peek(), "and")) {
            const int pos = take().pos;
            left = binary(Op::And, left, parseNot(), pos);
        }
        return left;
    }

    int parseNot()
    {
        // not applies to a whole comparison, so not a = b means not (a = b). Repeated not recurses
        // and is guarded by Level.
        if (isKeyword(peek(), "not")) {
            Level level(*this);
            const int pos = take().pos;
            Node n;
            n.op = Op::Not;
            n.a = parseNot();
            return add(std::move(n), pos);
        }
        return parseComparison();
    }

    int parseComparison()
    {
        // Comparisons chain left to right: a < b = true compares (a < b) with true. find_if calls
        // takeOp on each entry in turn and stops at the first one that consumes a token. The
        // tokenizer has already merged two-character operators, so the order of this table does
        // not matter.
        static const std::array<std::pair<const char*, Op>, 6> ops = {{{"=", Op::Eq},
                                                                       {"<>", Op::Ne},
                                                                       {"<", Op::Lt},
                                                                       {"<=", Op::Le},
                                                                       {">", Op::Gt},
                                                                       {">=", Op::Ge}}};
        int left = parseAdditive();
        while (true) {
            const int pos = peek().pos;
            const auto it = std::find_if(ops.begin(), ops.end(),
                                         [&](const auto& o) { return takeOp(o.first); });
            if (it == ops.end())
                return left;
            left = binary(it->second, left, parseAdditive(), pos);
        }
    }

    int parseAdditive()
    {
        int left = parseMultiplicative();
        while (true) {
            const int pos = peek().pos;
            // & concatenates at the same level as + and -, so 'a' & 1 + 2 parses as ('a' & 1) + 2.
            if (takeOp("+"))
                left = binary(Op::Add, left, parseMultiplicative(), pos);
            else if (takeOp("-"))
                left = binary(Op::Sub, left, parseMultiplicative(), pos);
            else if (takeOp("&"))
                left = binary(Op::Concat, left, parseMultiplicative(), pos);
            else
                return left;
        }
    }

    int parseMultiplicative()
    {
        int left = parseUnary();
        while (true) {
            const int pos = peek().pos;
            if (takeOp("*"))
                left = binary(Op::Mul, left, parseUnary(), pos);
            else if (takeOp("/"))
                left = binary(Op::Div, left, parseUnary(), pos);
            else
                return left;
        }
    }

    int parseUnary()
    {
        Level level(*this);
        const int pos = peek().pos;
        // Unary minus binds tighter than * and /, so -a * b is (-a) * b. Unary plus adds no node.
        if (takeOp("-")) {
            Node n;
            n.op = Op::Neg;
            n.a = parseUnary();
            return add(std::move(n), pos);
        }
        if (takeOp("+"))
            return parseUnary();
        return parsePrimary();
    }

    int literal(Value v, int pos)
    {
        Node n;
        n.op = Op::Literal;
        n.value = std::move(v);
        return add(std::move(n), pos);
    }

    // An undotted name that matches a built-in becomes BuiltinRef, so Page and [Page] mean the
    // page number rather than a field; a dotted name never does. Otherwise the node stores an
    // error value, which stays its result until bind finds a slot for it.
    int name(const QString& dataSet, const QString& field, int pos)
    {
        if (dataSet.isEmpty()) {
            if (const auto b = builtinNamed(field)) {
                Node n;
                n.op = Op::BuiltinRef;
                n.builtin = *b;
                return add(std::move(n), pos);
            }
        }
        Node n;
        n.op = Op::Name;
        n.dataSet = dataSet;
        n.name = field;
        const QString full = dataSet.isEmpty() ? field : dataSet + u'.' + field;
        n.value = Value::error(QStringLiteral("名称“%1”没有对应的数据").arg(full));
        return add(std::move(n), pos);
    }

    int parsePrimary()
    {
        const Token& t = take();
        switch (t.kind) {
            case Tok::Number: {
                // If Decimal::fromString returns nothing, the failure is reported at the number's
                // position.
                const auto d = Decimal::fromString(t.text);
                if (!d)
                    fail(t.pos, QStringLiteral("数字“%1”太大").arg(t.text));
                return literal(Value::number(*d), t.pos);
            }
            case Tok::String:
                return literal(Value::string(t.text), t.pos);
            // Parentheses add no node; the index of the inner expression is returned as it is.
            case Tok::LParen: {
                const int inner = parseOr();
                expect(Tok::RParen, ")");
                return inner;
            }
            case Tok::Bracket:
                // A bracket name has one part (a field or a built-in) or two parts (a data set and
                // a field). Three or more parts are refused.
                if (t.parts.size() > 2)
                    fail(t.pos, QStringLiteral("名称“%1”多了一段").arg(t.parts.join(u'.')));
                return t.parts.size() == 2 ? name(t.parts[0], t.parts[1], t.pos)
                                           : name(QString(), t.parts[0], t.pos);
            case Tok::Ident:
                return identifier(t);
            // fail is noreturn, so neither of these cases returns.
            case Tok::End:
                fail(t.pos, QStringLiteral("表达式不完整"));
            default:
                fail(t.pos, QStringLiteral("这里不应有“%1”").arg(tokenText(t)));
        }
    }

    int identifier(const Token& t)
    {
        // Order of checks: a following '(' makes a call, tried as iif first, then as a total, then
        // as a registry function. A following '.' makes data set.field. Otherwise the keywords are
        // checked, and then it is a bare name.
        if (peek().kind == Tok::LParen) {
            take();
            if (t.text.compare(u"iif", Qt::CaseInsensitive) == 0)
                return iif(t);
            if (const auto k = aggregateNamed(t.text))
                return aggregate(*k, t);
            return call(t);
        }
        if (peek().kind == Tok::Dot) {
            take();
            // The field may be a quoted string, as in ds."field name", which allows names that an
            // identifier cannot spell. A third segment is refused.
            const Token& field = take();
            if (field.kind != Tok::Ident && field.kind != Tok::String)
                fail(field.pos, QStringLiteral("“%1.”后应为字段名").arg(t.text));
            if (peek().kind == Tok::Dot)
                fail(peek().pos, QStringLiteral("名称只能是“数据集.字段”"));
            return name(t.text, field.text, t.pos);
        }
        if (isKeyword(t, "true") || isKeyword(t, "false"))
            return literal(Value::boolean(isKeyword(t, "true")), t.pos);
        // These keywords reach here only where an operand was expected, as in 1 + and 2.
        if (isKeyword(t, "and") || isKeyword(t, "or") || isKeyword(t, "not"))
            fail(t.pos, QStringLiteral("“%1”前缺少操作数").arg(t.text));
        return name(QString(), t.text, t.pos);
    }

    // Called after '(' has been consumed. () gives no arguments; otherwise it reads
    // comma-separated full expressions up to ')'. A trailing comma, as in f(1,), fails in
    // parsePrimary at the ')'.
    std::vector<int> arguments()
    {
        std::vector<int> args;
        if (peek().kind == Tok::RParen) {
            take();
            return args;
        }
        while (true) {
            args.push_back(parseOr());
            if (peek().kind == Tok::Comma) {
                take();
                continue;
            }
            expect(Tok::RParen, ")");
            return args;
        }
    }

    int iif(const Token& t)
    {
        const std::vector<int> args = arguments();
        // Exactly three arguments are required; their nodes become a, b and c in order.
        if (args.size() != 3)
            fail(t.pos, QStringLiteral("iif 要三个参数：iif(条件, 真值, 假值)"));
        Node n;
        n.op = Op::Iif;
        n.a = args[0];
        n.b = args[1];
        n.c = args[2];
        return add(std::move(n), t.pos);
    }

    int call(const Token& t)
    {
        const std::vector<int> args = arguments();
        Node n;
        n.op = Op::Call;
        n.name = t.text;
        // The arguments of nested calls were appended to m_args while arguments() ran. This call's
        // own indices are inserted afterwards, so they form one contiguous run starting at
        // firstArg.
        n.firstArg = int(m_e->m_args.size());
        n.argCount = int(args.size());
        m_e->m_args.insert(m_e->m_args.end(), args.begin(), args.end());
        return add(std::move(n), t.pos);
    }

    // SUM(expr, band): the argument becomes an expression of its own, which the layout
    // evaluates per row of the band.
    int aggregate(AggregateKind kind, const Token& t)
    {
        // The argument is parsed into its own Expression by swapping m_e, so its nodes never enter
        // the outer arrays. m_level is not reset, so nesting inside the argument shares the outer
        // limit. argStart and the position of the next token slice the argument's source, which is
        // kept as its text.
        const int argStart = peek().pos;
        auto argument = std::make_shared<Expression>();
        Expression* outer = m_e;
        m_e = argument.get();
        argument->m_root = parseOr();
        m_e = outer;
        argument->m_text = m_text.mid(argStart, peek().pos - argStart).trimmed();
        QString band;
        // The band is optional. It must be an identifier or a one-part bracket name, and a band
        // given any other way is refused.
        if (peek().kind == Tok::Comma) {
            take();
            const Token& b = take();
            if (b.kind == Tok::Ident)
                band = b.text;
            else if (b.kind == Tok::Bracket && b.parts.size() == 1)
                band = b.parts[0];
            else
                fail(b.pos, QStringLiteral("%1 的第二个参数应为区域名").arg(t.text.toUpper()));
        }
        expect(Tok::RParen, ")");
        // COUNT(MasterData1) counts the rows of the band.
        const Node& root = argument->m_nodes[size_t(argument->m_root)];
        // The shortcut applies only when no band was given and the single argument node is a bare,
        // undotted name. COUNT(x + 1), COUNT(a.b) and COUNT(Page) stay totals over an expression.
        // The argument is dropped, so such a total carries only its band.
        if (kind == AggregateKind::Count && band.isEmpty() && root.op == Op::Name &&
            root.dataSet.isEmpty() && argument->m_nodes.size() == 1) {
            band = root.name;
            argument.reset();
        }
        Node n;
        n.op = Op::Aggregate;
        n.aggregate = kind;
        n.name = band;
        n.argument = std::move(argument);
        // The node yields this error until bind gets a slot for it.
        n.value = Value::error(QStringLiteral("合计 %1 没有对应的区域").arg(t.text.toUpper()));
        return add(std::move(n), t.pos);
    }

    const QString& m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_level = 0;
    Expression* m_e = nullptr;
};

Expression::Expression() = default;
// Copies share each total's argument through its shared_ptr; bind separates them before binding.
Expression::Expression(const Expression& other) = default;
Expression::Expression(Expression&& other) noexcept = default;
Expression& Expression::operator=(const Expression& other) = default;
Expression& Expression::operator=(Expression&& other) noexcept = default;
Expression::~Expression() = default;

// Tokenizing and parsing both run inside the try, so a fault in either leaves no partial nodes.
// The message gives a one-based character position: a fault at offset 4 reads as character 5. Any
// other exception produces a generic message.
Expression Expression::parse(const QString& text)
{
    Expression e;
    e.m_text = text;
    try {
        ExpressionParser parser(text, Tokenizer(text).run());
        parser.parseInto(e);
    } catch (const ParseError& err) {
        e.m_nodes.clear();
        e.m_args.clear();
        e.m_root = -1;
        e.m_parseError = QStringLiteral("表达式“%1”第 %2 个字符：%3")
                             .arg(text)
                             .arg(err.pos + 1)
                             .arg(err.message);
    } catch (...) {
        e.m_nodes.clear();
        e.m_args.clear();
        e.m_root = -1;
        e.m_parseError = QStringLiteral("表达式“%1”无法解析").arg(text);
    }
    return e;
}

bool Expression::isEmpty() const
{
    // A failed parse also leaves m_root at -1, so the message is what tells it apart from blank
    // text.
    return m_root < 0 && m_parseError.isEmpty();
}

// Walks the flat node list in index order, children before parents. A name or total that fails to
// bind keeps the binder's error as its value. An unknown function leaves slot -1, which eval
// treats as 0. Binding again overwrites every slot.
void Expression::bind(Binder& binder)
{
    for (Node& n : m_nodes) {
        QString error;
        switch (n.op) {
            case Op::Name:
                n.slot = binder.bindName(n.dataSet, n.name, &error);
                if (n.slot < 0)
                    n.value = Value::error(error);
                break;
            case Op::Call:
                n.slot = binder.bindFunction(n.name);
                break;
            case Op::Aggregate: {
                AggregateSpec spec;
                spec.kind = n.aggregate;
                spec.band = n.name;
                if (n.argument) {
                    // A copy of this expression may still use the argument as it was bound.
                    if (n.argument.use_count() > 1)
                        n.argument = std::make_shared<Expression>(*n.argument);
                    // The argument is bound before the total is registered, so spec.argument
                    // carries slots that are already resolved.
                    n.argument->bind(binder);
                    spec.argument = n.argument;
                }
                n.slot = binder.bindAggregate(spec, &error);
                if (n.slot < 0)
                    n.value = Value::error(error);
                break;
            }
            default:
                break;
        }
    }
}

// Blank text gives a null Value, and a failed parse gives its message as an error value.
Value Expression::evaluate(const EvalContext& ctx) const
{
    if (m_root < 0)
        return m_parseError.isEmpty() ? Value() : Value::error(m_parseError);
    return eval(m_root, ctx);
}

// Looks into the arguments of totals too, since a total over a built-in also depends on that
// built-in.
bool Expression::uses(Builtin b) const
{
    for (const Node& n : m_nodes) {
        if (n.op == Op::BuiltinRef && n.builtin == b)
            return true;
        if (n.op == Op::Aggregate && n.argument && n.argument->uses(b))
            return true;
    }
    return false;
}

// Recursion depth is bounded by the node depth checked in add.
Value Expression::eval(int index, const EvalContext& ctx) const
{
    const Node& n = m_nodes[size_t(index)];
    switch (n.op) {
        case Op::Literal:
            return n.value;
        case Op::Name:
            return n.slot >= 0 ? ctx.nameValue(n.slot) : n.value;
        case Op::BuiltinRef:
            return ctx.builtinValue(n.builtin);
        case Op::Neg:
            // Both operands are evaluated, errors included, before the helper is called; only And,
            // Or and iif skip evaluating operands.
            return negate(eval(n.a, ctx));
        case Op::Not: {
            const Value v = eval(n.a, ctx);
            return v.isError() ? v : Value::boolean(!v.isTrue());
        }
        case Op::Add:
            return add(eval(n.a, ctx), eval(n.b, ctx));
        case Op::Sub:
            return subtract(eval(n.a, ctx), eval(n.b, ctx));
        case Op::Mul:
            return multiply(eval(n.a, ctx), eval(n.b, ctx));
        case Op::Div:
            return divide(eval(n.a, ctx), eval(n.b, ctx));
        case Op::Concat:
            return concat(eval(n.a, ctx), eval(n.b, ctx));
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: {
            // compare reports failure by returning nothing and filling error, which is then
            // returned instead of a boolean.
            Value error;
            const auto c = compare(eval(n.a, ctx), eval(n.b, ctx), &error);
            if (!c)
                return error;
            switch (n.op) {
                case Op::Eq:
                    return Value::boolean(*c == 0);
                case Op::Ne:
                    return Value::boolean(*c != 0);
                case Op::Lt:
                    return Value::boolean(*c < 0);
                case Op::Le:
                    return Value::boolean(*c <= 0);
                case Op::Gt:
                    return Value::boolean(*c > 0);
                default:
                    return Value::boolean(*c >= 0);
            }
        }
        case Op::And:
        case Op::Or: {
            const Value a = eval(n.a, ctx);
            if (a.isError())
                return a;
            // Short circuit: for or, a true left side returns true, and for and, a false one
            // returns false, without evaluating b. Otherwise the result is a boolean made from b,
            // or b's error.
            if (a.isTrue() == (n.op == Op::Or))
                return Value::boolean(a.isTrue());
            const Value b = eval(n.b, ctx);
            return b.isError() ? b : Value::boolean(b.isTrue());
        }
        case Op::Iif: {
            const Value c = eval(n.a, ctx);
            if (c.isError())
                return c;
            // Only the chosen branch is evaluated, so an error in the other branch is never seen.
            return eval(c.isTrue() ? n.b : n.c, ctx);
        }
        case Op::Call: {
            // A function that bind did not find, or a call evaluated before bind, gives 0 without
            // evaluating its arguments.
            if (n.slot < 0)
                return Value::integer(0);
            QVarLengthArray<Value, 8> args;
            // Arguments are evaluated left to right. The first error is returned and the function
            // is not called. Up to eight arguments are held without heap allocation.
            for (int k = 0; k < n.argCount; ++k) {
                args.push_back(eval(m_args[size_t(n.firstArg) + size_t(k)], ctx));
                if (args.back().isError())
                    return args.back();
            }
            return ctx.callFunction(n.slot,
                                    std::span<const Value>(args.data(), size_t(args.size())));
        }
        case Op::Aggregate:
            return n.slot >= 0 ? ctx.aggregateValue(n.slot) : n.value;
    }
    return Value();
}

}  // namespace zn::report
