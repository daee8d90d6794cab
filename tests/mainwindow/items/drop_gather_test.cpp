// What a drop within the trees takes of the selection, in the real main
// window offscreen over a new user's phrase database: the gathering rules
// as a table, and drops of the trees' rows that hold an item of a dynamic
// folder.
#include "mainwindow/items/item_moves.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Folders fed from a source: none is built into the program yet, so the
// test brings its own kind.
class TFedFolder : public TDynamicFolder
{
public:
    // Takes the same arguments as the factory registered in SetUp and fixes the kind, so a node
    // made this way reports dtDynamicFolder.
    TFedFolder(TCustomQozData *M, TCustomQozData *F, TCustomQozData *P, const QString &D,
               const QString &O)
        : TDynamicFolder(dtDynamicFolder, M, F, P, D, O)
    {
    }
    // A constant answer, as nothing feeds this folder: its items are put in by the test itself.
    bool Updating() const override { return false; }
    bool CacheDynData() const override { return true; }
};

// Builds a small tree once per test and checks dropping on two levels: GatherDropItems called
// directly with a selection, and real drag events sent to the folder tree.
class DropGather : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // The kind must be registered before Add asks for a node of it. The registration is not
        // part of the fixture and would outlast it, so TearDown takes it back.
        RegisterNodeKind(dtDynamicFolder, [](TCustomQozData *M, TCustomQozData *F,
                                             TCustomQozData *P, const QString &D,
                                             const QString &O) {
            return std::unique_ptr<TCustomQozData>(std::make_unique<TFedFolder>(M, F, P, D, O));
        });
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        // Both hooks are set before FormCreate, so a question or message during startup cannot
        // stop the test waiting for an answer.
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->resize(1000, 700);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        // Root (A (p1, p2), B, Dyn (d1)) in the file beside its trash.
        fRoot = Add(fFile, dtFolder, "Root");
        fA = Add(fRoot, dtFolder, "A");
        fP1 = Add(fA, dtPhrase, "p1");
        fP2 = Add(fA, dtPhrase, "p2");
        fB = Add(fRoot, dtFolder, "B");
        fDyn = Add(fRoot, dtDynamicFolder, "Dyn");
        ASSERT_TRUE(fDyn);
        // Confirms that the factory above was really used; without a node of this kind the rules
        // for dynamic folders would not be exercised.
        ASSERT_EQ(fDyn->DataType(), dtDynamicFolder);
        fD1 = Add(fDyn, dtPhrase, "d1");
        ASSERT_TRUE(fD1);
        // The trash is not made by the test but searched among the file's direct children.
        for (TCustomQozData *d = fFile->FirstChild(); d; d = d->NextData())
            if (d->IsFolder() && d->IsTrashFolder())
                fTrash = d->AsFolder();
        ASSERT_TRUE(fTrash);
        test::SettleEvents();
    }
    void TearDown() override
    {
        // The window goes first, because its tree still holds nodes of the registered kind.
        fWnd.reset();
        RegisterNodeKind(dtDynamicFolder, nullptr);
        Log.SetActive(false);
    }
    static TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
    {
        TCustomQozFolder *f = Parent->AsFolder();
        // Inserting behind the last child that is not the trash appends in the order of the calls
        // and keeps Root in front of the trash. Parent has to be a folder.
        TCustomQozData *d = f->InsertNew(f->LastNotTrashChild(nullptr), Kind, QLatin1String(Name),
                                         QString(), false);
        // Folders fail the cast and are left without text.
        if (auto *p = dynamic_cast<TQozPhrase *>(d))
            p->SetData(QStringLiteral("Text of ") + QLatin1String(Name), {}, false, false, {}, {},
                       nullptr, nullptr, {});
        return d;
    }
    static QStringList Names(const QList<TCustomQozData *> &Items)
    {
        QStringList n;
        for (TCustomQozData *d : Items)
            n << d->Description();
        return n;
    }
    // Lists names in tree order. A copy carries the name of its original, so a name found in two
    // folders means copied and a name that changed folders means moved.
    static QStringList Children(TCustomQozData *Folder)
    {
        QStringList n;
        for (TCustomQozData *d = Folder->AsFolder()->FirstChild(); d; d = d->NextData())
            n << d->Description();
        return n;
    }
    // The rows dragged from the phrase list dropped onto Target's row of the folder tree.
    bool DropOnFolderRow(const QList<TCustomQozData *> &Rows, TCustomQozData *Target)
    {
        TItemMoves *m = fWnd->ItemMoves();
        TPhraseViews *v = fWnd->PhraseViews();
        // Changes still waiting in the model are applied first, so that the index found next fits
        // the present tree.
        v->DirModel().Flush();
        const QModelIndex idx = v->DirModel().RevealNode(Target);
        if (!idx.isValid())
            return false;
        // No mouse drag takes place, so the state it would leave behind is set by hand: the rows,
        // the flag and the tree they come from.
        m->DragItems = Rows;
        v->Dragging = true;
        v->DragTree = TPhraseViews::ttPhrasesTree;
        QMimeData mime;
        // The data carries the instance id and no rows; the rows being dropped are those in
        // DragItems.
        mime.setData(QStringLiteral("application/x-brevantix-tree-data"),
                     m->InstanceId.toUtf8() + "\n0");
        QTreeView *tree = v->DirTree();
        // The row has to be inside the viewport, as the events below carry a viewport position.
        tree->scrollTo(idx);
        test::SettleEvents();
        const QPoint at = tree->visualRect(idx).center();
        // Makes sure the chosen point really hits the target's row, so that a wrong layout fails
        // here and not as a wrong drop result.
        if (v->DirModel().ShownAt(tree->indexAt(at)) != Target)
            return false;
        // The enter event precedes the drop as in a real drag. All three actions are offered and
        // no key is held, so the receiving side chooses the effect.
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, &mime,
                              Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, &mime,
                        Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        test::SettleEvents();
        // The state is cleared so that a second drop in the same test starts afresh.
        m->DragItems.clear();
        v->Dragging = false;
        // Acceptance alone does not say what was moved or copied, so callers also look at the
        // children of the folders.
        return drop.isAccepted();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TCustomQozData *fRoot = nullptr, *fA = nullptr, *fP1 = nullptr, *fP2 = nullptr, *fB = nullptr,
                   *fDyn = nullptr, *fD1 = nullptr;
    TCustomQozFolder *fTrash = nullptr;
};

TEST_F(DropGather, TheSelectionIsTakenByPlaceKindAndEffect)
{
    using E = TItemMoves;
    // One row of the table: the selection, wanted effect and target go in, the rest is expected
    // back. targetPrev is the item behind which the drop lands, null for a drop into the folder
    // without such a place.
    struct Case {
        const char *name;
        QList<TCustomQozData *> selected;
        E::TDropEffect effect;
        TCustomQozData *targetPrev;
        TCustomQozFolder *target;
        QStringList items;
        int count;
        bool forcedCopy;
        E::TDropEffect effectAfter;
        TCustomQozData *focus;
        TCustomQozData *sourceParent;
    };
    TCustomQozFolder *a = fA->AsFolder(), *b = fB->AsFolder();
    // Count includes what lies inside a taken folder: A with p1 and p2 gives 3, though only A is
    // listed, and p1 being selected as well does not add to it. With d1 and p2, the trash takes 1
    // item and stays a move, while B takes 2 and becomes a copy.
    const Case cases[] = {
        {"a folder and its own phrase: the folder, counted with its items",
         {fA, fP1},
         E::deMove,
         nullptr,
         b,
         {QStringLiteral("A")},
         3,
         false,
         E::deMove,
         fB,
         fRoot},
        {"an item of a dynamic folder stays out of the trash",
         {fD1, fP2},
         E::deMove,
         nullptr,
         fTrash,
         {QStringLiteral("p2")},
         1,
         false,
         E::deMove,
         nullptr,
         fA},
        {"an item of a dynamic folder makes any other drop a copy",
         {fD1, fP2},
         E::deMove,
         nullptr,
         b,
         {QStringLiteral("d1"), QStringLiteral("p2")},
         2,
         true,
         E::deCopy,
         nullptr,
         fA},
        {"moved right behind where it lies: nothing",
         {fP2, fP1},
         E::deMove,
         fP1,
         a,
         {},
         0,
         false,
         E::deMove,
         nullptr,
         nullptr},
        {"moved after itself: nothing",
         {fP1},
         E::deMove,
         fP1,
         a,
         {},
         0,
         false,
         E::deMove,
         fP2,
         nullptr},
        {"the same place as a copy is a copy",
         {fP2},
         E::deCopy,
         fP1,
         a,
         {QStringLiteral("p2")},
         1,
         false,
         E::deCopy,
         fP1,
         nullptr},
        {"the target itself stays",
         {fB, fP1},
         E::deMove,
         nullptr,
         b,
         {QStringLiteral("p1")},
         1,
         false,
         E::deMove,
         fA,
         fA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one tree and run one after another, so their expectations rely on
        // gathering only reading it: p1 and p2 must still be in A for the next row.
        const E::TDropGather g = E::GatherDropItems(c.selected, c.effect, c.targetPrev, c.target);
        EXPECT_EQ(Names(g.Items), c.items);
        EXPECT_EQ(g.Count, c.count);
        // Tells a copy imposed by the selection from one the user asked for: the row that starts
        // with deCopy ends with deCopy but expects false here.
        EXPECT_EQ(g.ForcedCopy, c.forcedCopy);
        EXPECT_EQ(g.Effect, c.effectAfter);
        EXPECT_EQ(g.Focus, c.focus);
        EXPECT_EQ(g.SourceParent, c.sourceParent);
    }
    // Links are not linked again.
    TCustomQozData *link = Add(fB, dtPhrase, "link");
    link->LinkTo(fP1);
    ASSERT_TRUE(link->IsLink());
    // Of a link and a plain phrase dropped as links only the phrase is left; the effect does not
    // spare the link.
    const E::TDropGather g = E::GatherDropItems({link, fP2}, E::deLink, nullptr, a);
    EXPECT_EQ(Names(g.Items), QStringList{QStringLiteral("p2")});
}

TEST_F(DropGather, DroppedRowsOfADynamicFolderAreCopiedAndStayOutOfTheTrash)
{
    // Onto folder B: both arrive, the dynamic folder keeps its item, p2 moves.
    ASSERT_TRUE(DropOnFolderRow({fD1, fP2}, fB));
    // d1 comes from a dynamic folder, so the whole drop turns into a copy. p2 is then found both
    // in B and in A.
    EXPECT_EQ(Children(fB), (QStringList{QStringLiteral("d1"), QStringLiteral("p2")}));
    EXPECT_EQ(Children(fDyn), QStringList{QStringLiteral("d1")});
    EXPECT_EQ(Children(fA), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}))
        << "a forced copy copies all";
    // Onto the trash: p1 goes, d1 stays in its dynamic folder.
    ASSERT_TRUE(DropOnFolderRow({fD1, fP1}, fTrash));
    EXPECT_EQ(Children(fDyn), QStringList{QStringLiteral("d1")});
    // This time p1 has left A although d1 was dragged along, so a drop on the trash stays a move
    // for the rest.
    EXPECT_FALSE(Children(fA).contains(QStringLiteral("p1")));
    EXPECT_TRUE(Children(fTrash).contains(QStringLiteral("p1")));
}

// Siblings are asked together whether they may move; one that failed to lock
// (another user edits it) still answers for itself, wherever it stands in the run.
TEST_F(DropGather, ASiblingThatFailedToLockIsCopiedOrLeftOutOfTheTrash)
{
    using E = TItemMoves;
    // With a third phrase a run of siblings has a first, a middle and a last item, and each of
    // them is the locked one in some row below.
    TCustomQozData *p3 = Add(fA, dtPhrase, "p3");
    struct Case {
        const char *name;
        TCustomQozData *locked;
        TCustomQozFolder *target;
        QStringList items;
        E::TDropEffect effectAfter;
    };
    // The target decides what one locked item means. For B all three are still taken but the move
    // becomes a copy; for the trash the locked one is left out and the other two still move.
    const Case cases[] = {
        {"none locked: a move",
         nullptr,
         fB->AsFolder(),
         {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")},
         E::deMove},
        {"the first locked: a copy",
         fP1,
         fB->AsFolder(),
         {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")},
         E::deCopy},
        {"a later one locked: a copy",
         p3,
         fB->AsFolder(),
         {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")},
         E::deCopy},
        {"into the trash the locked one stays",
         fP2,
         fTrash,
         {QStringLiteral("p1"), QStringLiteral("p3")},
         E::deMove},
        {"into the trash the first locked one stays",
         fP1,
         fTrash,
         {QStringLiteral("p2"), QStringLiteral("p3")},
         E::deMove},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is put on a node that all rows share, so it is set for one call only.
        if (c.locked)
            c.locked->SetFailedToLock(true);
        const E::TDropGather g = E::GatherDropItems({fP1, fP2, p3}, E::deMove, nullptr, c.target);
        EXPECT_EQ(Names(g.Items), c.items);
        EXPECT_EQ(g.Effect, c.effectAfter);
        // Reached even after a mismatch, because the checks above are EXPECT and do not leave the
        // loop. Without the reset the next row would start with two locked items.
        if (c.locked)
            c.locked->SetFailedToLock(false);
    }
}

} // namespace
