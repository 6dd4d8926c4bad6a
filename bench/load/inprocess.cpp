/*
 * Times the list's count and page statements on connections opened inside this process, with one
 * reader per thread. measureInProcess gives each thread a PageReader and runs one untimed warm-up
 * page on it. The thread's step then opens the count and a picked page, times each alone, both
 * together, and both with their XML built, and checks the results against the expected count. Each
 * thread writes only its own InProcessRun slot, and the slots are merged after the threads finish.
 */
#include "inprocess.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "pagequery.h"
#include "server/tmydataset.h"
#include "timedthreads.h"

using namespace zn::server;

namespace zn::load {

namespace {

using Clock = std::chrono::steady_clock;

// Closes first, so that a dataset opened by an earlier measure can take the new command text.
void open(TMyDataSet& ds, const QString& sql)
{
    ds.Close();
    ds.SetCommandText(sql);
    ds.Open();
}

// One thread's connection and datasets.
class PageReader {
public:
    PageReader(const LoadAccount& account, qint64 count)
        : m_con(account.attach()), m_counted(m_con), m_rows(m_con), m_count(count)
    {
    }

    void measure(InProcessRun& run, int page)
    {
        const auto t0 = Clock::now();
        open(m_counted, PageQuery::countSql());
        const auto t1 = Clock::now();
        open(m_rows, PageQuery::pageSql(page));
        const auto t2 = Clock::now();
        // Building the XML falls between t2 and t3, so only withXml includes it.
        run.xmlBytes += m_counted.GetXmlData().size() + m_rows.GetXmlData().size();
        const auto t3 = Clock::now();
        run.count.add(t1 - t0);
        run.page.add(t2 - t1);
        run.both.add(t2 - t0);
        run.withXml.add(t3 - t0);
        // A wrong count or page adds an error, but its timings have already been recorded.
        if (!PageQuery::checkCount(m_counted.Cds(), m_count).isEmpty() ||
            !PageQuery::checkPage(m_rows.Cds(), m_count, page).isEmpty())
            ++run.errors;
    }

private:
    zn::db::Connection m_con;
    TMyDataSet m_counted;
    TMyDataSet m_rows;
    qint64 m_count;
};

}  // namespace

void InProcessRun::merge(const InProcessRun& other)
{
    both.merge(other.both);
    count.merge(other.count);
    page.merge(other.page);
    withXml.merge(other.withXml);
    errors += other.errors;
    // The threads ran side by side, so the wall time is the longest run, not the sum.
    seconds = std::max(seconds, other.seconds);
    xmlBytes += other.xmlBytes;
}

qint64 countValidNotes(const LoadAccount& account)
{
    zn::db::Connection con = account.attach();
    TMyDataSet counted(con);
    open(counted, PageQuery::countSql());
    return PageQuery::countOf(counted.Cds());
}

InProcessRun measureInProcess(const LoadAccount& account, qint64 count, int threads, int seconds)
{
    std::vector<InProcessRun> runs(static_cast<std::size_t>(threads));
    const double longest = runTimedThreads(threads, seconds, [&](int i) -> TimedStep {
        auto reader = std::make_shared<PageReader>(account, count);
        InProcessRun warmUp;
        // The warm-up goes into a throwaway run, so its first-open cost never reaches the figures.
        reader->measure(warmUp, 1);
        // Each thread's picker gets its own seed, 1 + i.
        auto picker = std::make_shared<PagePicker>(count, unsigned(1 + i));
        InProcessRun& run = runs[std::size_t(i)];
        // The step holds run by reference. This is sound because runs is sized before the threads
        // start and is never resized.
        return [reader, picker, &run] { reader->measure(run, picker->next()); };
    });
    InProcessRun all;
    for (const InProcessRun& r : runs)
        all.merge(r);
    all.seconds = longest;
    return all;
}

}  // namespace zn::load
