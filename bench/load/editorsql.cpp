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
    return zn::sql::ParseNumber(text).value_or(Decimal());
}

// The editor's controls filled with the generated header.
NoteHeaderValues headerValues(const QStringList& h, const QDate& day)
{
    NoteHeaderValues v;
    v.djbh = h[field::Djbh];
    v.ddh = h[field::Ddh];
    v.khmc = h[field::Khmc];
    v.shr = h[field::Shr];
    v.shdh = h[field::Shdh];
    v.shdz = h[field::Shdz];
    v.jsr = h[field::Jsr];
    v.cydw = h[field::Cydw];
    v.cyr = h[field::Cyr];
    v.cydh = h[field::Cydh];
    v.ydhm = h[field::Ydhm];
    v.ysfy = amountOf(h[field::Ysfy]);
    v.djje = amountOf(h[field::Djje]);
    v.yisje = amountOf(h[field::Yisje]);
    v.yhje = amountOf(h[field::Yhje]);
    // The editor shows the receivable as the amount less the discount.
    v.yinsje = (v.djje - v.yhje).rescaled(kAmountDecimals);
    v.fphm = h[field::Fphm];
    v.bz = h[field::Bz];
    v.ywrq = day;
    v.czy = h[field::Czy];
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
    h.djbh = number;
    return withLines({zn::client::ChangedNoteHeaderSql(QLatin1String(NoteTables::kHeader), h,
                                                       kAmountDecimals, lsh, std::nullopt),
                      zn::client::NoteLinesDeleteSql(QLatin1String(NoteTables::kLines), lsh)},
                     note, lsh);
}

QStringList openSql(const QString& lsh)
{
    return {headerModelSelect() + QStringLiteral(" from ") +
            QLatin1String(NoteTables::kHeaderView) + QStringLiteral(" where lsh = ") +
            zn::sql::Quoted(lsh)};
}

QStringList withNumbers(QStringList statements, const QString& lsh, const QString& number)
{
    for (QString& s : statements)
        s.replace(QLatin1String(zn::client::kNumberPlaceholder), number)
            .replace(QLatin1String(zn::client::kSerialPlaceholder), lsh);
    return statements;
}

}  // namespace zn::load
