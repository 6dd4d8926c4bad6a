/*
 * Tests how document numbers (djbh) and serial numbers (lsh) are made. The cases cover parsing the
 * bhw code, reading a rule row from bhgz or falling back to a default, and drawing the next number
 * from the djbh values already in shdzb. They also cover the process-wide serial generator and
 * in-memory claims, which cover numbers handed out but not yet committed. The Numbering fixture
 * works directly on the account set's database inside transactions. The Saving fixture goes
 * through TServerMethods1 with a moving clock, across restarts and from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <QDir>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "rpcpeer.h"
#include "server/bianhaoguize.h"
#include "server/documentnumbering.h"
#include "server/tservermethods1.h"
#include "serverfixture.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"
#include "testsupport.h"

using namespace zn::server;

using zn::db::Transaction;

// Readable failures for Qt strings.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A fixed date, so every expected number is known. With the code 4223 it becomes 20110227, and
// with 2003 it becomes 11.
const QDate kDay(2011, 2, 27);

// One account set, read through a connection of the test's own; every case works inside a
// transaction that is rolled back.
class Numbering : public ::testing::Test {
protected:
    // Attaches straight to shop01/data.mdb inside the data folder, without the server methods, so
    // tests can insert rows and call the numbering functions directly.
    Numbering()
    {
        data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
        zn::db::ConnectionSettings s;
        s.database = QDir(data.path()).filePath(QStringLiteral("shop01/data.mdb"));
        con = zn::db::Connection::attach(s);
    }

    void addNumbers(Transaction& tra, const QStringList& numbers)
    {
        // Each lsh is "L" followed by the djbh, so distinct numbers never collide on lsh.
        for (const QString& djbh : numbers)
            zn::db::execute(tra, QStringLiteral("insert into shdzb (lsh, djbh) values (?, ?)"),
                            {QString(QStringLiteral("L") + djbh), djbh});
    }

    zn::test::DataFolder data;
    zn::db::Connection con;
};

// Builds a rule from a prefix and a bhw code through ReadBhw, the same parser that
// CodeDigitsFallBackOneByOne checks.
TBianHaoGuiZeInfo rule(const char* prefix, const char* bhw)
{
    TBianHaoGuiZeInfo r;
    r.QianZui = QString::fromUtf8(prefix);
    ReadBhw(QString::fromUtf8(bhw), r);
    return r;
}

// New notes saved through the server's own methods on one account set, on 27 February 2011.
class Saving : public ::testing::Test {
protected:
    // ctx is a member so that restart can build the methods again with the same session group and
    // clock.
    Saving()
    {
        data.addAccountSet(QStringLiteral("一号店"), QStringLiteral("shop01"));
        ctx.dataDir = data.path();
        ctx.logFile = data.logFile();
        ctx.sessions = &sessions;
        // A clock that moves, so that serial numbers after a restart are new ones too.
        ctx.now = [this] { return QDateTime(kDay, QTime(10, 0)).addMSecs(++ticks); };
        methods = std::make_unique<TServerMethods1>(ctx);
    }

    // The service stops and starts again: sessions stay, whatever the methods remembered goes.
    void restart()
    {
        // Resetting first destroys the old methods before the new ones are constructed, so the two
        // instances never exist together.
        methods.reset();
        methods = std::make_unique<TServerMethods1>(ctx);
    }

    // The next number as the document editor previews it: drawn from the database alone.
    QString preview(const QString& session)
    {
        WireValue out;
        // Only ReStr is read; the success flag of the call is ignored here.
        methods->Serve<zn::remote::smGetNewBianHao>(
            PackRecord(TsmGetNewBianHao_in{session, QStringLiteral("shdzbst")}), out);
        return UnpackRecord<TsmGetNewBianHao_Out>(out).ReStr;
    }

    void setPrefix(const QString& prefix)
    {
        // Writes the prefix straight into shdzbst's rule row, which later saves and previews read.
        data.exec(QStringLiteral("shop01/data.mdb"),
                  QStringLiteral("update bhgz set qz = ? where stm = 'shdzbst'"), {prefix});
    }

    // A session of the default employee; empty when the login fails.
    QString login()
    {
        TsmDlYz_Out primed;
        TUser u;
        u.Name = QStringLiteral("默认员工");
        u.Pass = Md5Hex(QString());
        primed.YhOle = u.ToOle();
        WireValue out = PackRecord(primed);
        if (!methods->Serve<zn::remote::smDlYz>(PackRecord(TsmDlYz_In{QStringLiteral("shop01")}),
                                                out))
            return {};
        const auto in = UnpackRecord<TsmDlYz_Out>(out);
        // One yhOle for the whole fixture: the last login's value is used by every saveNote.
        yhOle = in.YhOle;
        return in.Id;
    }

    // Saves a note of one line; its serial number, or the failure text after "failed: ".
    QString saveNote(const QString& session)
    {
        // The tests expect the saved row to carry the returned Lsh in place of the first marker
        // and the drawn number in place of the second.
        const QStringList sql{
            QStringLiteral("insert into shdzb (lsh, djbh, jsr, ywrq, czy) values ('||L|S|H||', "
                           "'||D|J|B|H||', '默认员工', '2011-2-27', '默认员工')"),
            QStringLiteral("insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 1, "
                           "'螺丝', 1.5, 4, 6)")};
        const TsmDjbcA_in in{session, yhOle, 1, WireValue::stringArray(sql), {}, "shdzbst"};
        TCommandInfo cmd;
        cmd.MessageID = 1134;
        // A command with MessageID 1134 is primed into the output, as the client would send it.
        WireValue out = PackRecord(TsmDjbcA_out{{}, {}, cmd});
        const bool ok = methods->Serve<zn::remote::smDjbcA>(PackRecord(in), out);
        const auto reply = UnpackRecord<TsmDjbcA_out>(out);
        return ok ? reply.Lsh : QStringLiteral("failed: ") + reply.ReStr;
    }

    QString numberOf(const QString& lsh)
    {
        const auto rows =
            data.query(QStringLiteral("shop01/data.mdb"),
                       QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(lsh));
        // Anything but exactly one row gives "none", so a duplicated serial number fails the
        // comparison too.
        return rows.rowCount() == 1 ? rows.value(0, 0).toString() : QStringLiteral("none");
    }

    QStringList allNumbers()
    {
        const auto rows = data.query(QStringLiteral("shop01/data.mdb"),
                                     QStringLiteral("select djbh from shdzb order by djbh"));
        QStringList numbers;
        for (int i = 0; i < rows.rowCount(); ++i)
            numbers << rows.value(i, 0).toString();
        return numbers;
    }

    zn::test::DataFolder data;
    TServerClassGroup sessions{QStringLiteral("Log.txt")};
    std::atomic<int> ticks{0};
    ServerContext ctx;
    std::unique_ptr<TServerMethods1> methods;
    WireValue yhOle;
};

}  // namespace

TEST(NumberingRule, CodeDigitsFallBackOneByOne)
{
    struct Case {
        const char* bhw;
        int nian, yue, ri, sun;
    };
    // A code shorter than four characters takes the whole default 4,2,2,3. Otherwise each place
    // falls back alone. For example, in "3117" the year 3, month 1, day 1 and running-number 7 are
    // out of range and become 4, 2, 2 and 4, while "2003" keeps every digit.
    const Case cases[] = {
        {"4223", 4, 2, 2, 3},  {"2003", 2, 0, 0, 3},     {"2206", 2, 2, 0, 6},
        {"4020", 4, 0, 2, 0},  {"42", 4, 2, 2, 3},  // too short: the default code
        {"", 4, 2, 2, 3},      {"5923", 4, 2, 2, 3},     {"3117", 4, 2, 2, 4},
        {"4a2x", 4, 2, 2, 4},                             // letters are out-of-range digits
        {"4 2-", 4, 2, 2, 4},  {"４２２３", 4, 2, 2, 4},  // full-width digits are no digits
        {"42235", 4, 2, 2, 3},                            // only four characters count
    };
    for (const Case& c : cases) {
        const TBianHaoGuiZeInfo r = rule("", c.bhw);
        EXPECT_EQ(r.Nian, c.nian) << c.bhw;
        EXPECT_EQ(r.Yue, c.yue) << c.bhw;
        EXPECT_EQ(r.Ri, c.ri) << c.bhw;
        EXPECT_EQ(r.Sun, c.sun) << c.bhw;
    }
}

TEST_F(Numbering, RuleRowOrDefault)
{
    Transaction tra(con);
    // The doubled quote stores the key odd'tb. Reading it back below shows a quote in the key is
    // matched as a value.
    zn::db::execute(tra, QStringLiteral("insert into bhgz (stm, gzm, qz, bhw) values "
                                        "('odd''tb', '怪', 'X-', '2a0x')"));
    TBianHaoGuiZeInfo r;
    ASSERT_TRUE(GetBianHaoGuiZe(tra, QStringLiteral("shdzbst"), r, data.logFile()));
    EXPECT_EQ(r.MinCen, QStringLiteral("送货单"));
    EXPECT_EQ(r.QianZui, QStringLiteral("No."));
    EXPECT_EQ(NumberPrefix(r, kDay), QStringLiteral("No.20110227"));

    ASSERT_TRUE(GetBianHaoGuiZe(tra, QStringLiteral("odd'tb"), r, data.logFile()));
    EXPECT_EQ(r.MinCen, QStringLiteral("怪"));
    // "2a0x" reads as year 2 ("11"), month 2 from the fallback ("02"), no day, and 4
    // running-number digits from the fallback.
    EXPECT_EQ(NumberPrefix(r, kDay), QStringLiteral("X-1102"));
    EXPECT_EQ(r.Sun, 4);

    // No row: prefix "No.", year, month, day and three digits, named after the key.
    ASSERT_TRUE(GetBianHaoGuiZe(tra, QStringLiteral("qtdzbst"), r, data.logFile()));
    EXPECT_EQ(r.MinCen, QStringLiteral("qtdzbst"));
    EXPECT_EQ(r.QianZui, QStringLiteral("No."));
    EXPECT_EQ(std::make_tuple(r.Nian, r.Yue, r.Ri, r.Sun), std::make_tuple(4, 2, 2, 3));
}

// main.mdb has no bhgz, so the read fails, returns false and writes its code to the log file.
TEST_F(Numbering, AnUnreadableRuleIsLogged)
{
    zn::db::ConnectionSettings s;
    s.database = QDir(data.path()).filePath(QStringLiteral("main.mdb"));  // has no bhgz
    zn::db::Connection master = zn::db::Connection::attach(s);
    Transaction tra(master);
    TBianHaoGuiZeInfo r;
    EXPECT_FALSE(GetBianHaoGuiZe(tra, QStringLiteral("shdzbst"), r, data.logFile()));
    EXPECT_TRUE(zn::test::readFile(data.logFile()).contains("201003162138"));
}

TEST_F(Numbering, NextNumber)
{
    struct Case {
        const char* name;
        TBianHaoGuiZeInfo rule;
        QStringList existing;
        QString next;
    };
    // The running part must have the rule's width to count. While 009 is the highest, entries of
    // 2, 4 or 5 digits are ignored, so 010 follows. Once 999 fills the width, four-digit numbers
    // join, so 5000 leads to 5001. With width 0, 9 leads to 10. The prefix is compared as plain
    // text, and its length is counted in characters.
    const Case cases[] = {
        {"empty table", rule("No.", "4223"), {}, "No.20110227001"},
        {"after 009", rule("No.", "4223"), {"No.20110227009", "No.20110227002"}, "No.20110227010"},
        {"short year only", rule("", "2003"), {}, "11001"},
        {"short year only, second", rule("", "2003"), {"11001"}, "11002"},
        // The prefix "11" also occurs in the running number.
        {"prefix inside the running number", rule("", "2003"), {"11011"}, "11012"},
        {"wrong lengths typed by hand",
         rule("No.", "4223"),
         {"No.20110227009", "No.2011022712", "No.201102275000", "No.2011022799999"},
         "No.20110227010"},
        {"letters in the running number",
         rule("No.", "4223"),
         {"No.20110227005", "No.201102270A1", "No.20110227ZZZ"},
         "No.20110227006"},
        {"another day starts at 1",
         rule("No.", "4223"),
         {"No.20110226015", "No.20110228003"},
         "No.20110227001"},
        {"month rule ignores the day", rule("No.", "4203"), {"No.201102017"}, "No.201102018"},
        {"a full width carries on", rule("No.", "4223"), {"No.20110227999"}, "No.201102271000"},
        {"and keeps counting",
         rule("No.", "4223"),
         {"No.20110227999", "No.201102271000"},
         "No.201102271001"},
        {"a longer number joins once the width is full",
         rule("No.", "4223"),
         {"No.20110227999", "No.201102275000"},
         "No.201102275001"},
        {"no running-number digits", rule("No.", "4220"), {}, "No.201102271"},
        {"no running-number digits, after 9",
         rule("No.", "4220"),
         {"No.201102279", "No.201102278"},
         "No.2011022710"},
        {"six digits", rule("", "4006"), {"2011000041"}, "2011000042"},
        {"LIKE wildcards in the prefix are plain text",
         rule("S_%", "4223"),
         {"SXY20110227007"},
         "S_%20110227001"},
        {"quote in the prefix", rule("O'K", "4223"), {"O'K20110227003"}, "O'K20110227004"},
        // The database counts characters, not UTF-16 units.
        {"prefix beyond the BMP", rule("𠀀", "4223"), {"𠀀20110227004"}, "𠀀20110227005"},
        {"emoji in the prefix", rule("送😀", "2003"), {"送😀11009", "送😀1100"}, "送😀11010"},
        {"prefix beyond the BMP, full width", rule("𠀀", "4221"), {"𠀀201102279"}, "𠀀2011022710"},
    };
    for (const Case& c : cases) {
        // A fresh transaction per case, so no case sees another case's rows.
        Transaction tra(con);
        addNumbers(tra, c.existing);
        EXPECT_EQ(GetNewBianHao(tra, c.rule, QStringLiteral("shdzbst"), kDay, data.logFile())
                      .toStdString(),
                  c.next.toStdString())
            << c.name;
    }
}

TEST_F(Numbering, ATableThatIsNoPlainNameDrawsNothing)
{
    // Unknown tables, anything with spaces, comments or a semicolon, and an empty name all give an
    // empty number and no draw.
    for (const char* table : {"nosuchtable", "shdzbst where 1=1 --", "shdzbst;", ""}) {
        Transaction tra(con);
        EXPECT_EQ(
            GetNewBianHao(tra, rule("No.", "4223"), QString::fromUtf8(table), kDay, data.logFile()),
            QString())
            << table;
    }
    const QByteArray log = zn::test::readFile(data.logFile());
    // Each of the four failures writes one entry, and the log keeps the name it refused.
    EXPECT_EQ(log.count("20100316"), 4);
    EXPECT_TRUE(log.contains("shdzbst where 1=1 --"));
}

TEST(SerialNumbers, NeverRepeatWithinTheProcess)
{
    DocumentNumbering numbering;
    const QDateTime t(QDate(2011, 2, 27), QTime(23, 59, 59, 998));
    struct Step {
        QDateTime now;
        const char* lsh;
    };
    // NewLsh formats now as yyyyMMddhhmmsszzz but never repeats or goes back. A repeated
    // millisecond adds one, 999 ms carries into the next day, and a clock set back continues from
    // the last value plus one. A later clock is used as it is.
    const Step steps[] = {
        {t, "20110227235959998"},
        {t, "20110227235959999"},                 // same millisecond
        {t, "20110228000000000"},                 // carried into the next day
        {t.addSecs(-3600), "20110228000000001"},  // clock set back
        {t.addSecs(3600), "20110228005959998"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(numbering.NewLsh(s.now), QLatin1String(s.lsh));
}

// The last number handed out stands for the saves still in progress, whose numbers the
// database does not show yet.
TEST(DocumentNumberingClaims, FollowTheLastNumberHandedOut)
{
    DocumentNumbering numbering;
    const QString p = QStringLiteral("No.20110227");
    // Claims are kept per account set and table. The last argument, 3, is the running-number
    // width.
    const auto claim = [&](const char* drawn, const char* table = "shdzbst") {
        return numbering.Claim(QStringLiteral("shop01"), QLatin1String(table), p,
                               p + QLatin1String(drawn), 3);
    };
    EXPECT_EQ(claim("001"), p + QStringLiteral("001"));
    // When 001 is drawn again, 002 is returned, because 001 is the last handed out.
    EXPECT_EQ(claim("001"), p + QStringLiteral("002"));  // 001 is not committed yet
    EXPECT_EQ(claim("007"), p + QStringLiteral("007"));  // the database is ahead
    EXPECT_EQ(claim("001", "other"), p + QStringLiteral("001"));
    // Given back only while it is the last one.
    numbering.GiveBack(QStringLiteral("SHOP01"), QStringLiteral("shdzbst"),
                       p + QStringLiteral("006"));
    // 006 is not the last number (007 is), so giving it back changes nothing and 008 follows.
    EXPECT_EQ(claim("001"), p + QStringLiteral("008"));
    numbering.GiveBack(QStringLiteral("shop01"), QStringLiteral("SHDZBST"),
                       p + QStringLiteral("008"));
    // 008 was the last one, so it is reused even though the table is named in upper case.
    EXPECT_EQ(claim("001"), p + QStringLiteral("008"));
    // A prefix beyond the BMP counts on as any other.
    const QString wide = QString::fromUtf8("𠀀20110227");
    EXPECT_EQ(numbering.Claim(QStringLiteral("shop01"), QStringLiteral("shdzbst"), wide,
                              wide + QStringLiteral("001"), 3),
              wide + QStringLiteral("001"));
    EXPECT_EQ(numbering.Claim(QStringLiteral("shop01"), QStringLiteral("shdzbst"), wide,
                              wide + QStringLiteral("001"), 3),
              wide + QStringLiteral("002"));
    // A new day starts from the database again.
    EXPECT_EQ(numbering.Claim(QStringLiteral("shop01"), QStringLiteral("shdzbst"),
                              QStringLiteral("No.20110228"), QStringLiteral("No.20110228001"), 3),
              QStringLiteral("No.20110228001"));
}

// Each save draws from what the ones before it left in the database, whatever the prefix is
// made of, also after a restart has cleared what the server remembered.
TEST_F(Saving, SuccessiveSavesCountOnWithAnyPrefix)
{
    const QString session = login();
    ASSERT_FALSE(session.isEmpty());
    for (const char* prefix : {"No.", "𠀀", "😀号", ""}) {
        const QString p = QString::fromUtf8(prefix);
        SCOPED_TRACE(prefix);
        setPrefix(p);
        // For example, number(3) with prefix "No." gives "No.20110227003".
        const auto number = [&p](int n) -> QString {
            return p + QStringLiteral("20110227%1").arg(n, 3, 10, QLatin1Char('0'));
        };
        for (int n = 1; n <= 4; ++n) {
            const QString lsh = saveNote(session);
            ASSERT_FALSE(lsh.startsWith(QStringLiteral("failed"))) << lsh.toStdString();
            EXPECT_EQ(numberOf(lsh), number(n));
            // The preview draws from the database alone, and right after save n it already shows
            // n+1.
            EXPECT_EQ(preview(session), number(n + 1));
        }
        restart();
        const QString lsh = saveNote(session);
        ASSERT_FALSE(lsh.startsWith(QStringLiteral("failed"))) << lsh.toStdString();
        // After a restart the server's memory is empty, so the fifth number can come only from the
        // saved rows.
        EXPECT_EQ(numberOf(lsh), number(5));
    }
}

// Several clients save to the same table at once: the table's numbering lock hands out every
// number once, and the saves leave no gap.
TEST_F(Saving, ConcurrentSavesToOneTableGetUniqueConsecutiveNumbers)
{
    constexpr int kThreads = 6;
    constexpr int kNotes = 10;
    setPrefix(QString::fromUtf8("𠀀"));
    QStringList ids;
    for (int i = 0; i < kThreads; ++i) {
        ids << login();
        ASSERT_FALSE(ids.back().isEmpty());
    }
    // One list per thread, so each thread writes only its own entry and needs no lock.
    std::vector<QStringList> failures(kThreads);
    // Every thread waits here until all six have arrived, so their saves overlap.
    std::latch start(kThreads);
    {
        std::vector<std::unique_ptr<zn::test::TestThread>> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.push_back(std::make_unique<zn::test::TestThread>([&, i] {
                start.arrive_and_wait();
                for (int n = 0; n < kNotes; ++n) {
                    const QString lsh = saveNote(ids[i]);
                    if (lsh.startsWith(QStringLiteral("failed")))
                        failures[i] << lsh;
                }
            }));
        }
    }
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(failures[i].isEmpty()) << i << ": " << failures[i].join(" | ").toStdString();
    QStringList expected;
    for (int n = 1; n <= kThreads * kNotes; ++n)
        expected << QString::fromUtf8("𠀀20110227%1").arg(n, 3, 10, QLatin1Char('0'));
    // The 60 numbers from 001 to 060 in order prove that there are no duplicates and no gaps.
    EXPECT_EQ(allNumbers(), expected);
}
