#pragma once

#include <QString>
#include <QStringList>
#include <random>

#include "platform/dataset/memdataset.h"
#include "platform/rpc/wirevalue.h"

namespace zn::load {

// "select " and every column of the delivery-note header model, as the list and the editor
// query the header view.
QString headerModelSelect();

// The delivery-note list's first load as the client sends it in one call: the count of the
// valid notes, then a page of them in the list's default order.
class PageQuery {
public:
    static constexpr int kRowsPerPage = 50;
    // A user paging around stays near the start.
    static constexpr int kPagesVisited = 20;

    static QString countSql();
    static QString pageSql(int page);
    static QStringList statements(int page) { return {countSql(), pageSql(page)}; }
    // How many pages from the first one a user visits in a list of that many notes.
    static int pagesVisited(qint64 notes);

    // Empty when the results are what a list holding count notes gets for page; else what is
    // wrong. count < 0 means not known yet: any count is taken.
    static QString checkCount(const zn::data::MemDataSet& ds, qint64 count);
    static QString checkPage(const zn::data::MemDataSet& ds, qint64 count, int page);
    // The same for the two XML packets of an smGetSj2 reply.
    static QString checkPackets(const zn::rpc::WireValue& jgData, qint64 count, int page);
    // The count the reply reports, or -1.
    static qint64 countOf(const zn::data::MemDataSet& ds);
};

// Pages 1 to kPagesVisited (fewer for a small account set), at random.
class PagePicker {
public:
    PagePicker(qint64 notes, unsigned seed);
    int next() { return m_pages(m_rng); }

private:
    std::mt19937 m_rng;
    std::uniform_int_distribution<int> m_pages;
};

}  // namespace zn::load
