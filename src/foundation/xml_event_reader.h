#pragma once
// A small, tolerant reader of the program's own XML files that delivers
// events instead of building a tree. It knows elements, self-closing elements
// without attributes, one declaration and the length hint of the element
// writer (l="N"); it does not decode entities (values are decoded by the
// handlers with DecodeStoredValue).
//
// Each element's start goes to the tag event in effect, which may replace the
// two events of the new record; the element's children inherit them. Each
// element's end goes to its data event with the raw text between its last
// child (or its opening tag) and its closing tag.

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

class QDomDocument;

namespace bvx
{

struct TXMLTag;
using PXMLTag = TXMLTag *;
// Called when an element starts; may change Tag->TagEvent and Tag->DataEvent.
using TXMLTagEvent = std::function<void(PXMLTag Tag)>;
// Called when an element ends, with its name and its undecoded text.
using TXMLDataEvent = std::function<void(const QString &TagName, const QString &TagText)>;
// Called after each read of the stream readers (to keep a user interface alive).
using TXMLReadProgress = std::function<void()>;

struct TXMLTag {
    QString Name;
    QString Text;
    QString Attr; // attributes as written; UTF-16 stream reader only
    TXMLTagEvent TagEvent;
    TXMLDataEvent DataEvent;
};

// Set by a handler to end the current parse of this thread early, without
// error; every parse clears it when it starts.
extern thread_local bool StopXMLParsing;

// Elements may nest this deep; deeper input fails with EQozXMLError.
constexpr int kMaxXMLNesting = 1024;

// UTF-16 little-endian text, read from the start of Stream.
void ParseFolderXML(QIODevice &Stream, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent,
                    const TXMLReadProgress &Progress = {});
// 8-bit text read from the start of Stream, one character per byte (so UTF-8
// arrives as its bytes).
void ParseFileXML(QIODevice &Stream, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent,
                  const TXMLReadProgress &Progress = {});
// The rest of Stream as lines (encoding from a byte-order mark, else 8-bit).
void ParseXMLLines(QIODevice &Stream, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent);
// Text split into lines at CR LF, LF or CR; a line end at the very end makes
// no empty last line.
QStringList SplitLines(const QString &Text);
// Text split into lines at CR LF, LF or CR.
void ParseXMLText(const QString &Text, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent);

// Reads XML from outside into Doc as QDomDocument::setContent does, but
// refuses elements nested deeper than kMaxXMLNesting: the document's reader
// and writer recurse per level, so a deep file would hang or overflow the
// stack. On failure Doc is empty and Error (with Line and Column) says why.
bool SetBoundedContent(QDomDocument &Doc, const QByteArray &Data, QString *Error = nullptr,
                       int *Line = nullptr, int *Column = nullptr);
bool SetBoundedContent(QDomDocument &Doc, const QString &Text, QString *Error = nullptr,
                       int *Line = nullptr, int *Column = nullptr);

} // namespace bvx
