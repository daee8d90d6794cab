#include "phrasefiles/node_id_index.h"

#include <algorithm>

namespace bvx
{

void TNodeIDIndex::Set(int ID, TCustomQozData *Node)
{
    if (ID >= 0 && size_t(ID) >= fFlat.size() && size_t(ID) < std::max(MinFlat, 2 * size_t(fCount) + 2))
        Grow(std::max({size_t(ID) + 1, 2 * fFlat.size(), MinFlat}));
    if (ID >= 0 && size_t(ID) < fFlat.size()) {
        TCustomQozData *&slot = fFlat[size_t(ID)];
        fCount += (slot == nullptr) - (Node == nullptr);
        slot = Node;
        return;
    }
    auto it = fSparse.find(ID);
    if (it == fSparse.end()) {
        if (Node) {
            fSparse.insert(ID, Node);
            ++fCount;
        }
    } else if (Node) {
        it.value() = Node;
    } else {
        fSparse.erase(it);
        --fCount;
    }
}

void TNodeIDIndex::Remove(int ID, TCustomQozData *Node)
{
    if (ID >= 0 && size_t(ID) < fFlat.size()) {
        if (fFlat[size_t(ID)] == Node && Node) {
            fFlat[size_t(ID)] = nullptr;
            --fCount;
        }
        return;
    }
    auto it = fSparse.find(ID);
    if (it != fSparse.end() && it.value() == Node) {
        fSparse.erase(it);
        --fCount;
    }
}

// The hashed ids that now fall inside the table move into it.
void TNodeIDIndex::Grow(size_t Size)
{
    fFlat.resize(Size, nullptr);
    for (auto it = fSparse.begin(); it != fSparse.end();) {
        if (it.key() >= 0 && size_t(it.key()) < Size) {
            fFlat[size_t(it.key())] = it.value();
            it = fSparse.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace bvx
