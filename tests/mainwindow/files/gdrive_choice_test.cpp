// "Open mobile file" without a cloud-drive folder on a new user's window
// (offscreen): the choice dialog offers the download page, a file named by
// hand, or nothing; each button does what it says.
#include "datatools/gdrive_dialog.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The dialog is never left to a user: a runner stands in for its modal loop, presses one button
// per round, and the two recording hooks show which way the window then went.
TEST(GDriveChoice, EachButtonOfTheChoiceDoesWhatItSays)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    ASSERT_FALSE(QDir(QDir::homePath() + QStringLiteral("/Google Drive")).exists());
    auto wnd = home.StartWindow(true);
    QStringList urls, asked;
    wnd->OpenUrl = [&](const QString &U) { urls << U; };
    // An empty name goes back to the caller, so the title alone proves that the file question was
    // put.
    wnd->FileCommands().AskFilePath = [&](bool, const QString &Title, const QString &, const QString &) {
        asked << Title;
        return QString();
    };
    // The file the hand-named one takes the place of: the default one.
    TCustomQozFile *file = nullptr;
    for (TCustomQozFile *f : wnd->PhraseFiles()->MainFile().Files())
        if (f->DataType() == dtFile)
            file = f;
    ASSERT_NE(file, nullptr);
    wnd->PhraseViews()->DirModel().Flush();
    wnd->PhraseViews()->SelectDataNode(file, true, true, true);
    test::SettleEvents();
    const struct {
        const char *Button;
        bool Page, OpenDialog;
    } cases[] = {{"DownloadBtn", true, false}, {"ManualBtn", false, true}, {"CancelBtn", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Button);
        urls.clear();
        asked.clear();
        QString shown;
        bool defaultManual = false;
        // Any dialog other than the expected one is cancelled, which keeps the round from waiting
        // for input. The texts are read before the click.
        SetModalRunner([&](QDialog &D) {
            auto *dlg = dynamic_cast<TGDriveDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            dlg->show();
            test::SettleEvents();
            shown = dlg->MsgLbl->text();
            defaultManual = dlg->ManualBtn->isDefault();
            dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                             QStringLiteral("/bvx_gdrive_choice.png"));
            // Buttons are looked up by object name, so the table must use the names the dialog
            // sets.
            dlg->findChild<QPushButton *>(QLatin1String(c.Button))->click();
            const int r = dlg->result();
            dlg->hide();
            return r;
        });
        QAction *act = wnd->NamedAction(QStringLiteral("OpenAndroidFileAct"));
        ASSERT_TRUE(act);
        // A disabled QAction ignores trigger(), so it is enabled by hand first.
        act->setEnabled(true);
        act->trigger();
        test::SettleEvents();
        // The runner holds references to this round's locals and has to go before they do.
        SetModalRunner({});
        // The text stays empty if the dialog never came up, so this check covers that as well.
        EXPECT_TRUE(shown.contains(QStringLiteral("Google Drive"))) << shown.toStdString();
        EXPECT_TRUE(defaultManual);
        EXPECT_EQ(!urls.isEmpty(), c.Page) << urls.join(u' ').toStdString();
        EXPECT_EQ(!asked.isEmpty(), c.OpenDialog) << asked.join(u' ').toStdString();
    }
    // The hooks write to lists declared after the window, which would be destroyed before it;
    // closing the window here keeps them valid to its end.
    wnd.reset();
}

} // namespace
