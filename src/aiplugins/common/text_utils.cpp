/*
 * Converts between UTF-8 and UTF-16 and offers small helpers for trimming, splitting, comparing
 * and formatting UTF-16 text. DecodeUtf8At does the decoding for FromUtf8, AppendUtf8 and
 * DecodeUtf8, which differ in where the text goes and in what becomes of a cut sequence at the
 * end. The helpers keep no state between calls; a stream decoded in pieces lives in the caller's
 * Carry, so its pieces must arrive in order with the same Carry. Malformed input never stops a
 * conversion but turns into U+FFFD.
 */
#include "aiplugins/common/text_utils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace bvx::plug
{

std::string ToUtf8(std::u16string_view S)
{
    std::string out;
    out.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        char32_t c = S[i];
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i steps over the second half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < S.size() && S[i + 1] >= 0xDC00 &&
            S[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (S[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate left without its partner has no valid UTF-8 form, so the replacement
            // character is written in its place.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace
{

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int SequenceLength(unsigned char B)
{
    if (B < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (B >= 0xC2 && B < 0xE0)
        return 2;
    if (B >= 0xE0 && B < 0xF0)
        return 3;
    // F5 and above would lie beyond U+10FFFF, the last code point.
    if (B >= 0xF0 && B < 0xF5)
        return 4;
    return 0;
}

// Writes the text of Carry and Bytes into Out from position Start on and cuts
// Out there; storage Out already has past Start is written over, not cleared.
void DecodeUtf8At(std::string &Carry, std::string_view Bytes, std::u16string &Out, size_t Start)
{
    std::string buf;
    std::string_view s = Bytes;
    if (!Carry.empty()) {
        // The kept bytes go in front of the new ones so that the cut sequence is decoded whole.
        // buf must live as long as s, which is only a view of it.
        buf = Carry + std::string(Bytes);
        s = buf;
        Carry.clear();
    }
    size_t i = 0;
    const size_t start = Start;
    // The text is made large enough for the worst case, one unit per byte, before the pointer is
    // taken, because a later resize could move the storage and leave out dangling.
    if (Out.size() < start + s.size())
        Out.resize(start + s.size());
    char16_t *out = Out.data() + start;
    size_t used = 0;
    // Every sequence gives at most as many UTF-16 units as it has bytes, so
    // the text is written in place and cut to its length at the end.
    const auto put = [&](char32_t C) {
        if (C >= 0x10000) {
            C -= 0x10000;
            out[used++] = char16_t(0xD800 + (C >> 10));
            out[used++] = char16_t(0xDC00 + (C & 0x3FF));
        } else {
            out[used++] = char16_t(C);
        }
    };
    while (i < s.size()) {
        // Runs of ASCII, the common case, sixteen or eight bytes at a time
        // while a whole block is ASCII, then byte by byte, without decoding.
#ifdef __SSE2__
        while (i + 16 <= s.size()) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data() + i));
            // The mask collects the top bit of each byte, so any non-zero value means that the
            // block holds a byte outside ASCII.
            if (_mm_movemask_epi8(block) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            // Interleaving with zero bytes widens each ASCII byte to one UTF-16 unit. As used
            // never passes i, the 16 units written end within the s.size() units reserved.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + used), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + used + 8), _mm_unpackhi_epi8(block, zero));
            i += 16;
            used += 16;
        }
#endif
        while (i + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            // Tests the top bit of all eight bytes at once. Byte order doesn't matter here, since
            // the mask is the same for each byte.
            if (word & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                out[used + k] = char16_t(static_cast<unsigned char>(s[i + k]));
            i += 8;
            used += 8;
        }
        while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
            out[used++] = char16_t(s[i++]);
        if (i >= s.size())
            break;
        const unsigned char b = s[i];
        const int n = SequenceLength(b);
        if (n == 0) {
            // A stray byte costs one U+FFFD and decoding goes on with the next byte, so one bad
            // byte can't swallow the good text after it.
            put(0xFFFD);
            ++i;
            continue;
        }
        if (i + n > s.size()) {
            // Possibly cut between two pieces: kept when what is there fits.
            bool fits = true;
            for (size_t k = i + 1; k < s.size(); ++k)
                fits = fits && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
            // For "é" (C3 A9) split between two calls, the first keeps C3 in Carry and the second
            // decodes C3 A9 to U+00E9. With E2 41 at the end the 41 is no continuation byte, so
            // nothing is kept: E2 becomes U+FFFD and "A" follows.
            if (fits) {
                Carry.assign(s.substr(i));
                break;
            }
        }
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and encoded surrogates. E0 80 80 decodes to
        // 0 and is refused; each of its three bytes then gives its own U+FFFD, because only one
        // byte is skipped.
        if (!ok || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c < 0xE000)) {
            put(0xFFFD);
            ++i;
            continue;
        }
        put(c);
        i += n;
    }
    Out.resize(start + used);
}
} // namespace

void AppendUtf8(std::string &Carry, std::string_view Bytes, std::u16string &Out)
{
    // Starting at the current end keeps the text already in Out.
    DecodeUtf8At(Carry, Bytes, Out, Out.size());
}

void DecodeUtf8(std::string &Carry, std::string_view Bytes, std::u16string &Out)
{
    DecodeUtf8At(Carry, Bytes, Out, 0);
}

std::u16string FromUtf8(std::string_view S)
{
    std::u16string out;
    std::string carry;
    AppendUtf8(carry, S, out);
    // No further piece will come, so a sequence cut off at the end becomes a single U+FFFD,
    // however many of its bytes were there.
    if (!carry.empty())
        out += u'\uFFFD';
    return out;
}

std::u16string Trim(std::u16string_view S)
{
    size_t a = 0, b = S.size();
    // Everything up to U+0020 counts as blank, including tabs, line ends and other control
    // characters; a no-break space (U+00A0) stays.
    while (a < b && S[a] <= u' ')
        ++a;
    while (b > a && S[b - 1] <= u' ')
        --b;
    return std::u16string(S.substr(a, b - a));
}

std::u16string TrimRight(std::u16string_view S)
{
    size_t b = S.size();
    while (b > 0 && S[b - 1] <= u' ')
        --b;
    return std::u16string(S.substr(0, b));
}

std::vector<std::u16string> SplitText(std::u16string_view S, char16_t Sep)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        const size_t p = S.find(Sep, start);
        if (p == std::u16string_view::npos) {
            // The rest after the last separator is always added, so "a," gives "a" and an empty
            // part.
            parts.emplace_back(S.substr(start));
            return parts;
        }
        parts.emplace_back(S.substr(start, p - start));
        start = p + 1;
    }
}

std::u16string JoinText(const std::vector<std::u16string> &Parts, std::u16string_view Sep)
{
    std::u16string out;
    for (size_t i = 0; i < Parts.size(); ++i) {
        if (i)
            out += Sep;
        out += Parts[i];
    }
    return out;
}

namespace
{
char16_t LowerChar(char16_t C)
{
    // Capitals lie 32 below their small letters in both ranges, as in U+00C4 and U+00E4. U+00D7 is
    // the multiplication sign, not a letter, and stays as it is.
    if ((C >= u'A' && C <= u'Z') || (C >= 0xC0 && C <= 0xDE && C != 0xD7))
        return char16_t(C + 32);
    return C;
}
} // namespace

std::u16string Lower(std::u16string_view S)
{
    std::u16string out(S);
    for (char16_t &c : out)
        c = LowerChar(c);
    return out;
}

bool SameText(std::u16string_view A, std::u16string_view B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (LowerChar(A[i]) != LowerChar(B[i]))
            return false;
    return true;
}

bool EndsWith(std::u16string_view S, std::u16string_view Tail)
{
    // The length test comes first because the subtraction would wrap round for a Tail longer than
    // S.
    return S.size() >= Tail.size() && S.substr(S.size() - Tail.size()) == Tail;
}

std::u16string ReplaceAll(std::u16string S, std::u16string_view From, std::u16string_view To)
{
    // An empty From would match at each position, and with a non-empty To the loop would never
    // end.
    if (From.empty())
        return S;
    size_t p = 0;
    while ((p = S.find(From, p)) != std::u16string::npos) {
        S.replace(p, From.size(), To);
        // Continues behind the inserted text, so replacing "a" by "aa" doesn't match its own
        // result again.
        p += To.size();
    }
    return S;
}

std::u16string FloatText(double V)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", V);
    std::string s = buf;
    // 0.7 is printed as "0.700000" and cut to "0.7"; 40 becomes "40." and then "40". The test for
    // the point keeps texts without one, such as "inf", unchanged.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // A tiny negative value rounds to "-0.000000", which is cut to "-0".
    if (s == "-0")
        s = "0";
    return FromUtf8(s);
}

std::u16string IntText(long long V)
{
    return FromUtf8(std::to_string(V));
}

std::u16string FormatS(std::u16string_view Pattern, std::u16string_view A)
{
    std::u16string out(Pattern);
    const size_t p = out.find(u"%s");
    if (p != std::u16string::npos)
        out.replace(p, 2, A);
    return out;
}

std::u16string FormatSS(std::u16string_view Pattern, std::u16string_view A, std::u16string_view B)
{
    std::u16string out(Pattern);
    size_t p = out.find(u"%s");
    if (p == std::u16string::npos)
        return out;
    out.replace(p, 2, A);
    // The second search starts behind the inserted A, so a "%s" inside A is not taken for the
    // second placeholder.
    p = out.find(u"%s", p + A.size());
    if (p != std::u16string::npos)
        out.replace(p, 2, B);
    return out;
}

std::u16string TranslationRequest(const std::u16string &Text, const std::u16string &FromName,
                                  const std::u16string &ToName)
{
    // Text is added after the formatting, so a "%s" in it stays as written. It is put between the
    // quotes without any escaping.
    if (!FromName.empty())
        return FormatSS(u"Translate the following text from %s to %s: ", FromName, ToName) +
               u"\"" + Text + u"\"";
    return FormatS(u"Translate the following text into %s: ", ToName) + u"\"" + Text + u"\"";
}

} // namespace bvx::plug
