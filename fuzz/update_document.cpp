// The update document fetched from the update server (or read from a file
// named on the command line): its offers for both kinds of installation.
#include "fuzz_target.h"

#include "integrations/update_check.h"

#include <stdexcept>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    for (const bool portable : {false, true}) {
        try {
            const TUpdateDocument doc = ReadUpdateDocument(bytes, portable);
            // What is kept of it is read again the same way.
            (void)ReadUpdateDocument(doc.Text, portable);
        } catch (const std::runtime_error &) {
            // The reader's refusal of a document it cannot read.
        }
    }
    return 0;
}
