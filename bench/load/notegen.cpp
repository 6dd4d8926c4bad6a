/*
 * Generates delivery notes one at a time from a fixed-seed Mersenne Twister. Each next() first
 * moves to the note's day, then fills its lines from a shuffled product catalogue, then fills the
 * header, whose amounts come from the lines' total. The day, running number and time of day all
 * follow from the note index, so notes come out in date and time order. Header and line fields
 * follow the column order of the two insert statements.
 */
#include "notegen.h"

#include <algorithm>
#include <numeric>
#include <QTime>

#include "accountset.h"
#include "catalogue.h"

namespace zn::load {

namespace {

// With few notes the run still spreads over this many days, which is three years plus a day.
constexpr int kMinDays = 1096;
// The default rule's running number has three digits.
constexpr int kMaxPerDay = 900;
// Notes are timed from 08:00 across a ten-hour office day.
constexpr int kOfficeStartMs = 8 * 3600 * 1000;
constexpr int kOfficeMs = 10 * 3600 * 1000;

const QStringList& consignees()
{
    static const QStringList list = {QStringLiteral("李先生"), QStringLiteral("王女士"),
                                     QStringLiteral("周经理"), QStringLiteral("吴工"),
                                     QStringLiteral("孙师傅"), QStringLiteral("郑主任")};
    return list;
}

const QStringList& drivers()
{
    static const QStringList list = {QStringLiteral("马师傅"), QStringLiteral("钱师傅"),
                                     QStringLiteral("冯师傅"), QStringLiteral("何师傅")};
    return list;
}

const QStringList& remarks()
{
    static const QStringList list = {QStringLiteral("送货前电话联系"), QStringLiteral("加急"),
                                     QStringLiteral("仓库收货，周日不收")};
    return list;
}

}  // namespace

QString headerInsertSql()
{
    return QStringLiteral(
        "insert into shdzb (lsh, djbh, ddh, khmc, shr, shdh, shdz, jsr, cydw, cyr, cydh, ydhm, "
        "ysfy, djje, yisje, yhje, fphm, ywrq, czy, bz) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

QString lineInsertSql()
{
    return QStringLiteral(
        "insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

// Example: one million notes give max(1096, ceil(1000000/900) = 1112) = 1112 days and at most
// ceil(1000000/1112) = 900 notes a day. The spacing is then 36000000/901 = 39955 ms. The extra
// slot in the divisor keeps the last note's time plus its jitter before 18:00.
NoteGenerator::NoteGenerator(int notes, int linesPerNote, const QDate& lastDay)
    : m_notes(notes),
      m_linesPerNote(linesPerNote),
      m_days(std::max(kMinDays, (notes + kMaxPerDay - 1) / kMaxPerDay)),
      m_spacingMs(kOfficeMs / ((notes + m_days - 1) / m_days + 1)),
      m_firstDay(lastDay.addDays(1 - m_days)),
      m_lastDay(lastDay)
{
}

NoteGenerator NoteGenerator::contentsOnly(int linesPerNote)
{
    // Enough notes for any run, so that the contents keep varying.
    return NoteGenerator(1000000, linesPerNote, QDate::currentDate());
}

// Each digit is drawn on its own, so leading zeros stay and the text is always count characters
// long.
QString NoteGenerator::digits(int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QLatin1Char(char('0' + pick(10)));
    return s;
}

// Moves to the day of note m_index and draws its running number.
void NoteGenerator::advance()
{
    // Spreads indexes evenly over the days. For example, with 1112 days and one million notes,
    // note 900 falls on day floor(900*1112/1000000) = 1. The qint64 keeps index times days from
    // overflowing int.
    const QDate day = m_firstDay.addDays(qint64(m_index) * m_days / m_notes);
    // m_day starts null, so the first note, and the first note of each new day, gets running
    // number 1.
    m_seq = day == m_day ? m_seq + 1 : 1;
    m_day = day;
}

qint64 NoteGenerator::fillLines(Note& note)
{
    const auto& catalogue = products();
    // One shuffle per note, so a product repeats within a note only when linesPerNote exceeds the
    // catalogue and the modulo wraps round.
    std::vector<int> order(catalogue.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), m_rng);
    qint64 total = 0;
    for (int i = 0; i < m_linesPerNote; ++i) {
        const Product& p = catalogue[order[std::size_t(i) % order.size()]];
        // Varies the price within 90–110% and rounds it down to tens: 1234 at 95 gives 117230/1000
        // = 117, times 10 = 1170.
        const qint64 price = p.priceCents * (90 + pick(21)) / 1000 * 10;
        // Eight lines in ten have quantity 1–20; the rest have 1–200.
        const qint64 quantity = 1 + pick(chance(80) ? 20 : 200);
        total += price * quantity;
        note.lines.push_back({note.lsh, QString::number(i + 1), p.name, p.spec, p.unit,
                              amountText(price), QString::number(quantity),
                              amountText(price * quantity), QString()});
    }
    return total;
}

// Older notes are mostly paid; recent ones often still open.
qint64 NoteGenerator::received(qint64 receivable)
{
    // Notes more than 60 days before the last day are paid in full 90%, half 7% and not at all 3%
    // of the time; newer notes 40%, 20% and 40%.
    const bool old = m_day.daysTo(m_lastDay) > 60;
    const int roll = pick(100);
    if (roll < (old ? 90 : 40))
        return receivable;
    // Half, rounded down to a multiple of 100: 12345/200 = 61, times 100 = 6100.
    if (roll < (old ? 97 : 60))
        return receivable / 200 * 100;
    return 0;
}

void NoteGenerator::fillHeader(Note& note, qint64 total)
{
    // Seven notes in ten go to the first third of the customers, so a few customers hold most of
    // the business.
    const int customer = chance(70) ? pick(int(customers().size()) / 3) : pick(customers().size());
    const bool carried = chance(70);
    // The discount removes the total's last three digits: a total of 123456 gets 456 off.
    const qint64 discount = chance(15) ? total % 1000 : 0;
    const QString date = m_day.toString(QStringLiteral("yyyyMMdd"));
    const QString mobile = QStringLiteral("13") + digits(9);
    // Every entry is built even when maybe() drops it, so the draws it consumed still move m_rng
    // on.
    auto maybe = [](bool present, const QString& value) { return present ? value : QString(); };
    note.header = {
        note.lsh,
        QStringLiteral("No.%1%2").arg(date).arg(m_seq, 3, 10, QLatin1Char('0')),
        maybe(chance(60), QStringLiteral("DD") + date.mid(2) + digits(4)),
        customers()[customer],
        consignees()[pick(consignees().size())],
        mobile,
        QStringLiteral("工业园区%1号%2栋").arg(customer + 1).arg(1 + pick(6)),
        handlers()[pick(handlers().size())],
        maybe(carried, carriers()[pick(carriers().size())]),
        maybe(carried, drivers()[pick(drivers().size())]),
        maybe(carried, QStringLiteral("15") + digits(9)),
        maybe(carried, QStringLiteral("YD") + digits(10)),
        amountText(carried ? (2 + pick(29)) * 1000 : 0),
        amountText(total),
        amountText(received(total - discount)),
        amountText(discount),
        maybe(chance(40), QStringLiteral("FP") + digits(8)),
        m_day.toString(Qt::ISODate),
        operatorName(),
        maybe(chance(10), remarks()[pick(remarks().size())]),
    };
}

Note NoteGenerator::next()
{
    advance();
    // The running number picks the slot and the jitter stays within it, so notes of one day keep
    // their order in time.
    const int ms = kOfficeStartMs + m_seq * m_spacingMs + pick(m_spacingMs);
    Note note;
    // lsh is the date followed by hhmmsszzz, so it sorts in the same order as the notes are
    // written.
    note.lsh = m_day.toString(QStringLiteral("yyyyMMdd")) +
               QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("hhmmsszzz"));
    // Lines come first because the header's amounts depend on their total.
    fillHeader(note, fillLines(note));
    note.voided = chance(1);
    // One note in a hundred is voided and never audited; others are audited 97% of the time once
    // older than 30 days, else half the time.
    note.audited = !note.voided && chance(m_day.daysTo(m_lastDay) > 30 ? 97 : 50);
    note.auditTime = m_day.toString(Qt::ISODate) + QStringLiteral(" 18:00:00");
    // Incremented last because advance() reads m_index as the current note.
    ++m_index;
    return note;
}

}  // namespace zn::load
