#pragma once
// Web and mail address texts, and the connection-path text of shared
// databases: ["flag" "kind" "|"] ["host" ":"] "database".

#include <QString>
#include <QStringView>

namespace bvx
{

// S with "http://" in front unless it starts with http://, https:// or ftp://.
QString EnsureURLScheme(QStringView S);
bool IsWebAddress(QStringView S);
// The text after the first "@" / "|" (all of S without one).
QString StrAfterAt(QStringView S);
QString StrAfterBar(QStringView S);

// Splits off the "flag kind|" prefix: Flag is off for "0"; Num the kind
// (0 when not a number). Without a prefix Num is 0 and Flag untouched.
void ParseFlagIntPrefix(QStringView S, QString &Rest, int &Num, bool &Flag);
// Splits off "host:" (a colon at position 3 or later, so never a drive letter).
void TakeHostPart(QString &S, QString &Host);
// Same kind, host and database; SQL Server databases compared by base name.
bool SameConnectionPath(QStringView A, QStringView B);

// Patterns of a mail address, a web address, a file path and a folder path
// (drive letter or UNC), in the regular-expression syntax of the text macros.
enum TAddressPattern : int { apMail = 0, apWeb = 1, apFilePath = 2, apFolderPath = 3 };
QString AddressPattern(int Kind);

} // namespace bvx
