#pragma once

#include <QtGlobal>

namespace zn::rpc {

// Ends both directions of a socket that another thread is blocked on, so that its wait returns
// at once. The descriptor stays open for its owner to close.
void shutdownNativeSocket(qintptr descriptor);
void closeNativeSocket(qintptr descriptor);

}  // namespace zn::rpc
