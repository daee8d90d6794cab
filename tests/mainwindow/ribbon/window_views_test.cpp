// The window's ribbon and actions as a user meets them: the real window
// offscreen over a phrase file, driven by clicks on its trees and tabs.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/language.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class WindowViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        fFile = fHome.AddFile(*fWnd, QStringLiteral("Views"), QStringLiteral("views.qzp"));
        ASSERT_NE(fFile, nullptr);
        fFolder = fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false);
        fPhrase = fFolder->AsFolder()->InsertNew(nullptr, dtPhrase, QStringLiteral("dear"), QString(), false);
        fTrash = fFile->GetTrashFolder();
        fWnd->resize(1100, 700);
        fWnd->show();
        Settle();
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    void ClickFolder(TCustomQozData *Folder)
    {
        TPhraseViews &v = *fWnd->PhraseViews();
        const QModelIndex row = v.DirModel().RevealNode(Folder);
        ASSERT_TRUE(row.isValid());
        for (QModelIndex p = row.parent(); p.isValid(); p = p.parent())
            v.DirTree()->expand(p);
        Settle();
        v.DirTree()->scrollTo(row);
        QTest::mouseClick(v.DirTree()->viewport(), Qt::LeftButton, {}, v.DirTree()->visualRect(row).center());
        Settle();
        // The selection follows the click after its pause.
        QTest::qWait(400);
        Settle();
    }
    QAction *Act(const char *Name) { return fWnd->NamedAction(QLatin1String(Name)); }
    // The ribbon's button of an action, when the action is on a shown group.
    QToolButton *ButtonOf(const char *Name)
    {
        for (QToolBar *bar : fWnd->Ribbon()->findChildren<QToolBar *>())
            if (QWidget *w = bar->widgetForAction(Act(Name)))
                return qobject_cast<QToolButton *>(w);
        return nullptr;
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TCustomQozData *fFolder = nullptr, *fPhrase = nullptr, *fTrash = nullptr;
};

} // namespace

TEST_F(WindowViews, TheRibbonOffersTheCatalogueAndATabClickSwitchesIt)
{
    TRibbon *ribbon = fWnd->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(fWnd->menuWidget(), ribbon);
    ASSERT_EQ(ribbon->count(), 4);
    EXPECT_TRUE(ribbon->isVisible());
    // Every action of the catalogue is one action of the window, tagged for translation.
    for (const TActionEntry &e : ActionCatalogue()) {
        QAction *a = fWnd->findChild<QAction *>(QLatin1String(e.Name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(a, nullptr) << e.Name;
        // Tagged as listed, or retagged by the focused item (Delete of a file).
        EXPECT_EQ(ObjectTag(a) > 0, e.Tag > 0) << e.Name;
        EXPECT_FALSE(a->text().isEmpty()) << e.Name;
    }
    // The group for the macro menus is there, empty until they fill it.
    ASSERT_NE(ribbon->Group(QStringLiteral("MacrosBar")), nullptr);
    const int help = ribbon->TabIndex(QStringLiteral("RibbonTabHelp"));
    ASSERT_GE(help, 0);
    QTabBar *tabs = ribbon->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(help).center());
    Settle();
    EXPECT_EQ(ribbon->currentIndex(), help);
    QToolButton *helpButton = ButtonOf("HelpAct");
    ASSERT_NE(helpButton, nullptr);
    EXPECT_TRUE(helpButton->isVisible());
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Ribbon tab: RibbonTabHelp")));
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/brevantix_ribbon_help.png"));
}

TEST_F(WindowViews, TheEditTabFitsAScreenAndATooWideTabScrollsBelowItsCaptions)
{
    // The program's own captions: their widths decide how much fits.
    AppLanguage().SetSource(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
    const auto untranslated = qScopeGuard([] { AppLanguage().SetSource(QString()); });
    fWnd->Language().ApplyLanguage();
    // A phrase: every group of the Edit and View tabs is shown.
    fWnd->PhraseViews()->SelectDataNode(fPhrase, true, true, false);
    Settle();
    TRibbon *ribbon = fWnd->Ribbon();
    ASSERT_TRUE(ribbon->GroupShown(QStringLiteral("ViewContentBar")));
    const int edit = ribbon->TabIndex(QStringLiteral("RibbonTabEdit"));
    ASSERT_GE(edit, 0);
    // The width of the screen a new user meets, the window a new user gets
    // (its groups collapsed to fit), a window too narrow even for those.
    const struct {
        int Width;
        bool EditScrolls;
    } cases[] = {{1280, false}, {995, false}, {600, true}};
    for (const auto &c : cases) {
        fWnd->resize(c.Width, 800);
        Settle();
        for (int t = 0; t < ribbon->count(); ++t) {
            QTabBar *tabs = ribbon->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(t).center());
            Settle();
            auto *page = qobject_cast<QScrollArea *>(ribbon->widget(t));
            ASSERT_NE(page, nullptr);
            const QString where =
                QStringLiteral("%1 at %2 px").arg(page->objectName()).arg(c.Width);
            QScrollBar *bar = page->horizontalScrollBar();
            if (t == edit)
                EXPECT_EQ(bar->isVisible(), c.EditScrolls) << where.toStdString();
            // In one row the groups fit or the bar lies below them, every caption wholly in sight.
            const int barTop =
                bar->isVisible() ? bar->mapTo(page, QPoint(0, 0)).y() : page->height();
            for (TRibbonGroup *g : page->findChildren<TRibbonGroup *>()) {
                if (g->isHidden() || g->Bar()->actions().isEmpty())
                    continue;
                const QString group = where + u' ' + g->objectName();
                // A button that shows its picture only still names itself.
                if (g->Compact())
                    for (QToolButton *b : g->Bar()->findChildren<QToolButton *>())
                        if (b->isVisible() && !b->icon().isNull())
                            EXPECT_FALSE(b->toolTip().isEmpty())
                                << (group + u' ' + b->objectName()).toStdString();
                const QRect label(g->Label()->mapTo(page, QPoint(0, 0)), g->Label()->size());
                EXPECT_LE(label.bottom(), barTop - 1) << group.toStdString();
                EXPECT_GE(label.height(), g->Label()->fontMetrics().height())
                    << group.toStdString();
                if (!bar->isVisible())
                    EXPECT_LE(g->mapTo(page, QPoint(g->width(), 0)).x(), page->width())
                        << group.toStdString();
            }
            if (t == edit)
                fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                  QStringLiteral("/brevantix_ribbon_edit_%1.png").arg(c.Width));
        }
    }
}

TEST_F(WindowViews, ActionsAndGroupsFollowTheFocusedItem)
{
    ASSERT_NE(fTrash, nullptr);
    // A folder: new items and a plain delete.
    ClickFolder(fFolder);
    ASSERT_EQ(fWnd->PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree), fFolder);
    EXPECT_TRUE(Act("NewPhraseAct")->isEnabled());
    EXPECT_TRUE(Act("NewFolderAct")->isEnabled());
    EXPECT_EQ(ObjectTag(Act("DelAct")), 258);
    EXPECT_EQ(ObjectTag(Act("NewPhraseAct")), 252);
    EXPECT_FALSE(fWnd->Ribbon()->GroupShown(QStringLiteral("TrashBar")));
    EXPECT_TRUE(fWnd->Ribbon()->GroupShown(QStringLiteral("InsertRecordBar")));
    ASSERT_NE(ButtonOf("NewPhraseAct"), nullptr);
    EXPECT_TRUE(ButtonOf("NewPhraseAct")->isEnabled());
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/brevantix_ribbon_folder.png"));

    // The file: deleting it is closing it.
    ClickFolder(fFile);
    EXPECT_EQ(ObjectTag(Act("DelAct")), 199);

    // The empty trash: only the trash group, nothing to empty or restore.
    ClickFolder(fTrash);
    EXPECT_TRUE(fWnd->Ribbon()->GroupShown(QStringLiteral("TrashBar")));
    for (const char *g : {"InsertRecordBar", "EditRecordsBar", "ClbRecordsBar", "ImportExportBar"})
        EXPECT_FALSE(fWnd->Ribbon()->GroupShown(QLatin1String(g))) << g;
    EXPECT_FALSE(Act("EmptyTrash2Act")->isEnabled());
    EXPECT_FALSE(Act("RestoreAllFromTrashAct")->isEnabled());
    EXPECT_FALSE(Act("NewPhraseAct")->isEnabled());
    EXPECT_FALSE(Act("RestoreFromTrashAct")->isVisible());
    // The phrase list's date and editor columns tell when and by whom items went.
    const TFolderContentsModel &m = fWnd->PhraseViews()->ListModel();
    const QString inTrash = m.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString();
    ClickFolder(fFolder);
    EXPECT_NE(m.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), inTrash);
    EXPECT_TRUE(Act("NewPhraseAct")->isEnabled());

    // A phrase moved to the trash: the trash can be emptied and restored.
    ASSERT_TRUE(fPhrase->MoveToTrash(false));
    ClickFolder(fTrash);
    EXPECT_TRUE(Act("EmptyTrash2Act")->isEnabled());
    EXPECT_TRUE(Act("RestoreAllFromTrashAct")->isEnabled());
}

namespace
{

// Drags a splitter handle by Dx pixels as the mouse does.
void DragHandle(QSplitterHandle *Handle, int Dx)
{
    const QPoint from = Handle->rect().center();
    const QPoint to = from + QPoint(Dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, Handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, Handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, Handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Handle, &release);
    QApplication::processEvents();
}

} // namespace

TEST_F(WindowViews, SplittersKeepTheirMinimumsAndTheWidthsComeBackAtTheNextStart)
{
    TPhraseViews &v = *fWnd->PhraseViews();
    QSplitter *s = v.Splitter();
    const int tree = s->indexOf(v.DirTree()), list = s->indexOf(v.PhrasesTree()), editor = s->indexOf(v.DetailArea());
    ASSERT_GE(editor, 0);
    // The folder tree pushed to the left edge stops at its minimum.
    DragHandle(s->handle(list), -v.DirTree()->width());
    EXPECT_EQ(v.DirTree()->width(), 180);
    // The phrase list pushed into the editor leaves the editor its room.
    DragHandle(s->handle(editor), s->width());
    EXPECT_GE(v.DetailArea()->width(), 316);
    EXPECT_LE(v.DetailArea()->width(), 316 + 2 * s->handleWidth());
    // Back to a panel that leaves the editor room at any window size.
    DragHandle(s->handle(editor), 450 - (v.DirTree()->width() + s->handleWidth() + v.PhrasesTree()->width()));
    const int panel = v.DirTree()->width() + s->handleWidth() + v.PhrasesTree()->width();
    const QString mw = QStringLiteral("Main Window");
    EXPECT_EQ(fWnd->Settings().Int(mw, QStringLiteral("MainSplitterWidth")), panel);
    EXPECT_EQ(fWnd->Settings().Int(mw, QStringLiteral("TreeSplitterWidth")), 180);
    // The window as the user left it, wide enough for that panel.
    for (const auto &[key, value] : {std::pair{"Left", 0}, {"Top", 0}, {"Width", 1100}, {"Height", 700}})
        fWnd->Settings().SetValue(mw, QLatin1String(key), value);
    fWnd->SaveSettings(QString(), true);
    Q_UNUSED(tree);

    // The next start puts them back.
    fWnd.reset();
    fWnd = fHome.StartWindow();
    fWnd->ShowProgramWindow();
    Settle();
    TPhraseViews &again = *fWnd->PhraseViews();
    EXPECT_EQ(again.DirTree()->width(), 180);
    EXPECT_EQ(again.DirTree()->width() + again.Splitter()->handleWidth() + again.PhrasesTree()->width(), panel);
}
