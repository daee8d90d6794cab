// The full macro menu, built on each context menu, against making the same
// actions and sub-menus directly.
#include "common/offscreen_app.h" // bench/
#include "macros/macro_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{

void BM_BuildMacroMenuItems(benchmark::State &State)
{
    bvx::bench::OffscreenApp();
    QMenu root;
    bvx::TMacroPopup popup;
    const bvx::TMacroMenuHandlers h = popup.Handlers();
    for (auto _ : State) {
        bvx::BuildMacroMenuItems(&root, 0x1FF, false, QString(), h);
        benchmark::DoNotOptimize(root.actions().size());
    }
}
BENCHMARK(BM_BuildMacroMenuItems)->Unit(benchmark::kMicrosecond);

// The same tree copied by hand: captions, pictures, menus, separators, one
// handler each.
void BM_SameMenuDirectly(benchmark::State &State)
{
    bvx::bench::OffscreenApp();
    QMenu shape;
    bvx::TMacroPopup popup;
    bvx::BuildMacroMenuItems(&shape, 0x1FF, false, QString(), popup.Handlers());
    QMenu root;
    std::function<void(QAction *)> click = [](QAction *) {};
    std::function<void(QMenu *, QMenu *)> copy = [&](QMenu *From, QMenu *To) {
        for (QAction *a : From->actions()) {
            if (a->isSeparator())
                To->addSeparator();
            else if (a->menu())
                copy(a->menu(), To->addMenu(a->icon(), a->text()));
            else {
                QAction *n = To->addAction(a->icon(), a->text());
                n->setShortcut(a->shortcut());
                QObject::connect(n, &QAction::triggered, n, [n, &click] { click(n); });
            }
        }
    };
    for (auto _ : State) {
        // The menus of the round before go, as the builder's do.
        QList<QMenu *> old = root.findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
        root.clear();
        qDeleteAll(old);
        copy(&shape, &root);
        benchmark::DoNotOptimize(root.actions().size());
    }
}
BENCHMARK(BM_SameMenuDirectly)->Unit(benchmark::kMicrosecond);
} // namespace
