#pragma once
// The entry lists of a word processor, read from its files: AutoCorrect
// replacements from an AutoCorrect list (acor_<language>.dat, a zip holding
// DocumentList.xml) and AutoText entries from the glossary part of a
// template (.dotx/.dotm). Each entry goes to a handler; a handler answering
// true stops the reading. The files come from outside: members over 256 MiB
// or 200 times their packed size and XML nested deeper than 256 levels are
// refused, document type declarations are not read.
#include <QString>

#include <functional>

namespace bvx
{

// Name, value; true stops.
using TWordEntryProc = std::function<bool(const QString &Name, const QString &Value)>;

// The AutoCorrect list to read: FileName when it names a file; else the
// user's list for Language (for example "en-US"), else the system's; also
// tried with the language's first part alone. Empty when none is found.
QString AutoCorrectListFile(const QString &FileName, const QString &Language);

// The entries of an AutoCorrect list: name is the short text, value the
// replacement; an entry that is not text only has the value "*". False with
// Error when the file cannot be read; entries handed out before stay given.
bool ReadAutoCorrectEntries(const QString &FileName, const TWordEntryProc &OnEntry, QString &Error);

// The AutoText entries of a template's glossary part: the entry's name and
// the text of its body, paragraphs separated by CR. Entries whose text is
// "*" or shorter than 5 characters are not handed out.
bool ReadAutoTextEntries(const QString &TemplateFile, const TWordEntryProc &OnEntry, QString &Error);


} // namespace bvx
