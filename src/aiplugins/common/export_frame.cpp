/*
 * Keeps the texts that exports hand out as bare pointers, one per thread and slot.
 * PrepareLibraryStores must run before the first Keep, and FreeLibraryStores ends the life of
 * every pointer given out.
 */
#include "aiplugins/common/export_frame.h"

#include "aiplugins/common/process_runner.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace bvx::plug
{

namespace
{

struct TSlots {
    std::mutex Lock;
    // Node-based: a text stays where it is while other threads add theirs.
    std::map<std::pair<std::thread::id, const void *>, u16> Texts;
};

std::unique_ptr<TSlots> &Slots()
{
    static std::unique_ptr<TSlots> s;
    return s;
}

} // namespace

void PrepareLibraryStores()
{
    PrepareRunner();
    Slots() = std::make_unique<TSlots>();
}
void FreeLibraryStores()
{
    Slots().reset();
}

TText Keep(const void *Slot, u16 Text)
{
    TSlots &s = *Slots();
    std::lock_guard lock(s.Lock);
    u16 &kept = s.Texts[{std::this_thread::get_id(), Slot}];
    // Replaces this thread's previous text for the slot, so the pointer returned for it earlier is
    // no longer valid.
    kept = std::move(Text);
    return kept.c_str();
}

int32_t Out(const void *Slot, u16 Text, TText *Result)
{
    // Read before the move below, which gives the text away.
    const bool filled = !Text.empty();
    *Result = Keep(Slot, std::move(Text));
    return B(filled);
}

} // namespace bvx::plug
