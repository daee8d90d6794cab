// The window's looks and views as a user meets them: the light and dark
// looks, the pop-up column colours and the account badge, one or two
// trees, the sort menu and the search result list, on the real window
// offscreen over a phrase file.
#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/theme.h"
#include "ui/dpi_icons.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/window_looks.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/trees/sort_commands.h"
#include "mainwindow/frame/theme.h"
#include "ui/dpi_icons.h"
#include "mainwindow/trees/tree_models.h"
#include "mainwindow/trees/tree_sort.h"
#include "mainwindow/window_home.h"
#include "mainwindow/window_looks_fixture.h"

#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "expansion/trigger_autotext_row.h"
#include "popupmenu/find_box.h"
#include "popupmenu/phrase_search.h"
#include "ui/search_edit.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>

#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &S, std::ostream *Os) { *Os << '"' << S.toStdString() << '"'; }
QT_END_NAMESPACE

namespace
{

QString Shots()
{
    return qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
}

// The share of an image's pixels darker than a grey of 80.
double DarkShare(const QImage &Image)
{
    qint64 dark = 0, all = 0;
    for (int y = 0; y < Image.height(); y += 3)
        for (int x = 0; x < Image.width(); x += 3, ++all)
            dark += qGray(Image.pixel(x, y)) < 80;
    return all ? double(dark) / double(all) : 0;
}

// The mean grey of an icon's opaque pixels.
int IconGrey(const QIcon &Icon)
{
    const QImage img = Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0, n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 200)
                sum += qGray(img.pixel(x, y)), ++n;
    return n ? int(sum / n) : -1;
}


} // namespace

TEST(WindowLooks, EachLookHasItsColoursNamesAndEditColours)
{
    const QPalette system = QApplication::style()->standardPalette();
    const TSkin light = SkinFor(true, system), dark = SkinFor(false, system);
    EXPECT_EQ(light.GoodColorStr, QStringLiteral("green"));
    EXPECT_EQ(light.BadColorStr, QStringLiteral("red"));
    EXPECT_EQ(light.BackCtrlColor, FromQColor(system.color(QPalette::Base)));
    EXPECT_EQ(light.TextCtrlColor, FromQColor(system.color(QPalette::Text)));
    EXPECT_EQ(light.RibbonScheme, QStringLiteral("Colorful"));
    EXPECT_EQ(dark.GoodColorStr, QStringLiteral("#C0DCC0"));
    EXPECT_EQ(dark.BadColorStr, QStringLiteral("purple"));
    EXPECT_EQ(dark.BackCtrlColor, 0x1F1F1Fu);
    EXPECT_EQ(dark.TextCtrlColor, 0xFFFFFFu);
    EXPECT_EQ(dark.SearchLabelColor, 0x303132u);
    EXPECT_EQ(dark.RibbonScheme, QStringLiteral("Black"));
    // The shared colours of both looks (0x00BBGGRR).
    struct Case {
        int Entry;
        TColor Light, Dark;
    } cases[] = {{1, 0xD3D9F6, 0x161F7A}, {5, 0x663300, 0xC0C0C0}, {9, 0x80EEFF, 0x80EEFF},
                 {11, 0xF8F0E6, 0x4A3114}, {12, 0xD9D9D9, 0x3D3D3D}};
    for (const Case &c : cases) {
        SetThemeColors(true);
        EXPECT_EQ(ThemeColor(c.Entry), c.Light) << c.Entry;
        SetThemeColors(false);
        EXPECT_EQ(ThemeColor(c.Entry), c.Dark) << c.Entry;
    }
    EXPECT_EQ(ThemeColor(0), 0u);
    EXPECT_EQ(ThemeColor(13), 0u);
    SetThemeColors(true);
}

TEST(WindowLooks, PopupColumnsWithoutColourTakeTheNearestColouredOne)
{
    constexpr TColor N = kNoPopupColor, menu = 0xFF000004;
    struct Case {
        std::array<TColor, 4> Colors;
        int Column;
        TColor Expected;
    } cases[] = {
        {{1, 2, 3, 4}, 2, 3},         // coloured: its own
        {{1, N, N, 4}, 1, 4},         // upward first
        {{1, N, N, N}, 2, 1},         // then downward
        {{N, N, 7, N}, 3, 7},         // downward from the last
        {{N, N, N, N}, 0, menu},      // none: the menu colour
    };
    for (const Case &c : cases)
        EXPECT_EQ(NearestPopupColor(c.Colors, c.Column, menu), c.Expected) << c.Column;
    // A caret pop-up showing only the description (0) and the quick keys (1):
    // columns 2 and 3 take the quick-key colours.
    std::array<TPopupColorSet, 4> sets;
    for (int i = 0; i < 4; ++i)
        sets[size_t(i)] = {TColor(0x10 + i), TColor(0x20 + i), TColor(0x100 + i), TColor(0x200 + i)};
    const TPopupColumnColors c = CaretPopupColors(sets, 0, 255, 255, 1, menu, 0xFF00001D);
    EXPECT_EQ(c.Background, (std::array<TColor, 4>{0x100, 0x103, 0x103, 0x103}));
    EXPECT_EQ(c.Highlight, (std::array<TColor, 4>{0x200, 0x203, 0x203, 0x203}));
    EXPECT_EQ(c.Text[1], 0x13u);
}

TEST(WindowLooks, TheAccountButtonShowsTheUserOrAnInitialsBadge)
{
    const auto text = [](int Id) { return QStringLiteral("T%1 %s").arg(Id); };
    TAccountState out;
    TAccountButtonLook look = AccountButtonLook(out, 96, QImage(), text);
    EXPECT_EQ(look.Caption, QStringLiteral("T4360 %s"));
    EXPECT_EQ(look.Hint, look.Caption);
    // Signed in without a photo or names: a round badge and text 4362.
    TAccountState in;
    in.Authorized = true;
    in.Initials = QStringLiteral("JD");
    look = AccountButtonLook(in, 96, QImage(), text);
    EXPECT_TRUE(look.Badge);
    EXPECT_EQ(look.Caption, QStringLiteral("T4362 %s"));
    EXPECT_EQ(look.Hint, look.Caption);
    const QImage badge = InitialsBadge(QStringLiteral("JD"), 96).convertToFormat(QImage::Format_ARGB32);
    badge.save(Shots() + QStringLiteral("/brevantix_account_badge.png"));
    ASSERT_EQ(badge.size(), QSize(96, 96));
    // The disc in 0xDEB887 (RGB), transparent corners, white letters inside.
    const QColor disc = QColor::fromRgb(badge.pixel(48, 4));
    EXPECT_EQ(disc, QColor(0xDE, 0xB8, 0x87));
    EXPECT_EQ(qAlpha(badge.pixel(1, 1)), 0);
    int white = 0;
    for (int y = 30; y < 66; ++y)
        for (int x = 20; x < 76; ++x)
            white += QColor::fromRgb(badge.pixel(x, y)) == QColor(Qt::white);
    EXPECT_GT(white, 30);
    // With a name: the name and the hint formatted with it; a broken photo gives the badge.
    in.UserName = QStringLiteral("jdoe");
    in.Photo = QByteArray("not a picture");
    look = AccountButtonLook(in, 192, QImage(), text);
    EXPECT_EQ(look.Caption, QStringLiteral("jdoe"));
    EXPECT_EQ(look.Hint, QStringLiteral("T4363 jdoe"));
    EXPECT_TRUE(look.Badge);
    EXPECT_EQ(look.Glyph.size(), QSize(48, 48));
}

TEST(WindowLooks, SortCommandsSetTheirPartAndKeepTheRest)
{
    const TFolderSorting byTextLength{12, 1, true};
    struct Case {
        const char *Command;
        TFolderSorting Expected;
    } cases[] = {
        {"SortPosItem", {-1, 1, false}},
        {"SortDescItem", {0, 0, true}},
        {"SortDescLengthItem", {0, 1, true}},
        {"SortTextItem", {12, 0, true}},
        {"SortCreatedItem", {3, 0, true}},
        {"SortModItem", {4, 0, true}},
        {"SortLastUsedItem", {5, 0, true}},
        {"SortUsedCountItem", {6, 0, true}},
        {"SortAscItem", {12, 1, false}},
        {"SortDescendingItem", {12, 1, true}},
        {"SomethingElse", {12, 1, true}},
    };
    for (const Case &c : cases) {
        const TFolderSorting s = SortingFor(QLatin1String(c.Command), byTextLength);
        EXPECT_EQ(s.Field, c.Expected.Field) << c.Command;
        EXPECT_EQ(s.Mode, c.Expected.Mode) << c.Command;
        EXPECT_EQ(s.Descending, c.Expected.Descending) << c.Command;
    }
    // A folder's remembered list sort: column in the low byte, mode in the high one.
    TPhraseSortState state;
    int folder = 0;
    auto *key = reinterpret_cast<TCustomQozData *>(&folder);
    state.PhraseSortOpts.insert(key, 0x0203);
    ASSERT_TRUE(state.UpdateSortOpts(key));
    EXPECT_EQ(state.SortColumn, 3);
    EXPECT_EQ(state.CurSortMode, 2);
    EXPECT_TRUE(state.Descending());
    state.PhraseSortOpts.insert(key, 0x0005);
    ASSERT_TRUE(state.UpdateSortOpts(key));
    EXPECT_EQ(state.SortColumn, 5);
    EXPECT_FALSE(state.Descending());
}

using test::WindowLooksOnScreen;

TEST_F(WindowLooksOnScreen, DarkAndBackToLight)
{
    TPhraseViews &v = *fWnd->PhraseViews();
    const int lightIcon = IconGrey(Act("NewPhraseAct")->icon());
    ASSERT_GE(lightIcon, 0) << "the ribbon's new-phrase button has no picture";
    const QImage historyLight = Act("HistoryAct")->icon().pixmap(16, 16).toImage();
    fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("AppsLight"), false);
    test::SettleEvents();
    EXPECT_FALSE(fWnd->Looks().AppsLight);
    EXPECT_EQ(fWnd->Looks().GoodColorStr, QStringLiteral("#C0DCC0"));
    EXPECT_EQ(fWnd->Looks().BadColorStr, QStringLiteral("purple"));
    EXPECT_EQ(fWnd->Looks().TextCtrlColor, 0xFFFFFFu);
    EXPECT_TRUE(DarkAppTheme);
    EXPECT_EQ(LinkColor, 0xC0C0C0u);
    EXPECT_EQ(v.DirTree()->palette().color(QPalette::Active, QPalette::Highlight), ToQColor(0x4A3114));
    EXPECT_EQ(v.DirTree()->palette().color(QPalette::Inactive, QPalette::Highlight), ToQColor(0x3D3D3D));
    // The ribbon's pictures turn light; the tree pictures keep their colours.
    EXPECT_GT(IconGrey(Act("NewPhraseAct")->icon()), lightIcon + 60);
    EXPECT_EQ(Act("HistoryAct")->icon().pixmap(16, 16).toImage(), historyLight);
    EXPECT_EQ(fWnd->Ribbon()->property("ColorScheme").toString(), QStringLiteral("Black"));
    const QImage dark = fWnd->grab().toImage();
    dark.save(Shots() + QStringLiteral("/brevantix_dark_window.png"));
    EXPECT_GT(DarkShare(dark), 0.5);
    // Back to light: the colour names and the system colours return.
    fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("AppsLight"), true);
    test::SettleEvents();
    EXPECT_EQ(fWnd->Looks().GoodColorStr, QStringLiteral("green"));
    EXPECT_EQ(fWnd->Looks().BadColorStr, QStringLiteral("red"));
    EXPECT_EQ(fWnd->Looks().BackCtrlColor, FromQColor(QApplication::style()->standardPalette().color(QPalette::Base)));
    EXPECT_FALSE(DarkAppTheme);
    EXPECT_EQ(IconGrey(Act("NewPhraseAct")->icon()), lightIcon);
    EXPECT_LT(DarkShare(fWnd->grab().toImage()), 0.3);
    // The desktop's scheme is followed while the theme follows the desktop, not after.
    fWnd->Looks().DoThemeChanged(false, false);
    EXPECT_FALSE(fWnd->Looks().AppsLight);
    fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("AutoThemeChange"), false);
    fWnd->Looks().DoThemeChanged(true, true);
    EXPECT_FALSE(fWnd->Looks().AppsLight);
    fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("AppsLight"), true);
}

TEST_F(WindowLooksOnScreen, TheAccountButtonAndTheCaretPopupColours)
{
    ASSERT_NE(fWnd->Looks().AzureAccountBtn, nullptr);
    EXPECT_FALSE(fWnd->Looks().AzureAccountBtn->text().isEmpty());
    fWnd->Looks().AccountState = [] {
        TAccountState s;
        s.Authorized = true;
        s.DisplayName = QStringLiteral("Jane <b>Doe</b>");
        s.Initials = QStringLiteral("JD");
        return s;
    };
    fWnd->Looks().UpdateAzureButton();
    EXPECT_EQ(fWnd->Looks().AzureAccountBtn->text(), QStringLiteral("Jane <b>Doe</b>"));
    EXPECT_FALSE(fWnd->Looks().AzureAccountBtn->icon().isNull());
    // Autotext and hotkey columns hidden: they show the nearest coloured column's colour.
    auto &cols = MenuColumns();
    const MenuColumnLayout saved = cols;
    cols.description = 0, cols.autotext = 255, cols.hotkey = 255, cols.number = 1;
    fWnd->Settings().SetValue(QStringLiteral("Popup"), QStringLiteral("PopupHotBackgroundColor"), 0x00FF00);
    fWnd->Looks().UpdatePopupColors();
    for (int column : {2, 3}) {
        EXPECT_EQ(fWnd->PopupCommands().CursorPopup()->GetBackgroundColor(column), 0x00FF00u) << column;
        EXPECT_EQ(fWnd->Looks().NearestPopupBackground(column), 0x00FF00u) << column;
    }
    EXPECT_EQ(fWnd->Looks().NormalColor, fWnd->PopupCommands().CursorPopup()->GetBackgroundColor(0));
    cols = saved;
}

TEST_F(WindowLooksOnScreen, OneTreeShowsTheItemsAndTheViewComesBackAtTheNextStart)
{
    TPhraseViews &v = *fWnd->PhraseViews();
    ASSERT_EQ(fWnd->TreeCommands().SplitViewMode(), 1);
    EXPECT_TRUE(Act("TwoTreesAct")->isChecked());
    Select(fPhrases[0]);
    ASSERT_EQ(v.LastSelected, fPhrases[0]);
    // "1 Tree": the phrase list goes, the folder tree shows the phrase, still selected.
    Act("OneTreeAct")->trigger();
    test::SettleEvents();
    EXPECT_EQ(fWnd->TreeCommands().SplitViewMode(), 0);
    EXPECT_TRUE(v.PhrasesTree()->isHidden());
    EXPECT_TRUE(Act("OneTreeAct")->isChecked());
    EXPECT_FALSE(Act("TwoTreesAct")->isChecked());
    EXPECT_FALSE(Act("ListSubfoldersToggleAct")->isEnabled());
    const QModelIndex row = v.DirModel().IndexOfNode(fPhrases[0]);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(v.DirTree()->currentIndex(), row);
    EXPECT_EQ(v.LastSelected, fPhrases[0]);
    // A click on another phrase in the folder tree shows it.
    const QModelIndex bye = v.DirModel().IndexOfNode(fPhrases[1]);
    ASSERT_TRUE(bye.isValid());
    QTest::mouseClick(v.DirTree()->viewport(), Qt::LeftButton, {}, v.DirTree()->visualRect(bye).center());
    QTest::qWait(300);
    test::SettleEvents();
    EXPECT_EQ(v.LastSelected, fPhrases[1]);
    fWnd->grab().save(Shots() + QStringLiteral("/brevantix_one_tree.png"));
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("UI"), QStringLiteral("TreeViewMode")), 0);
    // The panel keeps its minimum in one-tree view.
    QSplitter *s = v.Splitter();
    s->setSizes({40, 0, s->width() - 40});
    emit s->splitterMoved(40, 1);
    EXPECT_GE(v.DirTree()->width(), 180);
    // The next start shows one tree again.
    fWnd->SaveSettings(QString(), true);
    fWnd.reset();
    fWnd = fHome.StartWindow();
    fWnd->show();
    test::SettleEvents();
    EXPECT_EQ(fWnd->TreeCommands().SplitViewMode(), 0);
    EXPECT_TRUE(fWnd->PhraseViews()->PhrasesTree()->isHidden());
    // "1 Tree" while one tree shows: two trees; "2 Trees" while two show: one.
    Act("OneTreeAct")->trigger();
    EXPECT_EQ(fWnd->TreeCommands().SplitViewMode(), 1);
    EXPECT_FALSE(fWnd->PhraseViews()->PhrasesTree()->isHidden());
    Act("TwoTreesAct")->trigger();
    EXPECT_EQ(fWnd->TreeCommands().SplitViewMode(), 0);
    Act("TwoTreesAct")->trigger();
    EXPECT_EQ(fWnd->TreeCommands().SplitViewMode(), 1);
}

TEST(TreeViewOfANewUser, OneTreeIsStoredAndTwoTreesChosenOnTheRibbonComeBack)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    home.TwoTreesAtFirstStart = false;
    auto w = home.StartWindow();
    w->resize(1000, 640);
    w->show();
    test::SettleEvents();
    // Folders and phrases together in the folder tree; no phrase list.
    EXPECT_EQ(w->TreeCommands().SplitViewMode(), 0);
    EXPECT_TRUE(w->NamedAction(QStringLiteral("OneTreeAct"))->isChecked());
    EXPECT_FALSE(w->NamedAction(QStringLiteral("TwoTreesAct"))->isChecked());
    EXPECT_TRUE(w->PhraseViews()->PhrasesTree()->isHidden());
    EXPECT_FALSE(w->PhraseViews()->DirTree()->isHidden());
    w->grab().save(Shots() + QStringLiteral("/brevantix_new_user_one_tree.png"));
    w->SaveSettings(QString(), true);
    w.reset();
    // The stored file says one tree, and the next start shows it.
    QString stored;
    for (QDirIterator it(home.Home.path(), {QStringLiteral("config.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            stored += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(stored.contains(QStringLiteral("<TreeViewMode>0</TreeViewMode>"))) << stored.toStdString();
    const auto storedText = [&] {
        QString text;
        for (QDirIterator it(home.Home.path(), {QStringLiteral("config.xml")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    };
    w = home.StartWindow();
    w->resize(1000, 640);
    w->show();
    test::SettleEvents();
    EXPECT_EQ(w->TreeCommands().SplitViewMode(), 0);
    EXPECT_TRUE(w->PhraseViews()->PhrasesTree()->isHidden());
    // "2 Trees" clicked on the View tab while the folder tree has the keys:
    // the phrase list shows beside it, the keys stay in the tree, and the
    // settings file holds the view at once.
    QApplication::setActiveWindow(w.get());
    w->PhraseViews()->DirTree()->setFocus();
    test::SettleEvents();
    ASSERT_TRUE(w->PhraseViews()->DirTree()->hasFocus());
    TRibbon *ribbon = w->Ribbon();
    QTabBar *tabs = ribbon->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(ribbon->TabIndex(QStringLiteral("RibbonTabView"))).center());
    test::SettleEvents();
    QToolButton *twoTrees = nullptr;
    for (QToolBar *bar : ribbon->findChildren<QToolBar *>())
        if (QWidget *b = bar->widgetForAction(w->NamedAction(QStringLiteral("TwoTreesAct"))))
            twoTrees = qobject_cast<QToolButton *>(b);
    ASSERT_NE(twoTrees, nullptr);
    ASSERT_TRUE(twoTrees->isVisible());
    QTest::mouseClick(twoTrees, Qt::LeftButton, {}, twoTrees->rect().center());
    test::SettleEvents();
    EXPECT_EQ(w->TreeCommands().SplitViewMode(), 1);
    EXPECT_FALSE(w->PhraseViews()->PhrasesTree()->isHidden());
    EXPECT_TRUE(w->PhraseViews()->DirTree()->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_TRUE(storedText().contains(QStringLiteral("<TreeViewMode>1</TreeViewMode>")));
    w.reset();
    w = home.StartWindow();
    w->show();
    test::SettleEvents();
    EXPECT_EQ(w->TreeCommands().SplitViewMode(), 1);
    EXPECT_FALSE(w->PhraseViews()->PhrasesTree()->isHidden());
}

TEST_F(WindowLooksOnScreen, SortingAPhraseSortsItsFolder)
{
    Select(fPhrases[2]);
    ASSERT_EQ(fWnd->PhraseViews()->LastSelected, fPhrases[2]);
    QMenu *menu = Act("SortItem")->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 12); // eleven items and a separator
    Act("SortDescItem")->trigger();
    EXPECT_EQ(Children(fFolder), (QStringList{"Bye", "cheers", "dear"}));
    auto *folder = fFolder->AsFolder();
    EXPECT_EQ(folder->SortField(), 0);
    EXPECT_FALSE(folder->SortDir());
    // The phrase list shows the new order, the phrase stays selected.
    TPhraseViews &v = *fWnd->PhraseViews();
    EXPECT_EQ(v.ListModel().IndexOfNode(fPhrases[1]).row() < v.ListModel().IndexOfNode(fPhrases[0]).row(), true);
    EXPECT_EQ(v.LastSelected, fPhrases[2]);
    Act("SortDescendingItem")->trigger();
    EXPECT_EQ(Children(fFolder), (QStringList{"dear", "cheers", "Bye"}));
    EXPECT_TRUE(folder->SortDir());
    // By length, keeping the direction.
    Act("SortDescLengthItem")->trigger();
    EXPECT_EQ(Children(fFolder).constFirst().size(), 6);
    EXPECT_EQ(folder->SortMode(), 1);
    // "By position" in a phrase file: the items stay, only the stored direction changes.
    const QStringList before = Children(fFolder);
    Act("SortPosItem")->trigger();
    EXPECT_EQ(Children(fFolder), before);
    EXPECT_FALSE(folder->SortDir());
    EXPECT_EQ(folder->SortField(), 0);
    EXPECT_EQ(folder->SortMode(), 1);
    // The menu marks the folder's order.
    emit menu->aboutToShow();
    EXPECT_TRUE(Act("SortDescLengthItem")->isChecked());
    EXPECT_TRUE(Act("SortAscItem")->isChecked());
    EXPECT_FALSE(Act("SortDescItem")->isChecked());
    // In one tree the folder tree's rows follow the new order.
    Act("OneTreeAct")->trigger();
    test::SettleEvents();
    Act("SortDescItem")->trigger();
    Act("SortDescendingItem")->trigger();
    const TPhraseTreeModel &dir = v.DirModel();
    EXPECT_LT(dir.IndexOfNode(fPhrases[0]).row(), dir.IndexOfNode(fPhrases[2]).row());
    EXPECT_LT(dir.IndexOfNode(fPhrases[2]).row(), dir.IndexOfNode(fPhrases[1]).row());
    EXPECT_EQ(v.LastSelected, fPhrases[2]);
}

TEST_F(WindowLooksOnScreen, TheResultListIsInPathOrderStartsOnTheShownItemAndCountsInItsBalloon)
{
    TMainPopups &box = *fWnd->MainPopups();
    // A link to "dear" in another folder: found twice, listed once.
    TCustomQozData *other = test::AddItem(fFile, dtFolder, "Archive");
    TCustomQozData *note = test::AddItem(other, dtPhrase, "note");
    auto *link = static_cast<TQozPhrase *>(test::AddItem(other, dtPhrase, "to dear"));
    link->LinkTo(fPhrases[0]);
    ASSERT_TRUE(link->IsLink());
    const QList<TCustomQozData *> items =
        TMainPopups::SearchListItems({fPhrases[2], link, fPhrases[0], fPhrases[1], note});
    // By folder path (Archive before Letters), in the order found inside a folder;
    // the link stands for its target, once.
    EXPECT_EQ(items, (QList<TCustomQozData *>{note, fPhrases[2], fPhrases[0], fPhrases[1]}));
    // The search, with the shown phrase among the results.
    Select(fPhrases[2]);
    box.FindEdit->SetText(QStringLiteral("e"));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(box.ListVisible());
    EXPECT_EQ(box.ListModel->Item(box.ListTree->currentIndex().row()), fPhrases[2]);
    EXPECT_TRUE(fWnd->ActionStates().ListViewMode());
    const int count = int(SearchState().ResultSet.size());
    EXPECT_LE(box.ListModel->rowCount(), count);
    EXPECT_EQ(box.SearchBubble->text(), box.SearchBubbleText(count));
    EXPECT_TRUE(box.SearchBubble->text().startsWith(QString::number(count))) << box.SearchBubble->text().toStdString();
    // Several fields are named with the last-item separator.
    TMainPopups::ExtraSearchTypes = SearchTypeBit(5) | SearchTypeBit(3);
    const QString fields = box.SearchBubbleText(2);
    EXPECT_TRUE(fields.contains(QStringLiteral(", ")) && fields.contains(QStringLiteral(" and ")))
        << fields.toStdString();
    TMainPopups::ExtraSearchTypes = 0;
    fWnd->grab().save(Shots() + QStringLiteral("/brevantix_result_list.png"));
    // One tree: leaving the list keeps the phrase list hidden.
    box.FindClearBtnClick();
    test::SettleEvents();
    Act("OneTreeAct")->trigger();
    box.FindEdit->SetText(QStringLiteral("e"));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(box.ListVisible());
    box.FindClearBtnClick();
    test::SettleEvents();
    EXPECT_TRUE(fWnd->PhraseViews()->PhrasesTree()->isHidden());
    EXPECT_FALSE(fWnd->PhraseViews()->DirTree()->isHidden());
}

TEST_F(WindowLooksOnScreen, AResultRowLooksAsItsItemDoesInTheTrees)
{
    TMainPopups &box = *fWnd->MainPopups();
    TPhraseViews &v = *fWnd->PhraseViews();
    TCustomQozData *lab = test::AddItem(fFile, dtFolder, "R&D");
    TCustomQozData *note = test::AddItem(lab, dtPhrase, "note");
    fPhrases[0]->SetColor(0xFF0000); // red in the stored order
    Select(fPhrases[0]);
    const int phraseIcon = v.ListModel().IndexOfNode(fPhrases[0]).data(TreeImageIndexRole).toInt();
    EXPECT_EQ(phraseIcon, 76);
    const int folderIcon = 52; // a collapsed folder shown in the pop-ups
    Select(fPhrases[2]);
    box.FindEdit->SetText(QStringLiteral("e"));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(box.ListVisible());
    const TSearchResultModel &list = *box.ListModel;
    const auto at = [&](TCustomQozData *Item, int Column) {
        return list.index(list.RowOf(Item), Column);
    };
    for (TCustomQozData *d : {fFolder, fPhrases[0], fPhrases[2], note})
        ASSERT_GE(list.RowOf(d), 0) << d->Description().toStdString();
    // Text, picture and path as the folder tree and the phrase list show them.
    struct Case {
        TCustomQozData *Item;
        const char *Text, *Path;
    } cases[] = {{fFolder, "Letters", "Looks"},
                 {fPhrases[0], "dear", "Looks \u00bb Letters"},
                 {note, "note", "Looks \u00bb R&D"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(at(c.Item, 0).data(Qt::DisplayRole).toString(), QString::fromUtf8(c.Text));
        EXPECT_EQ(at(c.Item, 1).data(Qt::DisplayRole).toString(), QString::fromUtf8(c.Path));
        const int icon = at(c.Item, 0).data(TreeImageIndexRole).toInt();
        EXPECT_EQ(icon, c.Item->IsFolder() ? folderIcon : phraseIcon);
        EXPECT_FALSE(at(c.Item, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_FALSE(at(c.Item, 1).data(Qt::DecorationRole).isValid());
        // The hint names where the item is.
        const QString hint = at(c.Item, 0).data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(hint.contains(QString::fromUtf8(c.Path))) << hint.toStdString();
        EXPECT_EQ(hint.endsWith(QStringLiteral("  ")), QString::fromUtf8(c.Path).contains(u'&'))
            << hint.toStdString();
    }
    // The coloured phrase: red with white text; the others keep the list's colours.
    EXPECT_EQ(at(fPhrases[0], 1).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    EXPECT_EQ(at(fPhrases[0], 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(255, 255, 255));
    EXPECT_FALSE(at(note, 0).data(Qt::BackgroundRole).isValid());
    // The item shown when the list came is bold, the rest are not.
    EXPECT_TRUE(at(fPhrases[2], 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(at(note, 0).data(Qt::FontRole).value<QFont>().bold());
    // On screen the coloured row is red at its centre.
    box.ListTree->resize(420, 200);
    test::SettleEvents();
    const QRect cell = box.ListTree->visualRect(at(fPhrases[0], 1));
    const QImage shot = box.ListTree->viewport()->grab().toImage();
    shot.save(Shots() + QStringLiteral("/brevantix_result_rows.png"));
    EXPECT_EQ(QColor(shot.pixel(cell.right() - 3, cell.center().y())), QColor(255, 0, 0));
    // Back to the trees: nothing stays bold.
    box.FindClearBtnClick();
    test::SettleEvents();
    EXPECT_EQ(v.LastWorkData, nullptr);
}

TEST_F(WindowLooksOnScreen, BackspaceInTheTreesBringsBackTheResultsOfTheLastSearch)
{
    TMainPopups &box = *fWnd->MainPopups();
    TPhraseViews &v = *fWnd->PhraseViews();
    const auto search = [&](const char *Text) {
        box.FindEdit->SetText(QString::fromUtf8(Text));
        box.SearchDelayTimerTimer();
        test::SettleEvents();
    };
    const auto backspace = [&] {
        v.PhrasesTree()->setFocus();
        QTest::keyClick(v.PhrasesTree(), Qt::Key_Backspace);
        test::SettleEvents();
    };
    search("e");
    ASSERT_TRUE(box.ListVisible());
    const QList<TCustomQozData *> found = box.ListModel->Items();
    ASSERT_GT(found.size(), 1);
    // A result opened: the trees come back showing it.
    box.ListTree->setCurrentIndex(box.ListModel->index(box.ListModel->RowOf(fPhrases[1]), 0));
    box.ListTreeDblClick();
    test::SettleEvents();
    ASSERT_FALSE(box.ListVisible());
    EXPECT_EQ(v.LastSelected, fPhrases[1]);
    backspace();
    EXPECT_TRUE(box.ListVisible());
    EXPECT_TRUE(fWnd->ActionStates().ListViewMode());
    EXPECT_EQ(box.ListModel->Items(), found);
    EXPECT_EQ(box.ListModel->Item(box.ListTree->currentIndex().row()), fPhrases[1]);
    // One result is shown in the trees: Backspace has no list to bring back.
    box.FindClearBtnClick();
    search("cheers");
    ASSERT_FALSE(box.ListVisible());
    backspace();
    EXPECT_FALSE(box.ListVisible());
}

TEST_F(WindowLooksOnScreen, BackAndForwardWhileTheResultListShowsChooseItsRows)
{
    TMainPopups &box = *fWnd->MainPopups();
    TPhraseViews &v = *fWnd->PhraseViews();
    TPhraseFrame &frame = *fWnd->EditorFrames()->PhraseFrame();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    Select(fPhrases[0]);
    box.FindEdit->SetText(QStringLiteral("e"));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_TRUE(box.ListVisible());
    ASSERT_EQ(box.ListModel->Item(box.ListTree->currentIndex().row()), fPhrases[0]);
    const auto click = [&](TCustomQozData *Item) {
        const QRect r =
            box.ListTree->visualRect(box.ListModel->index(box.ListModel->RowOf(Item), 0));
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(box.ListTree->viewport(), Qt::LeftButton, {}, r.center());
        test::SettleEvents();
    };
    const auto key = [&](Qt::Key Key) {
        QTest::keyClick(box.ListTree, Key, Qt::AltModifier);
        test::SettleEvents();
    };
    const auto shownRow = [&] { return box.ListModel->Item(box.ListTree->currentIndex().row()); };
    // Rows clicked in the list are shown and go into the history; the text
    // typed for one of them stays with it.
    click(fPhrases[1]);
    ASSERT_EQ(v.LastSelected, fPhrases[1]);
    ASSERT_EQ(frame.curData, fPhrases[1]);
    frame.RichMemo->setFocus();
    frame.RichMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(frame.RichMemo, QStringLiteral(" typed"));
    click(fPhrases[2]);
    EXPECT_EQ(v.LastSelected, fPhrases[2]);
    EXPECT_TRUE(static_cast<TQozPhrase *>(fPhrases[1])
                    ->GetPlainText(false)
                    .endsWith(QStringLiteral(" typed")));
    // Back and Forward step through them in the list, which stays.
    struct Step {
        Qt::Key Key;
        TCustomQozData *Shown;
    };
    for (const Step &s : {Step{Qt::Key_Left, fPhrases[1]}, Step{Qt::Key_Left, fPhrases[0]},
                          Step{Qt::Key_Right, fPhrases[1]}}) {
        box.ListTree->setFocus();
        key(s.Key);
        EXPECT_TRUE(box.ListVisible());
        EXPECT_EQ(shownRow(), s.Shown) << s.Shown->Description().toStdString();
        EXPECT_EQ(v.LastSelected, s.Shown);
        EXPECT_EQ(frame.curData, s.Shown);
    }
    fWnd->grab().save(Shots() + QStringLiteral("/brevantix_result_list_back.png"));
    // Focusing the visible tree without an item clears the list's choice.
    v.SelectDataNode(nullptr, true, true, false);
    test::SettleEvents();
    EXPECT_TRUE(box.ListVisible());
    EXPECT_FALSE(box.ListTree->currentIndex().isValid());
    EXPECT_TRUE(box.ListTree->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(v.LastSelected, nullptr);
    EXPECT_EQ(v.LastFocusTree, TPhraseViews::ttListTree);
    // Back the list again: the tree takes the history's item after the list.
    box.FindClearBtnClick();
    test::SettleEvents();
    ASSERT_FALSE(box.ListVisible());
    v.PhrasesTree()->setFocus();
    QTest::keyClick(v.PhrasesTree(), Qt::Key_Left, Qt::AltModifier);
    test::SettleEvents();
    EXPECT_FALSE(box.ListVisible());
    EXPECT_EQ(v.LastSelected, fPhrases[0]);
}


TEST_F(WindowLooksOnScreen, DeleteOnTheTrashFolderEmptiesIt)
{
    TCustomQozFolder *trash = fFile->GetTrashFolder();
    ASSERT_NE(trash, nullptr);
    test::AddItem(trash, dtPhrase, "old");
    test::AddItem(trash, dtPhrase, "older");
    TPhraseViews &v = *fWnd->PhraseViews();
    fWnd->activateWindow();
    v.DirTree()->setFocus();
    v.SelectDataNode(trash, true, true, true); // its row in the folder tree
    v.DirModel().Flush();
    fWnd->ActionStates().UpdateMenuStatesFocused();
    test::SettleEvents();
    ASSERT_EQ(v.LastSelected, trash);
    ASSERT_FALSE(Act("DelAct")->isEnabled());
    ASSERT_TRUE(Act("EmptyTrashAct")->isEnabled());
    QTest::keyClick(v.DirTree(), Qt::Key_Delete);
    test::SettleEvents();
    EXPECT_EQ(trash->FirstChild(), nullptr);
    // On a phrase the key is the delete command's.
    Select(fPhrases[0]);
    v.PhrasesTree()->setFocus();
    QTest::keyClick(v.PhrasesTree(), Qt::Key_Delete);
    test::SettleEvents();
    EXPECT_EQ(Children(trash), QStringList{QStringLiteral("dear")});
    EXPECT_EQ(Children(fFolder), (QStringList{QStringLiteral("Bye"), QStringLiteral("cheers")}));
}

TEST_F(WindowLooksOnScreen, EscapeClearsTheSearchFirstThenSavesAndCloses)
{
    // The keys go where a user presses them: the window looks at Escape
    // before the focused control does.
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    const auto escape = [] {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
        test::SettleEvents();
    };
    TMainPopups &box = *fWnd->MainPopups();
    box.FindEdit->Edit->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dear"));
    box.SearchDelayTimerTimer();
    test::SettleEvents();
    ASSERT_EQ(box.FindEdit->Text(), QStringLiteral("dear"));
    escape();
    EXPECT_TRUE(box.FindEdit->Text().isEmpty());
    EXPECT_TRUE(fWnd->isVisible());
    // A row's name being edited keeps the key: Escape ends the editing only.
    TPhraseViews &v = *fWnd->PhraseViews();
    Select(fPhrases[0]);
    v.PhrasesTree()->setFocus();
    v.PhrasesTree()->edit(v.ListModel().IndexOfNode(fPhrases[0]));
    test::SettleEvents();
    ASSERT_TRUE(v.PhrasesTree()->Editing());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    escape();
    EXPECT_FALSE(v.PhrasesTree()->Editing());
    EXPECT_EQ(fPhrases[0]->Description(), QStringLiteral("dear"));
    EXPECT_TRUE(fWnd->isVisible());
    // With a term in the search box too, the one Escape clears the search
    // and still ends the editing.
    box.FindEdit->Edit->setText(QStringLiteral("zz"));
    box.SearchDelayTimer.stop();
    v.PhrasesTree()->setFocus();
    v.PhrasesTree()->edit(v.ListModel().IndexOfNode(fPhrases[0]));
    test::SettleEvents();
    ASSERT_TRUE(v.PhrasesTree()->Editing());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("y"));
    escape();
    EXPECT_TRUE(box.FindEdit->Text().isEmpty());
    EXPECT_FALSE(v.PhrasesTree()->Editing());
    EXPECT_EQ(fPhrases[0]->Description(), QStringLiteral("dear"));
    EXPECT_TRUE(fWnd->isVisible());
    // In the empty search box the second Escape saves the changes and
    // closes the window, as anywhere else in it.
    fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("CancelOnEscape"), false);
    fPhrases[1]->SetDescription(QStringLiteral("Bye now"));
    ASSERT_TRUE(fFile->Modified());
    box.FindEdit->Edit->setFocus();
    test::SettleEvents();
    escape();
    EXPECT_FALSE(fWnd->isVisible());
    EXPECT_FALSE(fFile->Modified());
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Escape: saved and closed")));
}

TEST_F(WindowLooksOnScreen, TypingInATriggerRowIsLeftToTheRow)
{
    auto *row = new TTriggerAtextSectionFrame(fWnd->PhraseViews()->DetailArea(), nullptr);
    row->show();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    EXPECT_FALSE(fWnd->TreeCommands().TriggerControlFocused(false));
    row->FocusMainControl();
    test::SettleEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(row->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(fWnd->TreeCommands().TriggerControlFocused(false));
    // The typed character is not taken as the start of an autotext.
    EXPECT_FALSE(fWnd->Expansion().ProcChar(u'b', 0x42, 0));
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("ProcChar skipped -> focused: letter")));
    // The find box is one of the program's own fields; a tree is not.
    fWnd->MainPopups()->FindEdit->SetFocus();
    test::SettleEvents();
    EXPECT_TRUE(fWnd->TreeCommands().TriggerControlFocused(false));
    fWnd->PhraseViews()->DirTree()->setFocus();
    test::SettleEvents();
    EXPECT_FALSE(fWnd->TreeCommands().TriggerControlFocused(false));
    delete row;
}
