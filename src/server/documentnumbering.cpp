#include "server/documentnumbering.h"

#include <algorithm>

namespace zn::server {

namespace {

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;

}  // namespace

DocumentNumbering::Table& DocumentNumbering::tableOf(const QString& dbDir, const QString& table)
{
    // Folders and unquoted table names are both matched ignoring case.
    const QString key = dbDir.toLower() + QLatin1Char('/') + table.toUpper();
    std::lock_guard lock(m_lock);
    auto& slot = m_tables[key];
    if (!slot)
        slot = std::make_unique<Table>();
    return *slot;
}

std::unique_lock<std::mutex> DocumentNumbering::LockTable(const QString& dbDir,
                                                          const QString& table)
{
    return std::unique_lock(tableOf(dbDir, table).drawing);
}

QString DocumentNumbering::Claim(const QString& dbDir, const QString& table, const QString& prefix,
                                 const QString& drawn, int width)
{
    Table& t = tableOf(dbDir, table);
    qint64 running = drawn.mid(prefix.size()).toLongLong();
    if (t.prefix == prefix && t.running >= running)
        running = t.running + 1;
    t.prefix = prefix;
    t.running = running;
    return prefix + QString::number(running).rightJustified(width, QLatin1Char('0'));
}

void DocumentNumbering::GiveBack(const QString& dbDir, const QString& table, const QString& number)
{
    Table& t = tableOf(dbDir, table);
    const std::lock_guard drawing(t.drawing);
    if (number.startsWith(t.prefix) && number.mid(t.prefix.size()).toLongLong() == t.running)
        --t.running;
}

QString DocumentNumbering::NewLsh(const QDateTime& now)
{
    // Counted on the wall clock, not in instants: the serial is the local time as written, so a
    // clock put back (or daylight saving ending) must not repeat one.
    qint64 wall = now.date().toJulianDay() * kMsecsPerDay + now.time().msecsSinceStartOfDay();
    {
        std::lock_guard lock(m_lock);
        wall = std::max(wall, m_lastLsh + 1);
        m_lastLsh = wall;
    }
    const QDate day = QDate::fromJulianDay(wall / kMsecsPerDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(wall % kMsecsPerDay));
    return day.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmsszzz"));
}

}  // namespace zn::server
