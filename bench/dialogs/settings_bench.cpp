// The settings window: its first show (the widget tree of every page group,
// translated, the settings loaded and the tree of pages built) beside the
// bare widget tree, and a later show beside the first; a setting changed from
// outside (ApplyConfigValue: the settings written, the file changed, read
// again) beside one plain load and save of the settings file.
#include "common/offscreen_app.h" // bench/
#include "dialogs/settings_window.h"
#include "mainwindow/frame/main_window.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"
#include "window_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

// The program's English texts, copied beside the benchmark by the build.
void LoadTexts()
{
    bench::OffscreenApp();
    static const bool loaded = [] {
        const QString path =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qozlang.dat"));
        if (QFile::exists(path))
            AppLanguage().SetSource(path);
        SetMessageSink([](QWidget *, const QString &, const QString &, int) { return int(IDNO); });
        return true;
    }();
    (void)loaded;
}

TSettingsHost Host(TSettings &S)
{
    TSettingsHost h;
    h.Settings = &S;
    h.ProgramVersion = QStringLiteral("1.0");
    h.UserDataFolder = QDir::tempPath() + QStringLiteral("/");
    return h;
}

// Baseline: the widget tree of every page, neither translated nor loaded.
void BM_SettingsWidgetTree(benchmark::State &state)
{
    LoadTexts();
    TSettings settings;
    for (auto _ : state) {
        auto form = std::make_unique<TSettingsForm>(Host(settings));
        benchmark::DoNotOptimize(form.get());
    }
}
BENCHMARK(BM_SettingsWidgetTree)->Unit(benchmark::kMillisecond);

// The first show as the hand-over makes it: created, translated, shown
// (which loads the settings and builds the tree of pages).
void BM_SettingsFirstShow(benchmark::State &state)
{
    LoadTexts();
    TSettings settings;
    for (auto _ : state) {
        auto form = std::make_unique<TSettingsForm>(Host(settings));
        form->Translate();
        form->show();
        benchmark::DoNotOptimize(form->ActivePage());
        form->hide();
    }
}
BENCHMARK(BM_SettingsFirstShow)->Unit(benchmark::kMillisecond);

// A later show of the window made once: the settings loaded again, the tree
// rebuilt, the last page selected.
void BM_SettingsLaterShow(benchmark::State &state)
{
    LoadTexts();
    TSettings settings;
    TSettingsForm form(Host(settings));
    form.Translate();
    form.show();
    form.hide();
    for (auto _ : state) {
        form.show();
        benchmark::DoNotOptimize(form.ActivePage());
        form.hide();
    }
}
BENCHMARK(BM_SettingsLaterShow)->Unit(benchmark::kMillisecond);

// A new user's window in a private home, kept for the two benchmarks below.
struct TSettingsWindow {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TSettingsWindow()
    {
        LoadTexts();
        Home.Prepare();
        Wnd = Home.StartWindow();
    }
};

TSettingsWindow &Window()
{
    static TSettingsWindow w;
    return w;
}

// Baseline: the settings file written and read once.
void BM_SettingsFileLoadSave(benchmark::State &state)
{
    TqozMWnd4 &w = *Window().Wnd;
    for (auto _ : state) {
        w.SaveSettings(QString(), true);
        benchmark::DoNotOptimize(w.LoadSettings(false, QString(), false));
    }
}
BENCHMARK(BM_SettingsFileLoadSave)->Unit(benchmark::kMillisecond);

// A "setsetting" from outside; each run changes the value, so that the file
// really changes.
void BM_ApplyConfigValue(benchmark::State &state)
{
    TqozMWnd4 &w = *Window().Wnd;
    int delay = 10;
    for (auto _ : state) {
        delay = delay == 10 ? 20 : 10;
        w.ApplyConfigValue(QStringLiteral("Expert"), QStringLiteral("KeyDelay"), 1,
                           QString::number(delay));
    }
}
BENCHMARK(BM_ApplyConfigValue)->Unit(benchmark::kMillisecond);

} // namespace
