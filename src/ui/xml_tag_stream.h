#pragma once
// A simple reader of tagged 8-bit text files in an XML-like form, for the
// import of such files. It walks the file once and reports each opening tag
// and the text of each element to two callbacks.
//
// Only the text directly before an element's closing tag becomes its text;
// attributes stay part of the tag's name; declarations, comments and
// self-closing tags get no special handling. The closing tag's name is not
// compared with the element's. An element the stream ends inside is not
// reported. The reader keeps an explicit stack, so deep nesting cannot
// exhaust the call stack.

#include <QByteArray>
#include <QIODevice>

#include <functional>

namespace bvx
{

struct TXMLTagA;
using PXMLTagA = TXMLTagA *;
// An element was opened; may change Tag->TagEvent and Tag->DataEvent, which
// its children inherit.
using TXMLTagEventA = std::function<void(PXMLTagA Tag)>;
// An element was closed, with its name and its decoded text.
using TXMLDataEventA = std::function<void(const QByteArray &TagName, const QByteArray &TagText)>;

struct TXMLTagA {
    QByteArray Name;
    QByteArray Text;
    TXMLTagEventA TagEvent;
    TXMLDataEventA DataEvent;
};

// Reads Stream from its start; nothing when Stream is none.
void ParseXMLTagStream(QIODevice *Stream, const TXMLDataEventA &OnData, const TXMLTagEventA &OnTag);

// Decodes &amp; &lt; &gt; &apos; &quot; &#0; &#10; &#13;. Anything else that
// starts with "&" is kept as written.
QByteArray DecodeXMLTagText(const QByteArray &Text);

} // namespace bvx
