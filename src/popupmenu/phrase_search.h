#pragma once
// The one phrase search of the process: finds a text in chosen fields of the
// items below a node (description, autotext, tags, comments, phrase text or
// a hotkey), collecting every match for the find box or stepping from match
// to match forward and backward, counting and replacing.

#include "popupmenu/search_query.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QLineEdit;
class QTextEdit;
class QWidget;

namespace bvx
{

class TCustomQozData;
class TEventMonitor;
class TTriggersFrame;

// 0 none, 1 description, 2 autotext, 3 tags, 4 comments, 5 phrase text, 6 hotkey.
using TSearchType = int;
// Bit n stands for type n.
using TQozSearchTypes = quint8;
constexpr TQozSearchTypes SearchTypeBit(TSearchType T) { return TQozSearchTypes(1u << T); }

struct TSearchState
{
    QString SearchText;
    int SearchLen = 0;
    quint16 SearchKey = 0;
    TQozSearchTypes SearchTypes = 0;
    TCustomQozData *SearchRoot = nullptr;
    TCustomQozData *SearchStart = nullptr;
    bool CaseSensitive = false, WholeWords = false, RegExMode = false, ExactMatch = false,
         MustStart = false, Recurse = true;
    bool CollectAll = false, SelectedFolderOnly = false, AllowSQLPreload = false,
         IncludeClipboard = false;
    bool UseQuery = false;
    PSearchNode QueryRoot;
    TCustomQozData *CurrentData = nullptr;
    TSearchType CurrentType = 0;
    int TextPos = 1;
    int MatchPos = 0;
    QString MatchedText;
    // The field of the last match (kept when the step moved on to the next field).
    TSearchType MatchType = 0;
    bool LastForward = true;
    bool FreshStart = true;
    bool StopReplace = false;
    std::map<TCustomQozData *, bool> ResultSet;
    // The same items in the order they were found.
    std::vector<TCustomQozData *> ResultList;
    std::map<QString, bool> NoAccessIDs;
    // The control that shows the current match (description edit, formatted
    // editor or trigger list); ReplaceSearchMatch changes it.
    QPointer<QObject> MatchControl;
    QString HighlightText;
    QString CurrentSearchID;
    bool QueryLanguageEnabled = false;
    bool Initialised = true;
};

// The process's search.
TSearchState &SearchState();
// The trigger registry the collecting searches enumerate (installed at start-up).
void SetSearchTriggerRegistry(TEventMonitor *Monitor);
TEventMonitor *SearchTriggerRegistry();

bool StartSearch(const QString &Text, quint16 Key, TCustomQozData *Data,
                 TQozSearchTypes SearchTypes, bool IncludeClipboard, bool SelectedFolderOnly,
                 bool RegExMode, bool WholeWords, bool CaseSensitive, bool ExactMatch,
                 bool MustStart, bool Recurse, bool CollectAll, bool AllowSQLPreload);
bool FindFirstMatch(bool SkipUnchangeable);
bool FindNextMatch(bool SkipUnchangeable);
bool FindPrevMatch(bool SkipUnchangeable);
bool IsSameSearch(const QString &Text, quint16 Key, TQozSearchTypes SearchTypes,
                  bool IncludeClipboard, bool RegExMode, bool WholeWords, bool CaseSensitive,
                  bool ExactMatch, bool MustStart, bool Recurse, bool CollectAll);
int CountMatches(bool Continue);
int ReplaceAllMatches(const QString &AText, quint16 AKey, bool Continue);
// Shows the current match in the editor of CurrentData: the description
// edit, the formatted editor or the trigger list, by the field of the match
// (any may be null; none fitting leaves no match control). An editor that
// shows the item afresh (FreshStart) marks its hit with as many hits before it
// as the stored text has matches before the match; otherwise the next hit
// from its caret. ItemView: the view whose selected row shows an item that
// has no description edit (a folder); a description match is then marked by
// that row.
void ShowSearchMatch(QLineEdit *DescEdit, QTextEdit *RichEdit, TTriggersFrame *TriggersFrame,
                     QWidget *ItemView = nullptr);
// Replaces the match ShowSearchMatch showed with AText (or the hotkey AKey);
// a match marked by a row is replaced in the item itself.
void ReplaceSearchMatch(const QString &AText, quint16 AKey);
// The condition of the current search over FieldName, values bound.
void BuildSearchSQLFilter(const QString &FieldName, TSQLCondition &Filter);
// Data is freed or removed: a current match on it steps on.
void SkipRemovedMatch(TCustomQozData *Data);
// Whether the current match still lies below the search's start item; one
// moved out of it (into the trash, another folder) leaves no place to step on
// from, and the steps stop there.
bool CurrentMatchInSearch();
bool HasSearchResults();
void ResetSearch();
// Whether the text holds the search text at or after (before) TextPos.
bool MatchSearchText(const QString &Text, bool Backwards);

// Ends a whole word.
extern const QString WordDelimiters;

} // namespace bvx
