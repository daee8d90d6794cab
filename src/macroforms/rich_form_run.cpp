#include "macroforms/rich_form_run.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "foundation/logger.h"
#include "macroforms/richtext/macro_escapes.h"
#include "macroforms/richtext/rich_controls.h"
#include "macroforms/richtext/rich_form.h"
#include "macros/macro_syntax.h"

#include "ui/dialog_windows.h"
#include "ui/input_windows.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <climits>
#include "macros/macro_state.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "platform/richtext/rich_document.h"

#include <QTextDocumentFragment>
#include <QTimer>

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

// The size and place of the on-screen form, kept from one run to the next.
int gFormLeft = INT_MIN, gFormTop = INT_MIN, gFormWidth = INT_MIN, gFormHeight = INT_MIN;

// The value an embedded control gives. Text the user typed stands as text
// (its macro code escaped); the author's values are macro code as written.
QString ControlValue(QWidget *Control, const QString &Tag)
{
    if (auto *box = qobject_cast<QCheckBox *>(Control)) {
        // "checked|unchecked", split at the first "|" outside macros.
        int depth = 0, split = -1;
        for (int i = 0; i < Tag.size() && split < 0; ++i) {
            if (Tag.mid(i, 2) == u"{#" || Tag.mid(i, 2) == u"{{")
                ++depth;
            else if (Tag.at(i) == u'}' && depth > 0)
                --depth;
            else if (Tag.at(i) == u'|' && depth == 0)
                split = i;
        }
        const QString on = split < 0 ? Tag : Tag.left(split);
        const QString off = split < 0 ? QString() : Tag.mid(split + 1);
        switch (box->checkState()) {
        case Qt::Checked: return on.isEmpty() ? box->text() : on;
        case Qt::Unchecked: return off;
        default: return QString();
        }
    }
    if (auto *combo = qobject_cast<QComboBox *>(Control)) {
        const int index = combo->currentIndex();
        const QStringList values = Tag.isEmpty() ? QStringList() : Tag.split(u'|');
        if (index >= 0 && combo->currentText() == combo->itemText(index))
            return index < values.size() ? values[index] : combo->itemText(index);
        QString typed = combo->currentText();
        EscapeMacroText(typed);
        return typed;
    }
    if (auto *date = qobject_cast<QDateEdit *>(Control))
        return date->text();
    QString typed;
    if (auto *edit = qobject_cast<QLineEdit *>(Control))
        typed = edit->text();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(Control))
        typed = memo->toPlainText();
    EscapeMacroText(typed);
    return typed;
}

// The macro dialog hooks of the engine around the form: its first
// activation lets the keyboard through to it, hiding gives it back.
class TFormHooks : public QObject
{
public:
    explicit TFormHooks(QWidget *Form) : QObject(Form), fForm(Form)
    {
        if (OnMacroDialogCreate)
            OnMacroDialogCreate(Form);
        Form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == fForm && Event->type() == QEvent::WindowActivate && fFirst) {
            fFirst = false;
            if (OnMacroDialogActivate)
                OnMacroDialogActivate(fForm);
        } else if (Watched == fForm && Event->type() == QEvent::Hide && OnMacroDialogHide) {
            OnMacroDialogHide(fForm);
        }
        return false;
    }

private:
    QWidget *fForm;
    bool fFirst = true;
};

// Shows the document with its controls as a form; on OK every control is
// replaced by its value. The window's modal result.
int ShowControlForm(RichDocument &Doc, const TRichFormRun &Run)
{
    TRichForm form;
    new TFormHooks(&form);
    if (!Run.Caption.isEmpty())
        form.setWindowTitle(Run.Caption);
    form.EditBtn->setVisible(Run.ShowEditButton);
    if (!LoadRichText(form.Doc, GetRichViewRVF(Doc), true))
        return 2;
    form.RichMemo->SyncControls();
    if (gFormWidth != INT_MIN && gFormHeight != INT_MIN)
        form.resize(gFormWidth, gFormHeight);
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect wanted(gFormLeft, gFormTop, form.width(), form.height());
    if (gFormLeft != INT_MIN && gFormTop != INT_MIN && (area.isNull() || area.intersects(wanted)))
        form.move(gFormLeft, gFormTop);
    else if (!area.isNull())
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    QTimer::singleShot(0, &form, [&form] { FocusFirstControl(form.RichMemo); });
    int result = RunModal(form);
    gFormLeft = form.x();
    gFormTop = form.y();
    gFormWidth = form.width();
    gFormHeight = form.height();
    if (result == QDialog::Rejected)
        result = 2;
    if (result != 1)
        return result;
    // The values from the last control back, so the places before stay.
    struct TValue {
        int Pos;
        QString Text;
    };
    std::vector<TValue> values;
    for (QWidget *w : form.RichMemo->Controls()) {
        QString tag;
        GetControlTag(form.RichMemo, w, tag);
        values.push_back({form.RichMemo->ControlPosition(w), ControlValue(w, tag)});
    }
    std::sort(values.begin(), values.end(),
              [](const TValue &a, const TValue &b) { return a.Pos > b.Pos; });
    for (const TValue &v : values) {
        if (v.Pos < 0)
            continue;
        QTextCursor c(form.Doc.Document());
        c.setPosition(v.Pos);
        c.setPosition(v.Pos + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = RichStylePart(c.charFormat());
        f.setObjectType(QTextFormat::NoObject);
        c.removeSelectedText();
        form.Doc.Caret() = c;
        c.setCharFormat(f);
        InsertPhraseText(form.Doc, v.Text, -1, true);
    }
    Doc.Clear();
    LoadRichText(Doc, GetRichViewRVF(form.Doc), true);
    return 1;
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
    if (!Run.DryRun && HasControlItems(doc.Document())) {
        // The controls make the phrase a form: a static pass fills the text
        // around them, the user fills them, then the real pass runs.
        SetMacroPreviewMode(true, true);
        run.ParseMacros(true, true);
        SetMacroPreviewMode(false, true);
        if (stopped()) {
            Run.RichData.clear();
            return 2;
        }
        const int shown = ShowControlForm(doc, Run);
        if (shown != 1) {
            Run.RichData.clear();
            return shown;
        }
    }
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
