#pragma once
// A main file of the benchmarks with its trigger registry, and one phrase
// file in it.
#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <memory>

namespace bvx::bench
{

struct TBenchMainFile {
    TEventMonitor Monitor;
    TTriggerRegistrySink Sink{Monitor};
    std::unique_ptr<TMainFile> Main;
    TCustomQozData *File = nullptr;
    explicit TBenchMainFile(const QString &FileName)
    {
        Services().triggers = &Sink;
        RegisterPhraseFileKind();
        Main = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("bench"), QString(), QString());
        Main->AfterConstruction();
        File = Main->InsertNew(Main->LastChild(), dtFile, FileName, QString(), false);
    }
    ~TBenchMainFile() { Services().triggers = nullptr; }
};

} // namespace bvx::bench
