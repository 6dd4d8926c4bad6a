/*
 * Fills a load account set with generated notes, so that the reading and saving scenarios have
 * data to work on. run makes sure the account exists and counts its notes. If there are enough
 * already, there is nothing to do; if there are too few, the database is recreated and filled from
 * scratch. fillNotes writes notes through a NoteWriter, whose statements are prepared once, and
 * commits every kCommitEvery notes while printing progress every kReportEvery.
 */
#include <chrono>
#include <cstdio>
#include <QDate>

#include "accountset.h"
#include "notegen.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "prepared.h"
#include "scenario.h"

namespace zn::load {

namespace {

// For 5000 notes, commits happen after notes 2000, 4000 and 5000. There is only one progress line,
// at 5000, because the last note always reports.
constexpr int kCommitEvery = 2000;
constexpr int kReportEvery = 10000;

// The statements that write one note, prepared once.
class NoteWriter {
public:
    explicit NoteWriter(zn::db::Transaction& tra)
        : m_header(tra, headerInsertSql()),
          m_line(tra, lineInsertSql()),
          m_audit(tra, QStringLiteral("update shdzb set sh = ?, shsj = ?, ysh = 1 where lsh = ?")),
          m_void(tra, QStringLiteral("update shdzb set yx = 0 where lsh = ?"))
    {
    }

    // The header goes first, then its lines. The audit and void updates run only for notes
    // generated as audited or voided, and both key on the note's lsh.
    void write(zn::db::Transaction& tra, const Note& note)
    {
        m_header.execute(tra, note.header);
        for (const QStringList& line : note.lines)
            m_line.execute(tra, line);
        if (note.audited)
            m_audit.execute(tra, {operatorName(), note.auditTime, note.lsh});
        if (note.voided)
            m_void.execute(tra, {note.lsh});
    }

private:
    PreparedStatement m_header;
    PreparedStatement m_line;
    PreparedStatement m_audit;
    PreparedStatement m_void;
};

// count(*) yields one row even on an empty table, so 0 comes back then.
qint64 countNotes(const LoadAccount& account)
{
    zn::db::Connection con = account.attach();
    zn::db::Transaction tra(con, zn::db::TxMode::ReadOnly);
    return zn::db::query(tra, QStringLiteral("select count(*) from shdzb"))
        .value(0, 0)
        .toLongLong();
}

void fillNotes(const LoadAccount& account, int notes, int lines)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    zn::db::Connection con = account.attach();
    zn::db::Transaction tra(con);
    NoteWriter writer(tra);
    // Yesterday at the latest, so that notes saved today by the server get fresh numbers.
    NoteGenerator generator(notes, lines, QDate::currentDate().addDays(-1));
    for (int i = 1; i <= notes; ++i) {
        writer.write(tra, generator.next());
        // Commits when i reaches a multiple of kCommitEvery or the last note; otherwise the note
        // stays in the open transaction.
        if (i % kCommitEvery != 0 && i != notes)
            continue;
        tra.commit();
        // A fresh transaction on the same connection takes the next batch.
        tra = zn::db::Transaction(con);
        if (i % kReportEvery == 0 || i == notes) {
            const double s = std::chrono::duration<double>(Clock::now() - start).count();
            // The rate is notes written so far over the time since fillNotes began, so it includes
            // the time spent in every commit.
            std::printf("  %d / %d notes, %.1f s, %.0f notes/s\n", i, notes, s, i / s);
            std::fflush(stdout);
        }
    }
}

class SeedScenario : public Scenario {
public:
    QString name() const override { return QStringLiteral("seed"); }
    QString synopsis() const override
    {
        return QStringLiteral("--data-dir DIR [--notes 100000] [--lines 5] [--account load]");
    }
    QStringList optionNames() const override
    {
        return {QStringLiteral("data-dir"), QStringLiteral("notes"), QStringLiteral("lines"),
                QStringLiteral("account")};
    }

    int run(const Options& options) override
    {
        const LoadAccount account(
            options.requiredText(QStringLiteral("data-dir")),
            options.text(QStringLiteral("account"), QLatin1String(LoadAccount::kDefaultFolder)));
        // notes lies in 1..5000000 and lines in 0..100.
        const int notes = options.integer(QStringLiteral("notes"), 100000, 1, 5000000);
        const int lines = options.integer(QStringLiteral("lines"), 5, 0, 100);
        account.ensure();
        const qint64 existing = countNotes(account);
        // A partial set is never topped up: any count short of notes discards it and seeds all of
        // them again.
        if (existing >= notes) {
            std::printf("%s holds %lld notes already; nothing to seed.\n",
                        qPrintable(account.databasePath()), existing);
            return 0;
        }
        if (existing > 0) {
            std::printf("%s holds %lld notes, fewer than %d: starting afresh.\n",
                        qPrintable(account.databasePath()), existing, notes);
            account.recreate();
        }
        std::printf("Seeding %d notes with %d lines each into %s\n", notes, lines,
                    qPrintable(account.databasePath()));
        fillNotes(account, notes, lines);
        return 0;
    }
};

}  // namespace

std::unique_ptr<Scenario> makeSeedScenario()
{
    return std::make_unique<SeedScenario>();
}

}  // namespace zn::load
