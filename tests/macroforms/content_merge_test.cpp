// Captured content merged into template phrases of a real phrase tree: the
// content macros found anywhere in the template's document (table cells
// too), damaged formatting on either side, and content that itself reads
// like a content macro.
#include "macroforms/rich_form_run.h"

#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_state.h"
#include "phrasedata/phrase.h"
#include "platform/richtext/rich_document.h"
#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The text of every item, cells included, joined by "|", with the macros left.
QString ItemTexts(const QByteArray &Rich, QStringList *Macros = nullptr)
{
    RichDocument doc;
    if (!LoadRichText(doc, Rich, true))
        return QStringLiteral("<unreadable>");
    QStringList texts;
    ForEachRichItem(doc.Document(), [&texts](const TRichItem &Item) {
        if (Item.HasText())
            texts << Item.Text;
    });
    if (Macros)
        for (const TMacroSpan &m : MacroSpans(doc))
            *Macros << m.Text;
    return texts.join(u'|');
}

// A formatted template: a table of one row, "Name:" and Cell in its two cells.
QByteArray TableTemplate(const QString &Cell)
{
    RichDocument doc;
    QTextTable *table = doc.Caret().insertTable(1, 2);
    doc.Caret() = table->cellAt(0, 0).firstCursorPosition();
    doc.InsertText(QStringLiteral("Name:"));
    doc.Caret() = table->cellAt(0, 1).firstCursorPosition();
    InsertPhraseText(doc, Cell, 0);
    return GetRichViewRVF(doc);
}

} // namespace

TEST(ContentMerge, TheContentGoesWhereTheTemplateAsksAndDamageLosesNothing)
{
    TreeFixture t;
    const QByteArray italicAnn = QByteArrayLiteral("{\\rtf1\\ansi{\\i Ann}\\par}");
    struct Case {
        const char *name;
        QString templatePlain;
        QByteArray templateRich; // empty: a plain template
        QString content;
        QByteArray contentRich;
        bool contentIsRVF;
        bool merged;
        QString text;       // Text afterwards
        QString itemTexts;  // RichData afterwards, item by item
    };
    const Case cases[] = {
        {"content macro in a table cell", QStringLiteral("Name:\t{#content}"),
         TableTemplate(QStringLiteral("{#content}")), QStringLiteral("Ann"), italicAnn, false, true,
         QString(), QStringLiteral("Name:|Ann")},
        {"damaged captured formatting: the plain text arrives", QStringLiteral("To {#content}"),
         TableTemplate(QStringLiteral("To {#content}")), QStringLiteral("Ann"),
         QByteArrayLiteral("not formatted text"), true, true, QString(), QStringLiteral("Name:|To Ann")},
        {"damaged template formatting: nothing changes", QStringLiteral("x"),
         QByteArrayLiteral("\x01\x02 binary"), QStringLiteral("Ann"), italicAnn, false, false,
         QStringLiteral("Ann"), QString()},
        {"content that reads like a content macro stays text", QStringLiteral("A{#content}B"), {},
         QStringLiteral("{#content}"), {}, false, true, QStringLiteral("A{#content}B"), QString()},
        {"empty template", QString(), {}, QStringLiteral("Ann"), {}, false, true, QStringLiteral("Ann"),
         QStringLiteral("Ann")},
    };
    TCustomQozData *context = t.file;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQozPhrase *tmpl = t.Phrase(t.file, QString::fromLatin1(c.name), c.templatePlain);
        if (!c.templateRich.isEmpty())
            tmpl->SetData(c.templatePlain, c.templateRich, true, false, {}, {}, nullptr, nullptr, {});
        SetMacroDataContext(context, false);
        QString text = c.content;
        QByteArray rich = c.contentRich;
        EXPECT_EQ(MergeContentIntoPhrase(tmpl, text, rich, c.contentIsRVF), c.merged);
        // The data context of a running phrase is the same afterwards.
        EXPECT_EQ(GetMacroDataContext(false), context);
        if (!c.merged) {
            EXPECT_EQ(text, c.content);
            EXPECT_EQ(rich, c.contentRich);
            continue;
        }
        if (!c.text.isEmpty())
            EXPECT_EQ(text.trimmed(), c.text);
        QStringList macros;
        const QString items = ItemTexts(rich, &macros);
        if (!c.itemTexts.isEmpty())
            EXPECT_EQ(items, c.itemTexts);
        EXPECT_FALSE(macros.join(u' ').contains(QLatin1String("content"), Qt::CaseInsensitive))
            << macros.join(u' ').toStdString();
    }
}
