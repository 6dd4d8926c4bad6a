#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The two lines of one error-log entry.
QStringList ErrorLogEntry(const QDateTime& when, const QString& detail, qint64 errorNumber);

// Puts a new entry on top of the log file, keeping at most 100 older lines below it. Safe when
// several threads of the process log at once. Throws VkError when the file cannot be written.
void WriteErrorLog(const QString& detail, const QString& logPath, qint64 errorNumber);
