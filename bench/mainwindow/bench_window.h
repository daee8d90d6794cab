/*
 * Builds the fixture in one constructor: it starts the application and a window, adds a phrase
 * file, fills it between BeginUpdate and EndUpdate, then shows the window and selects a phrase.
 * Benchmarks read Wnd and Focused once the constructor has returned.
 */
#pragma once
// A main window on a file of Phrases phrases in folders of 1,000, shown
// offscreen with the 501st phrase of the first folder focused.
#include "common/offscreen_app.h" // bench/
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "window_home.h"

#include <memory>

namespace bvx::bench
{

struct TBenchWindow {
    // Members are destroyed in reverse order, so Wnd goes before the home that started it.
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TCustomQozData *Focused = nullptr;
    explicit TBenchWindow(int Phrases)
    {
        OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        TQozFile *file = Home.AddFile(*Wnd, QStringLiteral("Bench"), QStringLiteral("bench.qzp"));
        TMainFile &main = Wnd->PhraseFiles()->MainFile();
        main.BeginUpdate();
        // The division drops the remainder: 2500 makes two full folders, and a count below 1000
        // makes none and leaves Focused null.
        for (int f = 0; f < Phrases / 1000; ++f) {
            TCustomQozFolder *folder =
                file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Folder %1").arg(f),
                                QString(), false)
                    ->AsFolder();
            for (int i = 0; i < 1000; ++i) {
                TCustomQozData *p =
                    folder->InsertNew(folder->LastChild(), dtPhrase,
                                      QStringLiteral("Phrase %1").arg(i), QString(), false);
                if (f == 0 && i == 500)
                    Focused = p;
            }
        }
        main.EndUpdate();
        Wnd->resize(1100, 700);
        Wnd->show();
        Wnd->PhraseViews()->SelectDataNode(Focused, true, true, false);
        test::SettleEvents();
    }
};

} // namespace bvx::bench
