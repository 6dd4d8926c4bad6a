#pragma once

namespace zn::db {

// One-time process setup before the first attachment; attach() and create() call it, so callers
// need it only to prepare early. When the engine's default lock folder (<temp>/firebird) exists
// but is not ours to write, FIREBIRD_LOCK is pointed at <temp>/firebird-<user> instead; an
// explicit FIREBIRD_LOCK is left alone.
void initEngine();

}  // namespace zn::db
