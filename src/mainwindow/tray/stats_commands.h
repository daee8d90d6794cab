#pragma once
// The bridge to the statistics writer (stats_sync_commands.cpp): it starts
// with the statistics database setting, items' actions are queued as
// entries, and its notices reach the log. Also the error report offered at
// the end of a debug run (frame/window_services.cpp). The window owns it.

#include <QString>

#include <functional>
#include <memory>

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;
class TQozFile;
class TSQLStatsThread;
class ISQLStatsOwner;

class TStatsCommands
{
public:
    explicit TStatsCommands(TqozMWnd4 &Window);
    ~TStatsCommands();

    // The statistics writer (with the statistics database setting) and the
    // entries of what is done with items.
    void InitSQLStatsServer();
    void DeInitSQLStatsServer(bool ShuttingDown);
    void SQLUpdateStats(TCustomQozData *AData, int Action, int ActionData = 0, const QString &ActionDataStr = {},
                        int ActionData2 = 0, const QString &ActionDataStr2 = {});
    TSQLStatsThread *StatsWriter() const { return StatsSQLConnection.get(); }
    bool SQLStatsConnected = false;
    // The shared statistics of a phrase file that is no database file
    // (file_stats_load.cpp): while the statistics database is connected, the
    // execution counts and last runs stored there for its items become
    // theirs. LoadOpenFilesSQLStats does it for every such open file.
    void LoadFileSQLStats(TQozFile *File);
    void LoadOpenFilesSQLStats();
    // Runs when a file's statistics were taken (tests and benchmarks wait for it).
    std::function<void()> OnFileStatsLoaded;

    // The error report: the debug log attached to a mail for the address
    // Hidden/BugReportAddress, shown in the mail program before it goes.
    // Every failure on the way is swallowed.
    void SendBugReport();
    // At the end of a debug run the user ended through Exit after errors
    // were logged: offers the error report (or, with the hidden options,
    // points at the log).
    void OfferBugReport();

private:
    TqozMWnd4 &W;
    std::unique_ptr<ISQLStatsOwner> fStatsOwner;
    std::unique_ptr<TSQLStatsThread> StatsSQLConnection;
    bool fStatsShuttingDown = false;
};

} // namespace bvx
