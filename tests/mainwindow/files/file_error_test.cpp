// A phrase file that cannot be read tells the real main window (offscreen),
// which offers the newest backup of a damaged local file and reports the
// failures of other kinds.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/window_home.h"

#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The tests damage a phrase file on the disk, let the window hear of it, and compare the boxes
// shown with the state the file is left in. The message sink records each box as a TShownBox and
// answers it with fAnswer, so the answer has to be set before Damage(), which reads the file again
// and runs the events. Failures of other storage kinds, and late ones, are told by calling the
// window's handler directly.
struct TShownBox {
    QString Text, Caption;
    int Flags = 0;
};

class FileErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        ASSERT_TRUE(fWnd->PhraseFiles());
        // Set after the window has started, so boxes of the start are not counted. fAnswer is read
        // when a box appears, not when the sink is made.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &Caption, int Flags) {
            fBoxes.push_back({Text, Caption, Flags});
            return fAnswer;
        });
    }
    void TearDown() override
    {
        // Removed before the window ends, so closing it adds no boxes. All steps can be repeated,
        // as one test calls TearDown itself and the framework calls it once more.
        SetMessageSink({});
        fWnd.reset();
        Log.SetActive(false);
    }
    static void Settle() { test::SettleEvents(); }

    // A local file with one phrase, saved twice: the first state is its backup.
    TQozFile *SavedFileWithBackup()
    {
        TQozFile *file = fHome.AddFile(*fWnd, QStringLiteral("Team"), QStringLiteral("team.qzp"));
        if (!file)
            return nullptr;
        // The first save has nothing older to keep and makes no backup. The second one, with
        // "dear" and "bye", leaves the state with "dear" alone as the backup.
        test::AddItem(file, dtPhrase, "dear");
        if (!file->SaveFile())
            return nullptr;
        test::AddItem(file, dtPhrase, "bye");
        if (!file->SaveFile())
            return nullptr;
        return file;
    }
    static QStringList Names(TQozFile *File)
    {
        QStringList out;
        // The trash folder is the file's own and not an item of the test, so it is left out of the
        // comparison.
        for (TCustomQozData *c = File->FirstChild(); c; c = c->NextData())
            if (!c->IsTrashFolder())
                out << c->Description();
        return out;
    }
    // The file on the disk overwritten by text that is no phrase file, read again.
    void Damage(TQozFile *File)
    {
        QFile f(File->LocalLocation());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<phrases><phrase desc=\"cut off");
        // Closed before the file is read again, otherwise the text could still be in the buffer
        // and not on the disk.
        f.close();
        File->Refresh(false);
        Settle();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    std::vector<TShownBox> fBoxes;
    int fAnswer = IDYES;
};

} // namespace

TEST_F(FileErrors, ADamagedLocalFileIsRestoredFromItsNewestBackupOrReadAgainByTheAnswer)
{
    struct Case {
        const char *name;
        int answer;
        QStringList items; // the file's items afterwards
        bool blocked;      // still blocked for changes
        int boxes;         // the question, and the notice after a restore
    };
    // The file held "dear" and "bye" when it was damaged. Yes brings back the backup, so "bye" is
    // lost and the file can be changed again; No leaves it empty and blocked.
    const Case cases[] = {
        {"Yes restores the state before the last save", IDYES, {QStringLiteral("dear")}, false, 2},
        {"No reads the damaged file again and asks no more", IDNO, {}, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework prepares a fixture once for a test, so each case renews the window by
        // hand. The boxes are cleared while no sink is set, and the answer is set after SetUp,
        // which does not reset it.
        TearDown();
        fBoxes.clear();
        SetUp();
        fAnswer = c.answer;
        TQozFile *file = SavedFileWithBackup();
        ASSERT_TRUE(file);
        ASSERT_FALSE(file->ListBackups().isEmpty());
        Damage(file);
        // Fatal, since the boxes are read by index below.
        ASSERT_EQ(int(fBoxes.size()), c.boxes);
        EXPECT_TRUE(fBoxes[0].Text.contains(QStringLiteral("Restore its newest backup")))
            << fBoxes[0].Text.toStdString();
        // The low four bits of the flags hold the buttons and the next four the icon, so the mask
        // compares the buttons whatever icon is shown.
        EXPECT_EQ(fBoxes[0].Flags & 0x0F, int(MB_YESNO));
        if (c.boxes > 1) {
            EXPECT_TRUE(fBoxes[1].Text.contains(QStringLiteral("restored from its newest backup")))
                << fBoxes[1].Text.toStdString();
        }
        EXPECT_EQ(Names(file), c.items);
        EXPECT_EQ(file->GetBlockWrite(), c.blocked);
    }
}

TEST_F(FileErrors, WithoutABackupOrForOtherKindsOnlyTheFailureIsShown)
{
    TQozFile *file = fHome.AddFile(*fWnd, QStringLiteral("Team"), QStringLiteral("team.qzp"));
    ASSERT_TRUE(file);
    test::AddItem(file, dtPhrase, "dear");
    ASSERT_TRUE(file->SaveFile());
    // Shows that a single save leaves no backup, the condition this test rests on.
    ASSERT_TRUE(file->ListBackups().isEmpty());
    Damage(file);
    ASSERT_EQ(fBoxes.size(), 1u);
    EXPECT_TRUE(fBoxes[0].Text.contains(QStringLiteral("no backup")))
        << fBoxes[0].Text.toStdString();
    EXPECT_EQ(fBoxes[0].Flags & 0x0F, int(MB_OK));
    EXPECT_TRUE(file->GetBlockWrite());

    // The same failure told for other storage kinds: an error box with the
    // file's error text; a network file is blocked for writing.
    struct Case {
        const char *name;
        int kind;
        const char *text;
    };
    // The file stays a local one; the kind handed to the handler alone decides which text is
    // expected.
    const Case kinds[] = {
        {"network file", ftNetwork, "blocked for changes"},
        {"web file", ftURL, "blocked for changes"},
        {"database file", ftSQL, "database file could not be loaded"},
    };
    for (const Case &c : kinds) {
        SCOPED_TRACE(c.name);
        fBoxes.clear();
        // The damage and the case before may have left a reason. Cleared here, the value compared
        // at the end comes from this call.
        file->SetBlockReason(brNone);
        fWnd->FileCommands().WMFileError(uintptr_t(c.kind), qintptr(file));
        ASSERT_EQ(fBoxes.size(), 1u);
        // The error text is still the one from the damaged read above, as the file is not read
        // again in between.
        EXPECT_TRUE(fBoxes[0].Text.startsWith(file->LastXMLError()))
            << fBoxes[0].Text.toStdString();
        EXPECT_TRUE(fBoxes[0].Text.contains(QLatin1String(c.text))) << fBoxes[0].Text.toStdString();
        EXPECT_EQ(fBoxes[0].Flags & 0xF0, int(MB_ICONERROR));
        EXPECT_EQ(file->BlockReason(), c.kind == ftNetwork ? int(brXMLError) : int(brNone));
    }
}

TEST_F(FileErrors, AMessageAboutAFileThatIsGoneShowsNothing)
{
    TQozFile *file = fHome.AddFile(*fWnd, QStringLiteral("Team"), QStringLiteral("team.qzp"));
    ASSERT_TRUE(file);
    test::AddItem(file, dtPhrase, "dear");
    ASSERT_TRUE(file->SaveFile());
    // With No the file is not restored, so it is still the failed one when it is unloaded.
    fAnswer = IDNO;
    Damage(file);
    ASSERT_EQ(fBoxes.size(), 1u);
    // The failed file unloaded: a late message for it, or for no file, asks nothing.
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    // The address is taken as a number while the file exists. Afterwards it may only be compared,
    // because the object behind it has been deleted.
    const qintptr gone = qintptr(file);
    main.DeleteChild(file);
    Settle();
    EXPECT_EQ(TQozFile::LastFailedFile(), nullptr);
    // Drops the question from the damage, so an empty list speaks for the two calls below alone.
    fBoxes.clear();
    fWnd->FileCommands().WMFileError(ftLocal, gone);
    fWnd->FileCommands().WMFileError(ftLocal, 0);
    EXPECT_TRUE(fBoxes.empty());
}

// The backup list of a local file shows who saved each backup and how many
// items it holds, read from the backup's archive comment.
TEST_F(FileErrors, TheBackupListShowsTheEditorAndTheItemCountOfEachBackup)
{
    TQozFile *file = SavedFileWithBackup();
    ASSERT_TRUE(file);
    const QStringList backups = file->ListBackups();
    ASSERT_FALSE(backups.isEmpty());
    QStringList row, headers, comment;
    QList<bool> hidden;
    // The dialog exists only while this runs, so its cells are copied out. Without a list or a row
    // it cancels early, and the empty headers then fail the count below.
    SetModalRunner([&](QDialog &D) {
        auto *list = D.findChild<QTreeWidget *>(QStringLiteral("BackupList"));
        if (!list || list->topLevelItemCount() == 0)
            return int(mrCancel);
        for (int c = 0; c < list->columnCount(); ++c) {
            headers << list->headerItem()->text(c);
            hidden << list->isColumnHidden(c);
            row << list->topLevelItem(0)->text(c);
        }
        // The row carries the path of its backup, so the expected values come from the very
        // archive it describes.
        comment = ReadArchiveComment(list->topLevelItem(0)->data(0, Qt::UserRole).toString());
        return int(mrCancel);
    });
    // The runner cancels, so nothing is restored and the result is false.
    EXPECT_FALSE(fWnd->FileCommands().RestoreFileBackup(file, false));
    // The runner refers to local variables and must be gone before they are.
    SetModalRunner({});
    ASSERT_EQ(headers.size(), 4);
    EXPECT_EQ(headers.mid(0, 3), QStringList({QStringLiteral("Timestamp"), QStringLiteral("Editor"),
                                              QStringLiteral("Items")}));
    EXPECT_EQ(hidden.mid(0, 3), QList<bool>({false, false, false}));
    // Guards the reads at index 8 and 9 below.
    ASSERT_GE(comment.size(), 11);
    EXPECT_FALSE(row.value(1).isEmpty());
    EXPECT_EQ(row.value(1), comment.at(8));
    EXPECT_EQ(row.value(2), comment.at(9));
    // The file itself holds two phrases by now, so 1 shows that the count is that of the backup.
    EXPECT_EQ(row.value(2), QStringLiteral("1")) << "the state with the one phrase";
}
