/*
 * Tells macro items from other items by their kind, tag and style, and derives their captions,
 * colours, text styles and saved text. The style functions copy an existing text style, change it
 * and have the document find or add the result, so they return a style number and leave the text
 * alone. Colour mode, replacement text and default font come from one shared settings object that
 * is read at each call.
 */
#include "macroforms/richtext/macro_items.h"

#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

#include <QGuiApplication>
#include <QPalette>

namespace bvx
{

TRichMacroSettings &RichMacroSettings()
{
    static TRichMacroSettings s;
    return s;
}

bool IsMacroTag(const QString &Tag) { return Tag.startsWith(MacroTagPrefix()); }

// Position 7 of a macro tag holds the run mark and the macro text starts at position 8. The size
// test must come first, as a shorter tag has no position 7.
bool IsMacroRunTag(const QString &Tag) { return IsMacroTag(Tag) && Tag.size() > 7 && Tag[7] == u'1'; }

bool IsMacroRunItem(const TRichItem &Item)
{
    return Item.Kind == TRichItemKind::Text && IsMacroRunTag(Item.Tag);
}

bool IsCompactMacroItem(const TRichItem &Item)
{
    return Item.Kind == TRichItemKind::Text && IsMacroTag(Item.Tag) && !IsMacroRunTag(Item.Tag);
}

bool IsMacroLabelItem(const TRichItem &Item)
{
    return Item.Kind == TRichItemKind::Label &&
           (Item.StyleNo == rvsMacroLabel || Item.StyleNo == rvsMacroLabelLocal ||
            Item.StyleNo == rvsMacroLabelLegacy);
}

QString GetMacroCaption(const QString &MacroText)
{
    // The name runs from after the opening brace up to the first blank, or
    // up to the closing brace when the macro has no options.
    qsizetype p = MacroText.indexOf(u' ');
    // "{#DATE}" has no blank, so p is 6 and the caption " #DATE "; "{#DATE -x}" gives the same.
    // The lower bound of 1 keeps the length from going negative for an empty text.
    if (p < 0)
        p = qMax<qsizetype>(1, MacroText.size() - 1);
    return u' ' + MacroText.mid(1, p - 1) + u' ';
}

// Case and order don't matter and other letters are ignored: "Ib" gives 1 + 2 = 3, which
// FontStylesToLetters writes as "bi".
int FontStylesFromLetters(const QString &Letters)
{
    int s = 0;
    const QString l = Letters.toLower();
    if (l.contains(u'b')) s |= 1;
    if (l.contains(u'i')) s |= 2;
    if (l.contains(u'u')) s |= 4;
    if (l.contains(u's')) s |= 8;
    return s;
}

QString FontStylesToLetters(int Styles)
{
    QString s;
    if (Styles & 1) s += u'b';
    if (Styles & 2) s += u'i';
    if (Styles & 4) s += u'u';
    if (Styles & 8) s += u's';
    return s;
}

namespace
{

QColor WindowTextColor()
{
    // The palette needs a GUI application; without one the text is black.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::WindowText);
    return Qt::black;
}

void SetBack(QTextCharFormat &f, quint32 Color)
{
    if (Color == kRichNoColor)
        f.clearBackground();
    else
        f.setBackground(RichColor(Color));
}

} // namespace

int GetMacroTextStyleNo(RichDocument &Edit, quint32 BackColor, int BaseStyleNo)
{
    QTextCharFormat f = Edit.TextStyle(BaseStyleNo < 0 ? Edit.CurTextStyleNo() : BaseStyleNo);
    SetBack(f, BackColor);
    f.setForeground(WindowTextColor());
    // Taken from a comment, the style would otherwise stay hidden, and the macro with it.
    f.clearProperty(richprop::Hidden);
    return Edit.FindOrAddTextStyle(f);
}

int GetPlainTextStyleNo(RichDocument &Edit, bool KeepBackColor)
{
    QTextCharFormat f = Edit.TextStyle(Edit.CurTextStyleNo());
    const bool hasBack = f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush;
    // A background survives only when the caller asks for it and it isn't a macro highlight, so
    // text typed behind a macro doesn't carry on its colour.
    if (!(KeepBackColor && hasBack && !IsMacroPaletteColor(RichColorValue(f.background().color()))))
        f.clearBackground();
    // A hidden style has the comment colour, so the text colour is reset along with the mark.
    if (f.boolProperty(richprop::Hidden)) {
        f.clearProperty(richprop::Hidden);
        f.setForeground(WindowTextColor());
    }
    return Edit.FindOrAddTextStyle(f);
}

int GetCommentTextStyleNo(RichDocument &Edit)
{
    QTextCharFormat f = Edit.TextStyle(Edit.CurTextStyleNo());
    f.clearBackground();
    f.setForeground(RichColor(0x008000));
    f.setProperty(richprop::Hidden, true);
    return Edit.FindOrAddTextStyle(f);
}

bool IsHiddenTextStyle(RichDocument &Edit)
{
    return Edit.TextStyle(Edit.CurTextStyleNo()).boolProperty(richprop::Hidden);
}

bool IsMacroPaletteColor(quint32 Color)
{
    static const quint32 palette[] = {0xD8D8F5, 0xD8F0F5, 0xD8F5DF, 0xF3F5D8, 0xF5E6D8,
                                      0xF5D8DB, 0xEDD8F5, 0xEAEAEA, 0xBFE5E0};
    for (quint32 c : palette)
        if (c == Color)
            return true;
    return false;
}

quint32 GetMacroHighlightColor(const QString &MacroText)
{
    switch (RichMacroSettings().MacroColorMode) {
    case 0: return kRichNoColor;
    case 1: return kMacroLabelColor;
    default: break;
    }
    // Skips the two opening characters and stops at the blank or the closing brace: "{#DATE -x}"
    // has its blank at 6, so 4 characters from position 2 give "DATE".
    qsizetype blank = MacroText.indexOf(u' ');
    const qsizetype end = blank < 0 ? MacroText.size() - 1 : blank;
    const QString name = MacroText.mid(2, qMax<qsizetype>(0, end - 2));
    return MacroColorOf(name);
}

bool SaveMacroItemAsText(const TRichItem &Item, TRichTarget Target, QString &Out)
{
    // Labels are written as their macro text for plain text and RTF, compact items for plain text
    // only. In the other cases the result is false and Out stays untouched.
    if (Item.Kind == TRichItemKind::Label &&
        (Item.StyleNo == rvsMacroLabel || Item.StyleNo == rvsMacroLabelLocal)) {
        if (Target == TRichTarget::Plain || Target == TRichTarget::RTF) {
            Out = Item.Tag;
            return true;
        }
        return false;
    }
    if (Target == TRichTarget::Plain && IsCompactMacroItem(Item)) {
        Out = Item.Tag.mid(8);
        return true;
    }
    return false;
}

bool SaveMacroItemAsReplacement(const TRichItem &Item, TRichTarget, QString &Out)
{
    if (!IsMacroLabelItem(Item))
        return false;
    Out = UnescapeMacroTextAll(RichMacroSettings().ReplacementText);
    return true;
}

void ApplyDefaultFont(RichDocument &Doc)
{
    const TRichMacroSettings &s = RichMacroSettings();
    Doc.SetDefaultFont(s.DefaultFontName, s.DefaultFontSize, FontStylesFromLetters(s.DefaultFontStyle));
}

} // namespace bvx
