// The stored forms of triggers: the binary stream of the databases and the
// bar-separated text of the phrase documents, read by the trigger registry.
// The first byte picks the form.
#include "fuzz_target.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_storage.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    if (Size == 0)
        return 0;
    static int nodeA, nodeB;
    TEventMonitor monitor;
    const QByteArray bytes(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    fuzz::Refusable([&] {
        if (Data[0] & 1) {
            // The defaults of a folder first, then a phrase that refers to them.
            TTriggerStream defaults(bytes);
            monitor.LoadTriggersFromStream(defaults, &nodeB, nullptr, true);
            TTriggerStream s(bytes);
            monitor.LoadTriggersFromStream(s, &nodeA, &nodeB, (Data[0] & 2) != 0);
        } else {
            for (const QString &line : fuzz::Utf8(Data + 1, Size - 1).split(QLatin1Char('\n')))
                monitor.LoadTriggersFromString(line, &nodeA, (Data[0] & 2) != 0);
        }
        // What was read is stored again, as a save of the node would.
        TTriggerStream out;
        monitor.SaveTriggersToStream(out, &nodeA);
        TTriggerStream back(out.Bytes());
        TEventMonitor again;
        again.LoadTriggersFromStream(back, &nodeA, nullptr, true);
    });
    return 0;
}
