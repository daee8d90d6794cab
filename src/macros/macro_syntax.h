#pragma once
// Macro text syntax: "{#name params}" macros, "{{name}}" variables and their
// escapes ("\\\{#", "\\\}" with three backslashes, "\{{", "\}}", "\(*",
// "\*)" with one, "~pipe~" for a bar in a value). Positions are 1-based.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace bvx
{

bool MatchUnescapedAt(QStringView Token, QStringView Text, int p, QStringView Escape);
bool IsMacroStartAt(QStringView Text, int p);
bool IsMacroEndAt(QStringView Text, int p);
bool IsVariableStartAt(QStringView Text, int p);
bool IsVariableEndAt(QStringView Text, int p);

int FindNextMacroStart(QStringView Text, int From, bool &IsVariable);
int FindMacroEnd(QStringView Text, int From, bool IsVariable);
int FindMacroClose(QStringView Text, int From, int &Depth);
bool IsInsideMacroAt(QStringView Text, int p, QStringView OpenToken, QStringView CloseToken);
bool HasNoMacros(QStringView Text);
bool IsBalancedMacroText(QStringView Text);

bool PrevTopLevelPos(QStringView Text, int &p);
bool NextTopLevelPos(QStringView Text, int &p);
QStringList SplitTopLevel(QStringView Text, QChar Delimiter, bool KeepEmpty);
// Parts come out last part first.
int SplitTopLevelAny(QStringView Text, QStringView Delimiters, bool KeepEmpty, QStringList &Parts);

void UnescapeMacroText(QString &Text, bool KeepMacroEscapes);
QString UnescapeMacroTextAll(const QString &Text);
void EscapeMacroText(QString &Text);
int EscapeLiteralRange(int From, int To, QString &Text);
QString EscapeStrayBraces(const QString &Text);
QString StripControlChars(QStringView Text);
void WrapMacros(QString &Text, const QString &Marker);
using TLiteralCallback = std::function<QString(const QString &Text, int Start, int Count)>;
QString MapTextOutsideMacros(const QString &Occurrence, const TLiteralCallback &Callback);

} // namespace bvx
