#include "pagequery.h"

#include <algorithm>

#include "platform/dataset/datapacket.h"

namespace zn::load {

namespace {

// The delivery-note header model's columns in their default order.
const char* const kColumns =
    "LSH,DJBH,DDH,KHMC,SHR,SHDH,SHDZ,JSR,CYDW,CYR,CYDH,YDHM,YSFY,DJJE,YISJE,YHJE,FPHM,YWRQ,LRSJ,"
    "CZY,BZ,YX,SH,WLDWLBBH,SHSJ,YGLBBH,YJQ,YINSJE,ysye,YSH";
// The filters ticked when the list opens: valid notes only.
const char* const kCondition = " where  (yx  = 1)";

qint64 rowsOnPage(qint64 count, int page)
{
    const qint64 before = qint64(page - 1) * PageQuery::kRowsPerPage;
    return std::clamp<qint64>(count - before, 0, PageQuery::kRowsPerPage);
}

}  // namespace

QString headerModelSelect()
{
    return QStringLiteral("select ") + QLatin1String(kColumns);
}

QString PageQuery::countSql()
{
    return QStringLiteral("select count(*) as jls from shdzbst ") + QLatin1String(kCondition);
}

QString PageQuery::pageSql(int page)
{
    const int first = (page - 1) * kRowsPerPage + 1;
    const int last = page * kRowsPerPage;
    return headerModelSelect() + QStringLiteral(" from shdzbst ") + QLatin1String(kCondition) +
           QStringLiteral(" order by LSH DESC rows %1 to %2").arg(first).arg(last);
}

qint64 PageQuery::countOf(const zn::data::MemDataSet& ds)
{
    const int col = ds.fieldIndex(QStringLiteral("jls"));
    if (col < 0 || ds.rowCount() != 1)
        return -1;
    return ds.value(0, col).toLongLong();
}

QString PageQuery::checkCount(const zn::data::MemDataSet& ds, qint64 count)
{
    const qint64 got = countOf(ds);
    if (got < 0)
        return QStringLiteral("the count query gave no jls row");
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
    if (!jgData.isArray() || jgData.lowBound() != 0 || jgData.highBound() != 1)
        return QStringLiteral("JgData is not an array 0..1");
    zn::data::MemDataSet counted;
    zn::data::MemDataSet rows;
    QString error;
    if (!zn::data::fromXmlPacket(jgData.at(0).toString(), counted, &error) ||
        !zn::data::fromXmlPacket(jgData.at(1).toString(), rows, &error))
        return QStringLiteral("unreadable packet: ") + error;
    const QString problem = checkCount(counted, count);
    return problem.isEmpty() ? checkPage(rows, count, page) : problem;
}

int PageQuery::pagesVisited(qint64 notes)
{
    const qint64 pages = (notes + kRowsPerPage - 1) / kRowsPerPage;
    return int(std::clamp<qint64>(pages, 1, kPagesVisited));
}

PagePicker::PagePicker(qint64 notes, unsigned seed)
    : m_rng(seed), m_pages(1, PageQuery::pagesVisited(notes))
{
}

}  // namespace zn::load
