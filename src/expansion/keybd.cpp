#include "expansion/keybd.h"

#include "foundation/logger.h"
#include "keyhook/own_input_tag.h"
#include "keyhook/qozkey.h"
#include "platform/x11/keyboard_senders.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/window_info.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <set>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace bvx {

bool TypingAborted = false;
std::function<void()> TypingIdleCallback;
TWnd LastActiveTopWindow = 0;

namespace {

int StartUILanguage()
{
    for (const char *var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var).section(QLatin1Char(':'), 0, 0);
        if (!value.isEmpty())
            return PrimaryLanguageOf(value);
    }
    return PrimaryLanguageOf(QStringLiteral("C"));
}

class TSenderInjection : public TKeyInjection {
public:
    int KeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo) override
    {
        return bvx::SendKeyList(keys, count, down, extraInfo);
    }
    bool ScanKey(uint16_t virtualKey, uint16_t scanCode, bool down, uint32_t extraInfo) override
    {
        return bvx::SendScanKey(virtualKey, scanCode, down, extraInfo);
    }
    bool UnicodeChar(char32_t ch, uint32_t extraInfo) override
    {
        return SendCharacter(ch, extraInfo);
    }
    uint8_t KeyStateFlags() override { return KeyboardModifierFlags(); }
    int KeyScan(char16_t ch, uint32_t layout) override
    {
        return KeyboardKeyScan(ch, (layout >> 16) & 0xFF);
    }
    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    uint16_t KeyState(uint16_t vk) override { return KeyboardKeyState(vk); }
    void Sync() override { SyncKeyboardInput(); }
    bool WaitTargetCaughtUp(int LimitMs) override { return WaitFocusedClientCaughtUp(LimitMs); }
    int KeysDown(uint8_t *vks, int max) override { return GetKeysDown(vks, max); }
    uint16_t PlainScanOf(char32_t ch) override { return PlainScanCodeOf(ch); }
    void BeginText(const QString &text) override
    {
        // Distinct characters in the order they come.
        std::set<char32_t> seen;
        std::vector<char32_t> chars;
        for (char32_t c : text.toUcs4())
            if (c >= 0x20 && seen.insert(c).second)
                chars.push_back(c);
        if (!chars.empty())
            PrepareSpareKeys(chars.data(), int(chars.size()));
        BeginTypingText();
    }
    // The keymap goes back once the target has read the keys typed with it.
    void EndText() override
    {
        EndTypingText();
        if (SpareKeysInUse() > 0)
            RestoreSpareKeys();
    }
};

TSenderInjection gSenderInjection;
TKeyInjection *gInjection = nullptr;

void PressKey(uint16_t vk, uint32_t extraInfo)
{
    KeyInjection().KeyList(&vk, 1, true, extraInfo);
    KeyInjection().KeyList(&vk, 1, false, extraInfo);
}

// One character of a text (a surrogate pair counts as one) at i; advances i.
char32_t NextChar(const QString &text, qsizetype &i, char32_t &previous)
{
    previous = i > 0 ? text.at(i - 1).unicode() : 0;
    const QChar c = text.at(i++);
    if (c.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i++));
    return c.unicode();
}

// Sends one character as the Unicode typers do; false when it was dropped.
// A LF after a CR belongs to that line break; a lone LF goes as Enter.
bool SendTypedChar(char32_t ch, char32_t previous, uint32_t extraInfo)
{
    switch (ch) {
    case 0x0A:
        if (previous != VK_RETURN)
            PressKey(VK_RETURN, extraInfo);
        return true;
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
        PressKey(uint16_t(ch), extraInfo);
        return true;
    default:
        if (ch < 14)
            return false;
        KeyInjection().UnicodeChar(ch, extraInfo);
        return true;
    }
}

// Pause, idle callback and abort test before a character; false to stop.
bool BeforeChar(int delayMs, bool randomDelay)
{
    if (delayMs > 0)
        KeyInjection().Sleep(randomDelay ? int(QRandomGenerator::global()->bounded(delayMs))
                                         : delayMs);
    if (TypingIdleCallback)
        TypingIdleCallback();
    return !TypingAborted;
}

void LogDropped(int dropped)
{
    if (dropped > 0)
        Log.Add(QStringLiteral("Typing: %1 control characters dropped").arg(dropped), true, 3);
}

} // namespace

int UserUILanguage = StartUILanguage();

void SetKeyInjection(TKeyInjection *injection) { gInjection = injection; }

TKeyInjection &KeyInjection() { return gInjection ? *gInjection : gSenderInjection; }

void GetKeyStateFlags(uint8_t &Flags) { Flags = KeyInjection().KeyStateFlags(); }

int SendKeyList(const std::vector<uint16_t> &Keys, bool Down, bool, uint32_t ExtraInfo)
{
    if (Keys.empty())
        return 0;
    return KeyInjection().KeyList(Keys.data(), int(Keys.size()), Down, ExtraInfo);
}

void SendBackspaces(int Count, int DelayMs)
{
    // One text of keys: the server is waited for once, after the last.
    KeyInjection().BeginText(QString());
    for (int i = 0; i < Count; ++i) {
        PressKey(VK_BACK, OwnInputTag);
        if (DelayMs > 0)
            KeyInjection().Sleep(DelayMs);
    }
    KeyInjection().EndText();
}

int TypeUnicodeText(const QString &Text, uint32_t ExtraInfo)
{
    KeyInjection().BeginText(Text);
    int dropped = 0;
    char32_t prev = 0;
    for (qsizetype i = 0; i < Text.size();) {
        const char32_t ch = NextChar(Text, i, prev);
        if (!SendTypedChar(ch, prev, ExtraInfo))
            ++dropped;
    }
    KeyInjection().EndText();
    LogDropped(dropped);
    return dropped;
}

void TypeUnicodeTextPaced(const QString &Text, int DelayMs, bool RandomDelay, uint32_t ExtraInfo)
{
    TypingAborted = false;
    KeyInjection().BeginText(Text);
    int dropped = 0;
    char32_t prev = 0;
    for (qsizetype i = 0; i < Text.size();) {
        if (!BeforeChar(DelayMs, RandomDelay))
            break;
        const char32_t ch = NextChar(Text, i, prev);
        if (!SendTypedChar(ch, prev, ExtraInfo))
            ++dropped;
    }
    KeyInjection().EndText();
    LogDropped(dropped);
}

void SendTextKeys(const QString &Text, uint32_t Layout, int DelayMs, bool RandomDelay,
                  uint32_t ExtraInfo)
{
    uint8_t flags = 0;
    GetKeyStateFlags(flags);
    const bool caps = flags & kKeyFlagCapsLock;
    if (caps)
        PressKey(VK_CAPITAL, OwnInputTag);
    TypingAborted = false;
    KeyInjection().BeginText(Text);
    int dropped = 0;
    char32_t prev = 0;
    for (qsizetype i = 0; i < Text.size();) {
        if (!BeforeChar(DelayMs, RandomDelay))
            break;
        const char32_t ch = NextChar(Text, i, prev);
        const int scan = ch < 0x10000 ? KeyInjection().KeyScan(char16_t(ch), Layout) : -1;
        if (scan >= 0) {
            std::vector<uint16_t> keys;
            if (scan & 0x100)
                keys.push_back(VK_SHIFT);
            if (scan & 0x200)
                keys.push_back(VK_CONTROL);
            if (scan & 0x400)
                keys.push_back(VK_MENU);
            keys.push_back(uint16_t(scan & 0xFF));
            SendKeyList(keys, true, false, ExtraInfo);
            SendKeyList(keys, false, false, ExtraInfo);
        } else if (scan == -1) {
            // No key in this layout: the character itself, as the Unicode typers send it.
            if (!SendTypedChar(ch, prev, ExtraInfo))
                ++dropped;
        }
    }
    KeyInjection().EndText();
    LogDropped(dropped);
    if (caps)
        PressKey(VK_CAPITAL, OwnInputTag);
}

QString LayoutToKLID(uint32_t Layout)
{
    return QStringLiteral("%1").arg(Layout & 0xFFFF, 8, 16, QLatin1Char('0')).toUpper();
}

QString XkbLayoutToKLID(const QString &Name)
{
    const uint32_t id = XkbLayoutToLangId(Name);
    return id ? LayoutToKLID(id) : QString();
}

uint32_t XkbLayoutToLangId(const QString &Name)
{
    struct TLayoutId {
        const char *Name;
        uint32_t Id;
    };
    static constexpr TLayoutId kLayouts[] = {
        {"us", 0x0409}, {"gb", 0x0809}, {"de", 0x0407}, {"ch", 0x0807}, {"at", 0x0C07},
        {"fr", 0x040C}, {"be", 0x080C}, {"es", 0x040A}, {"it", 0x0410}, {"nl", 0x0413},
        {"pt", 0x0816}, {"br", 0x0416}, {"se", 0x041D}, {"no", 0x0414}, {"dk", 0x0406},
        {"fi", 0x040B}, {"pl", 0x0415}, {"cz", 0x0405}, {"sk", 0x041B}, {"hu", 0x040E},
        {"ru", 0x0419}, {"ua", 0x0422}, {"gr", 0x0408}, {"tr", 0x041F}, {"jp", 0x0411},
    };
    const QString base = Name.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    for (const TLayoutId &l : kLayouts)
        if (base == QLatin1String(l.Name))
            return l.Id;
    return 0;
}

int PrimaryLanguageOf(const QString &Locale)
{
    struct TLang {
        const char *Code;
        int Id;
    };
    static constexpr TLang kLangs[] = {
        {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
        {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
        {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
        {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16},
        {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D}, {"th", 0x1E},
        {"tr", 0x1F}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27},
    };
    const QString code = Locale.section(QLatin1Char('_'), 0, 0)
                             .section(QLatin1Char('.'), 0, 0)
                             .section(QLatin1Char('@'), 0, 0)
                             .toLower();
    if (code == QLatin1String("c") || code == QLatin1String("posix"))
        return 0x09;
    for (const TLang &l : kLangs)
        if (code == QLatin1String(l.Code))
            return l.Id;
    return 0;
}

int GetKeyToggleState(uint16_t VirtualKey)
{
    const uint16_t state = KeyInjection().KeyState(VirtualKey);
    if (state & 0x8000)
        return 0;
    return (state & 1) ? 2 : 1;
}

bool ForceForegroundWindow(TWnd Wnd, bool RestoreIfIconic)
{
    if (!Wnd)
        return false;
    if (x11::ForegroundWindow() == Wnd)
        return true;
    return x11::ActivateWindow(Wnd, RestoreIfIconic);
}

TWnd FindActiveTopWindow(TWnd Fallback)
{
    const int64_t self = getpid();
    for (x11::TWindowId w : x11::TopLevelWindowsTopDown()) {
        if (!x11::IsOrdinaryWindow(w) || x11::WindowPid(w) == self)
            continue;
        LastActiveTopWindow = w;
        return w;
    }
    return Fallback ? Fallback : LastActiveTopWindow;
}

TWnd GetFocusWindowOf(TWnd Wnd)
{
    const x11::TWindowId focus = x11::FocusedWindow();
    return focus && Wnd && x11::IsInside(focus, Wnd) ? focus : 0;
}

TWnd ActivateForInput(TWnd Wnd, int DelayMs, bool ReleaseModifiers, bool AlwaysReleaseAlt,
                      bool SetForeground)
{
    TKeyInjection &in = KeyInjection();
    const bool known = Wnd && x11::WindowExists(Wnd);
    if (SetForeground && known && x11::ForegroundWindow() != Wnd) {
        // A window that has to come to the front gets the whole delay.
        ForceForegroundWindow(Wnd, false);
        if (DelayMs > 0)
            in.Sleep(DelayMs);
    } else {
        // The delay is the longest wait: output starts as soon as the window
        // is in front, the display has caught up and the hook has seen the
        // trigger key and every modifier come up.
        const QDeadlineTimer deadline(std::max(DelayMs, 0));
        for (;;) {
            in.Sync();
            if ((!known || x11::ForegroundWindow() == Wnd) && in.KeysDown(nullptr, 0) == 0)
                break;
            if (deadline.hasExpired())
                break;
            in.Sleep(1);
        }
    }
    uint8_t flags = 0;
    GetKeyStateFlags(flags);
    if (!ReleaseModifiers)
        return Wnd;
    // The user's keys are held by the hook library's keyboard grab. A release
    // of a key that is not down never arrives, so only held keys are released.
    auto release = [&in](uint16_t vk) {
        if (in.KeyState(vk) & 0x8000)
            in.KeyList(&vk, 1, false, OwnInputTag);
    };
    // A key still down when the wait ends (the trigger key) comes up before
    // the output, so that the target sees the output after it.
    std::array<uint8_t, 16> down{};
    const int held = std::min(in.KeysDown(down.data(), int(down.size())), int(down.size()));
    for (int i = 0; i < held; ++i)
        if (!IsModifierKey(down[size_t(i)]))
            release(down[size_t(i)]);
    for (uint16_t vk : {VK_LSHIFT, VK_SHIFT, VK_CONTROL, VK_LCONTROL, VK_RSHIFT, VK_RCONTROL})
        release(vk);
    if (AlwaysReleaseAlt || (flags & kKeyFlagAlt))
        for (uint16_t vk : {VK_MENU, VK_LMENU, VK_RMENU})
            release(vk);
    release(VK_LWIN);
    release(VK_RWIN);
    return Wnd;
}

bool SendMouseMove(int X, int Y, bool Relative, int OffsetX, int OffsetY, uint32_t)
{
    if (Relative)
        return SendPointerMotion(X, Y, true);
    return SendPointerMotion(X + OffsetX, Y + OffsetY, false);
}

bool SendMouseEvent(uint32_t Flags, int Amount, uint32_t)
{
    Amount = std::clamp(Amount, -128, 127);
    struct TButtonFlag {
        uint32_t Down, Up;
        unsigned Button;
    };
    static constexpr TButtonFlag kButtons[] = {{kMouseLeftDown, kMouseLeftUp, 1},
                                               {kMouseRightDown, kMouseRightUp, 3},
                                               {kMouseMiddleDown, kMouseMiddleUp, 2}};
    bool sent = false;
    for (const TButtonFlag &b : kButtons) {
        if (Flags & b.Down)
            sent |= SendPointerButton(b.Button, true);
        if (Flags & b.Up)
            sent |= SendPointerButton(b.Button, false);
    }
    if (Flags & (kMouseXDown | kMouseXUp)) {
        const unsigned button = Amount == 1 ? 8 : Amount == 2 ? 9 : 0;
        if (button && (Flags & kMouseXDown))
            sent |= SendPointerButton(button, true);
        if (button && (Flags & kMouseXUp))
            sent |= SendPointerButton(button, false);
    }
    // One wheel click by the sign of the amount.
    if ((Flags & (kMouseWheel | kMouseHWheel)) && Amount != 0) {
        const unsigned button = (Flags & kMouseWheel) ? (Amount > 0 ? 4 : 5)
                                                      : (Amount > 0 ? 7 : 6);
        sent |= SendPointerButton(button, true) && SendPointerButton(button, false);
    }
    return sent;
}

uint32_t GetWindowKeyboardLayout(TWnd)
{
    const uint32_t group = KeyboardGroup();
    const std::vector<std::string> layouts = KeyboardGroupLayouts();
    const uint32_t id =
        group < layouts.size() ? XkbLayoutToLangId(QString::fromStdString(layouts[group])) : 0;
    return (group << 16) | id;
}

void SwitchKeyboardLayout(const QString &KLID)
{
    bool ok = false;
    const uint32_t wanted = KLID.toUInt(&ok, 16) & 0xFFFF;
    if (!ok)
        return;
    const std::vector<std::string> layouts = KeyboardGroupLayouts();
    for (size_t g = 0; g < layouts.size(); ++g)
        if (XkbLayoutToLangId(QString::fromStdString(layouts[g])) == wanted) {
            LockKeyboardGroup(uint32_t(g));
            return;
        }
}

} // namespace bvx
