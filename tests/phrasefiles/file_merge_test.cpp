// Two file objects on one .qzp stand for two programs that have the same
// phrase file open: B saves first, then A; A's save merges B's copy on disk.

#include "file_fixture.h"

#include "phrasedata/node_xml.h"
#include "phrasefiles/file_merge.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Depth-first search in tree order: a folder is compared before its children, and the first match
// wins, so a description used twice gives the earlier node. A link is compared by its own
// description, but its children are not entered. The trash folder is searched like any other,
// which the restore test relies on to find a trashed phrase. Null when nothing matches.
TCustomQozData *FindByDesc(TCustomQozFolder *folder, const QString &desc)
{
    for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData()) {
        if (c->Description() == desc)
            return c;
        if (TCustomQozFolder *f = c->AsFolder(); f && !c->IsLink())
            if (TCustomQozData *d = FindByDesc(f, desc))
                return d;
    }
    return nullptr;
}

// Flattens the tree into paths, a folder before its children and siblings in their order, so
// comparing two lists compares structure and order at once. The recursion returns paths relative
// to the subfolder and the caller prefixes them: "deep" becomes "Inner/deep" and then "From
// B/Inner/deep".
QStringList Descriptions(TCustomQozFolder *folder)
{
    QStringList out;
    for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData()) {
        // Skipping the trash folder leaves out its whole subtree as well, so a phrase moved to the
        // trash does not show up here although FindByDesc still finds it.
        if (c->IsTrashFolder())
            continue;
        out << c->Description();
        if (TCustomQozFolder *f = c->AsFolder(); f && !c->IsLink())
            for (const QString &d : Descriptions(f))
                out << c->Description() + u'/' + d;
    }
    return out;
}

// A file written an hour ago (its nodes are old), then opened by A and B.
struct TwoPrograms {
    FileFixture fx;
    // Initialised from fx, so fx has to stay declared above it; members are initialised in the
    // order of their declaration.
    QString path = fx.Path(QStringLiteral("shared.qzp"));
    TQozFile *A = nullptr;
    TQozFile *B = nullptr;

    // The destructor body runs before the members are destroyed, so the log in fx can still be
    // read. The merge lines are printed just for a failed test and with MERGE_LOG set in the
    // environment.
    ~TwoPrograms()
    {
        if (::testing::Test::HasFailure() && qEnvironmentVariableIsSet("MERGE_LOG"))
            for (const QString &l : fx.log)
                if (l.startsWith(QLatin1String("Merge")))
                    printf("%s\n", qPrintable(l));
    }

    TwoPrograms()
    {
        // Connects the service hook to the file's own merge check. It has to be in place before
        // the saves of the tests, whose point is what that check does.
        FileServices().CheckMergeFile = [](TQozFile *F) { F->CheckMergeFile(); };
        TQozFile *w = fx.NewFile(QStringLiteral("Shared"));
        w->SetLocationPath(path);
        // One hour back, so that the nodes date from well before the changes the tests make in A
        // or B.
        const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
        auto *folder = static_cast<TCustomQozFolder *>(
            w->InsertNew(w->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
        for (const char *d : {"one", "two", "three"})
            FileFixture::AddPhrase(folder, QString::fromLatin1(d), QStringLiteral("text of ") + QLatin1String(d));
        // Names the folder and its three phrases as first, second and last child. With a fourth
        // phrase the third would be missed and keep its fresh date.
        for (TCustomQozData *d : {static_cast<TCustomQozData *>(folder), folder->FirstChild(),
                                  folder->FirstChild()->NextData(), folder->LastChild()}) {
            d->ID(); // an id given later would stamp the node as changed
            d->SetCreateDate(old);
            d->SetModDate(old);
        }
        // EXPECT and not ASSERT: the ASSERT macros return from the function without a value, which
        // does not compile in a constructor or in Open.
        EXPECT_TRUE(w->SaveFile());
        // The writing object goes before A and B are opened, so these two are the ones that share
        // the path.
        w->Delete(true);
        A = Open();
        B = Open();
    }

    // Gives a new object with its own tree read from the path, so it also serves to look at what a
    // save has really written. A failed load is recorded as a test failure, but the object is
    // still returned.
    TQozFile *Open()
    {
        TQozFile *f = fx.NewFile(QString());
        f->SetLocationPath(path);
        EXPECT_TRUE(f->LoadFile(false));
        return f;
    }

    // A save later than the one before it, as seen in the file's time.
    static bool Save(TQozFile *f)
    {
        // Without the pause two saves could get the same file time, and a disk copy with the date
        // the file already knows is not merged.
        QThread::msleep(5);
        return f->SaveFile();
    }

    // A change made a few seconds after the other program's.
    static void Later(TCustomQozData *d, int seconds)
    {
        // The date is set into the future, counted from now. It makes the order of two changes
        // plain even when both are made within the same millisecond.
        d->SetModDate(QDateTime::currentDateTimeUtc().addSecs(seconds));
    }

    // Null if the folder is gone; the callers use the result without a check, so they need a state
    // in which Letters still exists.
    TCustomQozFolder *Letters(TQozFile *f) const
    {
        return static_cast<TCustomQozFolder *>(FindByDesc(f, QStringLiteral("Letters")));
    }
};

} // namespace

// Each case runs the same sequence: B changes and saves, A changes its older tree and saves, then
// the result is checked in A's memory and in a fresh read of the file.
TEST(FileMerge, BSavesThenAMergesWhatBDid)
{
    struct Case {
        const char *name;
        std::function<void(TwoPrograms &)> inB;  // before B saves
        std::function<void(TwoPrograms &)> inA;  // before A saves
        std::function<void(TwoPrograms &)> check; // A after its save, and the file reread
    };
    // The dynamic_cast lets a missing node and a node that is no phrase both end as "<gone>", so a
    // comparison fails with a readable text instead of a crash.
    auto textOf = [](TQozFile *f, const char *desc) {
        auto *p = dynamic_cast<TQozPhrase *>(FindByDesc(f, QString::fromLatin1(desc)));
        return p ? p->GetPlainText(false) : QStringLiteral("<gone>");
    };
    // The cast is unchecked and the result is used at once, so the phrase must exist in that file.
    // It is returned so that a case can go on to set its date.
    auto setText = [](TQozFile *f, const char *desc, const QString &text) {
        auto *p = static_cast<TQozPhrase *>(FindByDesc(f, QString::fromLatin1(desc)));
        p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    };
    const std::vector<Case> cases = {
        {"changed by B only: updated",
         [&](TwoPrograms &t) { setText(t.B, "one", QStringLiteral("B's one")); },
         [&](TwoPrograms &t) { FileFixture::AddPhrase(t.A, QStringLiteral("extra"), QStringLiteral("x")); },
         [&](TwoPrograms &t) {
             EXPECT_EQ(textOf(t.A, "one"), QStringLiteral("B's one"));
             // A's own unsaved phrase has to survive the merge. It also gives A something to save,
             // as an unmodified file that exists is not rewritten.
             EXPECT_NE(FindByDesc(t.A, QStringLiteral("extra")), nullptr);
         }},
        {"changed by A only: kept",
         [&](TwoPrograms &t) { FileFixture::AddPhrase(t.B, QStringLiteral("b-extra"), QStringLiteral("x")); },
         [&](TwoPrograms &t) { setText(t.A, "two", QStringLiteral("A's two")); },
         [&](TwoPrograms &t) {
             EXPECT_EQ(textOf(t.A, "two"), QStringLiteral("A's two"));
             EXPECT_NE(FindByDesc(t.A, QStringLiteral("b-extra")), nullptr);
         }},
        {"deleted by B, unchanged in A: deleted",
         [&](TwoPrograms &t) { FindByDesc(t.B, QStringLiteral("three"))->Delete(false); },
         [&](TwoPrograms &t) { setText(t.A, "one", QStringLiteral("A's one")); },
         [&](TwoPrograms &t) {
             // A still had the phrase in memory with its old date, so its absence shows that the
             // merge carried B's deletion over.
             EXPECT_EQ(FindByDesc(t.A, QStringLiteral("three")), nullptr);
             EXPECT_EQ(textOf(t.A, "one"), QStringLiteral("A's one"));
         }},
        {"deleted by B, changed in A: kept",
         [&](TwoPrograms &t) { FindByDesc(t.B, QStringLiteral("three"))->Delete(false); },
         [&](TwoPrograms &t) { setText(t.A, "three", QStringLiteral("A's three")); },
         [&](TwoPrograms &t) { EXPECT_EQ(textOf(t.A, "three"), QStringLiteral("A's three")); }},
        {"created by B in a new folder: the folder comes along",
         [&](TwoPrograms &t) {
             // Builds two levels below a folder A has never seen, so the merge has to create "From
             // B" before "Inner" and "Inner" before "deep".
             auto *f = static_cast<TCustomQozFolder *>(
                 t.B->InsertNew(t.B->LastChild(), dtFolder, QStringLiteral("From B"), QString(), false));
             auto *sub = static_cast<TCustomQozFolder *>(
                 f->InsertNew(nullptr, dtFolder, QStringLiteral("Inner"), QString(), false));
             FileFixture::AddPhrase(sub, QStringLiteral("deep"), QStringLiteral("deep text"));
             FileFixture::AddPhrase(f, QStringLiteral("shallow"), QStringLiteral("shallow text"));
         },
         [&](TwoPrograms &t) { setText(t.A, "one", QStringLiteral("A's one")); },
         [&](TwoPrograms &t) {
             const QStringList d = Descriptions(t.A);
             EXPECT_TRUE(d.contains(QStringLiteral("From B/Inner/deep"))) << d.join(u',').toStdString();
             EXPECT_TRUE(d.contains(QStringLiteral("From B/shallow"))) << d.join(u',').toStdString();
             // Siblings must keep B's order. The list expected here runs From B, From B/Inner,
             // From B/Inner/deep, From B/shallow.
             EXPECT_EQ(d.indexOf(QStringLiteral("From B/Inner")) < d.indexOf(QStringLiteral("From B/shallow")), true);
         }},
        {"both changed one phrase: A's stays, B's beside it",
         [&](TwoPrograms &t) { setText(t.B, "two", QStringLiteral("B's two")); },
         [&](TwoPrograms &t) { TwoPrograms::Later(setText(t.A, "two", QStringLiteral("A's two")), 3); },
         [&](TwoPrograms &t) {
             EXPECT_EQ(textOf(t.A, "two"), QStringLiteral("A's two"));
             TCustomQozData *beside = nullptr;
             // Searches by prefix, because the end of the copy's name is not fixed by the test.
             // Only the children of Letters are looked at, so the copy must lie beside the
             // original and not somewhere else in the tree.
             for (TCustomQozData *c = t.Letters(t.A)->FirstChild(); c; c = c->NextData())
                 if (c->Description().startsWith(QStringLiteral("two_anna_")))
                     beside = c;
             // Guards the cast below. Inside a lambda ASSERT leaves just the lambda, so the reread
             // after the check still runs.
             ASSERT_NE(beside, nullptr) << Descriptions(t.A).join(u',').toStdString();
             EXPECT_EQ(static_cast<TQozPhrase *>(beside)->GetPlainText(false), QStringLiteral("B's two"));
             // The lookup compares whole descriptions, so "two" finds A's phrase and not the copy.
             // Two nodes sharing one id would make links ambiguous.
             EXPECT_NE(beside->RawID(), FindByDesc(t.A, QStringLiteral("two"))->RawID());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh files for each case, so that no change or file date carries over from the one
        // before.
        TwoPrograms t;
        c.inB(t);
        ASSERT_TRUE(TwoPrograms::Save(t.B));
        // A is changed after B's save but without having read it, so A's tree still lacks B's
        // changes when its own save begins.
        c.inA(t);
        ASSERT_TRUE(TwoPrograms::Save(t.A));
        c.check(t);
        // What A shows is what the file holds now.
        TQozFile *again = t.Open();
        // Compares all paths outside the trash with their order. The two texts are compared
        // separately, since the paths say nothing about content.
        EXPECT_EQ(Descriptions(again), Descriptions(t.A));
        EXPECT_EQ(textOf(again, "one"), textOf(t.A, "one"));
        EXPECT_EQ(textOf(again, "two"), textOf(t.A, "two"));
    }
}

// Both new phrases get the same id in separate trees. The merge has to renumber one of them and
// take the links to it along.
TEST(FileMerge, TwoNewNodesWithOneIDAreBothKeptAndLinksFollow)
{
    TwoPrograms t;
    TQozPhrase *fromB = FileFixture::AddPhrase(t.B, QStringLiteral("from B"), QStringLiteral("bbb"));
    TQozPhrase *fromA = FileFixture::AddPhrase(t.A, QStringLiteral("from A"), QStringLiteral("aaa"));
    // This is the precondition of the test, and asking for the ids here also makes sure both are
    // given before either file is saved.
    ASSERT_EQ(fromA->ID(), fromB->ID()); // both programs gave the next free id
    auto *link = t.A->InsertNew(t.A->LastChild(), dtPhrase, QStringLiteral("link to A"), QString(), false);
    // Linked before the saves, while A's phrase still has the shared id, so the link has to follow
    // when that id changes.
    link->LinkTo(fromA);
    ASSERT_TRUE(TwoPrograms::Save(t.B));
    ASSERT_TRUE(TwoPrograms::Save(t.A));

    TCustomQozData *a = FindByDesc(t.A, QStringLiteral("from A"));
    TCustomQozData *b = FindByDesc(t.A, QStringLiteral("from B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->RawID(), b->RawID());
    // Together with the line above this means that A's node got the new id: B's is unchanged and
    // the two differ.
    EXPECT_EQ(b->RawID(), fromB->RawID()); // B's node keeps its id
    // The path is compared after the renumbering; a link left at the old id would now lead to B's
    // phrase.
    EXPECT_EQ(link->GetLinkPath(), a->GetUniqueDataPath());
    // The counter must lie above both ids, or the next new node would collide again. With ids 7
    // and 8 it has to be at least 9.
    EXPECT_GE(t.A->NextID(), std::max(a->RawID(), b->RawID()) + 1);

    // B, not modified, reads the merged file when it looks again.
    EXPECT_FALSE(t.B->CheckMergeFile());
    // The check returned false and yet B's tree now holds A's phrase, so that result does not mean
    // the content stayed as it was. The nodes are looked up anew because reading the file can
    // replace them.
    EXPECT_NE(FindByDesc(t.B, QStringLiteral("from A")), nullptr);
    EXPECT_NE(FindByDesc(t.B, QStringLiteral("from B")), nullptr);
}

TEST(FileMerge, NothingIsMergedFromTheSameDateOrAnotherFile)
{
    {
        SCOPED_TRACE("disk date is the file's last date");
        TwoPrograms t;
        FileFixture::AddPhrase(t.A, QStringLiteral("mine"), QStringLiteral("m"));
        // Nothing was saved since A read the file, so the disk date equals the one A remembers.
        // The next line passes that date explicitly and must come to the same answer.
        EXPECT_FALSE(t.A->CheckMergeFile());
        EXPECT_FALSE(t.A->CheckMergeFile(t.A->LastFileDate()));
        ASSERT_TRUE(TwoPrograms::Save(t.A));
        EXPECT_NE(FindByDesc(t.A, QStringLiteral("mine")), nullptr);
    }
    {
        SCOPED_TRACE("another file at the same path");
        TwoPrograms t;
        TQozFile *stranger = t.fx.NewFile(QStringLiteral("Stranger"));
        FileFixture::AddPhrase(stranger, QStringLiteral("not ours"), QStringLiteral("x"));
        stranger->SetLocationPath(t.path);
        QThread::msleep(5);
        // The bytes are written directly and not by a save of the stranger, so no merge runs on
        // that side. With the pause before it the file on disk is newer, which leaves the
        // different GUID as the reason not to merge.
        FileFixture::WriteAll(t.path, stranger->SaveToArchiveBytes());
        ASSERT_NE(stranger->GetFileGUID(), t.A->GetFileGUID());
        FileFixture::AddPhrase(t.A, QStringLiteral("mine"), QStringLiteral("m"));
        ASSERT_TRUE(TwoPrograms::Save(t.A));
        // The stranger's phrase is neither taken into A nor left on disk: A's save has replaced
        // the file at this path.
        EXPECT_EQ(FindByDesc(t.A, QStringLiteral("not ours")), nullptr);
        EXPECT_EQ(FindByDesc(t.Open(), QStringLiteral("not ours")), nullptr);
    }
}

TEST(FileMerge, AnUnreadableDiskCopyIsKeptAndTheUserTold)
{
    TwoPrograms t;
    QThread::msleep(5);
    // Starts like a zip entry but has no valid archive behind it, so the merge check finds a newer
    // file that it cannot read.
    FileFixture::WriteAll(t.path, QByteArray("PK\x03\x04 this is no phrase file"));
    FileFixture::AddPhrase(t.A, QStringLiteral("mine"), QStringLiteral("m"));
    ASSERT_TRUE(TwoPrograms::Save(t.A));
    // The copy's name has a suffix that the test does not fix, hence the wildcard. One match means
    // that one copy was made.
    const QStringList kept =
        QDir(QFileInfo(t.path).absolutePath()).entryList({QStringLiteral("shared.qzp.unreadable-*")});
    ASSERT_EQ(kept.size(), 1);
    // Byte for byte what lay on disk, so the content can still be recovered although the path now
    // holds A's file.
    EXPECT_EQ(FileFixture::ReadAll(t.fx.Path(kept.front())), QByteArray("PK\x03\x04 this is no phrase file"));
    ASSERT_EQ(t.fx.boxes.size(), 1);
    EXPECT_TRUE(t.fx.boxes.front().contains(QStringLiteral("6000"))) << t.fx.boxes.front().toStdString();
    // The log has to name the copy, so that it can be found from the log.
    EXPECT_TRUE(t.fx.log.filter(QStringLiteral("unreadable")).join(u' ').contains(kept.front()));
    // Keeping the copy did not stop the save: the path reads as a phrase file again, with A's
    // phrase in it.
    EXPECT_NE(FindByDesc(t.Open(), QStringLiteral("mine")), nullptr);
}

TEST(FileMerge, Variables)
{
    TwoPrograms t;
    // Variables stored in the file as each program had them (read files
    // turn theirs into phrases; these are made after the read).
    const QString longName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");
    // B and A each make a variable with the same name of 30 characters, without knowing of the
    // other.
    TGlobalVariable *vb = t.B->NewVar(longName);
    vb->SetData(QStringLiteral("from B"), {}, false);
    ASSERT_TRUE(TwoPrograms::Save(t.B));
    TGlobalVariable *va = t.A->NewVar(longName);
    va->SetData(QStringLiteral("from A"), {}, false);
    va->ID();
    ASSERT_TRUE(TwoPrograms::Save(t.A));
    ASSERT_NE(t.A->GetVar(longName), nullptr);
    EXPECT_EQ(t.A->GetVar(longName)->PlainText(), QStringLiteral("from A"));
    // A's variable keeps the name and B's comes in under a changed one. The name is cut to 28
    // characters before the digit is added, so it ends in "Zab2" and has 29.
    TGlobalVariable *copied = t.A->GetVar(longName.left(28) + u'2');
    ASSERT_NE(copied, nullptr) << t.fx.log.filter(QStringLiteral("Merge")).join(u'\n').toStdString();
    EXPECT_EQ(copied->PlainText(), QStringLiteral("from B"));
}

TEST(FileMerge, OrderOfApplyingIsTotalAndKeepsTheRules)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    auto *top = static_cast<TCustomQozFolder *>(f->InsertNew(nullptr, dtFolder, QStringLiteral("top"), QString(), false));
    auto *inner = static_cast<TCustomQozFolder *>(top->InsertNew(nullptr, dtFolder, QStringLiteral("inner"), QString(), false));
    TCustomQozData *deep = FileFixture::AddPhrase(inner, QStringLiteral("deep"), {});
    TCustomQozData *first = FileFixture::AddPhrase(top, QStringLiteral("first"), {});
    TCustomQozData *second = FileFixture::AddPhrase(top, QStringLiteral("second"), {});
    // A null side means that the node does not exist in that file. The variable item below has
    // neither side, so the ordering has to cope with two nulls.
    auto item = [](int kind, TCustomQozData *open, TCustomQozData *other, bool variable = false) {
        auto it = std::make_unique<TFileCompareItem>();
        it->Kind = kind;
        it->Data1 = open;
        it->Data2 = other;
        it->IsVariable = variable;
        return it;
    };
    // The items go in deliberately mixed, with a parent's deletion before its children's additions
    // and siblings in reverse, so that no expected place comes from the input order.
    TFileCompareList list;
    list.push_back(item(fckOneSide, deep, nullptr));      // 0 delete deep
    list.push_back(item(fckNewInOther, nullptr, second)); // 1
    list.push_back(item(fckOneSide, top, nullptr));       // 2 delete top
    list.push_back(item(fckNewInOther, nullptr, deep));   // 3
    list.push_back(item(fckNewInOther, nullptr, top));    // 4
    list.push_back(item(fckNewInOpen, first, nullptr));   // 5
    list.push_back(item(fckOneSide, nullptr, nullptr, true)); // 6 a variable
    list.push_back(item(fckNewInOther, nullptr, first));  // 7
    // Remembers the items by address. The list owns them through unique pointers, and reordering
    // moves the owners but leaves the items where they are.
    std::vector<TFileCompareItem *> before;
    for (auto &i : list)
        before.push_back(i.get());
    OrderForApplying(list);
    // Applied from the end: variables, then kind 1 parents first and
    // siblings in order, then deletions from the deepest node up.
    std::vector<TFileCompareItem *> applied;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        applied.push_back(it->get());
    // Kind 1 goes level by level: top, then first and second, then deep, although deep's folder
    // stands before first in the tree. Deletions run the other way, deep before top, so that no
    // node is deleted after its parent. The item new in the open file comes last.
    const std::vector<TFileCompareItem *> expected = {before[6], before[4], before[7], before[1],
                                                      before[3], before[0], before[2], before[5]};
    EXPECT_EQ(applied, expected);
}

TEST(FileMerge, TwoStepRestoreTakesTheBackupsVersion)
{
    TwoPrograms t;
    const QString backup = t.fx.Path(QStringLiteral("backup.qzp"));
    // QFile::copy does not overwrite, so it would fail if the backup already existed.
    ASSERT_TRUE(QFile::copy(t.path, backup));
    // The open file changes after the backup: its versions differ.
    auto *one = static_cast<TQozPhrase *>(FindByDesc(t.A, QStringLiteral("one")));
    one->SetData(QStringLiteral("changed"), {}, false, false, {}, {}, nullptr, nullptr, {});
    // Three kinds of difference from the backup: one has a changed text, two is deleted outright,
    // and three still exists but lies in the trash.
    FindByDesc(t.A, QStringLiteral("two"))->Delete(false);
    ASSERT_TRUE(FindByDesc(t.A, QStringLiteral("three"))->MoveToTrash(false));
    ASSERT_TRUE(FindByDesc(t.A, QStringLiteral("three"))->IsInTrash());
    ASSERT_TRUE(TwoPrograms::Save(t.A));
    int endSyncs = 0;
    t.fx.main->Events.OnEndSync = [&](TCustomQozFile *) { ++endSyncs; };

    TFileCompareList *changes = t.A->GetFileChanges(backup);
    ASSERT_NE(changes, nullptr);
    EXPECT_FALSE(changes->empty());
    // Getting the changes leaves the comparison open. Its end is reported once, either by closing
    // it or by applying it.
    EXPECT_EQ(endSyncs, 0);
    t.A->CloseFileCompare(); // looked at, not applied
    EXPECT_EQ(endSyncs, 1);
    // The pointer from before is still good here because nothing has been applied yet.
    EXPECT_EQ(one->GetPlainText(false), QStringLiteral("changed"));

    // The comparison is made again, as the first one was closed.
    ASSERT_NE(t.A->GetFileChanges(backup), nullptr);
    EXPECT_TRUE(t.A->ApplyFileChanges());
    EXPECT_EQ(endSyncs, 2);
    // Looked up again instead of using the old pointer, since applying a change can replace the
    // node.
    EXPECT_EQ(static_cast<TQozPhrase *>(FindByDesc(t.A, QStringLiteral("one")))->GetPlainText(false),
              QStringLiteral("text of one"));
    EXPECT_NE(FindByDesc(t.A, QStringLiteral("two")), nullptr);
    EXPECT_FALSE(FindByDesc(t.A, QStringLiteral("three"))->IsInTrash());
    // Restored nodes go back to their places: two stands between one and three again and not at
    // the end.
    EXPECT_EQ(Descriptions(t.Letters(t.A)), QStringList({QStringLiteral("one"), QStringLiteral("two"),
                                                         QStringLiteral("three")}));
    // The backup's versions were taken into memory; the file on disk still has to be saved.
    EXPECT_TRUE(t.A->Modified());
}
