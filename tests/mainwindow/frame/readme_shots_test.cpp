// The README's pictures: the main window of a new user with a few phrases,
// and the phrase menu the pop-up key opens. Written into BVX_README_SHOTS
// when it is set (docs/ of the source tree), else into the temporary folder.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/window_home.h"

#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/qt_popup_menu.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QString ShotsFolder()
{
    const QString folder = qEnvironmentVariable("BVX_README_SHOTS", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

// A picture that shows something: more than a handful of colours.
bool ShowsSomething(const QImage &Image)
{
    if (Image.isNull() || Image.width() < 100 || Image.height() < 50)
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < Image.height(); y += 7)
        for (int x = 0; x < Image.width(); x += 7)
            colours.insert(Image.pixel(x, y));
    return colours.size() > 8;
}

TQozPhrase *AddPhrase(TCustomQozFolder *In, const char *Description, const char *Text)
{
    auto *p = static_cast<TQozPhrase *>(
        In->InsertNew(In->LastChild(), dtPhrase, QString::fromUtf8(Description), QString(), false));
    p->SetData(QString::fromUtf8(Text), {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SaveAllSQL(true);
    return p;
}

} // namespace

TEST(ReadmeShots, TheMainWindowAndThePhraseMenu)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    // The texts a user reads: the language data beside the program.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"),
                            home.Home.path() + QStringLiteral("/program/qozlang.dat")));
    std::unique_ptr<TqozMWnd4> w = home.StartWindow(true);
    TQozFile *file = w->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file);
    auto *letters = test::AddItem(file, dtFolder, "Letters")->AsFolder();
    letters->SaveAllSQL(true);
    TQozPhrase *greeting = AddPhrase(
        letters, "Greeting", "Dear {#input -prompt=\"Name\"},\n\nthank you for your letter.");
    AddPhrase(letters, "Farewell", "Kind regards\nAlex Moreau");
    AddPhrase(letters, "Signature", "Alex Moreau\nSupport team");
    auto *dates = test::AddItem(file, dtFolder, "Dates and times")->AsFolder();
    dates->SaveAllSQL(true);
    AddPhrase(dates, "Today", "{#datetime -format=\"dd.MM.yyyy\"}");
    AddPhrase(dates, "Now", "{#datetime -format=\"hh:mm\"}");
    w->resize(1280, 800);
    w->show();
    test::SettleEvents();
    TPhraseViews *v = w->PhraseViews();
    v->DirModel().Flush();
    ASSERT_GE(v->SelectDataNode(greeting, true, true, false), 0);
    v->DirTree()->expandAll();
    test::SettleEvents();
    const QImage window = w->grab().toImage();
    EXPECT_TRUE(ShowsSomething(window));
    EXPECT_TRUE(window.save(ShotsFolder() + QStringLiteral("/main-window.png")));

    // The phrase menu as the pop-up key opens it: every file's first level.
    std::vector<TCustomQozData *> first;
    w->PhraseFiles()->MainFile().GetPopupFirstLevel(first);
    w->Tray().ShowTrayPopup(200, 150, QList<TCustomQozData *>(first.begin(), first.end()));
    test::SettleEvents();
    auto *menu = dynamic_cast<TQtPopupMenu *>(w->PopupCommands().TrayPopup());
    ASSERT_TRUE(menu && menu->Window());
    ASSERT_TRUE(menu->IsVisible());
    const QImage popup = menu->Window()->grab().toImage();
    EXPECT_TRUE(ShowsSomething(popup));
    EXPECT_TRUE(popup.save(ShotsFolder() + QStringLiteral("/popup.png")));
    menu->HideMenu(hrUserClose);
    Log.SetActive(false);
}
