#include "keyhook/hook_state.h"

#include "keyhook/own_input_tag.h"
#include "platform/x11/virtual_keys.h"

#include <QChar>

namespace bvx {

namespace {

bool IsUpper(char16_t c)
{
    return QChar::isUpper(c);
}

bool IsLower(char16_t c)
{
    return QChar::isLower(c);
}

char16_t ToUpper(char16_t c)
{
    return static_cast<char16_t>(QChar::toUpper(c));
}

char16_t ToLower(char16_t c)
{
    return static_cast<char16_t>(QChar::toLower(c));
}

bool IsSentenceEnd(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

bool IsWordGap(char16_t c)
{
    return c == u' ' || c == 13 || c == 9;
}

void SendBackspace(THookPort &port)
{
    uint16_t back = VK_BACK;
    port.SendKeyList(&back, 1, true, OwnInputTag);
    port.SendKeyList(&back, 1, false, OwnInputTag);
}

} // namespace

bool AutoCapsProcessChar(HookState &s, THookPort &port, char16_t &ch, bool swallowable)
{
    int32_t &state = s.AutoCapsState;
    // A key that could not be held back already reached the target.
    auto takeBack = [&] {
        if (!swallowable)
            SendBackspace(port);
    };
    if (s.AutoFirstCaps && state == 2 && IsLower(ch)) {
        ch = ToUpper(ch);
        state = 4;
        takeBack();
        port.SendUnicodeChar(ch, OwnInputTag);
        return true;
    }
    if (s.AutoFixAllCaps && state == 6 && IsUpper(ch)) {
        state = 7;
        s.AutoCapsSaved = ToUpper(s.AutoCapsSaved);
        ch = ToLower(ch);
        takeBack();
        SendBackspace(port);
        port.SendUnicodeChar(s.AutoCapsSaved, OwnInputTag);
        port.SendUnicodeChar(ch, OwnInputTag);
        return true;
    }
    if (s.AutoFixAllCaps && state == 7 && IsUpper(ch)) {
        ch = ToLower(ch);
        takeBack();
        port.SendUnicodeChar(ch, OwnInputTag);
        return true;
    }
    if (s.AutoFixDoubleCaps && state == 5 && IsLower(ch)) {
        state = 0;
        s.AutoCapsSaved = ToLower(s.AutoCapsSaved);
        takeBack();
        SendBackspace(port);
        port.SendUnicodeChar(s.AutoCapsSaved, OwnInputTag);
        port.SendUnicodeChar(ch, OwnInputTag);
        return true;
    }
    if (ch == 8 && state > 0)
        state = 0;
    else if (IsSentenceEnd(ch))
        state = 1;
    else if (state == 1 && IsWordGap(ch))
        state = 2;
    else if (IsWordGap(ch))
        state = 3;
    else if ((state == 2 || state == 3) && IsUpper(ch))
        state = 4;
    else if (state == 4 && IsUpper(ch)) {
        s.AutoCapsSaved = ch;
        state = 5;
    } else if ((state == 3 || state == 4) && IsLower(ch)) {
        s.AutoCapsSaved = ch;
        state = 6;
    } else
        state = 0;
    return false;
}

} // namespace bvx
