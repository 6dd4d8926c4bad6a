#include "editorsql.h"

#include "catalogue.h"
#include "pagequery.h"

namespace zn::load {

namespace {

const QString kSerialPlaceholder = QStringLiteral("||L|S|H||");
const QString kNumberPlaceholder = QStringLiteral("||D|J|B|H||");

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The editor writes the business date without leading zeros.
QString businessDate(const QDate& day)
{
    return quoted(day.toString(QStringLiteral("yyyy-M-d")));
}

// Amounts come as amountText makes them: always two decimals.
qint64 centsOf(const QString& amount)
{
    return QString(amount).remove(QLatin1Char('.')).toLongLong();
}

QString receivable(const QStringList& h)
{
    return amountText(centsOf(h[field::Djje]) - centsOf(h[field::Yhje]));
}

QString headerInsert(const QStringList& h, const QDate& day)
{
    QStringList values{quoted(kSerialPlaceholder), quoted(kNumberPlaceholder)};
    for (int f = field::Ddh; f <= field::Ydhm; ++f)
        values << quoted(h[f]);
    values << h[field::Ysfy] << h[field::Djje] << h[field::Yisje] << h[field::Yhje] << receivable(h)
           << quoted(h[field::Fphm]) << businessDate(day) << QStringLiteral("current_timestamp")
           << quoted(h[field::Czy]) << quoted(h[field::Bz]) << QStringLiteral("1");
    return QStringLiteral("insert into ") + QLatin1String(NoteTables::kHeader) +
           QStringLiteral(
               "(lsh, djbh, ddh, khmc, shr, shdh, shdz, jsr, cydw, cyr, cydh, ydhm, ysfy, djje, "
               "yisje, yhje, yinsje, fphm, ywrq, lrsj, czy, bz, yx) values (") +
           values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The columns the editor sets between the number and the business date, in its order.
struct Assignment {
    const char* column;
    field::Header source;
    bool text;
};
constexpr Assignment kUpdated[] = {
    {"ddh", field::Ddh, true},      {"khmc", field::Khmc, true},  {"shr", field::Shr, true},
    {"shdh", field::Shdh, true},    {"shdz", field::Shdz, true},  {"jsr", field::Jsr, true},
    {"cydw", field::Cydw, true},    {"cyr", field::Cyr, true},    {"cydh", field::Cydh, true},
    {"ydhm", field::Ydhm, true},    {"ysfy", field::Ysfy, false}, {"djje", field::Djje, false},
    {"yisje", field::Yisje, false},
};

QString assigned(const char* column, const QString& value)
{
    return QLatin1String(column) + QStringLiteral(" = ") + value;
}

QString headerUpdate(const QStringList& h, const QString& lsh, const QString& number,
                     const QDate& day)
{
    QStringList sets{assigned("djbh", quoted(number))};
    for (const Assignment& a : kUpdated)
        sets << assigned(a.column, a.text ? quoted(h[a.source]) : h[a.source]);
    sets << assigned("yinsje", receivable(h)) << assigned("yhje", h[field::Yhje])
         << assigned("fphm", quoted(h[field::Fphm])) << assigned("ywrq", businessDate(day))
         << assigned("lrsj", QStringLiteral("current_timestamp"))
         << assigned("czy", quoted(h[field::Czy])) << assigned("bz", quoted(h[field::Bz]));
    return QStringLiteral("update ") + QLatin1String(NoteTables::kHeader) +
           QStringLiteral(" set  ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" where lsh = ") + quoted(lsh);
}

QString lineInsert(const QStringList& line, const QString& lsh)
{
    const QStringList values{quoted(lsh),
                             line[field::Xh],
                             quoted(line[field::Spmc]),
                             quoted(line[field::Xhgg]),
                             quoted(line[field::Dw]),
                             line[field::Dj],
                             line[field::Sl],
                             line[field::Je],
                             quoted(line[field::LineBz])};
    return QStringLiteral("insert into ") + QLatin1String(NoteTables::kLines) +
           QStringLiteral("(lsh, xh, SPMC,XHGG,DW,DJ,SL,JE,BZ) values (") +
           values.join(QLatin1Char(',')) + QLatin1Char(')');
}

QStringList withLines(QStringList statements, const Note& note, const QString& lsh)
{
    for (const QStringList& line : note.lines)
        statements << lineInsert(line, lsh);
    return statements;
}

}  // namespace

QString serialPlaceholder()
{
    return kSerialPlaceholder;
}

QStringList newNoteSql(const Note& note, const QDate& day)
{
    return withLines({headerInsert(note.header, day)}, note, kSerialPlaceholder);
}

QStringList changedNoteSql(const Note& note, const QString& lsh, const QString& number,
                           const QDate& day)
{
    return withLines({headerUpdate(note.header, lsh, number, day),
                      QStringLiteral("delete from ") + QLatin1String(NoteTables::kLines) +
                          QStringLiteral(" where lsh = ") + quoted(lsh)},
                     note, lsh);
}

QStringList openSql(const QString& lsh)
{
    return {headerModelSelect() + QStringLiteral(" from ") +
            QLatin1String(NoteTables::kHeaderView) + QStringLiteral(" where lsh = ") + quoted(lsh)};
}

QStringList withNumbers(QStringList statements, const QString& lsh, const QString& number)
{
    for (QString& s : statements)
        s.replace(kNumberPlaceholder, number).replace(kSerialPlaceholder, lsh);
    return statements;
}

}  // namespace zn::load
