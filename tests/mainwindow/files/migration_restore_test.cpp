// "Save migration package" of a new user's window writes the installation
// into a package; handed to a new installation's window (offscreen) with
// "-openmig=" or dropped on it: after the question, the packed settings and phrase database
// replace the fresh ones, the window shows the packed folder, and it is
// there after a restart.
#include "datatools/migration_package.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/migration_wiring.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/stored_items.h"
#include "mainwindow/window_home.h"

#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings_file.h"
#include "foundation/logger.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Each test gets its own home folder and a window in it. Start() can be called again to act as a
// restart on the same folder, while message boxes are answered by the sink and kept in fMessages.
class MigrationRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // Every question is answered with yes. The sink is in place before the first window
        // starts, so messages from the start are caught too.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return int(IDYES);
        });
        Start();
    }
    void TearDown() override
    {
        // The window closes while the sink still answers; the sink refers to this fixture and is
        // removed afterwards.
        fWnd.reset();
        SetMessageSink({});
    }
    void Start()
    {
        // Assigning alone would build the new window while the old one still lived. The reset
        // makes sure the old one has closed its files first.
        fWnd.reset();
        fWnd = fHome.StartWindow(true);
        test::SettleEvents();
    }
    // Gives the first entry of type dtFile, or null. The pointer belongs to the current window, so
    // it has to be fetched again after each Start().
    TQozFile *DefaultFile()
    {
        for (TCustomQozFile *f : fWnd->PhraseFiles()->MainFile().Files())
            if (f->DataType() == dtFile)
                return static_cast<TQozFile *>(f);
        return nullptr;
    }
    // Looks at direct children only and returns the first match. A null folder gives null, so a
    // failed lookup can be passed on.
    static TCustomQozData *Child(TCustomQozFolder *Folder, const QString &Name)
    {
        for (TCustomQozData *c = Folder ? Folder->FirstChild() : nullptr; c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fMessages;
};

TEST_F(MigrationRestore, APackageHandedOverOrDroppedRestoresItsFolderAndKeepsItAfterARestart)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *folder = test::AddStoredFolder(file, QStringLiteral("Moved along"));
    test::AddStoredPhrase(folder, QStringLiteral("Kept"));
    fWnd->SaveSettings(QString(), true);
    const QString data = fWnd->Paths().UserDataFolder;
    // The path is what follows the first '|': for "x|/a/b" indexOf gives 1 and mid(2) gives
    // "/a/b". Without a '|' the index is -1, and mid(0) keeps the whole text.
    const QString db = file->SQLLocation().mid(file->SQLLocation().indexOf(u'|') + 1);
    ASSERT_TRUE(QFileInfo(db).isFile());
    // Both paths are taken while the window exists, because they are needed after it is closed.
    const QString config = SettingsFileToWrite(fWnd->Settings().Context());
    ASSERT_TRUE(QFileInfo(config).isFile()) << config.toStdString();

    // "Save migration package" under the name the save dialog gives.
    const QString package = fHome.Home.filePath(QStringLiteral("move.qozmigration"));
    fWnd->FileCommands().AskFilePath = [&](bool Save, const QString &, const QString &, const QString &) {
        EXPECT_TRUE(Save);
        return package;
    };
    QAction *save = fWnd->NamedAction(QStringLiteral("SaveMigrateAct"));
    ASSERT_TRUE(save->isEnabled());
    // Earlier messages are dropped so that the list can be compared as a whole below.
    fMessages.clear();
    save->trigger();
    test::SettleEvents();
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("The migration package was written.")});
    ASSERT_TRUE(QFileInfo(package).size() > 0);
    fWnd.reset();
    // Handed over by a second start, and dropped on the window.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "-openmig=");
        // A new installation: no settings, a fresh default database.
        fWnd.reset();
        // remove() returns false for a missing file, so the second pass also requires that the
        // first left a database and a settings file at these same paths.
        ASSERT_TRUE(QFile::remove(db));
        ASSERT_TRUE(QFile::remove(config));
        Start();
        // Proves the start is really fresh; a folder left from before would make the restore seem
        // to work.
        ASSERT_EQ(Child(DefaultFile(), QStringLiteral("Moved along")), nullptr);

        fMessages.clear();
        // The log goes on across windows, so only lines from this index on belong to this pass.
        const int logBefore = int(Log.LogStrings().size());
        if (drop)
            fWnd->NewItems().ProcDroppedFiles({package}, DefaultFile(), nullptr);
        else
            fWnd->ProcInstanceCommand(QStringLiteral("-openmig=") + package);
        test::SettleEvents();
        ASSERT_FALSE(fMessages.isEmpty());
        EXPECT_EQ(fMessages.first(), QStringLiteral("Restore the settings and phrase files of this migration package?"));
        EXPECT_TRUE(fMessages.join(u'\n').contains(QStringLiteral("were restored")))
            << fMessages.join(u'\n').toStdString();
        EXPECT_FALSE(Log.LogStrings().mid(logBefore).join(u'\n').contains(QStringLiteral("Dropped file not imported")));
        // Round 0 looks at the window right after the restore, then Start() reopens it for round
        // 1. The Start() after round 1 leaves a window that the next pass closes before it removes
        // the files.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round ? "after a restart" : "restored");
            TCustomQozData *moved = Child(DefaultFile(), QStringLiteral("Moved along"));
            ASSERT_TRUE(moved && moved->AsFolder());
            auto *kept = dynamic_cast<TQozPhrase *>(Child(moved->AsFolder(), QStringLiteral("Kept")));
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->GetPlainText(false), QStringLiteral("Text of Kept"));
            Start();
        }
    }
}

// A package the program cannot read names itself and changes nothing.
TEST_F(MigrationRestore, ADamagedPackageIsNamedAndTheWindowKeepsItsFiles)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    test::AddStoredFolder(file, QStringLiteral("Stays"));
    const QString package = fHome.Home.filePath(QStringLiteral("broken.qozmigration"));
    QFile f(package);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a package");
    f.close();
    fMessages.clear();
    // The sink says yes to any question, so the false result cannot come from a declined one.
    EXPECT_FALSE(AskAndLoadMigrationFile(*fWnd, package));
    EXPECT_TRUE(fMessages.join(u'\n').contains(QStringLiteral("broken.qozmigration")))
        << fMessages.join(u'\n').toStdString();
    EXPECT_NE(Child(DefaultFile(), QStringLiteral("Stays")), nullptr);
}

} // namespace
