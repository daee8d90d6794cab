#pragma once
// The typing statistics are stored in the settings file a moment after they
// change, not only at exit: a sudden end of the program loses at most the
// uses of that moment.

#include <functional>

class QObject;

namespace bvx
{

class TSettings;
struct TTypingStats;

// Pause after the last change before the statistics are written.
constexpr int kStatsStoreDelayMs = 2000;

// (Re)starts the owner's one store timer; when it runs out and Allowed
// answers true, the counters go into the settings and their section into the
// settings file (the rest of the file as it is). Settings and Stats live as
// long as the owner.
void StoreTypingStatsSoon(QObject *Owner, TSettings &Settings, const TTypingStats &Stats,
                          std::function<bool()> Allowed, int DelayMs = kStatsStoreDelayMs);

// The same store at once (the timer's work); false when the file could not be
// written.
bool StoreTypingStatsNow(TSettings &Settings, const TTypingStats &Stats);

} // namespace bvx
