#pragma once

#include <QString>
#include <vector>

#include "platform/report/evalcontext.h"
#include "platform/report/value.h"

namespace zn::report {

// An expression of a template, parsed once and evaluated many times:
//   or < and < not < = <> < <= > >= < + - & < * / < unary minus
// Names: 主表.单据编号, 主表."单据编号", [主表."单据编号"], a bare name (variable or field);
// [Page] [TotalPages] [Date] [Time] [Line]. Literals: 12.5, 'text' or "text" (quote doubled
// inside), true, false. iif(c, a, b) evaluates only the branch it takes; SUM/COUNT/AVG/MIN/MAX
// (expr, band) and COUNT(band) are totals; any other call goes to the function registry.
// Faults never throw: a parse error or an unknown name evaluates to an error value.
class Expression {
public:
    Expression();  // empty: evaluates to NULL
    Expression(const Expression& other);
    Expression(Expression&& other) noexcept;
    Expression& operator=(const Expression& other);
    Expression& operator=(Expression&& other) noexcept;
    ~Expression();
    static Expression parse(const QString& text);

    const QString& text() const { return m_text; }
    bool isEmpty() const;
    bool hasParseError() const { return !m_parseError.isEmpty(); }
    const QString& parseError() const { return m_parseError; }

    // Resolves names, functions and totals (their arguments first). Before it, names evaluate
    // to an error and functions to 0.
    void bind(Binder& binder);
    Value evaluate(const EvalContext& ctx) const;

    // Whether the value depends on a built-in, such as [TotalPages] known only at the end.
    bool uses(Builtin b) const;

private:
    struct Node;
    friend class ExpressionParser;
    Value eval(int node, const EvalContext& ctx) const;

    QString m_text;
    QString m_parseError;
    std::vector<Node> m_nodes;
    std::vector<int> m_args;  // call arguments, by node index
    int m_root = -1;
};

}  // namespace zn::report
