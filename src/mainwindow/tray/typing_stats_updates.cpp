// The typing statistics of the main window: counters from the road, the
// derived savings in the status line and tray hint, and the window.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/typing_stats.h"

#include "mainwindow/tray/stats_autosave.h"
#include "mainwindow/tray/stats_form.h"
#include "ui/tray_icon.h"

#include <QLabel>

namespace bvx
{

bool TqozMWnd4::DoStatistics() const
{
    return fSettings.Bool(QStringLiteral("General"), QStringLiteral("DoStats"));
}

void TqozMWnd4::UpdateStats()
{
    ComputeStatsSavings(*fStats, DoStatistics());
    StoreTypingStatsSoon(this, fSettings, *fStats, [this] { return fAppLoaded && !fNoSettings; });
    if (fTray)
        fTray->SetHint(GetTrayHint());
    UpdateStatusBar();
}

void TqozMWnd4::UpdateStatsChars(int CharCount)
{
    fStats->TodayChars += CharCount;
    fStats->TotalChars += CharCount;
    UpdateStats();
}

void TqozMWnd4::UpdateStatsPhrases()
{
    ++fStats->TodayPhrases;
    ++fStats->TotalPhrases;
    StoreTypingStatsSoon(this, fSettings, *fStats, [this] { return fAppLoaded && !fNoSettings; });
}

void TqozMWnd4::ResetStats()
{
    fStats->TodayPhrases = fStats->TotalPhrases = 0;
    fStats->TodayChars = fStats->TotalChars = 0;
    UpdateStats();
}

void TqozMWnd4::SetDoStatistics(bool Value)
{
    fSettings.SetValue(QStringLiteral("General"), QStringLiteral("DoStats"), Value);
    // The phrase files count executions in their databases by the same switch.
    fSettings.SetValue(QStringLiteral("Phrase File"), QStringLiteral("DoSQLStats"), Value);
    if (fExpansion)
        fExpansion->fDoStats = Value;
    UpdateStats();
}

void TqozMWnd4::StatsActExecute()
{
    if (!OpenMain())
        return;
    TStatsFormHost host;
    host.Stats = fStats.get();
    host.DoStats = DoStatistics();
    host.CanConfigGlobal = !fNoSettings;
    host.CanReset = fCmd.doCanResetStats;
    host.Recompute = [this] { UpdateStats(); };
    host.ResetStats = [this] { ResetStats(); };
    host.DeleteDBStats = [this] { Forward(QStringLiteral("DeleteDBStats")); };
    host.Help = [this] { HelpKeyword(QStringLiteral("stats")); };
    if (AskUser)
        host.AskYesNo = [this](const QString &, const QString &Text) { return AskUser(Text); };
    TStatsForm form(std::move(host), this);
    DoLog(QStringLiteral("Statistics window: ") + form.TodayLbl->text(), 3);
    const bool ok = form.exec() == QDialog::Accepted;
    DoLog(QStringLiteral("Statistics window closed, statistics %1").arg(form.DoStatsChecked() ? "on" : "off"), 3);
    if (ok)
        SetDoStatistics(form.DoStatsChecked());
}

} // namespace bvx
