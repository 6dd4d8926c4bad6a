/*
 * Exercises the in-memory session registry TServerClassGroup against a clock the test controls,
 * counted in whole minutes since the epoch. Each test builds a Registry, adds sessions with AddASc
 * and checks lookup by id, idle expiry, replacement on a repeated login, and how commands are
 * queued and relayed between sessions of the same data folder. Expiry happens only as a side
 * effect of a lookup, so the expiry tests look up a second, fresh session to trigger the sweep.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include "server/serverclass.h"

using namespace zn::server;

namespace {

std::int64_t minuteOf(const char* localTime)
{
    // The string is read as local time in ISO form, and the integer division drops the seconds, so
    // 10:59:00 and 10:59:59 give the same minute.
    return QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate).toSecsSinceEpoch() /
           60;
}

// A registry whose clock the test sets.
struct Registry {
    // Declared before group so it is initialized first. The group's clock lambda reads it on every
    // call, so tests move time by assigning to it or adding to it.
    std::int64_t now = minuteOf("2011-02-27T10:59:00");
    TServerClassGroup group{QStringLiteral("Log.txt"), [this] { return now; }};
};

TCommandInfo command(std::int32_t id)
{
    TCommandInfo c;
    c.MessageID = id;
    return c;
}

}  // namespace

TEST(Sessions, IdsAreSixteenRandomCharacters)
{
    Registry r;
    QString a, b;
    // An empty id makes the group generate one and write it back into the argument.
    r.group.AddASc(a, QStringLiteral("shop01"));
    r.group.AddASc(b, QStringLiteral("shop01"));
    const QRegularExpression shape(QStringLiteral("^[a-z0-9]{16}$"));
    EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(shape.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(r.group.SessionCount(), 2);
}

TEST(Sessions, LookupIgnoresCaseAndRefreshes)
{
    Registry r;
    QString id = QStringLiteral("abcdefgh12345678");
    r.group.AddASc(id, QStringLiteral("shop01"));
    r.now += 2;
    // The upper-case form of the stored id must still match, and the lookup stamps the session
    // with the current minute, two minutes after it was added.
    const TServerClassPtr sc = r.group.ScById(QStringLiteral("ABCDEFGH12345678"));
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc->LastUseTime(), r.now);
    EXPECT_EQ(sc->DbDir, QStringLiteral("shop01"));
    EXPECT_FALSE(r.group.ScById(QStringLiteral("nosuchsession000")));
}

TEST(Sessions, IdleSessionsGoAfterMoreThanTwoWholeMinutes)
{
    struct Case {
        const char* lastUse;
        const char* lookup;
        bool alive;
    };
    const Case cases[] = {
        {"2011-02-27T10:59:00", "2011-02-27T11:01:59", true},
        {"2011-02-27T10:59:59", "2011-02-27T11:02:00", false},
        {"2011-02-27T23:59:00", "2011-02-28T00:01:00", true},
        {"2011-02-27T23:58:00", "2011-02-28T00:01:00", false},
        {"2011-02-28T23:59:00", "2011-03-01T00:01:30", true},
        {"2011-02-28T23:59:00", "2011-03-01T00:02:00", false},
        {"2011-12-31T23:59:00", "2012-01-01T00:01:00", true},
    };
    // Each case gets a fresh registry, with the idle session added at lastUse and the sweep run at
    // lookup. Differences count minute numbers: 10:59:59 is minute 10:59 and 11:02:00 is three
    // minutes later, so that session goes, while 10:59:00 to 11:01:59 is two minutes and it stays.
    // The other rows cross a day, the end of February and a year.
    for (const Case& c : cases) {
        Registry r;
        r.now = minuteOf(c.lastUse);
        QString idle = QStringLiteral("idle000000000000");
        r.group.AddASc(idle, QStringLiteral("shop01"));
        r.now = minuteOf(c.lookup);
        // Any client's lookup sweeps: look up another session.
        QString other;
        // Added at the lookup minute, so it always survives and only the idle session's fate
        // changes the count.
        r.group.AddASc(other, QStringLiteral("shop01"));
        r.group.ScById(other);
        EXPECT_EQ(r.group.SessionCount(), c.alive ? 2 : 1) << c.lastUse << " -> " << c.lookup;
    }
}

TEST(Sessions, LoginWithADiscardedIdMakesAFreshSessionUnderIt)
{
    Registry r;
    QString id = QStringLiteral("keepmyid00000000");
    r.group.AddASc(id, QStringLiteral("shop01"));
    // Five minutes without use is past the limit, so the next lookup removes this session.
    r.now += 5;
    QString other;
    r.group.AddASc(other, QStringLiteral("shop01"));
    r.group.ScById(other);  // any client's lookup sweeps the idle session
    EXPECT_EQ(r.group.SessionCount(), 1);
    QString again = id;
    // The id is given, so AddASc keeps it instead of generating one, even though its session was
    // removed.
    r.group.AddASc(again, QStringLiteral("shop02"));
    EXPECT_EQ(again, id);
    const TServerClassPtr sc = r.group.ScById(id);
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc->DbDir, QStringLiteral("shop02"));
}

TEST(Sessions, LoginWithALiveIdReplacesTheOldSession)
{
    Registry r;
    QString id = QStringLiteral("samesession00000");
    const TServerClassPtr first = r.group.AddASc(id, QStringLiteral("shop01"));
    // Queues a command on the old session, so the test can tell whether the replacement is a new
    // object with an empty queue.
    first->scAddCmd(command(1134));
    QString again = id;
    r.group.AddASc(again, QStringLiteral("shop02"));
    EXPECT_EQ(r.group.SessionCount(), 1);
    const TServerClassPtr sc = r.group.ScById(id);
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc->DbDir, QStringLiteral("shop02"));
    EXPECT_EQ(sc->CmdList.GetCmdCount(), 0);
}

TEST(Sessions, RelayGoesToTheOtherSessionsOfTheSameAccountSet)
{
    Registry r;
    QString me, sameSet, otherCase, otherSet;
    r.group.AddASc(me, QStringLiteral("shop01"));
    const auto a = r.group.AddASc(sameSet, QStringLiteral("shop01"));
    const auto b = r.group.AddASc(otherCase, QStringLiteral("SHOP01"));
    const auto c = r.group.AddASc(otherSet, QStringLiteral("shop02"));
    // The sender is excluded, and folder names are compared ignoring case, so SHOP01 receives the
    // command while shop02 does not.
    r.group.AddCmdToSc(me, QStringLiteral("shop01"), command(1135));
    EXPECT_EQ(r.group.ScById(me)->CmdList.GetCmdCount(), 0);
    EXPECT_EQ(a->CmdList.GetCmdCount(), 1);
    EXPECT_EQ(b->CmdList.GetCmdCount(), 1);
    EXPECT_EQ(c->CmdList.GetCmdCount(), 0);
}

TEST(Sessions, ACommandToAnAccountSetReachesEverySessionOfItAndNoOther)
{
    Registry r;
    QString one, otherCase, otherSet;
    const auto a = r.group.AddASc(one, QStringLiteral("shop01"));
    const auto b = r.group.AddASc(otherCase, QStringLiteral("SHOP01"));
    const auto c = r.group.AddASc(otherSet, QStringLiteral("shop02"));
    // A mixed-case folder reaches both shop01 and SHOP01, and no session is excluded as sender.
    r.group.AddCmdToAll(QStringLiteral("Shop01"), command(CmdCatchUp));
    EXPECT_EQ(a->scGetCmd(r.now).MessageID, CmdCatchUp);
    EXPECT_EQ(b->scGetCmd(r.now).MessageID, CmdCatchUp);
    EXPECT_EQ(c->CmdList.GetCmdCount(), 0);
}

TEST(Sessions, GetCmdTakesTheOldestOrNoCommand)
{
    Registry r;
    QString id;
    const auto sc = r.group.AddASc(id, QStringLiteral("shop01"));
    // -1 is what an empty queue yields.
    EXPECT_EQ(sc->scGetCmd(r.now).MessageID, -1);
    sc->scAddCmd(command(1131));
    sc->scAddCmd(command(1132));
    r.now += 1;
    // Commands come out oldest first, and taking one stamps the session with the minute passed in.
    EXPECT_EQ(sc->scGetCmd(r.now).MessageID, 1131);
    EXPECT_EQ(sc->LastUseTime(), r.now);
    EXPECT_EQ(sc->scGetCmd(r.now).MessageID, 1132);
    EXPECT_EQ(sc->scGetCmd(r.now).MessageID, -1);
}
