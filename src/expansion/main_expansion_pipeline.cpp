// Phrase execution: the timing wait of typed autotexts, the skip of undone
// expansions, the target, the removal of the abbreviation and the output.
#include "expansion/formatted_output.h"
#include "expansion/main_expansion.h"
#include "phrasedata/services.h"

#include "expansion/event_monitor.h"
#include "expansion/keybd.h"
#include "keyhook/own_input_tag.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"
#include "macros/macro_state.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"

#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace bvx
{

namespace
{
// The counter is compared after it is raised, so twenty chained expansions are posted and the
// twenty-first is refused.
constexpr int kMaxRecurseChain = 20;

// Gives 1 for lengths 0 to 2, then one less than the length up to 5, and 5 for anything longer: 3
// gives 2, 5 gives 4, 6 and 400 both give 5.
int UndoThresholdFor(int Length)
{
    if (Length <= 1)
        return 1;
    return Length <= 5 ? Length - 1 : 5;
}

// The phrase an insert macro names by its id alone (no choice among
// several, no random pick, no abbreviation to look up); null otherwise.
TQozPhrase *InsertedById(const TRoadPorts &Ports, const QString &Name, const QString &Params)
{
    if (Name.compare(u"insert", Qt::CaseInsensitive) != 0 || !Ports.FindById)
        return nullptr;
    // Index 5 holds the id; indexes 0 and 1 hold the other ways to select a phrase and must be
    // empty for the id alone to decide.
    const auto ip = ParseInsertParams(Params);
    const QString id = ip[5].trimmed();
    // An id with a brace in it may itself contain a macro, so the phrase it names is not known
    // before evaluation.
    if (id.isEmpty() || id.contains(u'{') || !ip[0].trimmed().isEmpty() || !ip[1].isEmpty())
        return nullptr;
    // A node that is not a TQozPhrase gives null here, just as an unknown id does, so callers have
    // a single case to test.
    return dynamic_cast<TQozPhrase *>(Ports.FindById(id));
}

// Whether every macro of the code gives a value without acting on the
// target (no keys, forms, dialogs or focus changes): such a formatted
// phrase keeps its formatting, each macro replaced by its value in place.
// A phrase inserted by its id counts when its own code does.
bool OnlyValueMacros(const QString &Code, const TRoadPorts &Ports, int Depth = 0)
{
    // Phrases can insert each other in a circle. At depth 32 a further insert makes the answer
    // false, which ends the recursion.
    constexpr int kMaxInsertDepth = 32;
    bool isVar = false;
    // Positions count from 1, with 0 or less for "none", while QString counts from 0. A macro at
    // positions 3 to 9 is therefore read with mid(2, 7).
    for (int a = FindNextMacroStart(Code, 1, isVar); a > 0;) {
        const int b = FindMacroEnd(Code, a + 2, isVar);
        // A macro without an end cannot be judged, so the whole code is refused.
        if (b <= 0)
            return false;
        // Variables need no further check, since they only stand for a value. Ordinary macros are
        // sorted by their kind below.
        if (!isVar) {
            QString varName, name, normalized, params;
            TQozMacroType kind = 0;
            ParseMacroOccurrence(Code.mid(a - 1, b - a + 1), varName, name, normalized, kind, params);
            if (kind == 2) {
                TQozPhrase *p = InsertedById(Ports, name, params);
                // An inserted phrase must have view mode 0 or 1, and its own code must pass the
                // same test one level deeper.
                if (!p || Depth >= kMaxInsertDepth || (p->ViewMode() != 0 && p->ViewMode() != 1) ||
                    !OnlyValueMacros(PhraseCodeForExecution(p), Ports, Depth + 1))
                    return false;
            } else if ((kind != 1 && kind != 6) || IsInteractiveMacroName(name.toLower()) ||
                       IsFocusChangingMacroName(name.toLower())) {
                return false;
            }
        }
        // The search resumes one position after the end of a macro but two after that of a
        // variable: with b at 9, at 10 or at 11.
        a = FindNextMacroStart(Code, (isVar ? b + 1 : b) + 1, isVar);
    }
    return true;
}
} // namespace

// Entry for fired triggers and posted executions. When there is an event, its data replaces the
// ExecData argument; after the level and timing checks the work goes to ExecPhraseInsert.
void TMainExpansion::DoExecData(int ExecType, TQozData *ExecData, TTriggerEvent *Event)
{
    // A fired trigger or a posted execution is no pick from a pop-up.
    ResetExecutionContext();
    if (Event)
        ExecData = dynamic_cast<TQozData *>(static_cast<TCustomQozData *>(Event->Data));
    if (!ExecData)
        return;
    // The event carries the trigger level it was raised for; if the phrase is no longer at that
    // level, the event is dropped.
    if (Event && !ExecData->IsCurrentTriggerLevel(Event->Level))
        return;
    auto *at = dynamic_cast<TAutotextEvent *>(Event);
    if (ExecType == 1 && at && at->TimingEnabled) {
        double speed = fRoad.Speedometer.RecentTypingSpeedForChars(4);
        // The floor keeps the division below from running towards zero and limits the base delay
        // to 2000 ms.
        if (speed < 0.5)
            speed = 0.5;
        // The delay is the time one character takes at the recent speed: 4 characters per second
        // give 250 ms, to which the global interval is added.
        const int base = int(std::lround(1000.0 / speed));
        const int wait = base + RoadSettings.GlobalTimingInterval;
        fSink.Log(QStringLiteral("Extra timing delay: %1 speed: %2").arg(base).arg(speed, 0, 'f', 2),
                  0);
        // The counter is remembered so that any change during the wait shows a user action.
        // Messages have to be processed in the loop, and the wait ends early on the first action
        // or once the time is used up.
        const uint32_t actions = fUserActionsCount;
        const int64_t t0 = Clock().Ticks();
        for (int64_t e = 0; e < wait && fUserActionsCount == actions; e = Clock().Ticks() - t0)
            Clock().ProcessMessages(int(wait - e));
        const bool acted = fUserActionsCount != actions;
        // Type 0 expands only if the user did nothing during the wait; the other types expand only
        // if the user did something.
        if (at->TimingType == 0 ? acted : !acted)
            return;
    }
    ExecPhraseInsert(ExecData, false, -1, false);
}

// Runs one expansion in a fixed order: skip check, folder menu, target window, removal of the
// typed abbreviation, output, undo bookkeeping, then a look for a new abbreviation in the result.
// The steps hand over through fRoad, so a value such as TypedAfter must be read before the step
// that clears it.
void TMainExpansion::ExecPhraseInsert(TQozData *AData, bool CenterPopup, int RemoveMode,
                                      bool NoTriggerStats)
{
    Q_UNUSED(CenterPopup);
    Q_UNUSED(NoTriggerStats);
    fSink.Log(QStringLiteral("ExecPhraseInsert"), 7);
    if (!AData)
        return;
    fSink.Log(QStringLiteral("Checking phrases to paste"), 7);
    int64_t watch = Clock().Ticks();
    auto lap = [&] {
        // Each call returns the ticks since the previous one and restarts the watch: started at
        // 100 and called at 130, it reports 30 and counts on from 130.
        const int64_t now = Clock().Ticks();
        return QString::number(now - std::exchange(watch, now));
    };
    AutoWordRec &b = GetInputBuffer();
    QString typed = GetAutotextBuffer(&b);

    if (!typed.isEmpty()) {
        const QString skip = AData->SkipAutotextText();
        const QDateTime when = AData->SkipTime();
        // The skip applies only outside menus, within SkipLength seconds of the recorded time, and
        // when the typed text ends with the recorded text in any case. With "btw" recorded, "say
        // BTW" matches, because its last three characters are compared.
        if (fRoad.FromMenuMode == 0 && AData->SkipAutotext() && when.isValid() &&
            when.secsTo(Clock().Now()) < RoadSettings.SkipLength &&
            typed.right(skip.size()).compare(skip, Qt::CaseInsensitive) == 0) {
            if (fRoad.LastAutotextPhrase)
                fRoad.LastAutotextPhrase->SetSkipAutotext(false);
            fRoad.LastAutotextPhrase = nullptr;
            // The skip works once: with the flag cleared, typing the same abbreviation again
            // expands it.
            AData->SetSkipAutotext(false);
            // The delimiter that completed the autotext is typed after it.
            const QString after = AData->fLastExecPostfix + fRoad.TypedAfter;
            // With BlockEnter the Enter or Tab that completed the abbreviation was held back from
            // the target. As nothing will be expanded, it has to be sent now or the user's key
            // would be lost.
            if (RoadSettings.BlockEnter && (after.startsWith(u'\r') || after.startsWith(u'\t'))) {
                const std::vector<uint16_t> key{uint16_t(after[0] == u'\r' ? 13 : 9)};
                SendKeyList(key, true, false, OwnInputTag);
                SendKeyList(key, false, false, OwnInputTag);
            }
            fRoad.BalloonPhrase = AData;
            Views().ShowBubble(2224, AData->Description(), 3);
            fSink.Log(QStringLiteral("Phrase skipped"), 7);
            Views().PlayEventSound(3);
            ResetInputBuffer(b);
            Views().UpdateStats(AData, 6);
            // This return comes before the paste count is raised, so there is nothing to lower
            // again.
            return;
        }
        // Only the latest phrase keeps these marks. When a different one expands, the former loses
        // both; when the same one expands again, its skip mark is left alone.
        if (fRoad.LastAutotextPhrase && fRoad.LastAutotextPhrase != AData) {
            fRoad.LastAutotextPhrase->SetSkipAutotext(false);
            fRoad.LastAutotextPhrase->SetImune(false);
        }
        fRoad.LastAutotextPhrase = AData;
        AData->SetImune(false);
    } else {
        // Without typed text there is no abbreviation to go back to, so the last phrase is
        // forgotten along with its skip mark.
        if (fRoad.LastAutotextPhrase)
            fRoad.LastAutotextPhrase->SetSkipAutotext(false);
        fRoad.LastAutotextPhrase = nullptr;
    }
    fRoad.TriggerValue.clear();

    if (AData->IsFolder()) {
        // A folder only opens its menu. Mode 2 makes the later pick pass over the skip check and
        // go to the window remembered from before the pop-up.
        fRoad.FromMenuMode = 2;
        // A phrase picked from the folder's menu takes back the folder's
        // abbreviation, not its own.
        SetExecutionContext(AData);
        Views().PlayEventSound(1);
        MacroTargetWindow = quintptr(b.MainWindow);
        Views().ShowFolderPopup(AData);
        return;
    }
    // Anything that is neither a folder nor a kind of phrase ends here, before the count or the
    // target is touched.
    if (!dynamic_cast<TCustomQozPhrase *>(AData))
        return;

    // Declared before the count guard: the question comes after the count fell.
    struct TAskGuard {
        TMainExpansion &E;
        ~TAskGuard() { E.AskForMissingAIEngines(); }
    } askGuard{*this};
    // Raised just before its guard is built, so that each way out of the method lowers it exactly
    // once.
    SetPasteCount(fRoad.PasteCount + 1);
    struct TCountGuard {
        TMainExpansion &E;
        ~TCountGuard() { E.SetPasteCount(E.Road().PasteCount - 1); }
    } guard{*this};
    fSink.Log(QStringLiteral("Processing before paste: ") + lap(), 7);
    Views().PlayEventSound(0);

    // Target.
    Views().HidePopupMenus();
    uint64_t target;
    // After a menu the foreground window may not be the one the user typed in, so the window from
    // before the pop-up is used, or else the one the input buffer belongs to.
    if (fRoad.LastPopup != 0 || fRoad.FromMenuMode != 0) {
        target = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : b.MainWindow;
        PrepareTargetForInput(TWnd(target), RoadSettings.FocusDelay, true, false, fForceFocus, true);
    } else {
        target = Windows().ForegroundWindow();
        if (!target) {
            fSink.Log(QStringLiteral("Paste target window unknown, reverting to previous known window"), 0);
            target = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : b.MainWindow;
        }
        PrepareTargetForInput(TWnd(target), RoadSettings.PasteDelay, true, false, false, true);
    }
    MacroTargetWindow = quintptr(target);
    // Waiting messages are handled before the buffer is read again below, since they may change
    // the typed text that decides how much is removed.
    Clock().ProcessMessages(0);
    fSink.Log(QStringLiteral("Pasting to window: %1 \"%2\"").arg(Hex8(target), Windows().WindowText(target)), 0);

    // Removal.
    typed = GetAutotextBuffer(&b);
    fSink.Log(QStringLiteral("Pasting. LastText = %1").arg(typed.size()), 3);
    bool firstUpper = false, allUpper = false;
    int count = 0;
    // Only an expansion started by typing has something to remove. In the other case the count
    // stays 0, and delimiter and prefix are cleared so that leftovers from earlier typing are not
    // put out with this phrase.
    if (fRoad.AutotextExec && !typed.isEmpty()) {
        count = GetAutotextRemoval(AData, typed, RemoveMode, firstUpper, allUpper);
    } else {
        fRoad.TypedAfter.clear();
        fRoad.PrefixText.clear();
        fRoad.TriggerValue = AData->Autotext();
    }
    fSink.Log(QStringLiteral("Trigger Value: %1, %2").arg(fRoad.TriggerValue.size()).arg(count), 3);
    SendBackspaces(count, RoadSettings.KeyDelay);
    {
        const QString post = AData->fLastExecPostfix;
        // The held-back Enter or Tab is in the buffer but not in the target, so it is cut from the
        // buffer without a backspace being sent for it.
        const bool swallowed = RoadSettings.BlockEnter && fRoad.AutotextExec &&
                               (post == u"\r" || post == u"\t");
        // With a count of 3, a swallowed Enter and Pos 10, three backspaces go out but four
        // characters leave the buffer, and Pos becomes 6. The minimum keeps the cut from starting
        // before the buffer: a count of 5 at Pos 3 removes 3.
        const int n = qMin(count + (swallowed ? 1 : 0), int(b.Pos));
        b.Text.remove(b.Pos - n, n);
        b.Pos -= n;
    }
    // Both texts are taken into locals and cleared at once, so they go out with this phrase and
    // cannot reach a later one.
    const QString postfix = std::exchange(fRoad.TypedAfter, {});
    const QString prefix = std::exchange(fRoad.PrefixText, {});
    fSink.Log(QStringLiteral("Postfix before paste: %1").arg(postfix.size()), 3);
    // The pop-up state has served its purpose once target and removal are settled. Left set, it
    // would direct the next expansion to the window remembered for the menu.
    fRoad.FromMenuMode = 0;
    ResetExecutionContext();
    fRoad.LastPopup = 0;

    // Output.
    fSink.Log(QStringLiteral("Preparing to paste: ") + lap(), 7);
    fRoad.PhraseOutputNow = AData;
    // -1 means that no caret position was asked for; 0 is a valid request.
    fRoad.CursorOffset = -1;
    fRoad.OutputChars = 0;
    // A cancel left over from an earlier run would make OutputPhrase return at once.
    fRoad.PasteCanceled = false;
    fRoad.ForcedMethod = -1;
    // The answer is kept for the whole output, so values are saved afterwards only if the load
    // step ran before.
    const bool varFile = !fRoad.VarFileOnStart.isEmpty();
    if (varFile)
        LoadVarFile();
    // Only what this output's macros report is asked about afterwards.
    fRoad.TextEngineMissing = fRoad.TranslationEngineMissing = false;
    OutputPhrase(AData, firstUpper, true, prefix, postfix, allUpper);
    fRoad.PhraseOutputNow = nullptr;
    fRoad.ForcedMethod = -1;
    const int outputLength = fRoad.OutputChars;
    if (fRoad.CursorOffset >= 0) {
        // The caret is moved by a macro of its own: an offset of 4 runs "{#LEFT -count 4}". The
        // offset is reset first, so this second run starts without a request.
        const int offset = std::exchange(fRoad.CursorOffset, -1);
        QString ignored;
        InsertPhrase(nullptr, 1, QStringLiteral("{#LEFT -count %1}").arg(offset), 1, nullptr,
                     QString(), false, false, QString(), QString(), false, true, ignored);
        ResetBufferAfterCaretMove();
    } else {
        // These values describe the output for a later undo. They are set only when the caret
        // stayed at the end of the text.
        fRoad.LastOutputLength = outputLength;
        fRoad.UndoThreshold = UndoThresholdFor(outputLength);
        fRoad.CharsTypedAfter = 0;
        fRoad.CharsRemovedAfter = 0;
    }
    if (varFile)
        SaveVarFile();
    fSink.Log(QStringLiteral("Paste finished in: ") + lap(), 7);
    // Comes last, because it searches the input buffer as this expansion left it.
    if (RoadSettings.RecurseAutotext)
        RecurseAutotext();
    ++fRoad.ExecCount;
    Views().UpdateStats(AData, 5);
}

namespace
{

// FinishFormattedPhrase over the phrase's formatted document Rich and its
// code Code, already read.
bool FinishFormattedRich(TMainExpansion &Expansion, TQozPhrase *Phrase, const QByteArray &Rich,
                         const QString &Code, int CaseMode, QString &Plain, QByteArray &RTF,
                         QString &HTML)
{
    // Emptied before the checks, so an early refusal does not leave the caller with values from a
    // previous phrase.
    Plain.clear();
    RTF.clear();
    HTML.clear();
    const TRoadPorts &ports = Expansion.RoadPorts();
    if (!RichFormRunner() || !OnlyValueMacros(Code, ports))
        return false;
    TCustomQozData *file = Phrase->ParentFile();
    TRichFormRun run;
    run.File = file;
    run.RichData = Rich;
    run.FirstUpper = CaseMode == 1;
    run.AllUpper = CaseMode == 2;
    run.Callbacks.Parse = [&](TCustomQozData *File, const QString &Macro, bool, bool, bool, bool,
                              bool) {
        // Mode 2 hands the macro's value back in r instead of putting it out. FirstUpper is passed
        // as false because it belongs to the start of the phrase, and the run already carries it.
        QString r;
        Expansion.InsertPhrase(File, 2, Macro, -1, nullptr, QString(), false, CaseMode == 2,
                               QString(), QString(), false, true, r);
        return r;
    };
    // An inserted formatted phrase goes in with its formatting.
    run.Callbacks.InsertPhrase = [&](const QString &Macro, bool, bool, bool &NeedSelection) {
        NeedSelection = false;
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(Macro, varName, name, normalized, kind, params);
        return static_cast<TCustomQozData *>(InsertedById(ports, name, params));
    };
    run.Callbacks.Stopped = [&] { return Expansion.Road().PasteCanceled; };
    // Nothing goes into a target: an insert is resolved without pasting.
    run.Callbacks.Paste = {};
    // Any result other than 1 means that the run did not finish, and its partial texts are not
    // handed on.
    if (RichFormRunner()(run) != 1 || run.LoadFailed)
        return false;
    Plain = run.PlainText;
    RTF = run.RichData;
    HTML = run.HTMLText;
    // Plain text alone still counts as success. If that is empty too, it is success only for empty
    // code; code whose macros left nothing gives false.
    if (RTF.isEmpty()) {
        // No formatting left: the text still goes as RTF for targets that want it.
        return !Plain.isEmpty() || Code.isEmpty();
    }
    return true;
}

} // namespace

// Puts out a single phrase by the first route that fits: paste target, variable, HTML phrase,
// formatted document, and finally its text through InsertPhrase. It is also entered from the
// callbacks of RunFormattedPhrase, so it may run inside itself.
void TMainExpansion::OutputPhrase(TQozData *Phrase, bool FirstUpper, bool UseTarget,
                                  const QString &Prefix, const QString &Postfix, bool AllUpper)
{
    if (fRoad.PasteCanceled || !dynamic_cast<TCustomQozPhrase *>(Phrase))
        return;
    // Macros see the phrase's file for the duration.
    TCustomQozData *file = Phrase->ParentFile();
    TCustomQozData *savedContext = GetMacroDataContext(false);
    // The former context is put back by the guard on each return, so after a nested phrase the
    // outer one's macros see their own file again.
    SetMacroDataContext(file, false);
    struct TContextGuard {
        TCustomQozData *Saved;
        ~TContextGuard() { SetMacroDataContext(Saved, false); }
    } contextGuard{savedContext};
    int method = 0;
    const bool byKeys = GetCurrentPasteMethod(Phrase, method, false, 0);
    // Mode 1 types the text as keys, mode 0 pastes it.
    const int mode = byKeys ? 1 : 0;
    // Formatted phrases (rich text, pictures) do not count as typed phrases.
    if (fDoStats && UpdateStatsPhrases) {
        auto *q = dynamic_cast<TQozPhrase *>(Phrase);
        if (!q || (q->ViewMode() != 1 && q->ViewMode() != 2))
            UpdateStatsPhrases();
    }
    QString result;
    // A paste target can supply a text to put out in place of the phrase, or deal with the phrase
    // entirely, in which case nothing more is sent. Nested phrases pass UseTarget as false and
    // skip this step.
    if (UseTarget) {
        QString text;
        bool handled = false;
        if (ApplyPasteTarget(Phrase, text, handled)) {
            InsertPhrase(file, 1, text, mode, nullptr, QString(), FirstUpper, AllUpper, Postfix,
                         Prefix, false, true, result);
            return;
        }
        if (handled)
            return;
    }
    if (auto *v = dynamic_cast<TQozVariable *>(Phrase)) {
        // The value goes out before it is updated: a variable at 7 puts out 7, and the next use
        // sees the new value.
        InsertPhrase(file, 1, QString::number(v->Value()), mode, nullptr, QString(), FirstUpper,
                     AllUpper, Postfix, Prefix, false, true, result);
        // Counted on, and the new value stored in its file.
        v->UpdateValue();
        return;
    }
    auto *p = dynamic_cast<TQozPhrase *>(Phrase);
    // The request for plain output holds for one phrase, so it is reset as it is read.
    const bool plainOnly = std::exchange(PlainOutput, false);
    if (p && p->ViewMode() == 3) {
        QString html;
        GetPhraseHTMLForOutput(p, html);
        // With empty HTML nothing is sent at all, not even prefix and postfix.
        if (html.isEmpty())
            return;
        QTextDocument doc;
        doc.setHtml(html);
        // Both calls take the plain text from the parsed document. Only the second adds the HTML,
        // marked as format 3, so that the target can keep the formatting.
        if (plainOnly)
            PasteByClipboard(doc.toPlainText(), QString(), p->LiteralTextBody(), AllUpper, Prefix,
                             Postfix, 0, nullptr, nullptr, QString());
        else
            PasteByClipboard(doc.toPlainText(), QString(), p->LiteralTextBody(), AllUpper, Prefix,
                             Postfix, 3, nullptr, nullptr, html);
        return;
    }
    // This is the fallback text; it is replaced below only if the formatted document can be read.
    QString text = p ? p->PlainTextForExecution() : static_cast<TCustomQozPhrase *>(Phrase)->AsText();
    // A formatted phrase runs from its formatted document, with its macro
    // items as code, when the formatted-text conversions are there.
    if (p && p->ViewMode() == 1 && !plainOnly)
        if (const RichTextServices *rt = Services().richText) {
            const QByteArray rich = p->RichTextForExecution(file);
            QString fromRich;
            if (rt->PlainTextOf(rich, fromRich)) {
                text = fromRich;
                // Pasted, it goes as formatted text with its macros evaluated in place.
                if (mode == 0 && !p->LiteralTextBody() && RichFormRunner() &&
                    RunFormattedPhrase(p, FirstUpper, AllUpper, Prefix, Postfix))
                    return;
            } else if (!rich.isEmpty()) {
                // Only a document that has content and cannot be read is reported. An empty one
                // falls back to the plain text silently.
                fSink.Log(QStringLiteral("Formatted phrase cannot be read, output as plain text"), 0);
                Views().ShowBubble(6100, p->Description(), 2);
            }
        }
    InsertPhrase(file, 1, text, mode, nullptr, QString(), FirstUpper, AllUpper, Postfix,
                 Prefix, false, true, result);
}

// Hands the document to the runner, which calls back for macros, inserts and pastes, and then puts
// out what the runner left in run. Macro values are fetched in mode 2, so evaluating them does not
// paste the surrounding text.
bool TMainExpansion::RunFormattedPhrase(TQozPhrase *Phrase, bool FirstUpper, bool AllUpper,
                                        const QString &Prefix, const QString &Postfix)
{
    TCustomQozData *file = Phrase->ParentFile();
    TRichFormRun run;
    run.File = file;
    run.RichData = Phrase->RichTextForExecution(file);
    run.PlainText = Phrase->PlainTextForExecution();
    run.TargetWnd = MacroTargetWindow;
    run.FirstUpper = FirstUpper;
    run.AllUpper = AllUpper;
    // The prefix may go out only once: the first Paste callback takes it, and if there was none,
    // the final output does.
    bool first = true;
    const auto evaluate = [this, AllUpper](TCustomQozData *File, const QString &Text,
                                           bool Interactive) {
        QString r;
        InsertPhrase(File, 2, Text, -1, nullptr, QString(), false, AllUpper, QString(), QString(),
                     false, Interactive, r);
        return r;
    };
    TRichRunCallbacks &cb = run.Callbacks;
    cb.Parse = [evaluate](TCustomQozData *File, const QString &Text, bool ParseExec, bool, bool,
                          bool, bool) { return evaluate(File, Text, ParseExec); };
    // The command comes without its braces and is wrapped before evaluation, so "enter" becomes
    // "{#enter}".
    cb.ParseSim = [evaluate](TCustomQozData *File, const QString &Command, bool, bool, bool, bool,
                             bool) { return evaluate(File, u"{#"_qs + Command + u'}', true); };
    // The result tells the runner whether it may go on: false as soon as the output has been
    // cancelled, by this command or earlier.
    cb.ExecuteAction = [this, evaluate, file](const QString &Command) {
        evaluate(file, u"{#"_qs + Command + u'}', true);
        return !fRoad.PasteCanceled;
    };
    // Only a phrase named by its id is put in as a node: a formatted one
    // keeps its formatting. Any other insert is evaluated as text.
    cb.InsertPhrase = [this](const QString &Macro, bool, bool, bool &NeedSelection) {
        NeedSelection = false;
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(Macro, varName, name, normalized, kind, params);
        return static_cast<TCustomQozData *>(InsertedById(fPorts, name, params));
    };
    // Pieces pasted on the way get no postfix, which belongs after the final one. This lambda
    // refers to locals of the method, so the callbacks must not be used after it has returned.
    cb.Paste = [&](const QString &Plain, const QByteArray &RTF, const QString &HTML,
                   bool Formatted, quintptr) {
        PasteByClipboard(Plain, Formatted ? QString::fromLatin1(RTF) : QString(), false, AllUpper,
                         first ? Prefix : QString(), QString(), Formatted ? 1 : 0, nullptr,
                         nullptr, Formatted ? HTML : QString());
        first = false;
    };
    // The nested phrase goes out without prefix, postfix or paste target; only the upper-case
    // setting is passed on.
    cb.PasteData = [this, AllUpper](TQozPhrase *P, quintptr) {
        OutputPhrase(P, false, false, QString(), QString(), AllUpper);
    };
    cb.PasteFile = [evaluate, file](const QString &FileName) {
        evaluate(file, QStringLiteral("{#pastefile %1}").arg(FileName), true);
    };
    cb.Stopped = [this] { return fRoad.PasteCanceled; };
    // Sets the flag that Stopped, ExecuteAction and OutputPhrase read, so one stop ends nested
    // output as well.
    cb.Stop = [this] { fRoad.PasteCanceled = true; };
    cb.ForegroundWindow = [this] { return quintptr(Windows().ForegroundWindow()); };
    cb.ShowError = [this](const QString &Text) { Views().ShowMessage(Text); };
    const int result = RichFormRunner()(run);
    // A load failure is only reported here; whether anything is put out still depends on the
    // result below.
    if (run.LoadFailed) {
        fSink.Log(QStringLiteral("Formatted phrase cannot be read, output as plain text"), 0);
        Views().ShowBubble(6100, Phrase->Description(), 2);
    }
    if (result != 1) {
        fSink.Log(QStringLiteral("Formatted phrase stopped"), 0);
        // True also after a stop: with false, OutputPhrase would go on and send the phrase again
        // as text.
        return true;
    }
    const QString prefix = first ? Prefix : QString();
    // A pasteoptions macro among them may ask for typing.
    if (fRoad.ForcedMethod == 1) {
        // Typing can carry only the plain text, so formatting is dropped on this route.
        PasteText(run.PlainText, QString(), prefix, Postfix, false, QString());
        return true;
    }
    if (run.IsFormatted) {
        fSink.Log(QStringLiteral("Formatted phrase pasted as formatted text"), 3);
        // Latin-1 maps each byte of the RTF to one character, so the bytes pass through the string
        // unchanged.
        PasteByClipboard(run.PlainText, QString::fromLatin1(run.RichData), false, AllUpper, prefix,
                         Postfix, 1, nullptr, nullptr, run.HTMLText);
    } else {
        PasteByClipboard(run.PlainText, QString(), false, AllUpper, prefix, Postfix, 0, nullptr,
                         nullptr, QString());
    }
    return true;
}

// The runner is a slot shared by the whole program, created on first use and empty until one is
// assigned through the returned reference. It must be tested before it is called;
// RunFormattedPhrase relies on OutputPhrase having done so.
TRichFormRunner &RichFormRunner()
{
    static TRichFormRunner runner;
    return runner;
}

// Reads the code from the formatted document for view mode 1, so that its macro items are seen as
// code. If the conversions are absent or the document cannot be read, it gives the plain text, and
// for null an empty string.
QString PhraseCodeForExecution(TQozPhrase *Phrase)
{
    if (!Phrase)
        return {};
    QString code;
    if (const RichTextServices *rt = Services().richText;
        rt && Phrase->ViewMode() == 1 &&
        rt->PlainTextOf(Phrase->RichTextForExecution(Phrase->ParentFile()), code))
        return code;
    return Phrase->PlainTextForExecution();
}

// Reads the document once and passes on both it and its code, so the macro check and the run work
// on the same content. False means that the phrase has to go out another way.
bool FinishFormattedPhrase(TMainExpansion &Expansion, TQozPhrase *Phrase, int CaseMode,
                           QString &Plain, QByteArray &RTF, QString &HTML)
{
    Plain.clear();
    RTF.clear();
    HTML.clear();
    const RichTextServices *rt = Services().richText;
    if (!rt || !Phrase || Phrase->ViewMode() != 1)
        return false;
    const QByteArray rich = Phrase->RichTextForExecution(Phrase->ParentFile());
    QString code;
    if (!rt->PlainTextOf(rich, code))
        return false;
    return FinishFormattedRich(Expansion, Phrase, rich, code, CaseMode, Plain, RTF, HTML);
}

// Only sets a mark, so a macro does not open a question in the middle of the output;
// ExecPhraseInsert asks when it is left.
void TMainExpansion::MarkAIEngineMissing(bool Translation)
{
    (Translation ? fRoad.TranslationEngineMissing : fRoad.TextEngineMissing) = true;
}

void TMainExpansion::AskForMissingAIEngines()
{
    // The translation settings first, then the AI text settings; each mark
    // is cleared as it is read.
    if (std::exchange(fRoad.TranslationEngineMissing, false) &&
        fSink.ConfirmWarning(TranslateStrOr(837, "Information"),
                             TranslateStrOr(3978, "No translation service is set up yet. Open the translation settings now?")))
        fSink.OpenSettings(-1, 5);
    // Independent of the first question, so one output can lead to both. A declined question is
    // not repeated until a macro sets its mark again.
    if (std::exchange(fRoad.TextEngineMissing, false) &&
        fSink.ConfirmWarning(TranslateStrOr(837, "Information"),
                             TranslateStrOr(4145, "No AI text service is set up yet. Open the AI settings now?")))
        fSink.OpenSettings(-1, 16);
}

// Puts out a given text with no phrase behind it: no abbreviation is removed and no undo data is
// recorded.
void TMainExpansion::ExecTextOut(const QString &Text)
{
    // The count is lowered by hand at the end, so a return added in between would have to lower it
    // too.
    SetPasteCount(fRoad.PasteCount + 1);
    Views().HidePopupMenus();
    uint64_t target;
    if (fRoad.LastPopup != 0 || fRoad.FromMenuMode != 0) {
        target = fRoad.WndBeforePopup;
        PrepareTargetForInput(TWnd(target), RoadSettings.FocusDelay, true, false, fForceFocus, true);
    } else {
        target = Windows().ForegroundWindow();
        PrepareTargetForInput(TWnd(target), RoadSettings.PasteDelay, true, false, false, true);
    }
    MacroTargetWindow = quintptr(target);
    const int clb = RoadSettings.UseClbFrom;
    // Short texts are typed and longer ones pasted: with a limit of 20, 20 characters are typed
    // and 21 pasted. A limit of 1 pastes everything.
    const int mode = Text.size() <= clb && clb != 1 ? 1 : 0;
    QString result;
    fRoad.PasteCanceled = false;
    InsertPhrase(nullptr, 1, Text, mode, nullptr, QString(), false, false, QString(), QString(),
                 false, true, result);
    SetPasteCount(fRoad.PasteCount - 1);
}

} // namespace bvx

namespace bvx
{

// The shared hook is emptied so that it no longer leads here once the object is gone. The timer
// has no parent and its handler uses this object, so it must be deleted here; deleting null does
// nothing.
TMainExpansion::~TMainExpansion()
{
    MacroStateHooks().PasteData = nullptr;
    delete fTempTimer;
}

void TMainExpansion::LoadVarFile()
{
    // The object's own port comes before the shared hook; if neither is set, nothing is loaded.
    const auto &load = fPorts.LoadMacroVarsFile ? fPorts.LoadMacroVarsFile
                                                : MacroStateHooks().LoadMacroVarsFile;
    if (load)
        load(fRoad.VarFileOnStart, StoreTempValue);
}

void TMainExpansion::SaveVarFile()
{
    // The name is cleared even when there is no port to save with, so a variables file applies to
    // one output only.
    const QString file = std::exchange(fRoad.VarFileOnStart, {});
    if (!fPorts.SaveMacroVarsFile)
        return;
    QList<std::pair<QString, QString>> values;
    const auto &temp = MacroState().TempMacroValues;
    for (auto it = temp.cbegin(); it != temp.cend(); ++it)
        values.append({it.key(), it.value()});
    // Sorted by name, so the order handed to the port does not depend on how the container
    // iterates.
    std::sort(values.begin(), values.end());
    fPorts.SaveMacroVarsFile(file, values);
}

void TMainExpansion::ExecPhraseByID(const QString &Text)
{
    AutoWordRec &b = GetInputBuffer();
    const QString title = Windows().WindowText(b.MainWindow);
    // The lookup by id stands in only when there is no lookup by path; it is not a second try
    // after a path was not found.
    const auto byPath = fPorts.FindByPath ? fPorts.FindByPath : fPorts.FindById;
    if (TQozData *node = byPath ? byPath(Text) : nullptr) {
        ExecPhraseInsert(node);
        return;
    }
    QList<TQozData *> found;
    if (fPorts.FindAutotext)
        found = fPorts.FindAutotext(Text);
    fRoad.HotkeyPopup = false;
    // Text passed in here was not typed into the target, so the expansion must not send backspaces
    // for it.
    fRoad.AutotextExec = false;
    // Phrases not allowed in the current program or window are dropped before counting, so a
    // single permitted match runs without a menu.
    found.removeIf([&](TQozData *n) { return !n->CanPasteToApp(b.AppExe, title); });
    if (found.size() == 1)
        ExecPhraseInsert(found.first());
    else if (found.size() > 1)
        Views().ShowFoundPopup(found);
}

void TMainExpansion::ExecPhraseExtraItemClick()
{
    Views().HidePopupMenus();
    TQozData *phrase = fRoad.IgnoredPhrase;
    if (!phrase)
        return;
    if (auto *p = dynamic_cast<TQozPhrase *>(phrase))
        p->SetExecLevelID(fRoad.LastPopupLID);
    // A pick from a hotkey pop-up is posted to run later; any other runs within this call.
    if (fRoad.HotkeyPopup) {
        PostExecPhrase(phrase);
    } else {
        ExecPhraseInsert(phrase);
    }
}

// Looks for an abbreviation at the end of what was just put out and expands it. True means that an
// expansion was posted or a menu shown.
bool TMainExpansion::RecurseAutotext()
{
    AutoWordRec *b = FindInputBuffer(MacroTargetWindow ? uint64_t(MacroTargetWindow)
                                                       : Windows().ForegroundWindow());
    const QString typed = GetAutotextBuffer(b);
    if (typed.isEmpty())
        return false;
    QList<TQozData *> found;
    bool direct = false;
    TAutotextEvent *pending = nullptr;
    // The list is set aside and restored right after the check, before the first return, so
    // triggers already waiting there are neither lost nor mixed with this search.
    const QList<TTriggerEvent *> saved = std::exchange(fRoad.TmpExecList, {});
    CheckAutotext(&found, typed, direct, pending, true, b->Pos - b->SentenceStart, b->lastWord,
                  Windows().WindowText(b->MainWindow), b->AppExe);
    fRoad.TmpExecList = saved;
    if (found.isEmpty())
        return false;
    fSink.Log(QStringLiteral("Found phrases -> expanding Autotext"), 3);
    // Marks the find as typed, so the next run removes the abbreviation. LastPopup is cleared to
    // make it use the foreground window, and TypedAfter because no delimiter was typed here.
    fRoad.AutotextExec = true;
    fRoad.HotkeyPopup = false;
    fRoad.LastPopup = 0;
    fRoad.TypedAfter.clear();
    if (found.size() > 1 || !direct) {
        Views().ShowFoundPopup(found);
    } else {
        // A phrase whose output ends with an abbreviation again would expand
        // without end; the chain stops at the interpreter's depth bound.
        fRoad.RecurseChain = fRoad.RecurseActions == fUserActionsCount ? fRoad.RecurseChain + 1 : 1;
        // The chain grows only while the user does nothing; an action in between changes the
        // counter and the chain starts again at 1.
        fRoad.RecurseActions = fUserActionsCount;
        if (fRoad.RecurseChain > kMaxRecurseChain) {
            fSink.Log(QStringLiteral("Recursive autotext stopped after %1 expansions").arg(kMaxRecurseChain), 0);
            // Back to zero, so a later expansion is not refused because of this chain.
            fRoad.RecurseChain = 0;
            return false;
        }
        PostExecPhrase(found.first(), 1);
    }
    return true;
}

// Starts the pause or, when called during one, begins its full length again. The timer is created
// on first use and then kept.
void TMainExpansion::StartTimedDisable()
{
    if (!fTempTimer) {
        fTempTimer = new QTimer;
        fTempTimer->setSingleShot(true);
        QObject::connect(fTempTimer, &QTimer::timeout, [this] { TimedDisableEnded(); });
    }
    fRoad.TimedDisable = true;
    fTempTimer->stop();
    fSink.SetTempDisabled(true);
    // The setting is in seconds and the timer counts milliseconds, so 30 becomes 30000.
    fTempTimer->setInterval(RoadSettings.SkipLength * 1000);
    fTempTimer->start();
}

void TMainExpansion::TimedDisableEnded()
{
    // Stopping the timer matters when the pause is ended early: a late timeout could otherwise cut
    // short a pause started afterwards.
    if (fTempTimer)
        fTempTimer->stop();
    fRoad.TimedDisable = false;
    fSink.SetTempDisabled(false);
}

bool TMainExpansion::TimedDisableActive() const
{
    return fRoad.TimedDisable && fTempTimer && fTempTimer->isActive();
}

void TMainExpansion::SetIgnoredPhrase(TCustomQozData *Item)
{
    // The mark is removed first, so it cannot remain from the previous item when the new one is
    // null or of another type.
    Views().SetBlockedMark(false);
    fRoad.IgnoredPhrase = dynamic_cast<TQozData *>(Item);
    if (!fRoad.IgnoredPhrase)
        return;
    const uint64_t w = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : Windows().ForegroundWindow();
    const AutoWordRec *b = FindInputBuffer(w);
    // The program name stored with the window's buffer is preferred; the window is asked only if
    // it has no buffer.
    const QString app = b ? b->AppExe : Windows().AppExe(w);
    if (!fRoad.IgnoredPhrase->CanPasteToApp(app, Windows().WindowText(w)))
        Views().SetBlockedMark(true);
}

} // namespace bvx
