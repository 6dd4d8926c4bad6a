/*
 * Measures saves of new notes on connections opened inside this process, in two ways.
 * measureInProcessSaves gives each thread a NoteSaver, which runs the generated insert statements
 * with its own serial and number in one timed transaction; each thread has its own latency
 * recorder, and these are merged at the end. measureServerSteps runs a single ServerLikeSaver
 * through the server's sequence: user check, numbering rule, drawn number, inserts, commit and
 * re-read. A PhaseClock laps each phase into ServerSteps. Both run one untimed warm-up save before
 * the timed steps.
 */
#include "inprocesssave.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <QDateTime>
#include <stdexcept>
#include <string>
#include <vector>

#include "editorsql.h"
#include "notegen.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/bianhaoguize.h"
#include "server/sujukucaozuo.h"
#include "server/tmydataset.h"
#include "shared/gonyoumukuai.h"
#include "shared/tuser.h"
#include "timedthreads.h"

using namespace zn::server;

namespace zn::load {

namespace {

using Clock = std::chrono::steady_clock;

// Serials that sort by time like the server's but can never equal one: more than a thousand
// saves a second would run a clock-only serial ahead of the clock, into the server's future ones.
QString nextSerial()
{
    // The counter is shared by all threads, and the atomic increment gives each call a distinct
    // value. The suffix is that value modulo a million, zero-padded to six digits; for example, 42
    // gives P000042.
    static std::atomic<unsigned> counter{0};
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
           QStringLiteral("P%1").arg(++counter % 1000000u, 6, 10, QLatin1Char('0'));
}

class NoteSaver {
public:
    NoteSaver(const LoadAccount& account, int lines)
        : m_con(account.attach()), m_notes(NoteGenerator::contentsOnly(lines))
    {
    }

    void save(LatencyRecorder& latency)
    {
        const QString lsh = nextSerial();
        // Apart from the server's "No." numbers, so that its numbering never sees these.
        const QStringList statements = withNumbers(newNoteSql(m_notes.next(), QDate::currentDate()),
                                                   lsh, QStringLiteral("IP") + lsh);
        // The clock starts after the statements are built, so only the transaction's database work
        // is timed.
        const auto start = Clock::now();
        zn::db::Transaction tra(m_con);
        for (const QString& s : statements)
            zn::db::execute(tra, s);
        tra.commit();
        latency.add(Clock::now() - start);
    }

private:
    zn::db::Connection m_con;
    NoteGenerator m_notes;
};

// Times the phases of one save in turn.
class PhaseClock {
public:
    // m_mark starts at m_start, so the first lap measures from construction.
    explicit PhaseClock(ServerSteps& steps) : m_steps(steps), m_start(Clock::now()), m_mark(m_start)
    {
    }
    void lap(ServerSteps::Phase p)
    {
        const auto now = Clock::now();
        // Each lap charges the time since the previous lap to phase p, so the phases follow one
        // another without gaps.
        m_steps.phases[p].add(now - m_mark);
        m_mark = now;
    }
    // The total ends at the last lap, not at the current time, so it equals the sum of the laps.
    void done() { m_steps.total.add(m_mark - m_start); }

private:
    ServerSteps& m_steps;
    Clock::time_point m_start;
    Clock::time_point m_mark;
};

// What the server's smDjbcA does with the database, in its order and with its functions.
class ServerLikeSaver {
public:
    ServerLikeSaver(const LoadAccount& account, int lines)
        : m_con(account.attach()),
          m_notes(NoteGenerator::contentsOnly(lines)),
          m_logFile(account.logFile())
    {
        TUser u;
        u.Name = operatorName();
        u.Pass = Md5Hex(QString());
        m_user = u.ToOle();
    }

    void save(ServerSteps& steps)
    {
        const QStringList statements = newNoteSql(m_notes.next(), QDate::currentDate());
        // Statement generation comes before the clock, so it lies outside every phase.
        PhaseClock clock(steps);
        QString reStr;
        // A failed check throws, so nothing is recorded for this save, not even the UserCheck lap.
        require(YonHuYanZen(m_con, m_user, reStr, m_logFile), "user check");
        clock.lap(ServerSteps::UserCheck);
        // Drawing the serial falls between two laps, so its time is charged to the numbering-rule
        // phase.
        const QString lsh = nextSerial();
        insert(statements, lsh, clock);
        reRead(lsh, clock);
        clock.done();
    }

private:
    void insert(const QStringList& statements, const QString& lsh, PhaseClock& clock)
    {
        const QString view = QLatin1String(NoteTables::kHeaderView);
        zn::db::Transaction tra(m_con);
        TBianHaoGuiZeInfo rule;
        // The rule lookup and the number drawing run inside the same transaction as the inserts.
        require(GetBianHaoGuiZe(tra, view, rule, m_logFile), "numbering rule");
        clock.lap(ServerSteps::Rule);
        const QString number = GetNewBianHao(tra, rule, view, QDate::currentDate(), m_logFile);
        require(!number.isEmpty(), "number");
        clock.lap(ServerSteps::Number);
        for (const QString& sql : withNumbers(statements, lsh, number))
            zn::db::execute(tra, sql);
        clock.lap(ServerSteps::Inserts);
        tra.commit();
        clock.lap(ServerSteps::Commit);
    }

    void reRead(const QString& lsh, PhaseClock& clock)
    {
        TMyDataSet row(m_con);
        // Only the first of openSql's statements is run.
        row.SetCommandText(openSql(lsh).constFirst());
        row.Open();
        clock.lap(ServerSteps::ReRead);
        // Building the XML inside the check puts its cost into the Packet phase. The check also
        // requires exactly one row for the new serial.
        require(row.GetRecordCount() == 1 && !row.GetXmlData().isEmpty(), "re-read");
        clock.lap(ServerSteps::Packet);
    }

    static void require(bool ok, const char* what)
    {
        if (!ok)
            throw std::runtime_error(std::string(what) + " failed; see the server log");
    }

    zn::db::Connection m_con;
    NoteGenerator m_notes;
    QString m_logFile;
    zn::rpc::WireValue m_user;
};

}  // namespace

const char* ServerSteps::name(Phase p)
{
    // The order must match the Phase enum, because name indexes by it. The array is sized by
    // kPhases, so a phase without an initializer here would map to a null pointer.
    static const char* const names[kPhases] = {
        "user check", "numbering rule", "number", "inserts", "commit", "re-read", "XML packet",
    };
    return names[p];
}

ServerSteps measureServerSteps(const LoadAccount& account, int seconds, int lines)
{
    ServerSteps steps;
    // Only one thread runs, so steps is written without any sharing.
    steps.seconds = runTimedThreads(1, seconds, [&](int) -> TimedStep {
        auto saver = std::make_shared<ServerLikeSaver>(account, lines);
        ServerSteps warmUp;
        saver->save(warmUp);
        // The step holds steps by reference; steps lives until measureServerSteps returns.
        return [saver, &steps] { saver->save(steps); };
    });
    return steps;
}

InProcessSaves measureInProcessSaves(const LoadAccount& account, int threads, int seconds,
                                     int lines)
{
    std::vector<LatencyRecorder> latencies(static_cast<std::size_t>(threads));
    InProcessSaves all;
    all.seconds = runTimedThreads(threads, seconds, [&](int i) -> TimedStep {
        auto saver = std::make_shared<NoteSaver>(account, lines);
        LatencyRecorder warmUp;
        saver->save(warmUp);
        // Each thread appends only to its own recorder, and the recorders are merged once
        // runTimedThreads has returned.
        LatencyRecorder& latency = latencies[std::size_t(i)];
        return [saver, &latency] { saver->save(latency); };
    });
    for (const LatencyRecorder& l : latencies)
        all.latency.merge(l);
    return all;
}

}  // namespace zn::load
