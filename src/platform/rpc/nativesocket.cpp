#include "platform/rpc/nativesocket.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zn::rpc {

#ifdef Q_OS_WIN

void shutdownNativeSocket(qintptr descriptor)
{
    ::shutdown(static_cast<SOCKET>(descriptor), SD_BOTH);
}

void closeNativeSocket(qintptr descriptor)
{
    ::closesocket(static_cast<SOCKET>(descriptor));
}

#else

void shutdownNativeSocket(qintptr descriptor)
{
    ::shutdown(static_cast<int>(descriptor), SHUT_RDWR);
}

void closeNativeSocket(qintptr descriptor)
{
    ::close(static_cast<int>(descriptor));
}

#endif

}  // namespace zn::rpc
