// The process's phrase search: options, the walk over the tree, the field
// tests, collecting, stepping, counting and replacing.
#include "popupmenu/phrase_search.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_list_frame.h"
#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace bvx
{

// Searches a tree of phrases field by field and replaces what it finds, with one process-wide
// state holding the options, the current item and the positions. StartSearch fills that state and
// either stops at the first match or collects every matching item. Stepping goes through
// StepMatch, which tries the remaining fields of the current item and then walks on to the next or
// previous one. The field tests end in MatchSearchText, which records where the hit lies, and
// showing, counting and replacing read those records. Text positions in the state are 1-based,
// while Qt's string calls get them less one.
const QString WordDelimiters = QString(QChar(0)) + QStringLiteral("\t\n\r \"'<{[(>}]).,?!:;|");

namespace
{

// CurrentType is the field to test next and MatchType the field of the last match; the two differ
// once a step has moved on. TextPos is where the search in that field resumes, with -1 for the end
// of the text in a backward search.
TSearchState gState;
// Not owned and may be null; collecting hotkeys then finds nothing and collecting autotexts is
// skipped.
TEventMonitor *gRegistry = nullptr;
// Rebuilt by StartSearch only in pattern mode, so outside that mode it may still hold an earlier
// pattern.
QRegularExpression gRegEx;

// Bit 6 takes over the whole search: both field steppers then offer field 6 alone, whatever other
// bits are set.
bool IsHotkeySearch() { return (gState.SearchTypes & SearchTypeBit(6)) != 0; }

// Returns the next enabled field after CurrentType, or 0 when the item has none left; the caller
// stores the result. With fields 1 and 5 enabled, 0 gives 1, 1 gives 5 and 5 gives 0, so setting
// CurrentType to 0 first asks for the first field.
TSearchType NextSearchField()
{
    TSearchState &s = gState;
    if (IsHotkeySearch())
        return s.CurrentType == 0 ? 6 : 0;
    for (int t = s.CurrentType + 1; t <= 5; ++t)
        if (s.SearchTypes & SearchTypeBit(t))
            return t;
    return 0;
}

TSearchType PrevSearchField()
{
    TSearchState &s = gState;
    if (IsHotkeySearch())
        return s.CurrentType == 0 ? 6 : 0;
    // From 0 the walk starts at the highest field. With fields 1 and 5 enabled, 0 becomes 6 and is
    // capped to 5, then 5 leads to 1 and 1 to 0. Unlike the forward version, this changes
    // CurrentType itself.
    s.CurrentType = s.CurrentType == 0 ? 6 : s.CurrentType - 1;
    for (int t = std::min(s.CurrentType, 5); t >= 1; --t)
        if (s.SearchTypes & SearchTypeBit(t))
            return t;
    return 0;
}

bool IsWordDelimiter(const QString &Text, int Index0)
{
    // Index0 is zero-based and must lie inside the text; WholeWordAt checks both ends before
    // asking.
    return WordDelimiters.contains(Text.at(Index0));
}

// The whole-word test of a hit of SearchLen characters at 1-based I.
bool WholeWordAt(const QString &Text, int I)
{
    const int len = gState.SearchLen;
    if (I > 1 && !IsWordDelimiter(Text, I - 2))
        return false;
    const int after = I - 1 + len;
    return after >= Text.size() || IsWordDelimiter(Text, after);
}

QString TagText(TQozPhrase *P)
{
    // The tags "a" and "b" become "#a\r#b\r", so one text search covers them all and the '\r'
    // keeps neighbouring tags apart.
    QString s;
    for (const QString &t : P->Tags())
        s += u'#' + t + u'\r';
    return s;
}

// Data outside SQL counts as loaded; an SQL item counts only once its extra data has been fetched.
bool ContentLoaded(TCustomQozData *D) { return !D->IsSQL() || D->ExtraDataLoaded(); }

// Tests one field of one item: 1 is the description, 2 the autotexts, 3 the tags, 4 the comment, 5
// the content and 6 the hotkey. Text hits leave their position in the shared state, where the
// replace code picks it up.
bool MatchSearchField(TCustomQozData *Data, TSearchType Field, bool Backwards)
{
    TSearchState &s = gState;
    TQozData *d = Data->AsData();
    if (!d)
        return false;
    switch (Field) {
    case 1:
        if (s.UseQuery)
            return MatchSearchQuery(s.QueryRoot.get(), Data->Description(), s.CaseSensitive,
                                    s.WholeWords);
        return MatchSearchText(Data->Description(), Backwards);
    case 2:
        // When collecting, autotexts come from the trigger registry and comments from a folder
        // query in StartSearch, so the walk must not test them again.
        if (s.CollectAll)
            return false;
        return d->HasAutotext(Backwards, [](const QString &T, bool B) { return MatchSearchText(T, B); });
    case 3: {
        auto *p = dynamic_cast<TQozPhrase *>(Data);
        if (!p)
            return false;
        // A lone star asks for items that have at least one tag.
        if (s.SearchText == QLatin1String("*"))
            return !p->Tags().isEmpty();
        return MatchSearchText(TagText(p), Backwards);
    }
    case 4: {
        auto *p = dynamic_cast<TQozPhrase *>(Data);
        return p && !s.CollectAll && p->HasCommentWithText(s.SearchText, s.CaseSensitive);
    }
    case 5: {
        // Collecting passes over content that has not been loaded yet.
        if (s.CollectAll && !ContentLoaded(Data))
            return false;
        if (auto *p = dynamic_cast<TQozPhrase *>(Data)) {
            const int mode = p->ViewMode();
            // Formatted phrases are searched in the plain text stored beside
            // their document.
            if (mode != -1 && mode != 0 && mode != 1 && mode != 4)
                return false;
            // Stepping and replacing work on the stored text; the text
            // addition of a folder is not part of it.
            const QString text = p->GetPlainText(s.CollectAll);
            if (s.UseQuery)
                return MatchSearchQuery(s.QueryRoot.get(), text, s.CaseSensitive, s.WholeWords);
            return MatchSearchText(text, Backwards);
        }
        if (auto *te = dynamic_cast<TTEData *>(Data)) {
            if (s.UseQuery)
                return MatchSearchQuery(s.QueryRoot.get(), te->AsText(), s.CaseSensitive,
                                        s.WholeWords);
            return MatchSearchText(te->AsText(), Backwards);
        }
        return false;
    }
    case 6:
        return !s.CollectAll && d->HasHotkey(s.SearchKey);
    default:
        return false;
    }
}

bool CanDescend(TCustomQozData *Node, bool Backward)
{
    TSearchState &s = gState;
    TCustomQozFolder *f = Node->IsFolder() ? Node->AsFolder() : nullptr;
    if (!f || !f->FirstChild())
        return false;
    // Without Recurse only the direct children of the start are visited.
    if (!s.Recurse && Node != s.SearchStart)
        return false;
    // The trash is not entered from the walk, though the folder node itself can still be tested.
    if (Node->IsTrashFolder())
        return false;
    if (Node->DataType() == dtExtendedFile) {
        auto *file = dynamic_cast<TCustomQozFile *>(Node);
        const int ext = file ? file->ExType() : -1;
        if (Backward ? ext == 1 : !(ext == 0 && s.IncludeClipboard))
            return false;
    }
    // A file that hides its content is treated like a leaf.
    if (Node->DataType() == dtFile) {
        auto *file = dynamic_cast<TCustomQozFile *>(Node);
        if (file && !file->GetContentVisible())
            return false;
    }
    return true;
}

// An entry in NoAccessIDs blocks the item only when its value is true; a missing or false entry
// leaves the decision to CheckCanChange.
bool CanReplaceIn(TCustomQozData *Data)
{
    if (!Data->CheckCanChange(false, false))
        return false;
    auto it = gState.NoAccessIDs.find(Data->IDStr());
    return it == gState.NoAccessIDs.end() || !it->second;
}

void FetchTriggers(TCustomQozData *Node)
{
    TSearchState &s = gState;
    // Collecting reads autotexts and hotkeys from the registry, so only stepping needs them on the
    // item. The walk calls this on arrival, before the item's fields are tested.
    if (!Node || s.CollectAll)
        return;
    if (!(s.SearchTypes & (SearchTypeBit(2) | SearchTypeBit(6))))
        return;
    if (TQozData *d = Node->AsData())
        d->GetTriggersForSearch();
}

TCustomQozData *NextSearchNode(TCustomQozData *Node, bool Descend, bool SkipUnchangeable)
{
    TSearchState &s = gState;
    // Tells ShowSearchMatch that the editor will show another item, so its cursor is no guide to
    // the match.
    s.FreshStart = true;
    if (!Node || !s.SearchStart || !s.SearchStart->IsFolder())
        return nullptr;
    TCustomQozData *next = nullptr;
    // Children come first, then the next sibling, then the nearest ancestor's next sibling. For a
    // start S holding A with a1 and a2, and then B, the order is S, A, a1, a2, B, and climbing
    // from B reaches S and ends the walk.
    if (Descend && CanDescend(Node, false))
        next = Node->AsFolder()->FirstChild();
    else if (Node == s.SearchStart)
        return nullptr;
    else if (Node->NextData())
        next = Node->NextData();
    else if (Node->ParentData())
        return [&] {
            // The climb passes Descend as false, or the parent's children would be visited again.
            // It also leaves unchangeable items in, because the result is checked right below.
            TCustomQozData *n = NextSearchNode(Node->ParentData(), false, false);
            if (n && SkipUnchangeable && !CanReplaceIn(n))
                return NextSearchNode(n, true, SkipUnchangeable);
            FetchTriggers(n);
            return n;
        }();
    // A skipped item is still descended into, since items below it may be changeable.
    if (next && SkipUnchangeable && !CanReplaceIn(next))
        return NextSearchNode(next, true, SkipUnchangeable);
    FetchTriggers(next);
    return next;
}

// The last item of Node's subtree in tree order (the whole subtree, not one level).
TCustomQozData *LastInSubtree(TCustomQozData *Node)
{
    // For A holding a1 and a2 this gives a2, or the last item below a2 if it has children that may
    // be entered.
    while (CanDescend(Node, true)) {
        TCustomQozData *last = Node->AsFolder()->FirstChild();
        while (last->NextData())
            last = last->NextData();
        Node = last;
    }
    return Node;
}

TCustomQozData *PrevSearchNode(TCustomQozData *Node, bool Descend, bool SkipUnchangeable)
{
    TSearchState &s = gState;
    s.FreshStart = true;
    // Reaching the start ends the backward walk, so nothing outside the searched folder is
    // visited.
    if (!Node || Node == s.SearchStart)
        return nullptr;
    // The exact reverse of a depth-first walk: the end of the previous sibling's subtree, or the
    // parent when there is no sibling. From B, after A with a1 and a2, it gives a2, then a1, then
    // A.
    TCustomQozData *prev = Node->PrevData();
    if (prev) {
        if (Descend)
            prev = LastInSubtree(prev);
    } else {
        prev = Node->ParentData();
    }
    if (prev && SkipUnchangeable && !CanReplaceIn(prev))
        return PrevSearchNode(prev, Descend, SkipUnchangeable);
    FetchTriggers(prev);
    return prev;
}

// Matches of these kinds cannot recur in the same field.
bool SingleMatchField(TSearchType Field)
{
    // These tests do not look at TextPos, so StepMatch has to leave the field after a match, or it
    // would return the same one again.
    const TSearchState &s = gState;
    return s.UseQuery || s.ExactMatch || s.MustStart ||
           (Field == 3 && s.SearchText == QLatin1String("*"));
}

// Filters items that come from the registry, which knows nothing of the searched folder. The first
// accepted item becomes CurrentData, which a caller must undo if the item then fails its text
// test.
bool AcceptTriggerItem(TCustomQozData *Item)
{
    TSearchState &s = gState;
    if (!Item || Item->IsInTrash())
        return false;
    // Collecting looks beyond the start folder unless SelectedFolderOnly is set; a main file as
    // the start sets no limit.
    if ((!s.CollectAll || s.SelectedFolderOnly) && s.SearchStart &&
        s.SearchStart->DataType() != dtMainFile && Item != s.SearchStart &&
        !Item->IsChildOf(s.SearchStart))
        return false;
    if (!s.CurrentData)
        s.CurrentData = Item;
    return true;
}

void AddResult(TCustomQozData *Item)
{
    // The set refuses duplicates, so the list holds each item once, in the order found.
    if (gState.ResultSet.emplace(Item, true).second)
        gState.ResultList.push_back(Item);
}

void StoreChanged(TCustomQozData *Data)
{
    // Only SQL items are written back here; null is allowed, so callers need not check for a first
    // item.
    if (Data && Data->IsSQL())
        Data->SaveAllSQL(false);
}

// The editor's search flags of the current options.
QTextDocument::FindFlags RichSearchOptions(bool Backwards)
{
    QTextDocument::FindFlags f;
    if (Backwards)
        f |= QTextDocument::FindBackward;
    if (gState.CaseSensitive)
        f |= QTextDocument::FindCaseSensitively;
    if (gState.WholeWords && !gState.RegExMode)
        f |= QTextDocument::FindWholeWords;
    return f;
}

QRegularExpression RichPattern(const QString &Text)
{
    QRegularExpression::PatternOptions o = QRegularExpression::MultilineOption;
    if (!gState.CaseSensitive)
        o |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(
        gState.RegExMode ? gState.SearchText : QRegularExpression::escape(Text), o);
}

// The next hit of the search text (or pattern) in Doc from Cursor.
QTextCursor RichFind(QTextDocument *Doc, const QString &Text, const QTextCursor &Cursor,
                     bool Backwards)
{
    // In pattern mode the stored pattern is searched and Text is ignored.
    if (gState.RegExMode)
        return Doc->find(RichPattern(Text), Cursor, RichSearchOptions(Backwards));
    return Doc->find(Text, Cursor, RichSearchOptions(Backwards));
}

// Every occurrence in a formatted phrase replaced in its document, which is
// stored back; the number replaced (0 when the document cannot be read).
int ReplaceInRichPhrase(TQozPhrase *P, const QString &AText)
{
    const TSearchState &s = gState;
    RichDocument doc;
    if (!LoadRichText(doc, P->RichText(), P->NewRichFormat()))
        return 0;
    QTextDocument *d = doc.Document();
    int n = 0;
    QTextCursor at(d);
    for (;;) {
        QTextCursor hit = RichFind(d, s.SearchText, at, false);
        if (hit.isNull() || !hit.hasSelection())
            break;
        // Inserting over the selection leaves the cursor behind the new text. The search resumes
        // there, so replacing "a" with "aa" does not find its own output again.
        hit.insertText(AText);
        ++n;
        at = hit;
        // Exact and starts-with matches stand once in a field.
        if (s.ExactMatch || s.MustStart)
            break;
    }
    if (n == 0)
        return 0;
    // A phone's phrase file reads RTF only.
    const bool own = !P->IsMobile();
    const QByteArray rich = own ? GetRichViewRVF(doc) : GetRichViewRTF(doc);
    // If the document cannot be written, the phrase stays as it was and counts as not replaced.
    if (rich.isEmpty())
        return 0;
    P->SetData(GetRichViewText(doc), rich, own, false, {}, {}, nullptr, nullptr, {});
    P->SetViewMode(1);
    return n;
}

bool LocateSearchInAutotext(const QString &Text, int FromPos, int &Start, int &Length)
{
    // Handed to the autotext replacement as its locator. It overwrites TextPos and MatchPos in the
    // shared state; a plain hit at 5 for a three-letter text leaves TextPos at 8, which gives a
    // length of 3.
    gState.TextPos = FromPos;
    if (!MatchSearchText(Text, false))
        return false;
    Start = gState.MatchPos;
    Length = gState.TextPos - gState.MatchPos;
    return true;
}

} // namespace

TSearchState &SearchState() { return gState; }
void SetSearchTriggerRegistry(TEventMonitor *Monitor) { gRegistry = Monitor; }
TEventMonitor *SearchTriggerRegistry() { return gRegistry; }

bool MatchSearchText(const QString &AText, bool Backwards)
{
    TSearchState &s = gState;
    // SearchText is already in lower case when case is ignored, so the text has to be lowered the
    // same way before comparing.
    const QString text = s.CaseSensitive ? AText : SearchLowerCase(AText);
    if (s.RegExMode) {
        // A malformed pattern simply matches nothing.
        if (!gRegEx.isValid())
            return false;
        if (!Backwards) {
            const int from = std::max(s.TextPos, 1) - 1;
            // An offset equal to the length is allowed, because a pattern can match empty at the
            // very end.
            if (from > text.size())
                return false;
            const QRegularExpressionMatch m = gRegEx.match(text, from);
            if (!m.hasMatch())
                return false;
            s.MatchPos = int(m.capturedStart()) + 1;
            s.SearchLen = int(m.capturedLength());
            s.TextPos = s.MatchPos + s.SearchLen;
            // Taken from the lowered text when case is ignored, so it need not equal the letters
            // in the item.
            s.MatchedText = m.captured();
            // An empty match moves on one character, so stepping ends.
            if (s.SearchLen == 0)
                ++s.TextPos;
            return true;
        }
        // Backwards: the last match that starts before TextPos.
        const qsizetype limit = s.TextPos > -1 ? s.TextPos : text.size() + 1;
        // A regular expression runs only forwards, so all matches are walked and the last
        // permitted one is kept. With matches at 2, 6 and 9 and TextPos 8, the one at 6 is taken
        // and TextPos becomes 5. A start equal to TextPos still counts.
        QRegularExpressionMatch last;
        QRegularExpressionMatchIterator it = gRegEx.globalMatch(text);
        while (it.hasNext()) {
            QRegularExpressionMatch m = it.next();
            if (m.capturedStart() + 1 > limit)
                break;
            last = m;
        }
        if (!last.hasMatch())
            return false;
        s.MatchPos = int(last.capturedStart()) + 1;
        s.SearchLen = int(last.capturedLength());
        s.TextPos = s.MatchPos - 1;
        s.MatchedText = last.captured();
        return true;
    }
    // Compares the whole text and leaves TextPos untouched; the comma expression only records that
    // the hit starts at 1.
    if (s.ExactMatch)
        return text == s.SearchText && (s.MatchPos = 1, true);
    if (s.MustStart)
        return text.startsWith(s.SearchText) && (s.MatchPos = 1, true);
    const int len = s.SearchLen;
    // An empty text would match at every position.
    if (len == 0)
        return false;
    if (!Backwards) {
        // Looking for "ana" in "banana", the first hit is at 2 and TextPos becomes 5, past the
        // last possible start at 4, so the next call fails. A text shorter than the search text
        // gives a bound below 1 and the loop does not run.
        for (int i = std::max(s.TextPos, 1); i <= text.size() - len + 1; ++i) {
            if (QStringView(text).mid(i - 1, len) != s.SearchText)
                continue;
            if (s.WholeWords && !WholeWordAt(text, i))
                continue;
            s.MatchPos = i;
            s.TextPos = i + len;
            return true;
        }
        return false;
    }
    // Resolves -1 to the last position where the text still fits. For "ana" in "banana" that is 4,
    // which is a hit, and the next backward call starts from 3.
    if (s.TextPos == -1)
        s.TextPos = int(text.size()) - len + 1;
    for (int i = std::min(s.TextPos, int(text.size()) - len + 1); i >= 1; --i) {
        if (QStringView(text).mid(i - 1, len) != s.SearchText)
            continue;
        if (s.WholeWords && !WholeWordAt(text, i))
            continue;
        s.MatchPos = i;
        s.TextPos = i - 1;
        return true;
    }
    return false;
}

namespace
{

// The number of matches in the stored text of Data before the current match.
int MatchesBeforeCurrent(TCustomQozData *Data)
{
    TSearchState &s = gState;
    QString text;
    if (auto *p = dynamic_cast<TQozPhrase *>(Data))
        text = p->GetPlainText(false);
    else if (auto *te = dynamic_cast<TTEData *>(Data))
        text = te->AsText();
    else
        return 0;
    // The count reruns the search on the shared state, so the four values of the current match are
    // saved here and put back at the end.
    const int textPos = s.TextPos, matchPos = s.MatchPos, len = s.SearchLen;
    const QString matched = s.MatchedText;
    int n = 0;
    s.TextPos = 1;
    while (MatchSearchText(text, false) && s.MatchPos < matchPos) {
        ++n;
        // Exact and starts-with matches stand once in a field.
        if (s.TextPos <= s.MatchPos)
            break;
    }
    s.TextPos = textPos;
    s.MatchPos = matchPos;
    s.SearchLen = len;
    s.MatchedText = matched;
    return n;
}

} // namespace

void ResetSearch()
{
    // Drops the results and the current match but keeps the options and the search text.
    gState.ResultSet.clear();
    gState.ResultList.clear();
    gState.CurrentData = nullptr;
    gState.MatchControl = nullptr;
}

bool HasSearchResults() { return !gState.SearchText.isEmpty() && !gState.ResultSet.empty(); }

bool CurrentMatchInSearch()
{
    const TSearchState &s = gState;
    TCustomQozData *d = s.CurrentData;
    if (!d || !s.SearchStart)
        return false;
    if (d == s.SearchStart)
        return true;
    // A match moved to the trash has left the search, unless the search started inside the trash.
    return d->IsChildOf(s.SearchStart) && (!d->IsInTrash() || s.SearchStart->IsInTrash());
}

namespace
{

// One step through the fields and items, forward or backward.
bool StepMatch(bool Backwards, bool SkipUnchangeable)
{
    TSearchState &s = gState;
    TSearchType (*const nextField)() = Backwards ? PrevSearchField : NextSearchField;
    const int fieldStart = Backwards ? -1 : 1;
    // From a match moved away the walk would leave the searched items.
    if (s.CurrentData && !s.CollectAll && !CurrentMatchInSearch()) {
        s.CurrentData = nullptr;
        s.MatchControl = nullptr;
        return false;
    }
    while (s.CurrentData) {
        bool matched = false;
        if (s.CurrentData->AsData()) {
            // Resumes at the stored field and position, so repeated calls return successive
            // matches of one item before moving on.
            while (s.CurrentType != 0) {
                // A backward step at position 0 has nothing left before it.
                if ((!Backwards || s.TextPos != 0) &&
                    MatchSearchField(s.CurrentData, s.CurrentType, Backwards)) {
                    matched = true;
                    break;
                }
                // A new field is searched from its start, or from its end when going backwards.
                s.CurrentType = nextField();
                s.TextPos = fieldStart;
            }
        } else {
            // Items without searchable data are passed over, but the walk still goes through them.
            s.CurrentType = 0;
        }
        if (matched) {
            // Kept separately because CurrentType may move on below, while showing and replacing
            // still need the field of this match.
            s.MatchType = s.CurrentType;
            // A hotkey match is reported once per item; with the field at 0, the next call goes
            // straight to the next item.
            if (s.CurrentType == 6)
                s.CurrentType = 0;
            else if (SingleMatchField(s.CurrentType))
                s.CurrentType = nextField();
            return true;
        }
        s.CurrentData = Backwards ? PrevSearchNode(s.CurrentData, true, SkipUnchangeable)
                                  : NextSearchNode(s.CurrentData, true, SkipUnchangeable);
        // The steppers work from CurrentType, so it must be 0 for them to give the new item's
        // first field, or its last one backwards.
        s.CurrentType = 0;
        s.CurrentType = nextField();
        s.TextPos = fieldStart;
    }
    return false;
}

} // namespace

bool FindNextMatch(bool SkipUnchangeable)
{
    // Remembered so that FindPrevMatch notices a change of direction.
    gState.LastForward = true;
    return StepMatch(false, SkipUnchangeable);
}

bool FindPrevMatch(bool SkipUnchangeable)
{
    TSearchState &s = gState;
    if (s.LastForward) {
        // After a forward step TextPos lies behind the match. For a match at 10 it is set to 9, so
        // the same match is not found again; for one at 1 it becomes 0, which StepMatch reads as
        // nothing left in the field.
        s.TextPos = s.MatchPos - 1;
        s.LastForward = false;
        // The field of the last match is searched again from before it.
        if (s.MatchType && s.CurrentType != s.MatchType)
            s.CurrentType = s.MatchType;
    }
    return StepMatch(true, SkipUnchangeable);
}

bool FindFirstMatch(bool SkipUnchangeable)
{
    TSearchState &s = gState;
    s.FreshStart = true;
    s.TextPos = 1;
    s.CurrentType = 0;
    s.CurrentType = NextSearchField();
    s.CurrentData = s.SearchStart;
    // A main file is not tested itself, and neither is an unchangeable start when such items are
    // skipped; both begin with the next item.
    if (s.SearchStart &&
        (s.SearchStart->DataType() == dtMainFile ||
         (SkipUnchangeable && !CanReplaceIn(s.SearchStart))))
        s.CurrentData = NextSearchNode(s.SearchStart, true, SkipUnchangeable);
    else
        FetchTriggers(s.CurrentData);
    return FindNextMatch(SkipUnchangeable);
}

bool StartSearch(const QString &Text, quint16 Key, TCustomQozData *Data,
                 TQozSearchTypes SearchTypes, bool IncludeClipboard, bool SelectedFolderOnly,
                 bool RegExMode, bool WholeWords, bool CaseSensitive, bool ExactMatch,
                 bool MustStart, bool Recurse, bool CollectAll, bool AllowSQLPreload)
{
    TSearchState &s = gState;
    // Leaves the previous search untouched when the state has not been initialised.
    if (!s.Initialised)
        return false;
    // Must come before the new options are used, so that no result of the last search mixes with
    // the new ones.
    ResetSearch();
    s.SearchTypes = SearchTypes;
    s.IncludeClipboard = IncludeClipboard;
    s.SelectedFolderOnly = SelectedFolderOnly;
    s.RegExMode = RegExMode;
    s.WholeWords = WholeWords;
    s.CaseSensitive = CaseSensitive;
    s.ExactMatch = ExactMatch;
    s.MustStart = MustStart;
    s.Recurse = Recurse;
    s.CollectAll = CollectAll;
    s.AllowSQLPreload = AllowSQLPreload || CollectAll;
    s.SearchRoot = s.SearchStart = Data;
    s.MatchPos = 0;
    s.MatchType = 0;
    s.MatchedText.clear();
    QString t = Text;
    // Drops trailing blanks and control characters; leading ones stay part of the search.
    while (!t.isEmpty() && t.back().unicode() < 33)
        t.chop(1);
    // A pattern keeps its letters: "\S" is not "\s" (the expression ignores case itself).
    s.SearchText = CaseSensitive || RegExMode ? t : SearchLowerCase(t);
    s.UseQuery = false;
    s.QueryRoot.reset();
    if (s.SearchText.size() >= 2 && !RegExMode) {
        // Quotes around the text ask for an exact match and a single opening quote for a
        // starts-with match: "abc" in quotes is compared whole, while "abc with only the opening
        // quote matches "abcd" too. A lone quote is too short and is searched as it is.
        if (s.SearchText.startsWith(u'"') && s.SearchText.endsWith(u'"')) {
            s.ExactMatch = true;
            s.SearchText = s.SearchText.mid(1, s.SearchText.size() - 2);
        } else if (s.SearchText.startsWith(u'"')) {
            s.MustStart = true;
            s.SearchText.remove(0, 1);
        }
    }
    // Measured after trimming and removing the quotes, because the comparisons cut pieces of
    // exactly this length.
    s.SearchLen = int(s.SearchText.size());
    s.SearchKey = Key;
    QRegularExpression::PatternOptions opts = QRegularExpression::MultilineOption;
    if (!CaseSensitive)
        opts |= QRegularExpression::CaseInsensitiveOption;
    if (RegExMode)
        gRegEx = QRegularExpression(s.SearchText, opts);
    // Stepping searches end here with the first match; the rest builds the result list.
    if (!CollectAll)
        return FindFirstMatch(false);

    TCustomQozData *first = nullptr;
    // Hotkeys are looked up in the registry instead of walking the tree, and AcceptTriggerItem
    // leaves the first accepted item in CurrentData.
    if (IsHotkeySearch()) {
        if (gRegistry)
            gRegistry->FindHotkeyValue(Key, [&](TTriggerEvent *T) {
                auto *item = static_cast<TCustomQozData *>(T->Data);
                if (AcceptTriggerItem(item))
                    AddResult(item);
            });
        return s.CurrentData != nullptr;
    }
    if (s.QueryLanguageEnabled && !RegExMode) {
        // The query is parsed from the raw text with its quotes, and once it parses it replaces
        // the exact and starts-with options.
        s.UseQuery = TryParseSearchQuery(Text, s.QueryRoot);
        if (s.UseQuery)
            s.ExactMatch = s.MustStart = false;
    }
    // Autotexts and comments have their own passes below, so the tree is walked only when another
    // field is wanted.
    const TQozSearchTypes others = SearchTypes & ~(SearchTypeBit(2) | SearchTypeBit(4));
    if (others) {
        if (FindFirstMatch(false)) {
            first = s.CurrentData;
            do {
                AddResult(s.CurrentData);
                // One entry per item however many matches it holds.
                s.CurrentType = 0;
                // Moves on by hand, since FindNextMatch would otherwise return further matches of
                // the same item.
                s.CurrentData = NextSearchNode(s.CurrentData, true, false);
                s.CurrentType = NextSearchField();
                s.TextPos = 1;
            } while (FindNextMatch(false));
        }
    }
    if ((SearchTypes & SearchTypeBit(2)) && gRegistry) {
        s.SearchStart = Data;
        s.CurrentData = nullptr;
        gRegistry->EnumAutotextTriggers([&](TTriggerEvent *T) {
            auto *item = static_cast<TCustomQozData *>(T->Data);
            // Items already found through another field are passed over, so a second hit adds no
            // entry.
            if (!item || s.ResultSet.count(item))
                return;
            // AcceptTriggerItem may make this item current before its text has been tested; the
            // old value is put back if the text does not match.
            TCustomQozData *keep = s.CurrentData;
            if (!AcceptTriggerItem(item))
                return;
            s.TextPos = 1;
            if (MatchSearchText(T->TriggerValueString(), false)) {
                AddResult(item);
                if (!first)
                    first = item;
            } else {
                s.CurrentData = keep;
            }
        });
    }
    if ((SearchTypes & SearchTypeBit(4)) && Data && Data->IsFolder() &&
        (Data->IsSQL() || Data->DataType() == dtMainFile)) {
        s.SearchStart = Data;
        TCustomQozData *c = Data->AsFolder()->ListPhrasesContainingComment(
            s.SearchText, s.CaseSensitive, true, s.ResultSet);
        // The folder query adds items only to the set, so those not yet in the list are appended
        // to it.
        for (const auto &[item, _] : s.ResultSet)
            if (std::find(s.ResultList.begin(), s.ResultList.end(), item) == s.ResultList.end())
                s.ResultList.push_back(item);
        if (!first)
            first = c;
    }
    // The passes move CurrentData about; in the end it points to the first result, or null if
    // there is none.
    s.CurrentData = first;
    return first != nullptr;
}

bool IsSameSearch(const QString &Text, quint16 Key, TQozSearchTypes SearchTypes,
                  bool IncludeClipboard, bool RegExMode, bool WholeWords, bool CaseSensitive,
                  bool ExactMatch, bool MustStart, bool Recurse, bool CollectAll)
{
    // Compares with the options now in the state, lowering the text as StartSearch does. The
    // searched folder, SelectedFolderOnly and the SQL preload option are not compared.
    const TSearchState &s = gState;
    const QString t = CaseSensitive || RegExMode ? Text : SearchLowerCase(Text);
    return t == s.SearchText && Key == s.SearchKey && SearchTypes == s.SearchTypes &&
           IncludeClipboard == s.IncludeClipboard && RegExMode == s.RegExMode &&
           WholeWords == s.WholeWords && CaseSensitive == s.CaseSensitive &&
           ExactMatch == s.ExactMatch && MustStart == s.MustStart && Recurse == s.Recurse &&
           CollectAll == s.CollectAll;
}

namespace
{

// Replaces the current match in the item itself (not in a control showing
// it): the matches replaced, more than one when a formatted phrase's text is
// rewritten at once.
int ReplaceMatchInItem(TQozData *d, const QString &AText, quint16 AKey)
{
    TSearchState &s = gState;
    int replaced = 1;
    const TSearchType field = IsHotkeySearch() ? 6 : s.MatchType;
    switch (field) {
    case 1: {
        QString desc = d->Description();
        desc.replace(s.MatchPos - 1, s.SearchLen, AText);
        d->SetDescription(desc);
        // The search resumes behind the inserted text, so a replacement containing the search text
        // is not found again: "cats" put in place of "cat" at 3 gives 7.
        s.TextPos = s.MatchPos + int(AText.size());
        break;
    }
    case 2:
        d->ReplaceAutotextWithValue(AText, LocateSearchInAutotext);
        break;
    case 5:
        if (auto *p = dynamic_cast<TQozPhrase *>(d)) {
            if (p->ViewMode() == 1 && !s.ExactMatch && !s.MustStart) {
                // The whole document at once; the field is done.
                const int k = ReplaceInRichPhrase(p, AText);
                // May be 0 when the document cannot be read or holds no hit; the caller corrects
                // its total with this number.
                replaced = k;
                s.CurrentType = NextSearchField();
                s.TextPos = 1;
                break;
            }
            QString plain = p->GetPlainText(false);
            plain.replace(s.MatchPos - 1, s.SearchLen, AText);
            if (p->ViewMode() == 1) {
                // An exact or starts-with match of a formatted phrase.
                ReplaceInRichPhrase(p, AText);
            } else {
                p->SetData(plain, {}, false, false, {}, {}, nullptr, nullptr, {});
            }
            s.TextPos = s.MatchPos + int(AText.size());
        }
        break;
    case 6:
        d->ReplaceHotkeyValue(s.SearchKey, AKey);
        break;
    default:
        break;
    }
    return replaced;
}

} // namespace

int CountMatches(bool Continue)
{
    // With Continue the current match is taken as the first one counted. Counting moves the shared
    // search to its end, so CurrentData is null afterwards.
    if (!Continue && !FindFirstMatch(true))
        return 0;
    int n = 1;
    while (FindNextMatch(true))
        ++n;
    return n;
}

int ReplaceAllMatches(const QString &AText, quint16 AKey, bool Continue)
{
    TSearchState &s = gState;
    s.StopReplace = false;
    if (!Continue && !FindFirstMatch(true))
        return 0;
    int n = 0;
    TCustomQozData *lastChanged = nullptr;
    for (;;) {
        // The match is counted before it is replaced, which is why stopping here returns one less.
        ++n;
        // Lets the user interface run now and then, which gives it a chance to set StopReplace.
        // CurrentData may change meanwhile and is tested again below.
        if (n % 50 == 0)
            QCoreApplication::processEvents();
        if (s.StopReplace || !s.CurrentData) {
            StoreChanged(lastChanged);
            return n - 1;
        }
        // An item is stored when the walk leaves it, so several replacements in one item cost a
        // single write.
        if (s.CurrentData != lastChanged) {
            StoreChanged(lastChanged);
            lastChanged = s.CurrentData;
        }
        // One match is already counted, so a formatted phrase with four replacements adds three
        // more, and one with none takes the count back.
        if (TQozData *d = s.CurrentData->AsData())
            n += ReplaceMatchInItem(d, AText, AKey) - 1;
        if (!FindNextMatch(true)) {
            StoreChanged(lastChanged);
            return n;
        }
    }
}

void ShowSearchMatch(QLineEdit *DescEdit, QTextEdit *RichEdit, TTriggersFrame *TriggersFrame,
                     QWidget *ItemView)
{
    TSearchState &s = gState;
    // Cleared first, so that a match that cannot be shown leaves no control for ReplaceSearchMatch
    // to write into.
    s.MatchControl = nullptr;
    if (!s.CurrentData)
        return;
    // The field the match was found in (a single match has already moved
    // the step on to the next field).
    const TSearchType field = IsHotkeySearch() ? 6 : s.MatchType;
    switch (field) {
    case 2:
    case 6:
        s.MatchControl = TriggersFrame;
        return;
    case 1:
        if (!DescEdit) {
            // No edit holds the description: the item's selected row shows it.
            s.MatchControl = ItemView;
            return;
        }
        s.MatchControl = DescEdit;
        DescEdit->setSelection(s.MatchPos - 1, s.SearchLen);
        return;
    case 5: {
        if (!RichEdit)
            return;
        const QString text = s.RegExMode ? s.MatchedText : s.SearchText;
        QTextCursor hit;
        if (s.FreshStart) {
            // The editor shows the item afresh: the match is its hit with as
            // many hits before it as the stored text has matches before it.
            s.FreshStart = false;
            QTextDocument *doc = RichEdit->document();
            hit = RichFind(doc, text, QTextCursor(doc), false);
            for (int before = MatchesBeforeCurrent(s.CurrentData);
                 before > 0 && !hit.isNull() && hit.hasSelection(); --before)
                hit = RichFind(doc, text, hit, false);
        } else {
            // Within the same item the editor's own cursor marks the last hit, so one search in
            // the step's direction is enough.
            hit = RichFind(RichEdit->document(), text, RichEdit->textCursor(), !s.LastForward);
        }
        if (hit.isNull() || !hit.hasSelection())
            return;
        RichEdit->setTextCursor(hit);
        RichEdit->ensureCursorVisible();
        RichEdit->viewport()->update();
        s.MatchControl = RichEdit;
        return;
    }
    default:
        return;
    }
}

void ReplaceSearchMatch(const QString &AText, quint16 AKey)
{
    TSearchState &s = gState;
    // Set by ShowSearchMatch, so a match must have been shown before it can be replaced; without a
    // control nothing happens.
    QObject *c = s.MatchControl.data();
    if (!c)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(c)) {
        // If the selection is gone, the insert would add text at the cursor instead of replacing
        // the match.
        if (!edit->hasSelectedText())
            return;
        edit->insert(AText);
        // The search goes on behind the inserted text.
        s.TextPos = s.MatchPos + int(AText.size());
    } else if (auto *frame = qobject_cast<TTriggersFrame *>(c)) {
        if (IsHotkeySearch() || s.MatchType == 6) {
            frame->ReplaceHotkeyValue(s.SearchKey, AKey);
        } else {
            frame->ReplaceAutotextWithValue(AText, LocateSearchInAutotext);
            // The frame deals with the autotexts in one call, so the search goes on with the field
            // after them.
            s.CurrentType = 2;
            s.CurrentType = NextSearchField();
            s.TextPos = 1;
        }
    } else if (auto *rich = qobject_cast<QTextEdit *>(c)) {
        QTextCursor sel = rich->textCursor();
        if (!sel.hasSelection())
            return;
        // The first occurrence inside the selection.
        QTextCursor from(rich->document());
        from.setPosition(sel.selectionStart());
        const QString text = s.RegExMode ? s.MatchedText : s.SearchText;
        QTextCursor hit = RichFind(rich->document(), text, from, false);
        // A hit that ends beyond the selection is not the marked match, so the text is left alone.
        if (hit.isNull() || hit.selectionEnd() > sel.selectionEnd())
            return;
        hit.insertText(AText);
        rich->setTextCursor(hit);
        s.TextPos = s.MatchPos + int(AText.size());
    } else if (TQozData *d = s.CurrentData ? s.CurrentData->AsData() : nullptr;
               d && s.MatchType == 1 && !IsHotkeySearch()) {
        // The row of an item without a description edit: the item changes,
        // while its description still holds the match there.
        const QString was = d->Description().mid(s.MatchPos - 1, s.SearchLen);
        // The description may have changed since the match was found. It is lowered like the
        // search text before comparing, and a difference drops the match without changing the
        // item.
        if (s.MatchPos < 1 || (s.CaseSensitive ? was : SearchLowerCase(was)) !=
                                  (s.RegExMode ? s.MatchedText : s.SearchText)) {
            s.MatchControl = nullptr;
            return;
        }
        ReplaceMatchInItem(d, AText, AKey);
        StoreChanged(d);
    }
    // Each shown match can be replaced once; the next one has to be shown first.
    s.MatchControl = nullptr;
}

void BuildSearchSQLFilter(const QString &FieldName, TSQLCondition &Filter)
{
    const TSearchState &s = gState;
    if (s.UseQuery) {
        SearchQueryToSQL(s.QueryRoot.get(), FieldName, s.CaseSensitive, Filter);
        return;
    }
    const QString column = s.CaseSensitive ? FieldName : QStringLiteral("LOWER(%1)").arg(FieldName);
    // Escaping comes before the wildcards are added, so a percent sign typed by the user is not
    // meant as one. For "cat" the pattern is "%cat%" by default, "cat%" for starts-with and "cat"
    // for an exact match.
    QString pattern = SearchLikeEscape(s.SearchText, Filter.EscapeBrackets);
    if (!s.MustStart && !s.ExactMatch)
        pattern.prepend(u'%');
    if (!s.ExactMatch)
        pattern += u'%';
    Filter.SQL = column + QStringLiteral(" LIKE ") + Filter.Bind(pattern) +
                 QStringLiteral(" ESCAPE '~'");
}

void SkipRemovedMatch(TCustomQozData *Data)
{
    // Must run while Data still exists, because stepping on starts from it when it is the current
    // match.
    TSearchState &s = gState;
    s.ResultSet.erase(Data);
    std::erase(s.ResultList, Data);
    // Without its start the search has no bounds, so it ends, and later steps find nothing until a
    // new one begins.
    if (s.SearchRoot == Data || s.SearchStart == Data) {
        s.SearchRoot = s.SearchStart = nullptr;
        s.CurrentData = nullptr;
        return;
    }
    if (Data && Data == s.CurrentData)
        FindNextMatch(false);
}

} // namespace bvx
