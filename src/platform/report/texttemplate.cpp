/*
 * Parses a text object's text once into literal and expression pieces, then evaluates it by
 * appending each literal as is and each expression's value through the given formatter.
 * closingBracket finds the matching ']' by counting brackets outside quotes. The constructor cuts
 * the text at each matched pair and keeps blank pairs, and everything after an unclosed '[', as
 * literal text. Neighbouring literals merge into one piece.
 */
#include "platform/report/texttemplate.h"

#include <utility>

namespace zn::report {

namespace {

// The index of the ']' closing the '[' at `open`, or -1.
qsizetype closingBracket(const QString& s, qsizetype open)
{
    // The '[' at `open` raises depth to 1 first; brackets inside '...' or "..." are skipped, so in
    // [a."x]"] the first ']' is not the closer.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();  // a doubled quote closes and reopens: same result
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

TextTemplate::TextTemplate(const QString& text)
{
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        const qsizetype close = open < 0 ? -1 : closingBracket(text, open);
        // No '[' left, or one never closed: the rest of the text is literal.
        if (close < 0) {
            literal += QStringView(text).mid(i);
            break;
        }
        literal += QStringView(text).mid(i, open - i);
        const QString inner = text.mid(open + 1, close - open - 1);
        // "[]" or "[  ]" stays verbatim in the literal rather than becoming an empty expression.
        if (inner.trimmed().isEmpty()) {
            literal += QStringView(text).mid(open, close - open + 1);
        } else {
            // Flush the pending literal so pieces keep text order; std::exchange leaves it empty
            // for the next run. "A[x]B" gives "A", x, "B".
            if (!literal.isEmpty())
                m_pieces.push_back({std::exchange(literal, QString()), Expression(), false});
            m_pieces.push_back({QString(), Expression::parse(inner), true});
        }
        i = close + 1;
    }
    if (!literal.isEmpty())
        m_pieces.push_back({std::move(literal), Expression(), false});
}

void TextTemplate::bind(Binder& binder)
{
    for (Piece& p : m_pieces)
        if (p.isExpression)
            p.expression.bind(binder);
}

void TextTemplate::append(const EvalContext& ctx, const ValueFormatter& format, QString& out) const
{
    for (const Piece& p : m_pieces) {
        if (p.isExpression)
            format.append(p.expression.evaluate(ctx), out);
        else
            out += p.literal;
    }
}

QString TextTemplate::evaluate(const EvalContext& ctx, const ValueFormatter& format) const
{
    QString out;
    // Same pieces as append, into a fresh string.
    append(ctx, format, out);
    return out;
}

bool TextTemplate::hasExpressions() const
{
    for (const Piece& p : m_pieces)
        if (p.isExpression)
            return true;
    return false;
}

bool TextTemplate::uses(Builtin b) const
{
    for (const Piece& p : m_pieces)
        if (p.isExpression && p.expression.uses(b))
            return true;
    return false;
}

}  // namespace zn::report
