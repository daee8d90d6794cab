// The bridge to the statistics writer: it starts with the statistics
// database setting, items' actions are queued as entries, and its notices
// reach the log.
#include "mainwindow/tray/stats_commands.h"

#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"

#include "database/sql_stats_thread.h"
#include "foundation/system_users.h"
#include "foundation/web_links.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "ui/language.h"

namespace bvx
{

namespace
{

// The writer's notices, all on the main thread.
class TStatsOwner : public ISQLStatsOwner
{
public:
    // Holds a reference to the caller's flag, not a copy, so a connection notice changes
    // SQLStatsConnected directly. The window and the flag must therefore outlive this object.
    TStatsOwner(TqozMWnd4 &W, bool &Connected) : fW(W), fConnected(Connected) {}
    void SQLStatsServerLogMessage(const QString &M) override
    {
        fW.DoLog(QStringLiteral("SQL Stats Message: %1").arg(M), 0, true);
    }
    void SQLStatsServerErrMessage(const QString &M) override
    {
        fW.DoLog(QStringLiteral("SQL Stats Error: %1").arg(M), 0, true);
    }
    void SetSQLStatsConnected(bool Value) override
    {
        // The old value is kept because just the change from false to true loads the counts; a
        // repeated true, without a disconnect between, loads nothing again.
        const bool was = fConnected;
        fConnected = Value;
        // The files opened before the connection get their shared counts now.
        if (Value && !was)
            fW.Stats().LoadOpenFilesSQLStats();
    }
    void SQLStatsDisconnect() override { fConnected = false; }

private:
    TqozMWnd4 &fW;
    bool &fConnected;
};

} // namespace

TStatsCommands::TStatsCommands(TqozMWnd4 &Window) : W(Window) {}

TStatsCommands::~TStatsCommands() = default;

// May be called repeatedly: it does nothing once shutdown has begun, while a writer exists or when
// no database is set. The user name is empty as long as there are no phrase files, and the typing
// speed and loan are handed over as they stand at the start.
void TStatsCommands::InitSQLStatsServer()
{
    const QString location = W.Settings().Str(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"));
    if (fStatsShuttingDown || W.Closing() || StatsSQLConnection || location.isEmpty())
        return;
    if (!fStatsOwner)
        fStatsOwner = std::make_unique<TStatsOwner>(W, SQLStatsConnected);
    const QString user = W.PhraseFiles() ? W.PhraseFiles()->MainFile().GetUserName() : QString();
    StatsSQLConnection = std::make_unique<TSQLStatsThread>(
        fStatsOwner.get(), location, user, GetWorkgroupName(), QString(),
        W.Tray().TypingStats().Speed, static_cast<long double>(W.Tray().TypingStats().Loan));
    W.DoLog(QStringLiteral("Statistics writer started"), 3);
}

void TStatsCommands::DeInitSQLStatsServer(bool ShuttingDown)
{
    // This stays set, so a later InitSQLStatsServer cannot start a new writer; a plain stop leaves
    // a restart possible.
    if (ShuttingDown)
        fStatsShuttingDown = true;
    if (!StatsSQLConnection)
        return;
    // The member is emptied before the writer is stopped, so an SQLUpdateStats call arriving
    // during Stop finds no writer and returns.
    std::unique_ptr<TSQLStatsThread> t = std::move(StatsSQLConnection);
    t->Stop();
    t.reset();
    SQLStatsConnected = false;
}

void TStatsCommands::SQLUpdateStats(TCustomQozData *AData, int Action, int ActionData, const QString &ActionDataStr,
                                    int ActionData2, const QString &ActionDataStr2)
{
    if (!StatsSQLConnection)
        return;
    if (!AData) {
        StatsSQLConnection->AddStatsEntry(Action, QString(), QString(), QString(), 0, 0, ActionData, ActionDataStr,
                                          ActionData2, ActionDataStr2);
        return;
    }
    TCustomQozFile *file = AData->ParentFile();
    const QString guid = file ? file->GetFileGUID() : QString();
    // A changed description goes out once, ahead of the action's own entry; clearing the mark
    // keeps the next action from sending it again.
    if (AData->DescNeedUpdate()) {
        AData->SetDescNeedUpdate(false);
        StatsSQLConnection->AddDescEntry(guid, AData->Description(), AData->IDStr());
    }
    TCustomQozData *parent = AData->ParentData();
    // Zero means the item is not in an extended file; for one that is, the type is shifted by one,
    // so ExType 0 is sent as 1.
    const int parentType = file && file->DataType() == dtExtendedFile ? file->ExType() + 1 : 0;
    StatsSQLConnection->AddStatsEntry(Action, guid, parent ? parent->IDStr() : QString(), AData->IDStr(), parentType,
                                      AData->DataType(), ActionData, ActionDataStr, ActionData2, ActionDataStr2);
}

void TqozMWnd4::SupportActExecute()
{
    HelpBubbles().OpenWebPage(GetSupportURL(AppLanguage().CurLanguageID()));
}

} // namespace bvx
