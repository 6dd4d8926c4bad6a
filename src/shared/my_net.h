#pragma once

#include <QString>

// Four integers separated by "."; a part of -1 is refused, the range 0 to 255 is not checked.
bool IsIpAddress(const QString& text);
// The first IPv4 address of the host as "a.b.c.d"; empty when the name does not resolve.
// Blocks while the name is looked up.
QString ResolveHostIp(const QString& host);
