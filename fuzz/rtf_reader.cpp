// The RTF reader of formatted phrases, clipboard and imported documents; what
// was read is written again in each output form.
#include "fuzz_target.h"

#include "platform/richtext/rtf_io.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    fuzz::EnsureApplication();
    RichDocument doc;
    const TRtfReadResult r = ReadRTF(doc, fuzz::Bytes(Data, Size));
    (void)IsNativeRTF(fuzz::Bytes(Data, Size));
    if (r.Ok) {
        (void)WriteRTF(doc);
        (void)WritePlainText(doc);
        (void)WriteHTML(doc);
    }
    return 0;
}
