// The main file's floating toolbars, desktop document and menu levels, with
// real phrase files and a real desktop document in a temporary data folder.

#include "file_fixture.h"

#include "foundation/xml_config_file.h"
#include "phrasedata/menu_items_toolbars.h"
#include "foundation/web_texts.h"

#include <QDir>

#include <gtest/gtest.h>

namespace bvx {
namespace {

using test::FileFixture;

// Gives each test a file with the location notes.qzp and one folder, "Bar", that holds a single
// phrase. The main file, the trees and the log come from FileFixture. The constructor ends by
// naming an active application, so a test can create toolbars at once.
struct DesktopFixture : FileFixture {
    QString path = Path(QStringLiteral("notes.qzp"));
    QString desktopPath;
    TQozFile *file = nullptr;
    TCustomQozFolder *folder = nullptr;
    DesktopFixture()
    {
        QDir().mkpath(FileServices().DataFolder);
        desktopPath = FileServices().DataFolder + QStringLiteral("qozdesktop.xml");
        file = NewFile();
        // The location has to be set before a toolbar is written, because the file's node in the
        // desktop document is named after the MD5 of this path.
        file->SetLocationPath(path);
        folder = static_cast<TCustomQozFolder *>(
            file->InsertNew(nullptr, dtFolder, QStringLiteral("Bar"), QString(), false));
        AddPhrase(folder, QStringLiteral("One"), QStringLiteral("one"));
        ShowForAnApplication();
    }
    // Nodes are offered only once the active application is known.
    void ShowForAnApplication()
    {
        main->UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
    }
    QString Node() const
    {
        // The expected path is put together here from the path and the folder's ID, so the disk
        // checks do not lean on the folder's own DesktopConfigPath.
        return QStringLiteral("desktop/file_%1/folder_%2").arg(MD5HexUtf8(path)).arg(folder->ID());
    }
    // Desktop document as written on disk.
    TXMLConfigFile OnDisk() const { return TXMLConfigFile(desktopPath, "UTF-8", "<xml/>"); }
    // A fresh main file that opens the saved phrase file again.
    TQozFile *Reopen()
    {
        // The new main file replaces the old one, so file and folder still point at objects of the
        // old one. After this call a test works with the returned file and with what
        // main->Toolbars() gives.
        main = std::make_unique<TMainFile>(&dirTree, &phraseTree, QStringLiteral("anna"),
                                           QString(), QStringLiteral("corp"));
        main->AfterConstruction();
        // The log handler belongs to the replaced object's events and has to be connected again,
        // or later log checks would see nothing new.
        main->Events.OnLog = [this](const QString &m, int) { log << m; };
        auto *f = NewFile(QString());
        f->SetLocationPath(path);
        // The bracket covers both the load and the naming of the application. Toolbars found while
        // loading wait for EndUpdate, and by then the application that decides what they show is
        // known.
        main->BeginUpdate();
        f->LoadFile(false);
        ShowForAnApplication();
        main->EndUpdate();
        return f;
    }
};

TEST(MainFileDesktop, ToolbarPlaceIsWrittenAndReadBackWithTheFile)
{
    DesktopFixture fx;
    fx.folder->CreateToolbar(10, 20, 300);
    ASSERT_NE(fx.folder->Toolbar(), nullptr);
    EXPECT_EQ(fx.main->Toolbars(), std::vector<TCustomQozFolder *>{fx.folder});
    EXPECT_TRUE(fx.log.contains(QStringLiteral("AddToolbar: Bar")));
    {
        TXMLConfigFile disk = fx.OnDisk();
        EXPECT_EQ(disk.SelectXPath(fx.Node() + "/x"), "10");
        EXPECT_EQ(disk.SelectXPath(fx.Node() + "/y"), "20");
        EXPECT_EQ(disk.SelectXPath(fx.Node() + "/w"), "300");
        // A visible toolbar is stored as -1, which reads back as true after the reopening below.
        EXPECT_EQ(disk.SelectXPath(fx.Node() + "/visible"), "-1");
    }
    // The phrase file itself has to be saved too: the reopened folder finds its node through its
    // ID, and that ID comes from the saved file.
    ASSERT_TRUE(fx.file->SaveFile());
    // The ID is copied now because Reopen replaces the main file that the folder belongs to.
    const int id = fx.folder->ID();

    TQozFile *again = fx.Reopen();
    ASSERT_EQ(fx.main->Toolbars().size(), 1u);
    TCustomQozFolder *bar = fx.main->Toolbars().front();
    EXPECT_EQ(bar->ParentFile(), again);
    EXPECT_EQ(bar->ID(), id);
    EXPECT_TRUE(bar->ToolbarVisible());
    EXPECT_EQ(bar->toolX, 10);
    EXPECT_EQ(bar->toolW, 300);
    ASSERT_NE(bar->Toolbar(), nullptr) << "built at the end of the load's update bracket";
    EXPECT_FALSE(bar->needUpdate);
    EXPECT_TRUE(bar->Toolbar()->IsVisible());

    // Closing the last toolbar removes its node and then the whole desktop element.
    bar->CloseToolbar();
    bar->WriteDesktopConfig();
    EXPECT_TRUE(fx.main->Toolbars().empty());
    EXPECT_TRUE(fx.log.contains(QStringLiteral("DeleteToolbar: Bar")));
    EXPECT_FALSE(fx.OnDisk().PathExists(QStringLiteral("desktop")));
}

TEST(MainFileDesktop, AMissingOrBrokenDocumentStartsEmpty)
{
    for (const char *content : {"", "<xml><desk"}) {
        SCOPED_TRACE(content);
        DesktopFixture fx;
        // The empty case writes nothing, so the document is missing. The other case leaves XML
        // that breaks off inside a tag.
        if (*content)
            FileFixture::WriteAll(fx.desktopPath, content);
        TXMLConfigFile *cfg = fx.main->DesktopConfig();
        ASSERT_NE(cfg, nullptr);
        EXPECT_EQ(cfg, fx.main->DesktopConfig()) << "one document per main file";
        EXPECT_EQ(cfg->FileName(), fx.desktopPath);
        EXPECT_TRUE(cfg->PathExists(QStringLiteral("desktop")));
        EXPECT_FALSE(fx.folder->LoadToolbarSettings());
        // With no settings to load, the width stays at its default of 400.
        EXPECT_EQ(fx.folder->toolW, 400);
    }
}

TEST(MainFileDesktop, TheFileNodeIsNamedAfterTheFileLocation)
{
    DesktopFixture fx;
    EXPECT_EQ(fx.file->CurrentLocation(), fx.path);
    EXPECT_EQ(fx.folder->DesktopConfigPath(),
              QStringLiteral("desktop/file_%1/folder_%2").arg(MD5HexUtf8(fx.path)).arg(fx.folder->ID()));
}

TEST(MainFileToolbars, HidingAndShowingSwitchEveryToolbar)
{
    DesktopFixture fx;
    // The second folder lies inside the first, so the switch is tried on a parent and its child
    // together.
    auto *second = static_cast<TCustomQozFolder *>(
        fx.file->InsertNew(fx.folder, dtFolder, QStringLiteral("Second"), QString(), false));
    FileFixture::AddPhrase(second, QStringLiteral("Two"), QStringLiteral("two"));
    // The constructor named the application before this folder and its phrase existed, so it is
    // named again for them.
    fx.ShowForAnApplication();
    fx.folder->CreateToolbar(0, 0, 0);
    second->CreateToolbar(0, 0, 0);
    EXPECT_TRUE(fx.main->ToolbarsVisible());

    fx.main->HideFloatingPopups();
    EXPECT_FALSE(fx.main->ToolbarsVisible());
    for (TCustomQozFolder *f : {fx.folder, second}) {
        ASSERT_NE(f->Toolbar(), nullptr);
        EXPECT_FALSE(f->Toolbar()->IsVisible());
        EXPECT_TRUE(f->ToolbarVisible()) << "hidden, not closed";
    }
    EXPECT_EQ(fx.main->Toolbars().size(), 2u);

    fx.main->ShowFloatingPopups();
    EXPECT_TRUE(fx.main->ToolbarsVisible());
    for (TCustomQozFolder *f : {fx.folder, second}) {
        ASSERT_NE(f->Toolbar(), nullptr);
        EXPECT_TRUE(f->Toolbar()->IsVisible());
    }
    EXPECT_TRUE(fx.log.contains(QStringLiteral("HideFloatingPopups")));
    EXPECT_TRUE(fx.log.contains(QStringLiteral("ShowFloatingPopups")));
}

TEST(MainFileToolbars, WaitingToolbarsAreRebuiltAtTheEndOfTheOutermostUpdate)
{
    DesktopFixture fx;
    fx.folder->CreateToolbar(0, 0, 0);
    // Marks the toolbar as waiting by hand, without changing a phrase.
    fx.folder->needUpdate = true;
    fx.main->BeginUpdate();
    fx.main->BeginUpdate();
    // Two brackets are open. This end takes the depth from 2 to 1, so the toolbar has to go on
    // waiting.
    fx.main->EndUpdate();
    EXPECT_TRUE(fx.folder->needUpdate);
    // Emptied so that the UpdateToolbars line checked below can only come from the outermost end.
    fx.log.clear();
    fx.main->EndUpdate();
    EXPECT_FALSE(fx.folder->needUpdate);
    EXPECT_TRUE(fx.log.contains(QStringLiteral("UpdateToolbars")));
    ASSERT_NE(fx.folder->Toolbar(), nullptr);
    EXPECT_EQ(fx.folder->Toolbar()->Items().ChildCount(), 1);
}

TEST(MainFileMenus, LevelsOfOpenFilesBecomeLevelButtons)
{
    DesktopFixture fx;
    TQozFile *other = fx.NewFile(QStringLiteral("Other"));
    fx.main->RegisterLevel(std::make_unique<TQozLevel>("English", "EN", 2, 0, fx.file));
    fx.main->RegisterLevel(std::make_unique<TQozLevel>("German", "DE", 3, 0, fx.file));
    // Level ID 2 is already used by "English" in the first file. A level is therefore known by its
    // file and its ID together, and the three entries stay separate.
    fx.main->RegisterLevel(std::make_unique<TQozLevel>("French", "FR", 2, 0, other));
    const std::vector<TMenuLevel> levels = fx.main->MenuLevels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].File, fx.file);
    EXPECT_EQ(levels[0].LID, 2);
    EXPECT_EQ(levels[0].Abbr, "EN");
    EXPECT_EQ(levels[0].Description, "English");
    EXPECT_EQ(levels[2].File, other);

    TCustomQozData *phrase = fx.folder->FirstChild();
    std::unique_ptr<TExCustomMenuItem> item = phrase->GenMenuItem(false);
    ASSERT_NE(item, nullptr);
    QStringList buttons;
    for (const TExExtraButton &b : item->ExtraButtons)
        buttons << b.Text;
    EXPECT_EQ(buttons, (QStringList{"EN", "DE"})) << "only the phrase's own file";

    // Two of the three levels belong to this file, so the French one of the other file is left.
    fx.main->UnRegisterFileLevels(fx.file);
    EXPECT_EQ(fx.main->MenuLevels().size(), 1u);
}

} // namespace
} // namespace bvx
