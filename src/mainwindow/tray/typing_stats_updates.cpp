// The typing statistics of the main window: counters from the road, the
// derived savings in the status line and tray hint, and the window.
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/tray_state.h"
#include "mainwindow/tray/typing_stats.h"

#include "mainwindow/tray/stats_autosave.h"
#include "mainwindow/tray/stats_form.h"
#include "settings/settings.h"
#include "ui/tray_icon.h"

#include <QLabel>

namespace bvx
{

bool TMainTray::DoStatistics() const
{
    return Settings && Settings->Bool(QStringLiteral("General"), QStringLiteral("DoStats"));
}

void TMainTray::StoreStatsSoon()
{
    if (Settings && StatsStoreAllowed)
        StoreTypingStatsSoon(fPostTarget.get(), *Settings, *fStats, StatsStoreAllowed);
}

void TMainTray::UpdateStats()
{
    ComputeStatsSavings(*fStats, DoStatistics());
    StoreStatsSoon();
    if (TCustomTrayIconEx *icon = TrayIcon())
        icon->SetHint(GetTrayHint());
    if (StatusChanged)
        StatusChanged();
}

void TMainTray::UpdateStatsChars(int CharCount)
{
    fStats->TodayChars += CharCount;
    fStats->TotalChars += CharCount;
    UpdateStats();
}

void TMainTray::UpdateStatsPhrases()
{
    ++fStats->TodayPhrases;
    ++fStats->TotalPhrases;
    StoreStatsSoon();
}

void TMainTray::ResetStats()
{
    fStats->TodayPhrases = fStats->TotalPhrases = 0;
    fStats->TodayChars = fStats->TotalChars = 0;
    UpdateStats();
}

void TMainTray::SetDoStatistics(bool Value)
{
    if (Settings) {
        Settings->SetValue(QStringLiteral("General"), QStringLiteral("DoStats"), Value);
        // The phrase files count executions in their databases by the same switch.
        Settings->SetValue(QStringLiteral("Phrase File"), QStringLiteral("DoSQLStats"), Value);
    }
    if (ExpansionCountsStats)
        ExpansionCountsStats(Value);
    UpdateStats();
}

void TMainTray::StatsActExecute()
{
    if (!OpenMain || !OpenMain())
        return;
    TStatsFormHost host;
    host.Stats = fStats.get();
    host.DoStats = DoStatistics();
    host.CanConfigGlobal = CanConfigGlobal && CanConfigGlobal();
    host.CanReset = CanResetStats && CanResetStats();
    host.Recompute = [this] { UpdateStats(); };
    host.ResetStats = [this] { ResetStats(); };
    host.DeleteDBStats = [this] {
        if (DeleteDBStats)
            DeleteDBStats();
    };
    host.Help = [this] {
        if (Help)
            Help(QStringLiteral("stats"));
    };
    if (auto ask = AskUser ? AskUser() : nullptr)
        host.AskYesNo = [ask](const QString &, const QString &Text) { return ask(Text); };
    TStatsForm form(std::move(host), DialogParent ? DialogParent() : nullptr);
    Log(QStringLiteral("Statistics window: ") + form.TodayLbl->text(), 3);
    const bool ok = form.exec() == QDialog::Accepted;
    Log(QStringLiteral("Statistics window closed, statistics %1")
            .arg(form.DoStatsChecked() ? "on" : "off"),
        3);
    if (ok)
        SetDoStatistics(form.DoStatsChecked());
}

} // namespace bvx
