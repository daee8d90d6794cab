#pragma once
// Free routines of the data model shared with the rest of the program.

#include "phrasedata/services.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bvx {

class TCustomQozData;
class TCustomQozFolder;
class TCustomQozFile;
class TCustomQozPhrase;

// Lookup hooks the main window installs: (list, text) and (path, activeOnly).
using AutotextHook = std::function<void(std::vector<TCustomQozData *> &, const QString &)>;
using PathHook = std::function<TCustomQozData *(const QString &, bool)>;
AutotextHook &DataAutotextHook();
PathHook &DataPathHook();

// Hands each item of Folder to Fn, loading the folder's rows first: phrases
// and links, and with SubFolders each folder too, followed by its items.
void ForEachFolderItem(TCustomQozFolder *Folder, bool SubFolders,
                       const std::function<void(TCustomQozData *)> &Fn);

TCustomQozData *FindFirstDataByAutotext(const QString &text);
TCustomQozFolder *FindFolderByAutotext(const QString &text);
TCustomQozPhrase *FindPhraseByAutotext(const QString &text);
TCustomQozPhrase *FindPhraseByPath(const QString &path);
TCustomQozFolder *FindFolderByPath(const QString &path);
TCustomQozData *FindActiveDataByPath(const QString &path);

QString GenUniqueAutotext(TCustomQozData *node);
QString GenerateAutotext(const QString &text, const QString &existing, int firstN, int lastN,
                         int mode, int position, bool combine);

QString SubtractAppLists(const QString &a, const QString &b);
QString MergeAppLists(const QString &a, const QString &b);
bool SameAppLists(const QString &a, const QString &b);
// Whether App (with its window title) passes an allowed and a declined
// application list in their stored form; empty lists restrict nothing.
bool AppListsAllow(const QString &Allowed, const QString &Declined, const QString &App,
                   const QString &Title);
void DiffAppLists(const QString &a, const QString &b, QString &onlyInB, QString &onlyInA);

int CharsToAutoCharsMode(QString &chars, bool isLeft, int def);
// Display names of the Enter and Tab keys come from the keyboard-name table.
QString CharsDisplayText(const QString &chars, const QString &enterName = QStringLiteral("Enter"),
                         const QString &tabName = QStringLiteral("Tab"));
QStringList SetPipeDelimitedText(const QString &text);
QString ResolveEmbedParams(const QString &text, int offset);

// Menu column numbers (0-based; 255 not shown).
struct MenuColumnLayout {
    int description = 0;
    int autotext = 1;
    int hotkey = 2;
    int number = 3;
    int layout = -1; // last chosen layout
};
MenuColumnLayout &MenuColumns();
void SetMenuColumnLayout(int layout);
bool AutotextColumnShown();
bool HotkeyColumnShown();

QString ApplyTrimMode(const QString &text, int mode);
QString ChangeCase(const QString &text, bool upper, bool firstOnly);
QString DateTimeDisplayText(const QDateTime &dt);
void AppendLine(const QString &s, int &count, QString &text);
bool TypeInsteadOfPaste(const QString &text);
QString MapToProgramDrive(const QString &path);
QStringList ReadArchiveComment(const QString &fileName);
bool NeedFullContent(TCustomQozData *node);
// 0 valid, 1 too long, 2 bad syntax, 3 already in the file.
int CheckVariableName(const QString &name, TCustomQozFile *file);
// Name syntax of global variables, installed by the phrase files; the neutral
// answer accepts a name that is not empty and shorter than 33 characters.
std::function<bool(const QString &)> &GlobalVariableSyntax();

struct MergeDifference {
    int kind = 0; // 0 node, 1 global variable
    int type = 0; // 0..7
    TCustomQozData *item1 = nullptr;
    TCustomQozData *item2 = nullptr;
};
int CompareMergeDifferences(const MergeDifference &a, const MergeDifference &b);
int CompareNameAndDate(const QString &nameA, const QDateTime &dateA, const QString &nameB,
                       const QDateTime &dateB);

// Key and initialisation vector of the connection-settings cipher; settings
// with a fixed default, never logged.
QByteArray GetConnectionCipherKey();
QByteArray GetConnectionCipherIV();
void SetConnectionCipherKey(const QByteArray &key);
void SetConnectionCipherIV(const QByteArray &iv);

// Callbacks for the trigger registry's enumerations.
void AutotextEnumCallback(const TriggerSettings &t, TCustomQozData *node);
void HotkeyEnumCallback(const TriggerSettings &t, TCustomQozData *node);
bool DefaultsAssignAccepts(TCustomQozData *folder, TCustomQozData *node, bool recurse);

} // namespace bvx
