/*
 * Runs the backup load scenario. It times a plain copy of the account set's database, measures
 * client save latency with no backup, then measures it again while a second thread runs
 * AccountSetBackup::Make back to back. backUpOnce turns the progress texts of one backup into
 * timed stages, and report() prints every run and checks the first one against the copy time and
 * the latency against the baseline. The two targets are only printed; the exit code is 0 only when
 * at least one backup ran, every backup succeeded and no client save failed.
 */
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <thread>
#include <vector>

#include "driver.h"
#include "report.h"
#include "scenario.h"
#include "server/accountsetbackup.h"
#include "target.h"

namespace zn::load {

namespace {

using zn::server::AccountSetBackup;
using zn::server::BackupControl;
using zn::server::BackupOutcome;

struct BackupRun {
    BackupOutcome outcome;
    // Wall time of the whole Make call.
    double totalMs = 0;
    double checkMs = 0;  // from the first stage that verifies to the end
    QStringList stages;  // "stage: ms"
};

// One backup through the running service, with the time of each stage it reports.
BackupRun backUpOnce(AccountSetBackup& backup, const QString& folder, const QString& target)
{
    BackupRun run;
    QElapsedTimer clock;
    clock.start();
    QString stage;
    qint64 stageStart = 0;
    // -1 means no verifying stage has been seen yet.
    qint64 checkStart = -1;
    // Closes the current stage and appends its duration; before the first progress text there is
    // nothing to close.
    const auto endStage = [&](qint64 now) {
        if (!stage.isEmpty())
            run.stages << QStringLiteral("%1 %2 ms").arg(stage).arg(now - stageStart);
    };
    BackupControl control;
    control.progress = [&](const QString& text) {
        // The copy reports its percentage as it goes; that is one stage.
        static const QRegularExpression percent(QStringLiteral("\\s*\\d+%$"));
        const QString next = QString(text).remove(percent);
        if (next == stage)
            return;
        const qint64 now = clock.elapsed();
        endStage(now);
        stage = next;
        stageStart = now;
        // Only the first stage whose text contains the check word sets checkStart; later ones
        // leave it.
        if (checkStart < 0 && next.contains(QStringLiteral("校验")))
            checkStart = now;
    };
    run.outcome = backup.Make(folder, target, control);
    const qint64 end = clock.elapsed();
    // The last reported stage is closed at the end of Make.
    endStage(end);
    run.totalMs = double(end);
    run.checkMs = checkStart < 0 ? 0 : double(end - checkStart);
    return run;
}

// A copy of the file as an administrator would make one, on the disk when it ends.
double plainCopyMs(const QString& database, const QString& copy)
{
    // Removes any leftover copy, because QFile::copy does not overwrite an existing file.
    QFile::remove(copy);
    QElapsedTimer clock;
    clock.start();
    QFile written(copy);
    // fsync makes the time include writing the copy to disk.
    if (!QFile::copy(database, copy) || !written.open(QIODevice::ReadWrite) ||
        ::fsync(written.handle()) != 0)
        throw std::runtime_error("cannot copy " + database.toStdString());
    written.close();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QFile::remove(copy);
    return ms;
}

class BackupScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("backup"); }
    QString synopsis() const override
    {
        return QStringLiteral(
            "--data-dir DIR [--clients 4] [--seconds 20] [--lines 5] "
            "[--account load]");
    }
    QStringList optionNames() const override
    {
        return {QStringLiteral("data-dir"), QStringLiteral("account"), QStringLiteral("clients"),
                QStringLiteral("seconds"), QStringLiteral("lines")};
    }

    int run(const Options& options) override
    {
        const int clients = options.integer(QStringLiteral("clients"), 4, 1, 256);
        const int seconds = options.integer(QStringLiteral("seconds"), 20, 1, 3600);
        const int lines = options.integer(QStringLiteral("lines"), 5, 0, 100);
        // With no local account the backup cannot run in this process, so this is a usage error.
        const std::optional<LoadAccount> account = ServerTarget::localAccount(options);
        if (!account)
            throw UsageError(QStringLiteral("backup runs the server in this process"));
        std::printf("load average at start: %s\n", qPrintable(loadAverage()));
        const ServerTarget target(options);
        const zn::server::TServerPaths paths(options.requiredText(QStringLiteral("data-dir")));
        const QString database = account->databasePath();
        const QString scratch = QDir(paths.DataDir).filePath(QStringLiteral("bench-backup"));
        QDir().mkpath(scratch);
        const QString copy = QDir(scratch).filePath(QStringLiteral("plain-copy.mdb"));
        const QString file = QDir(scratch).filePath(QStringLiteral("bench.VkBak"));

        std::printf("database %s: %.1f MiB\n", qPrintable(database),
                    double(QFileInfo(database).size()) / (1024 * 1024));
        // Timed before any client starts, so the copy does not compete with saves.
        const double copyMs = plainCopyMs(database, copy);
        std::printf("plain copy of the file: %.0f ms\n", copyMs);

        printFiguresHeader();
        // Every client gets the same save action with lines lines per note; the client index is
        // ignored.
        const auto save = [lines](int) { return makeSaveAction(lines); };
        // Baseline: the same clients and duration with no backup running.
        const ClientRun quiet = runClients(target.endpoint(), clients, seconds, save);
        const Figures without =
            summarize(plural(clients, "client") + QStringLiteral(" saving, no backup"),
                      quiet.latency, quiet.seconds, quiet.errors);
        printFigures(without);

        // Backups one after another for as long as the clients save, so that every save of the
        // run falls within a backup.
        const zn::server::TServiceSecrets secrets = zn::server::ReadServiceSecrets(paths.IniFile);
        // The backup connects with the database user and password read from the service's ini
        // file.
        zn::db::ConnectionSettings owner;
        owner.user = secrets.DbUser;
        owner.password = secrets.DbPassword;
        AccountSetBackup backup(paths, owner, target.container()->Host());
        std::atomic<bool> saving{true};
        std::vector<BackupRun> runs;
        // Backups run one after another until saving is cleared; runs is written only by this
        // thread until the join.
        std::thread backups([&] {
            while (saving.load())
                runs.push_back(backUpOnce(backup, account->folder(), file));
        });
        const ClientRun busy = runClients(target.endpoint(), clients, seconds, save);
        saving = false;
        // The join waits for the backup in progress, so the last backup may end after the clients
        // stop.
        backups.join();
        const Figures during =
            summarize(plural(clients, "client") + QStringLiteral(" saving, backups running"),
                      busy.latency, busy.seconds, busy.errors);
        printFigures(during);
        printProblems(quiet.problems + busy.problems);
        QFile::remove(file);
        QDir(scratch).removeRecursively();
        // && binds tighter than ?:, so 0 needs both report() true and zero client errors.
        return report(runs, copyMs, without, during) && quiet.errors + busy.errors == 0 ? 0 : 1;
    }

private:
    static bool report(const std::vector<BackupRun>& runs, double copyMs, const Figures& without,
                       const Figures& during)
    {
        bool ok = !runs.empty();
        for (const BackupRun& r : runs) {
            std::printf("backup: %s, %.0f ms (check %.0f ms), %lld notes, %.1f MiB\n",
                        r.outcome.ok ? "good" : qPrintable(r.outcome.message), r.totalMs, r.checkMs,
                        static_cast<long long>(r.outcome.notes),
                        double(r.outcome.size) / (1024 * 1024));
            for (const QString& stage : r.stages)
                std::printf("    %s\n", qPrintable(stage));
            ok = ok && r.outcome.ok;
        }
        // No backup ran, so there is no first run to check.
        if (runs.empty())
            return false;
        const BackupRun& first = runs.front();
        // With a 400 ms copy and a 300 ms check, the first backup may take up to 1100 ms.
        const double limit = 2 * copyMs + first.checkMs;
        std::printf("  target (backup <= 2 x plain copy + check): %.0f ms <= %.0f ms: %s\n",
                    first.totalMs, limit, first.totalMs <= limit ? "ok" : "NOT MET");
        // Save p99 during backups may be at most twice the p99 without them.
        std::printf("  target (save p99 during backups <= 2 x without): %.2f ms <= %.2f ms: %s\n",
                    during.p99, 2 * without.p99, during.p99 <= 2 * without.p99 ? "ok" : "NOT MET");
        std::printf("load average at end: %s\n", qPrintable(loadAverage()));
        return ok;
    }
};

}  // namespace

std::unique_ptr<Scenario> makeBackupScenario()
{
    return std::make_unique<BackupScenario>();
}

}  // namespace zn::load
