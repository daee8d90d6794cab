/*
 * Keeps a bounded list of visited items and an index into it, as browsers do for Back and Forward.
 * Add cuts off everything after the current item before appending, and each deletion adjusts
 * fCurrentItem so that it stays within the list. Items are compared and returned as pointers,
 * never dereferenced.
 */
#include "ui/browse_history.h"

#include <algorithm>

namespace bvx
{

void TBrowseHistory::DeleteOldest(int Times)
{
    for (int i = 0; i < Times && fList.size() > 1; ++i) {
        fList.pop_front();
        // The index moves down with its item; at 0 it stays and names the next oldest.
        if (fCurrentItem >= 1)
            --fCurrentItem;
    }
}

void TBrowseHistory::DeleteNewest(int Times)
{
    for (int i = 0; i < Times && fList.size() > 1; ++i)
        fList.pop_back();
    fCurrentItem = std::min(fCurrentItem, Count() - 1);
}

void TBrowseHistory::Add(TItem AData)
{
    // With 10 items, a maximum of 10 and index 6, three newer items go and no old one has to.
    DeleteNewest(Count() - 1 - fCurrentItem);
    if (Count() >= fMaxItems)
        DeleteOldest(Count() - fMaxItems + 1);
    fList.push_back(AData);
    fCurrentItem = Count() - 1;
}

bool TBrowseHistory::Remove(TItem AData)
{
    bool removed = false;
    // Runs backwards so that an erase does not shift indexes still to be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        if (fList[size_t(i)] != AData)
            continue;
        fList.erase(fList.begin() + i);
        removed = true;
        if (i < fCurrentItem)
            --fCurrentItem;
    }
    // Removing the last item while it was current leaves the index past the end.
    if (fCurrentItem >= Count())
        fCurrentItem = Count() - 1;
    return removed;
}

void TBrowseHistory::Clear()
{
    fList.clear();
    fCurrentItem = -1;
}

bool TBrowseHistory::Exists(TItem AData) const
{
    return std::find(fList.begin(), fList.end(), AData) != fList.end();
}

TBrowseHistory::TItem TBrowseHistory::CurrentItem() const
{
    return fCurrentItem >= 0 && fCurrentItem < Count() ? fList[size_t(fCurrentItem)] : nullptr;
}

TBrowseHistory::TItem TBrowseHistory::Prev()
{
    if (fCurrentItem > 0)
        --fCurrentItem;
    return CurrentItem();
}

TBrowseHistory::TItem TBrowseHistory::Next()
{
    if (fCurrentItem < Count() - 1)
        ++fCurrentItem;
    return CurrentItem();
}

TBrowseHistory::TItem TBrowseHistory::SelectItem(int N)
{
    // A negative N passes this test and leaves no current item.
    if (N < Count())
        fCurrentItem = N;
    return CurrentItem();
}

TBrowseHistory::TItem TBrowseHistory::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? fList[size_t(Index)] : nullptr;
}

void TBrowseHistory::SetMaxItems(int Value)
{
    if (Value < 2)
        return;
    fMaxItems = Value;
    if (Count() > fMaxItems)
        DeleteOldest(Count() - fMaxItems);
}

} // namespace bvx
