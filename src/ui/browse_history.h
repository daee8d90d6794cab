#pragma once
// The Back and Forward list of the main window: every tree item the user
// selects is added, Back and Forward move through the list, and items deleted
// from the tree are removed. The items are references the history does not own.

#include <cstddef>
#include <deque>

namespace bvx
{

class TBrowseHistory
{
public:
    using TItem = void *;

    TBrowseHistory() = default;

    // Appends AData as the current item. The items after the current one go
    // first; the oldest goes only when the list is still full after that, so
    // the item the user stands on is never lost.
    void Add(TItem AData);
    // Removes every occurrence of AData; true when any was removed.
    bool Remove(TItem AData);
    void Clear();
    bool Exists(TItem AData) const;

    // Steps back or forward where there is a step; the current item after it.
    TItem Prev();
    TItem Next();
    // N becomes the current index when it is below the count.
    TItem SelectItem(int N);
    // The item at Index; none outside the list.
    TItem GetItem(int Index) const;

    int Count() const { return int(fList.size()); }
    int CurrentIndex() const { return fCurrentItem; }
    TItem CurrentItem() const;
    bool HasPrev() const { return fCurrentItem > 0; }
    bool HasNext() const { return fCurrentItem < Count() - 1; }
    TItem PreviousItem() const { return HasPrev() ? fList[size_t(fCurrentItem - 1)] : nullptr; }
    TItem NextItem() const { return HasNext() ? fList[size_t(fCurrentItem + 1)] : nullptr; }

    int MaxItems() const { return fMaxItems; }
    // Values below 2 are ignored; the oldest items beyond the new maximum go.
    void SetMaxItems(int Value);

private:
    // Both keep at least one item.
    void DeleteOldest(int Times);
    void DeleteNewest(int Times);

    std::deque<TItem> fList; // oldest first
    int fCurrentItem = -1;   // negative: no current item
    int fMaxItems = 10;
};

} // namespace bvx
