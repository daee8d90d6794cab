#pragma once
// The line the status bar shows about the focused item, the readable
// duration of the statistics line, the zoom label and the ranking of the
// status-bar notices.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace bvx
{

// "1 day, 1 hour", "1 hour, 1 minute"; minutes only without days unless
// MinutesWithDays, seconds never; less than a minute gives an empty text.
QString FormatDuration(qint64 Seconds, bool MinutesWithDays = false);

// Whether a notice request of Mode replaces the notice Current shown: 0
// always clears; a progress notice (1) is never replaced by another; else a
// lower mode never replaces a higher one, except the undo notices 16..18.
bool StatusHintModeReplaces(int Current, int Mode);

// T with its "%d"/"%s" placeholders filled by Args in order.
QString FillPlaceholders(QString T, std::initializer_list<QString> Args);

// The language a spelling dictionary ("en_US", "de_DE_frami") is for, in
// English ("English (United States)"); empty when no locale matches.
QString DictionaryLanguageName(const QString &Dict);

// The dictionary of Dicts a user starts with, by index: for the first of
// Languages ("de-AT", "de_AT", "de") that has one, the dictionary of its
// territory, else that of the language's main territory, else any of the
// language; without one for any of them English the same way; else 0.
// -1 for no dictionaries.
int DefaultDictionaryIndex(const QStringList &Dicts, const QStringList &Languages);
// The locale name ("en", "de") of a language of the language data by its
// primary language number (9 English, 7 German); empty for one not known.
QString LanguageLocaleOfId(int Id);
// The languages a user's first dictionary is chosen by: the interface
// language first, then the system's.
QStringList SpellingLanguages();

// "1 item", "3 items": the count of the phrase list's rows.
QString ItemCountText(int Count);

// The editor's counts of characters and words: "Characters: 40   Words: 5",
// with a selection "Characters: 3/40   Words: 1/5" (Selected... -1: none).
QString TextCountsText(int Chars, int Words, int SelectedChars = -1, int SelectedWords = -1);

// A sum of money in Locale's currency without decimals; empty when neither
// Locale nor the system's settings name a currency.
QString MoneySavedText(double Amount, const QLocale &Locale);

// The zoom slider's label: position 0 is "100 %".
QString ZoomLabelText(int Position);

struct TStatusTextInput {
    QString StatusString;        // set by a running operation: wins over everything
    bool HasItem = false;
    bool ItemIsFile = false;
    bool PhrasesFocused = false; // the phrase list has the focus
    int TopCount = 0;            // rows of the active tree's top level
    bool ParentRowShown = false; // the ".." row of the phrase list
    int SelCount = 0;
    std::optional<QString> StateText; // replaces the count text when set (empty too)
    QString HtmlPath;            // the item's path with links
    bool DataClicked = false;
    int TotalPhrases = 0;
    qint64 TotalTimeSaved = 0;   // seconds
    double TotalMoneySaved = 0;
    QString MoneyText;           // the money saved, formatted
};
struct TStatusTextResult {
    QString Text;
    int Mode = 0; // 0 item texts, 1 the statistics line
};
TStatusTextResult StatusText(const TStatusTextInput &In);

// The program's caption: title and version, the portable mode, a beta build,
// debug mode, a master user and an update whose installation was started
// but has not replaced this version.
struct TAppCaptionInput {
    QString Title, Version;
    bool U3 = false, PortableApps = false, Portable = false;
    bool Beta = false, Debug = false, MasterUser = false;
    bool UpdatePending = false;
};
QString AppCaptionText(const TAppCaptionInput &In);

// What the status line says about the focused item's file and state, in the
// order the first matching row wins; none keeps the count text.
struct TItemStateInput {
    bool CacheLoaded = false; // the file shows its offline copy
    int BlockReason = 0;
    bool SQLFile = false;        // a database phrase file
    int DriverType = 2;          // of a database file: 0 Firebird, 1 MS SQL, 2 SQLite, 3 MySQL
    QString ShortFile;           // the file's location, shortened and escaped
    QString TroubleshootUrl;     // the database troubleshooting page
    bool NetworkNoWrite = false; // a network file without write right
    bool Busy = false;           // held by another user
    QString BusyUser;            // escaped
    bool ReadOnly = false;
    bool Web = false;          // a file read from a web address
    bool FailedToLock = false; // the item could not be locked for editing
    bool Removed = false;      // ...because it is gone from its database
    QString Editor, EditDate;  // who edits it since when (escaped)
    bool CannotChange = false;
    bool TrashOrTemplate = false;
    bool InactiveFolder = false;
    bool HiddenFolder = false; // a folder not shown in pop-ups
    QString Description;       // the item's description, escaped
    bool PhraseFile = false;   // the item is a phrase file (not a special one)
    bool SyncFailed = false;   // its last synchronisation failed
    bool SQLite = false;
    QString FileTypeText; // the kind of a file that is no SQLite database
    QString CurrentPath;  // escaped
    QString DateText;     // last synchronised or modified, as shown
};
std::optional<QString> ItemStateText(const TItemStateInput &In);

// The display name of a database driver type.
QString SqlDriverName(int DriverType);

// The text of a blocked SQL database file: the connection, and for the
// server kind that has a troubleshooting page its link.
QString SqlBlockedText(const QString &DriverName, int DriverType, const QString &ShortFile,
                       const QString &TroubleshootUrl);

// The program's state line: its caption, "\r" and the first reason that
// applies, in this order; empty while the line is off.
struct TStatusLineInput {
    bool LineOff = false;
    QString Caption;               // the caption with its update note
    QString StatusString;          // set by a running operation
    bool Starting = false;         // the window is not ready yet
    bool Closing = false;          // the program is ending
    bool Loading = false;
    QString LoadingFile;           // the file being read, when known
    bool Saving = false;
    bool ReadingSharedConfig = false, WritingSharedConfig = false;
    int ConnectCount = 0, NetworkCount = 0;
    bool Disabled = false;
    bool SettingsPending = false;  // settings not applied yet, or being refreshed
    int ConnectionState = 0;       // 2 blocked, 3 not connected
    QString DownloadName;          // an update download running (its file)
    bool Downloading = false;
    bool AnyFileBlocked = false;
    QStringList BusyUsers;
    QList<int> BlockReasons;       // of the open phrase files
    bool Paused = false;           // the ready line is not shown
    QString CurrentFile;
    bool Pasting = false;
    QString PastingDescription;
    bool DoStatistics = false;
    qint64 SecondsSaved = 0;
};
QString StatusLineText(const TStatusLineInput &In);

} // namespace bvx
