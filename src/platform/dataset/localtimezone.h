#pragma once

namespace zn::data {

// Makes Qt read the local time zone once instead of checking /etc/localtime for every local
// date-time it builds (half a microsecond each, which dominates loading date-time columns):
// sets TZ to ":/etc/localtime" when TZ is unset. Call it at the start of main, before any
// date-time is used and before threads start. Does nothing when TZ is already set.
void useCachedLocalTimeZone();

}  // namespace zn::data
