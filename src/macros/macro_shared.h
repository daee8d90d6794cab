#pragma once
// Small routines shared by handlers, the output and the main window:
// regular-expression matching with a subject limit, line breaks, the font
// setting text, the mail security class, the store-app host test.

#include "foundation/system_processes.h"
#include "foundation/text_chars.h" // NormalizeLineBreaks

#include <QFont>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace bvx
{

// Subjects are cut to this many characters before they are searched.
constexpr int kRegexSubjectLimit = 48851;

// Multi-line expression after StripControlChars.
QRegularExpression MakeMacroRegex(const QString &Expression);

QString RegexFirstMatchText(const QRegularExpression &Regex, const QString &Subject);
QString RegexFirstMatchSpan(const QRegularExpression &Regex, const QString &Subject, int &Offset,
                            int &Length);
int RegexFirstMatchOffset(const QRegularExpression &Regex, const QString &Subject);

QString JoinNonEmpty(const QStringList &Texts, const QString &Separator);
QString FontToString(const QFont &Font);
void SetFontFromString(QFont &Font, const QString &Text);
int MailSecurityKind(const QString &MessageClass);
bool IsApplicationFrameHost(TWindowHandle Window);

} // namespace bvx
