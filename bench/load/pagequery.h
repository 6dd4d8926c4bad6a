#pragma once

#include <QString>
#include <QStringList>
#include <random>

#include "platform/dataset/memdataset.h"
#include "platform/rpc/wirevalue.h"
#include "shared/tcols_vk.h"

namespace zn::load {

// The delivery-note list's columns and sort before the user changes anything.
const TCols_vk& noteColumns();
// Its condition as it opens: "单据状态" ticked with "未作废".
QString defaultListCondition();
// "select " and every column of the header model, as the list and the editor query the view.
QString headerModelSelect();

// The delivery-note list's first load as the client sends it in one call: the count of the
// valid notes, then a page of them in the list's default order.
class PageQuery {
public:
    static constexpr int kRowsPerPage = 50;
    // A user paging around stays near the start.
    static constexpr int kPagesVisited = 20;

    // Built by the list's own code; the condition is the list's as it opens unless given.
    static QString countSql(const QString& condition = defaultListCondition());
    static QString pageSql(int page, const QString& condition = defaultListCondition());
    static QStringList statements(int page, const QString& condition = defaultListCondition())
    {
        return {countSql(condition), pageSql(page, condition)};
    }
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
