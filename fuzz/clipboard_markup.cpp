// Clipboard HTML (the header offsets and the fragment) and the edges of RTF
// texts taken from the clipboard or stored phrases.
#include "fuzz_target.h"

#include "foundation/clipboard.h"
#include "foundation/rtf_blanks.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QString latin = fuzz::Latin1(Data, Size);
    fuzz::Refusable([&] { (void)ExtractHTMLFragment(latin); });
    fuzz::Refusable([&] {
        QString h = latin;
        ExtractHTMLBody(h);
    });
    fuzz::Refusable([&] {
        QString h = fuzz::Utf8(Data, Size);
        BuildClipboardHTML(h);
        (void)ExtractHTMLFragment(h);
    });
    for (int lead : {0, 1, 100})
        fuzz::Refusable([&] { (void)RemoveRtfEdgeBlanks(latin, lead, lead, 2); });
    fuzz::Refusable([&] { (void)TrimRtfLastPar(latin); });
    return 0;
}
