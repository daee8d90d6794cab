// Snippet files of other text-expansion programs: their placeholders and
// key syntax as this program's macros, and the readers that make a phrase
// per snippet in the folder an import fills.
#include "datatools/foreign_snippets.h"
#include "datatools/main_data_tools.h"

#include "foundation/codepage.h"
#include "foundation/text_chars.h"
#include "foundation/text_scanning.h"
#include "macros/macro_table.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>
#include <stdexcept>

namespace bvx
{

namespace
{

// Three backslashes in front of a closing parenthesis or a brace make it plain text for the
// scanners below.
const QString kEscape = QStringLiteral("\\\\\\");

// Compares without regard to case. A position at or past the end yields an empty view and so false
// for a non-empty Sub, which lets callers look ahead without checking the length first.
bool StartsAt(QStringView S, qsizetype At, QStringView Sub)
{
    return At >= 0 && S.mid(At).startsWith(Sub, Qt::CaseInsensitive);
}

bool StartsAt(QStringView S, qsizetype At, QLatin1StringView Sub)
{
    return At >= 0 && S.mid(At).startsWith(Sub, Qt::CaseInsensitive);
}

// True when the three-backslash escape stands right before At.
bool Escaped(QStringView S, qsizetype At)
{
    return At >= 3 && S.mid(At - 3, 3) == kEscape;
}

// The next ")" after From that is not escaped; -1 when there is none.
qsizetype CloseParen(QStringView S, qsizetype From)
{
    // PosTextUnescaped counts from 1 and a result of 0 or less means nothing was found, so the
    // start is raised by one and the hit lowered by one to stay with the 0-based indexes used
    // here.
    const int p = PosTextUnescaped(S, u")", int(From) + 1, int(S.size()), kEscape);
    return p > 0 ? p - 1 : -1;
}

// Virtual keys of the key names of the key macros (modifiers left out: they
// open their own macros).
struct TKeyVk {
    const char *Name;
    int Vk;
};
// Windows virtual key codes with the macro names they become. Function keys and numpad digits are
// left out because VkKeyName computes them.
constexpr TKeyVk kKeyVks[] = {
    {"bksp", 8},       {"tab", 9},         {"enter", 13},      {"break", 19},     {"capslock", 20},
    {"esc", 27},       {"space", 32},      {"pgup", 33},       {"pgdn", 34},      {"end", 35},
    {"home", 36},      {"left", 37},       {"up", 38},         {"right", 39},     {"down", 40},
    {"prtsc", 44},     {"ins", 45},        {"del", 46},        {"lwin", 91},      {"rwin", 92},
    {"apps", 93},      {"standby", 95},    {"multiply", 106},  {"add", 107},      {"separator", 108},
    {"subtract", 109}, {"decimal", 110},   {"divide", 111},    {"numlock", 144},  {"scrolllock", 145},
    {"back", 166},     {"forward", 167},   {"refresh", 168},   {"browserstop", 169}, {"search", 170},
    {"favorites", 171}, {"browserhome", 172}, {"mute", 173},   {"voldown", 174},  {"volup", 175},
    {"next", 176},     {"prev", 177},      {"stop", 178},      {"playpause", 179}, {"mail", 180},
    {"mediaselect", 181}, {"app1", 182},   {"app2", 183},
};

// The key macro name of a virtual key; empty for keys typed as characters.
QString VkKeyName(int Vk)
{
    // Code 96 gives numpad0 and 105 gives numpad9; in the next range 112 gives f1 and 127 gives
    // f16.
    if (Vk >= 96 && Vk <= 105)
        return QStringLiteral("numpad%1").arg(Vk - 96);
    if (Vk >= 112 && Vk <= 127)
        return QStringLiteral("f%1").arg(Vk - 111);
    for (const TKeyVk &k : kKeyVks)
        if (k.Vk == Vk)
            return QLatin1String(k.Name);
    // An empty name tells SpfKeyToMacro to write the key as a character with -chars.
    return {};
}

} // namespace

// ---------------------------------------------------------------- shared

QString DescriptionFromText(const QString &Text)
{
    // The cut to 64 characters comes first, then the control characters are replaced and the ends
    // trimmed, so the result can be shorter than 64. A text that starts with 64 blanks gives an
    // empty description.
    return ReplaceControlChars(QStringView(Text).left(64)).trimmed();
}

QString DecodeSnippetText(const QByteArray &Bytes)
{
    // Without an expected first character Qt recognises the encoding by the byte order mark alone.
    // A file that has none is read in the ANSI code page.
    if (auto enc = QStringConverter::encodingForData(Bytes)) {
        QStringDecoder d(*enc);
        return d.decode(Bytes);
    }
    return AnsiToString(Bytes);
}

// ---------------------------------------------------------------- XML snippet files

void KeyNameToMacro(const QString &Name, bool CloseBrace, bool &IsChar, QString &Result)
{
    // Both results are reset first, so an unknown key name comes back with an empty Result and
    // IsChar false. The callers take that as the sign to write the name itself or to leave the key
    // out.
    IsChar = false;
    Result.clear();
    if (Name.size() == 1) {
        IsChar = true;
        Result = Name.toLower();
        return;
    }
    // Shifted keys of the US keyboard layout and the character each one types. They are looked up
    // before the key names because such a key is text, not a key macro: "Shift+1" gives "!" with
    // IsChar set.
    static const struct {
        const char *Name;
        char Char;
    } kShifted[] = {{"Shift+\\", '|'}, {"Shift+=", '+'}, {"Shift+[", '{'}, {"Shift+]", '}'}, {"Shift+;", ':'},
                    {"Shift+'", '"'},  {"Shift+/", '?'}, {"Shift+.", '>'}, {"Shift+,", '<'}, {"Shift+1", '!'},
                    {"Shift+2", '@'},  {"Shift+3", '#'}, {"Shift+4", '$'}, {"Shift+5", '%'}, {"Shift+6", '^'},
                    {"Shift+7", '&'},  {"Shift+8", '*'}, {"Shift+9", '('}, {"Shift+0", ')'}};
    for (const auto &s : kShifted)
        if (Name.compare(QLatin1String(s.Name), Qt::CaseInsensitive) == 0) {
            IsChar = true;
            Result = QChar(QLatin1Char(s.Char));
            return;
        }
    const QString upper = Name.toUpper();
    QString macro;
    // The macro table has the first say and its own spelling is used. The aliases below are tried
    // when the table lacks the name, so an alias that is later added to the table as a key stops
    // being translated.
    for (const QString &k : MacroKeyNames())
        if (k.compare(upper, Qt::CaseInsensitive) == 0) {
            macro = k;
            break;
        }
    if (macro.isEmpty()) {
        static const struct {
            const char *Alias, *Target;
        } kAliases[] = {{"CONTROL", "CTRL"},   {"LCTRL", "CTRL"},    {"RCTRL", "CTRL"},      {"LWIN", "WIN"},
                        {"RWIN", "WIN"},       {"LALT", "ALT"},      {"RALT", "ALT"},        {"LSHIFT", "SHIFT"},
                        {"RSHIFT", "RSHIFT"},  {"RETURN", "ENTER"},  {"BACKSPACE", "BKSP"},  {"INSERT", "INS"},
                        {"DELETE", "DEL"},     {"PAGEUP", "PGUP"},   {"PAGEDOWN", "PGDN"},   {"ESCAPE", "ESC"},
                        {"PRINTSCREEN", "PRTSC"}};
        for (const auto &a : kAliases)
            if (upper == QLatin1String(a.Alias)) {
                macro = QLatin1String(a.Target);
                break;
            }
    }
    if (macro.isEmpty())
        return;
    // With CloseBrace false the macro stays open, and the caller must add the brace after the keys
    // held inside it. "Backspace" found through the aliases gives "{#BKSP}" or, left open,
    // "{#BKSP".
    Result = QStringLiteral("{#") + macro;
    if (CloseBrace)
        Result += u'}';
}

// Adds up the numbers that carry a unit directly behind their digits: "1s 500ms" gives 1000 + 500
// = "1500". A number with neither unit adds nothing, and a text without any gives "0".
QString DurationToMilliseconds(QStringView Text)
{
    qint64 total = 0;
    qsizetype i = 0;
    while (i < Text.size()) {
        if (!Text[i].isDigit()) {
            ++i;
            continue;
        }
        qint64 n = 0;
        while (i < Text.size() && Text[i].isDigit()) {
            // Capping the number at a thousand million keeps a long run of digits from
            // overflowing, here and when it is multiplied by 1000 below. The remaining digits are
            // still consumed.
            n = qMin<qint64>(n * 10 + Text[i].digitValue(), 1'000'000'000);
            ++i;
        }
        if (StartsAt(Text, i, u"ms")) {
            total += n;
            i += 2;
        } else if (StartsAt(Text, i, u"s")) {
            total += n * 1000;
            ++i;
        }
    }
    return QString::number(total);
}

// Text is a list of decimal virtual key codes parted by blanks. Modifier codes, left and right
// alike, collect as bits in state, and of several other keys the last one wins. "17 16 65" gives
// state 0x08 | 0x02 = 0x0A and key 65.
TExShortcut KeyCodesToHotkey(const QString &Text)
{
    uint8_t state = 0;
    int key = 0;
    for (const QString &part : Text.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.toInt(&ok);
        // Anything that is no number from 1 to 255 is passed over, so one bad part does not
        // discard the rest of the hotkey.
        if (!ok || n <= 0 || n > 255)
            continue;
        if (n == 16 || n == 160 || n == 161)
            state |= 0x02;
        else if (n == 17 || n == 162 || n == 163)
            state |= 0x08;
        else if (n == 18 || n == 164 || n == 165)
            state |= 0x04;
        else if (n == 91 || n == 92)
            state |= 0x10;
        else
            key = n;
    }
    // Modifiers alone make no hotkey; the caller reads 0 as none and leaves the node's hotkey
    // alone.
    return key ? KeyStateToHotkeyCode(uint8_t(key), state) : 0;
}

// Modes 3 and 4 differ in AutoPaste alone. A mode that is missing or no number counts as 3, while
// a number other than 3, 4 or 5 leaves the node's settings as they are.
void ApplyBreevyExpandMode(TQozData *Node, const QString &Mode)
{
    if (!Node)
        return;
    bool ok = false;
    int m = Mode.trimmed().toInt(&ok);
    if (!ok)
        m = 3;
    switch (m) {
    case 3:
    case 4:
        Node->SetLeftAutoCharsMode(1);
        Node->SetRightAutoCharsMode(0);
        Node->SetAutoPaste(m == 3);
        break;
    case 5:
        Node->SetLeftAutoCharsMode(2);
        Node->SetRightAutoCharsMode(2);
        Node->SetAutoPaste(true);
        break;
    default:
        break;
    }
}

namespace
{

// Text is matched without regard to case; Macro is written exactly as given.
struct TSimplePlaceholder {
    const char *Text, *Macro;
};

// The macro of the first placeholder of List standing at At in S, added to
// Out with At moved past the placeholder; false when none stands there.
template <size_t N>
bool TakePlaceholder(QStringView S, qsizetype &At, const TSimplePlaceholder (&List)[N], QString &Out)
{
    // The first match wins. An entry whose text is the beginning of another entry's text would
    // have to stand after it, or the longer one could not be reached.
    for (const TSimplePlaceholder &p : List) {
        const QLatin1String ph(p.Text);
        if (StartsAt(S, At, ph)) {
            Out += QLatin1String(p.Macro);
            At += ph.size();
            return true;
        }
    }
    return false;
}
// The closing parenthesis is part of each text, so "%(Month)" does not match "%(MonthName)" and
// the order of the entries is free. In the date formats "mm" is the month and "nn" the minute.
constexpr TSimplePlaceholder kBreevySimple[] = {
    {"%(cursor)", "{#cursor}"},
    {"%(clipboard)", "{#insertclipboard}"},
    {"%(input)", "{#input}"},
    {"%(fill)", "{#input}"},
    {"%(WeekdayName)", "{#datetime -f dddd}"},
    {"%(WeekdayNameShort)", "{#datetime -f ddd}"},
    {"%(MonthName)", "{#datetime -f mmmm}"},
    {"%(MonthNameShort)", "{#datetime -f mmm}"},
    {"%(Month)", "{#datetime -f mm}"},
    {"%(#Month)", "{#datetime -f m}"},
    {"%(Day)", "{#datetime -f dd}"},
    {"%(#Day)", "{#datetime -f d}"},
    {"%(Year)", "{#datetime -f yyyy}"},
    {"%(YearShort)", "{#datetime -f yy}"},
    {"%(#DayOfYear)", "{#datetime -d}"},
    {"%(#WeekOfYear)", "{#datetime -w}"},
    {"%(Hour)", "{#datetime -f hh am/pm}"},
    {"%(#Hour)", "{#datetime -f h am/pm}"},
    {"%(Hour24)", "{#datetime -f hh}"},
    {"%(#Hour24)", "{#datetime -f h}"},
    {"%(Minute)", "{#datetime -f nn}"},
    {"%(#Minute)", "{#datetime -f n}"},
    {"%(Second)", "{#datetime -f ss}"},
    {"%(#Second)", "{#datetime -f s}"},
};

// One "%(Key...", "%(KeyDown ..." or "%(KeyUp ..." placeholder at At: its kind
// (0 key, 1 down, 2 up, -1 none), its argument and the position after it.
int KeyPlaceholder(QStringView S, qsizetype At, QString &Arg, qsizetype &After)
{
    // The blank at the end of each opening keeps "%(Key " from matching "%(KeyDown ", so the order
    // does not matter here.
    static const struct {
        const char *Open;
        int Kind;
    } kinds[] = {{"%(KeyDown ", 1}, {"%(KeyUp ", 2}, {"%(Key ", 0}};
    for (const auto &k : kinds) {
        const QString open = QLatin1String(k.Open);
        if (!StartsAt(S, At, open))
            continue;
        const qsizetype close = CloseParen(S, At + open.size());
        // Without a closing parenthesis this is no placeholder, and the caller copies it as
        // ordinary text.
        if (close < 0)
            return -1;
        // For "%(Key Enter)" at 0 the opening has 6 characters and the parenthesis stands at 11,
        // so Arg is "Enter" and After is 12.
        Arg = S.mid(At + open.size(), close - At - open.size()).toString();
        After = close + 1;
        return k.Kind;
    }
    return -1;
}

} // namespace

// Walks the text once from left to right. Fixed placeholders are tried first, then the ones with
// an argument, then the key placeholders; what none of them accepts is copied. Every path moves i
// forward, which is what ends the loop.
QString ConvertBreevyMacros(const QString &Text)
{
    const QStringView s(Text);
    QString out;
    out.reserve(Text.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != u'%' || i + 1 >= s.size() || s[i + 1] != u'(') {
            out += s[i++];
            continue;
        }
        if (TakePlaceholder(s, i, kBreevySimple, out))
            continue;
        // The position in this array is the case number of the switch below, so a new opening
        // needs its own case, and the bound of the search loop has to grow with it.
        static const char *const kOpenings[] = {"%(AddYears ", "%(Abbreviation ", "%(Launch ", "%(Delay "};
        int which = -1;
        for (int k = 0; k < 4; ++k)
            if (StartsAt(s, i, QLatin1String(kOpenings[k]))) {
                which = k;
                break;
            }
        if (which >= 0) {
            const qsizetype argStart = i + qstrlen(kOpenings[which]);
            const qsizetype close = CloseParen(s, argStart);
            // An opening that is not closed loses its meaning: the percent sign is copied and
            // scanning goes on behind it, so later placeholders are still converted.
            if (close < 0) {
                out += s[i++];
                continue;
            }
            QString arg = s.mid(argStart, close - argStart).toString();
            qsizetype after = close + 1;
            switch (which) {
            // The year placeholder right behind the shift supplies the format and is swallowed,
            // because the shift and the format belong in one macro. "%(AddYears 2)%(YearShort)"
            // gives "{#datetime -f yy -s 2Y}". With no year placeholder behind it the format is
            // "yyyy".
            case 0: {
                const QString shift = QStringLiteral("-s %1Y").arg(arg.trimmed());
                QString form;
                if (StartsAt(s, after, u"%(YearShort)")) {
                    form = QStringLiteral("-f yy ") + shift;
                    // 12 is the length of "%(YearShort)", and the 7 below that of "%(Year)".
                    after += 12;
                } else {
                    form = QStringLiteral("-f yyyy ") + shift;
                    if (StartsAt(s, after, u"%(Year)"))
                        after += 7;
                }
                out += QStringLiteral("{#datetime ") + form + u'}';
                break;
            }
            case 1:
                out += QStringLiteral("{#insert ") + arg + u'}';
                break;
            // The switches are renamed in place, and their values stay where they are. The search
            // text includes the blanks on both sides, hence the lengths 13 and 9, so a longer word
            // that merely contains the switch is left alone.
            case 2: {
                qsizetype p = arg.indexOf(QLatin1String(" -parameters "), 0, Qt::CaseInsensitive);
                if (p >= 0)
                    arg.replace(p, 13, QStringLiteral(" -params "));
                p = arg.indexOf(QLatin1String(" -run-in "), 0, Qt::CaseInsensitive);
                if (p >= 0)
                    arg.replace(p, 9, QStringLiteral(" -workdir "));
                out += QStringLiteral("{#run -file ") + arg + u'}';
                break;
            }
            case 3:
                // The macro takes milliseconds, so an argument of "2s" becomes "{#sleep 2000}".
                out += QStringLiteral("{#sleep ") + DurationToMilliseconds(arg) + u'}';
                break;
            }
            i = after;
            continue;
        }
        QString arg;
        qsizetype after = 0;
        const int kind = KeyPlaceholder(s, i, arg, after);
        // A "%(" that starts no known placeholder is kept as text, one character at a time.
        if (kind < 0) {
            out += s[i++];
            continue;
        }
        i = after;
        bool isChar = false;
        QString macro;
        if (kind == 0) {
            KeyNameToMacro(arg, true, isChar, macro);
            // A key without a macro is written by its name, so the reader of the phrase still sees
            // what stood there.
            out += macro.isEmpty() ? arg : macro;
            continue;
        }
        if (kind == 2)
            continue; // a key let go that was never held
        KeyNameToMacro(arg, false, isChar, macro);
        // A character cannot be held open as a macro, so pressing it down types it once; the key
        // up that follows is dropped by the test above.
        if (isChar || macro.isEmpty()) {
            out += macro.isEmpty() ? arg : macro;
            continue;
        }
        // A held key: the keys pressed until it is let go go into its macro.
        QString group = macro;
        // Counts the macros opened in group and not yet closed. With CTRL in the key table,
        // "%(KeyDown Ctrl)%(Key c)%(KeyUp Ctrl)" builds "{#CTRL", then " -chars c", then "}",
        // which brings the count to 0 and ends the loop.
        int levels = 1;
        while (levels > 0) {
            QString inner;
            qsizetype next = 0;
            const int k = KeyPlaceholder(s, i, inner, next);
            // The group lasts as long as key placeholders follow each other directly. Any other
            // character between them, even a blank, ends it, and the outer loop goes on from
            // there.
            if (k < 0)
                break;
            i = next;
            bool innerChar = false;
            QString m;
            if (k == 2) {
                group += u'}';
                --levels;
            } else if (k == 1) {
                KeyNameToMacro(inner, false, innerChar, m);
                if (innerChar) {
                    group += QStringLiteral(" -chars ") + m;
                } else if (!m.isEmpty()) {
                    group += u' ' + m;
                    ++levels;
                }
            } else {
                KeyNameToMacro(inner, true, innerChar, m);
                if (innerChar)
                    group += QStringLiteral(" -chars ") + m;
                else if (!m.isEmpty())
                    group += u' ' + m;
            }
        }
        // Keys never let go are closed at the end of their group.
        group += QString(levels, u'}');
        out += group;
    }
    return out;
}

// ---------------------------------------------------------------- binary phrase files

bool ReadSpfRecords(const QByteArray &Bytes, std::vector<TSpfRecord> &Records, QString &Error)
{
    // After a header of 212 bytes the records follow without gaps: a 4-byte shortcut, a length
    // byte and the abbreviation, a length byte and the description, then a 4-byte length and the
    // text. The smallest record is therefore 4 + 1 + 1 + 4 = 10 bytes. On failure Records still
    // holds what was read up to the damage, so the caller has to look at the result first.
    Records.clear();
    constexpr qsizetype kHeader = 212;
    if (Bytes.size() < kHeader) {
        Error = QStringLiteral("The file is shorter than its header.");
        return false;
    }
    qsizetype at = kHeader;
    const qsizetype size = Bytes.size();
    // N is compared with the bytes left instead of being added to the position, so a huge length
    // from the file cannot overflow the sum.
    const auto need = [&](qint64 N) { return N >= 0 && N <= size - at; };
    // The readers below advance the position without checking it. Each use must be covered by a
    // call of need beforehand.
    const auto u8 = [&]() { return uint8_t(Bytes[at++]); };
    const auto u32 = [&]() {
        // The bytes are read as unsigned, since a signed char of 0x80 or more would spread its
        // sign over the higher bytes. The lowest byte comes first, whatever the machine's own
        // order.
        const auto *p = reinterpret_cast<const uint8_t *>(Bytes.constData() + at);
        at += 4;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    };
    const auto text = [&](qsizetype N) {
        const QString t = AnsiToString(Bytes.mid(at, N));
        at += N;
        return t;
    };
    // A single byte left at the end is ignored as a trailer, while 2 to 4 bytes are reported as a
    // cut-off record by the check that follows.
    while (size - at >= 2) {
        TSpfRecord r;
        // Five bytes cover the shortcut and the length byte of the abbreviation.
        if (!need(5)) {
            Error = QStringLiteral("A record is cut off at byte %1.").arg(at);
            return false;
        }
        r.Shortcut = u32();
        const int n = u8();
        // The extra byte is the description's length, which is read straight after the
        // abbreviation. In the same way the 4 added to m below covers the length of the text.
        if (!need(n + 1)) {
            Error = QStringLiteral("An abbreviation runs past the end at byte %1.").arg(at);
            return false;
        }
        r.Abbreviation = text(n);
        const int m = u8();
        if (!need(m + 4)) {
            Error = QStringLiteral("A description runs past the end at byte %1.").arg(at);
            return false;
        }
        r.Description = text(m);
        // The length is read as a signed number: zero or less means no text, and Content stays
        // empty.
        const qint32 k = qint32(u32());
        if (k > 0) {
            if (!need(k)) {
                Error = QStringLiteral("A text runs past the end at byte %1.").arg(at);
                return false;
            }
            // The text's last byte is its terminating zero.
            r.Content = AnsiToString(Bytes.mid(at, k - 1));
            at += k;
        }
        Records.push_back(std::move(r));
    }
    return true;
}

// Builds nested macros, modifiers outermost, and closes them all at the end with as many braces as
// were opened. "Ctrl+Shift+A" gives "{#CTRL {#SHIFT -chars a}}" and "Enter" gives "{#enter}".
QString SpfKeyToMacro(const QString &Shortcut)
{
    const TExShortcut code = TextToHotkeyCode(Shortcut.trimmed());
    const int key = code & 0xFF;
    QStringList opened;
    if (code & HotkeyCtrlBit)
        opened << QStringLiteral("{#CTRL");
    if (code & HotkeyShiftBit)
        opened << QStringLiteral("{#SHIFT");
    if (code & HotkeyAltBit)
        opened << QStringLiteral("{#ALT");
    QString out = opened.join(u' ');
    // Must grow with every macro opened from here on, or the braces at the end would not balance.
    int count = int(opened.size());
    const QString name = VkKeyName(key);
    if (!name.isEmpty()) {
        if (count)
            out += u' ';
        out += QStringLiteral("{#") + name;
        ++count;
    } else if (key) {
        // The text of a key can be a longer name, which -chars would type letter by letter. In
        // that case the key code itself is taken as the character.
        QString ch = HotkeyCodeToText(TExShortcut(key)).toLower();
        if (ch.size() != 1)
            ch = QChar(QLatin1Char(char(key))).toLower();
        if (count) {
            out += QStringLiteral(" -chars ") + ch;
        } else {
            // The -chars option needs a macro to stand in, and NONE serves as one when no modifier
            // is open.
            out += QStringLiteral("{#NONE -chars ") + ch;
            ++count;
        }
    }
    return out + QString(count, u'}');
}

// Inner is what stands between "{@" and its brace: a name up to the first blank, then the
// argument. The name is compared in capitals, so the case used in the file does not matter.
QString ConvertSpfCommand(const QString &Inner)
{
    const qsizetype blank = Inner.indexOf(u' ');
    QString name = blank < 0 ? Inner : Inner.left(blank);
    const QString arg = blank < 0 ? QString() : Inner.mid(blank + 1);
    // Options in parentheses directly behind the name are dropped, so "KEY(x) Enter" is treated as
    // "KEY Enter".
    if (name.endsWith(u')')) {
        const qsizetype paren = name.indexOf(u'(');
        if (paren >= 0)
            name.truncate(paren);
    }
    name = name.toUpper();
    // The first line of the argument is the heading and the lines after it are the values. One
    // value makes an input field with that default, several make a list: the lines "Size", "S" and
    // "M" give "{#formcombobox -text Size -items S|M}".
    if (name == u"INPUT") {
        QStringList lines;
        for (QString l : arg.split(u'\r')) {
            l.remove(u'\n');
            lines << l.trimmed();
        }
        // Empty lines at the end would otherwise count as values and turn a single default into a
        // list.
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        // A heading without a value gives an empty result, which removes the command from the
        // text.
        if (lines.size() < 2)
            return {};
        QString first = lines[0];
        // The heading can carry options: "@SINGLE" is taken out wherever it stands, and everything
        // from "@SEP=" onwards is cut off.
        first.remove(QStringLiteral("@SINGLE"), Qt::CaseInsensitive);
        const qsizetype sep = first.indexOf(QLatin1String("@SEP="), 0, Qt::CaseInsensitive);
        if (sep >= 0)
            first.truncate(sep);
        first = first.trimmed();
        // Both values go into one call of arg, so a percent sign with a digit in the heading is
        // not mistaken for the marker of the second value.
        if (lines.size() == 2)
            return QStringLiteral("{#input -head %1 -def %2 -single}").arg(first, lines[1]);
        return QStringLiteral("{#formcombobox -text %1 -items %2}").arg(first, lines.mid(1).join(u'|'));
    }
    if (name == u"INPUTDATE") {
        // The options become the same format codes that the SHORTDATE and LONGDATE commands below
        // use: five d for the short date, six for the long one. The numbers 5 and 6 are the
        // lengths of the replaced words.
        QString a = arg;
        qsizetype p = a.indexOf(QLatin1String("@LONG"), 0, Qt::CaseInsensitive);
        if (p >= 0)
            a.replace(p, 5, QStringLiteral("-f dddddd"));
        p = a.indexOf(QLatin1String("@SHORT"), 0, Qt::CaseInsensitive);
        if (p >= 0)
            a.replace(p, 6, QStringLiteral("-f ddddd"));
        return QStringLiteral("{#calendar -head ") + a + u'}';
    }
    if (name == u"KEY")
        return SpfKeyToMacro(arg);
    if (name == u"SHORTDATE")
        return QStringLiteral("{#datetime -f ddddd}");
    if (name == u"SHORTTIME")
        return QStringLiteral("{#datetime -f t}");
    if (name == u"LONGDATE")
        return QStringLiteral("{#datetime -f dddddd}");
    if (name == u"LONGTIME")
        return QStringLiteral("{#datetime -f tt}");
    if (name == u"INPUTMSG")
        return QStringLiteral("{#msgbox -text ") + arg + u'}';
    // Seconds become milliseconds by adding three zeros to the text: "PAUSE 3" gives "{#sleep
    // 3000}".
    if (name == u"PAUSE")
        return QStringLiteral("{#sleep ") + arg.trimmed() + QStringLiteral("000}");
    // A command not known here gives an empty text, so ConvertSpfMacros drops it from the phrase.
    return {};
}

// Finds each outermost "{@...}" command and replaces it by what ConvertSpfCommand returns; all
// other text is copied.
QString ConvertSpfMacros(const QString &Text)
{
    const QStringView s(Text);
    QString out;
    out.reserve(Text.size());
    qsizetype i = 0;
    while (i < s.size()) {
        // An escaped opening is copied like any other text, together with the backslashes before
        // it.
        if (!(s[i] == u'{' && i + 1 < s.size() && s[i + 1] == u'@') || Escaped(s, i)) {
            out += s[i++];
            continue;
        }
        // The closing brace that balances the nested commands.
        int depth = 1;
        qsizetype j = i + 2;
        // The depth is lowered inside the condition, so this happens just for an unescaped closing
        // brace. The loop stops with j on the brace that brings it to 0; an inner "{@" is stepped
        // over as a pair.
        for (; j < s.size(); ++j) {
            if (s[j] == u'{' && j + 1 < s.size() && s[j + 1] == u'@' && !Escaped(s, j)) {
                ++depth;
                ++j;
            } else if (s[j] == u'}' && !Escaped(s, j) && --depth == 0) {
                break;
            }
        }
        if (j >= s.size()) {
            // Never closed: the rest stays as it is.
            out += s.mid(i);
            break;
        }
        // The two characters of "{@" and the closing brace are left out. In "{@PAUSE 3}" at 0 the
        // brace stands at 9, so 7 characters from position 2 are taken: "PAUSE 3".
        out += ConvertSpfCommand(s.mid(i + 2, j - i - 2).toString());
        i = j + 1;
    }
    return out;
}

// ---------------------------------------------------------------- text exports with items

std::vector<TShortKeysItem> ParseShortKeysText(const QString &Text)
{
    // An item starts at its name line and lasts until the next name line or the end of the text.
    // Between them come an optional placeholder, any number of suffix variants and the lines of
    // the text; lines before the first item are ignored.
    std::vector<TShortKeysItem> items;
    QString t = Text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::optional<TShortKeysItem> pending;
    // Stores the item collected so far unless all its lines are empty. The lines are joined
    // without a separator for this test, so empty lines alone do not count as text, whereas a line
    // of blanks does.
    const auto flush = [&] {
        if (pending && !pending->Lines.join(QString()).isEmpty())
            items.push_back(std::move(*pending));
        pending.reset();
    };
    static const QString kItem = QStringLiteral("<ITEM NAME>");
    static const QString kReplace = QStringLiteral("<REPLACE>");
    static const QString kSuffix = QStringLiteral("<SUFFIX>");
    for (const QString &line : t.split(u'\n')) {
        if (line.startsWith(kItem, Qt::CaseInsensitive)) {
            flush();
            pending.emplace();
            // The name is trimmed because it becomes the autotext. The placeholder below is kept
            // exactly, as it has to match the text character by character.
            pending->Name = line.mid(kItem.size()).trimmed();
        } else if (!pending) {
            continue;
        } else if (line.startsWith(kReplace, Qt::CaseInsensitive)) {
            pending->Placeholder = line.mid(kReplace.size());
        } else if (line.startsWith(kSuffix, Qt::CaseInsensitive)) {
            const QString rest = line.mid(kSuffix.size());
            const qsizetype colon = rest.indexOf(u':');
            // The first colon parts the ending of the autotext from the value, so a value may hold
            // colons itself: "h:at 10:30" gives "h" and "at 10:30". A suffix line without a colon
            // is ignored.
            if (colon >= 0)
                pending->Variants.emplace_back(rest.left(colon), rest.mid(colon + 1));
        } else {
            // Empty lines are kept too, as they are part of the text's layout.
            pending->Lines << line;
        }
    }
    // No name line follows the last item, so it has to be stored here.
    flush();
    return items;
}

namespace
{

// A date format token: "{#datetime -f ...}".
QString ShortKeysDateToken(const QString &Token)
{
    // Two notations lead to the same macro. A token starting with "DT:" carries its shifts in
    // fixed-width pieces at its end, any other token in a braced group inside the format.
    QString format, shifts;
    if (Token.startsWith(QLatin1String("DT:"), Qt::CaseInsensitive)) {
        const QString rest = Token.mid(3);
        const qsizetype mark = rest.indexOf(QChar(1));
        format = mark < 0 ? rest : rest.left(mark);
        // The mark character and the eight characters behind it are passed over; what follows is
        // the row of shift pieces.
        QString tail = mark < 0 ? QString() : rest.mid(mark + 1 + 8);
        static const char kUnits[] = {'N', 'H', 'M', 'D'};
        QStringList parts;
        // The pieces are 8 characters wide and are taken from the right, which gives the units in
        // this order. One that starts with F shifts forward, any other back, and characters 2 to 6
        // hold the amount: "00030" in the last piece gives 30N.
        for (char unit : kUnits) {
            if (tail.size() < 8 || !tail.endsWith(u'}'))
                break;
            const QString chunk = tail.right(8);
            tail.chop(8);
            const int amount = chunk.mid(2, 5).toInt();
            // A zero shift is left out, but its piece has already been removed, so the next one
            // still meets its own unit.
            if (amount == 0)
                continue;
            // Putting each part in front restores the order of the token, with days first and N
            // last.
            parts.prepend((chunk.startsWith(u'F') ? QStringLiteral("%1%2") : QStringLiteral("-%1%2"))
                              .arg(amount)
                              .arg(QLatin1Char(unit)));
        }
        if (!parts.isEmpty())
            shifts = QStringLiteral(" -s ") + parts.join(u' ');
    } else {
        format = Token;
        // For "mm/dd{NF007}" the options are "NF007". The N shortens the two-letter codes to
        // "m/d", the F means forward and "007" is 7 days, which gives "{#datetime -f m/d -s 7D}".
        const qsizetype open = format.indexOf(u'{');
        const qsizetype close = open < 0 ? -1 : format.indexOf(u'}', open);
        if (close > open && open >= 0) {
            const QString options = format.mid(open + 1, close - open - 1);
            format.remove(open, close - open + 1);
            if (options.startsWith(u'N', Qt::CaseInsensitive))
                for (const char *two : {"yy", "mm", "dd", "hh", "nn", "ss"})
                    format.replace(QLatin1String(two), QString(QLatin1Char(two[0])), Qt::CaseInsensitive);
            // The direction and the three digits need five characters in all; shorter options
            // carry no shift.
            if (options.size() > 4) {
                const int n = options.mid(2, 3).toInt();
                if (n > 0)
                    shifts = (options[1].toUpper() == u'F' ? QStringLiteral(" -s %1D") : QStringLiteral(" -s -%1D"))
                                 .arg(n);
            }
        }
    }
    return QStringLiteral("{#datetime -f ") + format + shifts + u'}';
}

} // namespace

// Replaces each token in angle brackets, by the table where it starts with a known name and as a
// date format otherwise. The text between tokens is copied unchanged.
QString ConvertShortKeysMacros(const QString &Text)
{
    // The macros are left open so that an argument can be added before the brace.
    static const struct {
        const char *Start, *Macro;
    } kTokens[] = {{"IMSD", "{#sleep"},       {"TAB", "{#TAB"},          {"ARROW LEFT", "{#LEFT"},
                   {"ARROW RIGHT", "{#RIGHT"}, {"ARROW UP", "{#UP"},      {"ARROW DOWN", "{#DOWN"},
                   {"BACKSPACE", "{#BKSP"},   {"INSERT", "{#INS"},       {"DELETE", "{#DEL"},
                   {"HOME", "{#HOME"},        {"END", "{#END"},          {"PAGE UP", "{#PGUP"},
                   {"PAGE DOWN", "{#PGDN"},   {"ESC", "{#ESC"},          {"SHIFT", "{#SHIFT"},
                   {"CONTROL", "{#CTRL"},     {"ALT", "{#ALT"},          {"LEFTWIN", "{#LWIN"},
                   {"RIGHTWIN", "{#RWIN"}};
    QString out;
    qsizetype i = 0;
    while (i < Text.size()) {
        const qsizetype lt = Text.indexOf(u'<', i);
        const qsizetype gt = lt < 0 ? -1 : Text.indexOf(u'>', lt + 1);
        // With no further complete pair of brackets there is nothing left to convert, and the rest
        // is copied as it is.
        if (gt < 0) {
            out += QStringView(Text).mid(i);
            break;
        }
        out += QStringView(Text).mid(i, lt - i);
        const QString token = Text.mid(lt + 1, gt - lt - 1);
        i = gt + 1;
        bool matched = false;
        for (const auto &t : kTokens) {
            const QLatin1String start(t.Start);
            if (!token.startsWith(start, Qt::CaseInsensitive))
                continue;
            out += QLatin1String(t.Macro);
            const QString rest = token.mid(start.size());
            // What follows a colon is a repeat count, except for IMSD, whose macro takes it as its
            // plain argument. "TAB:3" gives "{#TAB -count 3}" and "IMSD:500" gives "{#sleep 500}".
            if (rest.startsWith(u':'))
                out += (qstrcmp(t.Start, "IMSD") == 0 ? QStringLiteral(" ") : QStringLiteral(" -count ")) +
                       rest.mid(1);
            out += u'}';
            matched = true;
            break;
        }
        if (!matched)
            out += ShortKeysDateToken(token);
    }
    return out;
}

// ---------------------------------------------------------------- line files

std::vector<TTexterEntry> ParseTexterText(const QString &Text)
{
    std::vector<TTexterEntry> entries;
    QString t = Text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = t.split(u'\n');
    QString abbreviation;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The line with this marker ends the entries; it and everything after it is not read.
        if (line.contains(QStringLiteral("\u00a2Triggers\u00a2")))
            break;
        if (i % 2 == 1) {
            abbreviation = line;
            continue;
        }
        QString text;
        // The prefix of 7 characters marks a script with key codes and placeholders. Other texts
        // are literal apart from the word that stands for a line break, which a single line could
        // not hold otherwise.
        if (line.startsWith(QLatin1String("::scr::"))) {
            text = ConvertTexterScript(line.mid(7));
        } else {
            text = line;
            text.replace(QLatin1String("%bundlebreak"), QLatin1String("\r\n"));
        }
        // An empty text makes no entry, and its abbreviation is overwritten by the next odd line.
        if (!text.isEmpty())
            entries.push_back({i == 0 ? QString() : abbreviation, text});
    }
    return entries;
}

namespace
{

// The names include their braces and the macros are complete, so one can replace the other
// directly, alone or inside a modifier.
constexpr struct {
    const char *Name, *Macro;
} kTexterKeys[] = {{"{Tab}", "{#TAB}"},   {"{Home}", "{#HOME}"},   {"{BS}", "{#BKSP}"}, {"{Left}", "{#LEFT}"},
                   {"{Right}", "{#RIGHT}"}, {"{Up}", "{#UP}"},     {"{Down}", "{#DOWN}"}};

// The macro comes back open, for the caller to fill and close. An empty result doubles as the test
// for "no modifier".
QString TexterModifier(QChar C)
{
    switch (C.unicode()) {
    case '#':
        return QStringLiteral("{#LWIN");
    case '!':
        return QStringLiteral("{#ALT");
    case '^':
        return QStringLiteral("{#CTRL");
    case '+':
        return QStringLiteral("{#SHIFT");
    default:
        return {};
    }
}

// The key macro of a braced key name at At, with its length.
QString TexterKeyAt(QStringView S, qsizetype At, qsizetype &Length)
{
    for (const auto &k : kTexterKeys) {
        const QLatin1String name(k.Name);
        if (StartsAt(S, At, name)) {
            Length = name.size();
            return QLatin1String(k.Macro);
        }
    }
    // Length is not set in this case, so callers must test the returned text before using it.
    return {};
}

// A modifier at At and what it holds; At moves past it.
QString ConvertTexterKey(QStringView S, qsizetype &At)
{
    const QString open = TexterModifier(S[At]);
    ++At;
    // A modifier at the very end holds nothing and becomes a press of that key alone, such as
    // "{#CTRL}".
    if (At >= S.size())
        return open + u'}';
    qsizetype len = 0;
    const QString key = TexterKeyAt(S, At, len);
    if (!key.isEmpty()) {
        At += len;
        return open + u' ' + key + u'}';
    }
    // Modifiers in a row nest through recursion, and each level closes its own brace: "^+a" gives
    // "{#CTRL {#SHIFT -chars a}}".
    if (!TexterModifier(S[At]).isEmpty())
        return open + u' ' + ConvertTexterKey(S, At) + u'}';
    // A modifier holds just the one character after it; the text behind that is converted by the
    // caller as usual.
    const QChar c = S[At++];
    return open + QStringLiteral(" -chars ") + c + u'}';
}

} // namespace

// Tries a placeholder, a modifier and a braced key in turn at each position and copies the
// character if none fits. Every branch moves i forward, two of them through the reference they are
// given.
QString ConvertTexterScript(const QString &Script)
{
    static const TSimplePlaceholder kPlaceholders[] = {{"%c", "{#insertclipboard}"},
                                                        {"%|", "{#cursor}"},
                                                        {"%ds", "{#date}"},
                                                        {"%dl", "{#datetime -f dddddd}"},
                                                        {"%t", "{#time}"}};
    const QStringView s(Script);
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        if (TakePlaceholder(s, i, kPlaceholders, out))
            continue;
        if (!TexterModifier(s[i]).isEmpty()) {
            out += ConvertTexterKey(s, i);
            continue;
        }
        qsizetype len = 0;
        const QString key = TexterKeyAt(s, i, len);
        if (!key.isEmpty()) {
            out += key;
            i += len;
            continue;
        }
        out += s[i++];
    }
    return out;
}

// ---------------------------------------------------------------- glossaries

std::vector<TGlossaryEntry> ParseGlossaryText(const QString &Text)
{
    // Reads one entry per line. Empty lines, lines starting with "[" and lines without a closing
    // brace are no entries.
    std::vector<TGlossaryEntry> entries;
    QString t = Text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &raw : t.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'[') || !line.contains(u'}'))
            continue;
        // The entry begins behind the first closing brace and the one separating character after
        // it. A line that ends with the brace gives an empty text and is dropped below.
        const QString rest = line.mid(line.indexOf(u'}') + 2);
        const qsizetype tab = rest.indexOf(u'\t');
        TGlossaryEntry e;
        if (tab < 0) {
            e.Text = rest;
        } else {
            const qsizetype blank = rest.indexOf(u' ');
            // The abbreviation ends at the first blank or tab, whichever comes first, but a line
            // without any tab is all text. "btw", a tab and "by the way" has its tab at 3 and its
            // first blank at 6, so the split is at 3.
            const qsizetype sep = blank >= 0 && blank < tab ? blank : tab;
            e.Abbreviation = rest.left(sep).trimmed();
            e.Text = rest.mid(sep + 1);
        }
        if (!e.Text.isEmpty())
            entries.push_back(std::move(e));
    }
    return entries;
}

// A phrase can be called by the first six characters of its text as well as by its abbreviation:
// "btw" for "by the way" gives "btw" and "by the". An abbreviation of a single character is not
// used.
QStringList GlossaryAutotexts(const TGlossaryEntry &Entry)
{
    const QString head = Entry.Text.left(6);
    if (Entry.Abbreviation.size() <= 1)
        return {head};
    return {Entry.Abbreviation, head};
}

// ---------------------------------------------------------------- readers

namespace
{

// A file that cannot be opened throws, so that it is not mistaken for an empty one and imported as
// nothing.
QByteArray ReadWholeFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + FileName.toStdString() + ": " + f.errorString().toStdString()));
    return f.readAll();
}

// One folder or phrase of the file with its attributes as plain text; hotkey, mode and case are
// interpreted when the nodes are made. A vector of the still incomplete type is allowed as a
// member since C++17.
struct TBvyNode {
    bool Folder = false;
    QString Name, Hotkey, Mode, Description, Case, Expansion, Abbreviation;
    std::vector<TBvyNode> Children;
};

// Reading the tree and building the nodes both call themselves once per level, so this bound also
// limits the stack they use.
constexpr int kMaxBvyDepth = 64;

// Collects the elements directly below the reader's current one. Each child must be consumed up to
// its end tag, by the recursion or by skipping it, because otherwise its content would be taken
// for further siblings.
void ReadBvyChildren(QXmlStreamReader &R, std::vector<TBvyNode> &Into, int Depth)
{
    while (R.readNextStartElement()) {
        const QStringView name = R.name();
        if (name != u"f" && name != u"a") {
            R.skipCurrentElement();
            continue;
        }
        if (Depth >= kMaxBvyDepth) {
            // The error set on the reader ends the loops of all outer levels too, and the import
            // reports it before any node is made.
            R.raiseError(QStringLiteral("Folders nested too deep."));
            return;
        }
        TBvyNode n;
        // Everything needed from the start tag is copied now: the reader's current name and
        // attributes are gone once it moves on to the children.
        const QXmlStreamAttributes a = R.attributes();
        n.Folder = name == u"f";
        n.Name = a.value(QLatin1String("n")).toString();
        n.Hotkey = a.value(QLatin1String("h")).toString();
        n.Mode = a.value(QLatin1String("t")).toString();
        n.Description = a.value(QLatin1String("d")).toString();
        n.Case = a.value(QLatin1String("c")).toString();
        n.Expansion = a.value(QLatin1String("e")).toString();
        n.Abbreviation = a.value(QLatin1String("a")).toString();
        if (n.Folder)
            ReadBvyChildren(R, n.Children, Depth + 1);
        else
            R.skipCurrentElement();
        Into.push_back(std::move(n));
    }
}

} // namespace

// Adds a phrase at the end of Folder, so the order of the file is kept. The phrase is not saved
// here: callers set its modes, hotkey and autotexts first and then save it. Null means none was
// made, and callers skip the snippet.
TQozPhrase *TMainDataTools::NewSnippetPhrase(TCustomQozFolder *Folder, const QString &Description,
                                             const QString &Text)
{
    TQozMainFile *main = Folder->ParentMainFile();
    auto *phrase = dynamic_cast<TQozPhrase *>(Folder->InsertNew(
        Folder->LastChild(), dtPhrase, Description, main ? main->GetUserName() : QString(), true));
    if (phrase)
        phrase->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    return phrase;
}

void TMainDataTools::AddSnippetAutotexts(TQozData *Node, const QStringList &Autotexts)
{
    // The settings for the new autotexts are taken from the node as it stands. Callers that change
    // its modes or case sensitivity therefore do so before calling this.
    TriggerSettings defs;
    Node->ATextToTrigger(defs);
    for (const QString &a : Autotexts)
        if (!a.isEmpty())
            Node->AddAutotextTriggerWithDefs(a, defs, -1);
    Node->SetTriggersModified(true);
}

// Works in two passes: the whole file is read into a tree, then folders and phrases are made from
// it. A damaged file therefore throws before the target folder is touched.
void TMainDataTools::ImportBreevyFile(const QString &FileName, TCustomQozFolder *Folder)
{
    const QByteArray bytes = ReadWholeFile(FileName);
    QXmlStreamReader r(bytes);
    std::vector<TBvyNode> tree;
    // The document element holds the tree; a document type (and with it
    // any entity) is refused.
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (r.isDTD()) {
            r.raiseError(QStringLiteral("Document type declarations are not read."));
            break;
        }
        // The first element is the document itself, whatever its name; its children are the top
        // level of the tree.
        if (r.isStartElement()) {
            ReadBvyChildren(r, tree, 0);
            break;
        }
    }
    if (r.hasError())
        throw std::runtime_error(QStringLiteral("Damaged snippet file %1: %2")
                                     .arg(FileName, r.errorString())
                                     .toStdString());
    TQozMainFile *main = Folder->ParentMainFile();
    const QString user = main ? main->GetUserName() : QString();
    // The function calls itself for subfolders, which a lambda held by auto could not do by name,
    // hence the std::function.
    std::function<void(const std::vector<TBvyNode> &, TCustomQozFolder *)> walk =
        [&](const std::vector<TBvyNode> &Nodes, TCustomQozFolder *Into) {
            for (const TBvyNode &n : Nodes) {
                if (n.Folder) {
                    TCustomQozData *made = Into->InsertNew(Into->LastChild(), dtFolder, n.Name, user, true);
                    TCustomQozFolder *f = made ? made->AsFolder() : nullptr;
                    // If the folder cannot be made, its whole branch is skipped instead of landing
                    // in the parent.
                    if (!f)
                        continue;
                    if (const TExShortcut hk = KeyCodesToHotkey(n.Hotkey))
                        f->SetHotkey(hk);
                    ApplyBreevyExpandMode(f, n.Mode);
                    // The folder is saved before its children are made and saved in turn.
                    f->SaveAllSQL(false);
                    walk(n.Children, f);
                    continue;
                }
                const QString converted = ConvertBreevyMacros(n.Expansion);
                // A snippet without an expansion gets its description as the text.
                TQozPhrase *p = NewSnippetPhrase(Into, n.Description, converted.isEmpty() ? n.Description : converted);
                if (!p)
                    continue;
                ApplyBreevyExpandMode(p, n.Mode);
                // Just the value 0 switches case sensitivity on; a missing attribute leaves the
                // phrase as it was made.
                if (n.Case.trimmed() == u"0")
                    p->SetCaseSensitive(true);
                if (!n.Abbreviation.isEmpty())
                    AddSnippetAutotexts(p, {n.Abbreviation});
                p->SetTriggersModified(true);
                p->SaveAllSQL(true);
            }
        };
    walk(tree, Folder);
}

// Makes one phrase per record, all directly in Folder. The records are read completely first, so a
// damaged file changes neither the folder nor its content.
void TMainDataTools::ImportSpfFile(const QString &FileName, TCustomQozFolder *Folder)
{
    std::vector<TSpfRecord> records;
    QString error;
    if (!ReadSpfRecords(ReadWholeFile(FileName), records, error))
        throw std::runtime_error(QStringLiteral("Damaged phrase file %1: %2").arg(FileName, error).toStdString());
    Folder->SetRightAutoCharsMode(0);
    Folder->SaveAllSQL(false);
    for (const TSpfRecord &r : records) {
        // The abbreviation stands in for a missing description, so that the phrase can still be
        // recognised in the tree.
        const QString description =
            DescriptionFromText(r.Description.isEmpty() ? r.Abbreviation : r.Description);
        TQozPhrase *p = NewSnippetPhrase(Folder, description, ConvertSpfMacros(r.Content));
        if (!p)
            continue;
        p->SetRightAutoCharsMode(0);
        // The shortcut sits in the low 16 bits of the stored number. The test of the low byte
        // makes sure there is a real key, as modifiers alone must not become a hotkey.
        if (const TExShortcut hk = ShortCutToHotkeyCode(TShortCut(r.Shortcut & 0xFFFF)); hk & 0xFF)
            p->SetHotkey(hk);
        if (!r.Abbreviation.isEmpty())
            AddSnippetAutotexts(p, {r.Abbreviation});
        p->SaveAllSQL(true);
    }
}

// Each item gives one phrase for its own text and one more for each of its variants.
void TMainDataTools::ImportShortKeysFile(const QString &FileName, TCustomQozFolder *Folder)
{
    const std::vector<TShortKeysItem> items = ParseShortKeysText(DecodeSnippetText(ReadWholeFile(FileName)));
    for (const TShortKeysItem &item : items) {
        // The lines are joined with Windows line breaks. This unconverted form is kept because the
        // variants are derived from it.
        const QString raw = item.Lines.join(QLatin1String("\r\n"));
        const QString text = ConvertShortKeysMacros(raw);
        const auto add = [&](const QString &Autotext, const QString &Text) {
            TQozPhrase *p = NewSnippetPhrase(Folder, DescriptionFromText(Text), Text);
            if (!p)
                return;
            if (!Autotext.isEmpty())
                AddSnippetAutotexts(p, {Autotext});
            p->SaveAllSQL(true);
        };
        add(item.Name, text);
        for (const auto &[name, value] : item.Variants) {
            // The placeholder is replaced before the conversion, so that a
            // placeholder such as "#" never reaches into the macros made.
            QString variant = raw;
            if (!item.Placeholder.isEmpty())
                variant.replace(item.Placeholder, value, Qt::CaseSensitive);
            // The autotext of a variant is the item's name with the suffix added: item "addr" with
            // suffix "h" is called by "addrh".
            add(item.Name + name, ConvertShortKeysMacros(variant));
        }
    }
}

// The parser has already converted the scripts and line breaks, so the texts are stored as they
// come.
void TMainDataTools::ImportTexterFile(const QString &FileName, TCustomQozFolder *Folder)
{
    for (const TTexterEntry &e : ParseTexterText(DecodeSnippetText(ReadWholeFile(FileName)))) {
        TQozPhrase *p = NewSnippetPhrase(Folder, DescriptionFromText(e.Text), e.Text);
        if (!p)
            continue;
        if (!e.Abbreviation.isEmpty())
            AddSnippetAutotexts(p, {e.Abbreviation});
        p->SaveAllSQL(true);
    }
}

// The folder and each of its phrases get the same settings, and on the phrases they are set before
// the autotexts are added, since those take their defaults from the phrase.
void TMainDataTools::ImportGlossaryFile(const QString &FileName, TCustomQozFolder *Folder)
{
    const std::vector<TGlossaryEntry> entries = ParseGlossaryText(DecodeSnippetText(ReadWholeFile(FileName)));
    Folder->SetRightAutoCharsMode(11);
    Folder->SetAutoPaste(false);
    Folder->SaveAllSQL(false);
    for (const TGlossaryEntry &e : entries) {
        TQozPhrase *p = NewSnippetPhrase(Folder, DescriptionFromText(e.Text), e.Text);
        if (!p)
            continue;
        p->SetRightAutoCharsMode(11);
        p->SetAutoPaste(false);
        AddSnippetAutotexts(p, GlossaryAutotexts(e));
        p->SaveAllSQL(true);
    }
}

// ---------------------------------------------------------------- fill-in snippet texts

namespace
{

// The "%" that closes a placeholder starting at From; one preceded by three
// backslashes is part of the text. -1: none.
qsizetype FillInEnd(const QString &Text, qsizetype From)
{
    for (qsizetype i = Text.indexOf(u'%', From); i >= 0; i = Text.indexOf(u'%', i + 1))
        if (!(i >= 3 && Text.mid(i - 3, 3) == QLatin1String("\\\\\\")))
            return i;
    return -1;
}

// "name=Field:a:default=b:c" of a pop-up or part placeholder: the field
// name (empty without "name="), the items and the default.
void FillInItems(QString Inner, QString &Name, QStringList &Items, QString &Default)
{
    // For "name=Size:S:default=M:L" the name is "Size", the items are S, M and L, and the default
    // is "M". The 5 and 8 below are the lengths of "name=" and "default=".
    Name.clear();
    Default.clear();
    if (Inner.startsWith(QLatin1String("name="), Qt::CaseInsensitive)) {
        Inner = Inner.mid(5);
        const qsizetype colon = Inner.indexOf(u':');
        Name = colon < 0 ? Inner : Inner.left(colon);
        Inner = colon < 0 ? QString() : Inner.mid(colon + 1);
    }
    Items = Inner.isEmpty() ? QStringList() : Inner.split(u':');
    // The first item marked as default loses its mark and stays among the items, as the default
    // has to be one of the choices.
    for (QString &item : Items)
        if (Default.isEmpty() && item.startsWith(QLatin1String("default="), Qt::CaseInsensitive)) {
            item = item.mid(8);
            Default = item;
        }
    // Without a marked item the first one is the default.
    if (Default.isEmpty() && !Items.isEmpty())
        Default = Items.first();
}

// Drops the last field of a placeholder: "John:10" gives "John". A text without a colon is kept
// whole.
QString CutAtLastColon(const QString &S)
{
    const qsizetype colon = S.lastIndexOf(u':');
    return colon < 0 ? S : S.left(colon);
}

} // namespace

// Converts in two stages: first the placeholders that carry an argument, each at its own position,
// then the fixed cursor, clipboard and date codes by plain replacement over the whole text.
QString ConvertFillInSnippet(const QString &Text)
{
    QString s = Text;
    // Going through single line feeds first keeps existing pairs from getting a second carriage
    // return when all breaks are turned into Windows ones.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\n', QLatin1String("\r\n"));
    static const char *const tokens[] = {"%key:", "%snippet:", "%@", "%fill:", "%filltext:",
                                         "%fillpopup:", "%fillarea:", "%fillpart:"};
    // Runs from the end to the start, because a replacement changes the length of the text behind
    // it while the positions still to be visited stay valid.
    for (qsizetype at = s.size() - 1; at >= 0; --at) {
        if (s[at] != u'%')
            continue;
        for (const char *t : tokens) {
            const QLatin1String token(t);
            if (QStringView(s).mid(at, token.size()).compare(token, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype from = at + token.size();
            if (token == QLatin1String("%@")) {
                // A date shift up to the next blank or line break.
                qsizetype stop = from;
                while (stop < s.size() && s[stop] != u' ' && s[stop] != u'\n' && s[stop] != u'\r')
                    ++stop;
                if (stop >= s.size())
                    break;
                QString shift = s.mid(from, stop - from);
                // A lower-case m in the shift means minutes, which the macro writes as n. The
                // replacement minds case, so a capital M stays: "%@+30m" before a blank gives
                // "{#datetime -f c -s +30n}".
                shift.replace(u'm', u'n');
                s.replace(at, stop - at, QStringLiteral("{#datetime -f c -s %1}").arg(shift));
                break;
            }
            const qsizetype end = FillInEnd(s, from);
            if (end < 0 || token == QLatin1String("%fillarea:"))
                break;
            const QString inner = s.mid(from, end - from);
            // Counts from the opening to the closing percent sign, both included: "%key:tab%" at 0
            // ends at 8, so 9 characters give way to "{#TAB}".
            qsizetype length = end + 1 - at;
            QString macro;
            if (token == QLatin1String("%key:")) {
                static const QHash<QString, QString> keys = {{QStringLiteral("enter"), QStringLiteral("ENTER")},
                                                             {QStringLiteral("tab"), QStringLiteral("TAB")},
                                                             {QStringLiteral("esc"), QStringLiteral("ESC")},
                                                             {QStringLiteral("return"), QStringLiteral("ENTER")}};
                const QString known = keys.value(inner.toLower());
                // A key name that is not in the list is written as plain text.
                macro = known.isEmpty() ? inner : QStringLiteral("{#%1}").arg(known);
            } else if (token == QLatin1String("%snippet:")) {
                macro = QStringLiteral("{#insert %1}").arg(inner);
            } else if (token == QLatin1String("%fill:")) {
                macro = QStringLiteral("{#input -def %1}").arg(CutAtLastColon(inner));
            } else if (token == QLatin1String("%filltext:")) {
                QString name = CutAtLastColon(inner);
                if (name.startsWith(QLatin1String("name="), Qt::CaseInsensitive)) {
                    name = name.mid(5);
                    macro = QStringLiteral("{#formeditbox -text %1 -def %1 -single}").arg(name);
                } else {
                    macro = QStringLiteral("{#formeditbox -single}");
                }
            } else {
                QString name, def;
                QStringList items;
                FillInItems(inner, name, items, def);
                if (token == QLatin1String("%fillpopup:")) {
                    // Values are joined with the bar that separates items in the macro. Name,
                    // items and default go into one call of arg, so a percent sign within them is
                    // not read as a marker.
                    if (items.isEmpty())
                        macro = QStringLiteral("{#formcombobox }");
                    else if (!name.isEmpty())
                        macro = QStringLiteral("{#formcombobox -text %1 -items %2 -def %3}")
                                    .arg(name, items.join(u'|'), def);
                    else
                        macro = QStringLiteral("{#formcombobox -items %1 -def %2}").arg(items.join(u'|'), def);
                } else {
                    const QString on = def.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
                                           ? QStringLiteral("True")
                                           : QStringLiteral("False");
                    // The check box has two values, the name when it is ticked and nothing when it
                    // is not, hence the bar with nothing behind it. A default of "yes" ticks it.
                    macro = QStringLiteral("{#formcheckbox -text %1 -vals %1| -def %2}").arg(name, on);
                    const QLatin1String partEnd("%fillpartend%");
                    // An end mark that follows directly belongs to the placeholder and is replaced
                    // along with it.
                    if (QStringView(s).mid(end + 1, partEnd.size()).compare(partEnd, Qt::CaseInsensitive) == 0)
                        length += partEnd.size();
                }
            }
            s.replace(at, length, macro);
            break;
        }
    }
    // The combined codes for time and date have to go before the single codes below, which would
    // otherwise split them into separate macros.
    static const std::pair<const char *, const char *> pairs[] = {{"%|", "{#cursor}"},
                                                                  {"%clipboard", "{#insertclipboard}"},
                                                                  {"%H:%M", "{#time}"},
                                                                  {"%m/%d/%Y", "{#date}"}};
    for (const auto &[token, macro] : pairs)
        s.replace(QLatin1String(token), QLatin1String(macro));
    // Upper and lower case matter here: "%m" is the month and "%M" the minute. Each code gets a
    // macro of its own, so "%d.%m" gives "{#datetime -f dd}.{#datetime -f mm}". The formats hold
    // no percent sign, so a later code cannot match inside a macro made by an earlier one.
    static const std::pair<const char *, const char *> dates[] = {
        {"%Y", "yyyy"}, {"%y", "yy"}, {"%B", "mmmm"}, {"%b", "mmm"}, {"%m", "mm"}, {"%1m", "m"},
        {"%A, %m/%d/%Y", "ddddd"}, {"%A", "dddd"}, {"%a", "ddd"}, {"%d", "dd"}, {"%e", "d"},
        {"%H", "hh"}, {"%1H", "h"}, {"%I", "hh am/pm"}, {"%1I", "h ampm"}, {"%M", "nn"},
        {"%1M", "n"}, {"%S", "ss"}, {"%1S", "s"}, {"%H:%M", "t"}, {"%H:%M:%S", "tt"},
        {"%m/%d/%Y %H:%M:%S", "c"}, {"%p", "am/pm"}};
    for (const auto &[code, format] : dates)
        s.replace(QLatin1String(code), QStringLiteral("{#datetime -f %1}").arg(QLatin1String(format)));
    return s;
}

} // namespace bvx
