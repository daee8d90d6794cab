#include "macros/macro_table.h"

#include "macros/action_macros.h"
#include "macros/calc_macro.h"
#include "macros/condition_macros.h"
#include "macros/date_macros.h"
#include "macros/dde_macros.h"
#include "macros/fact_macros.h"
#include "macros/input_clipboard_macros.h"
#include "macros/launch_macros.h"
#include "macros/recorder_macros.h"
#include "macros/speech_sound_macros.h"
#include "macros/temp_value_macros.h"
#include "macros/text_macros.h"
#include "macros/wait_macros.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>

namespace bvx
{

std::function<bool()> MacroDarkStyleHook;
std::function<bool(const QString &, QString &)> VariableSingleMacroHook;
std::function<QString(const QString &)> PrepareVariableNameHook;
std::function<bool(const QString &)> FindMacroVariableHook;

bool FindMacroVariable(const QString &VariableName)
{
    return FindMacroVariableHook && !VariableName.isEmpty() && FindMacroVariableHook(VariableName);
}

namespace
{

struct TRowInit {
    std::int32_t Name;
    std::int32_t Description;
    const char16_t *DefParam;
    const char16_t *MacroWideString;
    int MacroType;
    bool Visible;
    TColor Color;
};

// clang-format off
const TRowInit kRows[kMacroCount] = {
    {1120, 1120, u"-def", u"input", 1, true, 0xD8F0F5}, // 0 H
    {1170, 1170, u"", u"cursor", 3, true, 0xF3F5D8}, // 1 H
    {1122, 1122, u"-", u"asc", 1, true, 0xF3F5D8}, // 2 H
    {1118, 1118, u"-", u"rnd", 1, true, 0xF3F5D8}, // 3 H
    {1184, 1184, u"+", u"calc", 1, true, 0xDBD8F5}, // 4 H
    {1148, 1148, u"-", u"adldap", 1, true, 0xDFF5D8}, // 5 H
    {1112, 1112, u"-body", u"mail", 3, true, 0xD8E6F5}, // 6 H
    {1134, 1134, u"", u"clipboard", 3, true, 0xEAEAEA}, // 7 H
    {1142, 1142, u"", u"insertclipboard", 1, true, 0xEAEAEA}, // 8 H
    {1144, 1144, u"-", u"setclipboard", 1, true, 0xEAEAEA}, // 9 H
    {1128, 1128, u"-id", u"insert", 2, true, 0xDBD8F5}, // 10 
    {1100, 1100, u"-f", u"datetime", 1, true, 0xF5D8D8}, // 11 H
    {1102, 1102, u"", u"date", 1, true, 0xF5D8D8}, // 12 H
    {1104, 1104, u"", u"time", 1, true, 0xF5D8D8}, // 13 H
    {1180, 1180, u"-def", u"calendar", 1, true, 0xF5D8D8}, // 14 H
    {1181, 1181, u"-msg", u"msgbox", 2, true, 0xF3F5D8}, // 15 
    {1182, 1182, u"-value", u"setvar", 6, true, 0xDBD8F5}, // 16 
    {1183, 1183, u"-content", u"setphrase", 6, true, 0xDBD8F5}, // 17 
    {1108, 1108, u"+", u"run", 3, true, 0xD8E6F5}, // 18 H
    {1114, 1114, u"-", u"open", 3, true, 0xD8E6F5}, // 19 H
    {1146, 1146, u"+", u"openfolder", 3, true, 0xD8E6F5}, // 20 H
    {1110, 1110, u"+", u"url", 3, true, 0xD8E6F5}, // 21 H
    {1106, 1106, u"-", u"env", 1, true, 0xDFF5D8}, // 22 H
    {1116, 1116, u"-", u"focus", 3, true, 0xD8E6F5}, // 23 H
    {1124, 1124, u"-", u"sleep", 3, true, 0xDBD8F5}, // 24 H
    {1130, 1130, u"+", u"loop", 5, true, 0xD8E6F5}, // 25 H
    {1138, 1138, u"", u"pasteoptions", 6, true, 0xF3F5D8}, // 26 
    {1136, 1136, u"-", u"textfile", 1, false, 0xDFF5D8}, // 27 H
    {1140, 1140, u"-", u"imgfile", 1, false, 0xDFF5D8}, // 28 H
    {1185, 1185, u"-", u"length", 1, true, 0xF5D8ED}, // 29 H
    {1186, 1186, u"+", u"substr", 1, true, 0xF5D8ED}, // 30 H
    {1187, 1187, u"-", u"trim", 1, true, 0xF5D8ED}, // 31 H
    {1188, 1188, u"-", u"trimleft", 1, true, 0xF5D8ED}, // 32 H
    {1189, 1189, u"-", u"trimright", 1, true, 0xF5D8ED}, // 33 H
    {1190, 1190, u"+", u"replace", 1, true, 0xF5D8ED}, // 34 H
    {1191, 1191, u"+", u"pos", 1, true, 0xF5D8ED}, // 35 H
    {1192, 1192, u"-", u"lowercase", 1, true, 0xF5D8ED}, // 36 H
    {1193, 1193, u"-", u"uppercase", 1, true, 0xF5D8ED}, // 37 H
    {1195, 1195, u"-", u"lowercasefirst", 1, true, 0xF5D8ED}, // 38 H
    {1196, 1196, u"-", u"uppercasefirst", 1, true, 0xF5D8ED}, // 39 H
    {1132, 1132, u"", u"", 4, true, 0xF3F5D8}, // 40 
    {1601, 1601, u"-text", u"form", 7, true, 0xD8F0F5}, // 41 
    {1602, 1602, u"-text", u"formtext", 7, true, 0xD8F0F5}, // 42 
    {1603, 1603, u"", u"formseparator", 7, true, 0xD8F0F5}, // 43 
    {1604, 1604, u"-def", u"formeditbox", 7, true, 0xD8F0F5}, // 44 
    {1605, 1605, u"-vals", u"formcheckbox", 7, true, 0xD8F0F5}, // 45 
    {1606, 1606, u"-items", u"formradiogroup", 7, true, 0xD8F0F5}, // 46 
    {1607, 1607, u"-items", u"formcombobox", 7, true, 0xD8F0F5}, // 47 
    {1608, 1608, u"-text", u"formcalendar", 7, true, 0xD8F0F5}, // 48 
    {1609, 1609, u"-text", u"formphrasecombo", 7, true, 0xD8F0F5}, // 49 
    {1172, 1172, u"-", u"setlayout", 3, true, 0xE0E5BF}, // 50 H
    {1173, 1173, u"", u"getlayout", 1, true, 0xE0E5BF}, // 51 H
    {1173, 1173, u"-text", u"convertlayout", 3, false, kDefaultMacroColor}, // 52 H
    {1174, 1174, u"-if", u"cond", 1, true, 0xDBD8F5}, // 53 
    {1175, 1175, u"+", u"explode", 6, false, kDefaultMacroColor}, // 54 
    {1176, 1176, u"", u"autotext", 6, false, kDefaultMacroColor}, // 55 
    {1177, 1177, u"", u"prefix", 6, false, kDefaultMacroColor}, // 56 
    {1178, 1178, u"", u"postfix", 6, false, kDefaultMacroColor}, // 57 
    {1179, 1179, u"", u"", 4, true, 0xF3F5D8}, // 58 
    {1103, 1103, u"", u"mouseposition", 3, true, 0xE0E5BF}, // 59 H
    {1104, 1104, u"", u"mousex", 1, false, kDefaultMacroColor}, // 60 H
    {1105, 1105, u"", u"mousey", 1, false, kDefaultMacroColor}, // 61 H
    {1800, 1800, u"", u"qozversion", 1, false, kDefaultMacroColor}, // 62 H
    {1800, 1800, u"", u"os", 1, false, kDefaultMacroColor}, // 63 H
    {1800, 1800, u"", u"", 1, false, kDefaultMacroColor}, // 64 
    {1625, 1625, u"-text", u"balloon", 6, true, 0xF3F5D8}, // 65 
    {1800, 1800, u"-", u"outputall", 1, false, 0xF3F5D8}, // 66 H
    {1800, 1800, u"-", u"decstr", 1, false, kDefaultMacroColor}, // 67 H
    {1800, 1800, u"+", u"lastchars", 1, false, kDefaultMacroColor}, // 68 H
    {3699, 3699, u"-text", u"regexget", 1, true, kDefaultMacroColor}, // 69 H
    {1191, 1191, u"-text", u"regexpos", 1, true, kDefaultMacroColor}, // 70 H
    {1190, 1190, u"-text", u"regexrep", 1, true, kDefaultMacroColor}, // 71 H
    {1800, 1800, u"-", u"bitly", 1, false, kDefaultMacroColor}, // 72 H
    {1527, 1527, u"-", u"parse", 6, false, kDefaultMacroColor}, // 73 
    {1256, 1256, u"-text", u"twitter", 3, false, kDefaultMacroColor}, // 74 H
    {1688, 1689, u"-", u"wordfile", 3, false, 0xDFF5D8}, // 75 H
    {1780, 1781, u"-", u"rtffile", 3, false, 0xDFF5D8}, // 76 H
    {1782, 1783, u"-", u"htmlfile", 3, false, 0xDFF5D8}, // 77 H
    {1784, 1785, u"-", u"insertfile", 3, true, 0xDFF5D8}, // 78 H
    {1786, 1787, u"-", u"dictionary", 6, false, kDefaultMacroColor}, // 79 
    {1890, 1890, u"-deffilename", u"opendlg", 1, true, 0xD8F0F5}, // 80 H
    {1795, 1795, u"-text", u"translate", 1, true, kDefaultMacroColor}, // 81 H
    {1795, 1795, u"-text", u"langdetect", 1, true, kDefaultMacroColor}, // 82 H
    {1874, 1874, u"", u"waitfor", 3, false, kDefaultMacroColor}, // 83 H
    {1875, 1875, u"-item", u"dde", 1, false, kDefaultMacroColor}, // 84 H
    {1880, 1880, u"-macro", u"ddemacro", 3, false, kDefaultMacroColor}, // 85 H
    {1884, 1884, u"-item", u"ddeset", 3, false, kDefaultMacroColor}, // 86 H
    {1886, 1886, u"-", u"lowercaseword", 1, true, kDefaultMacroColor}, // 87 H
    {1887, 1887, u"-", u"uppercaseword", 1, true, kDefaultMacroColor}, // 88 H
    {2320, 2320, u"-", u"olmaildata", 1, true, 0xDFF5D8}, // 89 H
    {1800, 1800, u"-", u"detectgender", 1, false, kDefaultMacroColor}, // 90 H
    {1800, 1800, u"-", u"findname", 1, false, kDefaultMacroColor}, // 91 H
    {1518, 1790, u"-", u"pastefile", 3, true, 0xF3F5D8}, // 92 H
    {1792, 1792, u"", u"docgen", 1, true, 0xD8F0F5}, // 93 H
    {1615, 1615, u"-content", u"output", 6, true, 0xF3F5D8}, // 94 
    {1863, 1864, u"-", u"embedfile", 1, true, 0xDFF5D8}, // 95 H
    {1074, 1074, u"", u"", 8, true, kDefaultMacroColor}, // 96 
    {1770, 1770, u"-file", u"extractcell", 1, true, 0xDFF5D8}, // 97 H
    {1771, 1771, u"-file", u"extractxml", 1, true, 0xDFF5D8}, // 98 H
    {1800, 1800, u"", u"qstext", 6, false, kDefaultMacroColor}, // 99 
    {1800, 1800, u"-text", u"setqstext", 6, false, kDefaultMacroColor}, // 100 
    {1800, 1800, u"-", u"say", 3, false, kDefaultMacroColor}, // 101 H
    {1800, 1800, u"-", u"httprequest", 1, false, kDefaultMacroColor}, // 102 H
    {1897, 1897, u"-deffilename", u"savedlg", 1, true, 0xD8F0F5}, // 103 H
    {2267, 2267, u"-text", u"check", 1, true, 0xDBD8F5}, // 104 H
    {2106, 2106, u"-", u"randomtext", 1, true, 0xF3F5D8}, // 105 H
    {2047, 2047, u"+", u"lastpos", 1, true, 0xF5D8ED}, // 106 H
    {3696, 3696, u"", u"getfocus", 1, true, kDefaultMacroColor}, // 107 H
    {3697, 3697, u"", u"getwindowtitle", 1, true, kDefaultMacroColor}, // 108 H
    {1733, 1733, u"-content", u"settemp", 1, true, 0xDBD8F5}, // 109 H
    {1736, 1736, u"-name", u"gettemp", 1, true, 0xDBD8F5}, // 110 H
    {1191, 1191, u"", u"mousewheel", 3, true, 0xF3F5D8}, // 111 H
    {1800, 1800, u"", u"sqkey", 3, false, kDefaultMacroColor}, // 112 H
    {1800, 1800, u"", u"sqwheel", 3, false, kDefaultMacroColor}, // 113 H
    {1800, 1800, u"", u"sqsleep", 3, false, kDefaultMacroColor}, // 114 H
    {1800, 1800, u"", u"sqmousemove", 3, false, kDefaultMacroColor}, // 115 H
    {1167, 1167, u"", u"kestrawl", 3, true, kDefaultMacroColor}, // 116 H
    {1737, 1737, u"-text", u"formnum", 7, true, 0xD8F0F5}, // 117 
    {1744, 1744, u"-text", u"formslider", 7, true, 0xD8F0F5}, // 118 
    {1315, 1315, u"-items", u"formgroup", 7, true, 0xD8F0F5}, // 119 
    {1319, 1319, u"-items", u"formcheckcombo", 7, true, 0xD8F0F5}, // 120 
    {2267, 2267, u"-text", u"checktext", 1, false, 0xDBD8F5}, // 121 H
    {1800, 1800, u"-domain", u"dban", 1, false, kDefaultMacroColor}, // 122 H
    {1800, 1800, u"", u"flushclipboardcache", 6, false, kDefaultMacroColor}, // 123 
    {1800, 1800, u"-", u"sound", 3, false, kDefaultMacroColor}, // 124 H
    {1688, 1688, u"", u"content", 6, false, kDefaultMacroColor}, // 125 
    {1689, 1689, u"-search", u"getxlscol", 1, true, 0xDFF5D8}, // 126 H
    {1780, 1780, u"-search", u"getxlsrow", 1, true, 0xDFF5D8}, // 127 H
    {1781, 1781, u"-file", u"extractxlscol", 1, true, 0xDFF5D8}, // 128 H
    {1782, 1782, u"-file", u"extractxlsrow", 1, true, 0xDFF5D8}, // 129 H
    {1336, 1336, u"-file", u"xls", 1, true, 0xDFF5D8}, // 130 H
    {1337, 1337, u"-file", u"csv", 1, true, 0xDFF5D8}, // 131 H
    {2040, 2040, u"-content", u"set", 1, true, 0xDBD8F5}, // 132 H
    {1167, 1167, u"", u"sequorix", 3, true, kDefaultMacroColor}, // 133 H
    {3590, 3590, u"-text", u"forminput", 7, true, 0xD8F0F5}, // 134 
    {3604, 3604, u"+", u"headfootfilled", 1, true, 0xF3F5D8}, // 135 H
    {3605, 3605, u"+", u"textempty", 1, true, 0xF3F5D8}, // 136 H
    {1795, 1795, u"-text", u"deepl", 1, false, kDefaultMacroColor}, // 137 H
    {2082, 2082, u"-query", u"sql", 1, true, 0xDFF5D8}, // 138 H
    {2088, 2088, u"-", u"autocase", 6, true, 0xF5D8ED}, // 139 
    {2115, 2115, u"-date1", u"datecalc", 1, true, 0xF5D8D8}, // 140 H
    {1190, 1190, u"-text", u"regexcount", 1, false, kDefaultMacroColor}, // 141 H
    {1190, 1190, u"-", u"urlencode", 1, false, kDefaultMacroColor}, // 142 H
    {1190, 1190, u"-", u"urldecode", 1, false, kDefaultMacroColor}, // 143 H
    {1128, 1128, u"-id", u"embed", 7, false, 0xD8F0F5}, // 144 
    {1091, 1091, u"-", u"mtgenderswitch", 1, true, 0xDBD8F5}, // 145 H
    {1102, 1102, u"", u"numlist", 3, true, 0xF3F5D8}, // 146 
    {1103, 1103, u"-input", u"openai", 1, true, 0xF3F5D8}, // 147 H
    {2129, 2129, u"-time1", u"timecalc", 1, true, 0xF5D8D8}, // 148 H
    {2140, 2140, u"-", u"setlevel", 6, true, kDefaultMacroColor}, // 149 
};
// clang-format on

std::array<MacroDataRec, kMacroCount> BuildTable()
{
    std::array<MacroDataRec, kMacroCount> t;
    for (int i = 0; i < kMacroCount; ++i) {
        const TRowInit &r = kRows[i];
        t[size_t(i)] = MacroDataRec{r.Name,
                                    r.Description,
                                    QString::fromUtf16(r.DefParam),
                                    QString::fromUtf16(r.MacroWideString),
                                    TQozMacroType(r.MacroType),
                                    nullptr,
                                    r.Visible,
                                    r.Color};
    }
    auto set = [&t](int row, TMacroProc p) { t[size_t(row)].MacroProc = p; };
    set(0, HandleInputMacro);
    set(2, HandleAscMacro);
    set(3, HandleRndMacro);
    set(4, HandleCalcMacro);
    set(7, HandleClipboardMacro);
    set(8, HandleInsertClipboardMacro);
    set(9, HandleSetClipboardMacro);
    set(11, HandleDateTimeMacro);
    set(12, HandleDateMacro);
    set(13, HandleTimeMacro);
    set(14, HandleCalendarMacro);
    set(18, HandleRunMacro);
    set(19, HandleOpenMacro);
    set(20, HandleOpenFolderMacro);
    set(21, HandleUrlMacro);
    set(22, HandleEnvMacro);
    set(23, HandleFocusMacro);
    set(24, HandleSleepMacro);
    set(25, HandleLoopMacro);
    set(29, HandleLengthMacro);
    set(30, HandleSubstrMacro);
    set(31, HandleTrimMacro);
    set(32, HandleTrimLeftMacro);
    set(33, HandleTrimRightMacro);
    set(34, HandleReplaceMacro);
    set(35, HandlePosMacro);
    set(36, HandleLowerCaseMacro);
    set(37, HandleUpperCaseMacro);
    set(38, HandleLowerCaseFirstMacro);
    set(39, HandleUpperCaseFirstMacro);
    set(60, HandleMouseXMacro);
    set(61, HandleMouseYMacro);
    set(62, HandleQozVersionMacro);
    set(63, HandleOsMacro);
    set(66, HandleOutputAllMacro);
    set(67, HandleDecStrMacro);
    set(68, HandleLastCharsMacro);
    set(69, HandleRegexGetMacro);
    set(70, HandleRegexPosMacro);
    set(71, HandleRegexRepMacro);
    set(83, HandleWaitForMacro);
    set(84, HandleDdeMacro);
    set(85, HandleDdeMacroMacro);
    set(86, HandleDdeSetMacro);
    set(87, HandleLowerCaseWordMacro);
    set(101, HandleSayMacro);
    set(88, HandleUpperCaseWordMacro);
    set(104, HandleCheckMacro);
    set(105, HandleRandomTextMacro);
    set(106, HandleLastPosMacro);
    set(107, HandleGetFocusMacro);
    set(108, HandleGetWindowTitleMacro);
    set(109, HandleSetTempMacro);
    set(110, HandleGetTempMacro);
    set(114, HandleSleepMacro);
    set(116, HandleRecorderMacro);
    set(121, HandleCheckMacro);
    set(124, HandleSoundMacro);
    set(133, HandleRecorderMacro);
    set(122, HandleDbanMacro);
    set(135, HandleHeadFootFilledMacro);
    set(136, HandleTextEmptyMacro);
    set(140, HandleDateCalcMacro);
    set(141, HandleRegexCountMacro);
    set(142, HandleUrlEncodeMacro);
    set(143, HandleUrlDecodeMacro);
    set(148, HandleTimeCalcMacro);
    return t;
}

std::array<MacroDataRec, kMacroCount> &Table()
{
    static std::array<MacroDataRec, kMacroCount> t = BuildTable();
    return t;
}

QStringList BuildKeyNames()
{
    QStringList k = {u"ctrl"_qs, u"alt"_qs,  u"shift"_qs, u"bksp"_qs,  u"tab"_qs,
                     u"break"_qs, u"del"_qs, u"left"_qs,  u"right"_qs, u"up"_qs,
                     u"down"_qs, u"enter"_qs, u"esc"_qs,  u"standby"_qs};
    for (int i = 0; i <= 9; ++i)
        k << QStringLiteral("numpad%1").arg(i);
    k << u"multiply"_qs << u"add"_qs << u"separator"_qs << u"subtract"_qs << u"decimal"_qs
      << u"divide"_qs;
    for (int i = 1; i <= 16; ++i)
        k << QStringLiteral("f%1").arg(i);
    k << u"ins"_qs << u"home"_qs << u"end"_qs << u"pgdn"_qs << u"pgup"_qs << u"prtsc"_qs
      << u"scrolllock"_qs << u"numlock"_qs << u"capslock"_qs << u"lwin"_qs << u"rwin"_qs
      << u"space"_qs << u"back"_qs << u"forward"_qs << u"refresh"_qs << u"browserstop"_qs
      << u"search"_qs << u"favorites"_qs << u"browserhome"_qs << u"mute"_qs << u"voldown"_qs
      << u"volup"_qs << u"next"_qs << u"prev"_qs << u"stop"_qs << u"playpause"_qs << u"mail"_qs
      << u"mediaselect"_qs << u"app1"_qs << u"app2"_qs << u"apps"_qs << u"none"_qs
      << u"sqchars"_qs;
    return k;
}

// Rows by their lower-case names; key names as a set.
struct TNameIndex {
    QHash<QString, int> Rows;
    QSet<QString> Keys;
    QSet<QString> MouseButtons;
};

const TNameIndex &NameIndex()
{
    static const TNameIndex idx = [] {
        TNameIndex r;
        const auto &t = Table();
        for (int i = 0; i < kMacroCount; ++i)
            if (!t[size_t(i)].MacroWideString.isEmpty() &&
                !r.Rows.contains(t[size_t(i)].MacroWideString))
                r.Rows.insert(t[size_t(i)].MacroWideString, i);
        for (const QString &k : MacroKeyNames())
            r.Keys.insert(k);
        for (const QString &k : MacroMouseButtonNames())
            r.MouseButtons.insert(k);
        return r;
    }();
    return idx;
}

bool InList(QStringView name, std::initializer_list<QStringView> list)
{
    for (QStringView s : list)
        if (name.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

const MacroDataRec &MacroRow(int Row)
{
    return Table()[size_t(Row)];
}

void SetMacroProc(int Row, TMacroProc Proc)
{
    if (Row >= 0 && Row < kMacroCount)
        Table()[size_t(Row)].MacroProc = Proc;
}

const QStringList &MacroKeyNames()
{
    static const QStringList k = BuildKeyNames();
    return k;
}

const QStringList &MacroMouseButtonNames()
{
    static const QStringList k = {u"leftmousebutton"_qs, u"middlemousebutton"_qs,
                                  u"rightmousebutton"_qs};
    return k;
}

const QStringList &PhraseRefOptions()
{
    static const QStringList k = {u"-id "_qs,          u"-phrasesfolderid "_qs,
                                  u"-templatesfolderid "_qs, u"-defaulttemplateid "_qs,
                                  u"-folderid "_qs,    u"-sourceid "_qs,
                                  u"-yesid "_qs,       u"-noid "_qs,
                                  u"-okid "_qs,        u"-cancelid "_qs};
    return k;
}

int MacroIndexOf(QStringView Name)
{
    if (Name.isEmpty())
        return -1;
    const QString n = Name.toString().toLower();
    if (n == u"email")
        return 6;
    const TNameIndex &idx = NameIndex();
    const auto it = idx.Rows.constFind(n);
    if (it != idx.Rows.constEnd())
        return it.value();
    if (idx.Keys.contains(n))
        return 40;
    return -1;
}

QString MacroNameOf(QStringView Body)
{
    const qsizetype b = Body.indexOf(u' ');
    return (b < 0 ? Body : Body.left(b)).toString().toLower();
}

TQozMacroType MacroKindOf(QStringView Body)
{
    const QString n = MacroNameOf(Body);
    if (n.isEmpty())
        return 0;
    const auto &t = Table();
    const TNameIndex &idx = NameIndex();
    const auto it = idx.Rows.constFind(n);
    if (it != idx.Rows.constEnd())
        return t[size_t(it.value())].MacroType;
    if (idx.Keys.contains(n) || idx.MouseButtons.contains(n))
        return 4;
    if (n == u"email")
        return t[6].MacroType;
    if (n == u"phrase" || n == u"var")
        return t[10].MacroType;
    return 0;
}

QString MacroParamsOf(QStringView Body)
{
    if (MacroIndexOf(MacroNameOf(Body)) == 40)
        return Body.toString();
    const qsizetype b = Body.indexOf(u' ');
    return b < 0 ? QString() : Body.mid(b + 1).toString();
}

int MacroCaptionIdOf(int Row)
{
    if (Row < 0 || Row >= kMacroCount)
        return -1;
    return Table()[size_t(Row)].Name;
}

TColor MacroColorOf(QStringView Name)
{
    const int row = MacroIndexOf(Name);
    const TColor c = row < 0 ? kDefaultMacroColor : Table()[size_t(row)].Color;
    if (MacroDarkStyleHook && MacroDarkStyleHook())
        return MidToneColor(c);
    return c;
}

TColor VariableMacroColor(const QString &VariableName)
{
    QString name;
    if (VariableSingleMacroHook && VariableSingleMacroHook(VariableName, name))
        return MacroColorOf(name);
    return kDefaultMacroColor;
}

MacroDataRec CopyMacroRecord(int Row)
{
    return Table()[size_t(qBound(0, Row, kMacroCount - 1))];
}

QString BuildMacroText(int Row, const QString &Params, const QString &VariableName)
{
    QString s = u"{#"_qs + Table()[size_t(Row)].MacroWideString + u' ' + Params;
    if (!VariableName.isEmpty())
        s += u" -variablename "_qs +
             (PrepareVariableNameHook ? PrepareVariableNameHook(VariableName) : VariableName);
    return s + u'}';
}

bool IsPhraseRefMacroName(QStringView Name)
{
    return InList(Name, {u"insert", u"msgbox", u"embed", u"docgen", u"formphrasecombo",
                         u"setphrase"});
}

bool IsInteractiveMacroName(QStringView Name)
{
    return InList(Name, {u"input", u"calendar", u"opendlg", u"savedlg", u"docgen", u"balloon"});
}

bool IsFocusChangingMacroName(QStringView Name)
{
    return InList(Name, {u"focus", u"run", u"open", u"openfolder", u"url", u"mail",
                         u"pastefile"});
}

bool IsTargetActionMacro(QStringView Name)
{
    const TQozMacroType k = MacroKindOf(Name);
    return k == 2 || k == 3 || k == 4 || IsInteractiveMacroName(Name) ||
           Name.compare(u"pastefile", Qt::CaseInsensitive) == 0;
}

bool IsStaticMacro(int Row)
{
    if (Row < 0 || Row >= kMacroCount)
        return true;
    if (Row == 139 || Row == 144)
        return true;
    // Rows that ask the user, reach outside the program or change state
    // outside the text are never evaluated in a preview. Beside the dialog,
    // web and table rows this covers the file pastes, the directory query,
    // the DDE conversation, the clipboard restore and the variable writer.
    static const int kNotStatic[] = {0,   5,   8,   9,   14,  15,  27,  28,  66,  72,
                                     80,  81,  82,  84,  93,  95,  97,  98,  102, 103,
                                     122, 126, 127, 128, 129, 130, 131, 132, 137, 138,
                                     147};
    for (int r : kNotStatic)
        if (r == Row)
            return false;
    const TQozMacroType k = Table()[size_t(Row)].MacroType;
    return k == 1 || k == 2 || k == 5;
}

bool IsInlineTextMacro(int Row)
{
    if (Row < 0 || Row >= kMacroCount)
        return false;
    switch (Table()[size_t(Row)].MacroType) {
    case 2:
        return true;
    case 1:
        return Row != 93;
    case 6:
        return Row == 139;
    case 7:
        return Row == 41 || Row == 42;
    default:
        return false;
    }
}

} // namespace bvx
