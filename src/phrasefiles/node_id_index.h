#pragma once
// Nodes of a phrase file by their numeric id. Ids are handed out counting up,
// so most of them sit in a flat table indexed by the id (one memory read per
// lookup however many nodes there are); an id far beyond the others (a
// stored file may hold any number) goes to a hash instead, so the table never
// grows beyond about twice the number of nodes.

#include <QHash>

#include <cstddef>
#include <vector>

namespace bvx
{

class TCustomQozData;

class TNodeIDIndex
{
public:
    TCustomQozData *Value(int ID) const
    {
        if (ID >= 0 && size_t(ID) < fFlat.size())
            return fFlat[size_t(ID)];
        return fSparse.isEmpty() ? nullptr : fSparse.value(ID);
    }
    // Node under ID from now on (replacing any other).
    void Set(int ID, TCustomQozData *Node);
    // Forgets ID only while it still names Node.
    void Remove(int ID, TCustomQozData *Node);
    int Count() const { return fCount; }

private:
    static constexpr size_t MinFlat = 1024;
    void Grow(size_t Size);

    std::vector<TCustomQozData *> fFlat;
    QHash<int, TCustomQozData *> fSparse;
    int fCount = 0;
};

} // namespace bvx
