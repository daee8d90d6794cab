// Snippet dictionaries written into group files of imported snippet collections.

#include "phrasedata/file_services.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/phrase.h"

namespace bvx {

namespace {

// Flattens a folder tree into a run of XML dict elements, appended as UTF-8 to the caller's stream
// without any enclosing element. Folders leave no trace of their own: the recursion only passes
// through them, and siblings keep their order. The small helpers produce the keys and values, and
// each key must be followed directly by its value because a dict pairs them by position. Dates are
// moved to UTC before formatting, since the pattern ends in a literal Z.
QString IsoText(const QDateTime &dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString Key(const char *name)
{
    return WriteXMLElement(QStringLiteral("key"), QLatin1String(name), true, true, true);
}

QString Value(const char *type, const QString &v)
{
    return WriteXMLElement(QLatin1String(type), v, true, true, true);
}

QString Convert(const QString &s)
{
    // Without an installed export service the text goes out with its macros unchanged.
    const ExportServices *e = Services().exports;
    return e ? e->ConvertMacrosToTextExpander(s) : s;
}

QString ExtraInfo(const QString &rtf)
{
    // Plain snippets get no extraInfo key at all, rather than one with an empty dict.
    if (rtf.isEmpty())
        return {};
    return Key("extraInfo") +
           WriteXMLElement(QStringLiteral("dict"),
                           Key("RTF") + u'\r' + Value("string", rtf), true, true, false);
}

} // namespace

void TCustomQozFolder::RecursePhrasesToXML(TCustomQozFolder *curParent, QByteArray &stream)
{
    if (!curParent)
        return;
    auto put = [&](const QString &s) { stream.append(s.toUtf8()); };
    for (TCustomQozData *c = curParent->FirstChild(); c; c = c->NextData()) {
        // A node that is neither a folder, a TTEData nor a TQozPhrase is skipped.
        if (auto *f = c->AsFolder()) {
            RecursePhrasesToXML(f, stream);
        } else if (auto *s = dynamic_cast<TTEData *>(c)) {
            put(QStringLiteral("<dict>\r\n"));
            put(Key("label") + Value("string", s->Description()));
            put(Key("plainText") + Value("string", Convert(s->SnippetPlainText())));
            put(ExtraInfo(s->SnippetRTF()));
            put(Key("abbreviation") + Value("string", s->Autotext()));
            // Automatic case wins over case sensitivity: a snippet with both set gets 2, a
            // case-sensitive one 0, the rest 1.
            const int mode = s->AutoCase() ? 2 : (s->CaseSensitive() ? 0 : 1);
            put(Key("abbreviationMode") + Value("integer", QString::number(mode)));
            put(Key("creationDate") + Value("date", IsoText(s->CreateDate())));
            put(Key("modificationDate") + Value("date", IsoText(s->ModDate())));
            put(Key("snippetType") + Value("integer", QString::number(s->SnippetViewMode())));
            put(Key("uuidString") + Value("string", s->GetUUID()));
            // Goes in unconverted, so it has to consist of complete key and value pairs to keep
            // the dict well formed.
            put(s->ExtraXML());
            put(QStringLiteral("</dict>\r\n"));
        } else if (auto *p = dynamic_cast<TQozPhrase *>(c)) {
            put(QStringLiteral("<dict>\r\n"));
            put(Key("label") + Value("string", p->Description()));
            put(Key("plainText") + Value("string", Convert(p->GetPlainText(false))));
            // Latin-1 maps each byte to one character, so no byte is lost before the stream is
            // encoded as UTF-8.
            put(ExtraInfo(QString::fromLatin1(p->RichText())));
            put(Key("abbreviation") + Value("string", p->Autotext()));
            put(Key("abbreviationMode") +
                Value("integer", QString::number(p->CaseSensitive() ? 0 : 1)));
            put(Key("creationDate") + Value("date", IsoText(p->CreateDate())));
            put(Key("modificationDate") + Value("date", IsoText(p->ModDate())));
            // The export leaves the phrase as it is: richer view modes count as plain text.
            const int mode = p->ViewMode() > 1 ? 0 : p->ViewMode();
            // View mode 1 is written as 1, while 2 or 3 becomes 0.
            put(Key("snippetType") + Value("integer", QString::number(mode)));
            put(Key("uuidString") + Value("string", p->GetUUID()));
            put(QStringLiteral("</dict>\r\n"));
        }
    }
}

} // namespace bvx
