// Phrase files made, opened, saved under a new name and closed from the
// window's Files group, on a new user's window (offscreen): the dialogs are
// answered through the window's hooks and the dialog runner, the files are
// real files in the window's home.
#include "database/sql_path_dialog.h"
#include "mainwindow/files/file_events.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Runs the window's file commands the way a user would: a test sets the path to pick and the
// answers to give, selects a node, triggers an action, then checks the file list, the messages and
// the bytes on disk. The hooks read fPick, fModalAnswer and fMessageAnswer at the moment something
// is asked, so these must be set before the action runs. What was asked or shown collects in
// fAsked, fDialogs and fMessages until a test clears them. Start also serves as a restart on the
// same home, which shows what was really stored; node pointers from before it are dead afterwards.
class OpenFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // Stands in for running the dialog: the dialog is not executed, its class name is noted
        // and the current fModalAnswer is its result. Both hooks capture this, so TearDown takes
        // them out again.
        SetModalRunner([this](QDialog &D) {
            fDialogs << QString::fromLatin1(D.metaObject()->className());
            return int(fModalAnswer);
        });
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return fMessageAnswer;
        });
        Start();
    }
    void TearDown() override
    {
        // The window goes first, while the hooks are still set, so that a question asked during
        // its end is still answered here.
        fWnd.reset();
        SetModalRunner({});
        SetMessageSink({});
    }
    void Start()
    {
        // The old window is destroyed before the new one is made, so two windows never work on the
        // same home at once.
        fWnd.reset();
        fWnd = fHome.StartWindow(true);
        // This hook and AskUnload belong to the window, not to the program, so each new window
        // needs them again. Hooks a test sets on the window itself are lost at a restart. An empty
        // fPick stands for a cancelled file dialog.
        fWnd->FileCommands().AskFilePath = [this](bool Save, const QString &, const QString &Folder,
                                   const QString &) {
            fAsked << (Save ? QStringLiteral("save ") : QStringLiteral("open ")) + Folder;
            return fPick;
        };
        // Agrees to the unloading but declines to delete the file or its backups, so a closed file
        // stays on the disk and can be opened again.
        fWnd->ItemMoves()->AskUnload = [](const QString &, bool &DeleteFile, bool,
                                          bool &DeleteBackups) {
            DeleteFile = false;
            DeleteBackups = false;
            return true;
        };
        test::SettleEvents();
    }
    TMainFile &Main() { return fWnd->PhraseFiles()->MainFile(); }
    // Builds a fresh list on each call from the entries of type dtFile; that check is what permits
    // the cast. Take the list again after a command that adds or closes files.
    QList<TQozFile *> Files()
    {
        QList<TQozFile *> out;
        for (TCustomQozFile *f : Main().Files())
            if (f->DataType() == dtFile)
                out << static_cast<TQozFile *>(f);
        return out;
    }
    // Compares the whole path exactly, upper and lower case included, and gives null when no open
    // file has it. Tests use the null to show that a file is closed.
    TQozFile *FileAt(const QString &Path)
    {
        for (TQozFile *f : Files())
            if (f->GetCurrentFile(false) == Path)
                return f;
        return nullptr;
    }
    // Makes Item the selected node of the folder tree and that tree the one commands refer to. The
    // action states are updated last, after the focus and the pending events, because Trigger
    // refuses an action that is not enabled for the selection.
    void Select(TCustomQozData *Item)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        v->SelectDataNode(Item, true, true, true);
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
    }
    void Trigger(const char *Name)
    {
        QAction *a = fWnd->NamedAction(QLatin1String(Name));
        // QAction::trigger does nothing on a disabled action, so without this check a test could
        // pass without its command having run. A failure here leaves only this helper; the calling
        // test goes on and fails at its own checks.
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << Name;
        a->trigger();
        test::SettleEvents();
    }
    QString Path(const char *Name) const { return fHome.Home.filePath(QLatin1String(Name)); }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QString fPick;
    QStringList fAsked, fDialogs, fMessages;
    int fModalAnswer = mrOk;
    int fMessageAnswer = IDYES;
};

TEST_F(OpenFiles, ANewPhraseFileOpensAfterTheOthersByItsKindAndStaysOpenAfterARestart)
{
    struct TCase {
        const char *Name;
        int Kind;
        bool Database;
    };
    // A database's extension is matched whatever its case.
    for (const TCase c : {TCase{"work.qzp", ftLocal, false}, TCase{"Team.QOZDB", ftSQL, true},
                          TCase{"notes.qozdb", ftSQL, true}}) {
        SCOPED_TRACE(c.Name);
        // Counted anew in each round, since every case leaves its file open for the next one.
        const int before = int(Files().size());
        fPick = Path(c.Name);
        // The first file is selected each time, so a new node placed right behind the selection
        // would not be the last one and the check below would notice.
        Select(Files().first());
        Trigger("NewLocalFileAct");
        ASSERT_EQ(int(Files().size()), before + 1) << fMessages.join(u'\n').toStdString();
        TQozFile *made = Files().last();
        EXPECT_EQ(made->QozFileType(), c.Kind);
        // The path keeps the spelling that was picked: "Team.QOZDB" is recognised as a database,
        // yet its name is not changed to lower case.
        EXPECT_EQ(made->GetCurrentFile(false).toStdString(), fPick.toStdString());
        // The new file is what the trees show now.
        EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), made);
    }
    // The notice came first, then the choice between a further file and a
    // replacement.
    EXPECT_TRUE(fDialogs.contains(QStringLiteral("bvx::TCheckBoxDlg")))
        << fDialogs.join(u' ').toStdString();
    EXPECT_TRUE(fDialogs.contains(QStringLiteral("bvx::TOpenDialogEx")))
        << fDialogs.join(u' ').toStdString();
    const int count = int(Files().size());
    // The restart drops all nodes, so the files found from here on come from what the window
    // stored, not from memory.
    Start();
    EXPECT_EQ(int(Files().size()), count);
    for (const char *name : {"work.qzp", "Team.QOZDB", "notes.qozdb"})
        EXPECT_NE(FileAt(Path(name)), nullptr) << name;
}

TEST_F(OpenFiles, WhatCannotBeOpenedIsRefusedWithItsMessageAndLeavesNoNewNode)
{
    // A phrase file of another file already open, a migration package, a
    // file that is no phrase file, and a cancelled notice.
    fPick = Path("open.qzp");
    // This file must be open before the loop: the first case picks the same path again and expects
    // to be told so.
    Select(Files().first());
    Trigger("NewLocalFileAct");
    ASSERT_NE(FileAt(fPick), nullptr);
    {
        // The inner block closes the file at its end, so its text is on the disk before the window
        // tries to read it.
        QFile junk(Path("junk.qzp"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a phrase file");
    }
    struct TCase {
        const char *Name;
        int ModalAnswer;
        const char *Message; // part of the message shown; empty: none
    };
    for (const TCase c : {TCase{"open.qzp", mrOk, "already"},
                          TCase{"package.qozmigration", mrOk, "migration package"},
                          TCase{"junk.qzp", mrOk, "junk.qzp"}, TCase{"other.qzp", mrCancel, ""}}) {
        SCOPED_TRACE(c.Name);
        fMessages.clear();
        fPick = Path(c.Name);
        fModalAnswer = c.ModalAnswer;
        fMessageAnswer = IDNO;
        const int before = int(Files().size());
        // The stored list is compared besides the count, as a node swapped for another one would
        // leave the count unchanged.
        const QString list = Main().SaveFileList();
        Select(Files().first());
        Trigger("NewLocalFileAct");
        EXPECT_EQ(int(Files().size()), before);
        EXPECT_EQ(QString::fromUtf8(Main().SaveFileList()), list);
        // An empty Message starts with the terminating zero and so counts as false: the cancelled
        // case must show no message at all.
        if (*c.Message)
            EXPECT_TRUE(fMessages.join(u'\n').contains(QLatin1String(c.Message)))
                << fMessages.join(u'\n').toStdString();
        else
            EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    }
    // The file that is no phrase file is as it was.
    QFile junk(Path("junk.qzp"));
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    EXPECT_EQ(junk.readAll(), QByteArray("this is not a phrase file"));
}

TEST_F(OpenFiles, OpenPointsTheCurrentFileElsewhereAndAFailureKeepsTheOldLocation)
{
    fPick = Path("first.qzp");
    Select(Files().first());
    Trigger("NewLocalFileAct");
    // This pointer is used to the end of the test: opening another location changes the path and
    // the children of the node but keeps the node itself.
    TQozFile *file = FileAt(fPick);
    ASSERT_NE(file, nullptr);
    test::AddItem(file, dtPhrase, "kept");
    ASSERT_TRUE(file->AcceptChanges(false, false));
    // A second file with a phrase of its own, closed again.
    fPick = Path("second.qzp");
    // No selection is needed before this, since a file just made is the one the trees show.
    Trigger("NewLocalFileAct");
    TQozFile *second = FileAt(fPick);
    ASSERT_NE(second, nullptr);
    test::AddItem(second, dtPhrase, "elsewhere");
    Select(second);
    // Saved before it is closed, so that the phrase is in second.qzp when the first file is
    // pointed there. After the close the pointer second must not be used.
    Trigger("SaveAct");
    Trigger("DelFileAct");
    ASSERT_EQ(FileAt(Path("second.qzp")), nullptr);

    // Open in the first file: it now shows the second file's phrase.
    Select(file);
    fPick = Path("second.qzp");
    Trigger("OpenLocalFileAct");
    EXPECT_EQ(file->GetCurrentFile(false), Path("second.qzp"));
    // The first file had "kept" as its child; finding "elsewhere" in its place shows that the
    // content was loaded again and not only the path changed.
    ASSERT_NE(file->FirstChild(), nullptr);
    EXPECT_EQ(file->FirstChild()->Description(), QStringLiteral("elsewhere"));

    // A file that is not a phrase file: the old location stays, the error
    // is the file's own.
    QFile junk(Path("junk.qzp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no phrases here");
    // Closed here and not at the end of the test, so that the text is written out before the file
    // is read.
    junk.close();
    fMessages.clear();
    // Called directly and not through the action, because the result matters here: anything but 0
    // means the change failed. The path is handed over, so fPick plays no part.
    const int answer = fWnd->FileCommands().ChangeFileLocation(QString(), Path("junk.qzp"), file, true);
    EXPECT_NE(answer, 0);
    EXPECT_TRUE(fMessages.join(u'\n').contains(Path("junk.qzp")))
        << fMessages.join(u'\n').toStdString();
    ASSERT_NE(file->FirstChild(), nullptr);
    EXPECT_EQ(file->FirstChild()->Description(), QStringLiteral("elsewhere"));
    EXPECT_EQ(file->GetCurrentFile(false), Path("second.qzp"));
}

TEST_F(OpenFiles, SaveAsWritesTheFileUnderTheNewNameAndLeavesTheOldOneReadable)
{
    fPick = Path("old.qzp");
    Select(Files().first());
    Trigger("NewLocalFileAct");
    TQozFile *file = FileAt(fPick);
    ASSERT_NE(file, nullptr);
    test::AddItem(file, dtPhrase, "greeting");
    Select(file);
    Trigger("SaveAct");
    // Reads the saved bytes and closes the file before "Save as" runs. A file that cannot be
    // opened gives an empty array, so the one check below covers both a missing and an empty file.
    const QByteArray old = [&] {
        QFile f(Path("old.qzp"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(old.isEmpty());
    const int count = int(Files().size());
    fPick = Path("new.qzp");
    Trigger("SaveAsAct");
    // The count stays the same because the node moves to the new name; no second node is added for
    // it.
    EXPECT_EQ(int(Files().size()), count);
    EXPECT_EQ(file->GetCurrentFile(false), Path("new.qzp"));
    EXPECT_TRUE(QFileInfo(Path("new.qzp")).size() > 0);
    QFile f(Path("old.qzp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // After a restart the file is the one under the new name, with its phrase.
    Start();
    TQozFile *again = FileAt(Path("new.qzp"));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->FirstChild(), nullptr);
    EXPECT_EQ(again->FirstChild()->Description(), QStringLiteral("greeting"));
}

TEST_F(OpenFiles, SaveAsOfTheDefaultDatabaseOpensNothingNewAndBothDatabasesStayReadable)
{
    TQozFile *db = Files().first();
    ASSERT_TRUE(db->IsLocalSQLite());
    // Taken now, since "Save as" changes the node's path and the old database could not be found
    // through it afterwards.
    const QString oldPath = db->GetCurrentFile(false);
    // The phrase is stored in the database before the copy is made, so both databases can be
    // expected to hold it.
    test::AddItem(db, dtPhrase, "in the database")->SaveAllSQL(true);
    const int count = int(Files().size());
    Select(db);
    fPick = Path("copy.qozdb");
    Trigger("SaveAsAct");
    EXPECT_EQ(int(Files().size()), count);
    EXPECT_EQ(db->GetCurrentFile(false).toStdString(), fPick.toStdString());
    // The copy is the file shown now, the old database opens beside it:
    // both hold the phrase.
    const auto holds = [](TQozFile *F) {
        // Looks at the direct children only, one sibling after the other; a null file or one
        // without children gives false.
        for (TCustomQozData *n = F ? F->FirstChild() : nullptr; n; n = n->NextData())
            if (n->Description() == QLatin1String("in the database"))
                return true;
        return false;
    };
    ASSERT_TRUE(db->Refresh(false));
    EXPECT_TRUE(holds(db));
    // The old database gets a node of its own, by its path and without the file dialog, so the
    // check reads the old file and not the node that moved to the copy.
    TQozFile *old = fWnd->FileCommands().OpenLocalPhraseFileEx(QString(), oldPath, nullptr, true);
    ASSERT_NE(old, nullptr) << fMessages.join(u'\n').toStdString();
    EXPECT_TRUE(holds(old));
}

TEST_F(OpenFiles, SaveAsOverAFileThatCannotBeDeletedShowsTheErrorAndKeepsBothFiles)
{
    fPick = Path("mine.qzp");
    Select(Files().first());
    Trigger("NewLocalFileAct");
    TQozFile *file = FileAt(fPick);
    ASSERT_NE(file, nullptr);
    Select(file);
    // Saved first, so that mine.qzp exists as a file and the last check can tell that the failed
    // "Save as" left it there.
    Trigger("SaveAct");
    // The target is a folder with a file in it, which no user can delete
    // as a file.
    const QString target = Path("theirs.qzp");
    QDir().mkpath(target);
    {
        QFile t(target + QStringLiteral("/inside.txt"));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("their file");
    }
    fMessages.clear();
    fPick = target;
    Trigger("SaveAsAct");
    EXPECT_EQ(file->GetCurrentFile(false), Path("mine.qzp"));
    // Exactly one message: the failure is neither silent nor reported twice. The check also guards
    // the first() below, which needs a list that is not empty.
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().contains(target)) << fMessages.first().toStdString();
    QFile t(target + QStringLiteral("/inside.txt"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("their file"));
    EXPECT_TRUE(QFileInfo(Path("mine.qzp")).isFile());
}

TEST_F(OpenFiles, CloseFileUnloadsTheShownItemsFileAndTheListForgetsIt)
{
    fPick = Path("closing.qzp");
    Select(Files().first());
    Trigger("NewLocalFileAct");
    TQozFile *file = FileAt(fPick);
    ASSERT_NE(file, nullptr);
    TCustomQozData *phrase = test::AddItem(file, dtPhrase, "inside");
    Trigger("SaveAct");
    // The phrase is selected and not its file: the command has to find the file that holds the
    // shown item. Both pointers are dead once it has run.
    Select(phrase);
    Trigger("DelFileAct");
    EXPECT_EQ(FileAt(Path("closing.qzp")), nullptr);
    EXPECT_TRUE(QFileInfo(Path("closing.qzp")).isFile()) << "closing keeps the file on the disk";
    Start();
    // The file still lies on the disk, so its absence after the restart shows that the stored list
    // dropped it.
    EXPECT_EQ(FileAt(Path("closing.qzp")), nullptr);
}

TEST_F(OpenFiles, EveryCommandTheFilesAndDatabaseGroupsShowHasAHandler)
{
    // Each shown command of the two groups, on the bar or under "More", asks
    // something, shows something or writes its own log line when triggered;
    // every question is answered with Cancel or No.
    fWnd->FileCommands().AskSQLPath = [this](const QString &) {
        fAsked << QStringLiteral("connection");
        return QString();
    };
    fWnd->FileCommands().AskWebAddress = [this](const QString &) {
        fAsked << QStringLiteral("address");
        return QString();
    };
    // Notes the address in place of opening it, so that a command leading to a web page counts as
    // having asked something.
    fWnd->OpenUrl = [this](const QString &U) { fAsked << U; };
    fModalAnswer = mrCancel;
    fMessageAnswer = IDNO;
    // An empty path is a cancelled choice, so the open and save commands end after their question
    // and leave the files as they are.
    fPick.clear();
    QStringList silent, tried;
    for (const char *group : {"FileBar", "SQLLangBar"}) {
        auto *g = fWnd->Ribbon()->findChild<TRibbonGroup *>(QLatin1String(group));
        ASSERT_NE(g, nullptr) << group;
        QList<QAction *> actions;
        for (QAction *a : g->Bar()->actions()) {
            // The "More" button sits on the bar as a widget action, so the commands behind it are
            // taken from its menu. A widget action without such a menu adds nothing to the list.
            if (auto *w = qobject_cast<QWidgetAction *>(a)) {
                if (auto *more = qobject_cast<QToolButton *>(w->defaultWidget());
                    more && more->menu())
                    actions << more->menu()->actions();
            } else {
                actions << a;
            }
        }
        for (QAction *a : actions) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                continue;
            // Selected again for every command, as the one before may have moved the selection.
            // The records are cleared and the log lines counted only after this, so nothing the
            // selection causes is credited to the command.
            Select(Files().first());
            fAsked.clear();
            fDialogs.clear();
            fMessages.clear();
            const int lines = int(Log.LogStrings().size());
            tried << a->objectName();
            // Dialogs of their own close as they come up.
            QTimer closer;
            closer.setInterval(20);
            QObject::connect(&closer, &QTimer::timeout, [this] {
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    fDialogs << QString::fromLatin1(d->metaObject()->className());
                    d->done(QDialog::Rejected);
                }
            });
            closer.start();
            a->trigger();
            test::SettleEvents();
            closer.stop();
            // A command is silent only if all four traces are missing: no question, no dialog, no
            // message and no new log line. Names are collected so that one run reports every
            // silent command.
            if (fAsked.isEmpty() && fDialogs.isEmpty() && fMessages.isEmpty() &&
                int(Log.LogStrings().size()) == lines)
                silent << a->objectName();
        }
    }
    EXPECT_TRUE(silent.isEmpty()) << silent.join(u' ').toStdString();
    // The file commands are among those shown.
    for (const char *name : {"NewLocalFileAct", "OpenLocalFileAct", "SaveAct", "SaveAsAct",
                             "NewSQLFileAct", "OpenSQLFileAct", "NewURLFileAct", "OpenURLFileAct",
                             "NewAndroidFileAct", "OpenAndroidFileAct"})
        EXPECT_TRUE(tried.contains(QLatin1String(name)))
            << name << " in " << tried.join(u' ').toStdString();
}

TEST_F(OpenFiles, TheConnectionDialogTakesThePathOfASettingsFile)
{
    // Writes a file into the home and returns its full path; the file is closed on return. EXPECT
    // is used because ASSERT cannot stand in a function that returns a value.
    auto write = [this](const char *Name, const QByteArray &Text) {
        QFile f(Path(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        return Path(Name);
    };
    const QString named = write("team.xml", "<xml><qozconfig><PhraseFile><Data><phrases><file>"
                                            "<sql>12|/srv/team.qozdb</sql></file></phrases></Data>"
                                            "</PhraseFile></qozconfig></xml>");
    const QString without = write("other.xml", "<xml><qozconfig><Other/></qozconfig></xml>");
    const QString broken = write("broken.xml", "<xml><qozconfig>");
    const QString kept = QStringLiteral("12|/keep/this.qozdb");
    // What names no database says so, naming the file, and the dialog keeps its path.
    const struct {
        const char *Name;
        QString Pick;
        bool Taken;
        QString Expected; // the path the dialog shows afterwards
        bool Message;
    } cases[] = {
        {"a file that names a database", named, true, QStringLiteral("12|/srv/team.qozdb"), false},
        {"a file without one", without, false, kept, true},
        {"a file that does not parse", broken, false, kept, true},
        {"a missing file", Path("missing.xml"), false, kept, true},
        {"cancelled", QString(), false, kept, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSQLPathDlg dlg;
        dlg.SetSelectedPath(kept);
        // The expected path passes through a dialog of its own, so whatever the dialog does to a
        // path when it is set and read back applies to both sides of the comparison.
        TSQLPathDlg expected;
        expected.SetSelectedPath(c.Expected);
        fPick = c.Pick;
        fAsked.clear();
        fMessages.clear();
        EXPECT_EQ(fWnd->FileCommands().LoadSQLPathFromConfigFile(dlg), c.Taken);
        // One question in every case, the cancelled one included; a failed read does not ask for
        // another file.
        EXPECT_EQ(fAsked.size(), 1);
        ASSERT_EQ(fMessages.size(), c.Message ? 1 : 0);
        if (c.Message)
            EXPECT_TRUE(fMessages.first().contains(c.Pick)) << fMessages.first().toStdString();
        EXPECT_EQ(dlg.SelectedPath().toStdString(), expected.SelectedPath().toStdString());
    }
    // Trying to read a missing settings file must not create it.
    EXPECT_FALSE(QFileInfo::exists(Path("missing.xml")));
}

TEST_F(OpenFiles, ADatabaseAddedFromAServerIsAnnouncedOnceAfterItsLoadUnlessItIsBlocked)
{
    fPick = Path("shared.qzp");
    Select(Files().first());
    Trigger("NewLocalFileAct");
    TQozFile *added = FileAt(Path("shared.qzp"));
    ASSERT_NE(added, nullptr);
    fWnd->show();
    test::SettleEvents();
    // Counts the log lines that announce a bubble at this file. The log keeps growing, so only
    // differences are compared: the blocked case starts with the line of the case before it and
    // expects 0 more. It reads added, so it must not be called after the file is closed.
    const auto bubbles = [&] {
        return int(Log.LogStrings().filter(QStringLiteral("Help bubble at ") + added->Description()).size());
    };
    struct TCase {
        const char *Name;
        bool Blocked;
        int Bubbles;
    };
    for (const TCase c : {TCase{"open for writing", false, 1}, TCase{"blocked", true, 0}}) {
        SCOPED_TRACE(c.Name);
        added->SetBlockReason(c.Blocked ? brNotReadable : brNone);
        fWnd->FileCommands().SetSQLServerAdded(added);
        const int before = bubbles();
        fWnd->FileEvents().FileEndLoad(added);
        EXPECT_EQ(bubbles() - before, c.Bubbles);
        // The waiting file is cleared in the blocked case too; otherwise a later load, once the
        // block is gone, could still announce it.
        EXPECT_EQ(fWnd->FileCommands().SQLServerAdded(), nullptr);
        // A second load is not announced again.
        fWnd->FileEvents().FileEndLoad(added);
        EXPECT_EQ(bubbles() - before, c.Bubbles);
    }
    added->SetBlockReason(brNone);
    // A file that goes while it waits is forgotten.
    fWnd->FileCommands().SetSQLServerAdded(added);
    Select(added);
    Trigger("DelFileAct");
    ASSERT_EQ(FileAt(Path("shared.qzp")), nullptr);
    EXPECT_EQ(fWnd->FileCommands().SQLServerAdded(), nullptr);
}

TEST_F(OpenFiles, AFileThatNeverReadItsPlaceAsksBeforeItReplacesTheFileThere)
{
    const QByteArray before("not written by this file");
    struct TCase {
        const char *Name, *File;
        int Answer;
        bool Written;
    };
    // The answers run against the first guess: No lets the file be written over the one there, Yes
    // keeps the old one and leads to "Save as".
    for (const TCase c : {TCase{"No: the file is written", "replaced.qzp", IDNO, true},
                          TCase{"Yes: kept, Save as offered", "kept.qzp", IDYES, false}}) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(c.File);
        {
            // The file is put there before the node exists, so the node gets a place whose content
            // it has not read.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        TMainFile &main = Main();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Unread"), QString(), false));
        ASSERT_NE(file, nullptr);
        file->SetLocationPath(path);
        // Gives the node content of its own, so that a file written by it differs from the bytes
        // put there before.
        test::AddItem(file, dtFolder, "Made here");
        fMessages.clear();
        fAsked.clear();
        // In the Yes case "Save as" gets this empty path, which cancels it: the question is asked
        // once and nothing is written anywhere.
        fPick.clear();
        fMessageAnswer = c.Answer;
        file->SaveFile();
        test::SettleEvents();
        ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
        EXPECT_TRUE(fMessages.first().contains(path)) << fMessages.first().toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Any difference from the old bytes counts as written: true is expected after No, false
        // after Yes.
        EXPECT_EQ(f.readAll() != before, c.Written);
        // Yes: the file's node is shown and "Save as" asks for a new name.
        EXPECT_EQ(fAsked.filter(QStringLiteral("save ")).size(), c.Written ? 0 : 1)
            << fAsked.join(u'|').toStdString();
        if (!c.Written)
            EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), file);
    }
    // The window's end may write what is still unsaved.
    fMessageAnswer = IDNO;
}

} // namespace
