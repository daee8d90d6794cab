#include "expansion/keybd.h"

#include "foundation/logger.h"
#include "keyhook/own_input_tag.h"
#include "platform/x11/keyboard_senders.h"
#include "platform/x11/virtual_keys.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace bvx {

bool TypingAborted = false;
std::function<void()> TypingIdleCallback;

namespace {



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
        if (ch < 0x10000)
            return bvx::SendUnicodeChar(char16_t(ch), extraInfo);
        const char16_t pair[2] = {QChar::highSurrogate(ch), QChar::lowSurrogate(ch)};
        bvx::SendCharsAsKeys(pair, 2, extraInfo);
        return true;
    }
    uint8_t KeyStateFlags() override { return 0; }
    // Every character goes to the sender, which finds its key or remaps one.
    int KeyScan(char16_t, uint32_t) override { return -1; }
    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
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
    for (int i = 0; i < Count; ++i) {
        PressKey(VK_BACK, OwnInputTag);
        if (DelayMs > 0)
            KeyInjection().Sleep(DelayMs);
    }
}

int TypeUnicodeText(const QString &Text, uint32_t ExtraInfo)
{
    int dropped = 0;
    char32_t prev = 0;
    for (qsizetype i = 0; i < Text.size();) {
        const char32_t ch = NextChar(Text, i, prev);
        if (!SendTypedChar(ch, prev, ExtraInfo))
            ++dropped;
    }
    LogDropped(dropped);
    return dropped;
}

void TypeUnicodeTextPaced(const QString &Text, int DelayMs, bool RandomDelay, uint32_t ExtraInfo)
{
    TypingAborted = false;
    int dropped = 0;
    char32_t prev = 0;
    for (qsizetype i = 0; i < Text.size();) {
        if (!BeforeChar(DelayMs, RandomDelay))
            break;
        const char32_t ch = NextChar(Text, i, prev);
        if (!SendTypedChar(ch, prev, ExtraInfo))
            ++dropped;
    }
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
            return LayoutToKLID(l.Id);
    return QString();
}

} // namespace bvx
