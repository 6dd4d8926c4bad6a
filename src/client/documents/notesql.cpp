#include "client/documents/notesql.h"

#include <QStringList>

#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"

namespace zn::client {

namespace {

using zn::sql::Quoted;

QString Amount(const zn::data::Decimal& value, int decimals)
{
    return FormatDecimals(decimals, value);
}

// The editor writes the business date without leading zeros.
QString BusinessDate(const QDate& day)
{
    return Quoted(day.toString(QStringLiteral("yyyy-M-d")));
}

}  // namespace

QString NewNoteHeaderSql(const QString& table, const NoteHeaderValues& h, int amountDecimals)
{
    const QStringList values{Quoted(QLatin1String(kSerialPlaceholder)),
                             Quoted(QLatin1String(kNumberPlaceholder)),
                             Quoted(h.ddh),
                             Quoted(h.khmc),
                             Quoted(h.shr),
                             Quoted(h.shdh),
                             Quoted(h.shdz),
                             Quoted(h.jsr),
                             Quoted(h.cydw),
                             Quoted(h.cyr),
                             Quoted(h.cydh),
                             Quoted(h.ydhm),
                             Amount(h.ysfy, amountDecimals),
                             Amount(h.djje, amountDecimals),
                             Amount(h.yisje, amountDecimals),
                             Amount(h.yhje, amountDecimals),
                             Amount(h.yinsje, amountDecimals),
                             Quoted(h.fphm),
                             BusinessDate(h.ywrq)};
    return QStringLiteral("insert into ") + table +
           QStringLiteral(
               "(lsh, djbh, ddh, khmc, shr, shdh, shdz, jsr, cydw, cyr, cydh, "
               "ydhm, ysfy, djje, yisje, yhje, yinsje, fphm, ywrq, lrsj, czy, "
               "bz, yx) values (") +
           values.join(QLatin1Char(',')) + QStringLiteral(",current_timestamp,") + Quoted(h.czy) +
           QLatin1Char(',') + Quoted(h.bz) + QStringLiteral(",1)");
}

QString ChangedNoteHeaderSql(const QString& table, const NoteHeaderValues& h, int amountDecimals,
                             const QString& lsh, std::optional<qint64> loadedVersion)
{
    QString where = QStringLiteral(" where lsh = ") + Quoted(lsh);
    if (loadedVersion)
        where += QStringLiteral(" and bbh = ") + QString::number(*loadedVersion);
    const QList<std::pair<const char*, QString>> sets{
        {"djbh", Quoted(h.djbh)},
        {"ddh", Quoted(h.ddh)},
        {"khmc", Quoted(h.khmc)},
        {"shr", Quoted(h.shr)},
        {"shdh", Quoted(h.shdh)},
        {"shdz", Quoted(h.shdz)},
        {"jsr", Quoted(h.jsr)},
        {"cydw", Quoted(h.cydw)},
        {"cyr", Quoted(h.cyr)},
        {"cydh", Quoted(h.cydh)},
        {"ydhm", Quoted(h.ydhm)},
        {"ysfy", Amount(h.ysfy, amountDecimals)},
        {"djje", Amount(h.djje, amountDecimals)},
        {"yisje", Amount(h.yisje, amountDecimals)},
        {"yinsje", Amount(h.yinsje, amountDecimals)},
        {"yhje", Amount(h.yhje, amountDecimals)},
        {"fphm", Quoted(h.fphm)},
        {"ywrq", BusinessDate(h.ywrq)},
        {"lrsj", QStringLiteral("current_timestamp")},
        {"czy", Quoted(h.czy)},
        {"bz", Quoted(h.bz)},
    };
    QStringList assignments;
    for (const auto& [column, value] : sets)
        assignments << QLatin1String(column) + QStringLiteral(" = ") + value;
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
