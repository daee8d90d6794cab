// The ribbon at a new user's window width and at a common screen's: every
// tab's groups lie inside the ribbon without a scroll bar or a tool bar's
// overflow arrow, collapsing to small buttons or one drop-down button when
// narrow and expanding again when wider; the ribbon keeps its height through
// all of it, so the trees below stay where they were laid out.
#include "mainwindow/frame/window_language.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/window_looks_fixture.h"
#include "ui/language.h"

#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace bvx;
using test::WindowLooksOnScreen;

namespace
{

QString Shots()
{
    return qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
}

void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(50);
        test::SettleEvents();
    }
}

QList<TRibbonGroup *> ShownGroups(QWidget *Page)
{
    QList<TRibbonGroup *> shown;
    for (TRibbonGroup *g : Page->findChildren<TRibbonGroup *>())
        if (g->isVisible())
            shown << g;
    return shown;
}

} // namespace

TEST_F(WindowLooksOnScreen, EveryRibbonTabFitsANewUsersWindowAndAWideOneWithoutMovingTheTrees)
{
    // The program's own captions: their widths decide how much fits.
    AppLanguage().SetSource(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
    const auto untranslated = qScopeGuard([] { AppLanguage().SetSource(QString()); });
    fWnd->Language().ApplyLanguage();
    ASSERT_GT(AppLanguage().LanguageCount(), 0);
    TRibbon *ribbon = fWnd->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    QTreeView *tree = fWnd->PhraseViews()->DirTree();
    struct TWidth {
        int Width;
        QMap<QString, int> Levels; // group -> level, over all tabs
    } widths[] = {{994, {}}, {1280, {}}};
    int ribbonHeight = -1;
    for (TWidth &w : widths) {
        fWnd->resize(w.Width, 700);
        Settle();
        ASSERT_EQ(fWnd->width(), w.Width);
        for (int i = 0; i < ribbon->count(); ++i) {
            ribbon->setCurrentIndex(i);
            Settle();
            const QPoint treeAt = tree->mapTo(fWnd.get(), QPoint());
            auto *page = qobject_cast<QScrollArea *>(ribbon->widget(i));
            ASSERT_NE(page, nullptr);
            const QString tab = page->objectName();
            const std::string where = tab.toStdString() + " at " + std::to_string(w.Width);
            fWnd->grab().save(QStringLiteral("%1/ribbon_%2_%3.png").arg(Shots(), tab).arg(w.Width));
            EXPECT_FALSE(page->horizontalScrollBar()->isVisible()) << where;
            const QList<TRibbonGroup *> groups = ShownGroups(page);
            EXPECT_FALSE(groups.isEmpty()) << where;
            for (TRibbonGroup *g : groups) {
                const std::string name = g->objectName().toStdString() + " of " + where;
                const QRect r(g->mapTo(ribbon, QPoint()), g->size());
                EXPECT_GE(r.left(), 0) << name;
                EXPECT_LE(r.right(), ribbon->width() - 1) << name;
                w.Levels[g->objectName()] = g->Level();
                // No tool bar shows its overflow arrow over its last button.
                for (QToolButton *b :
                     g->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
                    EXPECT_FALSE(b->isVisible()) << name;
                // A group shown as one button opens a menu of its commands.
                if (g->Level() == 2) {
                    EXPECT_TRUE(g->DropButton()->isVisible()) << name;
                    EXPECT_FALSE(g->Bar()->isVisible()) << name;
                    QMenu *menu = g->DropButton()->menu();
                    ASSERT_NE(menu, nullptr) << name;
                    emit menu->aboutToShow();
                    // Each shown command, and each button of its own menu
                    // (the macro groups) as that menu's entry.
                    int shown = 0;
                    for (QAction *a : g->Bar()->actions()) {
                        if (!a->isVisible() || a->isSeparator())
                            continue;
                        QAction *entry = a;
                        if (qobject_cast<QWidgetAction *>(a)) {
                            auto *button =
                                qobject_cast<QToolButton *>(g->Bar()->widgetForAction(a));
                            if (!button || button->defaultAction() || !button->menu() ||
                                button->objectName().endsWith(QLatin1String("More")))
                                continue;
                            entry = button->menu()->menuAction();
                        }
                        ++shown;
                        EXPECT_TRUE(menu->actions().contains(entry))
                            << DropEntryName(entry).toStdString() << " of " << name;
                    }
                    EXPECT_GT(shown, 0) << name;
                }
            }
            // The ribbon is as high on every tab and at every width, and the
            // trees are where the window laid them out.
            if (ribbonHeight < 0)
                ribbonHeight = ribbon->height();
            EXPECT_EQ(ribbon->height(), ribbonHeight) << where;
            Settle();
            EXPECT_EQ(tree->mapTo(fWnd.get(), QPoint()), treeAt) << where;
        }
    }
    // The wide window gives the groups their room back: none is smaller at
    // 1280 than at 994, and some are larger.
    int wider = 0;
    for (auto it = widths[1].Levels.cbegin(); it != widths[1].Levels.cend(); ++it) {
        EXPECT_LE(it.value(), widths[0].Levels.value(it.key())) << it.key().toStdString();
        wider += it.value() < widths[0].Levels.value(it.key());
    }
    EXPECT_GT(wider, 0);
    // Narrow again: the same collapse as before.
    fWnd->resize(994, 700);
    Settle();
    for (int i = 0; i < ribbon->count(); ++i) {
        ribbon->setCurrentIndex(i);
        Settle();
        for (TRibbonGroup *g : ShownGroups(ribbon->widget(i)))
            EXPECT_EQ(g->Level(), widths[0].Levels.value(g->objectName()))
                << g->objectName().toStdString();
    }
}

TEST_F(WindowLooksOnScreen, TheViewTabsZoomGroupHoldsTheEditorsZoomCommands)
{
    TRibbonGroup *zoom = fWnd->Ribbon()->Group(QStringLiteral("ZoomBar"));
    ASSERT_NE(zoom, nullptr);
    QStringList names;
    for (QAction *a : zoom->Bar()->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("FontBiggerAct"), QStringLiteral("FontSmallerAct"),
                                  QStringLiteral("FontDefaultAct")}));
}

// A group that changes its width without a button coming or going (the font
// box wider, then as before) has the row fitted again: the room it takes
// collapses the groups to its right, the room it gives back expands them.
TEST_F(WindowLooksOnScreen, TheRibbonFitsAgainWhenAGroupChangesItsWidth)
{
    TRibbon *ribbon = fWnd->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    auto *fontBox = ribbon->findChild<QWidget *>(QStringLiteral("FontBarItem"));
    ASSERT_NE(fontBox, nullptr);
    fWnd->resize(994, 700);
    ribbon->setCurrentIndex(ribbon->TabIndex(QStringLiteral("RibbonTabEdit")));
    Settle();
    const auto levels = [&] {
        QMap<QString, int> out;
        for (TRibbonGroup *g : ShownGroups(ribbon->currentWidget()))
            out[g->objectName()] = g->Level();
        return out;
    };
    const QMap<QString, int> before = levels();
    const int maxWidth = fontBox->maximumWidth();
    fontBox->setFixedWidth(fontBox->width() + 200);
    Settle();
    const QMap<QString, int> wide = levels();
    int more = 0;
    for (auto it = wide.cbegin(); it != wide.cend(); ++it) {
        EXPECT_GE(it.value(), before.value(it.key())) << it.key().toStdString();
        more += it.value() > before.value(it.key());
    }
    EXPECT_GT(more, 0);
    for (TRibbonGroup *g : ShownGroups(ribbon->currentWidget()))
        EXPECT_LE(g->mapTo(ribbon, QPoint()).x() + g->width(), ribbon->width())
            << g->objectName().toStdString();
    fontBox->setMinimumWidth(0);
    fontBox->setMaximumWidth(maxWidth);
    Settle();
    EXPECT_EQ(levels(), before);
}
