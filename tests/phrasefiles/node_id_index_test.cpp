#include "phrasefiles/node_id_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace bvx;

namespace
{

TCustomQozData *Node(intptr_t N)
{
    return reinterpret_cast<TCustomQozData *>(N * 16);
}

} // namespace

// The index answers as a plain map from id to node would, whatever the ids:
// counting up, far beyond the others (hashed, later inside the grown table),
// negative, replaced, removed by the right and by another node.
TEST(NodeIDIndex, AnswersAsAPlainMap)
{
    std::mt19937 rng(11);
    TNodeIDIndex index;
    std::map<int, TCustomQozData *> plain;
    int next = 1;
    const auto pickID = [&]() -> int {
        switch (rng() % 6) {
        case 0:
            return next++;
        case 1:
            return int(rng() % 6000);
        case 2:
            return 2147483647 - int(rng() % 3);
        case 3:
            return -int(rng() % 4) - 1;
        case 4:
            return next + 1500 + int(rng() % 3000);
        default:
            return plain.empty() ? 0 : std::next(plain.begin(), long(rng() % plain.size()))->first;
        }
    };
    for (int step = 0; step < 8000; ++step) {
        const int id = pickID();
        const intptr_t n = intptr_t(rng() % 50);
        if (rng() % 4 == 0) {
            // Removal only while the id still names that node.
            TCustomQozData *who = rng() % 2 ? plain[id] : Node(n);
            index.Remove(id, who);
            if (plain[id] == who)
                plain[id] = nullptr;
        } else {
            index.Set(id, n == 0 ? nullptr : Node(n));
            plain[id] = n == 0 ? nullptr : Node(n);
        }
    }
    int live = 0;
    for (const auto &[id, node] : plain) {
        ASSERT_EQ(index.Value(id), node) << id;
        live += node != nullptr;
    }
    EXPECT_EQ(index.Count(), live);
    for (int id : {0, 7000, 100000, -100, 2147483646 - 5})
        if (!plain.count(id)) {
            EXPECT_EQ(index.Value(id), nullptr) << id;
        }
}
