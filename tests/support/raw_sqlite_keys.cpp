// Linked into the test programs whose tests are about neither SQLCipher's key
// derivation nor the file format (bvx_test, BVX_RAW_DB_KEY_PROGRAMS): their
// databases open with raw keys, without the seconds the derivation takes on
// each open in the sanitizer build. Files the program writes, and the ones
// checked in, still open there (database/sqlite_keys.h).
#include "database/sqlite_keys.h"

namespace {

const bool kRawKeys = (bvx::UseRawSQLiteKeysForTests(), true);

} // namespace
