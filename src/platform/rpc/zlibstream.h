#pragma once

#include <functional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zn::rpc {

// Appends the zlib (RFC 1950) stream of in to out. Throws WireError when zlib fails or the
// input is over 4 GiB.
void appendDeflated(QByteArray& out, QByteArrayView in);

// Inflates one complete zlib stream that must fill the whole input. Output is grown as it comes
// and inflation stops as soon as it passes maxSize, whatever the stream claims. reserve, when
// given, is asked before the output buffer grows to a size; when it says no, inflation stops.
// On failure returns false with a Chinese explanation in *error.
using InflateReserve = std::function<bool(qsizetype size)>;
bool inflateCapped(QByteArrayView in, qsizetype maxSize, QByteArray& out, QString* error,
                   const InflateReserve& reserve = {});

}  // namespace zn::rpc
