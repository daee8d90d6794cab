#pragma once
// The statistics writer: the main thread queues what its user does with
// phrases, a worker owns the connection to the statistics database, sends
// the queued entries in batches (one transaction each, values bound),
// registers the user, marks the start and end of each connection and
// reconnects after failures.

#include "database/any_db_data.h"
#include "foundation/system_thread.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <utility>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace bvx {

// Action code of a statistics entry; its meaning belongs to the callers.
using TStatsAction = int;

// What the owner learns from the writer; every call arrives on the main thread.
class ISQLStatsOwner {
public:
    virtual ~ISQLStatsOwner() = default;
    virtual void SQLStatsServerLogMessage(const QString &Msg) = 0;
    virtual void SQLStatsServerErrMessage(const QString &Msg) = 0;
    virtual void SetSQLStatsConnected(bool Value) = 0;
    virtual void SQLStatsDisconnect() = 0;
};

// One queued entry: an action or a description of an item.
struct TStatsEntry {
    bool IsDescription = false;
    QString FileGUID;
    TStatsAction Action = 0;
    QString PID, DataID;
    int ParentType = 0, DataType = 0, ActionData = 0, ActionData2 = 0;
    QString ActionDataStr, ActionDataStr2;
    QString Description;
};

class TSQLStatsThread : public TThreadEx {
public:
    // AServer: flag digit, driver number, "|", path (host ":" database, or a
    // file for SQLite). The worker starts at once.
    TSQLStatsThread(ISQLStatsOwner *AOwner, const QString &AServer, const QString &AUserName,
                    const QString &AUserDomain, const QString &AUserGroups, qint16 AUserSpeed, long double AUserLoan);
    ~TSQLStatsThread() override;

    bool Connected() const { return fConnected.load(); }

    // Main thread; never waits for the database.
    void AddStatsEntry(TStatsAction Action, const QString &FileGUID, const QString &PID, const QString &DataID,
                       int ParentType, int DataType, int ActionData, const QString &ActionDataStr, int ActionData2,
                       const QString &ActionDataStr2);
    void AddDescEntry(const QString &FileGUID, const QString &DataDesc, const QString &DataID);

    // One item's runs in the statistics of a phrase file: its id, the count
    // of its runs and the date of the last one (database text).
    struct TFileStatsRow {
        QString DataId;
        qint64 Exec = 0;
        QString LastExec;
    };
    // Done gets the file's id in the statistics (0: none), its rows and an
    // error text (empty: none), on the main thread.
    using TFileStatsDone =
        std::function<void(qint64 Fid, const std::vector<TFileStatsRow> &Rows, const QString &Error)>;
    // The statistics of a phrase file, read on the worker's own connection
    // (a SQLite statistics file is held by it alone). Main thread; never
    // waits for the database.
    void RequestFileStats(const QString &FileGUID, TFileStatsDone Done);

    // Asks the worker to stop; both of its waits end at once.
    void Stop();

    // Wait after a failed cycle (10 s by default) and for queued work (1.5 s).
    std::atomic<int> RetryInterval{10000};
    std::atomic<int> WorkWait{1500};
    // Statistics file ids looked up in the database so far (the rest came
    // from the cache).
    int FileIdLookups() const { return fFileIdLookups.load(); }

protected:
    void Execute() override;

private:
    bool RunCycle(QString &LogText);
    void SendBatch(const QString &UID, std::vector<TStatsEntry> &Actions, std::vector<TStatsEntry> &Descriptions);
    qint64 FileId(const QString &GUID);
    void Post(std::function<void(ISQLStatsOwner &)> Call);

    ISQLStatsOwner *Owner;
    int drv = 0;
    bool osAuth = false;
    QString APath;
    QString UserName, UserDomain, UserGroups;
    qint16 UserSpeed;
    long double UserLoan;
    std::atomic<bool> fConnected{false};
    std::atomic<int> fFileIdLookups{0};
    std::unique_ptr<TAnyDBData> DBData;
    QHash<QString, qint64> FileList;

    std::mutex fLock;
    std::condition_variable_any fWake;
    bool fWork = false;
    std::vector<TStatsEntry> CmdList, DescCmdList;
    std::vector<std::pair<QString, TFileStatsDone>> StatsRequests;
    void ReadRequestedStats(std::vector<std::pair<QString, TFileStatsDone>> &Requests);
    std::shared_ptr<std::atomic<bool>> fAlive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace bvx
