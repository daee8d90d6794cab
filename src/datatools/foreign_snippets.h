#pragma once
// Snippet files of other text-expansion programs and the conversion of
// their placeholder and key syntax into this program's macros. The
// converters are text in, text out; the readers of main_data_tools.h read a
// whole file first and only then make its phrases, so a damaged file leaves
// the receiving folder as it was.
#include "foundation/hotkey_codes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace bvx
{

class TQozData;

// ---- XML snippet files with folders ("f") and snippets ("a")
// The macro text of a snippet's expansion.
QString ConvertBreevyMacros(const QString &Text);
// A key name as a macro: a character gives itself in lower case (IsChar
// true), a shifted key its character, a key name or alias "{#NAME", with
// CloseBrace followed by "}". Empty when the name is no key.
void KeyNameToMacro(const QString &Name, bool CloseBrace, bool &IsChar, QString &Result);
// "1s500ms" as milliseconds ("1500"); numbers without a unit count nothing.
QString DurationToMilliseconds(QStringView Text);
// Blank-separated virtual-key numbers as a hotkey code (0: none).
TExShortcut KeyCodesToHotkey(const QString &Text);
// The boundary modes and auto paste of an expansion-mode number.
void ApplyBreevyExpandMode(TQozData *Node, const QString &Mode);

// ---- Binary phrase files with a 212-byte header
struct TSpfRecord {
    quint32 Shortcut = 0; // key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000
    QString Abbreviation, Description, Content;
};
// The records of a whole file; false (and Error) when the file is too short
// for its header or a length runs past its end.
bool ReadSpfRecords(const QByteArray &Bytes, std::vector<TSpfRecord> &Records, QString &Error);
// Each "{@...}" command as a macro.
QString ConvertSpfMacros(const QString &Text);
QString ConvertSpfCommand(const QString &Inner);
// A shortcut text ("Ctrl+A", "F5") as a key macro.
QString SpfKeyToMacro(const QString &Shortcut);

// ---- Text exports with "<ITEM NAME>" items
struct TShortKeysItem {
    QString Name, Placeholder;
    QStringList Lines;
    std::vector<std::pair<QString, QString>> Variants;
};
std::vector<TShortKeysItem> ParseShortKeysText(const QString &Text);
QString ConvertShortKeysMacros(const QString &Text);

// ---- Line files of expansions and abbreviations
struct TTexterEntry {
    QString Abbreviation, Text;
};
std::vector<TTexterEntry> ParseTexterText(const QString &Text);
QString ConvertTexterScript(const QString &Script);

// ---- Glossary lines
struct TGlossaryEntry {
    QString Abbreviation, Text;
};
std::vector<TGlossaryEntry> ParseGlossaryText(const QString &Text);
// The autotexts of a glossary entry: the text's first six characters,
// after the abbreviation when that has more than one character.
QStringList GlossaryAutotexts(const TGlossaryEntry &Entry);

// ---- Fill-in snippet texts ("%fill:name%", "%key:tab%", "%Y", "%|")
// The placeholders and date codes of such a text as this program's macros;
// line feeds become CR LF. A placeholder without its closing "%" stays.
QString ConvertFillInSnippet(const QString &Text);

// A description made from a text: its first 64 characters without control
// characters, trimmed.
QString DescriptionFromText(const QString &Text);
// Text of a file in the system code page unless a byte-order mark says
// otherwise.
QString DecodeSnippetText(const QByteArray &Bytes);

} // namespace bvx
