#pragma once
// Splitting a macro occurrence into name, parameters and the two options
// every macro may carry (" -variablename ", " -embeddata "), finding and
// removing single options, and the fixed option parsers.

#include "macros/macro_table.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace bvx
{

// Where the value of an option that starts at From (1-based) ends: the
// position of the blank of the next blank-minus-letter sequence, or one past
// the text; with AtMacroEnd also an unescaped "}".
int OptionValueEnd(QStringView Text, int From, bool AtMacroEnd);

void SplitMacroBody(const QString &Body, QString &VariableName, QString &EmbedData, QString &Rest);
void ParseMacroOccurrence(const QString &Occurrence, QString &VariableName, QString &Name,
                          QString &Normalized, TQozMacroType &Kind, QString &Params);
void ParseMacroOccurrenceEx(const QString &Occurrence, QString &VariableName, QString &Name,
                            QString &Normalized, TQozMacroType &Kind, QString &EmbedData,
                            QString &Params);
QString StripMacroVariableName(const QString &Occurrence);
QString GetVariableNameOption(const QString &Occurrence);
QString ExtractVariableNameOption(QString &Text);
QString RemoveVariableNameOption(const QString &Text);
QString RemoveMacroOption(const QString &Text, const QString &Option);
void SplitMacroOptions(const QString &Text, const QStringList &OptionNames, bool FlagMode,
                       QStringList &Values);
QHash<QString, QString> ParseMacroOptions(const QString &Text, const QStringList &OptionNames,
                                          const QString &DefaultKey);

std::array<QString, 3> ParseSetVarParams(const QString &Params);
std::array<QString, 6> ParseInsertParams(const QString &Params);
std::array<QString, 6> ParseSetPhraseParams(const QString &Params);
std::array<QString, 4> ParseSetParams(const QString &Params);
void ParseExplodeParams(const QString &Params, QStringList &Parts, QString &Folder);

// The option scan of the text-function handlers: walks Params from its end,
// comparing each of Names case-insensitively. A hit's value runs to the
// current end of the text (after the name's trailing blank, or after one
// separating character when the name has none); the text is cut before the
// hit together with a blank in front of it. A repeated option keeps its
// leftmost value. Returns the main text left before the leftmost option.
struct TMacroOptions {
    QHash<QString, QString> Values; // keyed by the name as given
    QString Main;
    bool Has(const QString &Name) const { return Values.contains(Name); }
    QString Value(const QString &Name) const { return Values.value(Name); }
};
TMacroOptions ScanMacroOptions(const QString &Params, const QStringList &Names);

// Installed by the phrase data layer: an occurrence with its embed data
// applied (the wrapped macro's parameters put in place).
extern std::function<QString(const QString &OccurrenceWithData)> ResolveEmbedParamsHook;

} // namespace bvx
