/*
 * Splits CR-delimited parameter text into a list of items, joins a list back into text, and reads
 * or sets single named values in a list. CreateParamList and ParamsText mirror each other, so a
 * list written by one comes back the same from the other. The typed readers go through FindParam,
 * and both it and SetParam rely on IndexOfParam, so the first item with a matching name is the one
 * that counts. Numbers are checked character by character before conversion, and a value that
 * fails gives the caller's default.
 */
#include "ai/contract/params_text.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace bvx
{

namespace
{

constexpr char16_t kDelimiter = u'\r';
constexpr char16_t kQuote = u'"';

// Folds A to Z only, whatever the locale; other letters must match exactly.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Reads a quoted item from Text at Pos (on the opening quote); Pos ends after
// the closing quote or at the end.
std::u16string ExtractQuoted(std::u16string_view Text, size_t &Pos)
{
    std::u16string s;
    ++Pos;
    while (Pos < Text.size()) {
        if (Text[Pos] == kQuote) {
            // Two quotes in a row stand for one and do not close the item: "a""b" gives a"b. A
            // quote that is the last character of Text closes it.
            if (Pos + 1 < Text.size() && Text[Pos + 1] == kQuote) {
                s += kQuote;
                Pos += 2;
                continue;
            }
            ++Pos;
            break;
        }
        s += Text[Pos++];
    }
    return s;
}

// The value of an item, or nullptr when the list has no such name.
const std::u16string *FindParam(const TParamList &List, std::u16string_view Name, std::u16string_view &Value)
{
    const int i = IndexOfParam(List, Name);
    if (i < 0)
        return nullptr;
    const std::u16string &item = List[size_t(i)];
    // IndexOfParam matches only items that hold a "=", so find cannot fail here. For "A=b=c" the
    // value is "b=c", a view into List that is good only until the list changes.
    Value = std::u16string_view(item).substr(item.find(u'=') + 1);
    return &item;
}

bool ParseInt(std::u16string_view v, long long &Out)
{
    if (v.empty() || v.size() > 20)
        return false;
    std::string a;
    for (char16_t c : v) {
        if (c > 0x7F)
            return false;
        a += char(c);
    }
    size_t i = (a[0] == '-' || a[0] == '+') ? 1 : 0;
    if (i == a.size())
        return false;
    // strtoll would skip leading spaces and stop quietly at a stray character; this loop refuses "
    // 12" and "12x" first.
    for (size_t k = i; k < a.size(); ++k)
        if (a[k] < '0' || a[k] > '9')
            return false;
    // strtoll reports overflow through errno but does not reset it on success, so an older error
    // would spoil a good value.
    errno = 0;
    Out = std::strtoll(a.c_str(), nullptr, 10);
    return errno == 0 && Out >= INT_MIN && Out <= INT_MAX;
}

} // namespace

TParamList CreateParamList(std::u16string_view Text)
{
    TParamList list;
    size_t p = 0;
    while (p < Text.size()) {
        // Quotes count only at the start of an item; in N="x" they are ordinary characters and
        // stay in the value.
        if (Text[p] == kQuote) {
            list.push_back(ExtractQuoted(Text, p));
        } else {
            const size_t start = p;
            while (p < Text.size() && Text[p] != kDelimiter)
                ++p;
            list.emplace_back(Text.substr(start, p - start));
        }
        if (p < Text.size() && Text[p] == kDelimiter) {
            ++p;
            // A CR at the very end announces one more, empty item: "a\r" gives "a" and "".
            if (p == Text.size())
                list.emplace_back();
        }
    }
    return list;
}

std::u16string ParamsText(const TParamList &List)
{
    // Joined plainly, one empty item would give an empty text, which CreateParamList reads as an
    // empty list.
    if (List.size() == 1 && List[0].empty())
        return u"\"\"";
    std::u16string r;
    for (size_t i = 0; i < List.size(); ++i) {
        if (i > 0)
            r += kDelimiter;
        const std::u16string &s = List[i];
        if (s.find_first_of(u"\r\"") == std::u16string::npos) {
            r += s;
            continue;
        }
        r += kQuote;
        for (char16_t c : s) {
            if (c == kQuote)
                r += kQuote;
            r += c;
        }
        r += kQuote;
    }
    return r;
}

int IndexOfParam(const TParamList &List, std::u16string_view Name)
{
    for (size_t i = 0; i < List.size(); ++i) {
        const std::u16string_view item = List[i];
        const size_t eq = item.find(u'=');
        if (eq != std::u16string_view::npos && SameName(item.substr(0, eq), Name))
            return int(i);
    }
    return -1;
}

void SetParam(TParamList &List, std::u16string_view Name, std::u16string_view Value)
{
    const int i = IndexOfParam(List, Name);
    if (Value.empty()) {
        if (i >= 0)
            List.erase(List.begin() + i);
        return;
    }
    // The item is built before List changes, so Name and Value may be views into it. Name must
    // hold no "=", since lookups end the name at the first one.
    std::u16string item(Name);
    item += u'=';
    item += Value;
    if (i >= 0)
        List[size_t(i)] = std::move(item);
    else
        List.push_back(std::move(item));
}

bool GetParamBool(const TParamList &List, std::u16string_view Name, bool Default)
{
    std::u16string_view v;
    long long n = 0;
    if (!FindParam(List, Name, v) || !ParseInt(v, n) || n < -1 || n > 1)
        return Default;
    return n != 0;
}

int GetParamInt(const TParamList &List, std::u16string_view Name, int Default)
{
    std::u16string_view v;
    long long n = 0;
    if (!FindParam(List, Name, v) || !ParseInt(v, n))
        return Default;
    return int(n);
}

double GetParamFloat(const TParamList &List, std::u16string_view Name, double Default)
{
    std::u16string_view v;
    if (!FindParam(List, Name, v) || v.empty() || v.size() > 64)
        return Default;
    std::string a;
    for (char16_t c : v) {
        // Digits, sign, full stop and exponent only: no locale, no hex, no "inf".
        if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
            return Default;
        a += char(c);
    }
    // from_chars takes a leading minus but no plus, so a plus is stepped over.
    const char *b = a.c_str() + (a[0] == '+' ? 1 : 0);
    double d = 0;
    const auto r = std::from_chars(b, a.c_str() + a.size(), d);
    // The whole text must be used up: "1.5e" stops before the "e" and gives Default.
    if (r.ec != std::errc() || r.ptr != a.c_str() + a.size())
        return Default;
    return d;
}

std::u16string GetParamStr(const TParamList &List, std::u16string_view Name, std::u16string_view Default)
{
    std::u16string_view v;
    if (!FindParam(List, Name, v))
        return std::u16string(Default);
    return std::u16string(v);
}

} // namespace bvx
