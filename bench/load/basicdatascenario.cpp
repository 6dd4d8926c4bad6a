/*
 * Measures how fast the server answers a user browsing the product list: a category tree read,
 * then a record count and a page of products, then further pages. run() seeds a local account set
 * when needed and probes the tree once to pick the views (all products, one branch, the system
 * category) and their record counts. Then, for each client count and view, it starts that many
 * BrowseAction clients for the given seconds. Each action writes into its own BrowseTally, which
 * measure() merges and prints against a 50 ms median target; any failed call makes run() return 1.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <QHash>
#include <stdexcept>
#include <vector>

#include "accountset.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/listquery.h"
#include "driver.h"
#include "moduleread.h"
#include "platform/dataset/memdataset.h"
#include "producttree.h"
#include "report.h"
#include "scenario.h"
#include "shared/sqltext.h"
#include "shared/tcols_vk.h"
#include "target.h"

namespace zn::load {

namespace {

using zn::data::MemDataSet;

// Its own account set: the scenario replaces every product of the one it measures.
const QString kAccountFolder = QStringLiteral("basicdata");
// The product table that both the count statement and the page statement read.
const QString kTable = QStringLiteral("spzl");
// The list's default page size.
constexpr int kRowsPerPage = 50;
// A user looking for a product pages forward a few times, then picks another category.
constexpr int kLastPageWalked = 10;
// The median, in milliseconds, that verdict() asks of opening the list and of paging on.
constexpr double kTargetMs = 50;

// One statement for the whole tree; CategoryTree places rows in the order it returns them, so a
// child that comes before its parent lands at the top. Both the probe and every client's tree step
// use it.
QString treeSql()
{
    return QStringLiteral("select lbbh, lbmc, flbh from spfl order by cc asc");
}

// The product list's columns and sort before the user changes anything.
const TCols_vk& productColumns()
{
    // Built once on first use and then shared; the client code's SangPinLbzdSetPro fills it, so
    // the page statement uses those same columns and that sort.
    static const TCols_vk cols = [] {
        TCols_vk c;
        zn::client::SangPinLbzdSetPro(c);
        return c;
    }();
    return cols;
}

// The two statements one list page takes, in the order their results are read: [0] the record
// count, [1] the rows of the given page, where page 1 is the first.
QStringList pageStatements(const QString& condition, int page)
{
    return {zn::client::CountSql(kTable, condition),
            zn::client::PageSql(productColumns(), kTable, condition, page, kRowsPerPage)};
}

// What the list shows: all products, or a category with its subcategories.
struct ListView {
    QString label;
    QString condition;  // the list's filter, with its "where"; empty for all
    // Stays -1 until probe() fills it from the server; pagesOf(-1) gives 0 pages.
    qint64 count = -1;
};

// The first field of the first row, or -1 when the set has no rows or no fields.
qint64 countIn(const MemDataSet& ds)
{
    return ds.isEmpty() || ds.fieldCount() == 0 ? -1 : ds.value(0, 0).toLongLong();
}

// Ceiling division: 120 records give (120 + 49) / 50 = 3 pages, and 0 records give 0.
int pagesOf(qint64 count)
{
    return int((count + kRowsPerPage - 1) / kRowsPerPage);
}

// The tree as the list builds it from the read: a row goes under its parent when that was
// placed before it, else at the top.
class CategoryTree {
public:
    // Columns are looked up by name; if any of the three is missing, the tree stays empty, size()
    // is 0 and viewsOf() yields only the all-products view.
    explicit CategoryTree(const MemDataSet& rows)
    {
        const int code = rows.fieldIndex(QStringLiteral("LBBH"));
        const int name = rows.fieldIndex(QStringLiteral("LBMC"));
        const int parent = rows.fieldIndex(QStringLiteral("FLBH"));
        if (code < 0 || name < 0 || parent < 0)
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString c = rows.value(r, code).toString();
            const QString p = rows.value(r, parent).toString();
            (m_names.contains(p) ? m_children[p] : m_top).append(c);
            // A repeated code overwrites its name but is appended again under its parent, so
            // size() counts distinct codes only.
            m_names.insert(c, rows.value(r, name).toString());
        }
    }

    int size() const { return int(m_names.size()); }
    const QStringList& top() const { return m_top; }
    QStringList children(const QString& code) const { return m_children.value(code); }
    QString name(const QString& code) const { return m_names.value(code); }
    // The category and all below it, parents before children.
    QStringList subtree(const QString& code) const
    {
        // Depth first: with B and C under A and D under B, subtree(A) is A, B, D, C.
        QStringList out{code};
        for (const QString& c : children(code))
            out += subtree(c);
        return out;
    }

private:
    QHash<QString, QString> m_names;
    QHash<QString, QStringList> m_children;
    QStringList m_top;
};

// "包含子分类" ticked: the category's whole subtree.
ListView categoryView(const CategoryTree& tree, const QString& code)
{
    // The filter names every code of the subtree one by one, so its length grows with the subtree;
    // shortened() trims it when printed.
    const QStringList codes = tree.subtree(code);
    return {
        QStringLiteral("%1 with subcategories (%2 codes)").arg(tree.name(code)).arg(codes.size()),
        QStringLiteral("where lbbh in (") + zn::sql::QuotedList(codes) + QLatin1Char(')')};
}

// All products; the first top-level category below the system one; the system one, which holds
// every category.
std::vector<ListView> viewsOf(const CategoryTree& tree)
{
    // The all-products view always comes first and exists even for an empty tree; its empty
    // condition leaves the statements unfiltered.
    std::vector<ListView> views{{QStringLiteral("all products (root selected)"), {}}};
    if (tree.top().isEmpty())
        return views;
    // The first code placed at the top is taken as the system category.
    const QString system = tree.top().first();
    const QStringList below = tree.children(system);
    // The first child of the system category that has children of its own, so this view covers
    // more than one code; if no child has any, only the system view is added.
    const auto branch = std::find_if(below.begin(), below.end(),
                                     [&](const QString& c) { return !tree.children(c).isEmpty(); });
    if (branch != below.end())
        views.push_back(categoryView(tree, *branch));
    // Added last: its subtree holds every category, so its filter is the longest.
    views.push_back(categoryView(tree, system));
    return views;
}

// One client's figures, kept apart from its action so that they outlive the run.
struct BrowseTally {
    LatencyRecorder tree;
    LatencyRecorder firstPage;
    // The tree time plus the first-page time of the same round: the wait before the first page
    // shows.
    LatencyRecorder open;
    LatencyRecorder next;
};

// A user who opens the product list (tree, then count and first page) and pages forward up to
// page kLastPageWalked, again and again. Each step is one call.
class BrowseAction : public ClientAction {
public:
    BrowseAction(ListView view, std::shared_ptr<BrowseTally> tally)
        : m_view(std::move(view)), m_tally(std::move(tally))
    {
    }

    // Takes the step m_page names, times it by the client's last call, then advances. With 120
    // records, last is 3, so the steps go tree, 1, 2, 3, tree. With 20000 records, the 400 pages
    // are cut to kLastPageWalked. With 0 records, last is clamped to 1, so page 1 still runs.
    QString step(LoadClient& client) override
    {
        const int page = m_page;
        const QString problem = page == 0 ? readTree(client) : readPage(client, page);
        const auto took = client.lastCallTime();
        // The first round opens the server's pooled connections: not counted.
        if (m_counting && problem.isEmpty())
            record(page, took);
        // Kept even when the step is not counted; a failed tree read sends m_page back to 0, so
        // page 1 always pairs with a successful tree read of its own round.
        if (page == 0)
            m_treeTime = took;
        const int last = std::clamp(pagesOf(m_view.count), 1, kLastPageWalked);
        // Any problem restarts the round from the tree.
        m_page = !problem.isEmpty() || page >= last ? 0 : page + 1;
        // Counting begins once the first round ends, also when it ends on a failed page.
        if (m_page == 0 && page > 0)
            m_counting = true;
        return problem;
    }

private:
    // Page 1 also adds to open, using the tree time of its round.
    void record(int page, std::chrono::nanoseconds took)
    {
        if (page == 0) {
            m_tally->tree.add(took);
        } else if (page == 1) {
            m_tally->firstPage.add(took);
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
        // An empty tree result counts as a failure of this step.
        return r.sets.first().isEmpty() ? QStringLiteral("tree: no categories") : QString();
    }

    // Checks that the count still equals the probed one and that the page holds as many rows as
    // that count leaves for it.
    QString readPage(LoadClient& client, int page) const
    {
        const ReadResult r = readSets(client, pageStatements(m_view.condition, page));
        const QString where = QStringLiteral("page %1: ").arg(page);
        if (!r.problem.isEmpty())
            return where + r.problem;
        const qint64 count = countIn(r.sets[0]);
        if (count != m_view.count)
            return where + QStringLiteral("count %1, not %2").arg(count).arg(m_view.count);
        // Rows due on this page: a count of 120 gives 120 - 100 = 20 on page 3; page 4 would give
        // -30, clamped to 0; page 1 of a large list gives 50.
        const qint64 rows =
            std::clamp<qint64>(count - qint64(page - 1) * kRowsPerPage, 0, kRowsPerPage);
        if (r.sets[1].rowCount() != rows)
            return where + QStringLiteral("%1 rows, not %2").arg(r.sets[1].rowCount()).arg(rows);
        return {};
    }

    ListView m_view;
    std::shared_ptr<BrowseTally> m_tally;
    int m_page = 0;  // 0: the tree next
    std::chrono::nanoseconds m_treeTime{0};
    // False during the first round, whose times record() skips.
    bool m_counting = false;
};

// The tree and the record count of each view, from one client of its own.
std::vector<ListView> probe(const Endpoint& endpoint, int& categories)
{
    // Any failure here throws, ending run() before any client starts; categories comes back
    // through the reference as a second result.
    LoadClient client;
    if (!client.open(endpoint))
        throw std::runtime_error(client.errorText().toStdString());
    const ReadResult tree = readSets(client, {treeSql()});
    if (!tree.problem.isEmpty())
        throw std::runtime_error("the category tree: " + tree.problem.toStdString());
    const CategoryTree built(tree.sets.first());
    categories = built.size();
    std::vector<ListView> views = viewsOf(built);
    for (ListView& v : views) {
        // Only the count from page 1 is kept; every BrowseAction checks each page against it.
        const ReadResult first = readSets(client, pageStatements(v.condition, 1));
        if (!first.problem.isEmpty())
            throw std::runtime_error("the first page: " + first.problem.toStdString());
        v.count = countIn(first.sets[0]);
    }
    return views;
}

QString shortened(const QString& sql)
{
    constexpr int kShown = 150;
    // Statements of up to 150 characters print whole; longer ones show their first 150 and their
    // full length.
    return sql.size() <= kShown
               ? sql
               : sql.left(kShown) + QStringLiteral(" ... (%1 characters)").arg(sql.size());
}

void printHeader()
{
    std::printf("  %-30s %8s %8s %8s %8s %8s %7s\n", "", "calls", "p50 ms", "p90 ms", "p99 ms",
                "max ms", "errors");
}

void printLine(const char* label, const LatencyRecorder& latency, std::int64_t errors = 0)
{
    std::printf("  %-30s %8lld %8.2f %8.2f %8.2f %8.2f %7lld\n", label,
                static_cast<long long>(latency.count()), latency.percentileMs(50),
                latency.percentileMs(90), latency.percentileMs(99), latency.maxMs(),
                static_cast<long long>(errors));
    // Flushed so that each line shows while the next measurement is still running.
    std::fflush(stdout);
}

const char* verdict(const LatencyRecorder& latency)
{
    // A line with no calls at all also reads as not met.
    return latency.count() > 0 && latency.percentileMs(50) < kTargetMs ? "ok" : "NOT MET";
}

struct BasicDataSettings {
    std::vector<int> clientCounts;
    int seconds = 10;
    int products = 20000;
};

class BasicDataScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("basicdata"); }
    QString synopsis() const override
    {
        return QStringLiteral(
            "--data-dir DIR [--products 20000] [--clients 1] [--seconds 10] "
            "[--account basicdata] [--host H --port P] [--delay MS] [--connect kept|per-call]");
    }
    QStringList optionNames() const override
    {
        return ServerTarget::optionNames()
               << QStringLiteral("products") << QStringLiteral("clients")
               << QStringLiteral("seconds");
    }

    int run(const Options& given) override
    {
        // All later reads use the rebuilt options, so the account default applies both to
        // preparing the data and to the target.
        const Options options = withOwnAccount(given);
        const BasicDataSettings settings = read(options);
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        // A remote server's data is measured as it is; only a local account set is seeded.
        if (!ServerTarget::isRemote(options))
            prepare(options, settings.products);
        const ServerTarget target(options);
        int categories = 0;
        // Throws on failure, before any measuring starts.
        const std::vector<ListView> views = probe(target.endpoint(), categories);
        std::printf(
            "%d categories; list pages of %d in the default order (%s), pages 1 to %d; "
            "%d s per line; target p50 < %.0f ms\n",
            categories, kRowsPerPage, qPrintable(zn::client::SortPart(productColumns())),
            kLastPageWalked, settings.seconds, kTargetMs);
        std::printf("tree read: %s\n", qPrintable(treeSql()));
        std::int64_t errors = 0;
        // Every client count runs every view, each for settings.seconds: two client counts and
        // three views make six runs.
        for (const int n : settings.clientCounts)
            for (const ListView& v : views)
                errors += measure(target.endpoint(), v, n, settings.seconds);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        // Exit status 1 when any call of any run failed.
        return errors == 0 ? 0 : 1;
    }

private:
    // The same options with --account defaulting to this scenario's own account set.
    Options withOwnAccount(const Options& options) const
    {
        // Only options listed by optionNames() carry over, rebuilt as "--name value" pairs and
        // parsed again.
        QStringList args;
        for (const QString& n : optionNames())
            if (options.has(n))
                args << QStringLiteral("--") + n << options.text(n);
        // Added only when absent, so a given --account still wins.
        if (!options.has(QStringLiteral("account")))
            args << QStringLiteral("--account") << kAccountFolder;
        return Options(args, optionNames());
    }

    static BasicDataSettings read(const Options& options)
    {
        BasicDataSettings s;
        // One client when none is given; the bounds 1 and 256 apply to the counts.
        s.clientCounts = options.integers(QStringLiteral("clients"), {1}, 1, 256);
        s.seconds = options.integer(QStringLiteral("seconds"), 10, 1, 3600);
        s.products = options.integer(QStringLiteral("products"), 20000, 1, 5000000);
        // Only a local account set is seeded to the requested count, so --products means nothing
        // against a remote server.
        if (ServerTarget::isRemote(options) && options.has(QStringLiteral("products")))
            throw UsageError(
                QStringLiteral("--products goes with --data-dir: a running server's "
                               "account set is measured as it is"));
        return s;
    }

    static void prepare(const Options& options, int products)
    {
        // data-dir is required only here, on the local path.
        const LoadAccount account(options.requiredText(QStringLiteral("data-dir")),
                                  options.text(QStringLiteral("account")));
        account.ensure();
        // Seeding is skipped when the account already holds that many products, so repeated runs
        // reuse the database.
        if (ProductTree::isSeeded(account, products)) {
            std::printf("%s holds the %d products already\n", qPrintable(account.databasePath()),
                        products);
            return;
        }
        std::printf("Seeding %d products in %d categories into %s\n", products,
                    ProductTree::kCategories, qPrintable(account.databasePath()));
        ProductTree::seed(account, products);
    }

    // Runs the clients for one view, prints its first statements, then merges and prints the
    // figures; returns the run's error count.
    static std::int64_t measure(const Endpoint& endpoint, const ListView& view, int clients,
                                int seconds)
    {
        std::printf("\n%s, %lld products, %s\n", qPrintable(view.label),
                    static_cast<long long>(view.count), qPrintable(plural(clients, "client")));
        const QStringList first = pageStatements(view.condition, 1);
        std::printf("  [0] %s\n  [1] %s\n", qPrintable(shortened(first[0])),
                    qPrintable(shortened(first[1])));
        // One tally per client, made by the factory and shared with its action, so the figures
        // remain after runClients has finished with the actions.
        std::vector<std::shared_ptr<BrowseTally>> tallies;
        const ClientRun run = runClients(endpoint, clients, seconds, [&](int) {
            tallies.push_back(std::make_shared<BrowseTally>());
            return std::make_unique<BrowseAction>(view, tallies.back());
        });
        BrowseTally all;
        for (const auto& t : tallies) {
            all.tree.merge(t->tree);
            all.firstPage.merge(t->firstPage);
            all.open.merge(t->open);
            all.next.merge(t->next);
        }
        printHeader();
        printLine("open (tree + count/page 1)", all.open);
        printLine("  tree read", all.tree);
        printLine("  count + page 1", all.firstPage);
        // Held in a named QByteArray so the pointer passed to printLine stays valid during the
        // call.
        const QByteArray next = QStringLiteral("next page (2 to %1)").arg(kLastPageWalked).toUtf8();
        printLine(next.constData(), all.next);
        printLine("every call", run.latency, run.errors);
        std::printf("  target: open %s, next page %s\n", verdict(all.open), verdict(all.next));
        printProblems(run.problems);
        return run.errors;
    }
};

}  // namespace

std::unique_ptr<Scenario> makeBasicDataScenario()
{
    // The scenario class stays in the anonymous namespace; this factory is how the rest of the
    // program gets it.
    return std::make_unique<BasicDataScenario>();
}

}  // namespace zn::load
