#pragma once
// Shortening texts for display and the simple title wildcards.

#include <QString>
#include <QStringView>

namespace bvx
{

// S cut to MaxLen characters with "…" in the middle, the cuts placed at break
// characters where the minimum lengths allow. Throws EArgumentError
// ("Wrong minimum values!") when MinLeft + MinRight leave no room.
QString ShortenText(QStringView S, int MaxLen, int MinLeft, int MinRight, QStringView BreakChars);
// The first MaxLen characters and "…" when S is longer.
QString TruncateText(QStringView S, int MaxLen);
// "*" any non-empty text, "*x*" contains, "*x" ends with, "x*" starts with,
// else equal; ignoring case and surrounding blanks.
bool MatchesWildcard(QStringView Pattern, QStringView S);

} // namespace bvx
