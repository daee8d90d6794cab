#include "macroforms/rich_form_run.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_state.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "platform/richtext/rich_document.h"

#include <QTextDocumentFragment>

#include <algorithm>

namespace bvx
{

namespace
{

// The name of a macro text "{#name options}", lower case.
QString MacroName(const QString &MacroText)
{
    if (!MacroText.startsWith(QLatin1String("{#")))
        return QString();
    int end = 2;
    while (end < MacroText.size() && !MacroText.at(end).isSpace() && MacroText.at(end) != u'}')
        ++end;
    return MacroText.mid(2, end - 2).toLower();
}

// A loaded fragment ends in an empty paragraph when its source ended with a
// paragraph mark: that mark would split the template's line.
void DropTrailingEmptyParagraph(RichDocument &Part)
{
    QTextDocument *doc = Part.Document();
    if (doc->blockCount() < 2)
        return;
    const QTextBlock last = doc->lastBlock();
    if (last.length() > 1 || last.textList())
        return;
    QTextCursor cur(doc);
    cur.setPosition(last.position() - 1);
    cur.setPosition(last.position(), QTextCursor::KeepAnchor);
    cur.removeSelectedText();
}

// The new content at the caret: formatted when wanted and readable, else
// as text in the document's plain style.
void InsertContent(RichDocument &Doc, const QString &Text, const QByteArray &RichData,
                   bool IsRVF, bool Formatted)
{
    Doc.SetCurTextStyleNo(GetPlainTextStyleNo(Doc, false));
    if (Formatted && !RichData.isEmpty()) {
        RichDocument part;
        if (LoadRichText(part, RichData, IsRVF)) {
            DropTrailingEmptyParagraph(part);
            if (!part.IsEmpty()) {
                Doc.Caret().insertFragment(QTextDocumentFragment(part.Document()));
                Doc.AdoptFormats();
            }
            return;
        }
        // Unreadable formatting: the plain text still arrives.
    }
    if (!Text.isEmpty())
        Doc.InsertText(Text);
}

} // namespace

bool MergeContentIntoPhrase(TQozPhrase *Phrase, QString &Text, QByteArray &RichData, bool IsRVF)
{
    if (!Phrase)
        return false;
    TCustomQozData *previous = GetMacroDataContext(false);
    SetMacroDataContext(Phrase->ParentFile(), false);
    SetMacroPreviewMode(false, true);
    WaitForMacroTasks();
    struct Restore {
        TCustomQozData *Context;
        ~Restore() { SetMacroDataContext(Context, false); }
    } restore{previous};

    RichDocument doc;
    const bool formattedTemplate = Phrase->ViewMode() != 0;
    const QByteArray templateRich = formattedTemplate ? Phrase->RichText() : QByteArray();
    if (!templateRich.isEmpty()) {
        if (!LoadRichText(doc, templateRich, Phrase->NewRichFormat()))
            return false;
        if (!ConvertLegacyMacroLabels(doc))
            UpdateMacroDisplay(doc);
    } else {
        InsertPhraseText(doc, Phrase->GetPlainText(false));
    }
    const bool keepFormatting = formattedTemplate || Text.isEmpty();

    // Each content macro takes the content; the last first, so that the
    // places of those before it stay where they were.
    std::vector<TMacroSpan> spans = MacroSpans(doc);
    spans.erase(std::remove_if(spans.begin(), spans.end(),
                               [](const TMacroSpan &s) {
                                   return MacroName(s.Text) != QLatin1String("content");
                               }),
                spans.end());
    QTextCursor &caret = doc.Caret();
    if (spans.empty()) {
        caret.movePosition(QTextCursor::End);
        InsertContent(doc, Text, RichData, IsRVF, keepFormatting);
    }
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        caret.setPosition(it->Start);
        caret.setPosition(it->End, QTextCursor::KeepAnchor);
        caret.removeSelectedText();
        InsertContent(doc, Text, RichData, IsRVF, keepFormatting);
    }
    Text = GetRichViewText(doc);
    RichData = GetRichViewRVF(doc);
    return true;
}

} // namespace bvx
