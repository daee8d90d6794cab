#pragma once
// Conversions of phrase content between formatted (the program's RTF with
// macro items), plain, foreign RTF and HTML. Each builds its own windowless
// document. Every conversion returns false on failure with the out argument
// empty, so callers keep what they had.

#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QMimeData;

namespace bvx
{

class TCustomQozData;

// Loading. Empty data: true, the document unchanged. Failure: false with
// RichMacroSettings().LastRichLoadError set and a log line.
bool LoadRichText(RichDocument &Edit, const QByteArray &Data, bool IsRVF);
QString GetRVFWarningsText(quint32 Flags);

// Exporters (CaseMode applies; labels write their tag to plain text and RTF).
void ApplyCaseMode(RichDocument &Doc);
QByteArray GetRichViewRVF(RichDocument &View);
QByteArray GetRichViewRTF(RichDocument &Edit);
QString GetRichViewText(RichDocument &View);
QByteArray GetRichViewHTML(RichDocument &Edit);

bool RVFToText(const QByteArray &RVF, QString &Text, const TRichSaveItemHook &SaveHandler = {});
bool RVFToRTF(const QByteArray &RVF, bool EncryptMacros, QByteArray &RTF);
bool RVFToHTML(const QByteArray &RVF, QByteArray &HTML);
bool RTFToRVF(const QByteArray &RTF, TCustomQozData *DataContext, QByteArray &RVF);
bool RTFToText(const QByteArray &RTF, QString &Text);
bool RTFToHTML(const QByteArray &RTF, QByteArray &HTML);
bool TextToRTF(const QString &Text, QByteArray &RTF);
bool TextToRVF(const QString &Text, QByteArray &RVF);
// HTML (UTF-8; a byte-order mark is dropped) with pictures from data: addresses;
// http(s) pictures only with AllowRemotePictures; never files.
bool HTMLToRVF(const QByteArray &HTML, QByteArray &RVF);
// The HTML of pasted data (the clipboard's when Source is null) as above;
// false (RVF empty) when it holds no HTML.
bool HTMLClipboardToRVF(QByteArray &RVF, const QMimeData *Source = nullptr);
bool PictureToRVF(const QImage &Graphic, int MaxWidth, int PixelsPerInch, QByteArray &RVF);
bool PictureFileToRVF(const QString &FileName, int MaxWidth, int PixelsPerInch, QByteArray &RVF);
// Every macro, reference and comment made literal text.
bool MakeRichTextLiteral(const QByteArray &Data, bool IsRVF, QByteArray &RVF);
bool ReplaceMacrosInRichText(const QByteArray &Data, const QString &Replacement, bool IsRVF,
                             QByteArray &Output, bool ToRVF);
void ReplaceMacrosInText(const QString &Text, const QString &Replacement, QString &Output);
void TrimTextForPaste(QString &Text, int &LeadingSpaces, int &TrailingSpaces, int &TrailingBreaks);
bool TrimRichTextForPaste(QByteArray &RTF, int &LeadingSpaces, int &TrailingSpaces,
                          int &TrailingBreaks);

// Whether the document needs formatted storage.
bool IsRichFormatted(RichDocument &View, int BaseStyleNo = 0);
// The same over the selected items only.
bool IsSelectionRichFormatted(RichDocument &Edit, int BaseStyleNo = 0);

// The selected part of a document (labels write their tag to plain text).
QString GetRichViewTextOnly(RichDocument &View);
QByteArray GetSelectionRVF(RichDocument &Edit);
QByteArray GetSelectionRTF(RichDocument &Edit);
QByteArray GetSelectionHTML(RichDocument &Edit);

// The text of HTML as a reader sees it (no markup, no scripts, nothing
// fetched). A body without text gives HTML itself when KeepHTMLIfEmpty.
bool HTMLToText(const QString &HTML, bool KeepHTMLIfEmpty, QString &Text);

// Every text of the document in font Name and size Size.
void UpdateStyle(RichDocument &Doc, const QString &Name, int Size);
// Texts in font OrigName (empty: any) of size OrigSize (0: any) get Name
// (when not empty) and Size (when above 0); true when a style changed.
bool UpdateStyleReplace(RichDocument &Doc, const QString &OrigName, int OrigSize,
                        const QString &Name, int Size);

// Inserts stored formatted data at the caret; its lists continue the
// numbering of the lists before the caret (a list with its own start
// number keeps it). False when the data cannot be read.
bool InsertRVFWithListNumbering(RichDocument &Edit, const QByteArray &RVF);

} // namespace bvx
