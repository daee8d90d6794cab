// The shared statistics database read back for phrase files that keep no
// statistics of their own: the counts all users' runs left there. The
// statistics writer reads them on its own connection, so the window never
// waits for the database.
#include "mainwindow/tray/stats_commands.h"

#include "mainwindow/frame/main_window.h"

#include "database/sql_stats_thread.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

namespace bvx
{

namespace
{

// The open phrase file of GUID (it may have been closed meanwhile).
TQozFile *OpenFileOf(TqozMWnd4 &W, const QString &GUID)
{
    if (!W.PhraseFiles())
        return nullptr;
    for (TCustomQozFile *f : W.PhraseFiles()->MainFile().Files())
        if (auto *file = dynamic_cast<TQozFile *>(f); file && file->GetFileGUID() == GUID)
            return file;
    return nullptr;
}

} // namespace

void TStatsCommands::LoadFileSQLStats(TQozFile *File)
{
    if (!SQLStatsConnected || !StatsSQLConnection || !File || File->IsSQL())
        return;
    const QString guid = File->GetFileGUID();
    const QString path = File->LocalLocation();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    TqozMWnd4 *w = &W;
    StatsSQLConnection->RequestFileStats(
        guid, [w, guid, path, clock](qint64 Fid, const std::vector<TSQLStatsThread::TFileStatsRow> &Rows,
                                     const QString &Error) {
            if (!Error.isEmpty()) {
                w->DoLog(QStringLiteral("Failed to load SQL stats: ") + Error, 0, true);
                return;
            }
            if (Fid <= 0) {
                w->DoLog(QStringLiteral("No stats found for file: ") + path, 0, true);
                return;
            }
            TQozFile *file = OpenFileOf(*w, guid);
            if (!file)
                return;
            for (const TSQLStatsThread::TFileStatsRow &row : Rows) {
                // Items are counted by their number, in newer files by their UUID.
                if (row.DataId.isEmpty())
                    continue;
                if (auto *item = dynamic_cast<TQozData *>(file->GetDataByID(row.DataId)))
                    item->SetSQLStats(int(row.Exec), row.LastExec);
            }
            w->DoLog(QStringLiteral("Statistics loaded in %1 ms").arg(clock->elapsed()), 0, true);
            if (w->Stats().OnFileStatsLoaded)
                w->Stats().OnFileStatsLoaded();
        });
}

void TStatsCommands::LoadOpenFilesSQLStats()
{
    if (!W.PhraseFiles())
        return;
    for (TCustomQozFile *f : W.PhraseFiles()->MainFile().Files())
        if (auto *file = dynamic_cast<TQozFile *>(f); file && !file->IsSQL())
            LoadFileSQLStats(file);
}

} // namespace bvx
