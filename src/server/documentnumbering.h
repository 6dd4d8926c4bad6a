#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <QDateTime>
#include <QString>

namespace zn::server {

// What keeps concurrent saves of new documents apart: one lock per account set and header
// table for the drawing of document numbers, the last number handed out for each, and serial
// numbers that never repeat.
class DocumentNumbering {
public:
    // Held while a number is drawn and claimed, not while the document is saved: saves of one
    // table then run side by side.
    std::unique_lock<std::mutex> LockTable(const QString& dbDir, const QString& table);

    // The number a new document gets: `drawn` (the database's next number, a running number of
    // `width` digits after `prefix`), or the one after the last number claimed with the same
    // prefix when that is greater, since a save still in progress holds it. Call with the
    // table's lock held.
    QString Claim(const QString& dbDir, const QString& table, const QString& prefix,
                  const QString& drawn, int width);
    // A save that failed gives its number back, unless a later one was claimed since.
    void GiveBack(const QString& dbDir, const QString& table, const QString& number);

    // The wall-clock time of `now` as "yyyymmddhhnnsszzz", moved on a millisecond past the last
    // serial handed out when the clock has not (same millisecond, or set back).
    QString NewLsh(const QDateTime& now);

private:
    struct Table {
        std::mutex drawing;
        QString prefix;  // of the last number claimed
        qint64 running = 0;
    };
    Table& tableOf(const QString& dbDir, const QString& table);

    std::mutex m_lock;
    std::map<QString, std::unique_ptr<Table>> m_tables;
    qint64 m_lastLsh = -1;  // milliseconds of wall-clock time since the Julian day 0
};

}  // namespace zn::server
