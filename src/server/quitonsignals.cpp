/*
 * A waiter thread takes the blocked SIGINT and SIGTERM with sigwait and writes one byte into one
 * end of a socket pair. A QSocketNotifier on the other end, living on the constructing thread,
 * reads it and calls onSignal there. The destructor sets m_stopping, wakes the waiter with
 * SIGTERM, joins it, and only then drops the notifier and closes both sockets.
 */
#include "server/quitonsignals.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace zn::server {

namespace {

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void QuitOnSignals::BlockInProcess()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void QuitOnSignals::UnblockInProcess()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

QuitOnSignals::QuitOnSignals(std::function<void()> onSignal)
{
    // Without a socket pair the object starts neither thread nor notifier and leaves the signal
    // mask alone.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
        return;
    // Blocked here too, in case main() did not: the waiter is the only taker.
    BlockInProcess();
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [this, onSignal = std::move(onSignal)] {
                         char c = 0;
                         // One byte is read per signal so the notifier does not fire again for the
                         // same one.
                         [[maybe_unused]] const auto n = ::read(m_fds[1], &c, 1);
                         // Once destruction has begun, a byte still pending does not call
                         // onSignal.
                         if (!m_stopping)
                             onSignal();
                     });
    m_waiter = std::thread([this] {
        const sigset_t set = stopSignals();
        for (;;) {
            int sig = 0;
            // m_stopping is checked after the wake, so the destructor's own SIGTERM ends the loop
            // instead of being forwarded.
            if (sigwait(&set, &sig) != 0 || m_stopping)
                return;
            const char c = 1;
            [[maybe_unused]] const auto n = ::write(m_fds[0], &c, 1);
        }
    });
}

QuitOnSignals::~QuitOnSignals()
{
    if (m_waiter.joinable()) {
        m_stopping = true;
        // Not to end the thread: the sigwait it blocks in returns and it ends by itself.
        // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
        pthread_kill(m_waiter.native_handle(), SIGTERM);
        m_waiter.join();
    }
    // The notifier goes before the socket it watches is closed.
    m_notifier.reset();
    for (int& fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

}  // namespace zn::server
