// The editor's AI text operations and its text-to-macro entries: a preset
// runs over the selection (or the whole text) on a worker thread and its
// answer goes in as characters; a selected list or enumeration opens the
// dialog of a form, random-text, gender or web-address macro.
#include "editors/phrase_frame.h"

#include "editors/gen_ai_dialog.h"

#include "ai/ai_engine.h"
#include "ai/ai_presets.h"
#include "foundation/logger.h"
#include "foundation/text_addresses.h"
#include "foundation/text_chars.h"
#include "foundation/text_splitting.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/form_field_names.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/optional_messages.h"
#include "ui/text_format.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <thread>

namespace bvx
{

namespace
{

// The selection as plain text (paragraphs by line breaks).
QString SelectedPlainText(const QTextCursor &C)
{
    // QTextCursor::selectedText() separates paragraphs with U+2029 and soft line breaks with
    // U+2028. Both become '\n' here, because AnalyzeTextForMacro recognises list lines only by
    // '\n' and '\r'.
    QString s = C.selectedText();
    s.replace(QChar(0x2029), u'\n');
    s.replace(QChar(0x2028), u'\n');
    return s;
}

// One request of a preset: kept alive by the worker and the call that
// brings its answer back, whichever ends last.
struct TAIRequest {
    std::shared_ptr<IAIEngineText> Engine;
    AITextPreset Preset;
    // The worker writes Output, Error, ErrorCode and Ok before it queues the answer call, and that
    // call reads them afterwards. This order is why no lock is needed; nothing else may touch them
    // in between.
    QString Text, Output, Error;
    int ErrorCode = 0;
    bool Ok = false;
    // Turns null when the editor is destroyed during a request. It is looked at only in the queued
    // call on the GUI thread, not by the worker.
    QPointer<TPhraseFrame> Frame;
    TAICustomInstructions Custom;
};

// The text-to-macro entries: text id, English caption, command row, and
// which findings show them.
enum { showAlways, showList, showDelim, showURL };
// The mode is the field kind a form field gets.
const struct {
    int Id;
    const char *Caption, *Name;
    // Row selects the branch of BuildTextMacroParams and the dialog that opens, Mode the form
    // field branch within it. A row without a case there would give empty parameters.
    int Row, Mode;
    int Show;
} kTextMacros[] = {
    {4121, "Check box", "TextMacroCheckItem", 134, 2, showAlways},
    {4122, "Random text", "TextMacroRndItem", 105, 2, showAlways},
    {4123, "Drop-down list", "TextMacroComboItem", 134, 4, showList},
    {4124, "Radio buttons", "TextMacroRadioItem", 134, 6, showList},
    {4125, "Check box group", "TextMacroCheckGroupItem", 134, 7, showList},
    {4126, "Gender switch", "TextMacroGenderItem", 145, 2, showDelim},
    {4127, "Web address", "TextMacroURLItem", 21, 2, showURL},
};

// These repeat the row numbers of kTextMacros and have to change together with them.
constexpr int kFormInputRow = 134, kRandomTextRow = 105, kGenderRow = 145, kURLRow = 21;

// The variable name a form field of a list kind gets ("Drop-down", …).
QString ListFieldName(int Mode)
{
    switch (Mode) {
    case 4:
        return TranslateStrOr(3614, "Drop-down");
    case 5:
        return TranslateStrOr(3615, "Check list");
    case 6:
        return TranslateStrOr(3616, "Choice");
    default:
        return TranslateStrOr(3617, "Check group");
    }
}
} // namespace

std::shared_ptr<IAIEngineText> TPhraseFrame::ReadyTextEngine()
{
    // Gives back an engine only when it is configured. Otherwise the user is asked about opening
    // the settings, and callers treat null as "stop here".
    std::shared_ptr<IAIEngineText> engine = TextEngine ? TextEngine() : nullptr;
    const std::shared_ptr<TAIEngine> base = EngineOf(engine);
    if (base && base->IsConfigured())
        return engine;
    if (AskQuestion(
            TranslateStrOr(837, "Confirm"),
            TranslateStrOr(4144, "No AI engine is set up for text yet. Open the AI settings now?")) &&
        OpenAISettings)
        OpenAISettings();
    // Null even after the settings were opened: the command is not resumed, the user starts it
    // again.
    return nullptr;
}

QString TPhraseFrame::AIErrorText(const QString &EngineError, int ErrorCode)
{
    // The engine's own message goes first; the code is used only when that message is empty. An
    // empty message with code 429 becomes the "too many requests" sentence, which is then set into
    // the general "could not generate a text: %s". With neither message nor code the plain
    // sentence without a reason remains.
    QString error = EngineError;
    if (error.isEmpty() && ErrorCode > 0)
        error = ErrorCode == 429 ? FillText(TranslateStrOr(2676, "The AI service has had too many requests "
                                                         "(error %d). Please try again later."),
                                            {QString::number(ErrorCode)})
                                 : FillText(TranslateStrOr(2675, "The AI service answered with error %d."),
                                            {QString::number(ErrorCode)});
    return error.isEmpty()
               ? TranslateStrOr(4208, "The AI engine could not generate a text.")
               : FillText(TranslateStrOr(4117, "The AI engine could not generate a text: %s"), {error});
}

void TPhraseFrame::FillAIMenu(QMenu *Menu)
{
    Menu->clear();
    // Decides only how the entries look while the menu is filled. ExecOpenAIPreset and
    // InsertOpenAIItemClick test the state again when an entry is chosen.
    const bool editable = DoEnabled() && !RichMemo->isReadOnly();
    const auto add = [&](const QString &Caption, const char *Name, const AITextPreset &Preset) {
        QAction *a = Menu->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        a->setEnabled(editable);
        // The preset is captured by value, so the action does not depend on the settings list it
        // came from. The empty text makes ExecOpenAIPreset read the selection at the moment of the
        // click.
        connect(a, &QAction::triggered, this,
                [this, Preset] { ExecOpenAIPreset(QString(), Preset); });
    };
    for (const AITextPreset &p : AITextSettings().UserAITextPresets)
        add(p.Description.isEmpty() ? p.Instruction : p.Description, "UserPresetItem", p);
    // The visibility flags are looked up by the same index as the presets, so both lists must keep
    // the same order and length.
    const auto &builtIn = BuiltInAITextPresets();
    for (size_t i = 0; i < builtIn.size(); ++i)
        if (BuiltInAITextPresetVisible()[i])
            add(TranslateStrOr(builtIn[i].NameTag, builtIn[i].Instruction.toUtf8().constData()),
                "BuiltInPresetItem", builtIn[i]);
    Menu->addSeparator();
    if (CanConfig()) {
        QAction *a = Menu->addAction(TranslateStrOr(4201, "Add preset..."));
        a->setObjectName(QStringLiteral("AddPresetItem"));
        connect(a, &QAction::triggered, this, [this] {
            if (OpenAIPresets)
                OpenAIPresets();
        });
    }
    // An instruction of the user's own, in the generation dialog.
    QAction *custom = Menu->addAction(TranslateStrOr(4169, "Custom instruction..."));
    custom->setObjectName(QStringLiteral("CustomInstructionItem"));
    custom->setEnabled(editable);
    connect(custom, &QAction::triggered, this, [this] { InsertOpenAIItemClick(false); });
}

bool TPhraseFrame::ExecOpenAIPreset(const QString &Text, const AITextPreset &Preset)
{
    // True means that the worker was started, not that an answer came; the outcome is reported
    // later through OnAIAnswer. On false nothing was sent and no counter or cursor was changed.
    if (!curData || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != 1)
        return false;
    std::shared_ptr<IAIEngineText> engine = ReadyTextEngine();
    if (!engine)
        return false;
    auto r = std::make_shared<TAIRequest>();
    r->Engine = engine;
    r->Preset = Preset;
    // A preset without an instruction falls back to its description, and without that to its
    // translated name. Only the request's copy is filled in; the caller's preset stays as it is.
    if (r->Preset.Instruction.isEmpty())
        r->Preset.Instruction =
            Preset.Description.isEmpty() ? TranslateStrOr(Preset.NameTag, "") : Preset.Description;
    r->Text = Text;
    // A text given by the caller wins, then the selection, then the whole phrase.
    if (r->Text.isEmpty()) {
        const QTextCursor c = RichMemo->textCursor();
        r->Text = c.hasSelection() ? SelectedPlainText(c) : GetRichViewText(fDoc);
    }
    // Macros and variables stay in the phrase: nothing with their code is sent.
    if (RefuseMacroText(r->Text, this, ShowMessage))
        return false;
    r->Frame = this;
    // Taken here on the GUI thread, so the worker runs with its own copy of the instructions.
    r->Custom = CurrentCustomInstructions();
    // Counted down again in the queued call. From here on no early return is allowed, or the
    // counter and the wait cursor would stay behind.
    ++fAIRequests;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Log.Add(QStringLiteral("AI preset sent: %1 characters").arg(r->Text.size()), true, 0);
    // The thread captures only the shared request, not the frame, so closing the editor leaves its
    // data valid. It is detached: nobody waits for it, and the last holder of the request frees
    // it.
    std::thread([r] {
        r->Ok = AIGenerateText(r->Engine, r->Text, r->Preset, r->Output, r->Custom);
        if (!r->Ok)
            if (const std::shared_ptr<TAIEngine> e = EngineOf(r->Engine)) {
                // Read on the worker directly after the failed call, since these are the engine's
                // last error and not a part of the result.
                r->Error = e->GetLastEngineError();
                r->ErrorCode = e->GetLastEngineErrorCode();
            }
        // Widgets may be used only on the GUI thread, so the answer is queued there. The receiver
        // is qApp and not the frame: a call queued for a destroyed frame would be dropped, and the
        // wait cursor would never be restored.
        QMetaObject::invokeMethod(
            qApp,
            [r] {
                // Override cursors form a stack, so each request takes off exactly the one it put
                // on. This comes before the frame test because it is due even when the editor is
                // gone.
                QGuiApplication::restoreOverrideCursor();
                TPhraseFrame *frame = r->Frame.data();
                if (!frame)
                    return;
                --frame->fAIRequests;
                // An answer of nothing but white space counts as a failure, even when the engine
                // reported success.
                const QString output = r->Output.trimmed();
                if (r->Ok && !output.isEmpty()) {
                    frame->PutGeneratedText(output);
                } else {
                    const QString caption = TranslateStrOr(825, "Error");
                    const QString text = AIErrorText(r->Error, r->ErrorCode);
                    Log.Add(QStringLiteral("AI preset failed: ") + text, true, 8);
                    if (frame->ShowMessage)
                        frame->ShowMessage(caption, text);
                    else
                        QMessageBox::critical(frame, caption, text);
                }
                // Called after the text is inserted or the error message is closed, with true only
                // if there was a text to insert.
                if (frame->OnAIAnswer)
                    frame->OnAIAnswer(r->Ok && !output.isEmpty());
            },
            Qt::QueuedConnection);
    }).detach();
    return true;
}

void TPhraseFrame::PutGeneratedText(const QString &Text, bool AtCaret)
{
    // Tested again although the callers did so, because the editor may have changed page or become
    // read-only while the worker ran.
    if (!curData || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != 1)
        return;
    {
        // Holds back the change handling during the edit. What has to follow it is done once,
        // below the block.
        TFlagScope skip(SkipTextChange);
        QTextCursor &caret = fDoc.Caret();
        // caret refers to the document's own cursor, the one InsertPhraseText writes at, so it
        // must first take over the position of the editor's cursor. The edit block makes removal
        // and insertion one undo step.
        caret = RichMemo->textCursor();
        caret.beginEditBlock();
        // Three cases: a selection is replaced; without one, AtCaret inserts at the caret; without
        // either, the whole phrase is replaced and the style starts again from 0.
        if (!caret.hasSelection() && !AtCaret) {
            caret.select(QTextCursor::Document);
            fDoc.SetCurTextStyleNo(0);
        }
        caret.removeSelectedText();
        // The answer is characters: macro code in it is written escaped, so
        // it never becomes a macro, in the editor or when the phrase runs.
        QString escaped = Text;
        EscapeMacroText(escaped);
        escaped.replace(QLatin1String("{{"), QLatin1String("\\{{"));
        // The style is asked for after the removal, so the new text takes the one found at the
        // place where it goes in.
        fDoc.SetCurTextStyleNo(fDoc.StyleAtCaret());
        InsertPhraseText(fDoc, escaped, -1, false);
        caret.endEditBlock();
        // The editor holds a copy of the cursor, so the position after the inserted text has to be
        // handed back to it.
        RichMemo->setTextCursor(caret);
    }
    fWasNew = false;
    fDoc.Document()->setModified(true);
    CheckRichFormat();
    CharCountUpdateTimer.start();
}

void TPhraseFrame::InsertOpenAIItemClick(bool Generate)
{
    // Generate starts with an empty prompt and writes a new text at the caret; otherwise the
    // dialog opens in edit mode with the selection or the whole phrase as its prompt.
    if (!curData || EditDisabled || !DoEnabled() || RichMemo->isReadOnly() ||
        ViewControl->currentIndex() != 1)
        return;
    if (!ReadyTextEngine())
        return;
    const QTextCursor c = RichMemo->textCursor();
    const bool selected = c.hasSelection();
    TGenOAIDlg dlg(TextEngine, this);
    if (!Generate) {
        const QString prompt = selected ? SelectedPlainText(c) : GetRichViewText(fDoc);
        // Macros and variables stay in the phrase: nothing with their code is sent.
        if (RefuseMacroText(prompt, this, ShowMessage))
            return;
        dlg.PromtMemo->setPlainText(prompt);
    }
    dlg.SetIsEditMode(!Generate);
    if (ShowMessage)
        dlg.ShowMessage = ShowMessage;
    if (AskYesNo)
        dlg.AskYesNo = AskYesNo;
    const int result = RunGenAIDialog ? RunGenAIDialog(dlg) : dlg.exec();
    // A third result beside accepted and rejected: the dialog is closed first, then the settings
    // open and the phrase stays unchanged.
    if (result == TGenOAIDlg::mrOpenSettings) {
        if (OpenAISettings)
            OpenAISettings();
        return;
    }
    const QString text = dlg.GetGeneratedText();
    if (result != QDialog::Accepted || text.isEmpty())
        return;
    // The caret and selection as they were when the dialog opened.
    RichMemo->setTextCursor(c);
    // Only editing without a selection replaces the whole phrase. A generated text goes to the
    // caret, or over the selection if there is one.
    PutGeneratedText(text, Generate || selected);
    RichMemo->setFocus(Qt::OtherFocusReason);
}

bool TPhraseFrame::AnalyzeTextForMacro(QString &Text, QString &Delim, QString &BulletValsCR,
                                       QString &BulletVals, QString &BulletItems)
{
    // Text is trimmed in place. True only says that at least two characters are left; whether an
    // enumeration or a list was found shows in Delim and the Bullet strings being filled.
    Delim.clear();
    BulletValsCR.clear();
    BulletVals.clear();
    BulletItems.clear();
    Text = Text.trimmed();
    if (Text.size() < 2)
        return false;
    // The order of this list decides, not the position in the text: "a/b, c" gives ", ". The comma
    // with a space stands before the bare comma, so the parts of "tea, milk" carry no leading
    // space.
    for (const char *sep : {", ", ";", "/", "|", ","}) {
        const qsizetype at = Text.indexOf(QLatin1String(sep));
        // A separator counts between the first and the last character.
        if (at >= 1 && at + 1 < Text.size()) {
            Delim = QLatin1String(sep);
            break;
        }
    }
    QString s = Text;
    // All line ends become a single '\r', the one the patterns below look for, and a blank line
    // between two entries is dropped.
    s.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    s.replace(u'\n', u'\r');
    s.replace(QLatin1String("\r\r"), QLatin1String("\r"));
    // "." stops at a carriage return, which ends each line.
    static const QRegularExpression kBullets[] = {
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?-.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?=.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\\*.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\\+.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?>.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\u2022.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(*ANYCRLF)(^|\\r)\\s?\\d.*(\\r|$)"),
                           QRegularExpression::MultilineOption),
    };
    // The first kind of mark with two or more lines wins, and lines without that mark are left
    // out. "- tea" and "- milk" give the values "- tea|- milk", and with returns "- tea{#asc 13}|-
    // milk{#asc 13}".
    for (const QRegularExpression &re : kBullets) {
        QStringList lines;
        for (auto it = re.globalMatch(s); it.hasNext();)
            lines << it.next().captured(0);
        // One marked line alone is no list.
        if (lines.size() < 2)
            continue;
        QStringList items, vals, valsCR;
        for (QString line : lines) {
            line.remove(u'\r');
            items << TrimLeadingNonAlnum(line);
            vals << line;
            valsCR << line + QStringLiteral("{#asc 13}");
        }
        // The three strings are built in step, so the item and the values at one position belong
        // to the same line.
        BulletItems = items.join(u'|');
        BulletVals = vals.join(u'|');
        BulletValsCR = valsCR.join(u'|');
        break;
    }
    return true;
}

QMenu *TPhraseFrame::TextToMacroMenu(QWidget *Parent)
{
    const QTextCursor c = RichMemo->textCursor();
    // The findings are kept in the sug fields, and the menu's actions read them only when clicked.
    // Another analysis before the click replaces them. Null is returned when fewer than two
    // characters are selected.
    sugS = SelectedPlainText(c);
    // IsWholeLineSelection looks at the document's caret, so the selection must be set there
    // first.
    fDoc.Caret() = c;
    sugIsLine = IsWholeLineSelection(fDoc);
    if (!AnalyzeTextForMacro(sugS, sugDelim, sugBulletValsCR, sugBulletVals, sugBulletItems))
        return nullptr;
    const bool hasURL = !RegexExtract(sugS, AddressPattern(apWeb)).isEmpty();
    auto *menu = new QMenu(TranslateStrOr(4120, "Text to macro"), Parent);
    menu->menuAction()->setObjectName(QStringLiteral("TextToMacroItem"));
    for (const auto &e : kTextMacros) {
        const bool shown =
            e.Show == showAlways ||
            (e.Show == showList && (!sugDelim.isEmpty() || !sugBulletItems.isEmpty())) ||
            (e.Show == showDelim && !sugDelim.isEmpty()) || (e.Show == showURL && hasURL);
        if (!shown)
            continue;
        QAction *a = menu->addAction(TranslateStrOr(e.Id, e.Caption));
        a->setObjectName(QLatin1String(e.Name));
        a->setEnabled(DoEnabled());
        connect(a, &QAction::triggered, this,
                [this, row = e.Row, mode = e.Mode] { TextMacroGenderItemClick(row, mode); });
    }
    return menu;
}

QString TPhraseFrame::BuildTextMacroParams(const QString &S, const QString &Delim, bool IsLine,
                                           int Mode, int Row, const QString &BulletValsCR,
                                           const QString &BulletVals, const QString &BulletItems)
{
    // The enumeration as the items of a list: every separator a bar.
    const auto bars = [&] {
        // With the separator ";" the text "tea;milk" becomes "tea|milk"; without a separator it
        // stays as it is.
        QString t = S;
        if (!Delim.isEmpty())
            t.replace(Delim, QStringLiteral("|"));
        return t;
    };
    const QString variable = QStringLiteral(" -variablename ") + S;
    switch (Row) {
    case kGenderRow: {
        // "Er/Sie": the second form first, then the first, then a third one.
        TSplitResult parts;
        // "Er/Sie" gives "Sie|Er -variablename Er/Sie". Without two parts the text follows a bar,
        // leaving the first form empty; parts after the third are not used.
        if (!Delim.isEmpty())
            SplitText(S, parts, Delim);
        QString p = u'|' + S;
        if (parts.size() >= 2) {
            p = parts[1] + u'|' + parts[0];
            if (parts.size() > 2)
                p += u'|' + parts[2];
        }
        return p + variable;
    }
    case kRandomTextRow:
        if (!BulletVals.isEmpty())
            return BulletVals + variable;
        // An enumeration with ", " is not divided but passed on as one text; the other separators
        // turn into bars.
        if (!Delim.isEmpty() && Delim != QLatin1String(", "))
            return bars() + variable;
        return S + variable;
    case kFormInputRow:
        switch (Mode) {
        case 4:
        case 6: {
            // One choice out of several. "tea;milk" in mode 4 gives "-type 4 -items tea|milk -vals
            // tea|milk -variablename Drop-down", with the name translated. Found list lines go
            // before a separator.
            const QString format = QStringLiteral("-type %d -items %s -vals %s -variablename %s");
            if (!BulletVals.isEmpty())
                return FillText(
                    format, {QString::number(Mode), BulletItems, BulletVals, ListFieldName(Mode)});
            if (!Delim.isEmpty())
                return FillText(format,
                                {QString::number(Mode), bars(), bars(), ListFieldName(Mode)});
            return QString();
        }
        case 5:
        case 7: {
            // Several choices can be taken, so the separator between them and the one before the
            // last are given too. List lines use the values that end in a return.
            const QString format = QStringLiteral(
                "-type %d -items %s -vals %s -enum ,  -lastenum %s -variablename %s");
            const QString last = TranslateStrOr(3597, " and ");
            if (!BulletValsCR.isEmpty())
                return FillText(format, {QString::number(Mode), BulletItems, BulletValsCR, last,
                                         ListFieldName(Mode)});
            if (!Delim.isEmpty())
                return FillText(format,
                                {QString::number(Mode), bars(), bars(), last, ListFieldName(Mode)});
            return QString();
        }
        case -1:
        case 2:
        case 3: {
            // One field for the whole text: its value is the text, its label
            // and name the text's start.
            const QString shortS = S.size() <= 22 ? S : S.left(21) + QChar(0x2026);
            // A whole selected line gets "{#BKSP}" as a second value after the bar. The label
            // keeps up to 22 characters; a longer text is cut to 21 and an ellipsis, which is 22
            // again.
            const QString format =
                IsLine ? QStringLiteral("-type %d -vals %s|{#BKSP} -text %s -variablename %s: %s")
                       : QStringLiteral("-type %d -vals %s -text %s -variablename %s: %s");
            // Mode -1 means that the caller chose no kind and is written as type 2. "Send a copy"
            // gives "-type 2 -vals Send a copy -text Send a copy -variablename Option: Send a
            // copy".
            return FillText(format, {QString::number(Mode < 0 ? 2 : Mode), S, shortS,
                                     TranslateStrOr(3967, "Option"), shortS});
        }
        default:
            return QString();
        }
    case kURLRow: {
        QString pattern = AddressPattern(apWeb);
        // Only the address found is passed on, without the text around it.
        return RegexExtract(S, QStringLiteral("(?i)") + pattern);
    }
    default:
        return QString();
    }
}

bool TPhraseFrame::TextMacroFromSelection(int &Row, QString &Params)
{
    // Analyses the current selection afresh and overwrites the findings TextToMacroMenu left. Row
    // goes in and out: gender and random text keep theirs, any other becomes a form field. On
    // false Row and Params are untouched.
    const QTextCursor c = RichMemo->textCursor();
    sugS = SelectedPlainText(c);
    fDoc.Caret() = c;
    sugIsLine = IsWholeLineSelection(fDoc);
    if (!AnalyzeTextForMacro(sugS, sugDelim, sugBulletValsCR, sugBulletVals, sugBulletItems))
        return false;
    if (Row == kGenderRow) {
        Params = BuildTextMacroParams(sugS, sugDelim, sugIsLine, -1, Row, sugBulletValsCR,
                                      sugBulletVals, sugBulletItems);
    } else if (Row == kRandomTextRow) {
        // BuildTextMacroParams prefers list values to a separator, so setting them to the whole
        // text keeps "tea,milk" in one piece instead of "tea|milk".
        if (sugDelim == QLatin1String(","))
            sugBulletVals = sugS.trimmed();
        Params = BuildTextMacroParams(sugS, sugDelim, sugIsLine, -1, Row, sugBulletValsCR,
                                      sugBulletVals, sugBulletItems);
    } else {
        // A list or an enumeration becomes a drop-down, any other text one field.
        Row = kFormInputRow;
        const int mode = !sugBulletVals.isEmpty() || !sugDelim.isEmpty() ? 4 : 2;
        Params = BuildTextMacroParams(sugS, sugDelim, sugIsLine, mode, Row, sugBulletValsCR,
                                      sugBulletVals, sugBulletItems);
    }
    return true;
}

void TPhraseFrame::TextMacroGenderItemClick(int Row, int Mode)
{
    // Serves every entry of the text-to-macro menu, not just the gender one, and works on the
    // findings stored when the menu was built.
    if (!curData || EditDisabled || !DoEnabled() || ViewControl->currentIndex() != 1)
        return;
    {
        TFlagScope saving(SavingPhraseData);
        // The fields already in the phrase are collected before the dialog opens; the saving flag
        // covers only this step.
        CollectFormFields(GetRichViewText(fDoc), true);
    }
    const QString params = BuildTextMacroParams(sugS, sugDelim, sugIsLine, Mode, Row,
                                                sugBulletValsCR, sugBulletVals, sugBulletItems);
    QString text;
    // The dialog opens with the parameters; its macro replaces the selection.
    if (!ShowMacroDialog(Row, true, false, text, 0, false, QString(), QString(), params))
        return;
    // Reached only when the dialog was confirmed; a cancelled one leaves the phrase and its
    // selection alone.
    DoInsertMacroText(text);
    RichMemo->setFocus(Qt::OtherFocusReason);
}

bool TPhraseFrame::AskQuestion(const QString &Caption, const QString &Text)
{
    // A set AskYesNo takes the place of the message box. In the box only Yes counts as consent.
    if (AskYesNo)
        return AskYesNo(Caption, Text);
    return ShowExMsgDlg(Caption, Text, DlgButtons({dbYes, dbNo})) == mrYes;
}

QString TPhraseFrame::AskFile(const QString &Caption, const QString &Suggested, bool Save)
{
    // A set ChooseFile takes the place of the system dialogs, which return an empty string when
    // cancelled.
    if (ChooseFile)
        return ChooseFile(Caption, Suggested, Save);
    return Save ? QFileDialog::getSaveFileName(this, Caption, Suggested)
                : QFileDialog::getOpenFileName(this, Caption, Suggested);
}

} // namespace bvx
