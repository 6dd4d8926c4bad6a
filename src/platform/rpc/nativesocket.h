#pragma once

#include <QString>
#include <QtGlobal>

namespace zn::rpc {

// Ends both directions of a socket that another thread is blocked on, so that its wait returns
// at once. The descriptor stays open for its owner to close.
void shutdownNativeSocket(qintptr descriptor);
void closeNativeSocket(qintptr descriptor);
// The peer's address as connections are counted and logged by: an IPv4 peer reaching an IPv6
// socket counts as its IPv4 address. Empty when the peer is gone already.
QString peerAddressOf(qintptr descriptor);

}  // namespace zn::rpc
