/*
 * Runs the server program as a child process and reads its resource use from Linux's /proc. The
 * constructor starts it on port 0 and scans its standard output for the line naming the port it
 * got; the destructor stops it. pid, cpuSeconds, residentBytes and threads each read /proc afresh
 * on every call.
 */
#include "serverprocess.h"

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <stdexcept>

namespace zn::load {

namespace {

// Each wait for output may last this long, so a start that keeps printing can take longer in
// total.
constexpr int kStartMs = 120 * 1000;  // an account set may be upgraded first
constexpr int kStopMs = 30 * 1000;

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    // An unreadable file, for example once the process has gone, yields an empty array, which
    // callers turn into -1.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "Name:   value kB" line of /proc/PID/status.
qint64 statusValue(qint64 pid, const char* name)
{
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : procFile(pid, "status").split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

ServerProcess::ServerProcess(const QString& program, const QString& dataDir)
    : m_process(std::make_unique<QProcess>())
{
    // Standard error goes straight to this process's standard error; only standard output is read
    // for the port.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, {QStringLiteral("--headless"), QStringLiteral("--data-dir"), dataDir,
                               QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process->waitForStarted())
        throw std::runtime_error("cannot run " + program.toStdString() + ": " +
                                 m_process->errorString().toStdString());
    // "服务运行中。端口：N  数据文件夹：…" once it serves.
    static const QRegularExpression serving(QStringLiteral("端口：(\\d+)"));
    QString said;
    // Output is collected until the port appears. The loop also ends when no output comes within
    // kStartMs or the program exits, leaving m_port at 0.
    while (m_port == 0 && m_process->waitForReadyRead(kStartMs)) {
        said += QString::fromUtf8(m_process->readAllStandardOutput());
        const QRegularExpressionMatch m = serving.match(said);
        if (m.hasMatch())
            m_port = quint16(m.captured(1).toUInt());
    }
    if (m_port == 0)
        throw std::runtime_error("the server program did not start: " + said.toStdString());
}

ServerProcess::~ServerProcess()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    // SIGTERM goes first; a process still running after kStopMs is killed.
    if (!m_process->waitForFinished(kStopMs)) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

qint64 ServerProcess::pid() const
{
    return m_process->processId();
}

double ServerProcess::cpuSeconds() const
{
    // The fields after the command name, which is in parentheses and may hold spaces: utime and
    // stime are the 12th and 13th of them.
    const QByteArray stat = procFile(pid(), "stat");
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return -1;
    // end + 2 skips the parenthesis and the space after it, so fields[0] is the state field.
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    // Clock ticks become seconds: 250 ticks at 100 ticks per second is 2.5 s.
    return ticks / double(sysconf(_SC_CLK_TCK));
}

qint64 ServerProcess::residentBytes() const
{
    const qint64 kib = statusValue(pid(), "VmRSS");
    // VmRSS is in kibibytes, so 2048 becomes 2097152 bytes.
    return kib < 0 ? -1 : kib * 1024;
}

int ServerProcess::threads() const
{
    return int(statusValue(pid(), "Threads"));
}

}  // namespace zn::load
