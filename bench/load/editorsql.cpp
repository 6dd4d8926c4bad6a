/*
 * Builds the SQL the delivery-note editor would send for a generated note by feeding the note into
 * the client's own statement builders. Header fields are matched to the generator's columns by
 * parsing the generator's insert once, and line fields to the editor's grid columns by name, also
 * once. withLines then turns each generated line into an insert. The new, changed and re-read
 * statements share these helpers, and withNumbers fills the placeholders as the server does.
 */
#include "editorsql.h"

#include <QHash>
#include <stdexcept>

#include "client/core/lbzdsetpro.h"
#include "client/documents/notesql.h"
#include "pagequery.h"
#include "shared/sqltext.h"

namespace zn::load {

namespace {

using zn::client::NoteHeaderValues;
using zn::data::Decimal;

// The amount decimals of new settings: the generator writes amounts with two as well.
constexpr int kAmountDecimals = 2;

Decimal amountOf(const QString& text)
{
    // Text that does not parse as a number becomes a default Decimal rather than an error.
    return zn::sql::ParseNumber(text).value_or(Decimal());
}

// The generator's header columns in the order of its fields, as its insert names them.
const QStringList& generatedColumns()
{
    static const QStringList columns = [] {
        const QString sql = headerInsertSql();
        // Takes the text between the first '(' and the first ')', so "insert into t (A, b ,C)
        // values (...)" gives a, b, c; a parenthesis inside the column list would cut it short.
        const qsizetype open = sql.indexOf(QLatin1Char('(')) + 1;
        QStringList list = sql.mid(open, sql.indexOf(QLatin1Char(')')) - open).split(u',');
        for (QString& c : list)
            c = c.trimmed().toLower();
        return list;
    }();
    return columns;
}

// The editor's controls filled with the generated header: every field of the editor the
// generator has, the business date the user saw.
NoteHeaderValues headerValues(const QStringList& h, const QDate& day)
{
    NoteHeaderValues v;
    for (const zn::client::NoteHeaderField& f : zn::client::NoteHeaderFields()) {
        const qsizetype at = generatedColumns().indexOf(QLatin1String(f.column));
        // The match is case-sensitive against the lowercased names, so only editor columns named
        // in lowercase are found; the rest are left out.
        if (at >= 0)
            v.insert(QLatin1String(f.column), h[at]);
    }
    v.insert(QStringLiteral("ywrq"), day);
    // The editor shows the receivable as the amount less the discount.
    const Decimal receivable = amountOf(h[field::Djje]) - amountOf(h[field::Yhje]);
    v.insert(QStringLiteral("yinsje"), QVariant::fromValue(receivable.rescaled(kAmountDecimals)));
    return v;
}

// The line grid's columns as a new editor shows them, each with the generated field it gets.
const QList<std::pair<const TColInfo_vk*, field::Line>>& lineColumns()
{
    static const TCols_vk model = [] {
        TCols_vk cols;
        zn::client::DanJuCbzdSetPro(cols);
        return cols;
    }();
    static const QList<std::pair<const TColInfo_vk*, field::Line>> columns = [] {
        const QHash<QString, field::Line> fields{
            {QStringLiteral("SPMC"), field::Spmc}, {QStringLiteral("XHGG"), field::Xhgg},
            {QStringLiteral("DW"), field::Dw},     {QStringLiteral("DJ"), field::Dj},
            {QStringLiteral("SL"), field::Sl},     {QStringLiteral("JE"), field::Je},
            {QStringLiteral("BZ"), field::LineBz}};
        QList<std::pair<const TColInfo_vk*, field::Line>> list;
        // Every column the grid enters must map to a generated field, else the first call throws;
        // the pointers stay valid because model is static.
        for (const TColInfo_vk* c : zn::client::EnteredLineColumns(model)) {
            const auto it = fields.find(c->DbZdm.toUpper());
            if (it == fields.end())
                throw std::runtime_error(
                    "the line grid has a column the generator does not fill: " +
                    c->DbZdm.toStdString());
            list.append({c, it.value()});
        }
        return list;
    }();
    return columns;
}

QStringList withLines(QStringList statements, const Note& note, const QString& lsh)
{
    int xh = 0;
    for (const QStringList& line : note.lines) {
        QList<zn::client::NoteLineCell> cells;
        for (const auto& [column, source] : lineColumns())
            cells.append({column, line[source]});
        // Line numbers run 1, 2, 3 in the note's order.
        statements << zn::client::NoteLineInsertSql(QLatin1String(NoteTables::kLines), lsh, ++xh,
                                                    cells);
    }
    return statements;
}

}  // namespace

QString serialPlaceholder()
{
    return QLatin1String(zn::client::kSerialPlaceholder);
}

QStringList newNoteSql(const Note& note, const QDate& day)
{
    return withLines(
        {zn::client::NewNoteHeaderSql(QLatin1String(NoteTables::kHeader),
                                      headerValues(note.header, day), kAmountDecimals)},
        note, serialPlaceholder());
}

QStringList changedNoteSql(const Note& note, const QString& lsh, const QString& number,
                           const QDate& day)
{
    NoteHeaderValues h = headerValues(note.header, day);
    h.insert(QStringLiteral("djbh"), number);
    // The old lines are deleted before the new inserts, so the saved note ends with the generated
    // lines instead of both sets.
    return withLines({zn::client::ChangedNoteHeaderSql(QLatin1String(NoteTables::kHeader), h,
                                                       kAmountDecimals, lsh, std::nullopt),
                      zn::client::NoteLinesDeleteSql(QLatin1String(NoteTables::kLines), lsh)},
                     note, lsh);
}

QStringList openSql(const QString& lsh)
{
    return {zn::client::NoteReadSql(noteColumns(), QLatin1String(NoteTables::kHeaderView), lsh)};
}

QStringList withNumbers(QStringList statements, const QString& lsh, const QString& number)
{
    // In each statement, in place, the number placeholder is replaced before the serial one.
    for (QString& s : statements)
        s.replace(QLatin1String(zn::client::kNumberPlaceholder), number)
            .replace(QLatin1String(zn::client::kSerialPlaceholder), lsh);
    return statements;
}

}  // namespace zn::load
