// Typed-text buffers: one per top-level window, mirroring what the user
// types, deletes and selects there, and the processing of one typed character.
#include "expansion/own_key_fields.h"
#include "expansion/main_expansion.h"

#include "expansion/event_monitor.h"
#include "expansion/keybd.h"
#include "foundation/clipboard.h"
#include "keyhook/own_input_tag.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"

#include <QFileInfo>

namespace bvx
{

namespace
{
constexpr int kMaxBuffers = 256;
constexpr int kMaxUnwantedChars = 32;
constexpr uint8_t kShift = 0x02, kAlt = 0x04, kCtrl = 0x08;
enum : uint8_t {
    vkBack = 8, vkTab = 9, vkReturn = 13, vkEnd = 35, vkHome = 36, vkLeft = 37, vkUp = 38,
    vkRight = 39, vkDown = 40, vkDelete = 46, vkA = 65, vkV = 86, vkX = 88, vkZ = 90,
    vkCtrlBack = 127
};

bool IsSentenceEnd(QChar C)
{
    return QStringLiteral(".;!?\t\r\n").contains(C);
}

// Start of the word left of Pos: the index after the last blank or NUL.
int WordStartLeftOf(const QString &Text, int Pos)
{
    int i = qMin(Pos, int(Text.size()));
    while (i > 0 && Text[i - 1] != u' ' && Text[i - 1] != QChar(0))
        --i;
    return i;
}
} // namespace

void BoundInputBuffer(AutoWordRec &B, int MaxAutotextLength)
{
    const int size = int(B.Text.size());
    if (size <= kInputBufferLimit)
        return;
    const int pos = qBound(0, B.Pos, size);
    const int minLeft = qMax(kInputBufferKeepLeft, MaxAutotextLength);
    const int right = qMin(size - pos, qMax(0, kInputBufferKeep - minLeft));
    const int left = qMin(pos, qMax(minLeft, kInputBufferKeep - right));
    const int cut = pos - left;
    B.Text = B.Text.mid(cut, left + right);
    B.Pos = left;
    const int newSize = int(B.Text.size());
    B.SelStart = qBound(0, B.SelStart - cut, newSize);
    B.SelCount = qBound(0, B.SelCount, newSize - B.SelStart);
    B.SentenceStart = qMax(1, B.SentenceStart - cut);
    if (B.CorrectionPos > 0) {
        B.CorrectionPos -= cut;
        if (B.CorrectionEnd >= 0)
            B.CorrectionEnd -= cut;
        if (B.CorrectionPos < 1) { // the corrected text is gone
            B.CorrectionPos = 0;
            B.CorrectionEnd = -1;
            B.CorrectionText.clear();
        }
    }
}

AutoWordRec *TMainExpansion::FindInputBuffer(uint64_t Wnd)
{
    for (AutoWordRec &b : fRoad.Buffers)
        if (b.MainWindow == Wnd)
            return &b;
    return nullptr;
}

void TMainExpansion::NameBufferProgram(AutoWordRec &Buffer)
{
    Buffer.AppExe = Windows().AppExe(Buffer.MainWindow);
    Buffer.AppName = QFileInfo(Buffer.AppExe).completeBaseName().toLower();
}

AutoWordRec &TMainExpansion::AddInputBuffer(uint64_t Wnd)
{
    RemoveInputBuffer();
    AutoWordRec b;
    b.MainWindow = Wnd;
    NameBufferProgram(b);
    fRoad.Buffers.push_back(std::move(b));
    return fRoad.Buffers.back();
}

AutoWordRec &TMainExpansion::GetInputBuffer()
{
    const uint64_t w = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : Windows().ForegroundWindow();
    if (AutoWordRec *b = FindInputBuffer(w))
        return *b;
    fSink.Log(QStringLiteral("Adding input buffer for Window: %1").arg(Hex8(w)), 3);
    return AddInputBuffer(w);
}

void TMainExpansion::RemoveInputBuffer()
{
    if (fRoad.Buffers.size() < size_t(kMaxBuffers))
        return;
    for (size_t i = fRoad.Buffers.size(); i-- > 0;) {
        const uint64_t w = fRoad.Buffers[i].MainWindow;
        if (w != 0 && !Windows().IsWindow(w)) {
            fSink.Log(QStringLiteral("Removing input buffer for window: %1").arg(Hex8(w)), 3);
            fRoad.Buffers.erase(fRoad.Buffers.begin() + qsizetype(i));
        }
    }
}

void TMainExpansion::ResetInputBuffer(AutoWordRec &Buffer)
{
    Buffer.Text.clear();
    Buffer.Pos = Buffer.SelStart = Buffer.SelCount = 0;
    fRoad.LastOutputLength = -1;
    fRoad.CharsTypedAfter = 0;
    OutHook->SetAutoState(3);
}

void TMainExpansion::ResetBufferAfterCaretMove()
{
    // The caret went back into the output: what was typed before no longer
    // stands left of it. The hook library keeps its state.
    IncUACCount();
    const uint64_t w = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : Windows().ForegroundWindow();
    if (AutoWordRec *b = FindInputBuffer(w)) {
        b->Text.clear();
        b->Pos = b->SelStart = b->SelCount = 0;
    }
    fRoad.LastOutputLength = -1;
    fRoad.CharsTypedAfter = 0;
}

QString TMainExpansion::GetAutotextBuffer(const AutoWordRec *Buffer)
{
    return Buffer ? Buffer->Text.left(qMax(0, Buffer->Pos)) : QString();
}

void TMainExpansion::GetCurrentInputBuffer(QString &Text, QString &WindowTitle)
{
    AutoWordRec &b = GetInputBuffer();
    Text = b.Text;
    WindowTitle = Windows().WindowText(b.MainWindow);
}

void TMainExpansion::StartTmpExec()
{
    fRoad.TmpExecList.clear();
}

void TMainExpansion::ProcTmpExec()
{
    const QList<TTriggerEvent *> list = std::exchange(fRoad.TmpExecList, {});
    for (TTriggerEvent *e : list)
        PostExec(nullptr, e, 1);
}

void TMainExpansion::ResendEnter(char16_t Char, uint8_t KeyCode, uint8_t Extended)
{
    if (!RoadSettings.BlockEnter || (Char != 13 && Char != 9))
        return;
    const std::vector<uint16_t> key{KeyCode ? uint16_t(KeyCode) : uint16_t(Char == 13 ? vkReturn : vkTab)};
    SendKeyList(key, true, Extended != 0, OwnInputTag);
    SendKeyList(key, false, Extended != 0, OwnInputTag);
}

void TMainExpansion::ProcBadAutotextCounter(bool Backspace)
{
    TQozData *p = fRoad.LastAutotextPhrase;
    if (!RoadSettings.DoAutoSkip || !fRoad.AutotextExec || !p || p->SkipAutotext() || p->Imune())
        return;
    if (Backspace) {
        if (fRoad.CharsTypedAfter < 1)
            ++fRoad.CharsRemovedAfter;
        else
            --fRoad.CharsTypedAfter;
    }
    if (fRoad.LastOutputLength >= 0 &&
        (!Backspace || fRoad.CharsRemovedAfter >= fRoad.UndoThreshold)) {
        fSink.Log(QStringLiteral("ProcBadAutotextCounter: %1, %2")
                      .arg(p->Description())
                      .arg(p->BadAutotextCount()),
                  1);
        p->SetSkipAutotext(true);
        Views().PlayEventSound(2);
    }
}

bool TMainExpansion::ProcChar(char16_t Char, uint8_t KeyCode, uint8_t Extended)
{
    if (!AppLoaded)
        return false;
    // Typed into one of the program's own key fields: the field has it.
    if (OwnKeyFields().Focused && OwnKeyFields().Focused(true)) {
        ResendEnter(Char, KeyCode, Extended);
        fSink.Log(QStringLiteral("ProcChar skipped -> focused: ") + TypedCharClass(Char), 0);
        return false;
    }
    if (KeyCode == vkTab || KeyCode == vkReturn || KeyCode == vkCtrlBack) {
        fRoad.Speedometer.Skip();
    } else if (KeyCode != vkBack) {
        if (KeyCode == fRoad.LastKeyCode)
            ++fRoad.SameKeyRun;
        else
            fRoad.SameKeyRun = qMax(0, fRoad.SameKeyRun - 1);
        if (fRoad.SameKeyRun >= 4) {
            fRoad.SameKeyRun = 0;
            fRoad.Speedometer.Skip();
        } else {
            fRoad.Speedometer.CountChar();
        }
    }
    fSink.Log(QStringLiteral("Start char processing"), 3);
    struct TEpilogue {
        TMainExpansion *M;
        ~TEpilogue()
        {
            M->fSink.Log(QStringLiteral("End char processing"), 3);
            M->ProcTmpExec();
        }
    } epilogue{this};

    StartTmpExec();
    AutoWordRec &b = GetInputBuffer();
    if ((fPorts.DataBusy && fPorts.DataBusy()) || IsDisabled || Char == 0) {
        ResetInputBuffer(b);
        ResendEnter(Char, KeyCode, Extended);
        fSink.Log(QStringLiteral("ProcChar skipped -> disabled: ") + TypedCharClass(Char), 0);
        return false;
    }
    fSink.Log(QStringLiteral("Got char: ") + TypedCharClass(Char), 3);
    if (Views().CursorPopupVisible() && fRoad.HotkeyPopup) {
        ResendEnter(Char, KeyCode, Extended);
        return false;
    }
    const QString wndTitle = Windows().WindowText(b.MainWindow).left(513);
    const QString oldText = b.Text;

    if (KeyCode == vkCtrlBack || Char == 127) {
        const int n = b.Pos - WordStartLeftOf(b.Text, b.Pos) - fRoad.CharsTypedAfter;
        if (n > 0)
            fRoad.CharsRemovedAfter += n;
        ProcBadAutotextCounter(false);
        ResetInputBuffer(b);
        fRoad.CharsTypedAfter = 0;
        fRoad.LastOutputLength = -1;
        if (CursorPopup && CursorPopup->IsVisible())
            CursorPopup->HideMenu(hrUserClose);
        return false;
    }
    if (b.SelCount >= 1) {
        // The selection is replaced by the character: remove it, then insert
        // the character at the selection's start.
        if (b.CorrectionPos < 1) {
            b.CorrectionPos = b.Pos;
            b.CorrectionEnd = -1;
            b.CorrectionText = oldText;
        }
        const int start = qBound(0, b.SelStart, int(b.Text.size()));
        const int count = qMin(b.SelCount, int(b.Text.size()) - start);
        b.Text.remove(start, count);
        b.Pos = start;
        b.SelStart = b.SelCount = 0;
        const int n = count - fRoad.CharsTypedAfter;
        if (n > 0)
            fRoad.CharsRemovedAfter += n;
        if (fRoad.UndoThreshold <= fRoad.CharsRemovedAfter)
            ProcBadAutotextCounter(false);
        if (KeyCode == vkBack)
            return false;
    } else if (KeyCode == vkBack) {
        ProcBadAutotextCounter(true);
        if (b.Pos > 0 && b.Pos <= b.Text.size()) {
            b.Text.remove(b.Pos - 1, 1);
            --b.Pos;
        }
    } else if (fRoad.LastAutotextPhrase) {
        if (++fRoad.CharsTypedAfter > kMaxUnwantedChars)
            fRoad.LastAutotextPhrase->SetImune(true);
    }
    if (KeyCode != vkBack) {
        b.Pos = qBound(0, b.Pos, int(b.Text.size()));
        b.Text.insert(b.Pos, QChar(Char));
        ++b.Pos;
        BoundInputBuffer(b, RoadSettings.MaxAutotextLength);
        fRoad.TypedAfter += QChar(Char);
    } else if (!fRoad.TypedAfter.isEmpty()) {
        fRoad.TypedAfter.chop(1);
    }
    const QString current = GetAutotextBuffer(&b);
    Monitor().DoCharsChanged(current);
    IncUACCount();
    fSink.Log(QStringLiteral("Current text: %1, pos: %2, selStart: %3, selCount: %4, window: %5 ")
                  .arg(current.size())
                  .arg(b.Pos)
                  .arg(b.SelStart)
                  .arg(b.SelCount)
                  .arg(Hex8(b.MainWindow)),
              3);

    QList<TQozData *> found;
    bool execDirect = false;
    TAutotextEvent *pending = nullptr;
    bool runCheck = true;
    const bool shiftHeld = (fRoad.ModifierState & kShift) != 0;
    if (RoadSettings.SkipOnShiftSpace && shiftHeld && Char == u' ' && !fRoad.LastCharShifted) {
        runCheck = false;
    } else if ((Char == 13 || Char == 9) && fRoad.EnterClosedPopup) {
        fRoad.EnterClosedPopup = false;
        runCheck = RoadSettings.BlockEnter;
    } else if (fRoad.LastAutotextPhrase && fRoad.LastAutotextPhrase->SkipAutotext() &&
               KeyCode == vkBack) {
        runCheck = false;
    }
    if (runCheck) {
        try {
            CheckAutotext(&found, current, execDirect, pending, true, b.Pos - b.SentenceStart,
                          b.lastWord, wndTitle, b.AppExe);
        } catch (const std::exception &e) {
            fSink.Log(QStringLiteral("Exception while parsing autotext: ") +
                          QString::fromUtf8(e.what()) + QStringLiteral("\r\nErrorCode: #28.0"),
                      8);
        }
    }
    fRoad.LastCharShifted = shiftHeld && Char != u' ';
    fRoad.LastKeyCode = KeyCode;
    const bool isFound = !found.isEmpty();
    if (isFound)
        fSink.Log(QStringLiteral("Found phrases"), 3);
    else
        ResendEnter(Char, KeyCode, Extended);
    if (b.SelCount == 0 && b.Pos > 0)
        Views().LearnTypedText(current, b);
    if (isFound) {
        fRoad.TypedAfter.clear();
        fRoad.HotkeyPopup = false;
        fRoad.AutotextExec = true;
        if (!execDirect) {
            for (TTriggerEvent *e : fRoad.TmpExecList)
                if (auto *d = static_cast<TQozData *>(static_cast<TCustomQozData *>(e->Data)))
                    d->fLastExecPos = 0;
            fRoad.TmpExecList.clear();
            ResetPopupCharCounters();
            fRoad.LastPopup = 1;
            MacroTargetWindow = quintptr(b.MainWindow);
            // The choice is the caret pop-up's; without one the first phrase runs.
            if (Views().CursorPopupAvailable()) {
                Views().ShowFoundPopup(found);
            } else if (TQozData *first = Views().SelectPhraseToInsert(found, 0, Windows().WindowText(b.MainWindow), b.AppExe)) {
                PostExecPhrase(first, 1);
            }
        }
    }
    if (!isFound && Views().CursorPopupVisible())
        PassCharToPopupSearch(Char, KeyCode);
    if (IsSentenceEnd(QChar(Char)) && b.Text.size() >= 128 && !isFound && execDirect &&
        !Views().CursorPopupVisible())
        ResetInputBuffer(b);
    return false;
}

void TMainExpansion::PassCharToPopupSearch(char16_t Char, uint8_t KeyCode)
{
    TExPopupMenu *popup = CursorPopup;
    if (!popup || !popup->IsVisible() || fRoad.HotkeyPopup)
        return;
    fLastPopupKey = 0;
    TTypedRoad &r = fRoad;
    const bool erase = KeyCode == vkBack || KeyCode == vkCtrlBack || Char == 8 || Char == 127;
    if (TExMenuItem *open = popup->CurrentMenu(); open && popup->QuickJumpActive) {
        fSink.Log(QStringLiteral("DoKeyChar: ") + TypedCharClass(Char), 3);
        if (!open->QuickSearchEnabled() && r.PopupSearchedChars == 0 && r.PopupPassedChars == 0) {
            // Nothing to search in this level.
        } else if (!erase) {
            // Once a character went past the search, the rest follow it.
            if (r.PopupPassedChars != 0 || !open->DoChar(QChar(Char)))
                ++r.PopupPassedChars;
            else
                ++r.PopupSearchedChars;
        } else if (r.PopupPassedChars < 1) {
            open->DoChar(QChar(Char == 127 || KeyCode == vkCtrlBack ? 127 : 8));
            --r.PopupSearchedChars;
        } else {
            --r.PopupPassedChars;
        }
    }
    if (!popup->IsVisible())
        return;
    if (KeyCode == vkCtrlBack || Char == 127) {
        popup->HideMenu(hrUserClose);
        return;
    }
    if (erase) {
        if (r.PopupTypedChars == 0) {
            popup->HideMenu(hrUserClose);
            return;
        }
        --r.PopupTypedChars;
    } else {
        ++r.PopupTypedChars;
    }
    if (r.PopupTypedChars - r.PopupSearchedChars > RoadSettings.MaxCharsAfterPopup)
        popup->HideMenu(hrUserClose);
}

void TMainExpansion::ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers)
{
    if (Modifiers & kAlt)
        return;
    AutoWordRec *bp = nullptr;
    const uint64_t w = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : Windows().ForegroundWindow();
    bp = FindInputBuffer(w);
    if (!bp)
        return;
    AutoWordRec &b = *bp;
    const bool shift = Modifiers & kShift, ctrl = Modifiers & kCtrl;
    const int len = int(b.Text.size());
    auto resetFlush = [&] { ResetInputBuffer(b); };
    auto clearSel = [&] { b.SelStart = b.SelCount = 0; };
    auto deleteSel = [&] {
        const int s = qBound(0, b.SelStart, len);
        b.Text.remove(s, qMin(b.SelCount, len - s));
        b.Pos = s;
        clearSel();
    };
    const bool ctrlOnly = ctrl && !shift;
    switch (Key) {
    case vkLeft:
        if (ctrl) {
            if (shift)
                ProcBadAutotextCounter(false);
            resetFlush();
        } else if (shift) {
            if (b.SelCount > 0 && b.SelStart < b.Pos)
                --b.SelCount;
            else if (b.SelCount > 0) {
                b.SelStart = b.Pos - 1;
                ++b.SelCount;
            } else {
                b.SelStart = b.Pos - 1;
                b.SelCount = 1;
            }
            --b.Pos;
        } else {
            clearSel();
            --b.Pos;
        }
        break;
    case vkRight:
        if (ctrl) {
            resetFlush();
        } else if (shift) {
            if (b.SelCount > 0 && b.SelStart < b.Pos)
                ++b.SelCount;
            else if (b.SelCount > 0) {
                --b.SelCount;
                if (b.SelStart == b.Pos)
                    ++b.SelStart;
            } else {
                b.SelStart = b.Pos;
                b.SelCount = 1;
            }
            ++b.Pos;
        } else {
            clearSel();
            ++b.Pos;
        }
        break;
    case vkUp:
    case vkDown:
        if (!IsChar)
            resetFlush();
        break;
    case vkHome:
        if (shift) {
            const int old = b.SelCount > 0 ? (b.SelStart < b.Pos ? b.SelStart : b.Pos + b.SelCount)
                                           : b.Pos;
            b.SelStart = 0;
            b.SelCount = old;
        } else {
            clearSel();
        }
        b.Pos = 0;
        break;
    case vkEnd:
        if (shift) {
            if (b.SelCount > 0 && b.SelStart < b.Pos) {
                b.SelCount = len - b.SelStart + 1;
            } else if (b.SelCount > 0) {
                const int end = b.SelStart + b.SelCount;
                b.SelStart = end;
                b.SelCount = len - end;
            } else {
                b.SelStart = b.Pos;
                b.SelCount = len - b.Pos + 1;
            }
        } else {
            clearSel();
        }
        b.Pos = len;
        break;
    case vkDelete:
        if (b.SelCount > 0) {
            deleteSel();
        } else if (ctrl) {
            b.Text.clear();
            b.Pos = 0;
        } else if (b.Pos >= 0 && b.Pos < len) {
            if (b.CorrectionPos < 1) {
                b.CorrectionPos = b.Pos;
                b.CorrectionEnd = -1;
                b.CorrectionText = b.Text;
            }
            b.Text.remove(b.Pos, 1);
        }
        break;
    case vkBack:
    case vkCtrlBack:
        if ((!IsChar && ctrl) || Key == vkCtrlBack) {
            ProcBadAutotextCounter(false);
            b.Text.clear();
            b.Pos = b.SelStart = b.SelCount = 0;
        }
        break;
    default:
        break;
    }
    if (IsChar && ctrlOnly) {
        if (Key == vkA || Key == 1) {
            b.SelStart = 0;
            b.SelCount = int(b.Text.size());
            b.Pos = int(b.Text.size());
        } else if ((Key == vkX || Key == 24) && b.SelCount > 0) {
            deleteSel();
        } else if ((Key == vkV || Key == 22) && RoadSettings.WatchClipboard) {
            // The paste update reads the clipboard once the target has pasted.
            fSink.PostToSelf(WM_PASTEUPDATE, uintptr_t(b.MainWindow), intptr_t(b.EditControl));
        }
    }
    if (ctrlOnly && (Key == vkZ || Key == 26)) {
        ProcBadAutotextCounter(false);
        resetFlush();
    }
    const int n = int(b.Text.size());
    b.SelStart = qMax(0, b.SelStart);
    b.SelCount = qMax(0, b.SelCount);
    if (n == 0)
        b.Pos = b.SelStart = b.SelCount = 0;
    if (b.SelStart + b.SelCount - 1 > n)
        b.SelCount = n - b.SelStart + 1;
    b.Pos = qBound(0, b.Pos, n);
    Monitor().DoCharsChanged(GetAutotextBuffer(&b));
}

} // namespace bvx

namespace bvx
{

void TMainExpansion::PasteUpdate(uint64_t Wnd)
{
    const uint64_t w = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : Windows().ForegroundWindow();
    AutoWordRec *b = FindInputBuffer(w);
    if (!b || b->MainWindow != Wnd)
        return;
    QString text = fPorts.ClipboardText ? fPorts.ClipboardText() : GetClipboardText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    b->Pos = qBound(0, b->Pos, int(b->Text.size()));
    b->Text.insert(b->Pos, text);
    b->Pos += int(text.size());
    BoundInputBuffer(*b, RoadSettings.MaxAutotextLength);
}

} // namespace bvx
