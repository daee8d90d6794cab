// The captions over the trees, the levels menu, the editor's view-mode
// actions, the checks that guard opening files and the selection counts:
// rules as tables, then the real window offscreen over a phrase file.
#include "dialogs/small_dialogs.h"
#include "editors/paste_target_frame.h"
#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_registry_sink.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/ribbon/small_commands.h"
#include "mainwindow/trees/tree_labels.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/search_edit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QSplitter>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &S, std::ostream *Os) { *Os << '"' << S.toStdString() << '"'; }
QT_END_NAMESPACE

namespace
{

QString Texts(int Id)
{
    switch (Id) {
    case 3226: return QStringLiteral("Standard");
    case 3787: return QStringLiteral(" (level: %s)");
    default: return QString();
    }
}

} // namespace

TEST(TreeCaptions, EachViewShowsItsTreesAndCaptions)
{
    struct Case {
        bool List, Two, Subfolders;
        TTreeViewLayout Want;
    } cases[] = {
        // Tree view: two trees name folders and phrases, one tree names phrases.
        {false, true, false, {true, true, false, true, 18, 773}},
        {false, true, true, {true, true, false, true, 18, 3466}},
        {false, false, false, {true, false, false, false, 773, 773}},
        // List view: the result list takes the phrase list's place; in one
        // tree it replaces the folder tree and both captions name the results.
        {true, true, false, {true, false, true, true, 18, 17}},
        {true, false, false, {false, false, true, false, 17, 17}},
        {true, false, true, {false, false, true, false, 17, 17}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TreeViewLayoutFor(c.List, c.Two, c.Subfolders), c.Want)
            << "list " << c.List << " two " << c.Two << " subfolders " << c.Subfolders;
}

TEST(TreeCaptions, TheFolderCaptionNamesTheCurrentLevelOfAFileWithSeveral)
{
    const QString base = QStringLiteral("Folders");
    // One level, or none current: the caption alone.
    EXPECT_EQ(DirLabelCaption(base, 1, true, 1, QString(), Texts), base);
    EXPECT_EQ(DirLabelCaption(base, 2, false, 0, QString(), Texts), base);
    // Level 1 without a name is the default level.
    EXPECT_EQ(DirLabelCaption(base, 2, true, 1, QString(), Texts), QStringLiteral("Folders (level: Standard)"));
    EXPECT_EQ(DirLabelCaption(base, 2, true, 2, QStringLiteral("Deutsch"), Texts),
              QStringLiteral("Folders (level: Deutsch)"));
    // A long name is shortened to 60 characters.
    const QString caption = DirLabelCaption(base, 3, true, 3, QString(100, u'x'), Texts);
    EXPECT_LE(caption.size(), base.size() + 10 + 60);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Folders (level: xxxxxxxx")));
}

TEST(LevelsMenu, ListsTheLevelsOfFilesWithSeveralGroupedByFile)
{
    int a = 0, b = 0, c = 0, special = 0;
    const std::vector<TLevelInfo> levels = {
        {&a, false, 1, 1, QString(), QString(), true},                         // one level: left out
        {&b, false, 2, 1, QString(), QString(), false},                        // default level
        {&b, false, 2, 2, QStringLiteral("Deutsch"), QStringLiteral("Ctrl+2"), true},
        {&special, true, 2, 1, QStringLiteral("Clipboard"), QString(), true}, // special file
        {&special, true, 2, 2, QStringLiteral("Other"), QString(), false},
        {&c, false, 2, 1, QStringLiteral("English"), QString(), true},
        {&c, false, 2, 5, QStringLiteral("Français"), QString(), false},
    };
    const std::vector<TLevelMenuEntry> e = LevelMenuEntries(levels, Texts);
    ASSERT_EQ(e.size(), 4u);
    const struct {
        int Index, Group;
        const char *Caption;
        bool Checked, Separator;
    } want[] = {
        {1, 1, "Standard", false, false},
        {2, 1, "Deutsch\t [Ctrl+2]", true, false},
        {5, 2, "English", true, true},
        {6, 2, "Français", false, false},
    };
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].Index, want[i].Index) << i;
        EXPECT_EQ(e[i].Group, want[i].Group) << i;
        EXPECT_EQ(e[i].Caption, QString::fromUtf8(want[i].Caption)) << i;
        EXPECT_EQ(e[i].Checked, want[i].Checked) << i;
        EXPECT_EQ(e[i].SeparatorBefore, want[i].Separator) << i;
    }
    // One file with two levels shows the menu; two files with two levels do not.
    EXPECT_TRUE(LevelsMenuShown(1, 2));
    EXPECT_FALSE(LevelsMenuShown(2, 2));
    EXPECT_FALSE(LevelsMenuShown(0, 0));
}

TEST(FileChecks, SizeAndBackupSpaceLimits)
{
    EXPECT_FALSE(FileSizeWarned(209'715'200));
    EXPECT_TRUE(FileSizeWarned(209'715'201));
    EXPECT_FALSE(FileSizeWarned(0));
    // Local disks are checked, network mounts and unknown places never.
    const struct {
        int Kind;
        bool Checked;
    } kinds[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const auto &k : kinds)
        EXPECT_EQ(BackupFolderChecked(k.Kind), k.Checked) << k.Kind;
    const struct {
        std::int64_t Free, Files;
        bool Low;
    } space[] = {{199, 0, true}, {200, 0, false}, {500, 250, false}, {499, 250, true}, {100000, 10, false}};
    for (const auto &s : space)
        EXPECT_EQ(BackupSpaceLow(s.Free, s.Files), s.Low) << s.Free << " MiB free, " << s.Files << " MiB files";
}

namespace
{

class WindowPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        fFile = fHome.AddFile(*fWnd, QStringLiteral("Panels"), QStringLiteral("panels.qzp"));
        ASSERT_NE(fFile, nullptr);
        fFolder = test::AddItem(fFile, dtFolder, "Letters");
        test::AddItem(fFolder, dtFolder, "Old");
        for (const char *n : {"dear", "Bye", "cheers"})
            fPhrases << test::AddItem(fFolder, dtPhrase, n);
        fWnd->resize(1100, 700);
        fWnd->show();
        test::SettleEvents();
        SetMessageSink([this](QWidget *, const QString &Text, const QString &Caption, int) {
            fMessages << Caption + QStringLiteral(": ") + Text;
            return fAnswer;
        });
    }
    void TearDown() override
    {
        SetMessageSink({});
        fWnd.reset();
        Log.SetActive(false);
    }
    QAction *Act(const char *Name) { return fWnd->NamedAction(QLatin1String(Name)); }
    void Select(TCustomQozData *Item)
    {
        fWnd->PhraseViews()->SelectDataNode(Item, true, true, false);
        test::SettleEvents();
    }
    QLabel *DirLbl() { return fWnd->PhraseViews()->DirLbl(); }
    QLabel *PhrasesLbl() { return fWnd->PhraseViews()->PhrasesLbl(); }
    // The caption sits over the panel it names.
    static bool Over(QLabel *Label, QWidget *Panel)
    {
        if (Label->isHidden() || Panel->isHidden())
            return false;
        const QWidget *host = Label->window();
        const QRect l(Label->mapTo(host, QPoint(0, 0)), Label->size());
        const QRect p(Panel->mapTo(host, QPoint(0, 0)), Panel->size());
        return l.bottom() < p.top() + 2 && l.left() >= p.left() && l.left() < p.left() + 12 &&
               l.right() <= p.right() + 1;
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TCustomQozData *fFolder = nullptr;
    QList<TCustomQozData *> fPhrases;
    QStringList fMessages;
    int fAnswer = IDNO;
};

} // namespace

TEST_F(WindowPanels, TheCaptionsFollowTheTreesTheViewAndTheSearch)
{
    TPhraseViews &v = *fWnd->PhraseViews();
    Select(fPhrases[0]);
    // Two trees: folders over the folder tree, phrases over the phrase list.
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Folders"));
    EXPECT_EQ(PhrasesLbl()->text(), QStringLiteral("Phrases"));
    EXPECT_TRUE(Over(DirLbl(), v.DirTree()));
    EXPECT_TRUE(Over(PhrasesLbl(), v.PhrasesTree()));
    // The splitter moved: the phrase list's caption moves with it.
    QSplitter *s = v.Splitter();
    QList<int> sizes = s->sizes();
    sizes[0] += 60;
    sizes[2] -= 60;
    s->setSizes(sizes);
    emit s->splitterMoved(sizes[0], 1);
    test::SettleEvents();
    EXPECT_TRUE(Over(PhrasesLbl(), v.PhrasesTree()));
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/brevantix_tree_captions.png"));
    // The phrase list lists subfolders' items too.
    v.SetListSubfolders(true);
    fWnd->TreeCommands().UpdateTreeViewMode();
    EXPECT_EQ(PhrasesLbl()->text(), QStringLiteral("Phrases with subfolder items"));
    v.SetListSubfolders(false);
    fWnd->TreeCommands().UpdateTreeViewMode();
    // One tree: the folder tree holds the phrases and says so; no second caption.
    Act("OneTreeAct")->trigger();
    test::SettleEvents();
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Phrases"));
    EXPECT_TRUE(PhrasesLbl()->isHidden());
    EXPECT_TRUE(Over(DirLbl(), v.DirTree()));
    // A search with several results in one tree: the list over the folder
    // tree's place, captioned as results.
    TMainPopups &find = *fWnd->MainPopups();
    find.FindEdit->SetText(QStringLiteral("e"));
    find.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(find.ListTree->isVisible());
    EXPECT_TRUE(v.DirTree()->isHidden());
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Search results"));
    EXPECT_TRUE(Over(DirLbl(), find.ListTree));
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/brevantix_tree_captions_results.png"));
    // The search goes: the tree and its caption come back.
    find.FindClearBtnClick();
    test::SettleEvents();
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Phrases"));
    EXPECT_TRUE(Over(DirLbl(), v.DirTree()));
    // A second translation gives the same captions.
    fWnd->Language().TranslateUI(true);
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Phrases"));
    // Two trees and a search: the list takes both trees' place and is
    // captioned as results, not as folders.
    Act("TwoTreesAct")->trigger();
    test::SettleEvents();
    find.FindEdit->SetText(QStringLiteral("e"));
    find.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(find.ListTree->isVisible());
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Search results"));
    EXPECT_TRUE(Over(DirLbl(), find.ListTree));
    find.FindClearBtnClick();
    test::SettleEvents();
}

TEST_F(WindowPanels, TheLevelsMenuOffersTheLevelsAndTheFolderCaptionNamesTheCurrentOne)
{
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    const int levelsBefore = main.LevelsCount();
    fWnd->TreeCommands().UpdateLevelsMenu();
    QAction *levels = Act("LevelsMenu");
    EXPECT_FALSE(levels->isVisible()) << "no file has a second level";
    // The file gets two levels.
    main.RegisterLevel(std::make_unique<TQozLevel>(QString(), QString(), 1, 0, fFile));
    main.RegisterLevel(std::make_unique<TQozLevel>(QStringLiteral("Deutsch"), QStringLiteral("DE"), 2, 0, fFile));
    ASSERT_EQ(main.LevelsCount(), levelsBefore + 2);
    fWnd->TreeCommands().UpdateLevelsMenu();
    EXPECT_TRUE(levels->isVisible());
    ASSERT_NE(levels->menu(), nullptr);
    QStringList entries;
    for (QAction *a : levels->menu()->actions())
        if (!a->isSeparator())
            entries << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Standard*"), QStringLiteral("Deutsch")}));
    // The tray's menu offers the same entries.
    EXPECT_TRUE(fWnd->Tray().TrayRightPopup()->actions().contains(levels));
    // An item of the file is focused: its level shows in the folder caption.
    Select(fPhrases[1]);
    EXPECT_EQ(fWnd->TreeCommands().CurLevelFile(), fFile);
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Folders (level: Standard)"));
    // "Content levels" drops down the shown file's levels.
    QAction *manage = Act("ManageLevelsAct");
    QMenu *gallery = fWnd->TreeCommands().LevelsGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(manage->menu(), gallery);
    const auto galleryEntries = [&] {
        QStringList out;
        for (QAction *a : gallery->actions())
            out << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        return out;
    };
    EXPECT_EQ(galleryEntries(), (QStringList{QStringLiteral("Standard*"), QStringLiteral("Deutsch")}));
    // Choosing the level that is current changes nothing and shows no progress.
    const auto switches = [] {
        return int(Log.LogStrings().filter(QStringLiteral("Level switched")).size());
    };
    const int switchesBefore = switches();
    gallery->actions().first()->trigger();
    test::SettleEvents();
    EXPECT_EQ(switches(), switchesBefore);
    EXPECT_EQ(fFile->CurPhraseLevel(), 1);
    // The gallery switches the level too, and the levels menu follows.
    gallery->actions().last()->trigger();
    test::SettleEvents();
    EXPECT_EQ(fFile->CurPhraseLevel(), 2);
    EXPECT_EQ(switches(), switchesBefore + 1);
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Folders (level: Deutsch)"));
    for (QAction *a : levels->menu()->actions())
        if (a->isChecked())
            EXPECT_EQ(a->text(), QStringLiteral("Deutsch"));
    // (The entry rebuilds the menu it is in: it is found first.)
    QAction *standard = nullptr;
    for (QAction *a : levels->menu()->actions())
        if (a->text() == QLatin1String("Standard"))
            standard = a;
    ASSERT_NE(standard, nullptr);
    standard->trigger();
    test::SettleEvents();
    ASSERT_EQ(fFile->CurPhraseLevel(), 1);
    // Rebuilt with the new level checked.
    EXPECT_EQ(galleryEntries(), (QStringList{QStringLiteral("Standard*"), QStringLiteral("Deutsch")}));
    // The second entry switches the file's level.
    for (QAction *a : levels->menu()->actions())
        if (a->text() == QLatin1String("Deutsch"))
            a->trigger();
    test::SettleEvents();
    EXPECT_EQ(fFile->CurPhraseLevel(), 2);
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Folders (level: Deutsch)"));
    QStringList checked;
    for (QAction *a : levels->menu()->actions())
        if (a->isChecked())
            checked << a->text();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Deutsch")});
    // An item of a file without levels: the caption alone.
    TCustomQozData *other = main.FirstChild() != fFile ? main.FirstChild() : nullptr;
    ASSERT_NE(other, nullptr) << "a new user's own file";
    Select(other);
    EXPECT_EQ(DirLbl()->text(), QStringLiteral("Folders"));
    // The file closes while one of its items is focused: nothing refers to it any more.
    Select(fPhrases[1]);
    ASSERT_EQ(fWnd->TreeCommands().CurLevelFile(), fFile);
    TQozFile *closed = fFile;
    fFile->Delete(true);
    fFile = nullptr;
    test::SettleEvents();
    EXPECT_NE(fWnd->TreeCommands().CurLevelFile(), closed);
    // Its levels left the ribbon.
    EXPECT_TRUE(gallery->actions().isEmpty());
    EXPECT_EQ(manage->menu(), nullptr);
    fWnd->TreeCommands().UpdateLevelsMenu();
    EXPECT_FALSE(levels->isVisible());
}

TEST_F(WindowPanels, TheEditorViewModeDecidesFontSizeActionsAndFullMacros)
{
    Select(fPhrases[0]);
    // HTML view: no font sizes, no full macros.
    fWnd->TreeCommands().UpdatePhrasePopup(3, fPhrases[0]);
    EXPECT_FALSE(Act("FontBiggerAct")->isEnabled());
    EXPECT_FALSE(Act("FontSmallerAct")->isEnabled());
    EXPECT_FALSE(Act("FontDefaultAct")->isEnabled());
    EXPECT_FALSE(Act("FullMacrosAct")->isVisible());
    EXPECT_EQ(Act("EditPaste2")->text(), QStringLiteral("Paste without formatting"));
    // A folder in a text view: sizes, but full macros only for phrases.
    fWnd->TreeCommands().UpdatePhrasePopup(1, fFolder);
    EXPECT_TRUE(Act("FontBiggerAct")->isEnabled());
    EXPECT_FALSE(Act("FullMacrosAct")->isVisible());
    // The editor loading a phrase in plain view sets them again itself.
    Select(fPhrases[1]);
    EXPECT_TRUE(Act("FontBiggerAct")->isEnabled());
    EXPECT_TRUE(Act("FontDefaultAct")->isEnabled());
    EXPECT_TRUE(Act("FullMacrosAct")->isVisible());
    EXPECT_EQ(Act("EditPaste2")->text(), QStringLiteral("Paste as plain text"));
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    EXPECT_TRUE(fWnd->Ribbon()->GroupShown(QStringLiteral("ViewContentBar")))
        << "frame item " << (frame->curData == fPhrases[1]) << " visible " << frame->isVisibleTo(fWnd.get())
        << " mode " << frame->ViewMode();
}

TEST_F(WindowPanels, OpeningAFileIsCheckedFirst)
{
    // A missing local file: asked before it is created, and No keeps it uncreated.
    const QString missing = fHome.Home.filePath(QStringLiteral("new.qzp"));
    EXPECT_FALSE(fWnd->FileCommands().CheckFileCanOpen(missing, 0, true));
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("new.qzp"))) << fMessages[0].toStdString();
    fAnswer = IDYES;
    EXPECT_TRUE(fWnd->FileCommands().CheckFileCanOpen(missing, 0, true));
    // Without AskCreate nobody is asked.
    fMessages.clear();
    EXPECT_TRUE(fWnd->FileCommands().CheckFileCanOpen(missing, 0, false));
    EXPECT_TRUE(fMessages.isEmpty());
    // A file already open is not opened twice: the message, and the file
    // list stays as it is.
    ASSERT_TRUE(fFile->SaveFile());
    const int files = fWnd->PhraseFiles()->MainFile().FilesCount();
    const QString path = fFile->Location();
    EXPECT_FALSE(fWnd->FileCommands().CheckFileCanOpen(path, 0, false));
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("already open"))) << fMessages[0].toStdString();
    fWnd->OpenLocalPhraseFile(path);
    EXPECT_EQ(fWnd->PhraseFiles()->MainFile().FilesCount(), files);
    EXPECT_EQ(fMessages.size(), 2);
    // A small file gives no size warning; another keyboard tool is not seen.
    fMessages.clear();
    fWnd->FileCommands().CheckFileSizeWarning(fFile);
    EXPECT_TRUE(fMessages.isEmpty());
    EXPECT_FALSE(fWnd->FileCommands().CheckConflictingTools());
    // The new user's database file has its backups in a folder with room.
    fWnd->FileCommands().CheckBackupDiskSpace();
    EXPECT_FALSE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Backup folder short of space")));
}

TEST_F(WindowPanels, TheSelectionCountsFollowTheSelection)
{
    TPhraseViews &v = *fWnd->PhraseViews();
    // A folder with a subfolder and three phrases: itself and what is below it.
    // (Selected, it is a row of its file's listing in the phrase list.)
    Select(fFolder);
    QTreeView *list = v.PhrasesTree();
    const QModelIndex folderRow = v.ListModel().IndexOfNode(fFolder);
    ASSERT_TRUE(folderRow.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(folderRow).center());
    QTest::qWait(250);
    test::SettleEvents();
    TSelectionCounts c = fWnd->TreeCommands().SelectionCounts();
    QStringList sel;
    for (TCustomQozData *d : v.SelectedItems(TPhraseViews::ttPhrasesTree))
        sel << d->Description();
    EXPECT_EQ(sel, QStringList{QStringLiteral("Letters")});
    EXPECT_EQ(c.Total, 1 + fFolder->AsFolder()->TotalCount());
    EXPECT_EQ(c.Phrases, 0);
    EXPECT_TRUE(c.FolderHasItems);
    EXPECT_TRUE(c.FolderHasSubfolders);
    EXPECT_FALSE(c.Multi);
    // Two phrases picked in the phrase list with Ctrl.
    Select(fPhrases[0]);
    const QModelIndex second = v.ListModel().IndexOfNode(fPhrases[2]);
    ASSERT_TRUE(second.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(second).center());
    QTest::qWait(250);
    test::SettleEvents();
    c = fWnd->TreeCommands().SelectionCounts();
    EXPECT_EQ(c.Total, 2);
    EXPECT_EQ(c.Phrases, 2);
    EXPECT_TRUE(c.Multi);
    EXPECT_FALSE(c.FolderHasItems);
    // Nothing the user may change shown: only the several-items flag.
    EXPECT_EQ(CountSelection({fPhrases[0], fFolder}, 2, false), (TSelectionCounts{0, 0, true, false, false}));
}

TEST_F(WindowPanels, RowsLeavingTheFolderTreesSelectionTakeTheOutputTargetChangedInTheFrame)
{
    TPhraseViews &v = *fWnd->PhraseViews();
    TQozFile *db = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->IsSQL()) << "a new user's database";
    QList<TQozData *> p;
    for (const char *n : {"one", "two", "three", "four"}) {
        auto *d = static_cast<TQozData *>(test::AddItem(db, dtPhrase, n));
        d->SaveAllSQL(true);
        p << d;
    }
    // One tree: the phrases are rows of the folder tree.
    Act("OneTreeAct")->trigger();
    test::SettleEvents();
    QTreeView *tree = v.DirTree();
    const auto click = [&](TQozData *Item, Qt::KeyboardModifiers Keys) {
        const QModelIndex row = v.DirModel().RevealNode(Item);
        ASSERT_TRUE(row.isValid());
        tree->expand(row.parent());
        tree->scrollTo(row);
        test::SettleEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Keys, tree->visualRect(row).center());
        QTest::qWait(250);
        test::SettleEvents();
    };
    const auto targets = [&] {
        QList<int> t;
        for (TQozData *d : p)
            t << d->ExecPasteTarget();
        return t;
    };
    TPhraseFrame &frame = *fWnd->EditorFrames()->PhraseFrame();
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "target changed" : "target kept");
        // "one", "three" and "two" selected, "two" shown last.
        click(p[0], Qt::NoModifier);
        click(p[2], Qt::ControlModifier);
        click(p[1], Qt::ControlModifier);
        ASSERT_EQ(v.LastSelected, p[1]);
        ASSERT_EQ(frame.curData, p[1]);
        if (changed)
            frame.TargetEdit->SetExecTarget(3); // the clipboard
        EXPECT_EQ(fWnd->Detail().GetCurrentPasteTargetChanged(), changed);
        // A plain click elsewhere takes the others out of the selection.
        click(p[3], Qt::NoModifier);
        ASSERT_EQ(v.LastSelected, p[3]);
        // (3 is the clipboard; an unchanged target stays what the frame reads.)
        const QList<int> t = targets();
        EXPECT_EQ(t.count(3), changed ? 3 : 0);
        if (changed) {
            EXPECT_EQ(t.mid(0, 3), (QList<int>{3, 3, 3}));
        }
    }
}

TEST_F(WindowPanels, WordWrapAndTheWordProcessorEntries)
{
    Select(fPhrases[0]);
    QTextEdit *memo = fWnd->EditorFrames()->PhraseFrame()->RichMemo;
    ASSERT_NE(memo, nullptr);
    // A new user's editor wraps.
    EXPECT_TRUE(Act("WrapAct")->isChecked());
    EXPECT_EQ(memo->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    Act("WrapAct")->trigger();
    EXPECT_FALSE(Act("WrapAct")->isChecked());
    EXPECT_EQ(memo->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(fWnd->Settings().Bool(QStringLiteral("Edit"), QStringLiteral("DoWrap")));
    Act("WrapAct")->trigger();
    EXPECT_EQ(memo->lineWrapMode(), QTextEdit::WidgetWidth);

    // AutoCorrect pairs become phrases with their autotext; "*" values and
    // names with "|" are left out.
    TCustomQozFolder *into = fFolder->AsFolder();
    const int before = into->Count();
    EXPECT_TRUE(fWnd->NewItems().AddAutoCorrectPhrase(QStringLiteral("teh"), QStringLiteral("the"), into));
    EXPECT_TRUE(fWnd->NewItems().AddAutoCorrectPhrase(QStringLiteral("star"), QStringLiteral("*"), into));
    EXPECT_TRUE(fWnd->NewItems().AddAutoCorrectPhrase(QStringLiteral("a|b"), QStringLiteral("ab"), into));
    EXPECT_TRUE(fWnd->NewItems().AddAutoTextPhrase(QStringLiteral("Greeting"), QStringLiteral("Kind regards"), into));
    ASSERT_EQ(into->Count(), before + 2);
    auto *corr = dynamic_cast<TQozPhrase *>(into->LastChild()->PrevData());
    ASSERT_NE(corr, nullptr);
    EXPECT_EQ(corr->Description(), QStringLiteral("the"));
    EXPECT_EQ(corr->FirstAutotext(), QStringLiteral("teh"));
    auto *text = dynamic_cast<TQozPhrase *>(into->LastChild());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Description(), QStringLiteral("Greeting"));
    EXPECT_TRUE(text->FirstAutotext().isEmpty());
    // Switching the word processor's AutoCorrect off is asked and kept.
    fAnswer = IDNO;
    EXPECT_FALSE(fWnd->NewItems().AskDisableAutoCorrect());
    EXPECT_FALSE(fWnd->Settings().Bool(QStringLiteral("Hidden"), QStringLiteral("MSAutoCorrectDisabled")));
    fAnswer = IDYES;
    EXPECT_TRUE(fWnd->NewItems().AskDisableAutoCorrect());
    EXPECT_TRUE(fWnd->Settings().Bool(QStringLiteral("Hidden"), QStringLiteral("MSAutoCorrectDisabled")));
}

TEST_F(WindowPanels, SpecialCharactersAndTheHintOfAnItem)
{
    Select(fPhrases[2]);
    QTextEdit *memo = fWnd->EditorFrames()->PhraseFrame()->RichMemo;
    ASSERT_NE(memo, nullptr);
    const auto marks = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    EXPECT_FALSE(memo->document()->defaultTextOption().flags() & marks);
    Act("CharsAct")->trigger();
    EXPECT_TRUE(Act("CharsAct")->isChecked());
    EXPECT_EQ(memo->document()->defaultTextOption().flags() & marks, marks);
    EXPECT_TRUE(fWnd->Settings().Bool(QStringLiteral("Edit"), QStringLiteral("DoShowSpecialChars")));
    Act("CharsAct")->trigger();
    EXPECT_FALSE(memo->document()->defaultTextOption().flags() & marks);

    // "Set hint": the input window shows the hint; OK stores the typed one,
    // Cancel keeps it.
    QString shown;
    int result = mrOk;
    SetModalRunner([&](QDialog &D) {
        auto &form = static_cast<TInputForm &>(D);
        shown = form.InputMemo->toPlainText();
        EXPECT_FALSE(form.OnTopCheck->isVisibleTo(&form));
        form.InputMemo->setPlainText(QStringLiteral("Ends a letter"));
        return result;
    });
    Act("SetHintAct")->trigger();
    auto *item = dynamic_cast<TQozData *>(fPhrases[2]);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(item->Hint(), QStringLiteral("Ends a letter"));
    result = mrCancel;
    Act("SetHintAct")->trigger();
    EXPECT_EQ(shown, QStringLiteral("Ends a letter"));
    EXPECT_EQ(item->Hint(), QStringLiteral("Ends a letter"));
    SetModalRunner({});
}

TEST_F(WindowPanels, ARowsAutotextOptionsBecomeTheFolderDefaultsWhenConfirmed)
{
    // The row of "dear" with case-sensitive autotext, Enter not removed.
    TAutotextEvent row;
    row.Data = fPhrases[0];
    row.AValue = QStringLiteral("dr");
    row.CaseSensitive = true;
    row.RemoveExecChar = true;
    bool multiShown = false, recurseShown = false;
    int result = mrCancel;
    SetModalRunner([&](QDialog &D) {
        auto &dlg = static_cast<TSetDefsDlg &>(D);
        multiShown = dlg.MultiCheck->isVisibleTo(&dlg);
        recurseShown = dlg.RecurseCheck->isVisibleTo(&dlg);
        return result;
    });
    // Cancelled: the folder keeps having no defaults.
    fWnd->Detail().SetAutotextDefs(nullptr, &row, nullptr);
    EXPECT_TRUE(multiShown) << "the folder has items";
    EXPECT_TRUE(recurseShown) << "the folder has a subfolder";
    EXPECT_EQ(EventMonitor().GetDefaultsForData(fFolder), nullptr);
    // Confirmed: the folder's defaults trigger carries the row's options.
    result = mrOk;
    fWnd->Detail().SetAutotextDefs(nullptr, &row, nullptr);
    const TTriggerEvent *defs = EventMonitor().GetDefaultsForData(fFolder);
    ASSERT_NE(defs, nullptr);
    EXPECT_EQ(defs->AType, etAutotextDefs);
    EXPECT_EQ(defs->Data, static_cast<void *>(fFolder));
    const TriggerSettings s = TTriggerRegistrySink::SettingsOf(defs);
    EXPECT_TRUE(s.CaseSensitive);
    EXPECT_TRUE(s.RemoveExecChar);
    TriggerSettings inherited;
    EXPECT_TRUE(dynamic_cast<TQozData *>(fPhrases[1])->AutotextDefaults(&inherited));
    EXPECT_TRUE(inherited.CaseSensitive);
    // Once more with other options: the same trigger changes.
    row.CaseSensitive = false;
    fWnd->Detail().SetAutotextDefs(nullptr, &row, defs);
    EXPECT_EQ(EventMonitor().GetDefaultsForData(fFolder), defs);
    EXPECT_FALSE(TTriggerRegistrySink::SettingsOf(defs).CaseSensitive);
    SetModalRunner({});
}

TEST_F(WindowPanels, TheFolderCaptionsMenuLocksTheFolderTreesWidth)
{
    TPhraseViews &v = *fWnd->PhraseViews();
    // The pointer on the caption: the list button shows right of its text.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(DirLbl(), &enter);
    auto *button = fWnd->findChild<QToolButton *>(QStringLiteral("ListSubsFloatBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_GT(button->x(), DirLbl()->x() + DirLbl()->fontMetrics().horizontalAdvance(DirLbl()->text()));
    EXPECT_LT(button->x(), v.PhrasesTree()->mapTo(&v, QPoint(0, 0)).x());
    auto *menu = fWnd->findChild<QMenu *>(QStringLiteral("LockPopup"));
    ASSERT_NE(menu, nullptr);
    const auto shown = [menu] {
        QStringList r;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                r << a->text();
        return r;
    };
    const auto lockItem = [menu] {
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("LockItem"))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    // A right click on the folder tree's caption: its own menu, no list entries.
    QTest::mouseClick(DirLbl(), Qt::RightButton);
    test::SettleEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(shown(), (QStringList{"Lock", "Resize to fit contents"}));
    lockItem()->trigger();
    menu->hide();
    const int width = v.DirTree()->width();
    EXPECT_EQ(fWnd->Settings().Int("UI", "LockWidth2"), width);
    // Dragging the splitter between the trees leaves a locked folder tree as it is.
    QSplitter *s = v.Splitter();
    QList<int> sizes = s->sizes();
    sizes[0] += 80;
    sizes[1] -= 80;
    s->setSizes(sizes);
    emit s->splitterMoved(sizes[0], s->indexOf(v.PhrasesTree()));
    test::SettleEvents();
    EXPECT_EQ(v.DirTree()->width(), width);
    // Locked, it offers no fitting; a second Lock frees it.
    QTest::mouseClick(DirLbl(), Qt::RightButton);
    test::SettleEvents();
    EXPECT_TRUE(lockItem()->isChecked());
    EXPECT_EQ(shown(), (QStringList{"Lock"}));
    lockItem()->trigger();
    menu->hide();
    EXPECT_EQ(fWnd->Settings().Int("UI", "LockWidth2"), 0);
}
