#include <array>
#include <cstdio>
#include <memory>
#include <QDate>
#include <vector>

#include "documentcalls.h"
#include "driver.h"
#include "editorsql.h"
#include "notegen.h"
#include "platform/dataset/datapacket.h"
#include "report.h"
#include "scenario.h"
#include "shared/remotemethods.h"
#include "target.h"

namespace zn::load {

namespace {

// A note's life in the order a user can go through it; each step is one call.
enum Step : int { Number, Save, Change, Audit, Withdraw, Void, Restore, Delete, kSteps };

// What the report calls a step: its method, and what the call does where one method does two.
QString stepName(Step step)
{
    using namespace zn::remote;
    struct Label {
        const char* method;
        const char* what;
    };
    static constexpr Label kLabels[kSteps] = {
        {smGetNewBianHao::Name, ""},  {smDjbcA::Name, ""},         {smDjbcU::Name, ""},
        {smDjSh::Name, " audit"},     {smDjSh::Name, " withdraw"}, {smDjZfHf::Name, " void"},
        {smDjZfHf::Name, " restore"}, {smDjSc::Name, ""},
    };
    return QLatin1String(kLabels[step].method) + QLatin1String(kLabels[step].what);
}

// One client's figures per step, kept apart from its action so that they outlive the run.
struct StepTally {
    std::array<LatencyRecorder, kSteps> latency;
    std::array<std::int64_t, kSteps> errors{};
};

// The number the server gave the note, from the row it relayed.
QString numberIn(const QString& row)
{
    zn::data::MemDataSet ds;
    if (!zn::data::fromXmlPacket(row, ds) || ds.rowCount() != 1)
        return {};
    const int col = ds.fieldIndex(QStringLiteral("DJBH"));
    return col < 0 ? QString() : ds.value(0, col).toString();
}

// A user who takes each new note through every document method: number shown, saved, changed,
// audited, audit withdrawn, voided, restored, deleted. A failed step starts a new note.
class DocsAction : public ClientAction {
public:
    DocsAction(int lines, std::shared_ptr<StepTally> tally)
        : m_notes(NoteGenerator::contentsOnly(lines)), m_tally(std::move(tally))
    {
    }

    QString step(LoadClient& client) override
    {
        const Step current = m_next;
        const QString problem = call(client, current);
        // The driver's first step is a warm-up it does not count; neither does this.
        if (m_warm) {
            m_tally->latency[current].add(client.lastCallTime());
            m_tally->errors[current] += problem.isEmpty() ? 0 : 1;
        }
        m_warm = true;
        m_next = problem.isEmpty() ? Step((current + 1) % kSteps) : Number;
        return problem.isEmpty() ? problem : stepName(current) + QStringLiteral(": ") + problem;
    }

private:
    QString call(LoadClient& client, Step step)
    {
        const QDate today = QDate::currentDate();
        switch (step) {
            case Number:
                return drawNumber(client, m_shownNumber);
            case Save:
                m_note = m_notes.next();
                return saveNew(client, newNoteSql(m_note, today), m_saved);
            case Change:
                return change(client, today);
            case Audit:
            case Withdraw:
                return audit(client, m_saved.lsh, step == Audit);
            case Void:
            case Restore:
                return setValid(client, m_saved.lsh, step == Restore);
            case Delete:
            case kSteps:
                break;
        }
        return deleteNote(client, m_saved.lsh);
    }

    // The editor sends the number the note has, which another client's save may have made
    // differ from the one shown before saving.
    QString change(LoadClient& client, const QDate& today)
    {
        const QString number = numberIn(m_saved.row);
        if (number.isEmpty())
            return QStringLiteral("the relayed row has no number");
        m_note.header[field::Bz] = QStringLiteral("已改");
        return saveChanged(client, changedNoteSql(m_note, m_saved.lsh, number, today), m_saved.lsh);
    }

    NoteGenerator m_notes;
    std::shared_ptr<StepTally> m_tally;
    Step m_next = Number;
    bool m_warm = false;
    QString m_shownNumber;
    Note m_note;
    SavedNote m_saved;
};

void printSteps(const std::vector<std::shared_ptr<StepTally>>& tallies, double seconds)
{
    for (int s = 0; s < kSteps; ++s) {
        LatencyRecorder latency;
        std::int64_t errors = 0;
        for (const auto& t : tallies) {
            latency.merge(t->latency[std::size_t(s)]);
            errors += t->errors[std::size_t(s)];
        }
        printFigures(summarize(QStringLiteral("  ") + stepName(Step(s)), latency, seconds, errors));
    }
}

class DocsScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("docs"); }
    QString synopsis() const override
    {
        return QStringLiteral(
            "--data-dir DIR [--clients 1,4] [--seconds 20] [--lines 5] [--account load] "
            "[--host H --port P] [--delay MS] [--connect kept|per-call]");
    }
    QStringList optionNames() const override
    {
        return ServerTarget::optionNames()
               << QStringLiteral("clients") << QStringLiteral("seconds") << QStringLiteral("lines");
    }

    int run(const Options& options) override
    {
        const auto clientCounts = options.integers(QStringLiteral("clients"), {1, 4}, 1, 256);
        const int seconds = options.integer(QStringLiteral("seconds"), 20, 1, 3600);
        const int lines = options.integer(QStringLiteral("lines"), 5, 0, 100);
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        std::printf(
            "each note of %d lines: number, save, change, audit, withdraw, void, restore, "
            "delete; %d s per client count\n",
            lines, seconds);
        printFiguresHeader();
        std::int64_t errors = 0;
        for (const int n : clientCounts)
            errors += measure(target, n, seconds, lines);
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return errors == 0 ? 0 : 1;
    }

private:
    static std::int64_t measure(const ServerTarget& target, int clients, int seconds, int lines)
    {
        std::vector<std::shared_ptr<StepTally>> tallies;
        const ClientRun run =
            runClients(target.endpoint(), clients, seconds, [&tallies, lines](int) {
                tallies.push_back(std::make_shared<StepTally>());
                return std::make_unique<DocsAction>(lines, tallies.back());
            });
        printFigures(summarize(
            QStringLiteral("server, ") + plural(clients, "client") + QStringLiteral(", all"),
            run.latency, run.seconds, run.errors));
        printSteps(tallies, run.seconds);
        printProblems(run.problems);
        return run.errors;
    }
};

}  // namespace

std::unique_ptr<Scenario> makeDocsScenario()
{
    return std::make_unique<DocsScenario>();
}

}  // namespace zn::load
