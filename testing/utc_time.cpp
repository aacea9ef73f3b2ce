#include "testing/utc_time.h"

#include <cstdlib>
#include <ctime>

namespace boardload::testing {

bool makeLocalTimeUtc() {
#ifdef _WIN32
    // The C runtime of Windows reads its own form of TZ: a name and the hours west of UTC.
    if (_putenv_s("TZ", "UTC0") != 0) {
        return false;
    }
    _tzset();
#else
    if (setenv("TZ", "UTC", 1) != 0) {
        return false;
    }
    tzset();
#endif
    return true;
}

} // namespace boardload::testing
