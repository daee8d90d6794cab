// The password document of older phrase archives (pwd.xml): the password it
// keeps and the open flag, read from whatever the entry held.
#include "fuzz_target.h"

#include "phrasefiles/qzp_archive.h"

#include <cstdlib>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const TQzpPasswordDocument d = ReadQzpPasswordDocument(fuzz::Bytes(Data, Size));
    // A refused document says why and keeps nothing.
    if (!d.Read && (d.Error.isEmpty() || !d.StoredPassword.isEmpty() || d.PwdOnOpen))
        std::abort();
    return 0;
}
