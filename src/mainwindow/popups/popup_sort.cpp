#include "mainwindow/popups/popup_sort.h"

#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/extended_file.h"
#include "settings/settings.h"

#include <QCollator>
#include <QDateTime>

#include <algorithm>
#include <utility>
#include <vector>

namespace bvx
{

namespace
{

// A folder's entry fills its level only when it opens: it counts by its item.
bool IsSubMenu(const TExCustomMenuItem *E)
{
    return !E->IsSplitter() &&
           (static_cast<const TExMenuItem *>(E)->ChildCount() > 0 || (E->Data && E->Data->IsFolder()));
}

// The text an entry is sorted by: its item's description or autotext (sort
// field 1), else its caption.
QString SortText(const TExCustomMenuItem *E, int Field)
{
    const auto *item = static_cast<const TExMenuItem *>(E);
    TCustomQozData *d = E->Data;
    if (d && d->IsLink() && d->LinkData())
        d = d->LinkData();
    if (d) {
        if (Field == 1)
            if (const TQozData *q = d->AsData())
                return q->TmpAutotext();
        return d->Description();
    }
    return item->MenuText();
}

TQozData *PhraseOf(const TExCustomMenuItem *E)
{
    if (E->IsSplitter() || !E->Data || E->Data->IsFolder())
        return nullptr;
    return E->Data->AsData();
}

// -1, 0, 1 for two entries of modes 3 and 4 before their values count.
int KindOrder(const TExCustomMenuItem *A, const TExCustomMenuItem *B)
{
    const auto rank = [](const TExCustomMenuItem *E) {
        if (E->IsSplitter())
            return 3;
        if (!E->Data)
            return 0;
        return IsSubMenu(E) || E->Data->IsFolder() ? 1 : 2;
    };
    const int a = rank(A), b = rank(B);
    return a < b ? -1 : a > b ? 1 : 0;
}

void SortLevel(TExMenuItem &Level, const TPopupSortSettings &S, const QCollator &Collator)
{
    const int field = PopupSortColumn(S.Column);
    const auto byText = [&](const TExCustomMenuItem *A, const TExCustomMenuItem *B) {
        // Sub-menus first, then entries, separators last; the direction turns only the texts.
        const auto group = [](const TExCustomMenuItem *E) { return E->IsSplitter() ? 2 : IsSubMenu(E) ? 0 : 1; };
        const int ga = group(A), gb = group(B);
        if (ga != gb)
            return ga < gb;
        if (ga == 2)
            return false;
        const QString ta = SortText(A, field), tb = SortText(B, field);
        const int c = S.Mode == 2 ? int(ta.size() - tb.size()) : Collator.compare(ta, tb);
        return S.Descending ? c > 0 : c < 0;
    };
    const auto byUse = [&](const TExCustomMenuItem *A, const TExCustomMenuItem *B) {
        if (const int k = KindOrder(A, B))
            return k < 0;
        TQozData *pa = PhraseOf(A), *pb = PhraseOf(B);
        if (!pa || !pb)
            return false;
        if (S.Mode == 3) {
            const int ca = pa->GetExecCount(), cb = pb->GetExecCount();
            return S.Descending ? ca > cb : ca < cb;
        }
        const qint64 da = pa->fLastExec.isValid() ? pa->fLastExec.toMSecsSinceEpoch() : 0;
        const qint64 db = pb->fLastExec.isValid() ? pb->fLastExec.toMSecsSinceEpoch() : 0;
        return S.Descending ? da > db : da < db;
    };
    // The entries' own order (not search copies): ranked by the rule, then
    // put in that order by the level's caption sort over a spare column that
    // holds each rank for the moment. Separators keep their place and part
    // the entries into runs sorted each on its own.
    const int own = Level.QuickSearchInitCount() >= 0 ? Level.QuickSearchInitCount() : Level.ChildCount();
    std::vector<TExCustomMenuItem *> order;
    for (int i = 0; i < own; ++i)
        order.push_back(Level.ChildMenu(i));
    if (S.Mode == 1 || S.Mode == 2)
        std::stable_sort(order.begin(), order.end(), byText);
    else
        std::stable_sort(order.begin(), order.end(), byUse);
    constexpr int rankColumn = TExMenuItem::ColumnCount - 1;
    std::vector<std::pair<TExMenuItem *, QString>> kept;
    for (size_t r = 0; r < order.size(); ++r) {
        if (order[r]->IsSplitter())
            continue;
        auto *item = static_cast<TExMenuItem *>(order[r]);
        kept.emplace_back(item, item->Caption(rankColumn));
        item->SetCaption(rankColumn, QStringLiteral("%1").arg(r, 8, 10, QLatin1Char('0')));
    }
    Level.SortRuns(rankColumn, true);
    for (const auto &[item, caption] : kept)
        item->SetCaption(rankColumn, caption);
    for (int i = 0; i < own; ++i) {
        TExCustomMenuItem *child = Level.ChildMenu(i);
        if (child->IsSplitter() || dynamic_cast<TExtendedFile *>(child->Data))
            continue;
        auto *sub = static_cast<TExMenuItem *>(child);
        if (sub->ChildCount() > 1)
            SortLevel(*sub, S, Collator);
    }
}

} // namespace

int PopupSortColumn(int Column)
{
    const int second = kPopupSortFields[1];
    return Column == 1 && second >= 0 && second <= 4 ? second : kPopupSortFields[0];
}

void SortPopupEntries(TExMenuItem &Root, const TPopupSortSettings &Settings)
{
    if (Settings.Mode < 1 || Settings.Mode > 4 || dynamic_cast<TExtendedFile *>(Root.Data))
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    SortLevel(Root, Settings, collator);
}

void SortPopupItems(TExPopupMenu *Menu, TSettings &Settings)
{
    if (!Menu)
        return;
    const QString popup = QStringLiteral("Popup");
    TPopupSortSettings s;
    s.Mode = Settings.Int(popup, QStringLiteral("SortPopupMode"));
    s.Column = Settings.Int(popup, QStringLiteral("SortPopupCol"));
    s.Descending = Settings.Int(popup, QStringLiteral("SortPopupDir")) == 1;
    SortPopupEntries(Menu->Items(), s);
}

} // namespace bvx
