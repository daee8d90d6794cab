// Macros in the phrase editor: inserting one from the "Insert Macro" menu,
// the ribbon's macro group and the macro keys (Ctrl+D …), and editing the
// macro at the caret through its parameter dialog (double click).
#include "editors/phrase_frame.h"

#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/form_field_names.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_menu.h"
#include "macros/macro_options.h"
#include "macros/macro_table.h"
#include "macros/text_macros.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/global_variables.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QStackedWidget>
#include <QTextDocument>

namespace bvx
{

namespace
{
// The caption an entry was built with ("&&" for "&"), before its hotkey letter.
QString EntryName(const QAction *A)
{
    const QVariant v = A->data();
    return QString(v.isValid() ? v.toString() : A->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString RowName(int Row)
{
    return Row >= 0 && Row < kMacroCount ? MacroRow(Row).MacroWideString : QString();
}

// The text a preset entry of a macro's submenu stands for (empty: none, the
// dialog opens instead).
QString PresetMacro(int Row, int Index)
{
    QString preset;
    switch (Row) {
    case 5:
        preset = GetDirectoryFieldMacro(Index, true);
        break;
    case 11:
        preset = GetDateTimePreset(Index);
        break;
    case 89:
        preset = GetMailDataFieldMacro(Index);
        break;
    case 40:
        // The key-press row has no name of its own.
        preset = GetKeyItemMacro(Index);
        return preset.isEmpty() ? QString() : QStringLiteral("{#") + preset + u'}';
    default:
        return {};
    }
    return preset.isEmpty() ? QString() : QStringLiteral("{#") + RowName(Row) + u' ' + preset + u'}';
}

// The body of a macro text: without its "{#" and "}".
QString MacroBody(const QString &Text)
{
    QString body = Text;
    if (body.startsWith(QLatin1String("{#")))
        body.remove(0, 2);
    if (body.endsWith(u'}'))
        body.chop(1);
    return body;
}
} // namespace

TMacroMenuHandlers TPhraseFrame::MacroMenuHandlers()
{
    TMacroMenuHandlers h;
    h.Macro = [this](QAction *A) { DoInsertMacro(ObjectTag(A), -1); };
    h.Key = [this](QAction *A) { DoInsertMacro(40, ObjectTag(A)); };
    h.DateTime = [this](QAction *A) { DoInsertMacro(11, ObjectTag(A)); };
    h.DirectoryField = [this](QAction *A) { DoInsertMacro(5, ObjectTag(A)); };
    h.MailData = [this](QAction *A) { DoInsertMacro(89, ObjectTag(A)); };
    h.Row96 = [this](QAction *A) { DoInsertMacro(96, ObjectTag(A)); };
    h.Variable = [this](QAction *A) { GlobalVarClick(EntryName(A)); };
    h.TempValue = [this](QAction *A) { VarClick(EntryName(A)); };
    return h;
}

void TPhraseFrame::RibbonMacroClick(int Row, int SubEntry)
{
    DoInsertMacro(Row, SubEntry);
}

bool TPhraseFrame::CheckAIEngineReady(int MacroIndex)
{
    constexpr int kTranslateRow = 81, kOpenAIRow = 147;
    if (MacroIndex != kTranslateRow && MacroIndex != kOpenAIRow)
        return true;
    if (AIEngineReady && AIEngineReady(MacroIndex))
        return true;
    const bool translation = MacroIndex == kTranslateRow;
    const QString question =
        translation
            ? TranslateStrOr(
                  3978, "No translation service is set up yet. Open the translation settings now?")
            : TranslateStrOr(4145, "No AI text service is set up yet. Open the AI settings now?");
    if (!ConfirmWarning || !ConfirmWarning(TranslateStrOr(837, "Information"), question))
        return true;
    if (OpenSettings)
        OpenSettings(-1, translation ? 5 : 16);
    return false;
}

void TPhraseFrame::DoInsertMacro(int Tag, int AParam)
{
    if (!curData || EditDisabled || !DoEnabled() || ViewControl->currentIndex() != kRichPage)
        return;
    if (!CheckAIEngineReady(Tag))
        return;
    {
        // The dialogs of form-field macros offer the fields of this phrase.
        TFlagScope saving(SavingPhraseData);
        CollectFormFields(GetRichViewText(fDoc), true);
    }
    QString text, params;
    // A form field, random text or gender switch over selected text: its
    // dialog opens with the parameters the selection gives.
    if (AParam < 0 && (Tag == 134 || Tag == 145 || Tag == 105) &&
        RichMemo->textCursor().hasSelection() && !TextMacroFromSelection(Tag, params))
        params.clear();
    if (AParam >= 0) {
        // The embedded form controls have no menu of their own here.
        if (Tag == 96)
            return;
        text = PresetMacro(Tag, AParam);
    }
    if (text.isEmpty())
        ShowMacroDialog(Tag, true, false, text, 0, false, QString(), QString(), params);
    if (text.isEmpty())
        return;
    DoInsertMacroText(text);
    RichMemo->setFocus(Qt::OtherFocusReason);
}

void TPhraseFrame::DoInsertMacroText(const QString &Text)
{
    if (Text.isEmpty() || !curData || RichMemo->isReadOnly() || ViewControl->currentIndex() != kRichPage)
        return;
    {
        TFlagScope skip(SkipTextChange);
        QTextCursor &caret = fDoc.Caret();
        caret = RichMemo->textCursor();
        caret.beginEditBlock();
        if (caret.hasSelection())
            caret.removeSelectedText();
        // The macro takes the text style at the caret as its base.
        const int base = fDoc.StyleAtCaret();
        fDoc.SetCurTextStyleNo(base);
        if (Text.startsWith(QLatin1String("{{")))
            InsertMacroLabel(fDoc, Text);
        else
            InsertMacroText(fDoc, Text, base, false);
        caret.endEditBlock();
        RichMemo->setTextCursor(caret);
        // What is typed next is ordinary text again.
        RichMemo->setCurrentCharFormat(fDoc.ItemFormat(base, QString()));
    }
    fWasNew = false;
    CheckRichFormat();
    CharCountUpdateTimer.start();
}

void TPhraseFrame::GlobalVarClick(const QString &Caption)
{
    if (Caption.isEmpty() || EditDisabled || !DoEnabled())
        return;
    DoInsertMacroText(QStringLiteral("{{") + Caption + QStringLiteral("}}"));
    if (RichMemo->isVisible())
        RichMemo->setFocus(Qt::OtherFocusReason);
}

void TPhraseFrame::VarClick(const QString &Caption)
{
    if (EditDisabled || !DoEnabled())
        return;
    if (Caption.isEmpty()) {
        // The entry for a new temporary value: its dialog.
        DoInsertMacro(110, -1);
        return;
    }
    DoInsertMacroText(QStringLiteral("{#") + RowName(110) + u' ' + Caption + QStringLiteral(" -variablename ") +
                      TGlobalVariable::PrepareVariableName(Caption) + u'}');
    if (RichMemo->isVisible())
        RichMemo->setFocus(Qt::OtherFocusReason);
}

bool TPhraseFrame::MacroSpanAtCaret(TMacroSpan &Span)
{
    if (ViewControl->currentIndex() != kRichPage)
        return false;
    const int pos = RichMemo->textCursor().position();
    for (const TMacroSpan &s : MacroSpans(fDoc)) {
        // A run holds the caret between its first and last character; a
        // label also when the caret stands right before or after it.
        if ((s.Start < pos && pos < s.End) || (s.IsLocalLabel && (pos == s.Start || pos == s.End))) {
            Span = s;
            return true;
        }
        if (s.Start > pos)
            break;
    }
    return false;
}

bool TPhraseFrame::IsInMacro()
{
    TMacroSpan span;
    return MacroSpanAtCaret(span);
}

void TPhraseFrame::ReplaceMacroSpan(const TMacroSpan &Span, const QString &Text)
{
    QTextCursor c = RichMemo->textCursor();
    c.setPosition(Span.Start);
    c.setPosition(Span.End, QTextCursor::KeepAnchor);
    RichMemo->setTextCursor(c);
    DoInsertMacroText(Text);
}

void TPhraseFrame::EditLocalMacro(const QString &S)
{
    if (EditDisabled || !DoEnabled())
        return;
    TMacroSpan span;
    if (!MacroSpanAtCaret(span) || !span.IsLocalLabel)
        return;
    {
        TFlagScope saving(SavingPhraseData);
        CollectFormFields(GetRichViewText(fDoc), true);
    }
    const int row = MacroIndexOf(MacroNameOf(S));
    QString text;
    if (!ShowMacroDialog(row, true, false, text, 0, false, QString(), QString(), row == 40 ? S : MacroParamsOf(S)))
        return;
    ReplaceMacroSpan(span, text);
}

void TPhraseFrame::EditMacro()
{
    if (EditDisabled || !DoEnabled())
        return;
    TMacroSpan span;
    if (!MacroSpanAtCaret(span))
        return;
    if (span.IsLocalLabel) {
        EditLocalMacro(MacroBody(span.Text));
        return;
    }
    {
        TFlagScope saving(SavingPhraseData);
        CollectFormFields(GetRichViewText(fDoc), true);
    }
    // The whole macro is selected while its dialog is open.
    QTextCursor c = RichMemo->textCursor();
    c.setPosition(span.Start);
    c.setPosition(span.End, QTextCursor::KeepAnchor);
    RichMemo->setTextCursor(c);
    const QString body = MacroBody(span.Text);
    const int row = MacroIndexOf(MacroNameOf(body));
    QString text;
    if (!ShowMacroDialog(row, true, false, text, 0, false, QString(), QString(),
                         row == 40 ? body : MacroParamsOf(body)))
        return;
    ReplaceMacroSpan(span, text);
}

QString TPhraseFrame::IsInGlobalVar(int *LabelStart)
{
    if (LabelStart)
        *LabelStart = -1;
    if (ViewControl->currentIndex() != kRichPage)
        return QString();
    QTextDocument *doc = RichMemo->document();
    const int pos = RichMemo->textCursor().position();
    // A label is one character: the one before the caret, else the one after it.
    for (const int at : {pos - 1, pos}) {
        if (at < 0 || at >= doc->characterCount() - 1)
            continue;
        QTextCursor c(doc);
        c.setPosition(at);
        c.setPosition(at + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        const QString tag = f.stringProperty(richprop::Tag);
        if (f.objectType() == kRichLabelObject && tag.startsWith(QLatin1String("{{")) &&
            tag.endsWith(QLatin1String("}}"))) {
            if (LabelStart)
                *LabelStart = at;
            return tag.mid(2, tag.size() - 4);
        }
    }
    // A reference written inside the macro at the caret.
    TMacroSpan span;
    if (!MacroSpanAtCaret(span) || span.IsLocalLabel)
        return QString();
    const int offset = pos - span.Start;
    if (offset < 2)
        return QString();
    const qsizetype open = span.Text.lastIndexOf(QLatin1String("{{"), offset - 2);
    if (open < 0)
        return QString();
    const qsizetype close = span.Text.indexOf(QLatin1String("}}"), open + 2);
    return close < 0 ? QString() : span.Text.mid(open + 2, close - open - 2);
}

void TPhraseFrame::EditVarItemClick()
{
    if (EditDisabled || !DoEnabled())
        return;
    TMacroSpan span;
    if (MacroSpanAtCaret(span) && span.IsLocalLabel) {
        EditLocalMacro(MacroBody(span.Text));
        return;
    }
    int label = -1;
    const QString name = IsInGlobalVar(&label);
    if (label < 0) {
        EditMacro();
        return;
    }
    // A variable that holds one macro is edited through that macro's dialog.
    QString single;
    if (!VariableSingleMacroHook || !VariableSingleMacroHook(name, single))
        return;
    QString text, embed;
    VariableMacroText(name, text, embed);
    {
        TFlagScope saving(SavingPhraseData);
        CollectFormFields(GetRichViewText(fDoc), true);
    }
    QString result;
    if (!ShowVariableMacroDialog(name, single, text, embed, -1, 0, result) || result.isEmpty())
        return;
    QTextCursor c = RichMemo->textCursor();
    c.setPosition(label);
    c.setPosition(label + 1, QTextCursor::KeepAnchor);
    RichMemo->setTextCursor(c);
    DoInsertMacroText(result);
    if (RichMemo->isVisible())
        RichMemo->setFocus(Qt::OtherFocusReason);
}

bool TPhraseFrame::MacroReference(const QString &MacroText, QString &Reference, bool &IsId)
{
    const QString text = RemoveVariableNameOption(MacroText);
    int skip = 0;
    if (text.startsWith(QLatin1String("{#insert "), Qt::CaseInsensitive))
        skip = 9;
    else if (text.startsWith(QLatin1String("{#embed "), Qt::CaseInsensitive))
        skip = 8;
    if (!skip)
        return false;
    const std::array<QString, 6> values = ParseInsertParams(MacroBody(text).mid(skip - 2));
    IsId = !values[5].isEmpty();
    Reference = IsId ? values[5] : values[0];
    return !Reference.isEmpty();
}

bool TPhraseFrame::ReferenceAtCaret(QString &Reference, bool &IsId)
{
    TMacroSpan span;
    return MacroSpanAtCaret(span) && MacroReference(span.Text, Reference, IsId);
}

void TPhraseFrame::DoSwitchToItem(bool OpenInTab)
{
    QString ref;
    bool isId = false;
    if (!ReferenceAtCaret(ref, isId))
        return;
    if (OpenInTab) {
        TCustomQozData *node = isId ? static_cast<TCustomQozData *>(FindPhraseByPath(ref))
                                    : static_cast<TCustomQozData *>(FindPhraseByAutotext(ref));
        if (node)
            AddTabData(node, true, true);
        return;
    }
    PostSwitchToItem(ref, isId);
}

void TPhraseFrame::PostSwitchToItem(const QString &Reference, bool IsId)
{
    // After the menu or the click has ended, the main window selects the phrase.
    QMetaObject::invokeMethod(this, [this, Reference, IsId] {
        if (IsId && SelectItemByPath)
            SelectItemByPath(Reference);
        else if (!IsId && SelectItemByAutotext)
            SelectItemByAutotext(Reference);
    }, Qt::QueuedConnection);
}

bool TPhraseFrame::PhraseReferenceAt(const QString &MacroText, int Offset, QString &Reference, bool &IsId)
{
    static const QSet<int> autotextRows = {10, 15, 17, 49, 54, 93};
    const int row = MacroIndexOf(MacroNameOf(MacroBody(MacroText)));
    if (row < 0 || Offset < 0 || Offset > MacroText.size())
        return false;
    // An autotext: the value of a reference option before the caret, in
    // the same line and macro.
    if (autotextRows.contains(row)) {
        static const QLatin1String markers[] = {
            QLatin1String("{#insert "), QLatin1String("{#embed "), QLatin1String(" -autotext "),
            QLatin1String(" -folder "), QLatin1String(" -yes "),   QLatin1String(" -no "),
            QLatin1String(" -source ")};
        for (int i = Offset; i >= 1; --i) {
            if (MacroText[i - 1] == u'}' || MacroText[i - 1] == u'\r')
                break;
            bool found = false;
            for (const QLatin1String &m : markers) {
                if (i < m.size() || QStringView(MacroText).mid(i - m.size(), m.size()).compare(m, Qt::CaseInsensitive))
                    continue;
                found = true;
                // The first value of an insert or embed macro is its autotext;
                // an "-id" in its place names the phrase by its path instead.
                if (m.startsWith(u'{') && QStringView(MacroText).mid(i).startsWith(u"-id ", Qt::CaseInsensitive))
                    break;
                GetMacroOptionValue(MacroText, i + 1, Reference);
                if (!Reference.isEmpty()) {
                    IsId = false;
                    return true;
                }
                break;
            }
            if (found)
                break;
        }
    }
    // A path: the caret at or after the value of the macro's " -id ".
    if (autotextRows.contains(row) || row == 144) {
        int idPos = 0;
        if (FindOptionBefore(MacroText, int(MacroText.size()), idPos) && idPos <= Offset + 1) {
            Reference = GetOptionValueAt(MacroText, idPos).trimmed();
            if (!Reference.isEmpty()) {
                IsId = true;
                return true;
            }
        }
    }
    return false;
}

bool TPhraseFrame::MacroCtrlClick(const QPoint &Pos)
{
    if (EditDisabled || ViewControl->currentIndex() != kRichPage)
        return false;
    const int pos = RichMemo->cursorForPosition(Pos).position();
    for (const TMacroSpan &s : MacroSpans(fDoc)) {
        if (s.Start > pos)
            break;
        if (pos < s.Start || pos > s.End)
            continue;
        QString ref;
        bool isId = false;
        if (!MacroReference(s.Text, ref, isId))
            return false;
        if (isId && SelectItemByPath) {
            SelectItemByPath(ref);
            return true;
        }
        if (!isId && SelectItemByAutotext) {
            SelectItemByAutotext(ref);
            return true;
        }
        return false;
    }
    return false;
}

int TPhraseFrame::MacroShortcutRow(const QKeyEvent *E)
{
    if ((E->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return -1;
    switch (E->key()) {
    case Qt::Key_D: return 11;  // datetime
    case Qt::Key_E: return 6;   // mail
    case Qt::Key_G: return 110; // gettemp
    case Qt::Key_K: return 40;  // key press
    case Qt::Key_L: return 25;  // loop
    case Qt::Key_M: return 0;   // input
    case Qt::Key_O: return 19;  // open
    case Qt::Key_R: return 18;  // run
    case Qt::Key_T: return 109; // settemp
    default: return -1;
    }
}

bool TPhraseFrame::MacroDoubleClick()
{
    if (EditDisabled || FCompareMode || !DoEnabled())
        return false;
    TMacroSpan span;
    if (!MacroSpanAtCaret(span))
        return false;
    if (span.IsLocalLabel) {
        EditLocalMacro(MacroBody(span.Text));
        return true;
    }
    // On the phrase a macro refers to: that phrase is shown.
    QString ref;
    bool isId = false;
    if (PhraseReferenceAt(span.Text, RichMemo->textCursor().position() - span.Start, ref, isId)) {
        PostSwitchToItem(ref, isId);
        return true;
    }
    EditMacro();
    return true;
}

void TPhraseRichEdit::mouseDoubleClickEvent(QMouseEvent *E)
{
    if (E->button() == Qt::LeftButton && OnDoubleClick && OnDoubleClick(E)) {
        E->accept();
        return;
    }
    RichTextEdit::mouseDoubleClickEvent(E);
}

void TPhraseRichEdit::mouseReleaseEvent(QMouseEvent *E)
{
    if (E->button() == Qt::LeftButton && (E->modifiers() & Qt::ControlModifier) && OnCtrlClick && OnCtrlClick(E)) {
        E->accept();
        return;
    }
    RichTextEdit::mouseReleaseEvent(E);
}

bool TPhraseRichEdit::event(QEvent *E)
{
    // The macro keys belong to the editor, not to the window's shortcuts.
    if (E->type() == QEvent::ShortcutOverride && WantsKey && WantsKey(static_cast<QKeyEvent *>(E))) {
        E->accept();
        return true;
    }
    return RichTextEdit::event(E);
}

void TPhraseFrame::CreateMacroKeys()
{
    RichMemo->OnCtrlClick = [this](QMouseEvent *E) { return MacroCtrlClick(E->position().toPoint()); };
    RichMemo->WantsKey = [this](const QKeyEvent *E) { return !EditDisabled && MacroShortcutRow(E) >= 0; };
    RichMemo->OnDoubleClick = [this](QMouseEvent *E) {
        // The caret goes where the click was, then the macro there is edited.
        RichMemo->setTextCursor(RichMemo->cursorForPosition(E->position().toPoint()));
        return MacroDoubleClick();
    };
}

} // namespace bvx
