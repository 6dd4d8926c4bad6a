/*
 * Turns the document list's left-panel state into SQL where text without touching any widget.
 * SqlTiaoJian appends each non-empty clause in a fixed order: audit, settlement, void state,
 * customer view, handler view, then date.
 */
#include "client/documents/documentconditions.h"

#include "shared/sqltext.h"

namespace zn::client {

namespace {

// Off yields an empty clause, which SqlTiaoJian skips. Name and Category quote their value with
// zn::sql::Quoted. CategoryTree inserts f.set as it stands, so f.set must already be a quoted,
// comma-joined list.
QString ViewClause(const DocumentViewFilter& f, const QString& nameField,
                   const QString& categoryField)
{
    switch (f.by) {
        case DocumentViewFilter::By::Off:
            break;
        case DocumentViewFilter::By::Name:
            return QLatin1Char('(') + nameField + QStringLiteral(" = ") + zn::sql::Quoted(f.name) +
                   QLatin1Char(')');
        case DocumentViewFilter::By::CategoryTree:
            return QLatin1Char('(') + categoryField + QStringLiteral(" in(") + f.set +
                   QStringLiteral("))");
        case DocumentViewFilter::By::Category:
            return QLatin1Char('(') + categoryField + QStringLiteral(" = ") +
                   zn::sql::Quoted(f.code) + QLatin1Char(')');
    }
    return {};
}

// Year 0 means no date filter, and month 0 limits the filter to the whole year. A month node gives
// both the year and the month conditions joined by "and".
QString DateClause(int year, int month)
{
    if (year == 0)
        return {};
    if (month == 0)
        return QStringLiteral("(extract (year from ywrq) = ") + QString::number(year) +
               QLatin1Char(')');
    return QStringLiteral("(extract(year from ywrq) = ") + QString::number(year) +
           QStringLiteral(" and extract(month from ywrq) = ") + QString::number(month) +
           QLatin1Char(')');
}

}  // namespace

QString SqlTiaoJian(const DocumentConditions& c)
{
    QString out;
    const auto add = [&out](const QString& clause) {
        if (!clause.isEmpty())
            out += (out.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + clause;
    };
    // An empty optional adds nothing; a set one picks the comparison. voided true maps to yx = 0,
    // so a voided document is one whose yx is 0.
    if (c.audited)
        add(QStringLiteral(" (coalesce(sh, '') ") +
            (*c.audited ? QStringLiteral(" <> '')") : QStringLiteral(" = '')")));
    if (c.settled)
        add(QStringLiteral(" (yjq ") +
            (*c.settled ? QStringLiteral(" = 1)") : QStringLiteral(" = 0)")));
    if (c.voided)
        add(QStringLiteral(" (yx ") +
            (*c.voided ? QStringLiteral(" = 0)") : QStringLiteral(" = 1)")));
    add(ViewClause(c.customer, QStringLiteral("khmc"), QStringLiteral("wldwlbbh")));
    add(ViewClause(c.handler, QStringLiteral("jsr"), QStringLiteral("yglbbh")));
    add(DateClause(c.year, c.month));
    return out;
}

}  // namespace zn::client
