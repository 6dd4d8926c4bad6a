/*
 * Builds the parts of a paged, sortable, searchable list. It turns a page number into a row range
 * and SQL text, keeps a column model's sort settings in step with title clicks and shows them as
 * arrows, formats the page-info line, and turns one search input into a where-clause fragment. The
 * functions keep no state of their own; the sort state lives in the TCols_vk passed in.
 */
#include "client/core/listquery.h"

#include <algorithm>

#include "platform/grid/datagrid.h"
#include "shared/sqltext.h"

namespace zn::client {

namespace {

// Directions are compared without case, so "ASC" from a default table and the "asc" written here
// count as the same.
const QString kAsc = QStringLiteral("asc");
const QString kDesc = QStringLiteral("desc");
const QString kUp = QStringLiteral("↑");
const QString kDown = QStringLiteral("↓");

bool isAsc(const QString& direction)
{
    return direction.compare(kAsc, Qt::CaseInsensitive) == 0;
}

QString flipped(const QString& direction)
{
    return isAsc(direction) ? kDesc : kAsc;
}

bool sameField(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first sort field naming `field`, -1 if none.
qsizetype sortFieldIndex(const TCols_vk& cols, const QString& field)
{
    for (qsizetype i = 0; i < cols.SortFields.size(); ++i) {
        if (sameField(cols.SortFields.at(i), field))
            return i;
    }
    return -1;
}

QString sortItem(const QString& field, const QString& direction)
{
    return field + QLatin1Char(' ') + direction;
}

// The page-info line in pieces: text, number, text, number, ...
QStringList pageInfoParts(const PageState& s)
{
    // The numbers sit at odd indexes, which PageInfoRichText relies on. With 45 records, 20 per
    // page, pageCount 3, page 3 and 5 rows, the joined text is "共45条. 20条/页.共3页第3页.当前页：5条".
    return {QStringLiteral("共"),          QString::number(s.recordCount),
            QStringLiteral("条. "),        QString::number(s.pageSize),
            QStringLiteral("条/页.共"),    QString::number(s.pageCount()),
            QStringLiteral("页第"),        QString::number(s.currentPage),
            QStringLiteral("页.当前页："), QString::number(s.rowsOnPage),
            QStringLiteral("条")};
}

// The engine's parse-failure marker of the old number check; a search for it is refused too.
const zn::data::Decimal kNotANumber = zn::data::Decimal::fromInt(-9987567899LL);

}  // namespace

// ---- page load

std::int64_t FirstRowOfPage(int page, int pageSize)
{
    // Rows are numbered from 1: page 3 at 20 per page covers rows 41 to 60. The 64-bit cast keeps
    // large page numbers from overflowing int.
    return (std::int64_t(page) - 1) * pageSize + 1;
}

std::int64_t LastRowOfPage(int page, int pageSize)
{
    return std::int64_t(page) * pageSize;
}

QString CountSql(const QString& table, const QString& condition)
{
    // The condition follows the table name directly, so it must be empty or a complete clause with
    // its own keyword.
    return QStringLiteral("select count(*) as jls from ") + table + QLatin1Char(' ') + condition;
}

QString PageSql(const TCols_vk& cols, const QString& table, const QString& condition, int page,
                int pageSize)
{
    // Page 2 at 50 per page ends in " rows 51 to 100", always after the order by part.
    return cols.GetSql() + QStringLiteral(" from ") + table + QLatin1Char(' ') + condition +
           QStringLiteral(" order by ") + SortPart(cols) + QStringLiteral(" rows ") +
           QString::number(FirstRowOfPage(page, pageSize)) + QStringLiteral(" to ") +
           QString::number(LastRowOfPage(page, pageSize));
}

QString SortTypeCaption(TSortType type)
{
    return type == MuiltFieldSort ? QStringLiteral("多列排序") : QStringLiteral("单列排序");
}

QString SortPart(const TCols_vk& cols)
{
    // A multi-field setting with no fields falls back to the single field, so the order by part is
    // never empty. A field without a direction gets an empty one through value(): fields {A, B}
    // with values {asc} give "A asc,B ".
    if (cols.SortType != MuiltFieldSort || cols.SortFields.isEmpty())
        return sortItem(cols.SortField, cols.SortValue);
    QStringList items;
    items.reserve(cols.SortFields.size());
    for (qsizetype i = 0; i < cols.SortFields.size(); ++i)
        items << sortItem(cols.SortFields.at(i), cols.SortValues.value(i));
    return items.join(QLatin1Char(','));
}

// ---- pages

int PageCount(int recordCount, int pageSize)
{
    if (recordCount <= 0 || pageSize <= 0)
        return 0;
    // Rounded up: 45 records at 20 per page give 3 pages. The 64-bit sum keeps a recordCount near
    // the int maximum from overflowing.
    return int((std::int64_t(recordCount) + pageSize - 1) / pageSize);
}

int ClampPage(int page, int pageCount)
{
    // Even with no pages the floor is 1, so page 0 becomes 1 and page 9 of 3 becomes 3.
    return std::clamp(page, 1, std::max(1, pageCount));
}

QString PageInfoText(const PageState& state)
{
    return pageInfoParts(state).join(QString());
}

QString PageInfoRichText(const PageState& state)
{
    const QStringList parts = pageInfoParts(state);
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString escaped = parts.at(i).toHtmlEscaped();
        // Every part is escaped first; only the numbers, at odd indexes, are made bold.
        html += i % 2 == 1 ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return html;
}

// ---- sorting

TitleClickOutcome ApplyTitleClick(TCols_vk& cols, const QString& field)
{
    // Single-field: clicking the sorted column flips its direction, and any other column becomes
    // the sort field, ascending. Multi-field: only a column already in the list flips; any other
    // click changes nothing and gives false.
    switch (cols.SortType) {
        case SingleFieldSort:
            if (sameField(cols.SortField, field)) {
                cols.SortValue = flipped(cols.SortValue);
            } else {
                cols.SortField = field;
                cols.SortValue = kAsc;
            }
            return {true, {}};
        case MuiltFieldSort: {
            const qsizetype i = sortFieldIndex(cols, field);
            if (i < 0)
                return {false, {}};
            // A direction list shorter than the field list is grown to match, so the flip never
            // indexes past its end; the new entries are empty and flip to asc.
            if (cols.SortValues.size() <= i)
                cols.SortValues.resize(cols.SortFields.size());
            cols.SortValues[i] = flipped(cols.SortValues.at(i));
            return {true, {}};
        }
    }
    // Reached only for a sort type outside both cases; the caller gets the error text to show.
    return {true, QStringLiteral("出现程序错误，请和厂商联系。错误号：201010091033")};
}

QString SortArrow(const TCols_vk& cols, const QString& field)
{
    // Without this, an empty field would match an empty sort field and get an arrow.
    if (field.isEmpty())
        return {};
    QString direction;
    if (cols.SortType == MuiltFieldSort) {
        const qsizetype i = sortFieldIndex(cols, field);
        if (i < 0)
            return {};
        direction = cols.SortValues.value(i);
    } else {
        if (!sameField(cols.SortField, field))
            return {};
        direction = cols.SortValue;
    }
    // Anything not ascending, an empty direction included, shows the down arrow.
    return isAsc(direction) ? kUp : kDown;
}

QString StripSortArrows(const QString& caption)
{
    QString out = caption;
    out.remove(kUp);
    out.remove(kDown);
    return out;
}

QString CaptionWithSortArrow(const TCols_vk& cols, const QString& field, const QString& caption)
{
    // Old arrows are stripped first, so applying this again to a marked caption never doubles the
    // arrow.
    return StripSortArrows(caption) + SortArrow(cols, field);
}

QStringList CaptionsWithSortArrows(const TCols_vk& cols)
{
    QStringList out;
    out.reserve(cols.ColInfos.size());
    for (const TColInfo_vk& c : cols.ColInfos)
        out << CaptionWithSortArrow(cols, c.DbZdm, c.CxXsm);
    return out;
}

void SetSortArrows(zn::grid::DataGrid& grid, const TCols_vk& cols)
{
    // The arrow is a mark of the title, not part of the caption: an export names the column
    // without it.
    for (const QString& field : grid.columnOrder())
        grid.setColumnTitleMark(field, SortArrow(cols, field));
}

// ---- search

SearchUi SearchUiFor(int columnType)
{
    // The number after each list points into it: 2 is "=" for numbers and dates, 0 is "包含" for
    // text and "=真" for logical columns.
    const QStringList compare = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")};
    switch (columnType) {
        case sjlxZs:
        case sjlxXs:
            return {compare, 2, SearchValueKind::Edit, {}};
        case sjlxRq:
            return {compare, 2, SearchValueKind::Date, QStringLiteral("yyyy-MM-dd")};
        case sjlxRqsj:
            return {compare, 2, SearchValueKind::DateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")};
        case sjlxWb:
            return {{QStringLiteral("包含"), QStringLiteral("不包含"), QStringLiteral("等于"),
                     QStringLiteral("不等于")},
                    0,
                    SearchValueKind::Edit,
                    {}};
        case sjlxLj:
            return {
                {QStringLiteral("=真"), QStringLiteral("=假")}, 0, SearchValueKind::Disabled, {}};
        default:
            // An unknown type gives an empty operator list, which BuildSearchClause reports as the
            // unknown-type message.
            return {};
    }
}

QString UnknownColumnTypeText()
{
    return QStringLiteral("出现未经认证的数据类型，请将此错误报告给我们。编号：200911121618");
}

SearchClause BuildSearchClause(const SearchInput& input, LogicalSearch logical)
{
    SearchClause out;
    const SearchUi ui = SearchUiFor(input.columnType);
    if (ui.operators.isEmpty()) {
        out.message = UnknownColumnTypeText();
        return out;
    }
    // The operator goes into the statement as it stands, so only the offered ones are taken.
    const qsizetype op = ui.operators.indexOf(input.op);
    // An operator that is not offered gives ok false with no message.
    if (op < 0)
        return out;

    const QString head = QLatin1Char(' ') + input.field + QLatin1Char(' ');
    switch (input.columnType) {
        case sjlxZs:
        case sjlxXs: {
            out.trimmedText = input.text.trimmed();
            const std::optional<zn::data::Decimal> number = zn::sql::ParseNumber(out.trimmedText);
            // A failed parse and the marker value are refused alike; the trimmed text stays in the
            // result either way.
            if (!number || *number == kNotANumber) {
                out.message = QStringLiteral("请输入正确的“数字”");
                return out;
            }
            out.clause = head + input.op + QLatin1Char(' ') + zn::sql::DecimalLiteral(*number);
            break;
        }
        case sjlxRq:
            out.clause =
                head + input.op + QLatin1Char(' ') + zn::sql::DateLiteral(input.when.date());
            break;
        case sjlxRqsj:
            out.clause = head + input.op + QLatin1Char(' ') + zn::sql::DateTimeLiteral(input.when);
            break;
        case sjlxWb: {
            static const QStringList kVerbs = {QStringLiteral("like "), QStringLiteral("not like "),
                                               QStringLiteral("= "), QStringLiteral("<> ")};
            // Latin letters match in either case: "led" finds "LED灯泡".
            const QString value = op < 2 ? zn::sql::UpperContainsPattern(input.text)
                                         : zn::sql::UpperQuoted(input.text);
            out.clause = QLatin1Char(' ') + zn::sql::Upper(input.field) + QLatin1Char(' ') +
                         kVerbs.at(op) + value;
            break;
        }
        case sjlxLj: {
            // Operator 0 is "=真". With LogicalSearch::Number the value is 1 or 0; otherwise it is
            // the quoted √ or × mark.
            const bool yes = op == 0;
            const QString value =
                logical == LogicalSearch::Number
                    ? QString(yes ? QLatin1Char('1') : QLatin1Char('0'))
                    : zn::sql::Quoted(yes ? QStringLiteral("√") : QStringLiteral("×"));
            out.clause = input.field + QStringLiteral(" = ") + value;
            break;
        }
        default:
            break;
    }
    // Date, text and logical values are taken without a check, so once the operator is accepted,
    // only a number that fails to parse can stop a clause.
    out.ok = true;
    return out;
}

}  // namespace zn::client
