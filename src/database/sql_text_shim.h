#pragma once
// The few SQL text helpers the data module needs until the shared ones are
// available; same behaviour, private names.

#include <QString>

namespace bvx::dbshim {

// S cut to MaxLen characters, "'" doubled (and "\" doubled for MySQL).
QString SQLQuote(const QString &s, int maxLen, bool mysql);
// Host before the first ":" when it stands at position 3 or later.
QString ExtractSQLHost(QString &path);
// File name without folder and extension; the name itself when that is empty.
QString ExtractFileBaseName(const QString &name);

} // namespace bvx::dbshim
