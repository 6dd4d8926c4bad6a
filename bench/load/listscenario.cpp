/*
 * Runs a load scenario in which simulated clients open the delivery-note list and page forward
 * while their call times are gathered. First, probe uses a client of its own to find the views to
 * test and the note count of each. Then, for every client count and view, runClients gives each
 * client a ListAction whose tally lives in a shared pointer, so it can be merged after the run.
 * Each action reads the tree, then page 1, 2 and so on up to its last page, and starts over; on
 * every page it checks the count and the row number. The exit code is 1 when any call failed.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <QDate>
#include <stdexcept>
#include <vector>

#include "accountset.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/listquery.h"
#include "client/documents/documentconditions.h"
#include "driver.h"
#include "inprocess.h"
#include "moduleread.h"
#include "pagequery.h"
#include "platform/dataset/memdataset.h"
#include "report.h"
#include "scenario.h"
#include "shared/tcols_vk.h"
#include "steptable.h"
#include "target.h"

namespace zn::load {

namespace {

using zn::client::DocumentConditions;
using zn::data::MemDataSet;

const QString kView = QStringLiteral("shdzbst");
constexpr int kRowsPerPage = PageQuery::kRowsPerPage;
// A user looking for a note pages forward a few times, then opens the list again.
constexpr int kLastPageWalked = 10;

QString treeSql()
{
    // Yields one row with the view's largest and smallest ywrq. probe reads its first column as
    // the newest date.
    return QStringLiteral("select max(ywrq) as maxVar, min(ywrq) as MinVar from ") + kView;
}

QStringList pageStatements(const QString& condition, int page)
{
    return PageQuery::statements(page, condition);
}

// What the list shows: the panel's defaults with the root or one month node selected.
struct ListView {
    QString label;
    QString condition;
    qint64 count = -1;
};

// "单据状态" ticked with "未作废", as a new list starts.
DocumentConditions defaults()
{
    DocumentConditions c;
    c.voided = false;
    return c;
}

ListView monthView(const QDate& month)
{
    DocumentConditions c = defaults();
    c.year = month.year();
    c.month = month.month();
    return {QStringLiteral("month node %1年%2月 selected").arg(month.year()).arg(month.month()),
            zn::client::SqlTiaoJian(c)};
}

qint64 countIn(const MemDataSet& ds)
{
    // -1 marks an empty or fieldless result. It never equals a probed count of zero or more, so
    // readPage reports it.
    return ds.isEmpty() || ds.fieldCount() == 0 ? -1 : ds.value(0, 0).toLongLong();
}

int pagesOf(qint64 count)
{
    // Rounds up: one note past a full page adds a page, and zero notes give zero pages.
    return int((count + kRowsPerPage - 1) / kRowsPerPage);
}

// One client's figures, kept apart from its action so that they outlive the run.
struct ListTally {
    LatencyRecorder tree;
    LatencyRecorder firstPage;
    LatencyRecorder open;
    LatencyRecorder next;
};

// A user who opens the delivery-note list (date tree, then count and first page) and pages
// forward up to page kLastPageWalked, again and again. Each step is one call.
class ListAction : public ClientAction {
public:
    ListAction(ListView view, std::shared_ptr<ListTally> tally)
        : m_view(std::move(view)), m_tally(std::move(tally))
    {
    }

    QString step(LoadClient& client) override
    {
        const int page = m_page;
        const QString problem = page == 0 ? readTree(client) : readPage(client, page);
        const auto took = client.lastCallTime();
        // The first walk opens the server's pooled connections: not counted.
        if (m_counting && problem.isEmpty())
            record(page, took);
        if (page == 0)
            m_treeTime = took;
        // Walks at least page 1, even for an empty view, and never beyond kLastPageWalked. For
        // example, 25 pages give a last page of 10, 3 pages give 3, and 0 pages give 1.
        const int last = std::clamp(pagesOf(m_view.count), 1, kLastPageWalked);
        // Any problem sends the client back to the tree, just as reaching the last page does.
        m_page = !problem.isEmpty() || page >= last ? 0 : page + 1;
        // Counting starts once a walk that got past the tree returns to it. A failed tree read
        // alone keeps the first walk uncounted.
        if (m_page == 0 && page > 0)
            m_counting = true;
        return problem;
    }

private:
    void record(int page, std::chrono::nanoseconds took)
    {
        if (page == 0) {
            m_tally->tree.add(took);
        } else if (page == 1) {
            m_tally->firstPage.add(took);
            // The open time is the preceding tree read plus this page 1 call.
            m_tally->open.add(m_treeTime + took);
        } else {
            m_tally->next.add(took);
        }
    }

    static QString readTree(LoadClient& client)
    {
        const ReadResult r = readSets(client, {treeSql()});
        if (!r.problem.isEmpty())
            return QStringLiteral("tree: ") + r.problem;
        return r.sets.first().rowCount() == 1 ? QString() : QStringLiteral("tree: no row");
    }

    QString readPage(LoadClient& client, int page) const
    {
        const ReadResult r = readSets(client, pageStatements(m_view.condition, page));
        const QString where = QStringLiteral("page %1: ").arg(page);
        if (!r.problem.isEmpty())
            return where + r.problem;
        // sets[0] holds the count statement's result and sets[1] the page rows.
        const qint64 count = countIn(r.sets[0]);
        if (count != m_view.count)
            return where + QStringLiteral("count %1, not %2").arg(count).arg(m_view.count);
        // Gives the rows this page should hold: page 1 expects the smaller of count and
        // kRowsPerPage, the last page expects the remainder, and a page past the end expects 0.
        const qint64 rows =
            std::clamp<qint64>(count - qint64(page - 1) * kRowsPerPage, 0, kRowsPerPage);
        if (r.sets[1].rowCount() != rows)
            return where + QStringLiteral("%1 rows, not %2").arg(r.sets[1].rowCount()).arg(rows);
        return {};
    }

    ListView m_view;
    std::shared_ptr<ListTally> m_tally;
    int m_page = 0;  // 0: the tree next
    std::chrono::nanoseconds m_treeTime{0};
    bool m_counting = false;
};

qint64 probeCount(LoadClient& client, const QString& condition)
{
    // The count comes from the count statement of page 1's pair.
    const ReadResult first = readSets(client, pageStatements(condition, 1));
    if (!first.problem.isEmpty())
        throw std::runtime_error("the first page: " + first.problem.toStdString());
    return countIn(first.sets[0]);
}

// The two views with their counts, from one client of its own. The month is the last whole
// one before the newest note, or the newest note's own when that one holds none.
std::vector<ListView> probe(const Endpoint& endpoint)
{
    LoadClient client;
    if (!client.open(endpoint))
        throw std::runtime_error(client.errorText().toStdString());
    const ReadResult tree = readSets(client, {treeSql()});
    if (!tree.problem.isEmpty())
        throw std::runtime_error("the date tree: " + tree.problem.toStdString());
    const QDate newest =
        tree.sets.first().isEmpty() ? QDate() : tree.sets.first().value(0, 0).toDate();
    if (!newest.isValid())
        throw std::runtime_error("the account set holds no notes; run zelmor-load seed first");

    std::vector<ListView> views{
        {QStringLiteral("default filter (root selected)"), defaultListCondition()}};
    const QDate newestMonth(newest.year(), newest.month(), 1);
    // The previous month is tried first. If it yields no positive count, the newest note's own
    // month replaces it.
    views.push_back(monthView(newestMonth.addMonths(-1)));
    for (ListView& v : views)
        v.count = probeCount(client, v.condition);
    // A count of zero or less also covers the -1 of an unreadable count.
    if (views.back().count <= 0) {
        views.back() = monthView(newestMonth);
        views.back().count = probeCount(client, views.back().condition);
    }
    return views;
}

struct ListSettings {
    std::vector<int> clientCounts;
    int seconds = 10;
    std::optional<LoadAccount> account;  // the database file, when the server runs here
};

class ListScenario : public ReadingScenario {
public:
    QString name() const override { return QStringLiteral("list"); }

    int run(const Options& options) override
    {
        const ListSettings settings = read(options);
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        const std::vector<ListView> views = probe(target.endpoint());
        // Checks the first view, the default filter, against a count taken directly from the
        // database file. This only happens when the server runs here.
        if (settings.account && countValidNotes(*settings.account) != views.front().count)
            throw std::runtime_error("the server counts other notes than the database file");
        std::printf(
            "delivery-note list, pages of %d in the default order (%s), pages 1 to %d; "
            "%d s per line; no target\n",
            kRowsPerPage, qPrintable(zn::client::SortPart(noteColumns())), kLastPageWalked,
            settings.seconds);
        std::printf("tree read: %s\n", qPrintable(treeSql()));
        std::int64_t errors = 0;
        // Measures every view at every client count, in the given order, and sums the errors over
        // all lines.
        for (const int n : settings.clientCounts)
            for (const ListView& v : views)
                errors += measure(target.endpoint(), v, n, settings.seconds);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return errors == 0 ? 0 : 1;
    }

private:
    static ListSettings read(const Options& options)
    {
        ListSettings s;
        s.clientCounts = clientCountsOf(options);
        s.seconds = secondsOf(options);
        s.account = ServerTarget::localAccount(options);
        return s;
    }

    static std::int64_t measure(const Endpoint& endpoint, const ListView& view, int clients,
                                int seconds)
    {
        std::printf("\n%s, %lld notes, %s\n", qPrintable(view.label),
                    static_cast<long long>(view.count), qPrintable(plural(clients, "client")));
        const QStringList first = pageStatements(view.condition, 1);
        std::printf("  [0] %s\n  [1] %s\n", qPrintable(first[0]), qPrintable(first[1]));
        std::vector<std::shared_ptr<ListTally>> tallies;
        // Each ListAction shares its tally with tallies, so the figures outlive the actions once
        // runClients returns.
        const ClientRun run = runClients(endpoint, clients, seconds, [&](int) {
            tallies.push_back(std::make_shared<ListTally>());
            return std::make_unique<ListAction>(view, tallies.back());
        });
        ListTally all;
        for (const auto& t : tallies) {
            all.tree.merge(t->tree);
            all.firstPage.merge(t->firstPage);
            all.open.merge(t->open);
            all.next.merge(t->next);
        }
        printStepHeader();
        printStepLine("open (tree + count/page 1)", all.open);
        printStepLine("  tree read", all.tree);
        printStepLine("  count + page 1", all.firstPage);
        // The label is held in a named QByteArray, so that constData stays valid while the line is
        // printed.
        const QByteArray next = QStringLiteral("next page (2 to %1)").arg(kLastPageWalked).toUtf8();
        printStepLine(next.constData(), all.next);
        printStepLine("every call", run.latency, run.errors);
        printProblems(run.problems);
        return run.errors;
    }
};

}  // namespace

std::unique_ptr<Scenario> makeListScenario()
{
    return std::make_unique<ListScenario>();
}

}  // namespace zn::load
