#include "server/quitonsignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

int s_fds[2] = {-1, -1};
constexpr int kSignals[2] = {SIGINT, SIGTERM};

}  // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> onSignal)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [onSignal = std::move(onSignal)] {
                         char c = 0;
                         [[maybe_unused]] const auto n = ::read(s_fds[1], &c, 1);
                         onSignal();
                     });
    struct sigaction sa = {};
    sa.sa_handler = &QuitOnSignals::handle;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &sa, &m_old[i]);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &m_old[i], nullptr);
    m_notifier.reset();
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    s_fds[0] = s_fds[1] = -1;
}

void QuitOnSignals::handle(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(s_fds[0], &c, 1);
}
