#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <QDateTime>
#include <QString>

// What keeps concurrent saves of new documents apart: one lock per account set and header
// table for the drawing of document numbers, and serial numbers that never repeat.
class DocumentNumbering {
public:
    // Hold it from drawing a number until the document carrying it is committed: a concurrent
    // save of the same table then reads the committed number and draws the next one.
    std::unique_lock<std::mutex> LockTable(const QString& dbDir, const QString& table);

    // The wall-clock time of `now` as "yyyymmddhhnnsszzz", moved on a millisecond past the last
    // serial handed out when the clock has not (same millisecond, or set back).
    QString NewLsh(const QDateTime& now);

private:
    std::mutex m_lock;
    std::map<QString, std::unique_ptr<std::mutex>> m_tables;
    qint64 m_lastLsh = -1;  // milliseconds of wall-clock time since the Julian day 0
};
