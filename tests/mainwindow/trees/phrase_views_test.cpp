// The folder tree, the phrase list and the detail area as a user meets them:
// the real views offscreen over a phrase file, driven by clicks and keys.
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/menu_clicks.h"

#include "mainwindow/files/password_dialog.h"
#include "mainwindow/trees/tree_rows.h"
#include "mainwindow/trees/tree_menus.h"
#include "popupmenu/main_popups.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/graphics_colours.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using bvx::test::ClickEntry;
using bvx::test::RightClick;

namespace
{

// Every text comes back as "T" and its number, so 2792 reads "T2792". A test can then name the
// exact text that was asked for without depending on the wording of a language.
class TTexts : public LanguageTexts
{
public:
    QString TranslateStr(int Id) const override { return QStringLiteral("T%1").arg(Id); }
};

// Records what the views ask of the frames.
class TRecordingHost : public TFrameHost
{
public:
    // Both lists grow by one entry on each call, so an item in Loaded and the tree at the same
    // position in Trees belong together, and last() is the most recent request. The growth in size
    // tells how many loads a step caused.
    void LoadFrame(TCustomQozData *Item, int Tree) override
    {
        Loaded << Item;
        Trees << Tree;
    }
    // The two flags are not recorded. A test can tell that a save was asked for, but not with
    // which arguments.
    void SaveCurrentData(bool, bool) override { ++Saves; }
    void ClearFrameData() override { ++Clears; }
    QList<TCustomQozData *> Loaded;
    QList<int> Trees;
    int Saves = 0, Clears = 0;
};

// Builds one small phrase file under a main file and shows the real views over it. The tests act
// through Click, ClickFolder and key events, then read the models, the views' public state and
// what fHost recorded. The services are global, so the fixture swaps its own in for a test and
// puts the former ones back afterwards.
class PhraseViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copies of the whole service records are taken before the first change, because
        // Services() and FileServices() hand out the shared objects themselves. TearDown assigns
        // these copies back, which also undoes the other fields of the records.
        fSavedServices = Services();
        fSavedFiles = FileServices();
        Services().triggers = &fSink;
        Services().language = &fTexts;
        // The closing slash belongs to the value, since QTemporaryDir::path() returns the folder
        // without one.
        FileServices().DataFolder = fDir.path() + u'/';
        RegisterPhraseFileKind();
        // The views come before the main file because its constructor takes the two tree adapters
        // from them.
        fViews = std::make_unique<TPhraseViews>();
        // "tester" is the signed-in user. The read rights test depends on this name being absent
        // from the lists it sets.
        fMain = std::make_unique<TMainFile>(fViews->DirTreeAdapter(), fViews->PhraseTreeAdapter(),
                                            QStringLiteral("tester"), QString(), QString());
        fMain->AfterConstruction();
        // When a node goes, the views hear of it here and can drop what they hold of it, such as
        // the last selected item, the listed folder and the history. Without this call those would
        // go on pointing to a node that no longer exists.
        fMain->Events.OnFreeData = [this](TCustomQozData *D) { fViews->NodeFreed(D); };
        fViews->SetMainFile(fMain.get());
        fViews->SetFrameHost(&fHost);
        // The tree is Test phrases > Letters > dear, Bye, answers, and answers holds thanks. The
        // stored order of Letters differs from both sorted orders: ascending gives answers, Bye,
        // dear and descending gives answers, dear, Bye, so a list shows which of the three orders
        // is in force.
        fFile = AddFile(QStringLiteral("Test phrases"));
        fLetters = Add(fFile, dtFolder, QStringLiteral("Letters"));
        fDear = Add(fLetters, dtPhrase, QStringLiteral("dear"));
        fBye = Add(fLetters, dtPhrase, QStringLiteral("Bye"));
        fAnswers = Add(fLetters, dtFolder, QStringLiteral("answers"));
        fThanks = Add(fAnswers, dtPhrase, QStringLiteral("thanks"));
        fViews->resize(1000, 500);
        fViews->show();
        Settle();
    }
    // The main file goes before the views, because its adapters come from them and its OnFreeData
    // handler calls into fViews. The services are put back last, so that everything torn down here
    // still finds the ones it was built with.
    void TearDown() override
    {
        fViews->hide();
        fMain.reset();
        fViews.reset();
        Services() = fSavedServices;
        FileServices() = fSavedFiles;
    }
    // Adds a file after the last one and gives it a location in the temporary folder, named after
    // its description, before loading it. The cast relies on InsertNew creating a TQozFile for
    // dtFile. Two files in one test need different names, or they would share one location.
    TQozFile *AddFile(const QString &Name)
    {
        auto *file = static_cast<TQozFile *>(fMain->InsertNew(fMain->LastChild(), dtFile, Name, QString(), false));
        file->SetLocationPath(fDir.filePath(Name + QStringLiteral(".qzp")));
        file->LoadFile(false);
        return file;
    }
    // Adds a child behind the parent's present last child, so calls made in sequence give the
    // stored order. Parent must be a folder or a file, as the result of AsFolder() is used without
    // a check.
    TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const QString &Desc)
    {
        TCustomQozFolder *f = Parent->AsFolder();
        return f->InsertNew(f->LastChild(), Kind, Desc, QString(), false);
    }
    // Runs the event queue several times, because handling one event may post others, such as a
    // layout or a repaint after a model change. It does not wait for time to pass, so a timer with
    // a longer delay is still pending afterwards, which the test of the held Down key depends on.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Clicks the middle of one cell, with optional modifier keys. A failed assertion leaves this
    // helper but not the test that called it: the failure is recorded and the test goes on without
    // the click.
    void Click(QTreeView *View, const QModelIndex &Index, Qt::KeyboardModifiers Mods = {})
    {
        ASSERT_TRUE(Index.isValid());
        // A row scrolled out of sight has a rectangle outside the viewport, and a click there
        // would miss it. Scrolling has to come before visualRect is asked.
        View->scrollTo(Index);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, Mods, View->visualRect(Index).center());
        Settle();
    }
    // Opens the folder's parents in the folder tree, then clicks its row.
    void ClickFolder(TCustomQozData *Folder)
    {
        // A row inside a closed branch has no visible rectangle to click, so each ancestor is
        // expanded first, from the nearest up to the file. For answers that means Letters and then
        // Test phrases. If the node has no row, the loop ends at once and the check in Click
        // reports it.
        const QModelIndex row = fViews->DirModel().RevealNode(Folder);
        for (QModelIndex p = row.parent(); p.isValid(); p = p.parent())
            fViews->DirTree()->expand(p);
        Settle();
        Click(fViews->DirTree(), row);
    }
    // A node that is not listed gives an invalid index, and siblingAtColumn keeps it invalid.
    // Tests use isValid() on the result to ask whether a node is in the list at all.
    QModelIndex ListIndex(TCustomQozData *Node, int Column = 0)
    {
        return fViews->ListModel().IndexOfNode(Node).siblingAtColumn(Column);
    }
    // Reads the texts from the model in row order, up entry included, so a comparison checks both
    // which rows there are and how they are sorted.
    QStringList ListTexts(int Column = 0)
    {
        QStringList out;
        TFolderContentsModel &m = fViews->ListModel();
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, Column).data().toString();
        return out;
    }
    // Renders the widget into an image. Tests that look for a row's colour pass the viewport
    // instead of the tree, because visualRect counts from the viewport's corner and the header
    // would otherwise shift every row down.
    QImage Grab(QWidget *W)
    {
        return W->grab().toImage();
    }

    QTemporaryDir fDir;
    DataModelServices fSavedServices;
    PhraseFileServices fSavedFiles;
    // Declared before fSink, which is constructed with it. Members are built in the order they are
    // declared and destroyed in reverse, so the monitor exists for as long as the sink does.
    TEventMonitor fMonitor;
    TTriggerRegistrySink fSink{fMonitor};
    TTexts fTexts;
    TRecordingHost fHost;
    // Declared before fMain, so that if the members are destroyed without TearDown having emptied
    // them, the main file still goes first and its free handler finds the views.
    std::unique_ptr<TPhraseViews> fViews;
    std::unique_ptr<TMainFile> fMain;
    // Borrowed pointers to nodes in the tree under fMain. Once a test has deleted a node, the
    // pointers to it and to everything inside it must not be followed.
    TQozFile *fFile = nullptr;
    TCustomQozData *fLetters = nullptr, *fDear = nullptr, *fBye = nullptr, *fAnswers = nullptr,
                   *fThanks = nullptr;
};

} // namespace

TEST_F(PhraseViews, AFolderClickListsItAndAPhraseClickLoadsItsFrame)
{
    // The folder tree holds the file and, opened, its folders only.
    const QModelIndex fileRow = fViews->DirModel().RevealNode(fFile);
    ASSERT_TRUE(fileRow.isValid());
    EXPECT_EQ(fileRow.data().toString(), QStringLiteral("Test phrases"));
    ClickFolder(fLetters);
    EXPECT_EQ(fViews->PrevFolder, fLetters);
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral(".."), QStringLiteral("dear"), QStringLiteral("Bye"),
                                        QStringLiteral("answers")}));
    const QModelIndex lettersRow = fViews->DirModel().RevealNode(fLetters);
    EXPECT_TRUE(fViews->DirModel().hasChildren(lettersRow));
    fViews->DirTree()->expand(lettersRow);
    // Letters holds two phrases and one folder, and answers is the one that gets a row here.
    EXPECT_EQ(fViews->DirModel().rowCount(lettersRow), 1);
    // The up entry stands first and is the current row: the folder's own frame.
    ASSERT_FALSE(fHost.Loaded.isEmpty());
    EXPECT_EQ(fHost.Loaded.last(), fLetters);

    Click(fViews->PhrasesTree(), ListIndex(fBye));
    EXPECT_EQ(fViews->LastSelected, fBye);
    EXPECT_EQ(fHost.Loaded.last(), fBye);
    EXPECT_EQ(fHost.Trees.last(), int(TPhraseViews::ttPhrasesTree));
    EXPECT_EQ(fViews->History().last(), fBye);

    // A file's folders have the up entry; the main file, listed with no folder focused, has none.
    ClickFolder(fFile);
    EXPECT_EQ(ListTexts().first(), QStringLiteral(".."));
    // The main file has no row to click in the folder tree, so it is opened by a direct call. Its
    // list holds its one file and nothing before it.
    fViews->OpenFolderInTree(fMain.get());
    EXPECT_EQ(fViews->PrevFolder, fMain.get());
    EXPECT_EQ(ListTexts(), QStringList{QStringLiteral("Test phrases")});

    // Double-clicking the up entry lists the parent and focuses it in the folder tree.
    ClickFolder(fAnswers);
    const QModelIndex up = fViews->ListModel().UpIndex();
    ASSERT_TRUE(up.isValid());
    // The position is taken once, before the first press, so all three events land on the same
    // point. Press and release precede the double click, as they do when a user makes one.
    const QPoint upAt = fViews->PhrasesTree()->visualRect(up).center();
    QTest::mousePress(fViews->PhrasesTree()->viewport(), Qt::LeftButton, {}, upAt);
    QTest::mouseRelease(fViews->PhrasesTree()->viewport(), Qt::LeftButton, {}, upAt);
    QTest::mouseDClick(fViews->PhrasesTree()->viewport(), Qt::LeftButton, {}, upAt);
    Settle();
    EXPECT_EQ(fViews->PrevFolder, fLetters) << fViews->PrevFolder->Description().toStdString();
    EXPECT_EQ(fViews->DirModel().ShownAt(fViews->DirTree()->currentIndex()), fLetters);
}

// Moving through a list with the keyboard must not load a frame for every row passed. The test
// counts loads before the keys, right after them and after the pause.
TEST_F(PhraseViews, HoldingDownLoadsTheFrameOnceAfterThePause)
{
    ClickFolder(fLetters);
    Click(fViews->PhrasesTree(), ListIndex(fDear));
    const int before = int(fHost.Loaded.size());
    fViews->PhrasesTree()->setFocus();
    // From dear the two keys go to Bye and then to answers. Bye must never be loaded: the count
    // rises by one and the item loaded is answers.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(fViews->PhrasesTree(), Qt::Key_Down);
    Settle();
    EXPECT_EQ(fHost.Loaded.size(), before); // nothing yet: the pause follows the last key
    EXPECT_TRUE(fViews->SelDelayTimer.isActive());
    // qWait keeps the event loop running, so the delay timer can fire during it. The wait has to
    // be longer than that delay, or the load would not have happened when the count is checked.
    QTest::qWait(350);
    ASSERT_EQ(fHost.Loaded.size(), before + 1);
    EXPECT_EQ(fHost.Loaded.last(), fAnswers);
}

TEST_F(PhraseViews, RightOnARowWithoutChildrenGoesToTheNextSiblingThatHasSome)
{
    // The rows after Letters are made so that each gives a different reason to stop or to go on:
    // Blank is empty, Plain holds just a phrase, More holds a folder and Last is empty again. From
    // Blank, Right has to skip Plain and stop at More.
    TCustomQozData *blank = Add(fFile, dtFolder, QStringLiteral("Blank"));
    TCustomQozData *plain = Add(fFile, dtFolder, QStringLiteral("Plain"));
    Add(plain, dtPhrase, QStringLiteral("only a phrase"));
    TCustomQozData *more = Add(fFile, dtFolder, QStringLiteral("More"));
    Add(more, dtFolder, QStringLiteral("inner"));
    TCustomQozData *last = Add(fFile, dtFolder, QStringLiteral("Last"));
    Settle();
    TPhraseTreeView *dir = fViews->DirTree();
    const auto current = [&] { return fViews->DirModel().ShownAt(dir->currentIndex()); };
    ClickFolder(blank);
    dir->setFocus();
    // A folder holding only phrases has no rows in the folder tree: passed over.
    QTest::keyClick(dir, Qt::Key_Right);
    Settle();
    EXPECT_EQ(current(), more);
    EXPECT_EQ(fHost.Loaded.last(), more);
    EXPECT_EQ(fViews->PrevFolder, more);
    // On a row with children Right opens it as before.
    QTest::keyClick(dir, Qt::Key_Right);
    Settle();
    EXPECT_EQ(current(), more);
    EXPECT_TRUE(dir->isExpanded(dir->currentIndex()));
    // No sibling with children after it: the row stays.
    ClickFolder(last);
    QTest::keyClick(dir, Qt::Key_Right);
    Settle();
    EXPECT_EQ(current(), last);
}

TEST_F(PhraseViews, ShiftKeysSelectOnlyAmongTheFocusedRowsSiblings)
{
    // The file's folders: Letters (open, with answers inside), A, B, C and
    // the trash, always last.
    TCustomQozData *a = Add(fFile, dtFolder, QStringLiteral("A"));
    TCustomQozData *b = Add(fFile, dtFolder, QStringLiteral("B"));
    TCustomQozData *c = Add(fFile, dtFolder, QStringLiteral("C"));
    Settle();
    // The trash was not added by this test; the file brings it along. The assertion makes sure
    // that the last child really is another node than C, since the expected selections below are
    // built on it.
    TCustomQozData *trash = fFile->AsFolder()->LastChild();
    ASSERT_TRUE(trash && trash != c);
    const QString toTrash = QStringLiteral("A,B,C,") + trash->Description();
    TPhraseTreeView *dir = fViews->DirTree();
    // Joins the descriptions of the selected folders with commas, in the order SelectedItems
    // returns them. An expected value such as "A,B" therefore checks the order as well as the
    // choice.
    const auto selected = [&] {
        QStringList names;
        for (TCustomQozData *d : fViews->SelectedItems(TPhraseViews::ttDirTree))
            names << d->Description();
        return names.join(u',');
    };
    const auto current = [&] { return fViews->DirModel().ShownAt(dir->currentIndex()); };
    // One key press with Shift held: the row it starts on, the rows selected afterwards and the
    // row that then has the focus. The name appears in the message when a case fails.
    struct Case {
        const char *name;
        TCustomQozData *start;
        Qt::Key key;
        QString selection; // afterwards, in tree order
        TCustomQozData *focused;
    };
    const Case cases[] = {
        {"Shift+End to the last sibling", a, Qt::Key_End, toTrash, trash},
        {"Shift+Home to the first sibling, not into the open folder", c, Qt::Key_Home,
         "Letters,A,B,C", fLetters},
        {"Shift+Page Down stops at the last sibling", a, Qt::Key_PageDown, toTrash, trash},
        {"Shift+Page Up stops at the first sibling", b, Qt::Key_PageUp, "Letters,A,B", fLetters},
        {"Shift+Up on the first sibling stays", fLetters, Qt::Key_Up, "Letters", fLetters},
        {"Shift+Down on an open folder does not go into it", fLetters, Qt::Key_Down, "Letters",
         fLetters},
        {"Shift+Down on the last sibling stays", trash, Qt::Key_Down, trash->Description(), trash},
        {"Shift+Down elsewhere grows by one", a, Qt::Key_Down, "A,B", b},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts afresh. Clicking without modifiers reduces the selection to one row,
        // and Letters is opened so that answers lies between Letters and A on the screen.
        // Shift+Home from C then has to give Letters,A,B,C, where an ordinary range over the
        // visible rows would also take in answers.
        ClickFolder(fLetters);
        dir->expand(dir->currentIndex());
        ClickFolder(k.start);
        dir->setFocus();
        QTest::keyClick(dir, k.key, Qt::ShiftModifier);
        Settle();
        EXPECT_EQ(selected(), k.selection);
        EXPECT_EQ(current(), k.focused);
        // The keys may change the selection but must not close the open folder, as otherwise
        // answers would be missing from the selection merely because it was out of sight.
        EXPECT_TRUE(dir->isExpanded(fViews->DirModel().RevealNode(fLetters)));
    }
}

TEST_F(PhraseViews, HeaderClicksCycleAscendingDescendingStoredOrderPerFolder)
{
    ClickFolder(fLetters);
    QHeaderView *h = fViews->PhrasesTree()->header();
    // Calls the handler of a header click directly with the column number, so the steps do not
    // depend on where a column is or whether it is shown.
    const auto clickHeader = [&](int Column) {
        fViews->PhrasesHeaderClick(Column);
        Settle();
    };
    const QStringList stored{QStringLiteral(".."), QStringLiteral("dear"), QStringLiteral("Bye"), QStringLiteral("answers")};
    // Equal keys keep the stored order inside the fixed ranks.
    const QStringList equalKeys{QStringLiteral(".."), QStringLiteral("answers"), QStringLiteral("dear"), QStringLiteral("Bye")};
    // A click on Column, the rows expected after it and whether the header shows its sort arrow.
    // The steps build on each other, so their order is part of the test.
    struct TStep {
        int Column;
        QStringList Rows;
        bool Glyph;
    };
    // Folders stay before phrases in both directions; the up entry first.
    const std::vector<TStep> steps = {
        {0, {QStringLiteral(".."), QStringLiteral("answers"), QStringLiteral("Bye"), QStringLiteral("dear")}, true},
        {0, {QStringLiteral(".."), QStringLiteral("answers"), QStringLiteral("dear"), QStringLiteral("Bye")}, true},
        {0, stored, false},
        // Another column after the stored order sorts ascending.
        {1, equalKeys, true},
        {0, {QStringLiteral(".."), QStringLiteral("answers"), QStringLiteral("Bye"), QStringLiteral("dear")}, true},
    };
    // Column 0 is clicked three times: ascending puts Bye before dear, descending turns the two
    // round and the third click returns to the stored order without an arrow. Column 1 then sorts
    // rows whose keys are equal. The click on column 0 after that starts again with ascending,
    // because the column has changed.
    for (size_t i = 0; i < steps.size(); ++i) {
        clickHeader(steps[i].Column);
        EXPECT_EQ(ListTexts(), steps[i].Rows) << "step " << i;
        EXPECT_EQ(h->isSortIndicatorShown(), steps[i].Glyph) << "step " << i;
    }
    // The last step sorted column 0 ascending, and the mode reads 0 for that state.
    EXPECT_EQ(fViews->Sort.CurSortMode, 0);
    // Another folder lists in stored order; coming back restores the sort.
    ClickFolder(fFile);
    EXPECT_FALSE(h->isSortIndicatorShown());
    ClickFolder(fLetters);
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(ListTexts(), steps.back().Rows);
    // Column 12 leaves the order as it is.
    fViews->Sort.CurSortMode = 2;
    const QStringList before = ListTexts();
    clickHeader(12);
    EXPECT_EQ(fViews->Sort.CurSortMode, 0);
    EXPECT_EQ(ListTexts(), before);
    // The click that comes with a double click is ignored.
    fViews->PhrasesHeaderDblClick(0, 0);
    const int mode = fViews->Sort.CurSortMode;
    clickHeader(0);
    EXPECT_EQ(fViews->Sort.CurSortMode, mode);
}

TEST_F(PhraseViews, FixedRanksHoldInEveryColumnAndDirection)
{
    // The cast is needed because SetTag is called on the folder type, while Add returns the
    // general node type. The tag is what makes this a trash folder; the description alone would
    // not.
    auto *trash = static_cast<TCustomQozFolder *>(Add(fLetters, dtFolder, QStringLiteral("Trash")));
    trash->SetTag(TrashFolderTag);
    // A trash folder stored before other rows still goes last.
    fLetters->AsFolder()->InsertNew(nullptr, dtSeparator, QString(), QString(), false);
    Add(fLetters, dtFolder, QStringLiteral("zeta"));
    ClickFolder(fLetters);
    TFolderContentsModel &m = fViews->ListModel();
    // Sorts by every column in both directions. The ranks are compared and not the texts, since
    // the order within a rank may change with the column. Ranks that never fall from row to row
    // mean that no group has been mixed with another; equal neighbours are allowed.
    for (int column = 0; column < PhraseColumnCount; ++column)
        for (bool descending : {false, true}) {
            m.SortRows(column, descending);
            std::vector<int> ranks;
            for (int r = 0; r < m.rowCount(); ++r) {
                TreeEntry *e = m.EntryOf(m.index(r, 0));
                ranks.push_back(RowRank(e->Row()));
            }
            EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end())) << "column " << column;
            EXPECT_EQ(ranks.front(), rrUp);
            EXPECT_EQ(ranks.back(), rrTrash);
        }
}

TEST_F(PhraseViews, RowColoursFollowTheStoredColourAndTheTheme)
{
    fBye->SetStoredColor(0xFF0000); // red in the stored byte order
    ClickFolder(fLetters);
    // Selecting dear moves the selection off Bye. A selected row would be painted in the
    // selection's colour, and the pixel read below would say nothing about the stored one.
    Click(fViews->PhrasesTree(), ListIndex(fDear));
    QTreeView *v = fViews->PhrasesTree();
    const QModelIndex bye = ListIndex(fBye, 0);
    const QRect r = v->visualRect(bye);
    const QImage light = Grab(v->viewport());
    // The point lies three pixels inside the right edge of the first column at half the row's
    // height, away from the start of the text, so it shows the background.
    const QColor back = light.pixelColor(r.right() - 3, r.center().y());
    EXPECT_EQ(back, QColor(0xFF, 0, 0));
    // The text turns white on the strong red so that it stays readable.
    EXPECT_EQ(ListIndex(fBye).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    // The menu colour counts as none.
    TRowLook look;
    // The menu colour is given the same value as the stored colour of Bye. The row then has no
    // background of its own, although the item still stores the colour.
    look.MenuColor = TColor(0xFF0000);
    fViews->SetLook(look);
    EXPECT_FALSE(ListIndex(fBye).data(Qt::BackgroundRole).isValid());
    // A dark theme with adapted colours shows the mid tone.
    look = TRowLook();
    look.AppsLight = false;
    look.AutoDarkColors = true;
    fViews->SetLook(look);
    Settle();
    // This reads the same spot as before, as r was taken ahead of the change of look.
    const QColor dark = Grab(v->viewport()).pixelColor(r.right() - 3, r.center().y());
    // The expected tone is worked out from the stored value with red and blue swapped first,
    // because the stored byte order is the reverse of the one MidToneColor takes here. The second
    // check makes sure that the full red is no longer used.
    EXPECT_EQ(dark, ToQColor(MidToneColor(SwapRedBlue(TColor(0xFF0000)))));
    EXPECT_NE(dark, QColor(0xFF, 0, 0));
}

TEST_F(PhraseViews, RowTextsAndPictures)
{
    // A write-blocked file: reason 16 shows its notice, reason 3 its name.
    fFile->SetBlockReason(16);
    EXPECT_EQ(DirRowText(fFile), QStringLiteral("T1084"));
    fFile->SetBlockReason(3);
    EXPECT_EQ(DirRowText(fFile), QStringLiteral("Test phrases"));
    // The block is taken off again, so that the pictures checked below are those of a file that
    // may be changed.
    fFile->SetBlockReason(0);

    auto *tmpl = static_cast<TCustomQozFolder *>(Add(fFile, dtFolder, QStringLiteral("Templates")));
    tmpl->SetTemplate(true);
    TCustomQozData *inTemplate = Add(tmpl, dtPhrase, QStringLiteral("form"));
    auto *trash = static_cast<TCustomQozFolder *>(Add(fFile, dtFolder, QStringLiteral("Trash")));
    trash->SetTag(TrashFolderTag);
    TCustomQozData *link = Add(fFile, dtFolder, QStringLiteral("to letters"));
    link->LinkTo(fLetters);
    // Shown is the node the row displays and Link is the link that leads to it, or null for an
    // ordinary row. Expanded matters for folders: the trash has picture 111 when closed and 112
    // when open.
    struct TCase {
        const char *Name;
        TCustomQozData *Shown, *Link;
        bool Expanded;
        int Index;
    };
    const std::vector<TCase> cases = {
        {"link to a folder", fLetters, link, false, 106},
        {"collapsed template folder", tmpl, nullptr, false, 58},
        {"phrase in a template folder", inTemplate, nullptr, false, 95},
        {"phrase without an icon", fDear, nullptr, false, 76},
        {"trash collapsed", trash, nullptr, false, 111},
        {"trash expanded", trash, nullptr, true, 112},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(RowImageIndex(c.Shown, c.Link, c.Expanded), c.Index) << c.Name;
    // The pictures of the "Edit history" menu: by kind, not by state.
    TCustomQozData *sep = Add(fFile, dtSeparator, QString());
    TCustomQozData *var = Add(fFile, dtVariable, QStringLiteral("v"));
    TCustomQozData *iconed = Add(fLetters, dtPhrase, QStringLiteral("iconed"));
    iconed->SetIconIndex(200);
    // Here an ordinary folder, a template folder and the trash all give 52, while RowImageIndex
    // tells them apart. A file's picture is its type times eight, so type 2 would give 16, except
    // that an SQLite file gives 0. An icon of the item's own wins over its kind, and no item gives
    // -1.
    const std::vector<std::pair<TCustomQozData *, int>> history = {
        {fFile, fFile->IsSQLite() ? 0 : fFile->FileType() * 8},
        {fLetters, 52}, {tmpl, 52}, {trash, 52}, {sep, 94}, {fDear, 76}, {iconed, 200},
        {var, 91}, {nullptr, -1},
    };
    for (const auto &[item, index] : history)
        EXPECT_EQ(HistoryImageIndex(item), index) << (item ? item->Description().toStdString() : "none");
    fLetters->AsFolder()->SetForceReadOnly(true);
    EXPECT_EQ(HistoryImageIndex(fDear), 76) << "a read-only item keeps its picture";
    fLetters->AsFolder()->SetForceReadOnly(false);
    // An item that may not be changed: plus 2.
    fLetters->AsFolder()->SetForceReadOnly(true);
    // The same phrase without the block gives 76, so being read-only moves it to 78. The history
    // picture, checked just before, stays at 76.
    EXPECT_EQ(RowImageIndex(fDear, nullptr, false), 78);
    fLetters->AsFolder()->SetForceReadOnly(false);
    // A switched-off folder is drawn as a disabled picture: another picture
    // than the active folder's, and no more colourful.
    const auto picture = [this] {
        return fViews->DirModel().RevealNode(fLetters).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    // Returns the highest saturation found in the picture, 0 for pure grey. Pixels with an alpha
    // of 64 or less are left out, because nearly transparent ones may carry a strong colour that
    // nobody sees. An empty image also gives 0, which is why both pictures are checked for null
    // before they are compared.
    const auto colourful = [](const QImage &Image) {
        int most = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) {
                const QColor c = Image.pixelColor(x, y);
                if (c.alpha() > 64)
                    most = std::max(most, c.hsvSaturation());
            }
        return most;
    };
    const QImage active = picture();
    const int activeIndex = RowImageIndex(fLetters, nullptr, false);
    fLetters->AsFolder()->SetActive(false);
    EXPECT_EQ(RowImageIndex(fLetters, nullptr, false), 54);
    const QImage inactive = picture();
    ASSERT_FALSE(active.isNull() || inactive.isNull());
    EXPECT_NE(active, inactive);
    // Equal is allowed, since a picture that has little colour when active cannot lose much by
    // being disabled.
    EXPECT_LE(colourful(inactive), colourful(active));
    fLetters->AsFolder()->SetActive(true);
    // Switching the folder on again must bring back exactly the earlier picture number, so nothing
    // of the inactive state may linger.
    EXPECT_EQ(RowImageIndex(fLetters, nullptr, false), activeIndex);
    // The two pictures are written to the system's temporary folder to be looked at by eye. Their
    // names are fixed, so each run replaces those of the last one, and no check depends on the
    // writing.
    active.save(QDir::temp().filePath(QStringLiteral("bvx_folder_active.png")));
    inactive.save(QDir::temp().filePath(QStringLiteral("bvx_folder_inactive.png")));
    // The up entry has a hint and no picture.
    ClickFolder(fLetters);
    const QModelIndex up = fViews->ListModel().UpIndex();
    EXPECT_EQ(up.data(Qt::ToolTipRole).toString(), QStringLiteral("T2792"));
    EXPECT_EQ(up.data(TreeImageIndexRole).toInt(), -1);
}

namespace
{

// The count lines in words, every other text by its number.
class TCountTexts : public LanguageTexts
{
public:
    QString TranslateStr(int Id) const override
    {
        // The numbers come in pairs, one for several and one for a single item: 1014 with 4602,
        // 1015 with 4603 and 1082 with 4604. The count replaces %d in the text that was chosen.
        switch (Id) {
        case 1014: return QStringLiteral("%d phrases");
        case 1015: return QStringLiteral("%d folders");
        case 1082: return QStringLiteral("%d variables");
        case 4602: return QStringLiteral("%d phrase");
        case 4603: return QStringLiteral("%d folder");
        case 4604: return QStringLiteral("%d variable");
        default: return QStringLiteral("T%1").arg(Id);
        }
    }
};

} // namespace

TEST_F(PhraseViews, AFoldersHintCountsWhatItHoldsAboveZero)
{
    TCountTexts texts;
    // The service record now holds a pointer to a local object. It must be pointed back at fTexts
    // before the test ends, because TearDown still hides and destroys the views while this record
    // is in force.
    Services().language = &texts;
    fFile->NewVar(QStringLiteral("city"));
    fFile->NewVar(QStringLiteral("street"));
    TCustomQozData *empty = Add(fFile, dtFolder, QStringLiteral("empty"));
    const auto hint = [this](TCustomQozData *Folder) {
        return fViews->DirModel().RevealNode(Folder).data(Qt::ToolTipRole).toString();
    };
    // Has lists pieces the hint must contain and HasNot pieces it must not. They are looked up as
    // parts of the text, so the rest of the hint may change without failing the test.
    struct TCase {
        const char *Name;
        TCustomQozData *Folder;
        QStringList Has, HasNot;
    };
    // Letters counts dear, Bye and, one level down, thanks: 3 phrases, with answers as its 1
    // folder. The file has the same 3 phrases, its 4 folders are Letters, answers, empty and the
    // trash, and the variables are the two made above. A count of zero leaves its line out instead
    // of showing 0.
    const std::vector<TCase> cases = {
        {"phrases at any depth, subfolders", fLetters, {"3 phrases", "1 folder"}, {"variables"}},
        {"phrases only", fAnswers, {"1 phrase"}, {"folders", "variables"}},
        {"nothing inside", empty, {}, {"0 phrases", "folders", "variables"}},
        // The trash is one of the file's folders.
        {"a file with its variables", fFile, {"3 phrases", "4 folders", "2 variables"}, {}},
    };
    for (const TCase &c : cases) {
        const QString h = hint(c.Folder);
        for (const QString &t : c.Has)
            EXPECT_TRUE(h.contains(t)) << c.Name << ": " << h.toStdString();
        for (const QString &t : c.HasNot)
            EXPECT_FALSE(h.contains(t)) << c.Name << ": " << h.toStdString();
    }
    // The file's counts as one text: lines parted by CR LF, in this order.
    EXPECT_EQ(GetFileStatsText(fFile), QStringLiteral("3 phrases\r\n4 folders\r\n2 variables"));
    Services().language = &fTexts;
}

TEST_F(PhraseViews, SelectDataNodeFindsTheFolderFirst)
{
    // Starts with the file listed, so thanks is two levels away from the rows on show and the
    // right folder has to be found first.
    ClickFolder(fFile);
    // A phrase of another folder: the folder is selected, listed, then the phrase.
    EXPECT_EQ(fViews->SelectDataNode(fThanks, true, true, false), int(TPhraseViews::ttPhrasesTree));
    EXPECT_EQ(fViews->PrevFolder, fAnswers);
    EXPECT_EQ(fViews->DirModel().ShownAt(fViews->DirTree()->currentIndex()), fAnswers);
    EXPECT_EQ(fViews->LastSelected, fThanks);
    EXPECT_EQ(fHost.Loaded.last(), fThanks);

    // Without Force a node already selected keeps the selection as it is.
    ClickFolder(fLetters);
    Click(fViews->PhrasesTree(), ListIndex(fDear));
    // Ctrl adds Bye to the selection, which makes two rows. A selection of one row could not show
    // the difference between the two calls below, which differ in their third argument alone.
    Click(fViews->PhrasesTree(), ListIndex(fBye), Qt::ControlModifier);
    ASSERT_EQ(fViews->PhrasesTree()->selectionModel()->selectedRows().size(), 2);
    fViews->SelectDataNode(fDear, false, false, false);
    EXPECT_EQ(fViews->PhrasesTree()->selectionModel()->selectedRows().size(), 2);
    fViews->SelectDataNode(fDear, false, true, false);
    EXPECT_EQ(fViews->PhrasesTree()->selectionModel()->selectedRows().size(), 1);
}

TEST_F(PhraseViews, SelectAllLeavesTheUpEntryAndTheTrash)
{
    auto *trash = static_cast<TCustomQozFolder *>(Add(fFile, dtFolder, QStringLiteral("Trash")));
    trash->SetTag(TrashFolderTag);
    ClickFolder(fFile);
    Click(fViews->PhrasesTree(), ListIndex(fLetters));
    fViews->PhrasesTree()->setFocus();
    fViews->SelectAllNodes();
    QItemSelectionModel *sel = fViews->PhrasesTree()->selectionModel();
    EXPECT_FALSE(sel->isRowSelected(fViews->ListModel().UpIndex().row(), {}));
    EXPECT_FALSE(sel->isRowSelected(ListIndex(trash).row(), {}));
    EXPECT_TRUE(sel->isRowSelected(ListIndex(fLetters).row(), {}));
    // Exactly two rows stay out, the up entry and the trash. The count would also reveal another
    // row that had been left out by mistake.
    EXPECT_EQ(sel->selectedRows().size(), fViews->ListModel().rowCount() - 2);
}

TEST_F(PhraseViews, RenamingChangesTheDescriptionOfTheContentItem)
{
    TCustomQozData *link = Add(fFile, dtPhrase, QStringLiteral("link"));
    link->LinkTo(fDear);
    ClickFolder(fFile);
    TFolderContentsModel &m = fViews->ListModel();
    const QModelIndex row = ListIndex(link);
    ASSERT_TRUE(row.isValid());
    // Only the first column of an ordinary row can be edited. The up entry cannot be renamed from
    // here, since it merely stands for the way to the parent.
    EXPECT_TRUE(m.flags(row) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(row.siblingAtColumn(1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.UpIndex()) & Qt::ItemIsEditable);
    // A link row renames its target.
    EXPECT_TRUE(m.setData(row, QStringLiteral("Dear Sir"), Qt::EditRole));
    EXPECT_EQ(fDear->Description(), QStringLiteral("Dear Sir"));
    // The link keeps the description stored in itself; the new text went to dear.
    EXPECT_EQ(link->StoredDescription(), QStringLiteral("link"));
    // In place, with F2 in the list.
    Click(fViews->PhrasesTree(), ListIndex(fLetters));
    QTest::keyClick(fViews->PhrasesTree(), Qt::Key_F2);
    // F2 opens an editor within the list, and the editor takes the focus, which is how it is found
    // here. Ctrl+A selects the old name so that the typed one replaces it instead of being added
    // to it.
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Mail"));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(fLetters->Description(), QStringLiteral("Mail"));
    // The folder was renamed in the list, and its row in the folder tree must show the new name
    // too, as both display the same node.
    EXPECT_EQ(fViews->DirModel().RevealNode(fLetters).data().toString(), QStringLiteral("Mail"));
}

TEST_F(PhraseViews, WhileMacrosRunAClickLeavesTheShownItem)
{
    ClickFolder(fLetters);
    Click(fViews->PhrasesTree(), ListIndex(fDear));
    bool busy = true;
    // The views ask this function at the moment of a click. It refers to busy itself, so changing
    // the variable below is enough to end the busy state.
    fViews->MacroBusy = [&busy] { return busy; };
    Click(fViews->PhrasesTree(), ListIndex(fBye));
    EXPECT_EQ(fViews->LastSelected, fDear);
    // The refused click must not leave its mark on Bye: the current row has to be dear again, or
    // the list and the shown item would disagree.
    EXPECT_EQ(fViews->PhrasesTree()->currentIndex().row(), ListIndex(fDear).row());
    busy = false;
    Click(fViews->PhrasesTree(), ListIndex(fBye));
    EXPECT_EQ(fViews->LastSelected, fBye);
}

TEST_F(PhraseViews, AQuickSecondClickInTheIndentationCollapsesTheAncestors)
{
    const QModelIndex answers = fViews->DirModel().RevealNode(fAnswers);
    QTreeView *dir = fViews->DirTree();
    // Letters and the file are both opened, so that answers is visible two levels below the file
    // and has indentation to click in.
    dir->expand(answers.parent());
    dir->expand(answers.parent().parent());
    Settle();
    const QRect r = dir->visualRect(answers);
    // Left of the row's label, at the file's level.
    const QPoint inIndent(dir->indentation() / 2, r.center().y());
    QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, inIndent);
    // No events are run between the two clicks, so they follow each other quickly enough to count
    // as a pair.
    QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, inIndent);
    Settle();
    EXPECT_FALSE(dir->isExpanded(fViews->DirModel().RevealNode(fFile)));
}

TEST_F(PhraseViews, ClosingAFileLeavesNoReferenceToItsNodes)
{
    ClickFolder(fLetters);
    Click(fViews->PhrasesTree(), ListIndex(fBye));
    ASSERT_EQ(fViews->LastSelected, fBye);
    ASSERT_TRUE(fViews->History().contains(fBye));
    // Removes the file with everything in it. From here on the fixture's pointers into it lead
    // nowhere, and the test asks the views alone.
    fMain->DeleteChild(fFile);
    Settle();
    EXPECT_EQ(fViews->LastSelected, nullptr);
    EXPECT_EQ(fViews->PrevFolder, nullptr);
    EXPECT_TRUE(fViews->History().isEmpty());
    EXPECT_EQ(fViews->ListModel().rowCount(), 0);
    EXPECT_EQ(fViews->DirModel().rowCount(), 0);
    // Painting and the history buttons find nothing of the file.
    fViews->GoBack();
    (void)Grab(fViews.get());
}

TEST_F(PhraseViews, ClosingTheFileWhoseRowIsCurrentMovesToTheNextFile)
{
    // The folder tree asks for the flags of the closing file's row while the
    // row goes: the file must still answer as a file then.
    TQozFile *second = AddFile(QStringLiteral("More phrases"));
    Add(second, dtPhrase, QStringLiteral("more"));
    Settle();
    // Making the closing file's row current is what matters here: the tree has to choose a new
    // current row while that one is being removed.
    ClickFolder(fFile);
    ASSERT_EQ(fViews->DirModel().ShownAt(fViews->DirTree()->currentIndex()), fFile);
    fMain->DeleteChild(fFile);
    Settle();
    EXPECT_EQ(fViews->DirModel().rowCount(), 1);
    EXPECT_EQ(fViews->DirModel().ShownAt(fViews->DirModel().index(0, 0)), second);
    (void)Grab(fViews.get());
}

TEST_F(PhraseViews, NewItemsAppearAndDeletedOnesGo)
{
    ClickFolder(fLetters);
    // Bye is made current before the list changes, so that the check further down can tell whether
    // adding a row moved it.
    Click(fViews->PhrasesTree(), ListIndex(fBye));
    TCustomQozData *added = Add(fLetters, dtPhrase, QStringLiteral("added"));
    Settle();
    EXPECT_TRUE(ListIndex(added).isValid());
    EXPECT_EQ(ListTexts().last(), QStringLiteral("added"));
    // The current row stays where it was.
    EXPECT_EQ(fViews->ListModel().ShownAt(fViews->PhrasesTree()->currentIndex()), fBye);
    fLetters->AsFolder()->DeleteChild(fDear);
    Settle();
    EXPECT_FALSE(ListTexts().contains(QStringLiteral("dear")));
    TCustomQozData *sub = Add(fLetters, dtFolder, QStringLiteral("drafts"));
    Settle();
    EXPECT_TRUE(fViews->DirModel().RevealNode(sub).isValid());
}

TEST_F(PhraseViews, ARowMadeAfterAFreedOneTakesNoneOfItsState)
{
    TPhraseTreeModel &dir = fViews->DirModel();
    const QModelIndex answers = dir.RevealNode(fAnswers);
    ASSERT_TRUE(answers.isValid());
    // The picture of a closed, plain folder, kept as the value that the new folder's row has to
    // show in the end.
    const int collapsed = answers.data(TreeImageIndexRole).toInt();
    dir.SetRowExpanded(answers, true);
    // The test means something only if opening a row changes its picture. Otherwise a state
    // carried over from the freed row could not be noticed.
    ASSERT_NE(answers.data(TreeImageIndexRole).toInt(), collapsed);
    const quint64 gone = answers.data(NodeHandleRole).toULongLong();
    fLetters->AsFolder()->DeleteChild(fAnswers);
    // Deleting answers takes thanks along with it, so both pointers are cleared.
    fAnswers = fThanks = nullptr;
    Settle();
    // The new folder's row may take the freed row's place in the registry,
    // never its handle nor its opened picture.
    TCustomQozData *fresh = Add(fLetters, dtFolder, QStringLiteral("fresh"));
    Settle();
    const QModelIndex row = dir.RevealNode(fresh);
    ASSERT_TRUE(row.isValid());
    EXPECT_NE(row.data(NodeHandleRole).toULongLong(), gone);
    EXPECT_EQ(row.data(TreeImageIndexRole).toInt(), collapsed);
}

TEST_F(PhraseViews, ResizeToFitInANarrowWindowKeepsTheDetailAreaAndTheList)
{
    // Thirty long descriptions make the list ask for more width than a window of 700 can give, so
    // the fitting has to hold back.
    for (int i = 0; i < 30; ++i)
        Add(fLetters, dtPhrase, QStringLiteral("a rather long phrase description number %1").arg(i));
    ClickFolder(fLetters);
    fViews->resize(700, 400);
    Settle();
    fViews->ResizeToFitAct()->trigger();
    Settle();
    const QList<int> sizes = fViews->Splitter()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    // The three sizes are the folder tree, the list and the detail area. The two lower limits add
    // up to 576, so in a window 700 wide at most 124 is left for the folder tree.
    EXPECT_GE(sizes[2], 316);
    EXPECT_GE(sizes[1], 260);
    // A wide window gives the folder tree what its rows need.
    fViews->resize(1600, 400);
    Settle();
    fViews->ResizeToFit();
    EXPECT_GE(fViews->Splitter()->sizes()[0],
              fViews->DirTree()->visualRect(fViews->DirModel().RevealNode(fAnswers)).right());
}

namespace
{

// The context menus over the views, with the answers a user would give.
struct TMenus {
    explicit TMenus(TPhraseViews &Views) : Access(Views), Popups(Access)
    {
        // These functions stand in for the dialogs and the desktop: questions are answered with
        // Yes, and texts and targets are written down. They keep a pointer to this object, so it
        // has to stay where it was built.
        Popups.AskYesNo = [this](const QString &, const QString &Text) {
            Asked << Text;
            return Yes;
        };
        Popups.Inform = [this](const QString &, const QString &Text, bool) { Informed << Text; };
        Popups.OpenTarget = [this](const QString &T) {
            Opened << T;
            return true;
        };
        // The prefix tells the two ways apart: "select:" for showing an entry marked within its
        // folder, "folder:" for opening the folder itself.
        Popups.ShowFolder = [this](const QString &P, bool Select) {
            Opened << (Select ? QStringLiteral("select:") : QStringLiteral("folder:")) + P;
            return true;
        };
    }
    // Declared before Popups, which is constructed with it and so needs it to exist first and to
    // go last.
    TPhraseViewsMenuAccess Access;
    TTreeMenus Popups;
    bool Yes = true;
    QStringList Asked, Informed, Opened;
};

} // namespace

TEST_F(PhraseViews, TheTreeMenuColoursTheSelectedRows)
{
    TMenus menus(*fViews);
    // The menus are given as the receiving object, so the connection ends when they are destroyed
    // at the end of the test, while the views live on until TearDown.
    QObject::connect(fViews.get(), &TPhraseViews::TreeMenuRequested, &menus.Popups,
            [&](TPhraseViews::TTree, const QPoint &G) { menus.Popups.PopupTreeMenu(G); });
    ClickFolder(fLetters);
    Click(fViews->PhrasesTree(), ListIndex(fDear));
    Click(fViews->PhrasesTree(), ListIndex(fBye), Qt::ControlModifier);
    // Bye is already part of the selection, and a right click on it must keep both rows selected,
    // because the colour chosen next has to reach dear as well.
    QMenu *menu = RightClick(fViews->PhrasesTree(), ListIndex(fBye));
    ASSERT_EQ(menu, menus.Popups.TreePopup());
    EXPECT_EQ(fViews->GetCurrentData(), fBye);
    // Color → red: both selected phrases; the frame's edits are stored first.
    const int saves = fHost.Saves;
    ClickEntry(menu, QStringLiteral("ColorMenu"));
    ASSERT_TRUE(menus.Popups.ColorMenu()->isVisible());
    ClickEntry(menus.Popups.ColorMenu(), QStringLiteral("ColorFF0000"));
    EXPECT_EQ(fDear->Color(), 0xFF0000u);
    EXPECT_EQ(fBye->Color(), 0xFF0000u);
    EXPECT_GT(fHost.Saves, saves);
    EXPECT_TRUE(fFile->IsDataModified() || fDear->IsDataModified());
    EXPECT_TRUE(menus.Asked.isEmpty());
    // What the user sees: the row is red (the selection is moved off it first).
    Click(fViews->PhrasesTree(), ListIndex(fAnswers));
    QTreeView *v = fViews->PhrasesTree();
    const QRect r = v->visualRect(ListIndex(fBye));
    const QImage shot = Grab(v->viewport());
    // Keeps the picture for a person to look at, in the folder named by the environment variable
    // or else in the temporary one, which goes away with the test. The check below reads the image
    // in memory.
    shot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", fDir.path()) + QStringLiteral("/coloured_rows.png"));
    EXPECT_EQ(shot.pixelColor(r.right() - 3, r.center().y()), QColor(0xFF, 0, 0));
    // None takes the colour off again.
    Click(fViews->PhrasesTree(), ListIndex(fBye));
    menu = RightClick(fViews->PhrasesTree(), ListIndex(fBye));
    ClickEntry(menu, QStringLiteral("ColorMenu"));
    ClickEntry(menus.Popups.ColorMenu(), QStringLiteral("None1"));
    // 0xFFFFFFFF is the value for having no colour. Only Bye was selected this time, so dear keeps
    // its red.
    EXPECT_EQ(fBye->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(fDear->Color(), 0xFF0000u);
    // More...: the colour dialog's choice; cancelled, nothing changes.
    menus.Popups.PickColor = [](const QColor &) { return QColor(0x12, 0x34, 0x56); };
    menus.Popups.MoreItemClick();
    EXPECT_EQ(fBye->Color(), 0x123456u);
    menus.Popups.PickColor = [](const QColor &) { return QColor(); };
    menus.Popups.MoreItemClick();
    EXPECT_EQ(fBye->Color(), 0x123456u);
}

TEST_F(PhraseViews, AFolderColourReachesItsSubfoldersOnlyWhenTheUserSaysSo)
{
    TMenus menus(*fViews);
    // The two phrases get colours of their own first, so it can be seen whether the folder's
    // colour leaves them alone or clears them.
    fDear->SetStoredColor(0x00FF00);
    fThanks->SetStoredColor(0x0000FF);
    struct Case {
        bool Yes;
        quint32 Answers, Dear, Thanks;
    } cases[] = {
        {false, 0xFFFFFFFFu, 0x00FF00, 0x0000FF},
        {true, 0xFF8000, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        ClickFolder(fFile);
        Click(fViews->PhrasesTree(), ListIndex(fLetters));
        menus.Asked.clear();
        menus.Yes = c.Yes;
        menus.Popups.ColorSelectItemColorChanged(0xFF8000);
        EXPECT_EQ(menus.Asked, QStringList{QStringLiteral("T3976")});
        EXPECT_EQ(fLetters->Color(), 0xFF8000u);
        EXPECT_EQ(fAnswers->Color(), c.Answers) << c.Yes;
        EXPECT_EQ(fDear->Color(), c.Dear) << c.Yes;
        EXPECT_EQ(fThanks->Color(), c.Thanks) << c.Yes;
    }
}

TEST_F(PhraseViews, TheHeaderMenuShowsAndHidesColumns)
{
    TMenus menus(*fViews);
    QObject::connect(fViews.get(), &TPhraseViews::HeaderMenuRequested, &menus.Popups,
            [&](const QPoint &G) { menus.Popups.PopupColumnMenu(G); });
    ClickFolder(fLetters);
    QHeaderView *h = fViews->PhrasesTree()->header();
    const QPoint at(h->sectionViewportPosition(0) + 5, h->height() / 2);
    // The event is sent straight to the header's viewport, with its position given both within the
    // header and on the screen, since the menu is opened at the screen position.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, h->mapToGlobal(at));
    QApplication::sendEvent(h->viewport(), &e);
    Settle();
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_EQ(menu, menus.Popups.ColPopup());
    // Every column but Description, checked as shown.
    ASSERT_EQ(menu->actions().size(), PhraseColumnCount - 1);
    int hidden = -1;
    for (QAction *a : menu->actions()) {
        // The entries are named "Column" plus the column's number. Skipping those six letters
        // leaves the number, so "Column13" gives 13.
        const int c = a->objectName().mid(6).toInt();
        EXPECT_EQ(a->text(), fViews->ListModel().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        EXPECT_EQ(a->isChecked(), !fViews->PhrasesTree()->isColumnHidden(c));
        if (hidden < 0 && fViews->PhrasesTree()->isColumnHidden(c))
            hidden = c;
    }
    // A value of -1 would mean that every column was already shown and there was nothing left to
    // switch on.
    ASSERT_GT(hidden, 0);
    ClickEntry(menu, QStringLiteral("Column%1").arg(hidden));
    EXPECT_FALSE(fViews->PhrasesTree()->isColumnHidden(hidden));
    menus.Popups.UpdateColumnMenu();
    // Column 0 has no entry, so the entry of column n stands at position n - 1.
    EXPECT_TRUE(menus.Popups.ColPopup()->actions()[hidden - 1]->isChecked());
    // Changing the check mark is enough to hide the column; no click is needed.
    menus.Popups.ColPopup()->actions()[hidden - 1]->setChecked(false);
    EXPECT_TRUE(fViews->PhrasesTree()->isColumnHidden(hidden));
}

TEST_F(PhraseViews, UsageColumnsAreOfferedOnlyWithStatisticsAndTotalsAreCountedWhenShown)
{
    TMenus menus(*fViews);
    bool stats = false;
    int counted = 0;
    menus.Popups.StatisticsOn = [&] { return stats; };
    menus.Popups.UpdateAllUsersCounts = [&] { ++counted; };
    ClickFolder(fLetters);
    QTreeView *tree = fViews->PhrasesTree();
    const auto open = [&] {
        menus.Popups.PopupColumnMenu(tree->mapToGlobal(QPoint(10, 10)), 0);
        Settle();
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    // Lists the columns of the visible entries. An entry that is not offered stays among the
    // menu's actions and is merely hidden, so counting the actions would not show the difference.
    const auto offered = [](QMenu *Menu) {
        QList<int> r;
        for (QAction *a : Menu->actions())
            if (a->isVisible())
                r << a->objectName().mid(6).toInt();
        return r;
    };
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        stats = on;
        QMenu *menu = open();
        ASSERT_TRUE(menu);
        const QList<int> shown = offered(menu);
        for (int usage : {5, 6, 13})
            EXPECT_EQ(shown.contains(usage), on) << usage;
        // The other columns stay offered either way.
        EXPECT_TRUE(shown.contains(1) && shown.contains(2) && shown.contains(14));
        menu->close();
    }
    // Showing "All users count" counts the totals once; hiding it does not.
    tree->setColumnHidden(13, true);
    ClickEntry(open(), QStringLiteral("Column13"));
    EXPECT_FALSE(tree->isColumnHidden(13));
    EXPECT_EQ(counted, 1);
    ClickEntry(open(), QStringLiteral("Column13"));
    EXPECT_TRUE(tree->isColumnHidden(13));
    EXPECT_EQ(counted, 1);
}

TEST_F(PhraseViews, ShowingTheTriggerColumnsCopiesTheTriggersIntoTheItemsFirst)
{
    TMenus menus(*fViews);
    std::vector<int> copied;
    // Starts as true, the value that would fail the check, so it takes a real call made while the
    // column is still hidden to turn it to false.
    bool shownWhenCopied = true;
    QTreeView *tree = fViews->PhrasesTree();
    menus.Popups.CopyTriggersToItems = [&](int Column) {
        copied.push_back(Column);
        shownWhenCopied = !tree->isColumnHidden(Column);
    };
    ClickFolder(fLetters);
    const auto open = [&] {
        menus.Popups.PopupColumnMenu(tree->mapToGlobal(QPoint(10, 10)), 0);
        Settle();
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    // Autotext and its settings column share one copy: the second of them
    // finds the texts in place already.
    struct TCase {
        std::vector<int> Hidden, Shown;
        int Clicked;
        std::vector<int> Copied;
    } const cases[] = {
        {{1, 2, 15}, {}, 1, {1}},
        {{1, 2, 15}, {}, 15, {15}},
        {{1}, {15}, 1, {}},
        {{15}, {1}, 15, {}},
        {{2}, {}, 2, {2}},
        {{}, {1, 2, 15}, 2, {}}, // hiding Hotkey copies nothing
        {{3}, {}, 3, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Clicked);
        for (int h : c.Hidden)
            tree->setColumnHidden(h, true);
        for (int v : c.Shown)
            tree->setColumnHidden(v, false);
        // Cleared after the columns have been set up and just before the click, so that only calls
        // made by the menu entry are compared.
        copied.clear();
        ClickEntry(open(), QStringLiteral("Column%1").arg(c.Clicked));
        EXPECT_EQ(copied, c.Copied);
        // The copy comes before the column shows its cells.
        if (!copied.empty())
            EXPECT_FALSE(shownWhenCopied);
    }
}

TEST_F(PhraseViews, AShownColumnFollowsTheClickedOneAndSizesAskFirst)
{
    TMenus menus(*fViews);
    int asked = 0, refreshed = 0;
    bool ok = false;
    menus.Popups.AskOkCancel = [&](const QString &, const QString &) {
        ++asked;
        return ok;
    };
    menus.Popups.RefreshAll = [&] { ++refreshed; };
    ClickFolder(fLetters);
    QTreeView *tree = fViews->PhrasesTree();
    QHeaderView *h = tree->header();
    const auto open = [&](int Clicked) {
        menus.Popups.PopupColumnMenu(tree->mapToGlobal(QPoint(10, 10)), Clicked);
        Settle();
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    // A hidden column shown from the menu opened on "Hotkey" goes right after it.
    int hidden = -1;
    // Looks for the first hidden column from 3 on. Column 11 is passed over because showing it
    // asks a question first, which is tested separately below.
    for (int c = 3; c < PhraseColumnCount && hidden < 0; ++c)
        if (c != 11 && tree->isColumnHidden(c))
            hidden = c;
    ASSERT_GT(hidden, 0);
    ASSERT_FALSE(tree->isColumnHidden(2));
    ClickEntry(open(2), QStringLiteral("Column%1").arg(hidden));
    EXPECT_FALSE(tree->isColumnHidden(hidden));
    EXPECT_EQ(h->visualIndex(hidden), h->visualIndex(2) + 1);
    // Sizes while contents load on demand: asked; Cancel keeps the column hidden.
    Services().settings.LoadAllSQLData = false;
    Services().settings.SizeColumnShown = false;
    // Hidden directly, without the menu, so that the question is asked for the first time by the
    // click that follows.
    tree->setColumnHidden(11, true);
    ClickEntry(open(0), QStringLiteral("Column11"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(tree->isColumnHidden(11));
    QMenu *again = open(0);
    ASSERT_TRUE(again);
    // The cancelled entry must not keep the check mark that the click gave it, or the menu would
    // claim that a hidden column is shown. It is found by its name, not by its position.
    for (QAction *a : again->actions())
        if (a->objectName() == QLatin1String("Column11"))
            EXPECT_FALSE(a->isChecked());
    again->close();
    EXPECT_FALSE(Services().settings.SizeColumnShown);
    EXPECT_EQ(refreshed, 0);
    // OK loads the contents: every file is read again with them.
    ok = true;
    ClickEntry(open(0), QStringLiteral("Column11"));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(tree->isColumnHidden(11));
    EXPECT_TRUE(Services().settings.SizeColumnShown);
    EXPECT_EQ(refreshed, 1);
    // The menu was opened on column 0, so the column is placed directly after it, at position 1.
    EXPECT_EQ(h->visualIndex(11), 1);
    // Hidden again: on demand again, and the next show asks again.
    ClickEntry(open(0), QStringLiteral("Column11"));
    EXPECT_TRUE(tree->isColumnHidden(11));
    EXPECT_FALSE(Services().settings.SizeColumnShown);
    EXPECT_EQ(asked, 2);
}

TEST_F(PhraseViews, APasswordIsSetAndOnlyTheRightOneRemovesIt)
{
    TMenus menus(*fViews);
    ClickFolder(fLetters);
    Click(fViews->PhrasesTree(), ListIndex(fDear));
    // Cancelled: nothing set.
    menus.Popups.EditPassword = [](TPasswordEdit &) { return false; };
    menus.Popups.PassActExecute();
    EXPECT_FALSE(fFile->PassEnabled());
    EXPECT_EQ(menus.Informed.last(), QStringLiteral("T1919"));
    // The dialog as the user fills it: OK only when both boxes agree.
    TPassEditDlg dlg;
    menus.Popups.EditPassword = [&](TPasswordEdit &Edit) {
        dlg.Load(Edit);
        QTest::keyClicks(dlg.PassEdit(), QStringLiteral("s3cret"));
        // The last character is left out at first, so the two boxes differ and OK has to stay off.
        // Typing the missing one makes them equal and turns it on.
        QTest::keyClicks(dlg.ConfirmEdit(), QStringLiteral("s3cre"));
        EXPECT_FALSE(dlg.OkButton()->isEnabled());
        QTest::keyClicks(dlg.ConfirmEdit(), QStringLiteral("t"));
        EXPECT_TRUE(dlg.OkButton()->isEnabled());
        // This box is what makes the file keep the password for loading, which the two checks on
        // the loaded password below rely on.
        dlg.findChild<QCheckBox *>(QStringLiteral("SavePassword"))->setChecked(true);
        dlg.Store(Edit);
        return true;
    };
    menus.Popups.PassActExecute();
    EXPECT_EQ(menus.Informed.last(), QStringLiteral("T1917"));
    ASSERT_TRUE(fFile->PassEnabled());
    EXPECT_TRUE(fFile->CheckPwdOnLoad());
    EXPECT_EQ(TQozFile::PlainPassword(fFile->SavedLoadPassword()), QStringLiteral("s3cret"));
    // A wrong password keeps the protection; the right one removes it.
    struct Case {
        QString Typed;
        QString Shown;
        bool StillProtected;
    } cases[] = {
        {QStringLiteral("wrong"), QStringLiteral("T1920"), true},
        {QStringLiteral("s3cret"), QStringLiteral("T1918"), false},
    };
    for (const Case &c : cases) {
        menus.Popups.AskPassword = [&](const QString &Prompt, const QString &, QString &Password) {
            EXPECT_EQ(Prompt, QStringLiteral("T1932"));
            Password = c.Typed;
            return true;
        };
        menus.Popups.PassActExecute();
        EXPECT_EQ(menus.Informed.last(), c.Shown);
        EXPECT_EQ(fFile->PassEnabled(), c.StillProtected);
    }
}

TEST_F(PhraseViews, AddressesOfAPhraseOpenByTheirKind)
{
    TMenus menus(*fViews);
    // A real file with the right to be executed, so that it can be recognised as a program. The
    // other paths in the list are used as text and need not exist.
    QFile tool(fDir.filePath(QStringLiteral("tool.sh")));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.close();
    tool.setPermissions(tool.permissions() | QFile::ExeOwner);
    TTreeMenus &p = menus.Popups;
    p.URLList = {QStringLiteral("ann@example.org"), QStringLiteral("example.org/x"), QStringLiteral("/tmp/a b/c.txt"),
                 QStringLiteral("/tmp/a b"), tool.fileName()};
    // Runs parallel to URLList: 0 is a mail address, 1 a web address, 2 a file and 3 a folder. The
    // tool is listed as a plain file, so asking before it runs cannot depend on the kind given
    // here.
    p.URLKinds = {0, 1, 2, 3, 2};
    // Nothing without the phrase the pop-up was opened on.
    p.OpenPhrasePathMenuClick(0, 0);
    EXPECT_TRUE(menus.Opened.isEmpty());
    p.IgnoredPhrase = fDear;
    // Kind is the way of opening that was chosen, and it may differ from the entry's own kind.
    // Entry 0 as kind 1 opens the site of the mail address, and entry 2 as kind 3 opens the folder
    // the file is in. Entry 3, a folder itself, is shown selected instead.
    struct Case {
        int Index, Kind;
        QString Expected;
    } cases[] = {
        {0, 0, QStringLiteral("mailto:ann@example.org")},
        {0, 1, QStringLiteral("http://www.example.org")},
        {1, 1, QStringLiteral("http://example.org/x")},
        {2, 2, QStringLiteral("/tmp/a b/c.txt")},
        {2, 3, QStringLiteral("folder:/tmp/a b")},
        {3, 3, QStringLiteral("select:/tmp/a b")},
    };
    for (const Case &c : cases) {
        menus.Opened.clear();
        p.OpenPhrasePathMenuClick(c.Index, c.Kind);
        EXPECT_EQ(menus.Opened, QStringList{c.Expected}) << c.Index << " " << c.Kind;
    }
    menus.Opened.clear();
    // The shorter handlers must do the same as the general one with kinds 1 and 3. The list has
    // five entries, so index 9 opens nothing and adds no third result.
    p.OpenPhraseDomainMenuClick(0);
    p.OpenPhraseFolderMenuClick(2);
    p.OpenPhrasePathMenuClick(9, 2); // no such address
    EXPECT_EQ(menus.Opened, (QStringList{QStringLiteral("http://www.example.org"), QStringLiteral("folder:/tmp/a b")}));
    // A program runs only after a Yes to a question naming it.
    for (bool yes : {false, true}) {
        menus.Opened.clear();
        menus.Asked.clear();
        menus.Yes = yes;
        p.OpenPhrasePathMenuClick(4, 2);
        ASSERT_EQ(menus.Asked.size(), 1);
        EXPECT_TRUE(menus.Asked.first().contains(tool.fileName()));
        EXPECT_EQ(menus.Opened, yes ? QStringList{tool.fileName()} : QStringList{});
    }
}

TEST_F(PhraseViews, LookupsByPathAndAutotextShowTheItem)
{
    TMenus menus(*fViews);
    menus.Popups.FindDataByPath = [this](const QString &Path) { return fMain->FindDataByPath(Path, false); };
    // Knows a single autotext, which leads to thanks. An empty list stands for one that was not
    // found, and the item shown before then has to remain.
    menus.Popups.FindAutotext = [this](const QString &A) {
        return A == QStringLiteral("ty") ? QList<TCustomQozData *>{fThanks} : QList<TCustomQozData *>{};
    };
    ClickFolder(fFile);
    menus.Popups.SelectItemByAutotext(QStringLiteral("ty"));
    EXPECT_EQ(fViews->PrevFolder, fAnswers);
    EXPECT_EQ(fViews->LastSelected, fThanks);
    menus.Popups.SelectItemByAutotext(QStringLiteral("none"));
    EXPECT_EQ(fViews->LastSelected, fThanks);
    // The path comes from the item itself, so this also checks that the path it gives leads back
    // to the same node.
    menus.Popups.SelectItemByPath(fBye->GetUniqueDataPath());
    EXPECT_EQ(fViews->LastSelected, fBye) << fBye->GetUniqueDataPath().toStdString();
    // An unknown path focuses the visible tree and changes nothing else.
    menus.Popups.SelectItemByPath(QStringLiteral("no|such"));
    EXPECT_EQ(fViews->LastSelected, fBye);
}

TEST_F(PhraseViews, ListSubfoldersShowsTheirContentsInTheList)
{
    TMenus menus(*fViews);
    QObject::connect(fViews.get(), &TPhraseViews::TreeMenuRequested, &menus.Popups,
                     [&](TPhraseViews::TTree, const QPoint &G) { menus.Popups.PopupTreeMenu(G); });
    // The entry of the menu changes a setting that outlives the views, so its value is kept here
    // and written back at the end.
    const bool saved = Services().settings.ListSubfolders;
    ClickFolder(fLetters);
    Click(fViews->PhrasesTree(), ListIndex(fBye));
    EXPECT_FALSE(ListTexts().contains(QStringLiteral("thanks")));
    QMenu *menu = RightClick(fViews->PhrasesTree(), ListIndex(fBye));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menus.Popups.ListSubfoldersToggleAct()->isChecked());
    ClickEntry(menu, QStringLiteral("ListSubfoldersToggleAct"));
    EXPECT_TRUE(fViews->ListSubfolders());
    EXPECT_TRUE(ListTexts().contains(QStringLiteral("thanks")));
    // The item stays the shown one.
    EXPECT_EQ(fViews->LastSelected, fBye);
    menu = RightClick(fViews->PhrasesTree(), ListIndex(fBye));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menus.Popups.ListSubfoldersToggleAct()->isChecked());
    ClickEntry(menu, QStringLiteral("ListSubfoldersToggleAct"));
    EXPECT_FALSE(ListTexts().contains(QStringLiteral("thanks")));
    Services().settings.ListSubfolders = saved;
}

TEST_F(PhraseViews, ReadRightsDecideWhichRowsAreListed)
{
    // The signed-in user ("tester") is on neither list of the closed folder.
    const auto keepOut = [](TCustomQozData *Folder) {
        TQozPermissions *p = Folder->AsFolder()->Permissions();
        ASSERT_TRUE(p);
        p->SetOwner(QStringLiteral("owner"));
        p->SetAccessWritesEnabled(true);
        p->SetReadUsers(QStringLiteral("ann,bob"));
        p->SetWriteUsers(QStringLiteral("ann"));
    };
    TCustomQozData *closed = Add(fLetters, dtFolder, QStringLiteral("closed"));
    Add(closed, dtPhrase, QStringLiteral("hidden"));
    Add(closed, dtFolder, QStringLiteral("open"));
    Add(closed, dtPhrase, QStringLiteral("hidden too"));
    // The rights are set after the folder has been filled, so that the filling is not affected by
    // them.
    keepOut(closed);
    TFolderContentsModel &m = fViews->ListModel();
    // In the closed folder its two phrases are left out, but the folder inside is listed, as it
    // has no limits of its own. Seen from Letters, the closed folder has no row, and listing
    // subfolders adds thanks from answers but nothing from inside the closed one.
    struct TCase {
        TCustomQozData *Folder;
        bool Subfolders;
        QStringList Rows;
    };
    // The items of a folder take its rights; a folder child answers for itself.
    const std::vector<TCase> cases = {
        {closed, false, {QStringLiteral(".."), QStringLiteral("open")}},
        {fLetters,
         false,
         {QStringLiteral(".."), QStringLiteral("dear"), QStringLiteral("Bye"),
          QStringLiteral("answers")}},
        {fLetters,
         true,
         {QStringLiteral(".."), QStringLiteral("dear"), QStringLiteral("Bye"),
          QStringLiteral("answers"), QStringLiteral("thanks")}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        m.ListSubfolders = cases[i].Subfolders;
        m.SetFolder(cases[i].Folder);
        EXPECT_EQ(ListTexts(), cases[i].Rows) << "case " << i;
    }
    m.ListSubfolders = false;
    // Rights given back: the rows come at the next listing.
    closed->AsFolder()->Permissions()->SetAccessWritesEnabled(false);
    // Changing the rights does not refresh the list by itself here; setting the folder reads its
    // items again.
    m.SetFolder(closed);
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral(".."), QStringLiteral("hidden"),
                                        QStringLiteral("open"), QStringLiteral("hidden too")}));
}

TEST_F(PhraseViews, OpenFilesAreFoundByTheirLocation)
{
    TQozFile *db = AddFile(QStringLiteral("Shared"));
    db->SetLocation(QStringLiteral("03|server:phrases"), ftSQL, false, false);
    // A local file is found although its path is given in capitals. The kind has to match too, so
    // the same path asked for as a database finds nothing. For a database the number before the
    // bar is ignored, as is the case of the letters: 12 finds the file stored with 03, while
    // another name after the bar does not.
    struct Case {
        QString Location;
        int Kind;
        TCustomQozFile *Found;
    } cases[] = {
        {fFile->LocalLocation().toUpper(), ftLocal, fFile},
        {fFile->LocalLocation(), ftSQL, nullptr},
        {QStringLiteral("/no/such.qzp"), ftLocal, nullptr},
        // A database by the part after the first "|".
        {QStringLiteral("12|SERVER:phrases"), ftSQL, db},
        {QStringLiteral("03|server:other"), ftSQL, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindFileByLocation(*fMain, c.Location, c.Kind), c.Found) << c.Location.toStdString();
}
