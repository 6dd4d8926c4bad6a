/*
 * Holds the shared option handling of the reading scenarios and the dispatch of zelmor-load's
 * command line. runLoadTool builds every scenario and picks the one whose name is the first
 * argument. It then hands that scenario the remaining arguments, parsed against its option names.
 */
#include "scenario.h"

#include <cstdio>
#include <exception>

#include "target.h"

namespace zn::load {

namespace {

void printUsage(const std::vector<std::unique_ptr<Scenario>>& scenarios)
{
    std::fprintf(stderr, "usage:\n");
    for (const auto& s : scenarios)
        std::fprintf(stderr, "  zelmor-load %s %s\n", qPrintable(s->name()),
                     qPrintable(s->synopsis()));
}

}  // namespace

QString ReadingScenario::synopsis() const
{
    return QStringLiteral(
        "--data-dir DIR [--clients 1,4] [--seconds 10] [--account load] [--host H --port P] "
        "[--delay MS] [--connect kept|per-call]");
}

QStringList ReadingScenario::optionNames() const
{
    return ServerTarget::optionNames() << QStringLiteral("clients") << QStringLiteral("seconds");
}

std::vector<int> ReadingScenario::clientCountsOf(const Options& options)
{
    return options.integers(QStringLiteral("clients"), {1, 4}, 1, 256);
}

int ReadingScenario::secondsOf(const Options& options)
{
    return options.integer(QStringLiteral("seconds"), 10, 1, 3600);
}

// The order here is also the order in which the usage text lists the subcommands.
std::vector<std::unique_ptr<Scenario>> allScenarios()
{
    std::vector<std::unique_ptr<Scenario>> list;
    list.push_back(makeSeedScenario());
    list.push_back(makePageScenario());
    list.push_back(makeSaveScenario());
    list.push_back(makeDocsScenario());
    list.push_back(makeSyncScenario());
    list.push_back(makeBasicDataScenario());
    list.push_back(makePricesScenario());
    list.push_back(makeListScenario());
    list.push_back(makeStatsScenario());
    list.push_back(makeCrowdScenario());
    list.push_back(makeBackupScenario());
    return list;
}

int runLoadTool(const QStringList& args)
{
    const auto scenarios = allScenarios();
    for (const auto& s : scenarios) {
        // An empty command line matches no scenario and falls through to the usage text.
        if (args.isEmpty() || args.first() != s->name())
            continue;
        try {
            // Options is built from the arguments after the subcommand name, checked against that
            // scenario's optionNames.
            return s->run(Options(args.mid(1), s->optionNames()));
        } catch (const UsageError& e) {
            std::fprintf(stderr, "zelmor-load %s: %s\n", qPrintable(s->name()), e.what());
            printUsage(scenarios);
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zelmor-load %s: %s\n", qPrintable(s->name()), e.what());
            return 1;
        }
    }
    // No scenario matched the first argument, so the exit code is 2, as for a usage mistake.
    printUsage(scenarios);
    return 2;
}

}  // namespace zn::load
