#pragma once
// Local time made UTC in this process, so that the texts the loader shows of file times are the
// same on every machine; false when the environment refuses.

namespace boardload::testing {

bool makeLocalTimeUtc();

} // namespace boardload::testing
