#include "ui/xml_tag_stream.h"

#include <cstring>
#include <deque>

namespace bvx
{

namespace
{

struct TEntity {
    const char *Text;
    char Char;
};
constexpr TEntity kEntities[] = {{"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},    {"&apos;", '\''},
                                 {"&quot;", '"'}, {"&#0;", '\0'},  {"&#10;", '\n'},  {"&#13;", '\r'}};
// Longer than every entity: a "&" this far from a ";" starts none.
constexpr qsizetype kMaxEntity = 8;
constexpr qint64 kChunk = 512;

} // namespace

QByteArray DecodeXMLTagText(const QByteArray &Text)
{
    if (!Text.contains('&'))
        return Text;
    QByteArray r;
    r.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        const char c = Text[i];
        if (c != '&') {
            r += c;
            ++i;
            continue;
        }
        // Collect up to the ";" that ends an entity; a second "&" starts anew.
        qsizetype j = i + 1;
        while (j < Text.size() && j - i < kMaxEntity && Text[j] != ';' && Text[j] != '&')
            ++j;
        if (j < Text.size() && Text[j] == ';') {
            const qsizetype len = j - i + 1;
            bool matched = false;
            for (const TEntity &e : kEntities) {
                if (qsizetype(std::strlen(e.Text)) == len && std::memcmp(Text.constData() + i, e.Text, size_t(len)) == 0) {
                    r += e.Char;
                    matched = true;
                    break;
                }
            }
            if (matched) {
                i = j + 1;
                continue;
            }
        }
        // Not an entity: the "&" stays, the rest is read as plain text.
        r += '&';
        ++i;
    }
    return r;
}

void ParseXMLTagStream(QIODevice *Stream, const TXMLDataEventA &OnData, const TXMLTagEventA &OnTag)
{
    if (!Stream)
        return;
    if (!Stream->isSequential())
        Stream->seek(0);
    // The open elements, the unnamed root first; a record stays in place
    // while its element is open.
    std::deque<TXMLTagA> open;
    open.push_back(TXMLTagA{QByteArray(), QByteArray(), OnTag, OnData});
    QByteArray buf;
    qsizetype pos = 0; // what lies before it is consumed
    char chunk[kChunk];
    for (;;) {
        const qsizetype lt = buf.indexOf('<', pos);
        const qsizetype gt = lt < 0 ? -1 : buf.indexOf('>', lt + 1);
        if (gt < 0) {
            // No complete tag: more of the stream.
            buf.remove(0, pos);
            pos = 0;
            const qint64 n = Stream->read(chunk, kChunk);
            if (n <= 0)
                return;
            buf.append(chunk, qsizetype(n));
            continue;
        }
        if (gt > lt + 1 && buf[lt + 1] == '/') {
            // Closes the current element, with the text before its closing tag.
            TXMLTagA &cur = open.back();
            if (cur.DataEvent)
                cur.DataEvent(cur.Name, DecodeXMLTagText(buf.mid(pos, lt - pos)));
            pos = gt + 1;
            open.pop_back();
            // A closing tag at the top closes the unnamed root: the read ends.
            if (open.empty())
                return;
            continue;
        }
        // Opens a child, which inherits the current element's events.
        TXMLTagA child{buf.mid(lt + 1, gt - lt - 1), QByteArray(), open.back().TagEvent, open.back().DataEvent};
        pos = gt + 1;
        open.push_back(std::move(child));
        TXMLTagA &tag = open.back();
        if (tag.TagEvent)
            tag.TagEvent(&tag);
    }
}

} // namespace bvx
