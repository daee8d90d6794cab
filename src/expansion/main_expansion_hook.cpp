// Messages of the keyboard-hook library that feed the typed-text road, and
// the hand-over of found phrases to their execution.
#include "expansion/main_expansion.h"

#include "expansion/event_monitor.h"
#include "expansion/hotkey_engine.h"
#include "expansion/keybd.h"
#include "keyhook/hook_messages.h"
#include "keyhook/own_input_tag.h"
#include "phrasedata/nodes.h"

namespace bvx
{

namespace
{
// Control characters that never reach a buffer.
bool IsDroppedControl(char16_t C)
{
    return C < 32 && C != 8 && C != 9 && C != 10 && C != 13;
}

uint8_t ModifiersFromHook(intptr_t Bits)
{
    uint8_t m = 0;
    if (Bits & 0x02)
        m |= 0x02; // Shift
    if (Bits & 0x04)
        m |= 0x08; // Ctrl
    if (Bits & 0x08)
        m |= 0x04; // Alt
    if (Bits & 0x10)
        m |= 0x10; // Windows key
    return m;
}
} // namespace

QString TypedCharClass(char16_t Char)
{
    const QChar c(Char);
    if (c.isLetter())
        return QStringLiteral("letter");
    if (c.isDigit())
        return QStringLiteral("digit");
    if (Char < 32 || Char == 127 || c.category() == QChar::Other_Control)
        return QStringLiteral("control");
    return QStringLiteral("other");
}

bool TMainExpansion::CharGate(uint8_t KeyCode, char16_t Char, uint8_t Extended)
{
    const bool pass = !(fPorts.DataBusy && fPorts.DataBusy()) && !IsDisabled &&
                      ProcKeyInput(KeyCode, true, fRoad.ModifierState, true);
    if (!pass) {
        ResendEnter(Char, KeyCode, Extended);
        fSink.Log(QStringLiteral("Chars processing skipped: ") + TypedCharClass(Char), 0);
        return false;
    }
    if (IsDroppedControl(Char)) {
        fSink.Log(QStringLiteral("Chars processing skipped: ") + TypedCharClass(Char), 0);
        return false;
    }
    return true;
}

intptr_t TMainExpansion::CheckCharSync(char16_t Char)
{
    const uint64_t w = fRoad.WndBeforePopup ? fRoad.WndBeforePopup : Windows().ForegroundWindow();
    AutoWordRec *b = FindInputBuffer(w);
    if (!b)
        return 0;
    fRoad.BlockedTyping += QChar(Char);
    const QString tested = GetAutotextBuffer(b) + fRoad.BlockedTyping;
    QList<TQozData *> found;
    bool execDirect = false;
    TAutotextEvent *pending = nullptr;
    const QList<TTriggerEvent *> saved = std::exchange(fRoad.TmpExecList, {});
    CheckAutotext(&found, tested, execDirect, pending, true, b->Pos - b->SentenceStart,
                  b->lastWord, QString(), b->AppExe);
    fRoad.TmpExecList = saved;
    if (found.size() != 1)
        return 0;
    fSink.Log(QStringLiteral("Found Autotext for buffer: %1").arg(tested.size()), 3);
    return 1;
}

bool TMainExpansion::HookMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam, intptr_t &Result)
{
    Result = 0;
    switch (Msg) {
    case WM_HOOKCHAR: {
        const auto ch = char16_t(WParam);
        const auto key = uint8_t(LParam & 0xFF);
        const auto ext = uint8_t((LParam >> 8) & 1);
        if (CharGate(key, ch, ext))
            ProcChar(ch, key, ext);
        return true;
    }
    case WM_HOOKCHECKCHAR: {
        const auto ch = char16_t(WParam);
        const auto key = uint8_t(LParam & 0xFF);
        if (CharGate(key, ch, uint8_t((LParam >> 8) & 1)))
            Result = CheckCharSync(ch);
        return true;
    }
    case WM_HOOKFLUSHBUFFER:
        fSink.Log(QStringLiteral("FlushBuffer -> %1").arg(WParam), 3);
        fRoad.BlockedTyping.clear();
        return true;
    case WM_HOOKKEYDOWN:
    case WM_HOOKKEYUP:
        if (WParam >= 1 && WParam <= 65535)
            ProcKeyInput(uint8_t(WParam), false, fRoad.ModifierState, Msg == WM_HOOKKEYDOWN);
        return true;
    case WM_HOOKMODIFIERS: {
        const uint8_t old = fRoad.ModifierState;
        fRoad.ModifierState = ModifiersFromHook(LParam);
        const bool down = [&] {
            switch (WParam) {
            case 16: case 160: case 161: return (fRoad.ModifierState & 0x02) != 0;
            case 17: case 162: case 163: return (fRoad.ModifierState & 0x08) != 0;
            case 18: case 164: case 165: return (fRoad.ModifierState & 0x04) != 0;
            default: return (fRoad.ModifierState & 0x10) != 0;
            }
        }();
        QString name;
        switch (WParam) {
        case 16: case 160: case 161: name = QStringLiteral("Shift"); break;
        case 17: case 162: case 163: name = QStringLiteral("CTRL"); break;
        case 18: case 164: case 165: name = QStringLiteral("ALT"); break;
        case 91: case 92: name = QStringLiteral("WIN"); break;
        default: break;
        }
        if (!name.isEmpty())
            fSink.Log(name + (down ? QStringLiteral(" Down") : QStringLiteral(" Up")), 3);
        if (name == u"Shift" && !down)
            fRoad.LastCharShifted = false;
        if (old != fRoad.ModifierState && fHotkeys) {
            const TExShortcut code = KeyStateToHotkeyCode(0, fRoad.ModifierState);
            bool block = false;
            int32_t count = 0;
            if (fHotkeys->IsActiveHotkey(code, hdsAny, block, count))
                fSink.PostToSelf(WM_HOTKEY, code, count);
        }
        ReleasePostponedHotkeys(fRoad.ModifierState);
        return true;
    }
    case WM_HOOKINFO:
        // A key-down held back by the hotkey table (lParam: key + 0x10000).
        if (WParam == HookInfoSwallowed && (LParam & 0x10000))
            PopupKeySwallowed(uint8_t(LParam & 0xFF));
        return false;
    case WM_HOOKBLOCKSTATE:
        fRoad.KeyboardBlocked = WParam != 0;
        return true;
    case WM_PASTEUPDATE:
        PasteUpdate(uint64_t(WParam));
        return true;
    case WM_EXECPHRASE: {
        fSink.Log(QStringLiteral("WM_EXECPHRASE"), 7);
        for (auto it = fRoad.Posted.begin(); it != fRoad.Posted.end(); ++it) {
            if (it->Id != LParam)
                continue;
            const TTypedRoad::TPosted p = *it;
            fRoad.Posted.erase(it);
            DoExecData(int(WParam), p.Node, p.Event);
            break;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace bvx
