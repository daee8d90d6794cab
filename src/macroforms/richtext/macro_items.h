#pragma once
// Macros, variable references and comments as items of a formatted
// document: their tags, styles, colours and captions, and how each item is
// written when a document is saved as plain text, HTML or RTF.
//
// Item forms (stored in phrase data, so binding):
//   macro run      one text item per code line, tag "[MACRO]1" + L + N: L "1" on the
//                  last line, N a number shared by the lines of one stretch
//   compact item   tag "[MACRO]0" + whole macro text; read and converted only
//   variable label item style -220, tag "{{name}}", caption the name
//   local label    item style -221, tag the macro text, caption its variable name
//   legacy label   item style -210 (read, converted)
//   comment        hidden green text "(* … *)"

#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QString>

namespace bvx
{

constexpr int rvsMacroLabelLegacy = -210;
constexpr int rvsMacroLabel = -220;
constexpr int rvsMacroLabelLocal = -221;
constexpr quint32 kMacroLabelColor = 0xF0CAA6;

inline const QString &MacroTagPrefix()
{
    static const QString s = QStringLiteral("[MACRO]");
    return s;
}
inline const QString &VarTag()
{
    static const QString s = QStringLiteral("[VARTAG]");
    return s;
}

// Settings and state the formatted-text macro code shares (one per program).
struct TRichMacroSettings {
    int DefaultFontSize = 10;
    QString DefaultFontName = QStringLiteral("Arial");
    QString DefaultFontStyle;      // letters b, i, u, s
    int MacroColorMode = 2;        // 0 none, 1 one colour, 2 colour per macro
    int HTMLFontConversionType = 0;
    bool OldPlainView = false;     // macros stay plain code in the editor
    bool FullMacros = false;       // ConvertMacroItems re-parses existing runs
    int CaseMode = 0;              // 0 none, 1 first letter upper, 2 all upper
    bool AllowRemotePictures = false; // HTML import may fetch http(s) pictures
    QString LastRichLoadError;
    QString ReplacementText;       // what SaveMacroItemAsReplacement writes
};
TRichMacroSettings &RichMacroSettings();

bool IsMacroTag(const QString &Tag);
// A run item: "[MACRO]" with display flag 1.
bool IsMacroRunTag(const QString &Tag);
bool IsMacroRunItem(const TRichItem &Item);
bool IsCompactMacroItem(const TRichItem &Item);
bool IsMacroLabelItem(const TRichItem &Item); // -210, -220 or -221

// " #name " of a macro text.
QString GetMacroCaption(const QString &MacroText);
int FontStylesFromLetters(const QString &Letters);
QString FontStylesToLetters(int Styles);

// Text styles: a copy of a style changed as named, found equal or added.
int GetMacroTextStyleNo(RichDocument &Edit, quint32 BackColor, int BaseStyleNo);
int GetPlainTextStyleNo(RichDocument &Edit, bool KeepBackColor);
int GetCommentTextStyleNo(RichDocument &Edit);
bool IsHiddenTextStyle(RichDocument &Edit);
bool IsMacroPaletteColor(quint32 Color);

// The background of a macro by the colour mode; kRichNoColor for none.
quint32 GetMacroHighlightColor(const QString &MacroText);

// Save-item handlers.
bool SaveMacroItemAsText(const TRichItem &Item, TRichTarget Target, QString &Out);
bool SaveMacroItemAsReplacement(const TRichItem &Item, TRichTarget Target, QString &Out);

// A fresh windowless document whose style 0 is the default font.
void ApplyDefaultFont(RichDocument &Doc);

} // namespace bvx
