#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The two lines of one error-log entry.
QStringList ErrorLogEntry(const QDateTime& when, const QString& detail, qint64 errorNumber);

// The entry as lines of the file: a detail with line breaks gives more than two.
QStringList ErrorLogLines(const QDateTime& when, const QString& detail, qint64 errorNumber);

// The lines of a log file without BOM and line ends; empty when it cannot be read.
QStringList ReadErrorLogLines(const QString& path);

// Puts an entry's lines on top of a log's lines after cutting the older ones to 100, so that
// right after the step the log holds at most 100 lines plus the entry.
void PrependErrorLogEntry(QStringList& lines, const QStringList& entry);

// The file's bytes for the lines: UTF-8 without BOM, every line ended with CR LF.
QByteArray ErrorLogBytes(const QStringList& lines);

// Longest text LogSafeText keeps, in UTF-16 code units.
inline constexpr qsizetype kLogTextLimit = 2048;

// Text fit for a log file: every password digest blanked to ******** (32 hexadecimal digits
// in quotes, or bare after "mm =", any case), and cut to kLogTextLimit with a note of the
// full length. For every logged text that may hold SQL.
QString LogSafeText(const QString& text);

// Puts a new entry on top of the log file, keeping at most 100 older lines below it. Safe when
// several threads of the process log at once. Throws VkError when the file cannot be written.
void WriteErrorLog(const QString& detail, const QString& logPath, qint64 errorNumber);
