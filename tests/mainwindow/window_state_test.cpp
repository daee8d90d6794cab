// Minimising and cancelling with modified phrase files.
#include "mainwindow/main_window.h"
#include "window_home.h"

#include "mainwindow/phrase_files_wiring.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class WindowState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        // A first start's default file is a database, which writes as it
        // goes; these edits need a file that is saved as a whole.
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        fFile = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Edited"), QString(), false));
        ASSERT_NE(fFile, nullptr);
        fFile->SetLocationPath(fHome.Home.filePath(QStringLiteral("edited.qzp")));
        fFile->LoadFile(false);
        fWnd->show();
    }
    void TearDown() override
    {
        SetModalRunner({});
        DlgFlags[30] = true;
        fWnd.reset();
        Log.SetActive(false);
    }
    // An edit that marks the file modified.
    void Modify()
    {
        fFile->InsertNew(fFile->LastChild(), dtPhrase, QStringLiteral("new"), QString(), false);
        fFile->SetModified(true);
        ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    }
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_F(WindowState, MinimisingSavesModifiedFilesAndHides)
{
    Modify();
    fWnd->showMinimized();
    for (int i = 0; i < 10 && fWnd->isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(fWnd->isVisible());
    EXPECT_FALSE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Saved all files in")));
}

TEST_F(WindowState, CancelWithChangesAsksAndNoLeavesEverything)
{
    Modify();
    int asked = 0;
    SetModalRunner([&asked](QDialog &) {
        ++asked;
        return int(mrNo);
    });
    EXPECT_FALSE(fWnd->CancelActExecute());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fWnd->isVisible());
    EXPECT_TRUE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    EXPECT_FALSE(fWnd->ForwardedActions().contains(QStringLiteral("CancelChanges")));
    SetModalRunner([](QDialog &) { return int(mrYes); });
    EXPECT_TRUE(fWnd->CancelActExecute());
    EXPECT_FALSE(fWnd->isVisible());
    EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("CancelChanges")));
}
