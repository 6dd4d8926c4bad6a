#pragma once

#include <memory>
#include <QString>

class QProcess;

namespace zn::load {

// The server program run headless as a process of its own, so that its processor time and
// memory can be read apart from the simulated clients'. Stopped with SIGTERM, as a service
// manager stops it, when this goes out of scope.
class ServerProcess {
public:
    // Starts program on dataDir with any free port and waits until it serves. Throws
    // std::runtime_error with what the program said when it does not start.
    ServerProcess(const QString& program, const QString& dataDir);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    quint16 port() const { return m_port; }
    qint64 pid() const;

    // From /proc: the processor time used so far (user and system), the resident memory now,
    // and the number of threads. -1 when they cannot be read.
    double cpuSeconds() const;
    qint64 residentBytes() const;
    int threads() const;

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

}  // namespace zn::load
