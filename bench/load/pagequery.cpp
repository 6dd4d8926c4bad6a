/*
 * Builds the delivery-note list's count and page SQL with the client's own list code, and checks
 * results against what a list of a known size returns. The columns are built once and kept in a
 * function-local static. The condition defaults to the list's opening one, which leaves out voided
 * notes. PagePicker draws pages evenly from 1 to pagesVisited.
 */
#include "pagequery.h"

#include <algorithm>

#include "client/core/lbzdsetpro.h"
#include "client/core/listquery.h"
#include "client/documents/documentconditions.h"
#include "platform/dataset/datapacket.h"

namespace zn::load {

namespace {

qint64 rowsOnPage(qint64 count, int page)
{
    const qint64 before = qint64(page - 1) * PageQuery::kRowsPerPage;
    // Example: with 120 notes, page 3 has 100 rows before it and holds 20; page 4 would give -30,
    // clamped to 0.
    return std::clamp<qint64>(count - before, 0, PageQuery::kRowsPerPage);
}

}  // namespace

const TCols_vk& noteColumns()
{
    // A static initialised by a lambda is built once, even when several threads call this first.
    static const TCols_vk cols = [] {
        TCols_vk c;
        zn::client::DanJuZbzdSetPro(c);
        return c;
    }();
    return cols;
}

QString defaultListCondition()
{
    zn::client::DocumentConditions c;
    c.voided = false;
    return zn::client::SqlTiaoJian(c);
}

QString headerModelSelect()
{
    return noteColumns().GetSql();
}

QString PageQuery::countSql(const QString& condition)
{
    return zn::client::CountSql(QStringLiteral("shdzbst"), condition);
}

QString PageQuery::pageSql(int page, const QString& condition)
{
    return zn::client::PageSql(noteColumns(), QStringLiteral("shdzbst"), condition, page,
                               kRowsPerPage);
}

qint64 PageQuery::countOf(const zn::data::MemDataSet& ds)
{
    const int col = ds.fieldIndex(QStringLiteral("jls"));
    // Needs a jls column and exactly one row; anything else yields -1, which checkCount reports.
    if (col < 0 || ds.rowCount() != 1)
        return -1;
    return ds.value(0, col).toLongLong();
}

QString PageQuery::checkCount(const zn::data::MemDataSet& ds, qint64 count)
{
    const qint64 got = countOf(ds);
    if (got < 0)
        return QStringLiteral("the count query gave no jls row");
    // A count below zero means any count is accepted.
    if (count >= 0 && got != count)
        return QStringLiteral("count %1 instead of %2").arg(got).arg(count);
    return {};
}

QString PageQuery::checkPage(const zn::data::MemDataSet& ds, qint64 count, int page)
{
    const qint64 want = rowsOnPage(count, page);
    if (ds.rowCount() != want)
        return QStringLiteral("page %1 has %2 rows instead of %3")
            .arg(page)
            .arg(ds.rowCount())
            .arg(want);
    return {};
}

QString PageQuery::checkPackets(const zn::rpc::WireValue& jgData, qint64 count, int page)
{
    // Exactly two packets are required: the count at 0, the page at 1.
    if (!jgData.isArray() || jgData.lowBound() != 0 || jgData.highBound() != 1)
        return QStringLiteral("JgData is not an array 0..1");
    zn::data::MemDataSet counted;
    zn::data::MemDataSet rows;
    QString error;
    // The second packet is read only if the first one parsed, so error describes whichever failed.
    if (!zn::data::fromXmlPacket(jgData.at(0).toString(), counted, &error) ||
        !zn::data::fromXmlPacket(jgData.at(1).toString(), rows, &error))
        return QStringLiteral("unreadable packet: ") + error;
    const QString problem = checkCount(counted, count);
    return problem.isEmpty() ? checkPage(rows, count, page) : problem;
}

int PageQuery::pagesVisited(qint64 notes)
{
    // Rounds up to whole pages: 120 notes make 3 pages, 5000 make 100, clamped to 20, and 0 notes
    // still give page 1.
    const qint64 pages = (notes + kRowsPerPage - 1) / kRowsPerPage;
    return int(std::clamp<qint64>(pages, 1, kPagesVisited));
}

PagePicker::PagePicker(qint64 notes, unsigned seed)
    : m_rng(seed), m_pages(1, PageQuery::pagesVisited(notes))
{
}

}  // namespace zn::load
