#pragma once
// The mail data file "mailconfig.dat": the salutations, word lists, company
// patterns and first names with which the mail macros turn a mail's data
// into a salutation. Loaded once at start-up, read by the macros; all of it
// on the main thread.

#include <QString>
#include <QStringList>

#include <vector>

namespace bvx
{

// The longest value kept of a phrase or a company pattern, and of a
// language identifier.
constexpr qsizetype kMailConfigValueChars = 128;
constexpr qsizetype kMailConfigLanguageChars = 8;

struct TMailSalutation {
    int Register = 0; // 0 informal, 1 formal
    bool IsRegEx = false;
    QString Language;
    QString Value;
};

struct TLangWordsEntry {
    QString Language;
    QStringList List;
};

struct TCompanyPattern {
    bool IsRegEx = false;
    QString Value;
};

struct TMailConfigData {
    std::vector<TMailSalutation> Salutations; // in document order
    std::vector<TLangWordsEntry> LangWords;
    QStringList Exclusions; // in document order
    std::vector<TCompanyPattern> Companies;
    QStringList FemaleNames, MaleNames; // sorted, case ignored
};

// The lists loaded last.
const TMailConfigData &MailConfig();
// Empties every list (also at program end).
void ClearMailConfig();
// Rises each time the lists are emptied or loaded: a reader that keeps
// something made from the lists makes it again when this changed.
quint64 MailConfigGeneration();

// The archive's password: a setting whose default every installation shares.
QString DefaultMailConfigPassword();
void SetMailConfigPassword(const QString &Password); // empty: the default
QString MailConfigPassword();

// Empties the lists, then loads ArchiveFile. Throws EQozFileError (missing
// or damaged file), EQozPassError (wrong password) or EQozXMLError
// (malformed document); what was loaded before the failure stays.
void LoadMailConfig(const QString &ArchiveFile);
// The same over the document's text.
void LoadMailConfigXml(const QByteArray &Xml);

// The first Folder holding "mailconfig.dat", as a path; empty when none does.
QString FindMailConfigFile(const QStringList &Folders);

} // namespace bvx
