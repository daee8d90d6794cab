#include "expansion/main_expansion.h"

#include "expansion/output_keys.h"
#include "foundation/clipboard.h"
#include "foundation/logger.h"
#include "foundation/rtf_blanks.h"
#include "foundation/text_chars.h"
#include "keyhook/own_input_tag.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "ui/language.h"

namespace bvx {

namespace {

bool IsSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

bool IsBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\r' || c == u'\t';
}

int NonLineFeeds(const QString &S)
{
    return int(S.size() - S.count(u'\n'));
}

void PressKeys(uint16_t vk, int count)
{
    for (int i = 0; i < count; ++i) {
        KeyInjection().KeyList(&vk, 1, true, OwnInputTag);
        KeyInjection().KeyList(&vk, 1, false, OwnInputTag);
    }
}

} // namespace

bool IsOfficeTarget(const QString &Exe)
{
    return Exe == QLatin1String("winword.exe") || Exe == QLatin1String("outlook.exe") ||
           Exe == QLatin1String("powerpnt.exe");
}

void TMainExpansion::PasteText(const QString &Text, const QString &Rich, const QString &Prefix,
                               const QString &Postfix, bool IsRich, const QString &HTML)
{
    int method = KeyMode;
    if (GetCurrentPasteMethod(nullptr, method, IsRich, int(Text.size()))) {
        PasteKeyByKey(Text, Postfix, false, Prefix);
    } else if (IsRich) {
        PasteByClipboard(Text, Rich, false, false, Prefix, Postfix, 1, nullptr, nullptr, HTML);
    } else {
        PasteByClipboard(Text, QString(), false, false, Prefix, Postfix, 0, nullptr, nullptr,
                         QString());
    }
}

void TMainExpansion::Unescape(QString &Text)
{
    if (UnescapeMacroText)
        UnescapeMacroText(Text);
    else
        bvx::UnescapeMacroText(Text, false);
}

void TMainExpansion::AddOutputTail(const QString &Text)
{
    if (AppendOutputTail)
        AppendOutputTail(Text);
    else
        bvx::AppendOutputTail(Text, false);
}

void TMainExpansion::AddCursorOffset(const QString &Output, int Extra)
{
    if (fRoad.CursorOffset >= 0)
        fRoad.CursorOffset += NonLineFeeds(Output) + Extra;
}

void TMainExpansion::PasteByClipboard(QString Text, QString Rich, bool Literal, bool AllUpper,
                                      const QString &Prefix, const QString &Postfix, int Mode,
                                      const QByteArray *Ole, const QByteArray *Picture,
                                      QString HTML)
{
    const TWnd target = TWnd(MacroTargetWindow);
    const bool hasPicture = Picture && !Picture->isEmpty();
    const bool hasOle = Ole && !Ole->isEmpty();
    // Such a target only takes its text as keys.
    if (!WordOutputActive && !hasPicture && !hasOle && TakesNoPasteKeys(target)) {
        PasteKeyByKey(Text, Postfix, AllUpper, Prefix);
        return;
    }
    const QString exe = OutWindows->WindowExe(target).toLower();
    OutputByKeys = false;
    AddOutputTail(Prefix + Text + Postfix);
    if (doDebug)
        Log.Add(QStringLiteral("Pasting with Clipboard paste to window %1 \"%2\"")
                    .arg(Hex8(target), OutWindows->WindowTitle(target)),
                true, 3);
    if (!Prefix.isEmpty()) {
        TypeUnicodeText(Prefix, OwnInputTag);
        AddCursorOffset(Prefix);
    }

    const bool office = IsOfficeTarget(exe);
    if (ClbMode == 2 && !Rich.isEmpty())
        HTML.clear();
    else if (ClbMode == 3 && !HTML.isEmpty())
        Rich.clear();
    else if (ClbMode == 0 && !Rich.isEmpty() && office)
        HTML.clear();

    // Office targets lose blanks and line ends at the edges of a paste; they
    // are typed as keys instead.
    int leadBlanks = 0, trailBlanks = 0, trailBreaks = 0;
    if (office && !WordOutputActive && HTML.isEmpty() && !hasPicture && !hasOle) {
        Text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
        Text.replace(u'\n', u'\r');
        while (Text.endsWith(u'\r')) {
            Text.chop(1);
            ++trailBreaks;
        }
        while (leadBlanks < Text.size() && Text.at(leadBlanks) == u' ')
            ++leadBlanks;
        Text.remove(0, leadBlanks);
        while (Text.endsWith(u' ')) {
            Text.chop(1);
            ++trailBlanks;
        }
        if (!Rich.isEmpty())
            Rich = RemoveRtfEdgeBlanks(Rich, leadBlanks, trailBlanks, trailBreaks);
    }
    if (!Rich.isEmpty())
        Rich = TrimRtfLastPar(Rich);

    bool filled = false;
    bool attempted = false;
    uint64_t fetchesBefore = 0;
    if (!Text.isEmpty() || !Rich.isEmpty() || !HTML.isEmpty() || hasPicture || hasOle) {
        attempted = true;
        bool &saved = MacroState().OutputSavedClipboard;
        if (ClipboardBackupActive && !saved) {
            OutClipboard->Save();
            saved = true;
        }
        if (AllUpper)
            Text = Text.toUpper();
        if (!Literal)
            Unescape(Text);
        const int counts = leadBlanks + trailBlanks + trailBreaks;
        fRoad.OutputChars += int(Text.size()) + counts;
        AddCursorOffset(Text, counts);
        NormalizeLineBreaks(Text);

        if (Mode == 4 && hasOle) {
            // No word processor object here: its stand-in text goes instead.
            Text = AppLanguage().TranslateStr(2946);
            Rich.clear();
            HTML.clear();
        }
        OutClipboard->MarkOwnChange();
        PressKeys(VK_SPACE, leadBlanks);
        fetchesBefore = OutClipboard->FetchCount();
        filled = OutClipboard->SetData(Text, Rich, HTML, Picture);
        // The delay is the longest wait for the data to be in place: the wait
        // ends as soon as the display server has this program as its owner.
        if (filled)
            OutClipboard->WaitOwned(PlainClbDelay2 > 50 ? PlainClbDelay2 + 50 : 50);
    }

    if (WordOutputActive) {
        if (ActivateWordDocument)
            ActivateWordDocument();
    } else if (filled) {
        if (fForceFocus || TargetIsFrameHost) {
            OutWindows->ForceForeground(target);
            if (TargetIsFrameHost)
                OutWindows->Delay(StoreAppDelay());
        }
        SendPasteKeys(PasteKeysDelay);
        PressKeys(VK_SPACE, trailBlanks);
        PressKeys(VK_RETURN, trailBreaks);
        Text += QString(trailBlanks, u' ') + QString(trailBreaks, u'\r');
    } else if (attempted) {
        Log.Add(QStringLiteral("Failed to set clipboard!"), true, 3);
    }

    if (fDoStats && UpdateStatsChars)
        UpdateStatsChars(Text.isEmpty() ? 100 : int(Text.size()));
    // The old content must not come back, nor the next keys go out, before
    // the target has its data.
    if (filled && !WaitPasteTaken(fetchesBefore))
        Log.Add(QStringLiteral("CLIPBOARD WAIT TIMEOUT"), true, 5);

    if (!Postfix.isEmpty()) {
        TypeUnicodeText(Postfix, OwnInputTag);
        AddCursorOffset(Postfix);
    }

    // Only what reached the screen goes into the buffer.
    const QString shown = filled ? Prefix + Text + Postfix : Prefix + Postfix;
    if (!Text.isEmpty() || !Prefix.isEmpty()) {
        QString inserted = shown;
        inserted.replace(QLatin1String("\r\n"), QLatin1String("\r"));
        InsertIntoBuffer(inserted, Mode == 2 && exe == QLatin1String("wordpad.exe"));
    }
}

bool TMainExpansion::TakesNoPasteKeys(TWnd Target)
{
    static const QStringList classes{
        QStringLiteral("urxvt"),  QStringLiteral("rxvt"),  QStringLiteral("st"),
        QStringLiteral("st-256color"), QStringLiteral("alacritty"), QStringLiteral("kitty"),
        QStringLiteral("konsole"), QStringLiteral("tilix"), QStringLiteral("foot"),
        QStringLiteral("xedit")};
    const QString cls = OutWindows->WindowClass(Target).toLower();
    return !cls.isEmpty() && (cls.contains(QLatin1String("term")) || classes.contains(cls));
}

void TMainExpansion::PasteClipboardKeys()
{
    const TWnd target = TWnd(MacroTargetWindow);
    if (TakesNoPasteKeys(target)) {
        QString text = OutClipboard->Text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
        // What the clipboard holds is typed as it stands, macros and all.
        EscapeMacroText(text);
        PasteKeyByKey(text, QString(), false, QString());
        return;
    }
    // A paste is seen served only when the program serves it; what follows
    // the paste goes to the target once the target has the data.
    const bool served = OutClipboard->TakeOver();
    const uint64_t before = OutClipboard->FetchCount();
    OutputByKeys = false;
    SendPasteKeys(PasteKeysDelay);
    if (served && !WaitPasteTaken(before))
        Log.Add(QStringLiteral("CLIPBOARD WAIT TIMEOUT"), true, 5);
}

bool TMainExpansion::WaitPasteTaken(uint64_t FetchesBefore)
{
    if (!OutClipboard->WaitFetched(FetchesBefore, 4000))
        return false;
    // A toolkit may ask for the data in several steps (its own format, the
    // list of targets, one text format, then another) and take it in only
    // with the last answer. The target has handled every answer once it
    // answers a ping sent after them; a further request of its own comes in
    // before that answer.
    for (int round = 0; round < 16 && !OutWindows->FocusIsOwn(); ++round) {
        const uint64_t seen = OutClipboard->FetchCount();
        if (!KeyInjection().WaitTargetCaughtUp(4000))
            break;
        OutClipboard->ServePending();
        if (OutClipboard->FetchCount() == seen)
            break;
    }
    return true;
}

void TMainExpansion::PasteKeyByKey(QString Text, const QString &Postfix, bool AllUpper,
                                   const QString &Prefix)
{
    if (Text.isEmpty() && Postfix.isEmpty() && Prefix.isEmpty())
        return;
    const TWnd target = TWnd(MacroTargetWindow);
    OutputByKeys = true;
    if (doDebug)
        Log.Add(QStringLiteral("Pasting with Key By Key paste, mode %1 to window %2 \"%3\"")
                    .arg(KeyMode)
                    .arg(Hex8(target), OutWindows->WindowTitle(target)),
                true, 3);
    if (AllUpper)
        Text = Text.toUpper();
    Unescape(Text);
    Text = Prefix + Text + Postfix;
    Text.remove(u'\n');
    AddOutputTail(Text);

    const uint32_t extraInfo = doKeyExtraInfo ? OwnInputTag : 0;
    if (fForceFocus)
        OutWindows->ForceForeground(target);
    if (TargetIsFrameHost)
        OutWindows->Delay(StoreAppDelay());
    if (KeyMode == 1)
        SendTextKeys(Text, OutWindows->KeyboardLayout(target), fRoad.KeyDelay, doRndDelay,
                     extraInfo);
    else // mode 2 (characters posted to the control) types as mode 0 here
        TypeUnicodeTextPaced(Text, fRoad.KeyDelay, doRndDelay, extraInfo);

    const int length = int(Text.size());
    if (fDoStats && UpdateStatsChars)
        UpdateStatsChars(length);
    KeyByKeyChars += length;
    fRoad.OutputChars += length;
    if (fRoad.CursorOffset >= 0)
        fRoad.CursorOffset += length;
    InsertIntoBuffer(Text, false);
}

void TMainExpansion::InsertIntoBuffer(const QString &Inserted, bool WordpadPicture)
{
    AutoWordRec *buffer = OutputBuffer ? OutputBuffer() : &GetInputBuffer();
    if (!buffer)
        return;
    if (WordpadPicture) {
        KeyInjection().ScanKey(0, 77, true, OwnInputTag);
        KeyInjection().ScanKey(0, 77, false, OwnInputTag);
    }
    if (!Inserted.isEmpty()) {
        const int pos = std::clamp(buffer->Pos, 0, int(buffer->Text.size()));
        buffer->Text.insert(pos, Inserted);
        buffer->Pos = pos + int(Inserted.size());
        BoundInputBuffer(*buffer, RoadSettings.MaxAutotextLength);
        if (LearningActiveInApp && LearnTypedText && LearningActiveInApp(buffer->AppName))
            LearnTypedText(*buffer);
    }
    SetAutoCapsStateFromText(Inserted);
}

void TMainExpansion::SetAutoCapsStateFromText(const QString &Text)
{
    const qsizetype n = Text.size();
    int state = 0;
    if (n > 0) {
        const QChar last = Text.at(n - 1);
        if (IsSentenceEnd(last))
            state = 1;
        else if (IsBlankOrBreak(last))
            state = n >= 2 && IsSentenceEnd(Text.at(n - 2)) ? 2 : 3;
        else if (last.isUpper() && n >= 3 && (Text.at(n - 2) == u' ' || Text.at(n - 2) == u'\r') &&
                 IsSentenceEnd(Text.at(n - 3)))
            state = 4;
    }
    OutHook->SetAutoState(state);
}

void TMainExpansion::SetPasteCount(uint32_t N)
{
    const bool wasPasting = fRoad.PasteCount != 0;
    fRoad.PasteCount = N;
    Log.Add(QStringLiteral("Paste count: %1 [%2]").arg(N).arg(Clock().Ticks()), true, 0);
    // The tray icon shows a paste from its first to its last count.
    if (wasPasting != (N != 0))
        fSink.RefreshTrayIcon();
    if (N > 0) {
        if (!wasPasting && N == 1) {
            InitMacroExecution(nullptr);
            fRoad.PasteCanceled = false;
            KeyByKeyChars = 0;
            OutputByKeys = false;
            fBlockPauseCount = 0;
        }
        if (fBlockPauseCount != 0) {
            Log.Add(QStringLiteral("UnBlocking keyboard: %1").arg(fBlockPauseCount), true, 0);
            OutHook->BlockKeyboard(0);
        } else {
            Log.Add(QStringLiteral("Blocking keyboard: %1 [%2]").arg(N).arg(Clock().Ticks()), true,
                    0);
            OutHook->BlockKeyboard(-1);
        }
        return;
    }
    Log.Add(QStringLiteral("UnBlocking keyboard"), true, 0);
    OutHook->BlockKeyboard(0);
    bool &saved = MacroState().OutputSavedClipboard;
    if (saved) {
        OutClipboard->Restore();
        saved = false;
    }
    FinishMacroExecution();
}

void TMainExpansion::SetPasteCanceled(bool Value)
{
    if (Value && fRoad.PasteCount == 0)
        return;
    fRoad.PasteCanceled = Value;
    if (!Value)
        return;
    WaitForMacroTasks();
    OutHook->ResetKeyBuffer();
    Log.Add(QStringLiteral("UnBlocking keyboard -> paste canceled: %1").arg(fRoad.PasteCount), true,
            0);
    OutHook->BlockKeyboard(0);
}

void TMainExpansion::SetBlockPauseCount(int Count)
{
    fBlockPauseCount = std::max(Count, 0);
    if (fBlockPauseCount > 0) {
        Log.Add(QStringLiteral("UnBlocking keyboard: %1").arg(fBlockPauseCount), true, 0);
        OutHook->BlockKeyboard(0);
        OutHook->PostBlockEnter(0);
    } else if (fRoad.PasteCount > 0) {
        Log.Add(QStringLiteral("Blocking keyboard: %1").arg(fRoad.PasteCount), true, 0);
        OutHook->PostBlockEnter(RoadSettings.BlockEnter ? 1 : 0);
        OutHook->BlockKeyboard(-1);
        PrepareTargetForInput(TWnd(MacroTargetWindow),
                              RoadSettings.FocusDelay + (TargetIsFrameHost ? 600 : 0), true, false,
                              fForceFocus, true);
    }
}

void TMainExpansion::PauseKeyboardBlock()
{
    SetBlockPauseCount(fBlockPauseCount + 1);
}

void TMainExpansion::ResumeKeyboardBlock()
{
    SetBlockPauseCount(fBlockPauseCount - 1);
}

void TMainExpansion::WaitForTargetFocus()
{
    if (fBlockPauseCount <= 0)
        OutWindows->Delay(RoadSettings.FocusDelay + (TargetIsFrameHost ? 600 : 0));
}

void TMainExpansion::OnModalBegin()
{
    PauseKeyboardBlock();
    // The user gets the clipboard's own content while the window is up; the
    // saved copy stays, so the end of the output puts it back once more.
    if (MacroState().OutputSavedClipboard)
        RestoreClipboard(true, true);
}

void TMainExpansion::OnModalEnd()
{
    ResumeKeyboardBlock();
}

void TMainExpansion::PrepareTargetForInput(TWnd Wnd, int DelayMs, bool ReleaseModifiers,
                                           bool AlwaysReleaseAlt, bool SetForeground, bool Block)
{
    if (Block) {
        Log.Add(QStringLiteral("Blocking keyboard -> Reset keyboard"), true, 0);
        OutHook->BlockKeyboard(-1);
    }
    OutWindows->ActivateForInput(Wnd, DelayMs, ReleaseModifiers, AlwaysReleaseAlt, SetForeground);
}

} // namespace bvx
