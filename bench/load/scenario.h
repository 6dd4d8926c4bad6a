#pragma once

#include <memory>
#include <QString>
#include <QStringList>
#include <vector>

#include "options.h"

namespace zn::load {

// One subcommand of zelmor-load: seeding data or a measured load of one kind.
class Scenario {
public:
    virtual ~Scenario() = default;
    virtual QString name() const = 0;
    // The options it accepts, for the help text, e.g. "--data-dir DIR [--seconds 10]".
    virtual QString synopsis() const = 0;
    virtual QStringList optionNames() const = 0;
    // Whether it opens windows, and so needs a QApplication instead of a QCoreApplication.
    virtual bool needsWidgets() const { return false; }
    // The process's exit code. May throw UsageError and std::runtime_error.
    virtual int run(const Options& options) = 0;
};

// Simulated clients reading from a seeded account set: each client count of --clients in turn,
// --seconds each.
class ReadingScenario : public Scenario {
public:
    QString synopsis() const override;
    QStringList optionNames() const override;

protected:
    static std::vector<int> clientCountsOf(const Options& options);
    static int secondsOf(const Options& options);
};

std::unique_ptr<Scenario> makeSeedScenario();
std::unique_ptr<Scenario> makePageScenario();
std::unique_ptr<Scenario> makeSaveScenario();
std::unique_ptr<Scenario> makeDocsScenario();
std::unique_ptr<Scenario> makeSyncScenario();
std::unique_ptr<Scenario> makeBasicDataScenario();
std::unique_ptr<Scenario> makePricesScenario();
std::unique_ptr<Scenario> makeListScenario();
std::unique_ptr<Scenario> makeStatsScenario();
std::unique_ptr<Scenario> makeCrowdScenario();
std::unique_ptr<Scenario> makeBackupScenario();

std::vector<std::unique_ptr<Scenario>> allScenarios();

// args: the command line without the program name.
int runLoadTool(const QStringList& args);

}  // namespace zn::load
