#include "macroforms/rich_form_run.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "foundation/logger.h"
#include "macroforms/richtext/macro_escapes.h"
#include "macroforms/richtext/rich_controls.h"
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

// Formatted runs nest through variables and inserted phrases.
constexpr int kMaxRichRunDepth = 32;
bool gRichRunActive = false;
int gRichRunDepth = 0;

struct TRunNesting {
    TRunNesting()
    {
        if (!gRichRunActive) {
            gRichRunActive = true;
            gRichRunDepth = 1;
        } else {
            ++gRichRunDepth;
        }
    }
    ~TRunNesting()
    {
        if (--gRichRunDepth <= 0) {
            gRichRunDepth = 0;
            gRichRunActive = false;
        }
    }
};

struct TContextSwitch {
    explicit TContextSwitch(TCustomQozData *File) : Saved(GetMacroDataContext(false))
    {
        SetMacroDataContext(File, false);
    }
    ~TContextSwitch() { SetMacroDataContext(Saved, false); }
    TCustomQozData *Saved;
};

// Loads the run's document: its formatted form, else its plain text with
// the macro code as macro items.
void LoadRunDocument(RichDocument &Doc, TRichFormRun &Run)
{
    if (!Run.RichData.isEmpty()) {
        if (LoadRichText(Doc, Run.RichData, true)) {
            if (!ConvertLegacyMacroLabels(Doc))
                UpdateMacroDisplay(Doc);
            RemoveComments(Doc);
            return;
        }
        Run.LoadFailed = true;
        Log.Add(QStringLiteral("Formatted phrase cannot be read, its plain text is used: ") +
                    RichMacroSettings().LastRichLoadError,
                true, 0);
        Doc.Clear();
    }
    if (!Run.PlainText.isEmpty())
        InsertPhraseText(Doc, Run.PlainText);
    RemoveComments(Doc);
}

} // namespace

bool RichRunActive()
{
    return gRichRunActive;
}

int RichRunDepth()
{
    return gRichRunDepth;
}

int ExecuteRichForm(TRichFormRun &Run)
{
    TContextSwitch context(Run.File);
    const bool inPreview = IsMacroPreviewMode();
    TRunNesting nesting;
    // Inside a static rendering a run nested too deep stops there.
    if (inPreview && gRichRunDepth > kMaxRichRunDepth)
        return 2;
    if (inPreview)
        SetMacroPreviewMode(false, true);
    TRichMacroSettings &settings = RichMacroSettings();
    struct TCaseReset {
        int &Mode;
        ~TCaseReset() { Mode = 0; }
    } caseReset{settings.CaseMode};

    RichDocument doc;
    LoadRunDocument(doc, Run);
    settings.CaseMode = Run.AllUpper ? 2 : Run.FirstUpper ? 1 : 0;
    const bool formattedIn = IsRichFormatted(doc);
    Run.IsFormatted = formattedIn;

    TRichMacroRun run(doc, Run.Callbacks, Run.File, Run.TargetWnd);
    run.IsFormatted = formattedIn;
    const auto stopped = [&] { return Run.Callbacks.Stopped && Run.Callbacks.Stopped(); };
    if (Run.DryRun)
        SetMacroPreviewMode(true, true);
    run.ParseMacros(Run.DryRun, false);
    const int result = stopped() ? 2 : 1;
    Run.TargetWnd = run.Target();

    // The outputs.
    if (Run.AsRVF || Run.KeepTextEscapes)
        Run.PlainText = GetRichViewText(doc);
    if (!Run.AsRVF) {
        CleanupMacroEscapes(doc);
        if (!Run.KeepTextEscapes)
            Run.PlainText = GetRichViewText(doc);
    }
    Run.IsFormatted = formattedIn || IsRichFormatted(doc);
    if (Run.IsFormatted) {
        Run.RichData = Run.AsRVF ? GetRichViewRVF(doc) : GetRichViewRTF(doc);
        Run.HTMLText = QString::fromUtf8(GetRichViewHTML(doc));
    } else {
        Run.RichData.clear();
        Run.HTMLText.clear();
    }
    return result;
}

int RenderRichHint(QString &PlainText, QByteArray &RVF, const TRichRunCallbacks &Callbacks)
{
    if (PlainText.isEmpty() && RVF.isEmpty())
        return 1;
    TContextSwitch context(GetMacroDataContext(false));
    const bool wasPreview = IsMacroPreviewMode();
    if (!wasPreview)
        SetMacroPreviewMode(true, true);
    struct TPreviewOff {
        bool Was;
        ~TPreviewOff()
        {
            if (!Was)
                SetMacroPreviewMode(false, true);
        }
    } previewOff{wasPreview};
    TRunNesting nesting;
    if (gRichRunDepth > kMaxRichRunDepth)
        return 2;
    TRichFormRun in;
    in.RichData = RVF;
    in.PlainText = PlainText;
    RichDocument doc;
    LoadRunDocument(doc, in);
    CleanupMacroEscapes(doc);
    TRichMacroRun run(doc, Callbacks, GetMacroDataContext(false), 0);
    run.HintMode = true;
    run.ParseMacros(true, true);
    PlainText = GetRichViewText(doc);
    RVF = GetRichViewRVF(doc);
    return 1;
}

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
