/*
 * Measures the last-price lookups a note editor makes and checks every answer against a reference
 * read before the load. Answers::read sends one batch of LastPriceSql statements per catalogue
 * product: for anyone, for each customer and for the newcomer. It keeps each reply under a key of
 * product and customer. For each client count, run starts that many PriceActions, which alternate
 * the anyone and customer forms, compare the server's reply with the stored one and add call times
 * to their own PriceTally. measure merges the tallies, prints percentiles per form and judges each
 * form's p50 against kTargetMs; any failed call makes the exit code 1.
 */
#include <cstdio>
#include <memory>
#include <QHash>
#include <random>
#include <stdexcept>
#include <vector>

#include "catalogue.h"
#include "client/documents/notesql.h"
#include "driver.h"
#include "moduleread.h"
#include "platform/dataset/decimal.h"
#include "report.h"
#include "scenario.h"
#include "target.h"

namespace zn::load {

namespace {

using zn::client::LastPriceSql;
using zn::data::MemDataSet;

// Milliseconds that each form's p50 must stay under for verdict to say ok.
constexpr double kTargetMs = 5;
// A customer in no note of the seed: his last price is no row, which the index must find as
// fast as a row.
const QString kNewcomer = QStringLiteral("新客户贸易有限公司");
// One customer question in this many is for the newcomer.
constexpr int kNewcomerEvery = 5;

// The price the reply holds: empty for no row, the decimal's text for one; else a problem.
struct Reply {
    bool hasRow = false;
    QString price;
    QString problem;
};

// More than one row is a problem, and so is a missing Dj column, checked even on an empty set so a
// wrong shape is caught either way. A Decimal is rendered through its own toString, so the
// reference and the run compare the same kind of text.
Reply replyOf(const MemDataSet& rows)
{
    Reply r;
    if (rows.rowCount() > 1) {
        r.problem = QStringLiteral("%1 rows instead of one at most").arg(rows.rowCount());
        return r;
    }
    const int field = rows.fieldIndex(QStringLiteral("Dj"));
    if (field < 0) {
        r.problem = QStringLiteral("no Dj column");
        return r;
    }
    if (rows.isEmpty())
        return r;
    r.hasRow = true;
    const QVariant v = rows.value(0, field);
    r.price = v.metaType() == QMetaType::fromType<zn::data::Decimal>()
                  ? v.value<zn::data::Decimal>().toString()
                  : v.toString();
    return r;
}

// Maps the customer indices of Answers to names: -1 gives a null QString for the anyone form, a
// valid index gives that catalogue customer, and customers().size() or more gives the newcomer.
QString customerOf(int index)
{
    return index < 0 ? QString() : index < customers().size() ? customers()[index] : kNewcomer;
}

// The last prices the account set holds, read once before the run: every product of the
// catalogue for anyone, for each customer of the catalogue and for the newcomer. The questions
// of the run must get the same answers.
class Answers {
public:
    // customer: -1 anyone, 0 .. customers().size() - 1, customers().size() the newcomer.
    static int newcomer() { return int(customers().size()); }

    static Answers read(const Endpoint& endpoint)
    {
        LoadClient client;
        if (!client.open(endpoint))
            throw std::runtime_error(client.errorText().toStdString());
        Answers a;
        const auto& list = products();
        for (int p = 0; p < int(list.size()); ++p) {
            QStringList statements;
            // The statements go in the order c = -1 .. newcomer(), so set c + 1 of the result
            // belongs to customer c; with 10 customers there are 12 sets and the newcomer's is
            // sets[11].
            for (int c = -1; c <= newcomer(); ++c)
                statements << LastPriceSql(list[std::size_t(p)].name, list[std::size_t(p)].spec,
                                           customerOf(c));
            const ReadResult r = readSets(client, statements);
            if (!r.problem.isEmpty())
                throw std::runtime_error("reading the last prices: " + r.problem.toStdString());
            for (int c = -1; c <= newcomer(); ++c) {
                const Reply reply = replyOf(r.sets[c + 1]);
                if (!reply.problem.isEmpty())
                    throw std::runtime_error("reading the last prices: " +
                                             reply.problem.toStdString());
                a.m_prices.insert(key(p, c), reply);
            }
            // The newcomer must have no last price, or the newcomer questions would not measure
            // the no-row case.
            if (a.find(p, newcomer()).hasRow)
                throw std::runtime_error(kNewcomer.toStdString() +
                                         " has bought in this account set");
        }
        return a;
    }

    const Reply& find(int product, int customer) const
    {
        // An unknown key yields the default Reply (no row, empty price), so a question outside
        // what was read expects no row.
        static const Reply none;
        const auto it = m_prices.constFind(key(product, customer));
        return it == m_prices.cend() ? none : *it;
    }

    // How many of the questions of this form have a row.
    int withRow(bool forCustomers) const
    {
        int n = 0;
        // The customer form counts c = 0 .. newcomer() - 1 and leaves the newcomer out, whose
        // questions were checked to have no row; the anyone form counts only c = -1.
        for (int p = 0; p < int(products().size()); ++p)
            for (int c = forCustomers ? 0 : -1; c < (forCustomers ? newcomer() : 0); ++c)
                n += find(p, c).hasRow ? 1 : 0;
        return n;
    }

private:
    // Product in the high 32 bits and customer + 1 in the low ones, so -1 becomes 0; product 3
    // with customer 2 gives 3 << 32 | 3.
    static qint64 key(int product, int customer) { return qint64(product) << 32 | (customer + 1); }

    QHash<qint64, Reply> m_prices;
};

enum Form { Anyone, Customer, Newcomer, kForms };

// One client's figures by form, kept apart from its action so that they outlive the run.
struct PriceTally {
    // Indexed by Form, each recorder holding only the calls of that form.
    LatencyRecorder forms[kForms];
};

// A user choosing products for notes: "上次单价" and "当前客户上次单价" in turn, each one call.
class PriceAction : public ClientAction {
public:
    PriceAction(const Answers& answers, std::shared_ptr<PriceTally> tally, unsigned seed)
        : m_answers(answers), m_tally(std::move(tally)), m_rng(seed)
    {
    }

    QString step(LoadClient& client) override
    {
        const int product = pick(int(products().size()));
        int customer = -1;
        Form form = Anyone;
        // Even steps ask the anyone form and odd steps a customer; about one customer question in
        // kNewcomerEvery goes to the newcomer, the rest to a uniform pick among the catalogue
        // customers.
        if (m_steps % 2 == 1) {
            const bool newcomer = pick(kNewcomerEvery) == 0;
            customer = newcomer ? Answers::newcomer() : pick(Answers::newcomer());
            form = newcomer ? Newcomer : Customer;
        }
        const QString problem = ask(client, product, customer);
        // The first call opens the server's pooled connection: not counted.
        if (m_steps++ > 0)
            m_tally->forms[form].add(client.lastCallTime());
        return problem;
    }

private:
    // size must be positive; the generator's 32-bit output is reduced modulo size.
    int pick(int size) { return int(m_rng() % unsigned(size)); }

    QString ask(LoadClient& client, int product, int customer) const
    {
        const Product& p = products()[std::size_t(product)];
        const QString sql = LastPriceSql(p.name, p.spec, customerOf(customer));
        const ReadResult r = readSets(client, {sql});
        if (!r.problem.isEmpty())
            return r.problem + QStringLiteral(": ") + sql;
        const Reply got = replyOf(r.sets.first());
        const Reply& want = m_answers.find(product, customer);
        if (!got.problem.isEmpty())
            return got.problem + QStringLiteral(": ") + sql;
        // Both presence and price text must match; a mismatch reads like "12.50 instead of no
        // row", followed by the SQL.
        if (got.hasRow != want.hasRow || got.price != want.price)
            return QStringLiteral("%1 instead of %2: %3")
                .arg(got.hasRow ? got.price : QStringLiteral("no row"),
                     want.hasRow ? want.price : QStringLiteral("no row"), sql);
        return {};
    }

    const Answers& m_answers;
    std::shared_ptr<PriceTally> m_tally;
    std::mt19937 m_rng;
    int m_steps = 0;
};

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
    std::fflush(stdout);
}

const char* verdict(const LatencyRecorder& latency)
{
    // A form with no counted calls is NOT MET, so a form that was never asked cannot pass.
    return latency.count() > 0 && latency.percentileMs(50) < kTargetMs ? "ok" : "NOT MET";
}

class PricesScenario : public ReadingScenario {
public:
    QString name() const override { return QStringLiteral("prices"); }

    int run(const Options& options) override
    {
        const std::vector<int> clientCounts = clientCountsOf(options);
        const int seconds = secondsOf(options);
        (void)ServerTarget::localAccount(options);  // throws when it has not been seeded
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        // The reference is read with its own client before any load, so every measured client
        // compares against the same snapshot.
        const Answers answers = Answers::read(target.endpoint());
        const Product& sample = products().front();
        std::printf(
            "%d products, %d customers and a newcomer (1 customer question in %d); last prices "
            "held: %d for anyone, %d by customer; %d s per line; target p50 < %.0f ms\n",
            int(products().size()), Answers::newcomer(), kNewcomerEvery, answers.withRow(false),
            answers.withRow(true), seconds, kTargetMs);
        std::printf("  %s\n  %s\n", qPrintable(LastPriceSql(sample.name, sample.spec, QString())),
                    qPrintable(LastPriceSql(sample.name, sample.spec, customers()[0])));
        std::int64_t errors = 0;
        for (const int n : clientCounts)
            errors += measure(target.endpoint(), answers, n, seconds);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return errors == 0 ? 0 : 1;
    }

private:
    static std::int64_t measure(const Endpoint& endpoint, const Answers& answers, int clients,
                                int seconds)
    {
        std::printf("\n%s\n", qPrintable(plural(clients, "client")));
        std::vector<std::shared_ptr<PriceTally>> tallies;
        // Each action shares its tally with tallies, so the figures outlive the action; the seed
        // 2000 + i gives each client its own sequence that repeats from run to run.
        const ClientRun run = runClients(endpoint, clients, seconds, [&](int i) {
            tallies.push_back(std::make_shared<PriceTally>());
            return std::make_unique<PriceAction>(answers, tallies.back(), unsigned(2000 + i));
        });
        PriceTally all;
        for (const auto& t : tallies)
            for (int f = 0; f < kForms; ++f)
                all.forms[f].merge(t->forms[f]);
        // The customer line and its verdict cover both the seed's customers and the newcomer; the
        // two sub-lines show them apart.
        LatencyRecorder customer = all.forms[Customer];
        customer.merge(all.forms[Newcomer]);
        printHeader();
        printLine("last price, anyone", all.forms[Anyone]);
        printLine("last price, this customer", customer);
        printLine("  customers of the seed", all.forms[Customer]);
        printLine("  newcomer, never bought", all.forms[Newcomer]);
        printLine("every call", run.latency, run.errors);
        std::printf("  target: anyone %s, this customer %s\n", verdict(all.forms[Anyone]),
                    verdict(customer));
        printProblems(run.problems);
        return run.errors;
    }
};

}  // namespace

std::unique_ptr<Scenario> makePricesScenario()
{
    return std::make_unique<PricesScenario>();
}

}  // namespace zn::load
