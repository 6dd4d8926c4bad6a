#pragma once

#include <QString>
#include <vector>

#include "platform/report/expression.h"
#include "platform/report/valueformat.h"

namespace zn::report {

// The text of a text object: literal parts and [expression] parts, parsed once.
// "合计：[SUM(从表.金额, MasterData1)] 元" is a literal, a total and a literal. Brackets inside
// an expression ([主表."单据编号"]) and quoted text nest; a '[' never closed is literal text.
// Each expression's value is written through the object's formatter, so "#,##0.00" and hide
// zero apply per expression; a faulty expression writes its error text.
class TextTemplate {
public:
    TextTemplate() = default;
    explicit TextTemplate(const QString& text);

    void bind(Binder& binder);
    void append(const EvalContext& ctx, const ValueFormatter& format, QString& out) const;
    QString evaluate(const EvalContext& ctx, const ValueFormatter& format = {}) const;

    bool hasExpressions() const;
    bool uses(Builtin b) const;

    struct Piece {
        QString literal;
        Expression expression;
        bool isExpression = false;
    };
    const std::vector<Piece>& pieces() const { return m_pieces; }

private:
    std::vector<Piece> m_pieces;
};

}  // namespace zn::report
