// "Import database" on a new user's window (offscreen) with its default
// phrase database: a phrase database made here is chosen in the open
// dialog and its items appear in the selected folder, stored, with their
// texts, after a restart too; a damaged file is named in a message and
// changes nothing.
#include "datatools/main_data_tools.h"
#include "mainwindow/files/data_tools_wiring.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/stored_items.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "database/any_db_data.h"
#include "database/db_backend.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasedata/services.h"
#include "phrasefiles/phrase_file.h"
#include "phrasefiles/qzp_archive.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The tests drive a real window whose message boxes and file dialog are replaced by lambdas: fPick
// is the path the dialog gives back, and fMessages collects the texts of both message routes. A
// test builds items in the default file, runs the action or call, then looks at the items or the
// written file. Start() ends the window and opens a new one on the same home, which separates what
// was stored from what was only in memory. Item pointers taken before a Start() are dead
// afterwards, so the tests look the items up again by name.
class DatabaseImportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test's body, but TearDown still
        // runs, then with an empty fWnd.
        ASSERT_TRUE(fHome.Prepare());
        // A box is answered at once with IDOK, so no modal loop can hold up the run.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return int(IDOK);
        });
        Start();
    }
    void TearDown() override
    {
        // The window goes while the sink is still set, so a message sent during closing still
        // lands in fMessages. The sink holds a pointer to this fixture and has to be removed
        // before the fixture ends.
        fWnd.reset();
        SetMessageSink({});
    }
    void Start()
    {
        // Emptied first on purpose: a plain assignment would build the new window before
        // destroying the old one, and two windows would then share one home and database.
        fWnd.reset();
        fWnd = fHome.StartWindow(true);
        // Both hooks belong to the window object and are lost with it, so they are set again after
        // each start. fMessages is not cleared here and keeps the texts of earlier starts.
        fWnd->ShowMessage = [this](const QString &Text) { fMessages << Text; };
        // fPick is read when the dialog is asked for, so a test may set it after Start(). The
        // arguments are ignored; opening and saving get the same answer.
        fWnd->FileCommands().AskFilePath = [this](bool, const QString &, const QString &, const QString &) {
            return fPick;
        };
        test::SettleEvents();
    }
    TQozFile *DefaultFile()
    {
        // The cast is unchecked and rests on the data type compared just before it. The first
        // match wins, and a missing file gives null, which callers must test.
        for (TCustomQozFile *f : fWnd->PhraseFiles()->MainFile().Files())
            if (f->DataType() == dtFile)
                return static_cast<TQozFile *>(f);
        return nullptr;
    }
    static TCustomQozData *Child(TCustomQozFolder *Folder, const QString &Name)
    {
        // Looks at direct children only and returns the first of that name. A null folder gives
        // null, so a failed lookup can be passed on without a check of its own.
        for (TCustomQozData *c = Folder ? Folder->FirstChild() : nullptr; c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }
    void Select(TCustomQozData *Item)
    {
        // The action states are computed from the selection and the focused tree, so they are
        // updated last, after the events of selecting have run. Updating earlier could leave the
        // actions in the state of the previous selection.
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        v->SelectDataNode(Item, true, true, true);
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
    }
    // A phrase database of its own: a folder "Letters" with two phrases, the
    // second inserting the first, readable by all users; one id is the target
    // folder's own.
    QString MakeSource(const QString &CollidingID)
    {
        const QString path = fHome.Home.filePath(QStringLiteral("letters.qozdb"));
        TAnyDBData db;
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns a string.
        EXPECT_EQ(db.OpenPhrasesDatabase(path, QStringLiteral("carol"), QString(), false, dtSQLite, true, true, {},
                                         QString(), QString(), QString(), false),
                  0);
        TDBResult r;
        // The root is the one row without a parent. Its id is made by the database, so it is read
        // back here to hang the folder under it.
        db.Database.Execute(QStringLiteral("SELECT id FROM data WHERE pid IS NULL"), {}, &r);
        const QString root = r.Rows.at(0).at(0).toString();
        const QString greeting = QStringLiteral("12345678-1234-1234-1234-123456789ABC");
        // An item is two rows under one id: the common one in data, and one in folders or phrases
        // by its type. Any type but dtFolder is written as a phrase. The column name desc is
        // quoted because it is an SQL keyword.
        const auto add = [&](const QString &Id, const QString &Parent, const QString &Desc, int Type, int Pos,
                             const QString &Plain) {
            db.Database.Execute(QStringLiteral("INSERT INTO data (id, pid, pos, datatype, \"desc\") "
                                               "VALUES (:i, :p, :pos, :t, :d)"),
                                {{QStringLiteral("i"), Id},
                                 {QStringLiteral("p"), Parent},
                                 {QStringLiteral("pos"), Pos},
                                 {QStringLiteral("t"), Type},
                                 {QStringLiteral("d"), Desc}},
                                &r);
            if (Type == dtFolder)
                db.Database.Execute(QStringLiteral("INSERT INTO folders (id) VALUES (:i)"), {{QStringLiteral("i"), Id}},
                                    &r);
            else
                db.Database.Execute(QStringLiteral("INSERT INTO phrases (id, lid, plain) VALUES (:i, 1, :p)"),
                                    {{QStringLiteral("i"), Id}, {QStringLiteral("p"), Plain}}, &r);
        };
        add(CollidingID, root, QStringLiteral("Letters"), dtFolder, 0, {});
        // Readable by all users, as an exported folder is.
        db.Database.Execute(QStringLiteral("INSERT OR IGNORE INTO users (value) VALUES ('*')"), {}, &r);
        // The user's number is looked up by its value instead of being assumed. Without the '*'
        // row from the statement before, the SELECT would find nothing and no right would be
        // written, with no error.
        db.Database.Execute(QStringLiteral("INSERT INTO datausers (id, uid, rights) "
                                           "SELECT :i, uid, 2 FROM users WHERE value = '*'"),
                            {{QStringLiteral("i"), CollidingID}}, &r);
        add(greeting, CollidingID, QStringLiteral("Greeting"), dtPhrase, 0, QStringLiteral("Dear Madam,"));
        // The text names the first phrase by its id, so the import has to keep this reference
        // pointing at the imported phrase.
        add(QStringLiteral("22345678-1234-1234-1234-123456789ABC"), CollidingID, QStringLiteral("Letter"), dtPhrase, 1,
            QStringLiteral("{#insert ") + greeting + QStringLiteral("} thank you."));
        // Closed before the path is handed out, so the import does not meet a database still open
        // here.
        db.Database.Close();
        return path;
    }

    // Declared before fWnd and so destroyed after it: the home outlasts the window that works in
    // it.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QString fPick;
    // Declared after fWnd, so it would die before the window; the reset in TearDown makes sure
    // that the window has gone by then.
    QStringList fMessages;
};

TEST_F(DatabaseImportCommand, TheChosenDatabaseArrivesInTheSelectedFolderStoredAndStaysAfterARestart)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Imports"));
    test::AddStoredPhrase(target, QStringLiteral("Already here"));
    // Kept as text, since the check after the restart still needs it when the target object no
    // longer exists.
    const QString targetID = target->GetIDStrNoReg();
    // The source folder gets the target's own id, which forces a collision during the import.
    fPick = MakeSource(targetID);
    Select(target);
    QAction *act = fWnd->NamedAction(QStringLiteral("ImportSQLAct"));
    ASSERT_TRUE(act->isEnabled());
    EXPECT_FALSE(act->text().isEmpty());
    act->trigger();
    test::SettleEvents();
    // Stops here with the collected texts, so a failed import shows its own message instead of a
    // missing child further down.
    ASSERT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();

    // Run on the live items and again on those read after the restart. A fatal failure inside
    // leaves only this lambda, so the test itself goes on.
    const auto check = [&](TCustomQozFolder *Target) {
        ASSERT_NE(Target, nullptr);
        EXPECT_NE(Child(Target, QStringLiteral("Already here")), nullptr);
        TCustomQozData *letters = Child(Target, QStringLiteral("Letters"));
        ASSERT_TRUE(letters && letters->AsFolder());
        EXPECT_NE(letters->GetIDStrNoReg(), targetID) << "the colliding id was replaced";
        // A cast of null gives null, so a missing item and one of the wrong type are both caught
        // by the assertion below.
        auto *greeting = dynamic_cast<TQozPhrase *>(Child(letters->AsFolder(), QStringLiteral("Greeting")));
        auto *letter = dynamic_cast<TQozPhrase *>(Child(letters->AsFolder(), QStringLiteral("Letter")));
        ASSERT_TRUE(greeting && letter);
        EXPECT_EQ(greeting->GetPlainText(false), QStringLiteral("Dear Madam,"));
        // The expected text is built from the id the greeting has now, so it holds whether the
        // import kept that id or gave a new one.
        EXPECT_EQ(letter->GetPlainText(false),
                  QStringLiteral("{#insert ") + greeting->GetIDStrNoReg() + QStringLiteral("} thank you."));
    };
    check(target);
    // The tree shows the imported folder open with its items.
    fWnd->resize(1100, 700);
    fWnd->show();
    fWnd->PhraseViews()->OpenFolderInTree(Child(target, QStringLiteral("Letters")));
    test::SettleEvents();
    // The picture is for looking at. The result of saving is not checked, so an unwritable folder
    // does not fail the test.
    fWnd->grab().save(QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                          .filePath(QStringLiteral("database_import_tree.png")));
    // Stored: a new start reads the same from the database.
    Start();
    file = DefaultFile();
    ASSERT_TRUE(file);
    // The lookup is tested before AsFolder() is called on it; a missing folder reaches the check
    // as null and fails there.
    check(Child(file, QStringLiteral("Imports")) ? Child(file, QStringLiteral("Imports"))->AsFolder() : nullptr);
}

TEST_F(DatabaseImportCommand, ADamagedFileIsNamedInAMessageAndChangesNothing)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Imports"));
    fPick = fHome.Home.filePath(QStringLiteral("broken.qozdb"));
    {
        QFile f(fPick);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The inner scope ends the file object, which flushes and closes it, so all 5000 bytes are
        // on the disk before the import opens the file.
        f.write(QByteArray(5000, 'z'));
    }
    Select(target);
    fWnd->NamedAction(QStringLiteral("ImportSQLAct"))->trigger();
    test::SettleEvents();
    // Fatal, because first() below needs an entry. Exactly one also means that the failure is not
    // told a second time through the other message route.
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("broken.qozdb"))) << fMessages.first().toStdString();
    // The target was made empty, so any child found here would come from the damaged file.
    EXPECT_EQ(target->FirstChild(), nullptr);
}

} // namespace

namespace
{

// The export command a second program sends: the folder carrying the
// autotext is written to the path, a phrase database unless the path asks
// for an archive, and the written database imports back.
TEST_F(DatabaseImportCommand, TheExportCommandWritesTheFolderOfItsAutotextWhereItSays)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *folder = test::AddStoredFolder(file, QStringLiteral("Team texts"));
    folder->AddDefaultAutotextTriggerWithText(QStringLiteral("teamexp"));
    folder->SaveAllSQL(true);
    test::AddStoredPhrase(folder, QStringLiteral("Signature"));
    const QString out = fHome.Home.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // A command is an autotext, a bar and a path. "teamexp|…/team" has no ending and is written as
    // team.qozdb, while "…/team.qzp" keeps its name. An unknown autotext and an empty one are
    // refused, and Written is then the file that must not appear.
    const struct {
        QString Command, Written;
        bool Accepted;
    } cases[] = {
        {QStringLiteral("teamexp|") + out + QStringLiteral("/team"), out + QStringLiteral("/team.qozdb"), true},
        {QStringLiteral("teamexp|") + out + QStringLiteral("/team.qzp"), out + QStringLiteral("/team.qzp"), true},
        {QStringLiteral("nobody|") + out + QStringLiteral("/none"), out + QStringLiteral("/none.qozdb"), false},
        {QStringLiteral("|") + out + QStringLiteral("/bar"), out + QStringLiteral("/bar.qozdb"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command.toStdString());
        EXPECT_EQ(fWnd->DataTools().ExportCommand(c.Command), c.Accepted);
        // The size of a file that does not exist is 0, so one comparison covers both the written
        // and the refused cases.
        EXPECT_EQ(QFileInfo(c.Written).size() > 0, c.Accepted);
    }
    // The written database reads back into another folder.
    TCustomQozFolder *again = test::AddStoredFolder(file, QStringLiteral("Read back"));
    // Starts as true, so only the import itself can turn it to false.
    bool nothingNew = true;
    fWnd->DataTools().ImportPhraseDatabase(again, out + QStringLiteral("/team.qozdb"), nothingNew, false, 0);
    EXPECT_FALSE(nothingNew) << fWnd->DataTools().LastImportError().toStdString();
    TCustomQozData *copy = Child(again, QStringLiteral("Team texts"));
    ASSERT_TRUE(copy && copy->AsFolder());
    auto *sig = dynamic_cast<TQozPhrase *>(Child(copy->AsFolder(), QStringLiteral("Signature")));
    ASSERT_NE(sig, nullptr);
    // This text is not set in the test; it is the one AddStoredPhrase gives a phrase of that name.
    EXPECT_EQ(sig->GetPlainText(false), QStringLiteral("Text of Signature"));
}

} // namespace

namespace
{

// "Export" of a selected folder under the name the save dialog gives: an
// archive for ".qzp", a phrase database otherwise; after a new start the
// written file reads back into another folder with the same items.
TEST_F(DatabaseImportCommand, ExportWritesTheSelectedFolderWhereTheSaveDialogSaysAndItReadsBack)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *folder = test::AddStoredFolder(file, QStringLiteral("Replies"));
    test::AddStoredPhrase(folder, QStringLiteral("Thanks"));
    test::AddStoredPhrase(folder, QStringLiteral("Later"));
    const struct {
        const char *Picked, *Written;
    } cases[] = {{"replies.qzp", "replies.qzp"}, {"replies-db", "replies-db.qozdb"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Picked);
        // The folder was made in an earlier window, so what is exported here has been read back
        // from the database.
        Start();
        file = DefaultFile();
        ASSERT_TRUE(file);
        folder = Child(file, QStringLiteral("Replies")) ? Child(file, QStringLiteral("Replies"))->AsFolder() : nullptr;
        ASSERT_NE(folder, nullptr);
        fPick = fHome.Home.filePath(QLatin1String(c.Picked));
        Select(folder);
        QAction *act = fWnd->NamedAction(QStringLiteral("ExportActRibbon"));
        ASSERT_TRUE(act->isVisible() && act->isEnabled());
        act->trigger();
        test::SettleEvents();
        const QString written = fHome.Home.filePath(QLatin1String(c.Written));
        ASSERT_TRUE(QFileInfo(written).size() > 0) << fMessages.join(u'\n').toStdString();
        // A second start reads it into another folder.
        Start();
        file = DefaultFile();
        // The name differs for each case, "Back replies.qzp" and "Back replies-db", so a case does
        // not find the copy of the one before.
        TCustomQozFolder *into = test::AddStoredFolder(file, QStringLiteral("Back ") + QLatin1String(c.Picked));
        const QList<TCustomQozData *> placed =
            fWnd->ItemMoves()->ImportArchiveFiles({written}, into, nullptr, nullptr, nullptr);
        ASSERT_FALSE(placed.isEmpty()) << fMessages.join(u'\n').toStdString();
        TCustomQozData *copy = Child(into, QStringLiteral("Replies"));
        ASSERT_TRUE(copy && copy->AsFolder());
        QStringList names;
        for (TCustomQozData *d = copy->AsFolder()->FirstChild(); d; d = d->NextData())
            names << d->Description();
        // Sorted, so the order inside the folder is not tested. Comparing the whole list still
        // catches a lost or doubled phrase.
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Later"), QStringLiteral("Thanks")}));
    }
}

} // namespace

namespace
{

// The comment of an exported phrase file: the reader's minimum version, the
// writer's, a single folder's import flags ("0" for a phrase) and, unless
// the export is clean, the computer's workgroup and name and the user.
TEST_F(DatabaseImportCommand, AnExportedPhraseFileSaysWhoWroteItUnlessTheExportIsClean)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *folder = test::AddStoredFolder(file, QStringLiteral("Notes"));
    TQozPhrase *phrase = test::AddStoredPhrase(folder, QStringLiteral("Memo"));
    // A clean export has three lines fewer, 9 - 3 = 6: the workgroup, the computer's name and the
    // user are left out.
    const struct {
        const char *Name;
        bool Clean;
        int Lines;
    } cases[] = {{"memo.qzp", false, 9}, {"memo-clean.qzp", true, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Flags().CleanExport = c.Clean;
        fPick = fHome.Home.filePath(QLatin1String(c.Name));
        fWnd->PhraseViews()->DirModel().Flush();
        // Select() is not used here, because it marks the folder tree as the last focused one; the
        // phrase has to be the current item of the phrases tree.
        fWnd->PhraseViews()->SelectDataNode(phrase, true, true, false);
        fWnd->PhraseViews()->LastFocusTree = TPhraseViews::ttPhrasesTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
        EXPECT_EQ(ExportCurrentItems(*fWnd), fPick);
        // The flag is shared by the whole program and must not reach later tests. The check before
        // it is not fatal, so this line runs even when the export failed.
        Flags().CleanExport = false;
        QFile f(fPick);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const TQzpContents read = ReadQzpArchive(f.readAll(), QzpArchivePassword(), true, true);
        ASSERT_EQ(read.Comment.size(), c.Lines) << read.Comment.join(u'|').toStdString();
        EXPECT_EQ(read.Comment.mid(2, 4), (QStringList{"0", "0", "0", "0"}));
        // The user is the last of the nine lines, index 8; a clean comment ends at index 5 and has
        // no such entry to read.
        if (!c.Clean)
            EXPECT_EQ(read.Comment.at(8), fWnd->PhraseFiles()->MainFile().GetUserName());
    }
}

} // namespace
