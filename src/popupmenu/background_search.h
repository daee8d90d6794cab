#pragma once
// The background counts beside a find-box search: one thread per database
// phrase file counts, with a connection of its own, how many items match in
// the fields the user did not choose, and reports each count to the main
// thread, which answers whether the thread should stop (a newer search).

#include "database/db_params.h"
#include "popupmenu/phrase_search.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bvx
{

class TDBConnection;

// A count report on the main thread: the file by its GUID, the search it
// belongs to, the field and the count; Stop ends the thread.
using TSearchMatchProc = std::function<void(const QString &FileGUID, const QString &SearchID,
                                            TSearchType SearchType, int Count, bool &Stop)>;

class TBackgroundSearchThread
{
public:
    // One count statement with its bound values.
    struct TCount
    {
        TSearchType FoundType = 0;
        QString SQL;
        std::vector<std::pair<QString, QVariant>> Params;
    };
    // The count statements of the fields not searched (templates expanded
    // on the thread's connection), the file's current level.
    static std::vector<TCount> BuildCounts(TQozSearchTypes SearchTypes, int LID,
                                           bool CaseSensitive, bool Firebird);

    // Starts at once. Receiver's thread (the main thread) runs the reports
    // and AutotextCount (0 or 1) when autotext is to be counted.
    TBackgroundSearchThread(QString SearchID, QString FileGUID, TDBParams Params,
                            std::vector<TCount> Counts, bool CountAutotext, QObject *Receiver,
                            TSearchMatchProc CallBackProc, std::function<int()> AutotextCount);
    // A local SQLite file is held by its own connection alone (exclusive
    // locking): its counts run on that connection on Receiver's thread, one
    // event-loop turn after the search.
    TBackgroundSearchThread(QString SearchID, QString FileGUID, TDBConnection *Shared,
                            std::vector<TCount> Counts, bool CountAutotext, QObject *Receiver,
                            TSearchMatchProc CallBackProc, std::function<int()> AutotextCount);
    // Stops and joins: a report still waiting for the main thread ends unanswered.
    ~TBackgroundSearchThread();
    TBackgroundSearchThread(const TBackgroundSearchThread &) = delete;
    TBackgroundSearchThread &operator=(const TBackgroundSearchThread &) = delete;

    const QString &FileGUID() const { return fFileGUID; }
    const QString &SearchID() const { return fSearchID; }
    bool Finished() const { return fShared->Finished.load(); }
    void Stop();

private:
    struct TShared
    {
        std::mutex Lock;
        std::condition_variable Answered;
        bool HasAnswer = false;
        bool DoStop = false;
        int AutotextFound = 0;
        std::atomic<bool> Finished{false};
        std::atomic<bool> Stopping{false};
    };
    void Execute();
    // Runs the counts on Connection; Report answers whether to go on.
    void RunCounts(TDBConnection &Connection, const std::function<bool(TSearchType, int)> &Report);
    // Runs Job on the receiver's thread and waits for it (or for Stop).
    bool RunOnMain(const std::function<void(TShared &)> &Job);
    bool Report(TSearchType Type, int Count);

    QString fSearchID, fFileGUID;
    TDBParams fParams;
    std::vector<TCount> fCounts;
    bool fCountAutotext;
    QPointer<QObject> fReceiver;
    TSearchMatchProc fCallBack;
    std::function<int()> fAutotextCount;
    std::shared_ptr<TShared> fShared = std::make_shared<TShared>();
    std::thread fThread;
};

} // namespace bvx
