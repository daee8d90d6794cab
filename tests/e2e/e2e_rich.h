#pragma once
// Formatted phrases of the display tests and what arrives of them.

#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"

#include <QTextBlock>
#include <QTextDocument>

namespace bvx::test
{

// As the phrase editor stores it: the bold word "Bold", then Rest as plain
// text whose macros become macro runs.
inline QByteArray BoldWordThen(const QString &Rest)
{
    RichDocument doc;
    QTextCharFormat bold = doc.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
    doc.InsertText(QStringLiteral("Bold"));
    doc.SetCurTextStyleNo(0);
    InsertPhraseText(doc, Rest, -1, true);
    return GetRichViewRVF(doc);
}

// A bold word, a date macro run, a hidden comment and plain text.
inline QByteArray BoldPhraseWithMacro()
{
    return BoldWordThen(QStringLiteral(" year {#date -f yyyy}(* not for the reader *) end"));
}

// Whether the text of Html starting with Word is bold.
inline bool StartsBold(const QString &Html, const QString &Word)
{
    QTextDocument doc;
    doc.setHtml(Html);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().startsWith(Word))
                return it.fragment().charFormat().fontWeight() >= QFont::Bold;
    return false;
}

inline QString PlainOf(const QString &Html)
{
    QTextDocument doc;
    doc.setHtml(Html);
    return doc.toPlainText();
}

} // namespace bvx::test
