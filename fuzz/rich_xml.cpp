// The XML a translation service sends back for a formatted phrase with
// macros, read into the phrase again against a phrase of known macros; the
// steps that rewrite the XML before it is sent, run over the input as text.
#include "fuzz_target.h"

#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_xml.h"
#include "platform/richtext/rich_document.h"

#include <cstdlib>

using namespace bvx;

namespace
{

const QByteArray &BasePhrase()
{
    static const QByteArray rvf = [] {
        RichDocument d;
        InsertPhraseText(
            d, QStringLiteral("Hello {{Customer}}, {#msgbox Good morning -title Hi} bye {#date}"), -1);
        return GetRichViewRVF(d);
    }();
    return rvf;
}

} // namespace

BVX_FUZZ_TARGET
{
    fuzz::EnsureApplication();
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    QByteArray rvf = "kept";
    if (XMLToRVF(bytes, BasePhrase(), rvf)) {
        QString text;
        (void)RVFToText(rvf, text);
    } else if (!rvf.isEmpty()) {
        // A refused answer leaves no phrase behind.
        std::abort();
    }
    QString xml = fuzz::Utf8(Data, Size);
    RenameMacroElements(xml, QStringLiteral("macro"));
    SplitMacroElementLiterals(xml, QStringLiteral("macro"));
    (void)NormalizeMacroXML(xml);
    return 0;
}
