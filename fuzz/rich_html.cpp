// HTML into the rich document (pasted and dropped HTML, mail bodies, HTML
// phrases): read through the importer with pictures from a loader that
// answers with the input's own bytes, then written in each output form.
#include "fuzz_target.h"

#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QUrl>

using namespace bvx;

BVX_FUZZ_TARGET
{
    fuzz::EnsureApplication();
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    int loads = 0;
    RichDocument doc;
    doc.SetHtml(fuzz::Utf8(Data, Size), [&](const QUrl &) {
        // A picture named by the page: the page's own bytes, a few times.
        return ++loads <= 4 ? QByteArray(bytes) : QByteArray();
    });
    doc.AdoptFormats();
    (void)WriteRTF(doc);
    (void)WritePlainText(doc);
    (void)WriteHTML(doc);
    return 0;
}
