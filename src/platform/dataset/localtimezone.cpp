#include "platform/dataset/localtimezone.h"

#include <cstdlib>

namespace zn::data {

void useCachedLocalTimeZone()
{
    // overwrite = 0: an existing TZ, even an empty one, is the user's choice.
    ::setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace zn::data
