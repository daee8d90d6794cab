// Editing the entry lists (insert, delete, copy, sort) and the typed quick
// search of open menu levels: filtering by the typed text, result copies from
// sub-folders, queries split into parts by pauses in typing, quick jumps.

#include "phrasedata/menu_items_toolbars.h"

#include <QCollator>

#include <algorithm>
#include <climits>

namespace bvx {

namespace {

TExMenuItem *AsItem(TExCustomMenuItem *item)
{
    return item && !item->IsSplitter() ? static_cast<TExMenuItem *>(item) : nullptr;
}

// A pause longer than this in typing may start a new part of the query.
constexpr quint32 kSplitPause = 500;

} // namespace

// ---------------------------------------------------------------- editing the lists

int TExMenuItem::IndexOf(const TExCustomMenuItem *item) const
{
    for (size_t i = 0; i < fChildren.size(); ++i)
        if (fChildren[i].get() == item)
            return int(i);
    return -1;
}

TExCustomMenuItem *TExMenuItem::Insert(int index, std::unique_ptr<TExCustomMenuItem> item)
{
    // Result copies of a search stay behind every real entry.
    const int limit = fInitCount >= 0 ? fInitCount : ChildCount();
    index = std::clamp(index, 0, limit);
    item->fParent = this;
    TExCustomMenuItem *raw = item.get();
    fChildren.insert(fChildren.begin() + index, std::move(item));
    if (fInitCount >= 0)
        ++fInitCount;
    if (!fSelStatic && fSelIndex >= index)
        ++fSelIndex;
    return raw;
}

void TExMenuItem::Delete(int index)
{
    if (index < 0 || index >= ChildCount())
        return;
    TExCustomMenuItem *item = ChildMenu(index);
    if (!fSelStatic && fSelIndex == index)
        fSelIndex = -1;
    else if (!fSelStatic && fSelIndex > index)
        --fSelIndex;
    ForgetRemovedEntry(item);
    if (fLastOwnChild == item)
        fLastOwnChild = index > 0 ? ChildMenu(index - 1) : nullptr;
    if (fInitCount > index)
        --fInitCount;
    fChildren.erase(fChildren.begin() + index);
    if (fVisEnd >= ChildCount())
        fVisEnd = ChildCount() - 1;
}

namespace {

void CopyCommon(const TExCustomMenuItem &from, TExCustomMenuItem &to)
{
    to.MenuColor = from.MenuColor;
    to.Enabled = from.Enabled;
    to.Visible = from.Visible;
    to.Data = from.Data;
    to.ExtraButtons = from.ExtraButtons;
    to.OnClick = from.OnClick;
    to.OnMouse = from.OnMouse;
    to.OnItemHint = from.OnItemHint;
    to.OnItemDesc = from.OnItemDesc;
    to.OnExtraButtonClick = from.OnExtraButtonClick;
}

std::unique_ptr<TExCustomMenuItem> CopyOf(const TExCustomMenuItem &from)
{
    if (from.IsSplitter()) {
        auto s = std::make_unique<TExSplitter>();
        CopyCommon(from, *s);
        s->Caption = static_cast<const TExSplitter &>(from).Caption;
        return s;
    }
    auto m = std::make_unique<TExMenuItem>();
    m->Assign(static_cast<const TExMenuItem &>(from));
    return m;
}

} // namespace

void TExMenuItem::Assign(const TExMenuItem &other)
{
    if (&other == this)
        return;
    // The children are replaced by copies of the other's; the fixed entries
    // belong to the level that shows them and are neither copied nor dropped.
    Clear();
    CopyCommon(other, *this);
    fCaptions = other.fCaptions;
    fTextColors = other.fTextColors;
    fButtonType = other.fButtonType;
    fIsFolder = other.fIsFolder;
    MenuTextColumn = other.MenuTextColumn;
    Collapsed = other.Collapsed;
    OwnTextColor = other.OwnTextColor;
    ImageIndex = other.ImageIndex;
    Tag = other.Tag;
    HasContextButton = other.HasContextButton;
    ContextButtonImage = other.ContextButtonImage;
    OnContextButton = other.OnContextButton;
    StartSearchFromPos = other.StartSearchFromPos;
    for (const auto &c : other.fChildren)
        InsertLast(CopyOf(*c));
}

void TExMenuItem::Sort(int column, bool ascending, bool recurse)
{
    HideSubItems();
    TExCustomMenuItem *selected = fSelStatic ? nullptr : SelectedItem();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto kind = [](const TExCustomMenuItem *E) {
        if (E->IsSplitter())
            return 2;
        return static_cast<const TExMenuItem *>(E)->ChildCount() > 0 ? 0 : 1;
    };
    auto less = [&](const std::unique_ptr<TExCustomMenuItem> &a, const std::unique_ptr<TExCustomMenuItem> &b) {
        const int ka = kind(a.get()), kb = kind(b.get());
        if (ka != kb)
            return ka < kb;
        if (ka == 2)
            return false;
        const int c = collator.compare(static_cast<TExMenuItem *>(a.get())->Caption(column),
                                       static_cast<TExMenuItem *>(b.get())->Caption(column));
        return ascending ? c < 0 : c > 0;
    };
    const int own = fInitCount >= 0 ? fInitCount : ChildCount();
    std::stable_sort(fChildren.begin(), fChildren.begin() + own, less);
    if (selected)
        fSelIndex = IndexOf(selected);
    if (recurse)
        for (int i = 0; i < own; ++i)
            if (!fChildren[size_t(i)]->IsSplitter())
                static_cast<TExMenuItem *>(fChildren[size_t(i)].get())->Sort(column, ascending, true);
}

void TExMenuItem::SortRuns(int column, bool ascending)
{
    HideSubItems();
    TExCustomMenuItem *selected = fSelStatic ? nullptr : SelectedItem();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    auto less = [&](const std::unique_ptr<TExCustomMenuItem> &a,
                    const std::unique_ptr<TExCustomMenuItem> &b) {
        const QString ta = static_cast<TExMenuItem *>(a.get())->Caption(column);
        const QString tb = static_cast<TExMenuItem *>(b.get())->Caption(column);
        const int c = collator.compare(ta, tb);
        return ascending ? c < 0 : c > 0;
    };
    const int own = fInitCount >= 0 ? fInitCount : ChildCount();
    auto runStart = fChildren.begin();
    const auto end = fChildren.begin() + own;
    for (auto it = fChildren.begin();; ++it) {
        if (it == end || (*it)->IsSplitter()) {
            std::stable_sort(runStart, it, less);
            if (it == end)
                break;
            runStart = it + 1;
        }
    }
    if (selected)
        fSelIndex = IndexOf(selected);
}

// ---------------------------------------------------------------- quick search

struct TExMenuItem::TFilter {
    QString q;     // the match text (lower-cased unless case-sensitive, marks removed)
    QString typed; // the text as typed
    bool quoted = false, tag = false, recursive = false, caseSensitive = false;
    bool extMustStart = true, mustStart = true;
    TExMenuItem *owner = nullptr; // the searched level: its parts and split state
};

bool TExMenuItem::QuickSearchEnabled() const
{
    const TExPopupMenu *menu = Menu();
    if (!menu || menu->QuickSearchCount < 0 ||
        !(menu->QuickSearchMenuText || menu->QuickSeachExtended))
        return false;
    if (ChildCount() >= menu->QuickSearchCount)
        return true;
    if (!menu->QuickSearchRecursive)
        return false;
    // Entries of the whole subtree count with a recursive search.
    int count = 0;
    std::vector<const TExMenuItem *> todo{this};
    while (!todo.empty()) {
        const TExMenuItem *level = todo.back();
        todo.pop_back();
        for (const auto &c : level->fChildren) {
            if (++count >= menu->QuickSearchCount)
                return true;
            if (!c->IsSplitter())
                todo.push_back(static_cast<const TExMenuItem *>(c.get()));
        }
    }
    return false;
}

bool TExMenuItem::QuickSearchActive() const
{
    for (const TExMenuItem *l = this; l; l = l->fOpenChild)
        if (!l->fMatchText.isEmpty())
            return true;
    return false;
}

void TExMenuItem::ResetSearchParts()
{
    fParts.clear();
    fSplitFrom = 2;
    fCanSplit = false;
    fMidTime = fPartStart = fLastCharTime = 0;
}

void TExMenuItem::UpdateTypingRhythm(int lengthBefore)
{
    TExPopupMenu *menu = Menu();
    const quint32 now = menu && menu->TickCount ? menu->TickCount() : 0;
    if (fPartStart == 0 || lengthBefore < 1) {
        fPartStart = now;
        fMidTime = 0;
        fCanSplit = false;
    } else if (!fCanSplit) {
        const quint32 gap = now - fLastCharTime; // wraps as the tick counter does
        if (gap > kSplitPause || (fMidTime > 0 && double(gap) > fMidTime * 3.3)) {
            fCanSplit = true;
            fPartStart = now;
            fMidTime = 0;
        } else {
            const int p = fParts.empty() ? 1 : fParts.back().first;
            // A start "after" now means the counter wrapped: no average then.
            const qint32 since = qint32(now - fPartStart);
            if (since < 0) {
                fPartStart = now;
                fMidTime = 0;
            } else if (since > 0 && p <= lengthBefore) {
                fMidTime = quint32(since) / quint32(lengthBefore - p + 1);
            }
        }
    }
    fLastCharTime = now;
}

void TExMenuItem::AddSearchPart(int at)
{
    if (!fParts.empty() && fParts.back().first >= at)
        return;
    if (!fParts.empty())
        fParts.back().length = at - fParts.back().first;
    fParts.push_back({at, INT_MAX});
}

void TExMenuItem::TrimSearchParts(int length)
{
    fSplitFrom = std::min(fSplitFrom, length + 1);
    TExPopupMenu *menu = Menu();
    if (!menu || !menu->QuickJumpActive || menu->QuickSeachExtended)
        return;
    while (!fParts.empty() && fParts.back().first > length)
        fParts.pop_back();
    if (fParts.size() == 1)
        fParts.clear(); // the query is whole again
    else if (!fParts.empty())
        fParts.back().length = INT_MAX;
}

bool TExMenuItem::MatchItem(const TFilter &f, TExMenuItem *item)
{
    TExPopupMenu *menu = Menu();
    if (f.q.isEmpty())
        return true;
    if (f.tag) {
        auto compare = menu ? menu->OnQuickSearchCompareTag : nullptr;
        return compare && compare(item, f.q);
    }
    TExMenuItem *o = f.owner;
    // The caption itself, not a copy: this runs for every entry at every key.
    static const QString kNoCaption;
    const int column = item->MenuTextColumn;
    const QString &caption =
        column >= 0 && column < ColumnCount ? item->fCaptions[size_t(column)] : kNoCaption;
    const QString lowered = f.caseSensitive ? QString() : caption.toLower();
    const QString &text = f.caseSensitive ? caption : lowered;
    const int from = std::max(1, item->StartSearchFromPos);
    auto found = [&](const QString &s) { return text.indexOf(s, from - 1) >= 0; };
    bool matched = false;
    if (menu && menu->QuickSearchMenuText) {
        if (o->fParts.empty()) {
            matched = f.q == text || (!f.quoted && f.mustStart && text.startsWith(f.q)) ||
                      (!f.mustStart && found(f.q));
            const int headLen = o->fSplitFrom - 1;
            if (!matched && o->fCanSplit && headLen > 0 && headLen < f.q.size()) {
                if (found(f.q.left(headLen)) && found(f.q.mid(headLen))) {
                    o->AddSearchPart(1);
                    o->AddSearchPart(o->fSplitFrom);
                    matched = true;
                }
            }
        } else {
            matched = true;
            for (size_t i = 0; i < o->fParts.size() && matched; ++i) {
                const TSearchPart p = o->fParts[i];
                const QString part = f.q.mid(p.first - 1, p.length == INT_MAX ? -1 : p.length);
                if (i == 0 && f.mustStart && from > 1) {
                    matched = false;
                    break;
                }
                if (found(part))
                    continue;
                matched = false;
                const bool last = i + 1 == o->fParts.size();
                const int headLen = o->fSplitFrom - p.first;
                if (last && o->fCanSplit && headLen > 0 && headLen < part.size() &&
                    found(part.left(headLen)) && found(part.mid(headLen))) {
                    o->AddSearchPart(o->fSplitFrom);
                    matched = true;
                }
            }
        }
    }
    if (!matched && menu && menu->QuickSeachExtended && menu->OnQuickSearchText) {
        QString ext = menu->OnQuickSearchText(item);
        if (!f.caseSensitive)
            ext = ext.toLower();
        matched = f.extMustStart ? ext.startsWith(f.q) : ext.contains(f.q);
    }
    return matched;
}

bool TExMenuItem::MatchSelfOrBelow(const TFilter &f, TExMenuItem *item)
{
    if (f.recursive)
        for (const auto &c : item->fChildren)
            if (TExMenuItem *sub = AsItem(c.get()); sub && MatchSelfOrBelow(f, sub))
                return true;
    return MatchItem(f, item);
}

int TExMenuItem::FindFirstMatch(const TFilter &f, TExMenuItem **found)
{
    int count = ChildCount();
    if (fInitCount > 0) {
        if (fInitCount > count)
            fInitCount = 0;
        else
            count = fInitCount;
    }
    for (int i = 0; i < count; ++i)
        if (TExMenuItem *item = AsItem(ChildMenu(i)); item && MatchSelfOrBelow(f, item)) {
            *found = item;
            return i;
        }
    *found = nullptr;
    return -1;
}

void TExMenuItem::RemoveResultCopies()
{
    for (int i = ChildCount() - 1; i >= 0; --i)
        if (ChildMenu(i)->RealMenu)
            Delete(i);
}

namespace {

// Appends a copy that stands for an entry of a sub-folder.
void AddResultCopy(TExMenuItem *level, TExMenuItem *real)
{
    auto copy = std::make_unique<TExMenuItem>();
    copy->Assign(*real);
    copy->Visible = true;
    copy->RealMenu = real->RealMenu ? real->RealMenu : real;
    level->InsertLast(std::move(copy));
}

} // namespace

bool TExMenuItem::FilterMenu(const TFilter &f, TExMenuItem *resultLevel)
{
    TExPopupMenu *menu = Menu();
    if (resultLevel) {
        // Collecting: matching entries below this folder become copies.
        for (const auto &c : fChildren) {
            TExMenuItem *item = AsItem(c.get());
            if (!item || c->RealMenu)
                continue;
            if (f.recursive && item->ChildCount() > 0)
                item->FilterMenu(f, resultLevel);
            if (MatchItem(f, item))
                AddResultCopy(resultLevel, item);
        }
        return true;
    }
    if (ChildCount() == 0) {
        fMatchText.clear();
        fInitCount = -1;
        fLastOwnChild = nullptr;
        return true;
    }
    TExMenuItem *firstItem = nullptr;
    int first = 0;
    if (!f.q.isEmpty() && (first = FindFirstMatch(f, &firstItem)) < 0)
        return false;
    if (menu)
        menu->BeginUpdate();
    HideSubItems();
    RemoveResultCopies();
    if (fMatchText.isEmpty()) {
        // The entries' own visibility comes back when the search ends.
        fSavedVisible.clear();
        for (const auto &c : fChildren)
            fSavedVisible.push_back(c->Visible);
        if (!f.q.isEmpty() && f.recursive) {
            fInitCount = ChildCount();
            fLastOwnChild = fChildren.back().get();
        }
    }
    fMatchText = f.typed;
    fQsMatch = f.q;
    const int own = fInitCount >= 0 ? fInitCount : ChildCount();
    if (f.q.isEmpty()) {
        for (int i = 0; i < own && size_t(i) < fSavedVisible.size(); ++i)
            ChildMenu(i)->Visible = fSavedVisible[size_t(i)];
    } else {
        for (int i = 0; i < first; ++i)
            ChildMenu(i)->Visible = false;
        firstItem->Visible = !(f.recursive && !MatchItem(f, firstItem));
        if (f.recursive && firstItem->ChildCount() > 0)
            firstItem->FilterMenu(f, this);
        bool matchSinceSeparator = firstItem->Visible;
        for (int i = first + 1; i < own; ++i) {
            TExCustomMenuItem *c = ChildMenu(i);
            if (c->IsSplitter()) {
                c->Visible = matchSinceSeparator;
                matchSinceSeparator = false;
                continue;
            }
            auto *item = static_cast<TExMenuItem *>(c);
            if (f.recursive && item->ChildCount() > 0)
                item->FilterMenu(f, this);
            item->Visible = MatchItem(f, item);
            matchSinceSeparator = matchSinceSeparator || item->Visible;
        }
    }
    if (menu && menu->OnQuickSearchFilter && !f.q.isEmpty())
        for (int i = 0; i < ChildCount(); ++i)
            if (ChildMenu(i)->Visible && !menu->OnQuickSearchFilter(this, ChildMenu(i)))
                ChildMenu(i)->Visible = false;
    if (f.q.isEmpty()) {
        fMatchText.clear();
        fInitCount = -1;
        fLastOwnChild = nullptr;
        fSavedVisible.clear();
    }
    // The rows start at the top again with the first visible match selected.
    fVisStart = 0;
    fVisEnd = -1;
    if (fOpen && menu) {
        const int sel = NextSelectable(false, -1);
        fSelIndex = -1;
        fSelStatic = false;
        if (sel >= 0 && !f.q.isEmpty())
            SelectIndex(sel, false, true, false, false);
    }
    if (menu)
        menu->EndUpdate(true);
    return true;
}

bool TExMenuItem::RunQuickSearch(const QString &text)
{
    TExPopupMenu *menu = Menu();
    if (!menu)
        return false;
    if (text.isEmpty())
        ResetSearchParts();
    menu->HideHints();
    TFilter f;
    f.typed = text;
    f.owner = this;
    f.caseSensitive = menu->QuickSearchCase;
    f.recursive = menu->QuickSearchRecursive;
    if (text.size() >= 2 && text.startsWith(u'"')) {
        fCanSplit = false;
        f.quoted = text.endsWith(u'"') && text.size() > 2;
    } else if (text.size() >= 2 && text.startsWith(u'#')) {
        fCanSplit = false;
        f.tag = true;
    }
    f.extMustStart = f.quoted || menu->QuickSearchExtMustStart;
    f.mustStart = f.quoted || menu->QuickSearchMustStart;
    QString q = f.caseSensitive ? text : text.toLower();
    if (q.size() > 1) {
        if (q.startsWith(u'"')) {
            q.remove(0, 1);
            if (q.endsWith(u'"'))
                q.chop(1);
        } else if (q.startsWith(u'#')) {
            q.remove(0, 1);
        }
    }
    f.q = q;
    const bool ok = FilterMenu(f, nullptr);
    if (ok)
        fSplitFrom = int(text.size()) + 1;
    fNotFound = !ok && !text.isEmpty();
    menu->SearchChanged(this);
    return ok;
}

void TExMenuItem::SearchTimerFired()
{
    TExPopupMenu *menu = Menu();
    if (ClosingOrClosed())
        return;
    if (fLastEditText.isEmpty()) {
        CancelSearch(false, false);
        return;
    }
    std::weak_ptr<bool> alive = menu->fModelAlive;
    const bool found = RunQuickSearch(fLastEditText);
    if (!alive.expired() && menu->OnSearchResult)
        menu->OnSearchResult(found);
}

void TExMenuItem::CancelSearch(bool hideEdit, bool force)
{
    if (!fMatchText.isEmpty() || force) {
        RunQuickSearch(QString());
        fMatchText.clear();
        fLastEditText.clear();
        fInitCount = -1;
        fLastOwnChild = nullptr;
    }
    fNotFound = false;
    if (TExPopupMenu *menu = Menu(); menu && hideEdit)
        menu->SearchChanged(this);
}

void TExMenuItem::CancelSearchRecursive(bool hideEdit)
{
    CancelSearch(hideEdit, false);
    for (const auto &c : fChildren)
        if (TExMenuItem *sub = AsItem(c.get()))
            sub->CancelSearchRecursive(false);
}

void TExMenuItem::QuickJump(QChar c)
{
    auto startsWith = [c](const TExMenuItem *item) {
        const QString t = item->MenuText();
        if (t.isEmpty())
            return false;
        const QChar first = t.at(0);
        const bool letter = c.toUpper() >= u'A' && c.toUpper() <= u'Z';
        return letter ? first.toUpper() == c.toUpper() : first == c;
    };
    const int n = ChildCount();
    const int sel = fSelStatic ? -1 : fSelIndex;
    const int from = sel < 0 ? 1 : sel + 1;
    auto tryAt = [&](int i) {
        TExMenuItem *item = AsItem(ChildMenu(i));
        if (item && item->Visible && item->Enabled && startsWith(item)) {
            SelectChild(i, false, false);
            return true;
        }
        return false;
    };
    for (int i = from; i < n; ++i)
        if (tryAt(i))
            return;
    const int upTo = sel < 0 ? std::min(1, n) : sel;
    for (int i = 0; i < upTo; ++i)
        if (tryAt(i))
            return;
}

bool TExMenuItem::DoChar(QChar ch)
{
    TExPopupMenu *menu = Menu();
    if (ClosingOrClosed())
        return true;
    fSkipNextModifier = true;
    if (ch.unicode() == 13 || ch.unicode() == menu->ExecuteKey)
        return true;
    if (!QuickSearchEnabled()) {
        if (ch > u' ')
            QuickJump(ch);
        return true;
    }
    QString s = fLastEditText;
    if (ch.unicode() == 127) {
        s.clear();
        TrimSearchParts(0);
    } else if (ch.unicode() == 8) {
        if (s.isEmpty())
            return false;
        s.chop(1);
        TrimSearchParts(int(s.size()));
    } else {
        int visible = 0;
        bool subFolders = false;
        for (const auto &c : fChildren) {
            visible += c->Visible ? 1 : 0;
            if (TExMenuItem *sub = AsItem(c.get()); sub && sub->ChildCount() > 0)
                subFolders = true;
        }
        if (visible == 1 && !QuickSearchActive() &&
            !(menu->QuickSearchRecursive && subFolders))
            return true;
        if (menu->QuickJumpActive && !menu->QuickSeachExtended)
            UpdateTypingRhythm(int(s.size()));
        s += ch;
    }
    if (s == fMatchText) {
        fLastEditText = s;
        menu->SearchChanged(this);
        return true;
    }
    if (s.isEmpty()) {
        fLastEditText.clear();
        CancelSearch(false, true);
        return true;
    }
    fLastEditText = s;
    menu->SearchChanged(this);
    menu->StartSearchTimer(this);
    return true;
}

} // namespace bvx
