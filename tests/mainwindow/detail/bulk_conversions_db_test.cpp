// "Remove formatting" of a folder of a phrase database, on a SQLCipher file
// and the MariaDB and Firebird servers of the test run: the two statements
// clear the folder's direct phrases, or its whole subtree when asked, count
// only the phrases that held formatting, and the phrases read their rows again.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/window_home.h"

#include "phrasedata_sql/db_fixture.h"

#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Runs the remove-formatting command on a phrase file whose rows lie in a real database, once for
// each driver. SetUp prepares the database, installs callbacks that answer the dialogs, and
// connects a file of the window to that database. Add writes phrases as rows; the test then
// selects their folder in the tree, runs the command and asks the phrase objects what they hold.
// The dialog callback reads fTick when the question comes up, so the test sets it just before the
// command to choose between the direct phrases and the subtree.
class RemoveFormattingOnServers : public ::testing::TestWithParam<TDriverType>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // Without a server for the driver SetUp ends here and the test body does not run. TearDown
        // still runs, and then resets an empty fWnd.
        auto s = ServerFor(GetParam(), fHome.Home.path());
        if (!s)
            GTEST_SKIP() << "no test server";
        fServer = *s;
        if (GetParam() != dtSQLite)
            ASSERT_TRUE(CreateClientDatabase(GetParam(), fServer, fError)) << fError.toStdString();
        // The box is set from fTick at the moment the dialog opens, not when the callback is
        // installed. Dialogs without a check box are simply answered with Yes.
        SetModalRunner([this](QDialog &D) {
            if (auto *box = qobject_cast<TCheckBoxDlg *>(&D); box && box->CheckBox)
                box->CheckBox->setChecked(fTick);
            return int(mrYes);
        });
        SetMessageSink([](QWidget *, const QString &, const QString &, int) { return IDYES; });
        fWnd = fHome.StartWindow();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        fFile = static_cast<TQozFile *>(main.InsertNew(
            main.LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        // The location is a driver prefix, a bar and the path. SQLite has a fixed prefix; for the
        // others it is 0 followed by the number of the driver type.
        const QString prefix =
            GetParam() == dtSQLite ? QStringLiteral("12|") : QStringLiteral("0%1|").arg(GetParam());
        fFile->SetLocation(prefix + fServer.path, ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected()) << fFile->LastDBError().toStdString();
    }
    void TearDown() override
    {
        // The window goes first, while the callbacks that may still be called on closing are in
        // place. They capture this, so they must not outlive the fixture.
        fWnd.reset();
        SetModalRunner({});
        SetMessageSink({});
    }
    TQozPhrase *Add(TCustomQozFolder *Folder, const char *Name, bool Formatted)
    {
        auto *p = static_cast<TQozPhrase *>(
            Folder->InsertNew(Folder->LastChild(), dtPhrase, QLatin1String(Name), QString(), false));
        // Stays empty for a plain phrase, which is then stored with view mode 0 and no RTF.
        QByteArray rtf;
        if (Formatted) {
            RichDocument doc;
            doc.InsertText(QStringLiteral("Formatted ") + QLatin1String(Name));
            rtf = WriteRTF(doc);
        }
        p->SetData(QStringLiteral("Formatted ") + QLatin1String(Name), rtf, false, false, {}, {},
                   nullptr, nullptr, {});
        p->SetViewMode(Formatted ? 1 : 0);
        // The command works with SQL statements on rows, so the phrase has to be in the database
        // before it runs.
        p->SaveAllSQL(true);
        return p;
    }

    TWindowHome fHome;
    TServer fServer;
    QString fError;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    bool fTick = false;
};

// The folder holds one formatted and one plain phrase, its subfolder one formatted phrase. Without
// the tick only "rich" changes and the result is 1; with it "deep" changes too and the result is
// 2. "plain" never counts, because it had no formatting to lose.
TEST_P(RemoveFormattingOnServers, TheFolderOrItsSubtreeLosesItsFormattingAndOnlyChangedPhrasesCount)
{
    // Both rounds build a new folder, so the second does not depend on what the first one cleared.
    for (const bool subtree : {false, true}) {
        SCOPED_TRACE(subtree ? "subtree" : "direct phrases");
        auto *folder = fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"),
                                        QString(), false)
                           ->AsFolder();
        folder->SaveAllSQL(true);
        TQozPhrase *rich = Add(folder, "rich", true);
        TQozPhrase *plain = Add(folder, "plain", false);
        auto *sub = folder->InsertNew(folder->LastChild(), dtFolder, QStringLiteral("Deeper"),
                                      QString(), false)
                        ->AsFolder();
        sub->SaveAllSQL(true);
        TQozPhrase *deep = Add(sub, "deep", true);
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        // The command is called directly, without a click, so the selection and the tree focused
        // last are set by hand.
        v->SelectDataNode(folder, true, true, true);
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
        fTick = subtree;
        EXPECT_EQ(fWnd->ItemCommands().RemFormatActExecute(), subtree ? 2 : 1);
        EXPECT_EQ(rich->ViewMode(), 0);
        EXPECT_TRUE(rich->RichText().isEmpty());
        EXPECT_EQ(rich->GetPlainText(false), QStringLiteral("Formatted rich"));
        EXPECT_EQ(plain->ViewMode(), 0);
        EXPECT_EQ(deep->ViewMode(), subtree ? 0 : 1);
        EXPECT_EQ(deep->RichText().isEmpty(), subtree);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RemoveFormattingOnServers,
                         ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

} // namespace
