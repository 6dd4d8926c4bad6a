#pragma once

#include <memory>
#include <QString>
#include <QThread>

namespace zn::load {

class DelayRelay;

// A TCP relay on 127.0.0.1 that holds every byte for delayMs in each direction before passing
// it on, so that a slow link can be measured on one machine. Runs on a thread of its own.
class DelayProxy {
public:
    // Throws std::runtime_error when it cannot listen.
    DelayProxy(const QString& host, quint16 port, int delayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    DelayRelay* m_relay = nullptr;  // lives on m_thread, deleted there
    quint16 m_port = 0;
};

}  // namespace zn::load
