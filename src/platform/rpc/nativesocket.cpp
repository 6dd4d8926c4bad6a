/*
 * Wraps raw socket calls on a bare descriptor: ending both directions, closing it, and reading the
 * peer's address. A Windows branch and a POSIX branch share addressText for turning the address
 * into text.
 */
#include "platform/rpc/nativesocket.h"

#include <QHostAddress>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zn::rpc {

namespace {

QString addressText(const sockaddr_storage& peer)
{
    const QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

}  // namespace

#ifdef Q_OS_WIN

void shutdownNativeSocket(qintptr descriptor)
{
    ::shutdown(static_cast<SOCKET>(descriptor), SD_BOTH);
}

void closeNativeSocket(qintptr descriptor)
{
    ::closesocket(static_cast<SOCKET>(descriptor));
}

QString peerAddressOf(qintptr descriptor)
{
    sockaddr_storage peer{};
    int size = sizeof peer;
    // getpeername fails once the peer has left. The empty string tells the caller there is nothing
    // to serve.
    if (::getpeername(static_cast<SOCKET>(descriptor), reinterpret_cast<sockaddr*>(&peer), &size))
        return {};
    return addressText(peer);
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

QString peerAddressOf(qintptr descriptor)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&peer), &size))
        return {};
    return addressText(peer);
}

#endif

}  // namespace zn::rpc
