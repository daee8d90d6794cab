// The node XML of phrase documents, read into a phrase file's tree with the
// real trigger registry behind it: the UTF-16 stream form of the databases
// and clipboard (first byte odd) and the text form of the archives.
#include "fuzz_target.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/test_doubles.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    if (Size == 0)
        return 0;
    test::TreeFixture t;
    test::MemoryArchive archive;
    t.file->archive = &archive;
    TEventMonitor monitor;
    TTriggerRegistrySink sink(monitor);
    Services().triggers = &sink;
    t.file->loading = true;
    fuzz::Refusable([&] {
        if (Data[0] & 1)
            ParseFolderXMLStream(
                QByteArray(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1)), t.file);
        else
            ParseFolderXML(fuzz::Utf8(Data + 1, Size - 1), t.file);
    });
    t.file->loading = false;
    // What was read is written again, as the next save would.
    fuzz::Refusable([&] { (void)t.file->GenXMLNode(true); });
    t.main.reset();
    return 0;
}
