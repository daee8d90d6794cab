// Commands that used to do nothing, on the real main window of a new user
// (offscreen): About, the ribbon's Empty trash and Color, New macro, Show in
// pop-up menus, Show as floating toolbar, the special files' Delete and
// "Delete unused variables"; and the commands whose work is not built are
// hidden wherever the window would show them.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/window_home.h"

#include "dialogs/small_dialogs.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "mainwindow/dialogs/security_dialog.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/ribbon/unbuilt_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTextBrowser>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

using namespace bvx;

namespace
{

// Gives each test a home folder and main window of its own, with message boxes answered by code.
// The usual course is Add to create items, Select to focus one as a user would, then Act to fetch
// a command and trigger it. A test that expects a dialog sets its own modal runner first, since a
// dialog is handed to that runner.
class DeadCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home must be ready before the window starts, because the window is started from it.
        // A failed ASSERT in SetUp makes the test body be skipped.
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow(true);
        fWnd->resize(1280, 800);
        fWnd->show();
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        // Answering Yes lets commands that ask for confirmation go through, and the texts are kept
        // for tests that look at them.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return IDYES;
        });
    }
    void TearDown() override
    {
        // The runner and the sink are global and hold references into the test, so both are
        // cleared while those objects still exist and before the window closes.
        SetModalRunner({});
        SetMessageSink({});
        fWnd.reset();
        Log.SetActive(false);
    }
    TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
    {
        // The item is saved as well as added, so commands meet it as an existing item and not as
        // one still to be written.
        TCustomQozData *d = test::AddItem(Parent, Kind, Name);
        d->SaveAllSQL(true);
        return d;
    }
    // The item focused as a user clicks it: in the folder tree, or in the phrase list.
    void Select(TCustomQozData *Item, bool InList)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        // Waiting events and the model's queued changes are worked off first, so that a newly
        // added item already has its row when it is looked up. SelectDataNode answers with a
        // negative number if it finds none.
        test::SettleEvents();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(Item, true, true, !InList), 0);
        test::SettleEvents();
        QTreeView *tree = InList ? v->PhrasesTree() : v->DirTree();
        tree->setFocus();
        // This is set by hand next to setFocus, because commands ask it which tree the user was in
        // last.
        v->LastFocusTree = InList ? TPhraseViews::ttPhrasesTree : TPhraseViews::ttDirTree;
        test::SettleEvents();
        // Commands are enabled and shown according to the selection. Without this refresh a test
        // could read the states of the item selected before.
        fWnd->ActionStates().UpdateMenuStatesFocused();
        ASSERT_EQ(v->GetCurrentData(), Item);
    }
    QAction *Act(const char *Name) { return fWnd->NamedAction(QLatin1String(Name)); }

    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the window uses files in this home.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    // Borrowed from the window's phrase files, so it is not valid once fWnd is reset.
    TQozFile *fFile = nullptr;
    QStringList fMessages;
};

} // namespace

TEST_F(DeadCommands, AboutShowsTheProgramItsLibrariesAndWhereTheReadmeAndLogsAre)
{
    // A README beside the program, the logs in the home's state folder.
    QFile readme(fHome.Home.filePath(QStringLiteral("program/README.md")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    // The old value is kept because the environment belongs to the whole test process and later
    // tests read it too.
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(fHome.Home.filePath(QStringLiteral("state"))));
    QString name, version, libraries, links;
    QStringList opened;
    // OpenLink hands out a reference to the handler itself. Swapping it records the address
    // instead of starting a program on the desktop.
    auto savedOpen = TAbout::OpenLink();
    TAbout::OpenLink() = [&](const QString &Url) { opened << Url; };
    // The runner stands in for the dialog's own event loop, and its return value is the dialog's
    // result. The texts are copied out here and checked after the command has returned.
    SetModalRunner([&](QDialog &D) {
        auto *about = qobject_cast<TAbout *>(&D);
        if (!about)
            return int(mrCancel);
        name = about->NameLabel->text();
        version = about->VersionLabel->text();
        libraries = about->LibrariesView->toPlainText();
        links = about->LinksLabel->text();
        // The log folder's link goes to the desktop's file manager.
        const int at = links.indexOf(QLatin1String("href=\"")) + 6;
        // The 6 is the length of href=" so the address starts right after the quote and runs to
        // the next one. Emitting the signal does what a click on the link would.
        emit about->LinksLabel->linkActivated(links.mid(at, links.indexOf(u'"', at) - at));
        about->adjustSize();
        about->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                           QStringLiteral("/about_box.png"));
        return int(mrOk);
    });
    QAction *about = Act("AboutAct");
    ASSERT_TRUE(about->isVisible() && about->isEnabled());
    about->trigger();
    // Put back before the checks below, since an ASSERT that fails there leaves the test at once.
    TAbout::OpenLink() = savedOpen;
    qputenv("XDG_STATE_HOME", state);
    EXPECT_TRUE(name.contains(QApplication::applicationDisplayName())) << name.toStdString();
    EXPECT_TRUE(version.startsWith(QLatin1String("Version "))) << version.toStdString();
    for (const char *l : {"Qt", "LGPL-3.0", "SQLCipher", "OpenSSL", "Apache-2.0", "Hunspell"})
        EXPECT_TRUE(libraries.contains(QLatin1String(l))) << l;
    // Both calls report the library loaded at run time, so the box must name that one and not the
    // version of the headers it was built with.
    EXPECT_TRUE(libraries.contains(QString::fromLatin1(sqlite3_libversion())));
    EXPECT_TRUE(libraries.contains(QString::fromLatin1(qVersion())));
    EXPECT_TRUE(links.contains(QUrl::fromLocalFile(readme.fileName()).toString()))
        << links.toStdString();
    EXPECT_TRUE(links.contains(fHome.Home.filePath(QStringLiteral("state/Brevantix"))))
        << links.toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(QLatin1String("file://")))
        << opened.first().toStdString();
    // A second "About" shows the same box again.
    name.clear();
    // The name was cleared first, so finding it filled again proves that the box came up a second
    // time.
    SetModalRunner([&](QDialog &D) {
        if (auto *a = qobject_cast<TAbout *>(&D))
            name = a->NameLabel->text();
        return int(mrOk);
    });
    about->trigger();
    EXPECT_FALSE(name.isEmpty());
}

TEST_F(DeadCommands, TheRibbonsEmptyTrashEmptiesTheTrashLikeItsMenu)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Letters");
    TCustomQozData *old = Add(folder, dtPhrase, "Old note");
    ASSERT_TRUE(old->MoveToTrash(old->IsSQL()));
    TCustomQozFolder *trash = fFile->GetTrashFolder();
    // The trash must hold something now, otherwise finding it empty at the end would prove
    // nothing.
    ASSERT_TRUE(trash && trash->FirstChild());
    Select(trash, false);
    QAction *empty = Act("EmptyTrash2Act");
    // The group belongs to the selected trash folder, which is why Select comes before this check.
    ASSERT_TRUE(fWnd->Ribbon()->GroupShown(QStringLiteral("TrashBar")));
    ASSERT_TRUE(empty->isVisible() && empty->isEnabled());
    empty->trigger();
    test::SettleEvents();
    EXPECT_EQ(trash->FirstChild(), nullptr);
}

TEST_F(DeadCommands, ColorIsTheGalleryOfTheTreeMenu)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Letters");
    TCustomQozData *phrase = Add(folder, dtPhrase, "Greeting");
    Select(phrase, true);
    QAction *color = Act("ColorAct");
    // The ribbon and the tree menu share one menu object, so a colour added to it appears in both.
    ASSERT_EQ(color->menu(), fWnd->TreeMenus()->ColorMenu());
    QAction *red = color->menu()->findChild<QAction *>(QStringLiteral("ColorFF0000"));
    ASSERT_TRUE(red);
    red->trigger();
    // The digits in the action's name are the value stored: ColorFF0000 gives 0xFF0000, with red
    // in the high byte. A swapped byte order would give 0x0000FF.
    EXPECT_EQ(phrase->Color(), 0xFF0000u);
}

TEST_F(DeadCommands, NewMacroMakesAPhraseThatOpensWithTheMacroChoice)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Letters");
    Select(folder, false);
    QString asked;
    // The macro choice is cancelled, yet the phrase must remain: the count below still rises by
    // one. The window title is noted just for this dialog, so a different one opening would leave
    // asked empty.
    SetModalRunner([&](QDialog &D) {
        if (qobject_cast<TMacroInsertDialog *>(&D))
            asked = D.windowTitle();
        return int(mrCancel);
    });
    const int before = folder->AsFolder()->Count();
    QAction *macro = Act("NewMacroAct");
    ASSERT_TRUE(macro->isEnabled());
    macro->trigger();
    test::SettleEvents();
    EXPECT_EQ(folder->AsFolder()->Count(), before + 1);
    EXPECT_FALSE(asked.isEmpty());
}

TEST_F(DeadCommands, ShowInPopupAndFloatingToolbarSwitchTheFolder)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Letters");
    TCustomQozData *phrase = Add(folder, dtPhrase, "Greeting");
    Select(folder, false);
    TCustomQozFolder *f = folder->AsFolder();
    // The starting state is read and not assumed. The first trigger must turn it round, with the
    // check mark following, and the second must bring it back.
    const bool shown = f->ShowInPopup();
    ASSERT_TRUE(Act("ShowInPopupAct")->isEnabled());
    Act("ShowInPopupAct")->trigger();
    EXPECT_NE(f->ShowInPopup(), shown);
    EXPECT_EQ(Act("ShowInPopupAct")->isChecked(), f->ShowInPopup());
    Act("ShowInPopupAct")->trigger();
    EXPECT_EQ(f->ShowInPopup(), shown);
    // A phrase stands for its folder.
    Select(phrase, true);
    // The phrase is selected now, but the checks look at f, the folder that holds it.
    ASSERT_TRUE(Act("FloatDataAct")->isEnabled());
    Act("FloatDataAct")->trigger();
    test::SettleEvents();
    EXPECT_TRUE(f->ToolbarVisible());
    Act("FloatDataAct")->trigger();
    test::SettleEvents();
    EXPECT_FALSE(f->ToolbarVisible());
}

TEST_F(DeadCommands, ASpecialFilesItemIsDeletedFromItsMenu)
{
    TExtendedFile *history = fWnd->PhraseFiles()->MainFile().EnsureClipboardCache();
    ASSERT_TRUE(history);
    TCustomQozData *item = test::AddItem(history, dtPhrase, "copied text");
    ASSERT_TRUE(item);
    // The file itself: no Delete.
    Select(history, false);
    // The file and its items share this popup, as the pointer comparison further down shows, so
    // Delete3 has to change its visibility with the selection.
    QMenu *menu = fWnd->TreeMenus()->CurrentPopup();
    ASSERT_EQ(menu->objectName(), QStringLiteral("ExFilePopup"));
    EXPECT_FALSE(Act("Delete3")->isVisible());
    // DelAct is the general delete command and has no entry in this menu; Delete3 does its work
    // here.
    EXPECT_FALSE(menu->actions().contains(Act("DelAct")));
    // Its item: Delete takes it.
    Select(item, true);
    ASSERT_EQ(fWnd->TreeMenus()->CurrentPopup(), menu);
    ASSERT_TRUE(menu->actions().contains(Act("Delete3")));
    ASSERT_TRUE(Act("Delete3")->isVisible() && Act("Delete3")->isEnabled());
    const int before = history->Count();
    Act("Delete3")->trigger();
    test::SettleEvents();
    EXPECT_EQ(history->Count(), before - 1);
}

TEST_F(DeadCommands, DeleteUnusedVariablesAnswersAlsoWithoutVariables)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Letters");
    Select(folder, false);
    ASSERT_EQ(fFile->VariableCount(), 0);
    int asked = 0;
    // The comma counts the question and then answers No, so nothing would be deleted even if
    // something were found.
    fWnd->AskUser = [&](const QString &) { return ++asked, false; };
    fMessages.clear();
    Act("DelUnusedVarsAct")->trigger();
    // Exactly one reaction is wanted, either a question or a message. A sum of 0 would mean the
    // command did nothing visible, and 2 that it both asked and reported.
    EXPECT_EQ(asked + fMessages.size(), 1);
}

TEST_F(DeadCommands, CommandsNotBuiltAreShownNowhere)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Letters");
    TCustomQozData *phrase = Add(folder, dtPhrase, "Greeting");
    // The cast gives the list one element type, as the braces can't mix TQozFile with its base
    // class. Each selection refreshes the states anew, which is when a hidden command could come
    // back.
    for (TCustomQozData *item : {folder, phrase, static_cast<TCustomQozData *>(fFile)}) {
        Select(item, item == phrase);
        // Opening the tray menu brings its commands up to date too, so the loop sees them as they
        // would be shown.
        fWnd->Tray().TrayRightPopupPopup();
        for (QAction *a : fWnd->ActionList())
            if (IsUnbuiltCommand(a->objectName()))
                EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
        // The import and export group shows only its built commands.
        EXPECT_TRUE(fWnd->Ribbon()->GroupShown(QStringLiteral("ImportExportBar")));
        EXPECT_TRUE(Act("ImportSQLAct")->isVisible());
        EXPECT_TRUE(Act("ExportActRibbon")->isVisible());
    }
    // A group left without a command hides with them, and shows again with one.
    for (const char *name : {"ImportSQLAct", "ExportActRibbon", "HTMLExpAct", "ExportXMLAct", "ExportAndroidXMLAct",
                             "ExportWordAct", "ExportTextFileAct", "ExportEmailAct",
                             "PrintAct", "PrintSelAct", "ImportWordAct", "ImportWordTextAct", "ImportAHKAct",
                             "ImportDirAct", "CSVAct", "ExcelExportAct", "ImportAct", "BreevyImportAct",
                             "TexterImpAct", "ImportInstAct", "ImportShortHandAct", "ImportShortKeysAct",
                             "ImportFileAct", "ExcelImportAct"})
        Act(name)->setVisible(false);
    // The group's state is worked out from the commands visible at the time of the call, so it is
    // called again after one of them is shown.
    HideEmptyRibbonGroups(*fWnd->Ribbon());
    EXPECT_FALSE(fWnd->Ribbon()->GroupShown(QStringLiteral("ImportExportBar")));
    Act("ImportSQLAct")->setVisible(true);
    HideEmptyRibbonGroups(*fWnd->Ribbon());
    EXPECT_TRUE(fWnd->Ribbon()->GroupShown(QStringLiteral("ImportExportBar")));
    // Samples from both sides of the list: these four count as not built, those in the next loop
    // must not, or they would vanish from the window.
    for (const char *name : {"OpenFTPFileAct", "OpenTE5FileAct", "ImpWizAct", "OfflineAct"})
        EXPECT_TRUE(IsUnbuiltCommand(QLatin1String(name))) << name;
    for (const char *name :
         {"NewPhraseAct", "SaveAct", "OpenLocalFileAct", "ManageLevelsAct", "UpAct", "DownAct",
          "SettingsMenu", "SyncLogAct", "SyncUsersAct", "ImportAHKAct", "ImportDirAct", "CSVAct",
          "ExcelExportAct", "ImportAct", "BreevyImportAct", "ImportShortKeysAct", "ImportFileAct", "ExcelImportAct",
          "ExtendedFunctionsItem", "TextAddAct", "TemplateFolderAct"})
        EXPECT_FALSE(IsUnbuiltCommand(QLatin1String(name))) << name;
    // Showing one again (a state refresh would) leaves it hidden.
    Act("ImpWizAct")->setVisible(true);
    EXPECT_FALSE(Act("ImpWizAct")->isVisible());
}

TEST_F(DeadCommands, MoreOfTheSharingMenuSetsWhoMayReadAndWriteInTheDialog)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Letters");
    // The sub-folder is there so that the dialog has something to offer the check box for, and to
    // receive the permissions in the end.
    Add(folder, dtFolder, "Drafts");
    Select(folder, false);
    QMenu *sharing =
        fWnd->TreeMenus()->TreePopup()->findChild<QMenu *>(QStringLiteral("SharingPopup"));
    ASSERT_TRUE(sharing);
    QAction *more = Act("PrivateMoreAct");
    ASSERT_TRUE(sharing->actions().contains(more));
    ASSERT_TRUE(more->isEnabled());
    // A folder without restriction: one row, everyone may change; the
    // sub-folders are offered. Alice gets to change it, Bob to read it.
    int rows = -1;
    bool subfolders = false;
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TSecurityDialog *>(&D);
        if (!dlg)
            return int(mrCancel);
        rows = int(dlg->Sections().size());
        // isHidden tells whether the box itself was hidden. isVisible would be false for it in any
        // case, since this runner doesn't show the dialog.
        subfolders = !dlg->SubFoldersCheck->isHidden();
        TPermSection *first = dlg->Sections().front();
        EXPECT_TRUE(first->AllWrite());
        // The second value is the right: 1 lets the user change the folder, 0 lets him read it.
        // Alice therefore ends up in WriteUsers and Bob in ReadUsers.
        first->SetSectionData(TPermSection::pkUser, 1, QStringLiteral("alice"));
        dlg->AddSection()->SetSectionData(TPermSection::pkUser, 0, QStringLiteral("bob"));
        // A row without a name counts for nothing.
        dlg->AddSection();
        // Ticking this carries the rights down, which is checked below on Drafts, the folder's one
        // child.
        dlg->SubFoldersCheck->setChecked(true);
        dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                         QStringLiteral("/security_dialog.png"));
        return int(mrOk);
    });
    more->trigger();
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(subfolders);
    TQozPermissions *p = folder->AsFolder()->Permissions();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->WriteUsers(), QStringLiteral("alice"));
    EXPECT_EQ(p->ReadUsers(), QStringLiteral("bob"));
    TCustomQozFolder *drafts = folder->AsFolder()->FirstChild()->AsFolder();
    ASSERT_TRUE(drafts && drafts->Permissions());
    EXPECT_EQ(drafts->Permissions()->WriteUsers(), QStringLiteral("alice"));
    // Shown again: the rows of the stored lists.
    QStringList shown;
    SetModalRunner([&](QDialog &D) {
        if (auto *dlg = qobject_cast<TSecurityDialog *>(&D))
            for (TPermSection *r : dlg->Sections()) {
                // GetSectionData fills all three by reference: the kind of row, the right and the
                // name.
                int t = 0, rw = 0;
                QString v;
                r->GetSectionData(t, rw, v);
                shown << QStringLiteral("%1 %2 %3").arg(t).arg(rw).arg(v);
            }
        // Cancel leaves the stored rights as they are, as this second showing is just for reading.
        return int(mrCancel);
    });
    more->trigger();
    // Rows are rebuilt from the stored lists with readers first, so Bob precedes Alice although
    // she was entered first. In "2 0 bob" the 2 is the kind for a user and the 0 the right to
    // read.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("2 0 bob"), QStringLiteral("2 1 alice")}));
}
