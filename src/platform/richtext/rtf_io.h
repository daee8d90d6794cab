#pragma once
// RTF reading into and writing from a RichDocument. The program's own item
// data rides in groups other readers skip or see as plain text:
//   {\*\bvxdoc 1}                      the document was written by this program
//   {\*\bvxtag text}                   tag of the text that follows in the group
//   {\bvxlb-220{\*\bvxcaption C}tag}   a label item; others read its tag as text
//   {\bvxctl{\*\bvxclass C}{\*\bvxprops P}tag}  an embedded control
// Hidden text (\v) is hidden text; list starts come from the list table.

#include "platform/richtext/rich_document.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace bvx
{

// Warning bits of a load (the stored documents' numbering).
enum TRichLoadWarning : quint32 {
    rlwUnknownPicture = 0x1,
    rlwUnknownControl = 0x2,
    rlwInvalidPicture = 0x40,
};

struct TRtfReadResult {
    bool Ok = false;
    quint32 Warnings = 0;
    QString Error; // why the load failed
};

// Reads RTF at the caret of Doc. Bounded: group depth at most 512, \binN and
// picture data within the input, \ucN at most 8; a violation fails the load.
TRtfReadResult ReadRTF(RichDocument &Doc, const QByteArray &Rtf);
// Whether the bytes are RTF written by this program (its item data inside).
bool IsNativeRTF(const QByteArray &Data);
bool IsRTF(const QByteArray &Data);

enum class TRichTarget { Plain, RTF, HTML };
// Called for every item while a document is written; true replaces the
// item's output by Out (plain text, or text written in the item's format).
using TRichSaveItemHook =
    std::function<bool(const TRichItem &Item, TRichTarget Target, QString &Out)>;

// Native: marked as the program's own document (readers then take its items
// as they stand); exported RTF leaves the mark out.
QByteArray WriteRTF(const RichDocument &Doc, const TRichSaveItemHook &Hook = {},
                    bool SkipPictures = false, bool Native = true);
// Paragraphs separated by CR LF, table cells by tabs, rows by CR LF.
QString WritePlainText(const RichDocument &Doc, const TRichSaveItemHook &Hook = {});
// A fragment (no head or body): "div" paragraphs, inline CSS, pictures as
// inline JPEG data, links opening a new window. UTF-8 bytes.
QByteArray WriteHTML(const RichDocument &Doc, const TRichSaveItemHook &Hook = {});
// The same as text, for callers that work on it further.
QString WriteHTMLText(const RichDocument &Doc, const TRichSaveItemHook &Hook = {});

} // namespace bvx
