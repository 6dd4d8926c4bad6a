#include "shared/errorlog.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>

#include "shared/vkerror.h"

namespace {

constexpr int kKeptLines = 100;

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList readLines(const QString& path)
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

void writeLines(const QString& path, const QStringList& lines)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(true);
    const QByteArray bytes = QString(lines.join(u"\r\n") % u"\r\n").toUtf8();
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

void WriteErrorLog(const QString& detail, const QString& logPath, qint64 errorNumber)
{
    const QMutexLocker lock(&logMutex());
    QStringList lines = readLines(logPath);
    if (lines.size() > kKeptLines)
        lines.resize(kKeptLines);
    // A detail with line breaks still ends every line with CR LF.
    QString entry = ErrorLogEntry(QDateTime::currentDateTime(), detail, errorNumber).join(u'\n');
    entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    lines = entry.split(u'\n') + lines;
    writeLines(logPath, lines);
}
