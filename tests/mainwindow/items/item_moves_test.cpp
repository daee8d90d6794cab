// Deleting into the trash and for good, restoring, and cut, copy and paste of
// tree items, on the real views offscreen over local phrase files, driven by
// clicks and the window's actions.
#include "mainwindow/items/item_moves.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "foundation/clipboard.h"
#include "foundation/system_versions.h"
#include "phrasedata/permissions.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "phrasefiles/qzp_archive.h"
#include "popupmenu/find_box.h"

#include <QMap>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Gives an empty string for each text id. Wording the tests expect, such as "New phrase" or "Move
// the selected items to:", therefore does not come from this object, and the expectations hold
// without a language file.
class TTexts : public LanguageTexts
{
public:
    QString TranslateStr(int) const override { return {}; }
};

// Frame host with empty methods: selecting rows by click gives the views a host to call, but no
// editor is filled, saved or cleared by it. It keeps no state, so nothing carries over from one
// selection to the next.
class TNoFrames : public TFrameHost
{
public:
    void LoadFrame(TCustomQozData *, int) override {}
    void SaveCurrentData(bool, bool) override {}
    void ClearFrameData() override {}
};

// Builds a fresh tree for each test: the file "Test phrases" with the folder Letters holding dear,
// Bye and the folder answers, which holds thanks. Clicks and commands run on real views, while the
// questions, errors and the Shift key are replaced by members that the tests read or set. The
// clipboard belongs to the whole process and is not reset here, so a test that pastes has to put
// its own data there first.
class ItemMoves : public ::testing::Test
{
protected:
    // The order matters: globals are saved before they are replaced, the views exist before the
    // objects built on them, and the callbacks are in place before the first item is added.
    void SetUp() override
    {
        // Both service structures are copied whole. That lets TearDown also undo members which
        // single tests change later, for example BackupRoot, BackupCount or
        // settings.ProgramVersion.
        fSavedServices = Services();
        fSavedFiles = FileServices();
        Services().triggers = &fSink;
        Services().language = &fTexts;
        // QTemporaryDir::path() has no trailing slash, so one is appended to make this a folder
        // prefix.
        FileServices().DataFolder = fDir.path() + u'/';
        // Comes before the first AddFile, whose unchecked cast relies on a dtFile item being a
        // TQozFile.
        RegisterPhraseFileKind();
        fViews = std::make_unique<TPhraseViews>();
        // The main file is given the two tree adapters of the views, and the moves object below
        // gets a reference to the views. The views must therefore be created first and destroyed
        // last.
        fMain = std::make_unique<TMainFile>(fViews->DirTreeAdapter(), fViews->PhraseTreeAdapter(),
                                            QStringLiteral("tester"), QString(), QString());
        fMain->AfterConstruction();
        fMoves = std::make_unique<TItemMoves>(*fViews);
        // Every freed item is reported to the views and to the moves object, so that neither holds
        // on to a dead pointer; the tests on CutList and DragItems depend on this. The check of
        // fMoves is needed in TearDown, where the moves object is already gone while the main file
        // still frees its items.
        fMain->Events.OnFreeData = [this](TCustomQozData *D) {
            fViews->NodeFreed(D);
            if (fMoves)
                fMoves->NodeFreed(D);
        };
        fViews->SetMainFile(fMain.get());
        fViews->SetFrameHost(&fFrames);
        // Handed over as a function, so the main file is looked up at the time of each call rather
        // than stored.
        fMoves->MainFile = [this] { return fMain.get(); };
        // Stands in for the question box: the text is recorded and the current value of Answer is
        // returned at once. A test sets Answer before a command and counts Questions after it; the
        // list grows until the test clears it.
        fMoves->AskYesNo = [this](int, const QString &Text) {
            Questions << Text;
            return Answer;
        };
        fMoves->ShowError = [this](int, const QString &Text) { Errors << Text; };
        // Must equal the instance name DropOn is given for the program's own drags. The drop
        // carrying "other" is refused because of the difference.
        fMoves->InstanceId = QStringLiteral("test");
        // Replaces the state of the real keyboard, so "delete for good" depends on the member
        // Shift and not on a key held while the tests run.
        fMoves->ShiftHeld = [this] { return Shift; };
        fMoves->InstallDragDrop();
        // Each Add appends behind the last child, which fixes the order dear, Bye, answers. Many
        // expected lists below spell out this order, so a changed or added line here changes them
        // too.
        fFile = AddFile(QStringLiteral("Test phrases"));
        fLetters = Add(fFile, dtFolder, QStringLiteral("Letters"));
        fDear = Add(fLetters, dtPhrase, QStringLiteral("dear"));
        fBye = Add(fLetters, dtPhrase, QStringLiteral("Bye"));
        fAnswers = Add(fLetters, dtFolder, QStringLiteral("answers"));
        fThanks = Add(fAnswers, dtPhrase, QStringLiteral("thanks"));
        // The helpers click at the visual rectangle of a row, and that needs views which are
        // shown, sized and laid out. Without the final Settle the first click could meet a view
        // that has not processed its show and layout events.
        fViews->resize(1000, 500);
        fViews->show();
        Settle();
    }
    // Takes down in the reverse order of creation: the moves object refers to the views and the
    // main file uses their adapters, so the views go last. The global services are put back after
    // that, because objects still being destroyed may use the ones set in SetUp.
    void TearDown() override
    {
        fViews->hide();
        fMoves.reset();
        fMain.reset();
        fViews.reset();
        Services() = fSavedServices;
        FileServices() = fSavedFiles;
    }
    // Name serves as description and as file name inside the temporary folder, so "Other" is
    // stored at "Other.qzp" there. Two files of the same name would share one path; a test that
    // reuses a name has to remove the earlier file first.
    TQozFile *AddFile(const QString &Name)
    {
        auto *file = static_cast<TQozFile *>(fMain->InsertNew(fMain->LastChild(), dtFile, Name, QString(), false));
        file->SetLocationPath(fDir.filePath(Name + QStringLiteral(".qzp")));
        file->LoadFile(false);
        return file;
    }
    // Parent has to be a folder or a file, since the result of AsFolder() is used unchecked. A
    // phrase gets the text "Text of " plus its description, for example "Text of dear", which lets
    // later checks tell from the text alone which phrase a copy was made from.
    TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const QString &Desc)
    {
        TCustomQozFolder *f = Parent->AsFolder();
        TCustomQozData *d = f->InsertNew(f->LastChild(), Kind, Desc, QString(), false);
        if (auto *p = dynamic_cast<TQozPhrase *>(d))
            p->SetData(QStringLiteral("Text of ") + Desc, {}, false, false, {}, {}, nullptr, nullptr, {});
        return d;
    }
    // Handling one event can post further ones, such as a layout after a model change, so several
    // rounds are run. This handles what is pending and does not wait for time to pass; work
    // started by a timer that is not yet due would not be covered.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Lists the folder, then clicks the rows of Items in the phrase list (Ctrl adds).
    void SelectInList(TCustomQozData *Folder, const QList<TCustomQozData *> &Items)
    {
        // The list shows the children of one folder, so that folder has to be opened before the
        // rows of its items can be looked up.
        fViews->OpenFolderInTree(Folder);
        Settle();
        QTreeView *v = fViews->PhrasesTree();
        bool first = true;
        for (TCustomQozData *item : Items) {
            const QModelIndex idx = fViews->ListModel().IndexOfNode(item);
            // A fatal assertion in a helper returns from the helper only. The calling test goes
            // on, so tests for which the selection is vital check it again themselves.
            ASSERT_TRUE(idx.isValid()) << item->Description().toStdString();
            // The click goes to a position in the viewport, so the row has to be scrolled into
            // view before its rectangle is taken.
            v->scrollTo(idx);
            // The plain first click drops any earlier selection, the Ctrl clicks extend it. For
            // {fDear, fBye} that is a plain click on dear and a Ctrl click on Bye, leaving just
            // these two selected.
            QTest::mouseClick(v->viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              v->visualRect(idx).center());
            first = false;
        }
        v->setFocus();
        Settle();
    }
    // Clicks the folders in the folder tree (Ctrl adds).
    void SelectInDirTree(const QList<TCustomQozData *> &Folders)
    {
        QTreeView *v = fViews->DirTree();
        bool first = true;
        for (TCustomQozData *f : Folders) {
            const QModelIndex idx = fViews->DirModel().RevealNode(f);
            // A row below a collapsed parent has no visible rectangle and a click would miss it.
            // The loop walks from the parent up to the root and opens each level; for answers
            // these include Letters and the phrase file.
            for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
                v->expand(p);
            // The expansion changes the layout, so pending events are handled before the position
            // of the row is asked for.
            Settle();
            v->scrollTo(idx);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              v->visualRect(idx).center());
            first = false;
        }
        v->setFocus();
        Settle();
    }
    // Descriptions of the direct children in tree order; sub-folders appear by name, without their
    // contents. For a phrase file the trash folder is among them, which is why some tests take
    // "Trash" out of the result. Equal descriptions are all kept, so copies can be counted.
    static QStringList Names(TCustomQozData *Folder)
    {
        QStringList out;
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            out << c->Description();
        return out;
    }
    // Each phrase file has a trash of its own, so the file has to be named. The tests compare this
    // pointer with ParentData() to tell "in the trash" from "gone for good".
    TCustomQozFolder *Trash(TCustomQozFile *File) { return File->GetTrashFolder(); }

    // Declared first and so destroyed last: the files in it outlive all other members.
    QTemporaryDir fDir;
    DataModelServices fSavedServices;
    PhraseFileServices fSavedFiles;
    TEventMonitor fMonitor;
    // Initialised with fMonitor, which for that reason has to be declared above it.
    TTriggerRegistrySink fSink{fMonitor};
    TTexts fTexts;
    TNoFrames fFrames;
    std::unique_ptr<TPhraseViews> fViews;
    std::unique_ptr<TMainFile> fMain;
    std::unique_ptr<TItemMoves> fMoves;
    // Plain pointers into the tree, which the tree's own deletions can leave dangling. After an
    // item was deleted for good, or moved into another file (a copy there, the source freed), its
    // pointer must not be followed; the tests then look for names or fetch the new item from its
    // folder.
    TQozFile *fFile = nullptr;
    TCustomQozData *fLetters = nullptr, *fDear = nullptr, *fBye = nullptr, *fAnswers = nullptr,
                   *fThanks = nullptr;
    QStringList Questions, Errors;
    // Questions are answered with yes unless a test says otherwise, and Shift counts as released.
    // A test that loops over cases has to set both back itself, as the fixture is rebuilt per test
    // and not per case.
    bool Answer = true, Shift = false;
};

} // namespace

// Runs two deletes and one common restore. dear returns to a folder that still exists, thanks to
// one that was deleted in between, so the restore has to work from the remembered path and not
// from a folder pointer.
TEST_F(ItemMoves, DeleteMovesToTheTrashAndRestoreBringsItBack)
{
    ASSERT_NE(Trash(fFile), nullptr);
    SelectInList(fLetters, {fDear});
    ASSERT_EQ(fViews->SelectedItems(TPhraseViews::ttPhrasesTree), QList<TCustomQozData *>{fDear});
    fMoves->DelActExecute();
    // No question: the trash keeps it, with the path it came from.
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(fDear->ParentData(), Trash(fFile));
    EXPECT_TRUE(fDear->IsInTrash());
    EXPECT_EQ(Names(fLetters), (QStringList{QStringLiteral("Bye"), QStringLiteral("answers")}));
    // The focus went to the next row.
    EXPECT_EQ(fViews->SelectedItems(TPhraseViews::ttPhrasesTree), QList<TCustomQozData *>{fBye});

    // The folder it came from is gone by now: restoring makes it again.
    SelectInList(fAnswers, {fThanks});
    fMoves->DelActExecute();
    ASSERT_EQ(fThanks->ParentData(), Trash(fFile));
    // Deletes the folder directly, not through the command, while thanks is already in the trash.
    // From here on fAnswers points to a freed item and is not used again.
    fAnswers->Delete(false);
    SelectInList(Trash(fFile), {fThanks, fDear});
    fMoves->RestoreFromTrashActExecute();
    EXPECT_EQ(fDear->ParentData(), fLetters);
    ASSERT_NE(fThanks->ParentData(), nullptr);
    // Checked by description and by its parent, because the folder is a new object and cannot be
    // compared with the old fAnswers.
    EXPECT_EQ(fThanks->ParentData()->Description(), QStringLiteral("answers"));
    EXPECT_EQ(fThanks->ParentData()->ParentData(), fLetters);
    EXPECT_FALSE(fDear->IsInTrash());
    EXPECT_FALSE(fThanks->IsInTrash());
    // The trash held just the two phrases, so an empty trash means both were taken out and that
    // the folder deleted above had not gone through it.
    EXPECT_EQ(Trash(fFile)->Count(), 0);
}

// One item in the trash comes back without a question, two need a yes. The No in between must
// leave the count at 2, so that the second attempt starts from the same state.
TEST_F(ItemMoves, RestoreAllAsksOnlyForMoreThanOneItem)
{
    SelectInList(fLetters, {fDear});
    fMoves->DelActExecute();
    // The command is pointed at the phrase file itself, not at an item in the trash. LastSelected
    // is set by hand since no row is clicked here.
    fViews->LastSelected = fFile;
    fMoves->RestoreAllFromTrashActExecute();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(fDear->ParentData(), fLetters);

    SelectInList(fLetters, {fDear, fBye});
    fMoves->DelActExecute();
    ASSERT_EQ(Trash(fFile)->Count(), 2);
    fViews->LastSelected = fFile;
    Answer = false;
    fMoves->RestoreAllFromTrashActExecute();
    // Questions was not cleared since the start, so 1 covers the whole test up to here: none for
    // the single item, one for the two.
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Trash(fFile)->Count(), 2);
    Answer = true;
    fMoves->RestoreAllFromTrashActExecute();
    EXPECT_EQ(Trash(fFile)->Count(), 0);
    EXPECT_EQ(fBye->ParentData(), fLetters);
}

// Each case runs the same delete twice, first answered with No and then with Yes. The three ways
// to skip the trash have to behave alike: one question for both items together, not one per item.
TEST_F(ItemMoves, ForGoodAfterOneQuestion)
{
    // Shift, "Force delete" and items already in the trash: one question, then gone.
    struct TCase {
        const char *Name;
        bool Shift, Force, FromTrash;
    };
    for (const TCase &c : {TCase{"shift", true, false, false}, TCase{"force", false, true, false},
                           TCase{"in trash", false, false, true}}) {
        SCOPED_TRACE(c.Name);
        TCustomQozData *a = Add(fLetters, dtPhrase, QStringLiteral("a"));
        TCustomQozData *b = Add(fLetters, dtPhrase, QStringLiteral("b"));
        if (c.FromTrash) {
            // Moved by the data model and not by the command, so the case starts in the trash
            // without having used what it checks.
            a->MoveToTrash(false);
            b->MoveToTrash(false);
            SelectInList(Trash(fFile), {a, b});
        } else {
            SelectInList(fLetters, {a, b});
        }
        Questions.clear();
        Shift = c.Shift;
        // No leaves everything.
        Answer = false;
        if (c.Force)
            fMoves->ForceDelActExecute();
        else
            fMoves->DelActExecute();
        EXPECT_EQ(Questions.size(), 1);
        // Still having a parent shows that the items were not removed from the tree. It is also
        // what allows a->ParentData() to be used for the next selection.
        EXPECT_NE(a->ParentData(), nullptr);
        // Taken after the No and before the Yes. It is 0 in the first two cases, which must not
        // add to the trash, and 2 in the last, where 2 - 2 = 0 remain.
        const int trashed = Trash(fFile)->Count();
        Answer = true;
        Questions.clear();
        // The current parent is Letters or the trash, depending on the case, so this one line
        // selects both items again in either place.
        SelectInList(a->ParentData(), {a, b});
        if (c.Force)
            fMoves->ForceDelActExecute();
        else
            fMoves->DelActExecute();
        EXPECT_EQ(Questions.size(), 1);
        // Looks for the name because a and b may be freed by now.
        EXPECT_FALSE(Names(fLetters).contains(QStringLiteral("a")));
        EXPECT_EQ(Trash(fFile)->Count(), c.FromTrash ? trashed - 2 : trashed);
        // The flag set for a forced delete must not survive the command; otherwise the next
        // ordinary delete would bypass the trash as well.
        EXPECT_FALSE(fMoves->ForceDelete);
        Shift = false;
    }
}

// Follows one copied selection from the clipboard format to three places of pasting: into a
// folder, into a phrase file and onto a phrase. The clipboard is not used up by a paste, so the
// same data serves all three.
TEST_F(ItemMoves, CopyAndPasteIntoAnotherFileMakesEqualItemsWithNewIds)
{
    TQozFile *other = AddFile(QStringLiteral("Other"));
    TCustomQozData *target = Add(other, dtFolder, QStringLiteral("Target"));
    Settle();
    SelectInList(fLetters, {fDear, fAnswers});
    fMoves->CopyNodeActExecute();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat(QLatin1String(kClipboardXmlFormat)));
    // The data is a phrase archive with the six comment lines and one entry.
    const TQzpContents c = ReadQzpArchive(mime->data(QLatin1String(kClipboardXmlFormat)), QzpArchivePassword());
    EXPECT_EQ(c.Comment.size(), 6);
    EXPECT_EQ(c.Comment.value(0), QStringLiteral("16.0.103"));
    // The writer's version: the running program's own, whatever the data
    // model was told.
    const QString own = GetFileVersionStr(QCoreApplication::applicationFilePath());
    // Makes sure the program running the tests has a version other than "0.0.0", so the comparison
    // that follows is made with a telling value.
    ASSERT_NE(own, QStringLiteral("0.0.0"));
    EXPECT_EQ(c.Comment.value(1), own);
    EXPECT_EQ(c.Comment.mid(2), (QStringList{"0", "0", "0", "0"}));
    const QString told = Services().settings.ProgramVersion;
    // Copies a second time with a different version in the settings. The archive must still carry
    // the version of the running program, which shows that the writer does not read this setting.
    Services().settings.ProgramVersion = QStringLiteral("9.9.9");
    fMoves->CopyNodeActExecute();
    EXPECT_EQ(ReadQzpArchive(QGuiApplication::clipboard()->mimeData()->data(QLatin1String(kClipboardXmlFormat)),
                             QzpArchivePassword())
                  .Comment.value(1),
              own);
    Services().settings.ProgramVersion = told;
    // FF FE is the byte order mark of little-endian UTF-16. The cut test further down relies on
    // this encoding when it searches the document for a tag.
    EXPECT_TRUE(c.Document.startsWith("\xFF\xFE"));

    SelectInDirTree({target});
    fMoves->PasteNodeActExecute();
    // The pasted items keep the order they had in the source, with Bye left out since it was not
    // selected.
    EXPECT_EQ(Names(target), (QStringList{QStringLiteral("dear"), QStringLiteral("answers")}));
    auto *copy = dynamic_cast<TQozPhrase *>(target->AsFolder()->FirstChild());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPlainText(false), QStringLiteral("Text of dear"));
    // A copy within reach of its original must not share its id, so a paste has to give out new
    // ones.
    EXPECT_NE(copy->IDStr(), fDear->IDStr());
    // Only the folder was selected, not the phrase in it; finding thanks here shows that the
    // contents of a folder travel along.
    EXPECT_EQ(Names(target->AsFolder()->LastChild()), QStringList{QStringLiteral("thanks")});
    // The source is unchanged; the pasted items are selected.
    EXPECT_EQ(Names(fLetters), (QStringList{QStringLiteral("dear"), QStringLiteral("Bye"), QStringLiteral("answers")}));
    const QList<TCustomQozData *> sel = fViews->SelectedItems(TPhraseViews::ttPhrasesTree);
    EXPECT_EQ(sel, (QList<TCustomQozData *>{target->AsFolder()->FirstChild(), target->AsFolder()->LastChild()}));

    // Pasted into a file: after its last item, the trash stays last.
    SelectInDirTree({other});
    fMoves->PasteNodeActExecute();
    ASSERT_NE(other->LastChild(), nullptr);
    EXPECT_TRUE(other->LastChild()->IsFolder() && other->LastChild()->IsTrashFolder());
    // Directly before the trash stands the last pasted item, so the block went to the end of the
    // ordinary items and not behind the trash.
    EXPECT_EQ(other->LastChild()->PrevData()->Description(), QStringLiteral("answers"));
    // Onto a phrase: right after it.
    SelectInList(fLetters, {fDear});
    fMoves->PasteNodeActExecute();
    // The pasted block {dear, answers} stands as a whole between the original dear and Bye.
    // Inserting each item right after the target instead would have reversed it to answers, dear.
    EXPECT_EQ(Names(fLetters), (QStringList{QStringLiteral("dear"), QStringLiteral("dear"), QStringLiteral("answers"),
                                            QStringLiteral("Bye"), QStringLiteral("answers")}));
}

// A cut leaves the items where they are and only remembers them; the paste decides whether they
// go. The same cut meets three clipboards in turn: unreadable data with the right marker, good
// data with a foreign marker, and good data with the right marker. Only the last one may remove
// the originals.
TEST_F(ItemMoves, CutThenPasteMovesOnlyForItsOwnData)
{
    TCustomQozData *target = Add(fFile, dtFolder, QStringLiteral("Target"));
    Settle();
    SelectInList(fLetters, {fDear, fBye});
    fMoves->CutNodeActExecute();
    EXPECT_TRUE(fMoves->IsCutting);
    EXPECT_EQ(fMoves->CutList.size(), 2);
    // A wrong archive: a message, nothing pasted, the cut still pending.
    const QByteArray good = QGuiApplication::clipboard()->mimeData()->data(QLatin1String(kClipboardXmlFormat));
    // Archive and marker are copied out now, because the clipboard deletes its mime data as soon
    // as setMimeData() replaces it.
    const QByteArray marker = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("application/x-brevantix-cut"));
    {
        auto *bad = new QMimeData;
        // Packed with another password than the one the program reads with, and holding no more
        // than a byte order mark. The marker added below is the right one, so it is the failed
        // reading alone that must keep the cut pending.
        bad->setData(QLatin1String(kClipboardXmlFormat),
                     WriteQzpArchive(QByteArray("\xFF\xFE", 2), {}, QByteArrayLiteral("wrong")));
        bad->setData(QStringLiteral("application/x-brevantix-cut"), marker);
        // The clipboard takes ownership of the object, so it is created with new and not deleted
        // here. The same goes for the other mime objects set on the clipboard in these tests.
        QGuiApplication::clipboard()->setMimeData(bad);
    }
    SelectInDirTree({target});
    fMoves->PasteNodeActExecute();
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(target->AsFolder()->Count(), 0);
    EXPECT_TRUE(fMoves->IsCutting);
    // The same items from another cut (another program's marker): copied, the cut stays.
    {
        auto *foreign = new QMimeData;
        foreign->setData(QLatin1String(kClipboardXmlFormat), good);
        foreign->setData(QStringLiteral("application/x-brevantix-cut"), QByteArrayLiteral("other:1"));
        QGuiApplication::clipboard()->setMimeData(foreign);
    }
    SelectInDirTree({target});
    fMoves->PasteNodeActExecute();
    EXPECT_EQ(target->AsFolder()->Count(), 2);
    // The paste made two copies, but the marker "other:1" is not that of the pending cut, so the
    // originals must stay.
    EXPECT_EQ(fDear->ParentData(), fLetters);
    EXPECT_TRUE(fMoves->IsCutting);
    // Its own data: the copies exist, then the cut items go.
    {
        auto *own = new QMimeData;
        own->setData(QLatin1String(kClipboardXmlFormat), good);
        own->setData(QStringLiteral("application/x-brevantix-cut"), marker);
        QGuiApplication::clipboard()->setMimeData(own);
    }
    // Selected anew because a paste moves the selection to the pasted items; without it the next
    // paste would go behind one of them and not to the end of the folder by choice of target.
    SelectInDirTree({target});
    fMoves->PasteNodeActExecute();
    // The first pair comes from the foreign paste, the second from the cut's own. All four are in
    // the target, while the two originals have left Letters.
    EXPECT_EQ(Names(target), (QStringList{QStringLiteral("dear"), QStringLiteral("Bye"), QStringLiteral("dear"),
                                          QStringLiteral("Bye")}));
    EXPECT_EQ(Names(fLetters), QStringList{QStringLiteral("answers")});
    EXPECT_FALSE(fMoves->IsCutting);
    EXPECT_TRUE(fMoves->CutList.isEmpty());
}

// Guards against losing data: when reading stops halfway, the items read so far stay in the
// target, but not one original may be deleted, not even the one whose copy arrived. Both ways of
// bringing an archive to the paste command are checked.
TEST_F(ItemMoves, ACutWhosePasteBreaksOffStaysPendingWithEveryCutItemInPlace)
{
    // The cut's own archive, its XML ending after the first item: as the
    // clipboard data itself, and as a phrase archive file on the clipboard.
    struct TCase {
        const char *Name;
        bool AsFile;
    };
    for (const TCase &c : {TCase{"archive on the clipboard", false}, TCase{"archive file", true}}) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        fMoves->TempFolder = [this] { return fDir.filePath(QStringLiteral("tmp")); };
        TCustomQozData *target = Add(fFile, dtFolder, QStringLiteral("Target"));
        Settle();
        SelectInList(fLetters, {fDear, fBye});
        fMoves->CutNodeActExecute();
        ASSERT_EQ(fMoves->CutList.size(), 2);
        // Kept for the comparison at the end: the marker must be the same after the failed paste,
        // so that a later paste of intact data still counts as this cut's own.
        const QString cut = fMoves->CutMarker();
        // Points into the clipboard and is valid until setMimeData() below, so the marker and the
        // contents are read from it before that call.
        const QMimeData *own = QGuiApplication::clipboard()->mimeData();
        const QByteArray marker = own->data(QStringLiteral("application/x-brevantix-cut"));
        const TQzpContents contents =
            ReadQzpArchive(own->data(QLatin1String(kClipboardXmlFormat)), QzpArchivePassword());
        const QByteArray close = QStringLiteral("</phrase>").toUtf8();
        QByteArray endTag;
        // The document is little-endian UTF-16, so each ASCII character of the tag is followed by
        // a zero byte. "</phrase>" with its 9 characters becomes an 18 byte pattern.
        for (char ch : close)
            endTag.append(ch).append('\0');
        // The first match closes the first phrase, dear. Cutting after it leaves one whole phrase,
        // while Bye and the closing tags of the elements around them are missing.
        const qsizetype end = contents.Document.indexOf(endTag);
        ASSERT_GT(end, 0);
        // Packed with the original comment lines and the right password, so the archive opens and
        // the break comes only while its XML is read.
        const QByteArray broken = WriteQzpArchive(contents.Document.left(end + endTag.size()),
                                                  contents.Comment, QzpArchivePassword());
        auto *mime = new QMimeData;
        if (c.AsFile) {
            QFile file(fDir.filePath(QStringLiteral("broken.qzp")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(broken);
            file.close();
            mime->setUrls({QUrl::fromLocalFile(file.fileName())});
        } else {
            mime->setData(QLatin1String(kClipboardXmlFormat), broken);
        }
        // Present in both cases. With it the paste counts as the cut's own and would remove the
        // originals if it went through.
        mime->setData(QStringLiteral("application/x-brevantix-cut"), marker);
        QGuiApplication::clipboard()->setMimeData(mime);
        SelectInDirTree({target});
        fMoves->PasteNodeActExecute();
        // The first item arrived and stays; the error is told; nothing of the cut went.
        EXPECT_EQ(Names(target), QStringList{QStringLiteral("dear")});
        EXPECT_EQ(Errors.size(), 1);
        EXPECT_EQ(Names(fLetters), (QStringList{QStringLiteral("dear"), QStringLiteral("Bye"),
                                                QStringLiteral("answers")}));
        EXPECT_EQ(fDear->ParentData(), fLetters);
        EXPECT_EQ(fBye->ParentData(), fLetters);
        EXPECT_TRUE(fMoves->IsCutting);
        EXPECT_EQ(fMoves->CutMarker(), cut);
        EXPECT_EQ(fMoves->CutList, (QList<TCustomQozData *>{fDear, fBye}));
        // Ends the pending cut and removes the target with its one copy, so that the second case
        // finds the tree as the first one did.
        fMoves->ClearCutList();
        target->Delete(false);
        Settle();
    }
}

// The cut list holds plain pointers, and closing a phrase file frees its items. The list is
// emptied through the OnFreeData handler set in SetUp; a pointer left behind would be followed by
// the next paste.
TEST_F(ItemMoves, ACutItemFreedByItsFileClosingIsNeverDeletedLater)
{
    TQozFile *other = AddFile(QStringLiteral("Other"));
    TCustomQozData *gone = Add(other, dtPhrase, QStringLiteral("gone"));
    Settle();
    SelectInList(other, {gone});
    fMoves->CutNodeActExecute();
    ASSERT_EQ(fMoves->CutList.size(), 1);
    // Moves the selection off the phrase file before it is deleted.
    SelectInDirTree({fLetters});
    other->Delete(false);
    EXPECT_TRUE(fMoves->CutList.isEmpty());
    EXPECT_FALSE(fMoves->IsCutting);
    SelectInDirTree({fLetters});
    fMoves->PasteNodeActExecute(); // pastes the copy, deletes nothing
    // Once, from the archive on the clipboard: the data outlives the cut, so the paste still works
    // as an ordinary copy.
    EXPECT_EQ(Names(fLetters).count(QStringLiteral("gone")), 1);
}

// A line break in the text becomes a blank in the description: "Line one\nline two" gives "Line
// one line two". Text of white space alone leaves nothing to describe it by and gets "New phrase".
// The text of the phrase itself is not altered in either case.
TEST_F(ItemMoves, PlainTextBecomesAPhraseDescribedByItsStart)
{
    struct TCase {
        QString Text, Description;
    };
    for (const TCase &c : {TCase{QStringLiteral("Line one\nline two"), QStringLiteral("Line one line two")},
                           TCase{QStringLiteral("\n\t"), QStringLiteral("New phrase")}}) {
        QGuiApplication::clipboard()->setText(c.Text);
        SelectInList(fLetters, {fDear});
        fMoves->PasteNodeActExecute();
        TCustomQozData *made = fDear->NextData();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Description(), c.Description);
        EXPECT_EQ(static_cast<TQozPhrase *>(made)->GetPlainText(false), c.Text);
        // Removed again so that the phrase right after dear is the one made by the next case.
        made->Delete(false);
    }
}

// Hands AttachActions a factory that creates the actions and records them, then uses the actions
// as a menu would. It checks that the listed names are asked for; further names do not fail it.
TEST_F(ItemMoves, TheActionsOfTheWindowRunTheCommands)
{
    // Parent and so owner of all actions made here; they are destroyed with it at the end of the
    // test.
    QWidget window;
    QList<QAction *> made;
    fMoves->AttachActions([&](const QString &Name) {
        auto *a = new QAction(&window);
        a->setObjectName(Name);
        made << a;
        return a;
    });
    // Filled in the same order as made, so an index found in one list is valid in the other.
    QStringList names;
    for (QAction *a : made)
        names << a->objectName();
    for (const char *n : {"DelAct", "ForceDelAct", "EmptyTrashAct", "RestoreFromTrashAct", "RestoreAllFromTrashAct",
                          "CutNodeAct", "CopyNodeAct", "PasteNodeAct", "DuplicateAct"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n;
    SelectInList(fLetters, {fBye});
    made[names.indexOf(QStringLiteral("DelAct"))]->trigger();
    EXPECT_EQ(fBye->ParentData(), Trash(fFile));
    // The shortcut is set by AttachActions, as the factory above creates the action without one.
    EXPECT_EQ(made[names.indexOf(QStringLiteral("DelAct"))]->shortcut(), QKeySequence(Qt::Key_Delete));
    // Emptying: one question, then the trash is empty; an empty trash answers true.
    fViews->LastSelected = fFile;
    // True means that the trash is empty afterwards, whether there was something to delete or not.
    // The second call finds nothing, has to answer true as well and must not ask.
    EXPECT_TRUE(fMoves->EmptyCurrentTrash(false));
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Trash(fFile)->Count(), 0);
    Questions.clear();
    fViews->LastSelected = fFile;
    EXPECT_TRUE(fMoves->EmptyCurrentTrash(false));
    EXPECT_TRUE(Questions.isEmpty());
}

namespace
{

// A drop of the dragged rows at the centre of Target's row in View.
bool DropOn(QTreeView *View, const QModelIndex &Target, const QString &Instance, Qt::KeyboardModifiers Keys)
{
    // The mime data names the instance the drag came from but does not list the items; they are
    // taken from fMoves->DragItems. A test therefore sets that list before it calls this helper.
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-brevantix-tree-data"), Instance.toUtf8() + "\n0");
    // An invalid index stands for the free area below the rows, near the lower edge of the
    // viewport.
    const QPointF at = Target.isValid() ? QPointF(View->visualRect(Target).center())
                                        : QPointF(10, View->viewport()->height() - 5);
    // The entering drag makes the viewport the target of the moves and the drop.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Keys);
    QApplication::sendEvent(View->viewport(), &enter);
    // A refused drag is where a real one would end, too: no drop is sent and the helper reports
    // false.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Keys);
    // sendEvent() delivers at once, so the mime object on the stack is still alive while the drop
    // is handled. The moving itself is put off, hence the rounds of event handling before the
    // result is returned.
    QApplication::sendEvent(View->viewport(), &drop);
    // The items move once the drag has ended.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return drop.isAccepted();
}

} // namespace

// Asks for the effect directly, without drag events, so each rule is checked on its own and
// nothing in the tree changes between the cases.
TEST_F(ItemMoves, DropEffectsFollowTheKeysAndRefuseWhatChangesNothing)
{
    TQozFile *other = AddFile(QStringLiteral("Other"));
    TCustomQozFolder *trash = Trash(fFile);
    using E = TItemMoves;
    // Into tells a drop onto the target (true) from one right below it (false). With false the
    // target is the item the dragged one would follow.
    struct TCase {
        const char *Name;
        QList<TCustomQozData *> Items;
        TCustomQozData *Target;
        bool Into;
        Qt::KeyboardModifiers Keys;
        TItemMoves::TDropEffect Effect;
    };
    // The two cases with Into false differ in the outcome: Bye already follows dear, so dropping
    // it below dear would change nothing and gives deNone, while dear dropped below Bye swaps the
    // two. Ctrl over the trash is ignored, as a copy in the trash would be of no use.
    const TCase cases[] = {
        {"no key moves", {fDear}, fAnswers, true, {}, E::deMove},
        {"ctrl copies", {fDear}, fAnswers, true, Qt::ControlModifier, E::deCopy},
        {"ctrl+shift links", {fDear}, fAnswers, true, Qt::ControlModifier | Qt::ShiftModifier, E::deLink},
        {"onto the trash always moves", {fDear}, trash, true, Qt::ControlModifier, E::deMove},
        {"a file root is not dragged", {other}, fLetters, true, {}, E::deNone},
        {"the trash is not dragged", {trash}, fLetters, true, {}, E::deNone},
        {"a folder onto its own sub-folder", {fLetters}, fAnswers, true, {}, E::deNone},
        {"a folder onto itself", {fLetters}, fLetters, true, {}, E::deNone},
        {"right below its predecessor", {fBye}, fDear, false, {}, E::deNone},
        {"after the next one", {fDear}, fBye, false, {}, E::deMove},
        {"into another file", {fDear}, other, true, {}, E::deMove},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(fMoves->DropEffect(c.Items, c.Target, c.Into, c.Keys), c.Effect) << c.Name;
}

// Sends real drag and drop events for one row at a time. DragItems is set by hand before each
// drop, since no drag is started with the mouse.
TEST_F(ItemMoves, DroppedRowsMoveCopyOrGoToTheTrash)
{
    TQozFile *other = AddFile(QStringLiteral("Other"));
    Settle();
    // Dear dragged onto the folder "answers" of the list: moved into it.
    SelectInList(fLetters, {fDear});
    fMoves->DragItems = {fDear};
    ASSERT_TRUE(DropOn(fViews->PhrasesTree(), fViews->ListModel().IndexOfNode(fAnswers), QStringLiteral("test"), {}));
    EXPECT_EQ(fDear->ParentData(), fAnswers);
    EXPECT_EQ(Names(fAnswers), (QStringList{QStringLiteral("thanks"), QStringLiteral("dear")}));
    // Bye with Ctrl onto the other file in the folder tree: a copy there, Bye stays.
    fMoves->DragItems = {fBye};
    ASSERT_TRUE(DropOn(fViews->DirTree(), fViews->DirModel().RevealNode(other), QStringLiteral("test"),
                       Qt::ControlModifier));
    // The copy stands first because the other file held nothing but its trash, which stays last.
    EXPECT_EQ(Names(other).first(), QStringLiteral("Bye"));
    EXPECT_EQ(fBye->ParentData(), fLetters);
    // Bye without a key onto the other file: copied first, then the source goes.
    fMoves->DragItems = {fBye};
    ASSERT_TRUE(DropOn(fViews->DirTree(), fViews->DirModel().RevealNode(other), QStringLiteral("test"), {}));
    // One copy from the Ctrl drop before and one from this move. Between two files a move is a
    // copy followed by the deletion of the source, so fBye must not be followed after this point.
    EXPECT_EQ(Names(other).count(QStringLiteral("Bye")), 2);
    EXPECT_FALSE(Names(fLetters).contains(QStringLiteral("Bye")));
    // The list is emptied by the notice that the source was freed, the same OnFreeData path that
    // empties the cut list.
    EXPECT_TRUE(fMoves->DragItems.isEmpty()) << "the freed source leaves the drag";
    // Onto the trash of the folder tree with Ctrl: still a move into it.
    fMoves->DragItems = {fThanks};
    ASSERT_TRUE(DropOn(fViews->DirTree(), fViews->DirModel().RevealNode(Trash(fFile)), QStringLiteral("test"),
                       Qt::ControlModifier));
    EXPECT_EQ(fThanks->ParentData(), Trash(fFile));
    // Rows of another program's drag are never taken as pointers.
    fMoves->DragItems = {fAnswers};
    // The data names another instance, so the drag is refused although DragItems holds a valid
    // item. The helper's false and the unchanged parent together show that the list was not used.
    EXPECT_FALSE(DropOn(fViews->DirTree(), fViews->DirModel().RevealNode(other), QStringLiteral("other"), {}));
    EXPECT_EQ(fAnswers->ParentData(), fLetters);
}

// The list shows the folder that both the dragged row and the trash row belong to, so the view has
// to drop the row of an item that moves into its neighbour.
TEST_F(ItemMoves, ARowDroppedOnTheTrashRowLeavesTheList)
{
    SelectInList(fFile, {fLetters});
    fMoves->DragItems = {fLetters};
    ASSERT_TRUE(DropOn(fViews->PhrasesTree(), fViews->ListModel().IndexOfNode(Trash(fFile)), QStringLiteral("test"), {}));
    EXPECT_EQ(fLetters->ParentData(), Trash(fFile));
    Settle();
    QStringList rows;
    for (int r = 0; r < fViews->ListModel().rowCount(); ++r)
        rows << fViews->ListModel().index(r, 0).data().toString();
    // What is left are the row leading to the folder above and the trash; a stale row for Letters
    // would show up here as a third entry.
    EXPECT_EQ(rows, (QStringList{QStringLiteral(".."), QStringLiteral("Trash")}));
}

// Three phrases in the folder make a wrong order visible, which one phrase could not. The copy is
// a sibling right after the original, not the last child by accident: the phrase at the end of the
// test has further siblings behind it.
TEST_F(ItemMoves, DuplicatingAFolderPutsTheCopyRightAfterItWithItsItemsInOrder)
{
    Add(fAnswers, dtPhrase, QStringLiteral("thanks 2"));
    Add(fAnswers, dtPhrase, QStringLiteral("thanks 3"));
    Settle();
    SelectInList(fLetters, {fAnswers});
    fMoves->DuplicateActExecute();
    ASSERT_EQ(Names(fLetters), (QStringList{QStringLiteral("dear"), QStringLiteral("Bye"), QStringLiteral("answers"),
                                            QStringLiteral("answers")}));
    TCustomQozData *copy = fAnswers->NextData();
    EXPECT_EQ(Names(copy), Names(fAnswers));
    EXPECT_EQ(Names(copy).size(), 3);
    // The copy is selected, not the original, so a following command acts on the copy.
    EXPECT_EQ(fViews->SelectedItems(TPhraseViews::ttPhrasesTree), QList<TCustomQozData *>{copy});
    // A phrase: its copy right after it.
    SelectInList(fLetters, {fDear});
    fMoves->DuplicateActExecute();
    EXPECT_EQ(Names(fLetters).mid(0, 3), (QStringList{QStringLiteral("dear"), QStringLiteral("dear"), QStringLiteral("Bye")}));
}

namespace
{

// Another program's data dropped onto a row of View (invalid: below the rows).
bool DropOutside(QTreeView *View, const QModelIndex &Target, const QMimeData &Data)
{
    const QPointF at = Target.isValid() ? QPointF(View->visualRect(Target).center())
                                        : QPointF(10, View->viewport()->height() - 5);
    // Offers copy and move but no link, and the data carries no instance name, unlike the
    // program's own drags.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(View->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(View->viewport(), &drop);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The drop action is what the source of the drag is told. It has to be a copy, because a
    // program told "move" may delete its own data.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

} // namespace

// Runs one command through its four outcomes: moved within a file, copied, moved into another
// file, and cancelled. The order of the steps matters, as each one starts from the tree left by
// the one before.
TEST_F(ItemMoves, MoveToTakesTheItemsIntoThePickedFolderOrCopiesThem)
{
    TQozFile *other = AddFile(QStringLiteral("Other"));
    TCustomQozData *target = Add(other, dtFolder, QStringLiteral("Target"));
    Settle();
    TCustomQozData *picked = fAnswers;
    bool pickCopy = false;
    QStringList captions;
    // Stands in for the folder picker. picked and pickCopy are captured by reference, so the steps
    // below change the answer without setting the callback again.
    fMoves->PickTarget = [&](const QString &Caption, bool &Copy) {
        captions << Caption;
        Copy = pickCopy;
        return picked;
    };
    // Two phrases moved into the folder: the items themselves, selected there.
    SelectInList(fLetters, {fDear, fBye});
    fMoves->MoveActExecute();
    EXPECT_EQ(captions.value(0), QStringLiteral("Move the selected items to:"));
    EXPECT_EQ(Names(fAnswers), (QStringList{QStringLiteral("thanks"), QStringLiteral("dear"), QStringLiteral("Bye")}));
    EXPECT_EQ(fDear->ParentData(), fAnswers);
    // The same pointers as before, so within one file the items themselves are moved and not
    // replaced by copies.
    EXPECT_EQ(fViews->SelectedItems(TPhraseViews::ttPhrasesTree), (QList<TCustomQozData *>{fDear, fBye}));

    // "Copy instead of move" of a folder into its own sub-folder skips it.
    SelectInDirTree({fLetters});
    pickCopy = true;
    fMoves->MoveActExecute();
    // A single item is named in the caption, several are not.
    EXPECT_EQ(captions.value(1), QStringLiteral("Move \"Letters\" to:"));
    EXPECT_EQ(Names(fAnswers), (QStringList{QStringLiteral("thanks"), QStringLiteral("dear"), QStringLiteral("Bye")}));
    // A folder copied into its own sub-folder would contain itself. It is skipped without touching
    // the source or the target.
    EXPECT_EQ(Names(fFile).count(QStringLiteral("Letters")), 1);

    // Copied into another file: equal items there, the source stays.
    SelectInDirTree({fAnswers});
    picked = target;
    fMoves->MoveActExecute();
    ASSERT_EQ(Names(target), QStringList{QStringLiteral("answers")});
    EXPECT_EQ(Names(target->AsFolder()->FirstChild()), Names(fAnswers));
    EXPECT_EQ(fAnswers->ParentData(), fLetters);
    // Moved into another file: the copy there, the source gone.
    SelectInList(fAnswers, {fThanks});
    pickCopy = false;
    fMoves->MoveActExecute();
    EXPECT_EQ(Names(target), (QStringList{QStringLiteral("answers"), QStringLiteral("thanks")}));
    // Looked up by name since the move into another file has freed fThanks.
    EXPECT_FALSE(Names(fAnswers).contains(QStringLiteral("thanks")));
    // Cancelled in the picker: nothing.
    picked = nullptr;
    SelectInList(fAnswers, {fDear});
    fMoves->MoveActExecute();
    // The picker returned null, so dear stays where the first step had put it.
    EXPECT_EQ(fDear->ParentData(), fAnswers);
}

// The progress starts with the tenth item: 9 are moved without one, 10 show a maximum of 10. In
// the last case Cancel takes effect after 3 updates, so of 12 items 3 have moved and 9 remain.
TEST_F(ItemMoves, MovingMoreThanNineItemsToAnotherFileShowsAProgressThatCanBeCancelled)
{
    struct TCase {
        int Count;
        int CancelAfter; // updates before Cancel (-1: never)
        int Progress;    // the progress maximum shown (0: none)
        int Moved;
    };
    const TCase cases[] = {{9, -1, 0, 9}, {10, -1, 10, 10}, {12, 3, 12, 3}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Count);
        TQozFile *other = AddFile(QStringLiteral("Other %1").arg(c.Count));
        TCustomQozData *bulk = Add(fFile, dtFolder, QStringLiteral("bulk %1").arg(c.Count));
        QList<TCustomQozData *> items;
        for (int i = 0; i < c.Count; ++i)
            items << Add(bulk, dtPhrase, QStringLiteral("p%1").arg(i));
        Settle();
        int updates = 0, started = 0, stopped = 0;
        // Keeps the maximum; a value still 0 at the end means that no progress was started.
        fMoves->StartWaitProgress = [&](const QString &, bool CanCancel, int Max) {
            EXPECT_TRUE(CanCancel);
            started = Max;
        };
        fMoves->UpdateWaitProgress = [&](int) { ++updates; };
        fMoves->StopWaitProgress = [&] { ++stopped; };
        // Asked by the move while it runs. It turns true as soon as enough updates were counted,
        // which makes the moment of the cancel depend on the work done and not on time.
        fMoves->ProgressCancelled = [&] { return c.CancelAfter >= 0 && updates >= c.CancelAfter; };
        fMoves->PickTarget = [&](const QString &, bool &Copy) -> TCustomQozData * {
            Copy = false;
            return other;
        };
        SelectInList(bulk, items);
        fMoves->MoveActExecute();
        EXPECT_EQ(started, c.Progress);
        // Each progress started is also stopped, once, and that holds for the cancelled move as
        // well.
        EXPECT_EQ(stopped, c.Progress ? 1 : 0);
        // Whatever was not moved is still where it was: nothing is lost.
        QStringList moved = Names(other);
        // The target is a phrase file, so its own trash is among the children and would be counted
        // as a moved item.
        moved.removeAll(QStringLiteral("Trash"));
        EXPECT_EQ(moved.size(), c.Moved);
        // The moved and the remaining items add up to the full count, 3 + 9 = 12 in the cancelled
        // case.
        EXPECT_EQ(Names(bulk).size(), c.Count - c.Moved);
    }
}

// Follows an archive from its name through writing to reading it back into another file. The name
// comes from the description of the first item.
TEST_F(ItemMoves, ADragOutOffersAPhraseArchiveNamedByTheStartOfTheDescription)
{
    fMoves->TempFolder = [this] { return fDir.filePath(QStringLiteral("tmp")); };
    TCustomQozData *lengthy = Add(fLetters, dtPhrase, QStringLiteral("A rather long description: of a phrase to drag"));
    TQozFile *other = AddFile(QStringLiteral("Other"));
    Settle();
    const QString name = fMoves->DragFileName(lengthy);
    // The description is shortened to its beginning, and the colon, which Windows does not allow
    // in file names, has become a hyphen.
    EXPECT_EQ(QFileInfo(name).fileName(), QStringLiteral("A rather long description- of a.qzp"))
        << name.toStdString();
    // A stale file of that name is replaced by the archive of the items.
    QDir().mkpath(QFileInfo(name).path());
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    const QString path = fMoves->RenderDragFile({lengthy, fAnswers});
    ASSERT_EQ(path, name);
    // The stale file holds the 5 bytes of "stale", so a larger size shows that it was overwritten.
    EXPECT_GT(QFileInfo(path).size(), 5);
    // Read into another file it gives equal items; other files stay over.
    QFile note(fDir.filePath(QStringLiteral("note.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    QStringList rest;
    // Takes both files at once: the archive is read and its items are returned, while the path of
    // the text file is handed back in rest for the caller to deal with.
    const QList<TCustomQozData *> read = fMoves->ImportArchiveFiles({note.fileName(), path}, other, nullptr, &rest);
    EXPECT_EQ(rest, QStringList{note.fileName()});
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0)->Description(), lengthy->Description());
    EXPECT_EQ(static_cast<TQozPhrase *>(read.at(0))->GetPlainText(false), QStringLiteral("Text of ") + lengthy->Description());
    EXPECT_EQ(Names(read.at(1)), Names(fAnswers));
    // The trash is never offered.
    EXPECT_TRUE(fMoves->RenderDragFile({Trash(fFile)}).isEmpty());
    // A ".qzp" that is no phrase archive reads nothing and says so.
    QFile junk(fDir.filePath(QStringLiteral("junk.qzp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no archive");
    junk.close();
    const int names = Names(other).size();
    EXPECT_TRUE(fMoves->ImportArchiveFiles({junk.fileName()}, other, nullptr, nullptr).isEmpty());
    EXPECT_EQ(Names(other).size(), names);
    // Nothing before has reported an error, so this one comes from the junk file. It is reported
    // although the caller passed no list for the files left over.
    EXPECT_EQ(Errors.size(), 1);
}

// Three kinds of data are dropped in turn: text, HTML and an archive file. The archive is written
// first, while answers holds just thanks, so its contents are known when it is read in at the end.
TEST_F(ItemMoves, DataDroppedFromOtherProgramsBecomesPhrasesOrReadItems)
{
    fMoves->TempFolder = [this] { return fDir.filePath(QStringLiteral("tmp")); };
    const QString archive = fMoves->RenderDragFile({fAnswers});
    ASSERT_FALSE(archive.isEmpty());
    SelectInList(fLetters, {fDear});
    QTreeView *list = fViews->PhrasesTree();
    // Plain text below the rows: a phrase of the listed folder, described by its start.
    QMimeData text;
    text.setText(QStringLiteral("Hello there,\nsecond line"));
    ASSERT_TRUE(DropOutside(list, QModelIndex(), text));
    // A drop below the rows belongs to the listed folder itself, and the new phrase becomes its
    // first child, before dear.
    auto *hello = dynamic_cast<TQozPhrase *>(fLetters->AsFolder()->FirstChild());
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->Description(), QStringLiteral("Hello there, second line"));
    // Only the description joins the lines; the phrase keeps the line break.
    EXPECT_EQ(hello->GetPlainText(false), QStringLiteral("Hello there,\nsecond line"));
    EXPECT_EQ(fViews->SelectedItems(TPhraseViews::ttPhrasesTree), QList<TCustomQozData *>{hello});
    // Web content onto a phrase: right after it, described by the content's text.
    QMimeData html;
    html.setHtml(QStringLiteral("<p><b>Bold</b> words</p>"));
    ASSERT_TRUE(DropOutside(list, fViews->ListModel().IndexOfNode(fDear), html));
    ASSERT_NE(fDear->NextData(), nullptr);
    EXPECT_EQ(fDear->NextData()->Description(), QStringLiteral("Bold words"));
    // A phrase archive file onto a folder of the folder tree: its items read in.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(archive)});
    SelectInDirTree({fAnswers});
    ASSERT_TRUE(DropOutside(fViews->DirTree(), fViews->DirModel().RevealNode(fAnswers), files));
    EXPECT_EQ(Names(fAnswers), (QStringList{QStringLiteral("thanks"), QStringLiteral("answers")}));
    // The archive holds the folder answers with thanks in it. It is read into answers itself, so
    // there is now one folder answers inside the other.
    EXPECT_EQ(Names(fAnswers->AsFolder()->LastChild()), QStringList{QStringLiteral("thanks")});
    // The trash takes nothing from outside.
    SelectInList(fFile, {fLetters});
    const int before = Names(Trash(fFile)).size();
    // The same text that became a phrase above is refused over the trash, so the refusal is due to
    // the target and not to the data.
    EXPECT_FALSE(DropOutside(list, fViews->ListModel().IndexOfNode(Trash(fFile)), text));
    EXPECT_EQ(Names(Trash(fFile)).size(), before);
}

// The clipboard holds a file address and no phrase data of its own. The paste has to open the
// archive behind it, and the items come in selected as after an ordinary paste.
TEST_F(ItemMoves, PhraseArchiveFilesOnTheClipboardArePastedIn)
{
    fMoves->TempFolder = [this] { return fDir.filePath(QStringLiteral("tmp")); };
    const QString archive = fMoves->RenderDragFile({fDear, fBye});
    ASSERT_FALSE(archive.isEmpty());
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(archive)});
    QGuiApplication::clipboard()->setMimeData(mime);
    SelectInDirTree({fAnswers});
    fMoves->PasteNodeActExecute();
    EXPECT_EQ(Names(fAnswers), (QStringList{QStringLiteral("thanks"), QStringLiteral("dear"), QStringLiteral("Bye")}));
    EXPECT_EQ(fViews->SelectedItems(TPhraseViews::ttPhrasesTree).size(), 2);
}

// The search list shows items of different folders side by side. Deleting there must go by the
// selected rows: it may neither take an unselected neighbour from the same folder nor the folder
// itself.
TEST_F(ItemMoves, DeleteInTheSearchListTakesOnlyTheListedItemsThatAreSelected)
{
    TCustomQozData *extra = Add(fAnswers, dtPhrase, QStringLiteral("thanks again"));
    QTreeView list;
    TSearchResultModel results;
    list.setModel(&results);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Gives the commands the search list. Whether they use it depends on it being shown, as the
    // steps with hide() and show() below check.
    fMoves->SearchList = [&]() -> QTreeView * { return &list; };
    list.resize(300, 200);
    list.show();
    Settle();
    struct TCase {
        const char *Name;
        bool Yes, Shift;
        bool InTrash; // the selected items went to the trash (else for good)
        bool Gone;
    };
    // Even the move to the trash asks one question here, unlike a delete in the phrase list, so
    // the case with No has something to refuse.
    const TCase cases[] = {
        {"No keeps everything", false, false, false, false},
        {"Yes moves them to the trash", true, false, true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Two children of "answers" and one of "Letters" are listed; two are selected.
        results.SetItems({fBye, fThanks, extra});
        // Rows 0 and 1 are Bye and thanks. The third row, extra, stays unselected although it lies
        // in the same folder as thanks.
        list.selectionModel()->select(results.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.selectionModel()->select(results.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.setFocus();
        // Set by hand because the rows are selected through the model and not by a click in the
        // views.
        fViews->LastFocusTree = TPhraseViews::ttListTree;
        Questions.clear();
        Answer = c.Yes;
        Shift = c.Shift;
        fMoves->DelActExecute();
        EXPECT_EQ(Questions.size(), 1);
        EXPECT_EQ(fBye->ParentData() == Trash(fFile), c.InTrash);
        EXPECT_EQ(fThanks->ParentData() == Trash(fFile), c.InTrash);
        // The unselected entry of the same folder and the folder itself stay.
        EXPECT_EQ(extra->ParentData(), fAnswers);
        EXPECT_EQ(fAnswers->ParentData(), fLetters);
        // Rows of items that went to the trash leave the list as well, although the items still
        // exist: of three rows one is left.
        EXPECT_EQ(results.rowCount(), c.Gone ? 1 : 3);
        if (c.Gone) {
            EXPECT_EQ(results.Item(0), extra);
            EXPECT_EQ(list.currentIndex().row(), 0) << "the next entry takes the focus";
        }
    }
    // With Shift, a listed folder goes for good together with the list entries inside it.
    results.SetItems({fAnswers, extra, fDear});
    // Only the row of answers is selected. Its entry extra lies inside that folder and is freed
    // with it, so the row of extra has to go too and dear is all that remains.
    list.selectionModel()->select(results.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list.setFocus();
    Shift = true;
    Answer = true;
    fMoves->DelActExecute();
    EXPECT_FALSE(Names(fLetters).contains(QStringLiteral("answers")));
    // Neither in Letters nor in the trash: with Shift the folder was deleted for good.
    EXPECT_FALSE(Names(Trash(fFile)).contains(QStringLiteral("answers")));
    ASSERT_EQ(results.rowCount(), 1);
    EXPECT_EQ(results.Item(0), fDear);
    // The phrase list's Delete is untouched while the list is hidden.
    list.hide();
    Shift = false;
    SelectInList(fLetters, {fDear});
    // With the search list hidden the command works on the phrase list again, and dear goes to the
    // trash.
    fMoves->DelActExecute();
    EXPECT_EQ(fDear->ParentData(), Trash(fFile));
    // "Move to" while the list shows takes the list's selection, not the phrase list's.
    TCustomQozData *listed = Add(fLetters, dtPhrase, QStringLiteral("listed"));
    TCustomQozData *target = Add(fFile, dtFolder, QStringLiteral("target"));
    Settle();
    SelectInList(fLetters, {listed});
    list.show();
    results.SetItems({listed, fBye});
    // Row 1 is Bye, while the phrase list has listed selected. The two selections differ on
    // purpose of the check: the target shows which of them the command used.
    list.selectionModel()->select(results.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list.setFocus();
    fViews->LastFocusTree = TPhraseViews::ttListTree;
    fMoves->PickTarget = [&](const QString &, bool &Copy) -> TCustomQozData * {
        Copy = false;
        return target;
    };
    fMoves->MoveActExecute();
    EXPECT_EQ(Names(target), QStringList{QStringLiteral("Bye")});
    EXPECT_EQ(listed->ParentData(), fLetters) << "the phrase list's selection stays";
}

// Compares phrases by more than their description: "dear" and "dear again" have equal text and
// count as duplicates, while "tagged" has the same text with a tag and stays. The folder is built
// anew for each case.
TEST_F(ItemMoves, DuplicatePhrasesGoToTheTrashAndTheFirstKeepsTheirTriggers)
{
    struct TCase {
        const char *Name;
        bool Yes, Subfolders;
        QStringList Left, LeftInSub;
    };
    const TCase cases[] = {
        {"No removes nothing", false, false, {"dear", "dear again", "other", "tagged"}, {"t", "t again"}},
        {"Yes: the first of equal siblings stays",
         true,
         false,
         {"dear", "other", "tagged"},
         {"t", "t again"}},
        {"with the sub-folders", true, true, {"dear", "other", "tagged"}, {"t"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozData *folder = Add(fFile, dtFolder, QStringLiteral("dups"));
        // Replaces the text given by Add, which contains the description and would make every
        // phrase different.
        auto phrase = [&](TCustomQozData *In, const char *Desc, const char *Text) {
            auto *p = static_cast<TQozPhrase *>(Add(In, dtPhrase, QLatin1String(Desc)));
            p->SetData(QLatin1String(Text), {}, false, false, {}, {}, nullptr, nullptr, {});
            return p;
        };
        TQozPhrase *dear = phrase(folder, "dear", "Dear Sir");
        TQozPhrase *again = phrase(folder, "dear again", "Dear Sir");
        // The autotext sits on the later phrase, the one that will go, so it is lost unless it is
        // handed over to dear.
        again->AddDefaultAutotextTriggerWithText(QStringLiteral("dsir"));
        phrase(folder, "other", "Dear Madam");
        // Equal text with another tag: no duplicate.
        TQozPhrase *tagged = phrase(folder, "tagged", "Dear Sir");
        QString added;
        tagged->AddTag(QStringLiteral("formal"), added);
        TCustomQozData *sub = Add(folder, dtFolder, QStringLiteral("sub"));
        phrase(sub, "t", "Thanks");
        phrase(sub, "t again", "Thanks");
        Settle();
        SelectInDirTree({folder});
        int asked = 0;
        // Gives both answers of the question at once: go ahead or not, and whether sub-folders are
        // included.
        fMoves->AskWithSubfolders = [&](const QString &, bool &Subs) {
            ++asked;
            Subs = c.Subfolders;
            return c.Yes;
        };
        QStringList infos;
        fMoves->ShowInfo = [&](const QString &Text) { infos << Text; };
        fMoves->DelDuplicatesActExecute();
        EXPECT_EQ(asked, 1);
        QStringList left = Names(folder);
        left.removeAll(QStringLiteral("sub"));
        EXPECT_EQ(left, c.Left);
        EXPECT_EQ(Names(sub), c.LeftInSub);
        if (c.Yes) {
            EXPECT_TRUE(Names(Trash(fFile)).contains(QStringLiteral("dear again")));
            // The autotext of the one that went is the kept one's now.
            EXPECT_GE(fMoves->DupMerged, 1);
            EXPECT_EQ(dear->FirstAutotext(), QStringLiteral("dsir"));
            // Without the sub-folders only "dear again" goes; with them "t again" in sub goes as
            // well, which makes 2.
            EXPECT_EQ(fMoves->DupRemoved, c.Subfolders ? 2 : 1);
            EXPECT_EQ(infos.size(), 1);
        }
        // The next case starts from an empty trash.
        Trash(fFile)->DeleteChildren();
        folder->Delete(false);
        Settle();
    }
    // A phrase without autotexts has none to remove, so the result is 0.
    EXPECT_EQ(TItemMoves::RemoveDuplicateAutotexts(static_cast<TQozPhrase *>(fDear)), 0);
}

// Duplicates over a tree: A {a1}, B {b1 b2 b3}, C {c1}, Pictures {p1 p2};
// a1, b1 and c1 hold the same text, b2 and b3 another; p2 has the text of
// p1 but shows a picture.
TEST_F(ItemMoves, DuplicatesAcrossFoldersLeaveTheEarliestCopyInTreeOrder)
{
    // One row describes the call, the number of phrases removed and the whole tree afterwards, so
    // a phrase removed from the wrong folder is noticed even if the number is right.
    struct TCase {
        const char *Name;
        char Folder;   // 'T' the top folder, else the folder's letter
        char Excluded; // 0: none
        bool Tidy, SameFolderOnly, Recurse;
        int Removed;
        const char *Left; // the tree afterwards, "folder:children;"
        const char *B2Autotexts;
    };
    // b3 repeats b2 inside B and goes in each case. With the top as scope b1 goes as well, since
    // a1 stands in an earlier folder; excluding A takes that original away and b1 stays. Over the
    // whole tree b1, b3 and c1 go, which makes 3 and empties C. The autotext of b3 passes to b2 in
    // the two cases that compare within the same folder.
    const TCase cases[] = {
        {"in one folder the later of two equal goes, its autotext goes over", 'B', 0, true, true, false, 1,
         "A:a1;B:b1,b2;C:c1;Pictures:p1,p2;", "three|two"},
        {"with the top as scope a copy in an earlier sibling folder goes too", 'B', 0, false, false, false, 2,
         "A:a1;B:b2;C:c1;Pictures:p1,p2;", "two"},
        {"the excluded folder holds no originals", 'B', 'A', false, false, false, 1,
         "A:a1;B:b1,b2;C:c1;Pictures:p1,p2;", "two"},
        {"over the whole tree an emptied folder goes, a picture is no copy", 'T', 0, false, false, true, 3,
         "A:a1;B:b2;Pictures:p1,p2;", "two"},
        {"same folder only over the tree keeps the copies of other folders", 'T', 0, false, true, true, 1,
         "A:a1;B:b1,b2;C:c1;Pictures:p1,p2;", "three|two"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozData *top = Add(fFile, dtFolder, QStringLiteral("Top"));
        QMap<char, TCustomQozData *> folders;
        auto phrase = [&](TCustomQozData *In, const char *Desc, const char *Text) {
            auto *p = static_cast<TQozPhrase *>(Add(In, dtPhrase, QLatin1String(Desc)));
            p->SetData(QLatin1String(Text), {}, false, false, {}, {}, nullptr, nullptr, {});
            return p;
        };
        for (char f : {'A', 'B', 'C'})
            folders[f] = Add(top, dtFolder, QString(QLatin1Char(f)));
        folders['P'] = Add(top, dtFolder, QStringLiteral("Pictures"));
        phrase(folders['A'], "a1", "same");
        phrase(folders['B'], "b1", "same");
        TQozPhrase *b2 = phrase(folders['B'], "b2", "own");
        b2->AddDefaultAutotextTriggerWithText(QStringLiteral("two"));
        TQozPhrase *b3 = phrase(folders['B'], "b3", "own");
        b3->AddDefaultAutotextTriggerWithText(QStringLiteral("three"));
        phrase(folders['C'], "c1", "same");
        phrase(folders['P'], "p1", "pic");
        // Text and folder are those of p1; the view mode is what keeps p2 from counting as a copy.
        phrase(folders['P'], "p2", "pic")->SetViewMode(2);
        Settle();
        // The counters are set to 0 by hand before each call, so DupRemoved can be compared with
        // the result of this case alone.
        fMoves->DupRemoved = fMoves->DupMerged = 0;
        TCustomQozFolder *folder = (c.Folder == 'T' ? top : folders[c.Folder])->AsFolder();
        TCustomQozFolder *excluded = c.Excluded ? folders[c.Excluded]->AsFolder() : nullptr;
        // The last argument is the top of the tree in which originals are looked for. In the
        // second case the call is for B, yet it finds a1 in A through this scope.
        EXPECT_EQ(fMoves->DeleteDuplicatePhrases(folder, excluded, c.Tidy, c.SameFolderOnly, c.Recurse,
                                                 top->AsFolder()),
                  c.Removed);
        EXPECT_EQ(fMoves->DupRemoved, c.Removed);
        QString tree;
        // Builds one entry per folder, for example "B:b1,b2;". A folder that was deleted is
        // missing altogether, while an emptied one that was kept would appear as "C:;".
        for (TCustomQozData *f = top->AsFolder()->FirstChild(); f; f = f->NextData())
            tree += f->Description() + u':' + Names(f).join(u',') + u';';
        EXPECT_EQ(tree, QLatin1String(c.Left));
        QStringList autotexts;
        // Triggers without a value are passed over. The rest is sorted below, so the comparison
        // does not depend on the order in which the autotexts were added.
        for (const TriggerEntry &t : b2->GetTriggersForSearch())
            if (!t.settings.AValue.isEmpty())
                autotexts << t.settings.AValue;
        autotexts.sort();
        EXPECT_EQ(autotexts.join(u'|'), QLatin1String(c.B2Autotexts));
        Trash(fFile)->DeleteChildren();
        top->Delete(false);
        Settle();
    }
    // Special files are never searched.
    EXPECT_EQ(fMoves->DeleteDuplicatePhrases(nullptr, nullptr, true, false, true), 0);
}

// Removing B takes away the only user of A, so one pass over the variables is not enough: A
// becomes unused only once B counts as gone.
TEST_F(ItemMoves, UnusedVariablesGoAlsoWhenOnlyAnUnusedOneUsedThem)
{
    TGlobalVariable *a = fFile->GetOrAddVar(QStringLiteral("A"), nullptr);
    TGlobalVariable *b = fFile->GetOrAddVar(QStringLiteral("B"), nullptr);
    TGlobalVariable *kept = fFile->GetOrAddVar(QStringLiteral("Kept"), nullptr);
    ASSERT_TRUE(a && b && kept);
    // B uses A, nothing uses B; a phrase uses Kept.
    a->SetUsedInVar(b);
    // The use is entered by the phrase's id; Kept would otherwise be as unused as B.
    kept->SetUsedInPhrase(int(fDear->ID()));
    Answer = false;
    // A No removes nothing and returns 0, and all three variables are still there for the second
    // call.
    EXPECT_EQ(fMoves->DeleteUnusedVariables(fDear), 0);
    EXPECT_EQ(fFile->VariableCount(), 3);
    Answer = true;
    // B and A go together after the yes, and the result counts both.
    EXPECT_EQ(fMoves->DeleteUnusedVariables(fDear), 2);
    ASSERT_EQ(fFile->VariableCount(), 1);
    EXPECT_EQ(fFile->GetVariable(0)->Name(), QStringLiteral("Kept"));
}

// The moved phrase names A only, but A refers to B, so B has to come along for the text to work in
// the other file. A and B refer to each other, so the search for used variables has to stop at
// those already taken.
TEST_F(ItemMoves, ItemsMovedIntoAnotherFileTakeTheVariablesTheyUseAlong)
{
    TQozFile *other = AddFile(QStringLiteral("Other"));
    TCustomQozData *target = Add(other, dtFolder, QStringLiteral("Target"));
    // dear uses A, A uses B (each other's users once); Bye uses nothing.
    static_cast<TQozPhrase *>(fDear)->SetData(QStringLiteral("{{A}}"), {}, false, false, {}, {}, nullptr, nullptr, {});
    TGlobalVariable *a = fFile->GetOrAddVar(QStringLiteral("A"), fDear);
    TGlobalVariable *b = fFile->GetOrAddVar(QStringLiteral("B"), nullptr);
    TGlobalVariable *unused = fFile->GetOrAddVar(QStringLiteral("Unused"), nullptr);
    ASSERT_TRUE(a && b && unused);
    a->SetData(QStringLiteral("a {{B}}"), {}, false);
    b->SetData(QStringLiteral("b {{A}}"), {}, false);
    // Enters the uses that the two texts above contain, one in each direction.
    b->SetUsedInVar(a);
    a->SetUsedInVar(b);
    a->SetUsedInPhrase(int(fDear->ID()));
    Settle();
    fMoves->PickTarget = [&](const QString &, bool &Copy) -> TCustomQozData * {
        Copy = false;
        return target;
    };
    SelectInList(fLetters, {fDear});
    fMoves->MoveActExecute();
    ASSERT_EQ(Names(target), QStringList{QStringLiteral("dear")});
    ASSERT_NE(other->GetVar(QStringLiteral("A")), nullptr);
    ASSERT_NE(other->GetVar(QStringLiteral("B")), nullptr);
    EXPECT_EQ(other->GetVar(QStringLiteral("A"))->PlainText(), QStringLiteral("a {{B}}"));
    EXPECT_EQ(other->GetVar(QStringLiteral("B"))->PlainText(), QStringLiteral("b {{A}}"));
    EXPECT_EQ(other->GetVar(QStringLiteral("Unused")), nullptr);
    // The circle between A and B must not add either of them twice, and Unused stays behind.
    EXPECT_EQ(other->VariableCount(), 2) << "each variable once";
    // Copied back into its own file: the same variables, no second copy.
    SelectInList(target, {target->AsFolder()->FirstChild()});
    // Copies the phrase back from the other file. The item is taken from target, because fDear was
    // freed by the move.
    TCustomQozData *back = fAnswers;
    fMoves->PickTarget = [&](const QString &, bool &Copy) -> TCustomQozData * {
        Copy = true;
        return back;
    };
    fMoves->MoveActExecute();
    EXPECT_EQ(Names(fAnswers).last(), QStringLiteral("dear"));
    // A, B and Unused: the move had left the variables in their own file, and the copy coming back
    // finds them there by name instead of adding new ones.
    EXPECT_EQ(fFile->VariableCount(), 3);
}

// Two answers are needed before anything leaves the disk: the box in the unload question and a
// separate confirmation. The cases go through the combinations, ending with the one that also
// removes the backups.
TEST_F(ItemMoves, UnloadingAPhraseFileOnDiskCanDeleteItFromTheDiskAfterAConfirmation)
{
    struct TCase {
        const char *Name;
        bool Yes, Box, Confirm, BackupBox;
        bool Unloaded, OnDisk, BackupsKept;
    };
    const TCase cases[] = {
        {"No keeps it loaded", false, true, true, true, false, true, true},
        {"Yes unloads and keeps the file", true, false, true, true, true, true, true},
        {"the box without the confirmation keeps the file", true, true, false, true, true, true,
         true},
        {"the box and the confirmation delete it", true, true, true, false, true, false, true},
        {"with the backups box its backups go too", true, true, true, true, true, false, false},
    };
    // Lies in the temporary folder, so the backups made here vanish with it, and TearDown puts the
    // former setting back.
    FileServices().BackupRoot = fDir.path() + QStringLiteral("/backups");
    FileServices().BackupCount = 5;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TQozFile *other = AddFile(QStringLiteral("Unload me"));
        Add(other, dtPhrase, QStringLiteral("p"));
        // The file has to be on the disk before a backup can be made and before its deletion can
        // be checked.
        ASSERT_TRUE(other->SaveFile());
        const QString path = other->GetCurrentFile();
        ASSERT_TRUE(QFileInfo::exists(path));
        ASSERT_TRUE(other->MakeBackup());
        // Path and backup folder are noted now, because the object may be freed by the time they
        // are checked.
        const QString backups = other->GetBackupPath();
        ASSERT_EQ(other->ListBackups().size(), 1);
        Settle();
        QStringList unloadTexts;
        bool offered = false;
        // The texts and the offer are recorded for the checks below, while the two boxes are
        // ticked as the case says. Answer, set further down, replies to the second question, the
        // confirmation.
        fMoves->AskUnload = [&](const QString &Text, bool &DeleteFile, bool OfferBackups,
                                bool &DeleteBackups) {
            unloadTexts << Text;
            offered = OfferBackups;
            DeleteFile = c.Box;
            DeleteBackups = c.BackupBox;
            return c.Yes;
        };
        Questions.clear();
        Answer = c.Confirm;
        SelectInDirTree({other});
        fMoves->DelActExecute();
        ASSERT_EQ(unloadTexts.size(), 1);
        EXPECT_TRUE(unloadTexts.first().contains(QStringLiteral("Unload me"))) << unloadTexts.first().toStdString();
        // The confirmation comes only if the file is to be unloaded and the box is ticked; in the
        // first two cases it must not appear.
        EXPECT_EQ(Questions.size(), c.Yes && c.Box ? 1 : 0) << "the deletion from the disk is confirmed";
        bool loaded = false;
        // Compares addresses without following other, which may be freed by now.
        for (TCustomQozData *f = fMain->FirstChild(); f; f = f->NextData())
            loaded = loaded || f == other;
        EXPECT_EQ(loaded, !c.Unloaded);
        EXPECT_EQ(QFileInfo::exists(path), c.OnDisk);
        EXPECT_TRUE(offered) << "the file has a backup";
        // The backups go only in the last case. Deleting the file alone keeps them, so the content
        // can still be recovered.
        EXPECT_EQ(QFileInfo::exists(backups), c.BackupsKept);
        EXPECT_TRUE(QFileInfo::exists(FileServices().BackupRoot)) << "the backup root stays";
        if (loaded)
            other->Delete(true);
        // The next case adds a file of the same name and therefore the same path, so a file or
        // backups left over would change its starting point.
        QFile::remove(path);
        QDir(backups).removeRecursively();
        Settle();
    }
}

// Only Letters is selected, but its sub-folder answers has to receive the same rights. The cases
// run on the same folders one after the other, so each also has to replace what the one before had
// set: the "*" of "everybody" must be gone under "my groups".
TEST_F(ItemMoves, SharingCommandsSetWhoMayChangeTheSelectedFolders)
{
    struct TCase {
        const char *Name;
        TItemMoves::TSharing Kind;
        QString WriteUsers;
        bool GroupsSet;
    };
    const TCase cases[] = {
        {"only me: the user in the write list", TItemMoves::shMe, QStringLiteral("tester"), false},
        {"everybody", TItemMoves::shAll, QStringLiteral("*"), false},
        {"my groups", TItemMoves::shGroup, QString(), true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SelectInDirTree({fLetters});
        EXPECT_GE(fMoves->SetSharing(c.Kind), 1);
        for (TCustomQozData *f : {fLetters, fAnswers}) {
            TQozPermissions *p = f->AsFolder()->Permissions();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->WriteUsers(), c.WriteUsers) << f->Description().toStdString();
            // Reading stays open to all: nothing goes into a read list.
            EXPECT_TRUE(p->ReadUsers().isEmpty());
            // Write groups can be set only if the user belongs to any. Without groups the list
            // stays empty, and that is accepted.
            EXPECT_EQ(!p->WriteGroups().isEmpty(), c.GroupsSet && !fMain->GetUserGroups().isEmpty());
        }
    }
}

// Letters can be changed by the user, its sub-folder answers cannot. A change over both has to
// reach the first, leave the second alone and report this.
TEST_F(ItemMoves, ASharingChangeSkipsAFolderTheUserWouldBeLockedOutOfAndSaysSo)
{
    // The sub-folder belongs to somebody else and only bob may change it.
    TQozPermissions *sub = fAnswers->AsFolder()->Permissions();
    ASSERT_NE(sub, nullptr);
    sub->SetOwner(QStringLiteral("somebody-else"));
    sub->SetWriteUsers(QStringLiteral("bob"));
    SelectInDirTree({fLetters});
    // The result counts changed folders: 1 for Letters, none for the sub-folder.
    ASSERT_EQ(fMoves->SetSharing(TItemMoves::shAll), 1);
    const QString before = fLetters->AsFolder()->Permissions()->WriteUsers();

    // Declining the sub-folders leaves every folder as it was.
    Answer = false;
    // The first change may have left a question and an error behind, so both lists are cleared
    // before they are counted.
    Questions.clear();
    Errors.clear();
    // Zero and the unchanged write list of Letters show that the question comes before the first
    // folder is touched, not between folder and sub-folder.
    EXPECT_EQ(fMoves->SetSharing(TItemMoves::shMe), 0);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains(QStringLiteral("subfolders"))) << Questions[0].toStdString();
    EXPECT_EQ(fLetters->AsFolder()->Permissions()->WriteUsers(), before);
    EXPECT_TRUE(Errors.isEmpty());

    // Agreed: the folder takes the rights, the locked sub-folder keeps its
    // own, and the user is told once.
    Answer = true;
    Questions.clear();
    EXPECT_EQ(fMoves->SetSharing(TItemMoves::shMe), 1);
    EXPECT_EQ(fLetters->AsFolder()->Permissions()->WriteUsers(), QStringLiteral("tester"));
    EXPECT_EQ(sub->WriteUsers(), QStringLiteral("bob"));
    EXPECT_EQ(sub->Owner(), QStringLiteral("somebody-else"));
    // One message for the whole command, since Errors was last cleared before the declined
    // attempt, which reported none.
    ASSERT_EQ(Errors.size(), 1) << Errors.join(u'|').toStdString();
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("could no longer change"))) << Errors[0].toStdString();
}

// In a phrase file the first of equal siblings stays; in a database the smaller id decides. The
// two phrases are put in reverse order of their ids, so the two rules would choose differently.
TEST_F(ItemMoves, InADatabaseTheDuplicateWithTheSmallerIdStays)
{
    TDatabaseFileStore store;
    FileServices().database = &store;
    auto *db = static_cast<TQozFile *>(fMain->InsertNew(fMain->LastChild(), dtFile, QStringLiteral("Db"), QString(), false));
    db->SetLocation(QStringLiteral("12|") + fDir.filePath(QStringLiteral("dups.qozdb")), ftSQL, true, false);
    ASSERT_TRUE(db->SQLConnected());
    TCustomQozFolder *folder = db->InsertNew(db->LastChild(), dtFolder, QStringLiteral("dups"), QString(), false)->AsFolder();
    // The folder is saved before the phrases are added to it, so its row exists when theirs are
    // written.
    folder->SaveAllSQL(true);
    QList<TQozPhrase *> made;
    // Equal descriptions, colours and texts make a duplicate in a database.
    for (int i = 0; i < 2; ++i) {
        auto *p = static_cast<TQozPhrase *>(folder->InsertNew(folder->LastChild(), dtPhrase, QStringLiteral("dear"), QString(), false));
        p->SetData(QStringLiteral("Same text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        made << p;
    }
    // What follows depends on ids that grow with each insert, so this is checked first.
    ASSERT_LT(made.at(0)->ID(), made.at(1)->ID());
    // The newer row first in the folder: the older one still stays.
    folder->Remove(made.at(1));
    // A null predecessor makes the item the first child. Order and ids now contradict each other:
    // the phrase with the larger id stands first.
    folder->InsertAfter(nullptr, made.at(1), false, true, false);
    ASSERT_EQ(folder->FirstChild(), made.at(1));
    Settle();
    SelectInDirTree({folder});
    Answer = true;
    fMoves->DelDuplicatesActExecute();
    EXPECT_EQ(made.at(0)->ParentData(), folder) << "the older one stays";
    EXPECT_EQ(made.at(1)->ParentData(), db->GetTrashFolder());
    EXPECT_EQ(folder->Count(), 1);
    // Takes the database out of the tree while store still exists; store is a local of this test
    // and ends with it.
    db->Delete(true);
    Settle();
}
