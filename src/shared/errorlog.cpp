/*
 * Keeps an error log file with the newest entry on top. WriteErrorLog holds one process-wide mutex
 * while it reads the file's lines, cuts the older ones to kKeptLines and puts the new entry above
 * them, then rewrites the whole file. LogSafeText stands apart: it only prepares text, blanking
 * password digests and capping the length before a caller logs it.
 */
#include "shared/errorlog.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

#include "shared/vkerror.h"

namespace {

// The cut comes before the new entry is added, so the file may hold 100 older lines plus the
// entry; the next write cuts back to 100 before adding its own.
constexpr int kKeptLines = 100;
// Room past the limit so that a digest across the cut is still seen whole and blanked.
constexpr qsizetype kDigestWindow = 64;

// A function-local static is built once, even when the first use comes from several threads.
// Holding it across the read and the rewrite stops two threads from reading the same old file,
// where one entry would be lost. It orders threads of this process only.
QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

// The first alternative puts the quote in group 1, and \1 requires the same closing quote. The
// second puts "mm =" in group 2. A replacement of \1\2********\1 keeps whichever group matched,
// because the unmatched group gives empty text: mm=<32 hex> becomes mm=********.
const QRegularExpression& digestPattern()
{
    // One per thread: entries are cleaned in whatever thread logs them.
    static thread_local const QRegularExpression pattern(
        QStringLiteral(R"((['"])[0-9a-f]{32}\1|(\bmm\s*=\s*)[0-9a-f]{32}\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// QSaveFile writes to a temporary file and replaces the log only on commit, so a failed write
// leaves the old log whole. The direct-write fallback writes in place where no temporary file can
// be made beside it.
void writeLines(const QString& path, const QStringList& lines)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(true);
    const QByteArray bytes = ErrorLogBytes(lines);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw VkError(u"无法写入错误日志文件" % path % u"：" % f.errorString());
    }
}

}  // namespace

QStringList ErrorLogEntry(const QDateTime& when, const QString& detail, qint64 errorNumber)
{
    return {when.toString(u"yyyy-MM-dd HH:mm:ss") % u" 错误号：" % QString::number(errorNumber),
            u"    错误内容：" % detail};
}

// CR LF is replaced before a lone CR; otherwise CR LF would become two breaks and an empty line. A
// detail of "a\r\nb" gives three lines: the header, "    错误内容：a" and "b".
QStringList ErrorLogLines(const QDateTime& when, const QString& detail, qint64 errorNumber)
{
    // A detail with line breaks still ends every line with CR LF.
    QString entry = ErrorLogEntry(when, detail, errorNumber).join(u'\n');
    entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return entry.split(u'\n');
}

// Dropping one trailing LF keeps the last CR LF from yielding an empty final line. Each remaining
// line then loses its own CR. A missing or unreadable file reads as no lines.
QStringList ReadErrorLogLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return {};
    QStringList lines;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines.append(QString::fromUtf8(raw));
    }
    return lines;
}

void PrependErrorLogEntry(QStringList& lines, const QStringList& entry)
{
    if (lines.size() > kKeptLines)
        lines.resize(kKeptLines);
    lines = entry + lines;
}

QByteArray ErrorLogBytes(const QStringList& lines)
{
    return QString(lines.join(u"\r\n") % u"\r\n").toUtf8();
}

// Without a cut, every digest in the text is blanked in one replace. With a cut, matches are
// searched in a window 64 units past the limit, so a digest that starts before the limit is
// blanked whole. Matches that start at or past the limit end the scan. Example: a 3000-unit text
// with a quoted digest at 2040–2073 gives the kept text with that digest blanked, then the note of
// 3000 characters; because pos is then past the limit, nothing more is copied.
QString LogSafeText(const QString& text)
{
    const bool cut = text.size() > kLogTextLimit;
    if (!cut) {
        QString safe = text;
        return safe.replace(digestPattern(), QStringLiteral("\\1\\2********\\1"));
    }
    // Positions count in the original text, so blanking cannot pull a digest cut in half
    // (and so left unblanked) into the kept part.
    const QString window = text.left(kLogTextLimit + kDigestWindow);
    QString safe;
    qsizetype pos = 0;
    auto it = digestPattern().globalMatch(window);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= kLogTextLimit)
            break;
        safe += QStringView(window).mid(pos, m.capturedStart() - pos);
        const QString quote = m.captured(1);
        safe += quote % m.captured(2) % u"********" % quote;
        pos = m.capturedEnd();
    }
    if (pos < kLogTextLimit) {
        qsizetype end = kLogTextLimit;
        // Stepping back one unit keeps the output from ending in half a surrogate pair.
        if (window.at(end - 1).isHighSurrogate())
            --end;
        safe += QStringView(window).mid(pos, end - pos);
    }
    return safe % u"…（已截断，原文共" % QString::number(text.size()) % u"字符）";
}

void WriteErrorLog(const QString& detail, const QString& logPath, qint64 errorNumber)
{
    const QMutexLocker lock(&logMutex());
    QStringList lines = ReadErrorLogLines(logPath);
    PrependErrorLogEntry(lines, ErrorLogLines(QDateTime::currentDateTime(), detail, errorNumber));
    writeLines(logPath, lines);
}
