/*
 * Builds the SQL text for delivery notes. The header is one static field table whose order sets
 * the column order of both the insert and the update, and Literal turns each field's value into
 * SQL according to its kind. Text and dates go through Quoted, amounts are formatted with the
 * caller's decimals, and line cells become either quoted text or parsed decimal literals. An
 * insert carries placeholders for the serial and the document number, and an update can be limited
 * to the version that was loaded.
 */
#include "client/documents/notesql.h"

#include <QStringList>

#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"

namespace zn::client {

namespace {

using zn::sql::Quoted;

zn::data::Decimal DecimalOf(const QVariant& v)
{
    // Values that are not already Decimal are parsed from their text; missing or unparsable ones
    // become 0.
    if (v.metaType() == QMetaType::fromType<zn::data::Decimal>())
        return v.value<zn::data::Decimal>();
    return zn::sql::ParseNumber(v.toString()).value_or(zn::data::Decimal());
}

QString Literal(const NoteHeaderField& f, const NoteHeaderValues& h, int amountDecimals)
{
    // A column missing from h gives an invalid QVariant, which becomes an empty quoted string, 0,
    // or an empty date literal depending on the kind.
    const QVariant v = h.value(QLatin1String(f.column));
    switch (f.kind) {
        case NoteFieldKind::Text:
            return Quoted(v.toString());
        case NoteFieldKind::Amount:
            return FormatDecimals(amountDecimals, DecimalOf(v));
        case NoteFieldKind::Date:
            // Month and day are written without leading zeros.
            return Quoted(v.toDate().toString(QStringLiteral("yyyy-M-d")));
        // Now fields ignore h and take the database's current_timestamp.
        case NoteFieldKind::Now:
            break;
    }
    return QStringLiteral("current_timestamp");
}

}  // namespace

const QList<NoteHeaderField>& NoteHeaderFields()
{
    using enum NoteFieldKind;
    // Lengths as the header table holds them, so that the database never truncates.
    static const QList<NoteHeaderField> fields{
        {"djbh", Text, 21},   {"ddh", Text, 50},     {"khmc", Text, 100},  {"shr", Text, 50},
        {"shdh", Text, 50},   {"shdz", Text, 200},   {"jsr", Text, 20},    {"cydw", Text, 100},
        {"cyr", Text, 50},    {"cydh", Text, 50},    {"ydhm", Text, 50},   {"ysfy", Amount, 20},
        {"djje", Amount, 20}, {"yisje", Amount, 20}, {"yhje", Amount, 20}, {"yinsje", Amount, 20},
        {"fphm", Text, 50},   {"ywrq", Date, 0},     {"lrsj", Now, 0},     {"czy", Text, 0},
        {"bz", Text, 500},
    };
    return fields;
}

const NoteHeaderField* FindNoteHeaderField(const QString& column)
{
    for (const NoteHeaderField& f : NoteHeaderFields()) {
        // Case-insensitive, so a column name in any case finds its field; nullptr when none
        // matches.
        if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

QString NoteReadSql(const TCols_vk& cols, const QString& from, const QString& lsh, bool withVersion)
{
    // bbh is added to the columns read when the version is wanted for a later conditional update.
    return cols.GetSql() + (withVersion ? QStringLiteral(",bbh") : QString()) +
           QStringLiteral(" from ") + from + QStringLiteral(" where lsh = ") + Quoted(lsh);
}

QString LastPriceSql(const QString& name, const QString& model, const QString& customer)
{
    // Without a customer the condition is a single space, which keeps the pieces joined. The
    // newest line by business date, then by serial, supplies the price.
    const QString condition = customer.isEmpty()
                                  ? QStringLiteral(" ")
                                  : QStringLiteral(" and khmc = ") + Quoted(customer) + u' ';
    return QStringLiteral("select first 1 dj from shdmxst where spmc = ") + Quoted(name) +
           QStringLiteral(" and xhgg = ") + Quoted(model) + condition +
           QStringLiteral("order by ywrq desc, lsh desc");
}

QString NewNoteHeaderSql(const QString& table, const NoteHeaderValues& h, int amountDecimals)
{
    QStringList columns{QStringLiteral("lsh")};
    QStringList values{Quoted(QLatin1String(kSerialPlaceholder))};
    for (const NoteHeaderField& f : NoteHeaderFields()) {
        columns << QLatin1String(f.column);
        // djbh always gets the number placeholder, whatever h holds, just as lsh gets the serial
        // placeholder.
        values << (qstrcmp(f.column, "djbh") == 0 ? Quoted(QLatin1String(kNumberPlaceholder))
                                                  : Literal(f, h, amountDecimals));
    }
    // A new note is valid (yx) until it is voided.
    return QStringLiteral("insert into ") + table + QLatin1Char('(') +
           columns.join(QStringLiteral(", ")) + QStringLiteral(", yx) values (") +
           values.join(QLatin1Char(',')) + QStringLiteral(",1)");
}

QString ChangedNoteHeaderSql(const QString& table, const NoteHeaderValues& h, int amountDecimals,
                             const QString& lsh, std::optional<qint64> loadedVersion)
{
    QString where = QStringLiteral(" where lsh = ") + Quoted(lsh);
    // With a loaded version, the update matches only while bbh is unchanged, so a note changed
    // since loading updates no row.
    if (loadedVersion)
        where += QStringLiteral(" and bbh = ") + QString::number(*loadedVersion);
    QStringList assignments;
    for (const NoteHeaderField& f : NoteHeaderFields())
        assignments << QLatin1String(f.column) + QStringLiteral(" = ") +
                           Literal(f, h, amountDecimals);
    return QStringLiteral("update ") + table + QStringLiteral(" set  ") +
           assignments.join(QStringLiteral(", ")) + where;
}

QString NoteLinesDeleteSql(const QString& table, const QString& lsh)
{
    return QStringLiteral("delete from ") + table + QStringLiteral(" where lsh = ") + Quoted(lsh);
}

QList<const TColInfo_vk*> EnteredLineColumns(const TCols_vk& lineModel)
{
    QList<const TColInfo_vk*> entered;
    // Keeps the model's order and takes only the fill modes ltxTianXie and ltxBiTian.
    for (const TColInfo_vk& c : lineModel.ColInfos)
        if (c.TXfs == ltxTianXie || c.TXfs == ltxBiTian)
            entered.append(&c);
    return entered;
}

QString NoteLineInsertSql(const QString& table, const QString& lsh, int xh,
                          const QList<NoteLineCell>& cells)
{
    QStringList fields;
    QStringList values;
    for (const NoteLineCell& cell : cells) {
        fields << cell.column->DbZdm;
        // Text, date and date-time columns are quoted. Every other type is written as a parsed
        // number, with unparsable text becoming 0.
        switch (cell.column->Sjlx) {
            case sjlxWb:
            case sjlxRq:
            case sjlxRqsj:
                values << Quoted(cell.text);
                break;
            default:
                // As shown, but only ever as a number: the text itself never reaches the SQL.
                values << zn::sql::DecimalLiteral(
                    zn::sql::ParseNumber(cell.text).value_or(zn::data::Decimal()));
                break;
        }
    }
    return QStringLiteral("insert into ") + table + QStringLiteral("(lsh, xh, ") +
           fields.join(QLatin1Char(',')) + QStringLiteral(") values (") + Quoted(lsh) +
           QLatin1Char(',') + QString::number(xh) + QLatin1Char(',') +
           values.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace zn::client
