// The translation service's answers: the same body read as the answer to
// each of the engine's requests (usage, languages, glossaries, a
// translation, a new glossary).
#include "fuzz_target.h"

#include "ai/deepl_answers.h"

#include <cstdlib>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    (void)ReadDeeplUsage(bytes);
    const TDeeplLanguages l = ReadDeeplLanguages(bytes);
    // Identifiers and names stay side by side.
    if (l.IDs.size() != l.Names.size())
        std::abort();
    const TDeeplGlossaries g = ReadDeeplGlossaries(bytes);
    if (g.Listed && !g.Message.isEmpty())
        std::abort();
    const TDeeplTranslation t = ReadDeeplTranslation(bytes);
    if (!t.Translated && !t.Text.isEmpty())
        std::abort();
    (void)ReadDeeplNewGlossary(bytes);
    return 0;
}
