// Pop-up menus and floating toolbars of folders in the engine's own windows,
// driven by clicks and keys.

#include "foundation/xml_config_file.h"
#include "phrasedata/test_doubles.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/qt_popup_menu.h"
#include "foundation/web_texts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace bvx {
namespace {

using test::TreeFixture;

// A tree with a folder of two phrases and a subfolder, shown for one program,
// and the engine installed.
struct QtMenus {
    // Declared first and therefore destroyed last: the config file lives in this fixture's
    // temporary directory, so the fixture has to outlive the config member below.
    TreeFixture t;
    // Plain pointers that nothing here deletes. The constructor body fills them in, so they hold
    // no usable value before it has run.
    TQozFolder *root, *sub;
    TQozPhrase *a, *b;
    QString configPath;
    std::unique_ptr<TXMLConfigFile> config;
    QtMenus()
    {
        // Has to run before a folder shows a menu or toolbar: the toolbar tests cast what
        // Toolbar() returns straight to TQtPopupMenu, without a check.
        InstallQtPopupMenus();
        SetMenuColumnLayout(6);
        root = t.Folder(t.file, QStringLiteral("Root"));
        a = t.Phrase(root, QStringLiteral("Alpha"));
        // The autotext becomes a second column of the row, so Alpha is expected as "Alpha|[al]"
        // while Sub, which has none, is a bare "Sub".
        a->SetTmpAutotext(QStringLiteral("al"));
        sub = t.Folder(root, QStringLiteral("Sub"));
        b = t.Phrase(sub, QStringLiteral("Beta"));
        t.main->UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
        configPath = t.temp.path() + QStringLiteral("/qozdesktop.xml");
        // Backed by a real path, so a test can open a second TXMLConfigFile on it and see what was
        // written. The last argument gives the content to start from.
        config = std::make_unique<TXMLConfigFile>(configPath, QStringLiteral("UTF-8"),
                                                  QStringLiteral("<xml>\r<desktop>\r</desktop>\r</xml>"));
        // The main file gets a bare pointer while ownership stays with the config member, which is
        // why the destructor has to take the pointer back.
        t.main->desktop = config.get();
    }
    ~QtMenus()
    {
        // The members are destroyed after this body ends. Clearing the pointer first keeps the
        // main file from holding a deleted config while the fixture goes down.
        t.main->desktop = nullptr;
        // Objects given to deleteLater() are deleted here, while the tree and the config still
        // exist, and do not linger into the next test. processEvents() alone does not deliver
        // these deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Builds the path of a folder's node in the desktop file, which a toolbar test extends by "/x"
    // to read the stored position. The hash is put in first; it holds hex digits and no percent
    // sign, so the second arg() can replace nothing but %2.
    QString Node(TCustomQozFolder *f) const
    {
        return QStringLiteral("desktop/file_%1/folder_%2").arg(MD5HexUtf8(t.file->location)).arg(f->ID());
    }
};

// Texts of a level's laid-out rows ("-" for separators).
QStringList RowTexts(const TQtPopupMenu &popup, const TExMenuItem *level)
{
    // Lists the rows laid out at the moment, not the entries of the level: a scrolled, limited or
    // folded menu gives fewer. A level without a layout gives an empty list, the same as one with
    // no rows, so callers that care check the window or layout first.
    QStringList r;
    const TLevelLayout *l = popup.LayoutOf(level);
    if (!l)
        return r;
    for (const TMenuRow &row : l->Rows) {
        // Separators are sorted out before the cast below, which is unchecked and right for
        // TExMenuItem rows alone.
        if (row.Item->IsSplitter()) {
            r << QStringLiteral("-");
            continue;
        }
        QStringList cols;
        auto *item = static_cast<const TExMenuItem *>(row.Item);
        // Empty columns are dropped, so the joined text does not tell which column a caption came
        // from.
        for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
            if (!item->Caption(c).isEmpty())
                cols << item->Caption(c);
        r << cols.join(u'|');
    }
    return r;
}

// The index counts the level's children including separators, whether or not they are laid out.
// The cast is unchecked, so the index must not be that of a separator.
TExMenuItem *Entry(TExMenuItem &level, int i)
{
    return static_cast<TExMenuItem *>(level.ChildMenu(i));
}

// The root folder's menu shown, with the reason it hid.
struct ShownPopup {
    TQtPopupMenu popup;
    // Stays -1 until OnHide runs, so a test can also use it to prove that the menu was not hidden.
    int hidden = -1;
    // Taken once, right after showing. Closing the menu may delete the window, so tests that look
    // at it afterwards hold it in a QPointer.
    TExForm *form = nullptr;
    explicit ShownPopup(QtMenus &m, bool typing = false)
    {
        // Set before the menu is shown, so a hide during showing would be recorded too. The
        // handler keeps the address of this object, which therefore must not be copied or moved.
        popup.OnHide = [this](int reason) { hidden = reason; };
        m.root->ShowPopupMenu(40, 50, &popup, typing ? 1 : 0, QString(), QString(), false);
        form = popup.FormOf(&popup.Items());
    }
    // Moves the pointer over an entry's row (twice: the first move after
    // opening selects nothing) and clicks it.
    void Click(TExCustomMenuItem *item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The window of the level that holds the entry, not of the level the entry opens. That
        // level must be open already, as the window is used without a check.
        TExForm *f = popup.FormOf(item->Parent());
        const QPoint at = popup.RowRect(item).center();
        QTest::mouseMove(f, at - QPoint(1, 0));
        QTest::mouseMove(f, at);
        QTest::mouseClick(f, button, mods, at);
        // Lets work queued by the click run before the caller checks its result. The window is not
        // touched after this, since the click may have closed it.
        QCoreApplication::processEvents();
    }
};

// The base case: the root level gets a frameless window that stays on top, and clicking the folder
// entry opens a second window beside it.
TEST(QtPopup, FolderMenuInOwnWindows)
{
    QtMenus m;
    ShownPopup shown(m);
    TQtPopupMenu &popup = shown.popup;
    ASSERT_NE(shown.form, nullptr);
    EXPECT_TRUE(shown.form->isVisible());
    EXPECT_EQ(popup.Window(), shown.form);
    EXPECT_TRUE(shown.form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(shown.form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(RowTexts(popup, &popup.Items()), (QStringList{"Alpha|[al]", "Sub"}));
    shown.Click(Entry(popup.Items(), 1));
    // An entry that opens a sub-menu is also the level it opens: the same object is a row in the
    // parent window and the key for finding the child window and its layout.
    TExMenuItem *subLevel = Entry(popup.Items(), 1);
    ASSERT_NE(popup.FormOf(subLevel), nullptr);
    EXPECT_TRUE(popup.FormOf(subLevel)->isVisible());
    EXPECT_EQ(RowTexts(popup, subLevel), (QStringList{"Beta"}));
    // Allows the sub-menu to overlap its parent's right edge by a few pixels; with the parent's
    // right edge at 200, any x from 196 on passes.
    EXPECT_GE(popup.FormOf(subLevel)->x(), shown.form->geometry().right() - 4)
        << "a sub-menu opens to the right of its parent";
}

// A pop-up's title bars: none, the root's only or every level's, each with
// the level's search and pin buttons; the pin reports its level, and a
// level dragged away by its title bar is pinned too.
TEST(QtPopup, TitleBarsShowTheLevelsButtonsAndThePinReportsTheLevel)
{
    struct Case {
        const char *Name;
        int Show;
        bool RootTitle, SubTitle;
    } cases[] = {{"none", 0, false, false},
                 {"the root only", 1, true, false},
                 {"every level", 2, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QtMenus m;
        TQtPopupMenu popup;
        popup.ShowTitleBar = c.Show;
        // With these two settings even a menu of two entries gets the search button that the slots
        // below expect.
        popup.QuickSearchCount = 0;
        popup.QuickSearchMenuText = true;
        // Allows pinning for levels that carry Data. The root level passes this test, which is
        // what puts the pin button into slot 1.
        popup.OnGetCanPin = [](TExCustomMenuItem *e, bool) { return e && e->Data; };
        std::vector<TExCustomMenuItem *> pinned;
        popup.OnPinClick = [&](TExCustomMenuItem *e) { pinned.push_back(e); };
        m.root->ShowPopupMenu(40, 50, &popup, 0, QString(), QString(), false);
        TExForm *form = popup.FormOf(&popup.Items());
        ASSERT_NE(form, nullptr);
        const TLevelLayout *l = popup.LayoutOf(&popup.Items());
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->TitleRect.height() > 0, c.RootTitle);
        TExMenuItem *sub = Entry(popup.Items(), 1);
        // Opened directly instead of by a click, so the check of the sub-level's title bar does
        // not depend on mouse handling.
        popup.Items().OpenSubMenu(sub, false);
        QCoreApplication::processEvents();
        ASSERT_NE(popup.LayoutOf(sub), nullptr);
        EXPECT_EQ(popup.LayoutOf(sub)->TitleRect.height() > 0, c.SubTitle);
        // The rest works on the root's title bar, which the first case does not have.
        if (!c.RootTitle)
            continue;
        // Empty slots keep their place, and TitleBtnRects uses the same index: slot 1 is the pin
        // and slot 3 the search button.
        EXPECT_EQ(l->TitleButtons, (TTitleSlots{tbtNone, tbtPin, tbtNone, tbtSearch}));
        // The buttons lie in the title bar and do not move the window; the rest of it does.
        EXPECT_TRUE(l->TitleRect.contains(l->TitleBtnRects[1]));
        EXPECT_EQ(form->HitTest(l->TitleBtnRects[1].center()), htClient);
        EXPECT_EQ(form->HitTest(QPoint(10, l->TitleRect.center().y())), htCaption);
        if (const QString shots = qEnvironmentVariable("BVX_SHOTS");
            !shots.isEmpty() && c.Show == 1)
            form->grab().save(shots + QStringLiteral("/popup_title_bar.png"));
        QTest::mouseClick(form, Qt::LeftButton, {}, l->TitleBtnRects[1].center());
        QCoreApplication::processEvents();
        ASSERT_EQ(pinned.size(), 1u);
        EXPECT_EQ(pinned.front(), &popup.Items());
        // Dragged away by the caption: pinned where it was dropped.
        const QPoint grip(10, l->TitleRect.center().y());
        QTest::mousePress(form, Qt::LeftButton, {}, grip);
        // Built by hand to state the global position and the held left button itself. The window
        // follows the pointer, so positions relative to it would shift during the drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(60, 40)),
                         form->mapToGlobal(QPointF(grip + QPoint(60, 40))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &move);
        QTest::mouseRelease(form, Qt::LeftButton, {}, grip + QPoint(60, 40));
        QCoreApplication::processEvents();
        // One report came from the button and one from the drag, both through OnPinClick. A drag
        // that reported twice, or a button press that also moved the window, would show here.
        ASSERT_EQ(pinned.size(), 2u);
        EXPECT_EQ(pinned.back(), &popup.Items());
    }
}

// A root without menu text shows the logo in its title bar when it fits;
// the search button opens an empty edit there with the drop-down of the
// search options beside it, and a second click closes it again.
TEST(QtPopup, AnUntitledRootShowsTheLogoAndTheSearchButtonOpensAnEmptyEditWithItsDropDown)
{
    // A strong opaque colour, so that comparing one pixel of the window's buffer tells whether the
    // logo is there.
    const QColor logoColour(255, 0, 255);
    struct Case {
        const char *Name;
        // The first logo is 12 px high and fits. The second fails by its height of 20 px alone,
        // the third by its width of 2000 px alone, so each limit is tested on its own.
        QSize Size;
        bool Drawn;
    } cases[] = {{"a logo that fits", QSize(40, 12), true},
                 {"taller than a title button", QSize(40, 20), false},
                 {"wider than the title bar", QSize(2000, 12), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TQtPopupMenu popup;
        popup.ShowTitleBar = 1;
        popup.QuickSearchCount = 0;
        popup.QuickSearchMenuText = true;
        popup.SmallLogo = QImage(c.Size, QImage::Format_ARGB32_Premultiplied);
        popup.SmallLogo.fill(logoColour);
        int options = 0;
        // Counts clicks on the drop-down; the search button beside it must not add to the count.
        popup.OnQSButtonClick = [&](int, int) { ++options; };
        // Entries wide enough for the logo beside the title bar's four slots.
        for (const char *t : {"a first entry of some length", "the second entry"}) {
            auto item = std::make_unique<TExMenuItem>();
            item->SetMenuText(QString::fromLatin1(t));
            popup.Items().InsertLast(std::move(item));
        }
        // Shown without a folder: the entries were inserted by hand and the root level has no menu
        // text, which is the condition for the logo.
        popup.Popup(40, 40, 0, 0);
        QCoreApplication::processEvents();
        TExForm *form = popup.FormOf(&popup.Items());
        ASSERT_NE(form, nullptr);
        const TLevelLayout *l = popup.LayoutOf(&popup.Items());
        // No OnGetCanPin handler is set in this test and slot 1 is empty, so the search button
        // stands alone and the other slots leave room for the logo.
        ASSERT_EQ(l->TitleButtons, (TTitleSlots{tbtNone, tbtNone, tbtNone, tbtSearch}));
        const TMenuMetrics m = popup.Metrics();
        // A point inside the 40 px wide logo if it is drawn, 5 px past its left edge and on the
        // centre line of the title bar.
        const QPoint logoAt(l->TitleRect.left() + m.MENUBEVEL + 8 + 5, l->TitleRect.center().y());
        // Checks both directions: a logo that fits must be in the buffer, one that does not must
        // leave no trace at this point.
        EXPECT_EQ(form->Buffer.pixelColor(logoAt) == logoColour, c.Drawn);
        if (const QString shots = qEnvironmentVariable("BVX_SHOTS"); !shots.isEmpty() && c.Drawn)
            form->grab().save(shots + QStringLiteral("/popup_title_logo.png"));
        if (!c.Drawn)
            continue;
        // The search button: an empty edit with the drop-down, and no logo under it.
        QTest::mouseClick(form, Qt::LeftButton, {}, l->TitleBtnRects[3].center());
        QCoreApplication::processEvents();
        // Fetched again after each step that changes the title bar, so the checks see the new
        // buttons and do not rely on the old layout object.
        l = popup.LayoutOf(&popup.Items());
        QLineEdit *edit = form->SearchEdit();
        EXPECT_TRUE(edit->isVisible());
        EXPECT_TRUE(edit->text().isEmpty());
        // The edit has to end before slot 2, because that slot now holds the drop-down and must
        // stay clickable.
        EXPECT_LT(edit->geometry().right(), l->TitleBtnRects[2].left());
        ASSERT_EQ(l->TitleButtons, (TTitleSlots{tbtNone, tbtNone, tbtDropDown, tbtSearch}));
        EXPECT_NE(form->Buffer.pixelColor(logoAt), logoColour);
        QTest::mouseClick(form, Qt::LeftButton, {}, l->TitleBtnRects[2].center());
        QCoreApplication::processEvents();
        EXPECT_EQ(options, 1);
        // A typed search keeps the edit and hides the drop-down; leaving the
        // search keeps the edit open, and the next click closes it.
        popup.Items().DoChar(u's');
        // The typed search runs after its delay.
        for (QDeadlineTimer until(5000); popup.Items().LastEditText().isEmpty() &&
                                         popup.Items().QuickEditMatchText().isEmpty() &&
                                         !until.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        l = popup.LayoutOf(&popup.Items());
        EXPECT_EQ(edit->text(), QStringLiteral("s"));
        EXPECT_EQ(l->TitleButtons[2], int(tbtNone));
        // With a search typed, the click ends the search and leaves the edit open, which brings
        // the drop-down back. It takes the second click, with the edit empty, to close it.
        QTest::mouseClick(form, Qt::LeftButton, {}, l->TitleBtnRects[3].center());
        QCoreApplication::processEvents();
        l = popup.LayoutOf(&popup.Items());
        EXPECT_TRUE(edit->isVisible());
        EXPECT_EQ(l->TitleButtons[2], int(tbtDropDown));
        QTest::mouseClick(form, Qt::LeftButton, {}, l->TitleBtnRects[3].center());
        QCoreApplication::processEvents();
        l = popup.LayoutOf(&popup.Items());
        EXPECT_FALSE(edit->isVisible());
        EXPECT_EQ(l->TitleButtons, (TTitleSlots{tbtNone, tbtNone, tbtNone, tbtSearch}));
        // With the edit gone, the logo has to be painted again at the same place.
        EXPECT_EQ(form->Buffer.pixelColor(logoAt), logoColour);
    }
}

// A movable pop-up is moved by a separator (the pointer shows it there):
// the move is reported, or without a listener its root is pinned.
TEST(QtPopup, AMovablePopupMovesByItsSeparatorsAndReportsTheMove)
{
    // The same drag runs twice, with and without OnPopupMove, to show that a move goes either to
    // the listener or to OnPinClick.
    for (bool listener : {true, false}) {
        SCOPED_TRACE(listener ? "reported" : "pinned");
        TQtPopupMenu popup;
        popup.CanMove = true;
        for (const char *t : {"one", "-", "two"}) {
            // Tells a separator by its first character, which is enough for these three texts.
            if (*t == '-') {
                popup.Items().InsertLast(std::make_unique<TExSplitter>());
                continue;
            }
            auto item = std::make_unique<TExMenuItem>();
            item->SetMenuText(QString::fromLatin1(t));
            popup.Items().InsertLast(std::move(item));
        }
        int moved = 0;
        std::vector<TExCustomMenuItem *> pinned;
        if (listener)
            popup.OnPopupMove = [&] { ++moved; };
        popup.OnPinClick = [&](TExCustomMenuItem *e) { pinned.push_back(e); };
        popup.Popup(40, 40, 0, 0);
        TExForm *form = popup.FormOf(&popup.Items());
        ASSERT_NE(form, nullptr);
        const QPoint line = popup.RowRect(popup.Items().ChildMenu(1)).center();
        const QPoint row = popup.RowRect(popup.Items().ChildMenu(0)).center();
        // Two moves over the first row come before the one over the separator, because the first
        // move after opening does not count. The second differs by one pixel to be a real move.
        for (const QPoint &at : {row, row + QPoint(1, 0), line}) {
            QMouseEvent hover(QEvent::MouseMove, QPointF(at), form->mapToGlobal(QPointF(at)),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form, &hover);
        }
        EXPECT_EQ(form->cursor().shape(), Qt::SizeAllCursor);
        const QPoint start = form->pos();
        QTest::mousePress(form, Qt::LeftButton, {}, line);
        // The window must travel by the same distance as the pointer: a drag of 50 and 30 px moves
        // its corner by exactly that.
        const QPoint to = line + QPoint(50, 30);
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), form->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &drag);
        QTest::mouseRelease(form, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->pos(), start + QPoint(50, 30));
        // The pop-up's own position must follow its window, or it would report the place where it
        // was first shown.
        EXPECT_EQ(popup.Left(), form->x());
        // Exactly one of the two counts is 1. Pinning stands in for the report when nobody
        // listens, so the two must not happen together.
        EXPECT_EQ(moved, listener ? 1 : 0);
        EXPECT_EQ(pinned.size(), listener ? 0u : 1u);
        // Not movable: a press on the separator moves nothing.
        popup.CanMove = false;
        QTest::mousePress(form, Qt::LeftButton, {}, line);
        QMouseEvent still(QEvent::MouseMove, QPointF(line + QPoint(40, 0)),
                          form->mapToGlobal(QPointF(line + QPoint(40, 0))), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &still);
        QTest::mouseRelease(form, Qt::LeftButton, {}, line + QPoint(40, 0));
        // Still the place the first drag left it at: the second drag of 40 px has added nothing.
        EXPECT_EQ(form->pos(), start + QPoint(50, 30));
        popup.HideMenu(hrUserClose);
    }
}

// A left click runs the entry and closes the menu; a right click reports the entry and leaves the
// menu open. Each case also checks that the other event stayed silent.
TEST(QtPopup, ClicksReachTheMainFile)
{
    struct Case {
        const char *name;
        Qt::MouseButton button;
        bool click, rightClick, stillOpen;
    } cases[] = {
        {"left click runs the entry", Qt::LeftButton, true, false, false},
        {"right click asks the main file", Qt::RightButton, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QtMenus m;
        // Lists instead of flags, so an event that fires twice or for the wrong phrase fails the
        // comparison.
        std::vector<TCustomQozData *> clicks, rights;
        m.t.main->MenuEvents.OnPopupItemClick = [&](TExPopupMenu *, TCustomQozData *n,
                                                    TExCustomMenuItem *) { clicks.push_back(n); };
        m.t.main->MenuEvents.OnPopupItemRightClick =
            [&](TExPopupMenu *, TExCustomMenuItem *, int, int, int, TCustomQozData *n) {
                rights.push_back(n);
            };
        ShownPopup shown(m);
        ASSERT_NE(shown.form, nullptr);
        QPointer<TExForm> form = shown.form;
        shown.Click(Entry(shown.popup.Items(), 0), c.button);
        EXPECT_EQ(clicks, c.click ? std::vector<TCustomQozData *>{m.a}
                                  : std::vector<TCustomQozData *>{});
        EXPECT_EQ(rights, c.rightClick ? std::vector<TCustomQozData *>{m.a}
                                       : std::vector<TCustomQozData *>{});
        EXPECT_EQ(shown.popup.IsVisible(), c.stillOpen);
        // The reason is checked for the closing case alone; with the menu still open none has been
        // reported.
        if (!c.stillOpen) {
            EXPECT_EQ(shown.hidden, hrClick);
        }
    }
}

// With Shift held, a click on a folder entry switches the folder off instead of opening it. The
// entry is fetched again afterwards, and its own text colour marks the new state.
TEST(QtPopup, ShiftClickTogglesFolder)
{
    QtMenus m;
    ShownPopup shown(m);
    shown.Click(Entry(shown.popup.Items(), 1), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(m.sub->Active());
    EXPECT_TRUE(Entry(shown.popup.Items(), 1)->OwnTextColor);
}

// Keys passed to the open menu (as the caret pop-up forwards them) and keys
// typed into its window move the same selection, open and close sub-menu
// windows and run entries.
TEST(QtPopup, KeysDriveTheOpenMenuWindows)
{
    for (bool typedIntoWindow : {false, true}) {
        SCOPED_TRACE(typedIntoWindow ? "typed into the window" : "passed with DoKey");
        QtMenus m;
        std::vector<TCustomQozData *> clicks;
        m.t.main->MenuEvents.OnPopupItemClick = [&](TExPopupMenu *, TCustomQozData *n,
                                                    TExCustomMenuItem *) { clicks.push_back(n); };
        ShownPopup shown(m);
        TQtPopupMenu &popup = shown.popup;
        ASSERT_NE(shown.form, nullptr);
        // Sends one key by either route. DoKey takes virtual-key codes, so each call names the key
        // twice: Key_Down with 40, Key_Right with 39, Key_Left with 37 and Key_Return with 13.
        auto key = [&](Qt::Key qt, uint16_t vk) {
            // The keys go to the root's window even while the sub-menu is open, so that window has
            // to pass them on to the current level.
            if (typedIntoWindow)
                QTest::keyClick(shown.form, qt);
            else {
                popup.DoKey(vk, 0, true);
                popup.DoKey(vk, 0, false);
            }
            QCoreApplication::processEvents();
        };
        // Nothing is selected at first: the first Down selects Alpha at index 0, the second Sub at
        // index 1.
        key(Qt::Key_Down, 40);
        key(Qt::Key_Down, 40);
        TExMenuItem *subEntry = Entry(popup.Items(), 1);
        EXPECT_EQ(popup.SelectedItem(), subEntry);
        // Right opens the sub-menu, makes it the current level and selects its first entry, so
        // that Return can run it without another Down.
        key(Qt::Key_Right, 39);
        ASSERT_NE(popup.FormOf(subEntry), nullptr);
        EXPECT_TRUE(popup.FormOf(subEntry)->isVisible());
        ASSERT_EQ(popup.CurrentMenu(), subEntry);
        EXPECT_EQ(subEntry->SelIndex(), 0); // Beta preselected
        key(Qt::Key_Left, 37);
        // Left removes the sub-menu's window and returns control to the root level, whose window
        // stays open.
        EXPECT_EQ(popup.FormOf(subEntry), nullptr);
        EXPECT_EQ(popup.CurrentMenu(), &popup.Items());
        EXPECT_TRUE(shown.form->isVisible());
        // Opens the sub-menu a second time, which also proves that closing it with Left left it
        // usable.
        key(Qt::Key_Right, 39);
        key(Qt::Key_Return, 13);
        QCoreApplication::processEvents();
        // Beta alone: the keys that moved the selection or opened levels must not have run an
        // entry.
        EXPECT_EQ(clicks, std::vector<TCustomQozData *>{m.b});
        EXPECT_FALSE(popup.IsVisible());
        EXPECT_EQ(shown.hidden, hrClick);
    }
}

// Down through a menu taller than its window: the selected entry is always
// the last row shown, also once a separator (lower than an entry) has left
// the window at the top.
TEST(QtPopup, DownKeepsTheSelectionAmongTheRowsShown)
{
    TQtPopupMenu popup;
    const QStringList texts{"a", "b", "-", "c", "d", "e", "f", "g"};
    for (const QString &t : texts) {
        if (t == u"-") {
            popup.Items().InsertLast(std::make_unique<TExSplitter>());
            continue;
        }
        auto item = std::make_unique<TExMenuItem>();
        item->SetMenuText(t);
        popup.Items().InsertLast(std::move(item));
    }
    // Room for three entries and the separator, not for four entries.
    const TMenuMetrics m = popup.Metrics();
    // With rows of 20 px and separators of 8 px the rows get 3 * 20 + 8 + 6 = 74 px. Three entries
    // and the separator take 68 and fit, four entries take 80 and do not. The extra half
    // difference keeps the limit clear of both.
    popup.MaxHeight = 2 * m.MENUBEVEL + 2 * m.UPDOWNHEIGHT + 3 * m.RowHeight() + m.SeparatorHeight +
                      (m.RowHeight() - m.SeparatorHeight) / 2;
    popup.Popup(40, 50, 0, 0);
    ASSERT_TRUE(popup.IsVisible());
    EXPECT_EQ(RowTexts(popup, &popup.Items()), (QStringList{"a", "b", "-", "c"}));
    // Starts on "a", so the first Down in the loop must reach "b".
    popup.Items().Select(popup.Items().ChildMenu(0), false, false, false);
    // The separator is missing from this list because Down steps over it, from "b" straight to
    // "c".
    for (const char *want : {"b", "c", "d", "e", "f", "g"}) {
        SCOPED_TRACE(want);
        // A press and a release per step; a press counted twice would skip an entry and fail the
        // comparison.
        popup.DoKey(40, 0, true);
        popup.DoKey(40, 0, false);
        QCoreApplication::processEvents();
        const auto *sel = static_cast<const TExMenuItem *>(popup.SelectedItem());
        ASSERT_NE(sel, nullptr);
        EXPECT_EQ(sel->MenuText(), QLatin1String(want));
        // Read again after each key, since the rows shown change as the menu scrolls.
        const QStringList rows = RowTexts(popup, &popup.Items());
        EXPECT_TRUE(rows.contains(QLatin1String(want))) << rows.join(u' ').toStdString();
    }
    // With the separator scrolled out, just three entries fit, so the window ends on the last
    // three.
    EXPECT_EQ(RowTexts(popup, &popup.Items()), (QStringList{"e", "f", "g"}));
    popup.HideMenu(hrUserClose);
}

// Drags an edge of a window by a distance with the left button.
void DragEdge(TExForm *w, const QPoint &from, const QPoint &by)
{
    // Taken before the press. A drag of the left or top edge moves the window's origin, so a
    // position mapped later would no longer belong to the same starting point.
    const QPoint start = w->mapToGlobal(from);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(start + by), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

void ReleaseDrag(TExForm *w)
{
    // The position of the release does not matter: the size is the one the last move gave, and the
    // checks after a release rely on it.
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QCoreApplication::processEvents();
}

// Drags all four edges in turn on one open menu, so each block starts from the size and row limit
// the one before it left. Height drags change MaxItems, width drags change MaxPopupWidth, and the
// opposite edge stays where it was.
TEST(QtPopup, DraggingAnEdgeSetsTheWidthLimitOrTheRowLimitAndShowsWhichOne)
{
    TQtPopupMenu popup;
    for (int i = 0; i < 12; ++i) {
        auto item = std::make_unique<TExMenuItem>();
        // Wider than any window: the width limit decides the width.
        item->SetMenuText(QStringLiteral("entry %1 ").arg(i) + QString(200, u'x'));
        popup.Items().InsertLast(std::move(item));
    }
    popup.CanResizeWidth = popup.CanResizeHeight = true;
    // Five of the twelve entries, so the height can grow by whole rows before the entries run out.
    popup.MaxItems = 5;
    popup.SetMaxPopupWidth(300);
    // Each direction has a text for a value and one for the limit; %d is filled with the current
    // number, as in "rows 8".
    popup.Hints.ResizeWidth = QStringLiteral("width %d");
    popup.Hints.ResizeWidthMax = QStringLiteral("widest %d");
    popup.Hints.ResizeHeight = QStringLiteral("rows %d");
    popup.Hints.ResizeHeightMax = QStringLiteral("all rows");
    popup.Popup(40, 50, 0, 0);
    TExForm *w = popup.FormOf(&popup.Items());
    ASSERT_NE(w, nullptr);
    const int row = popup.Metrics().RowHeight();
    // A hidden hint and a missing one both give an empty string, so comparing with QString() means
    // that no hint is shown.
    const auto hint = [&] {
        auto *label = qobject_cast<QLabel *>(popup.HintWindow());
        return label && label->isVisible() ? label->text() : QString();
    };
    ASSERT_EQ(RowTexts(popup, &popup.Items()).size(), 5);

    // The bottom edge three rows down: three rows more, the top stays.
    QRect before = w->geometry();
    // Two pixels inside the window, within the strip that resizes. The hit test below confirms it
    // before the drag relies on it.
    const QPoint bottom(w->width() / 2, w->height() - 2);
    ASSERT_EQ(w->HitTest(bottom), htBottom);
    // Three row heights down turn the limit of 5 into 8 rows, and the window grows by exactly
    // those three rows.
    DragEdge(w, bottom, QPoint(0, 3 * row));
    EXPECT_EQ(popup.MaxItems, 8);
    EXPECT_EQ(RowTexts(popup, &popup.Items()).size(), 8);
    EXPECT_EQ(w->height(), before.height() + 3 * row);
    EXPECT_EQ(hint(), QStringLiteral("rows 8"));
    // For a look: the window as dragged, and its hint.
    if (const QString shots = qEnvironmentVariable("BVX_SHOTS"); !shots.isEmpty()) {
        w->grab().save(shots + QStringLiteral("/popup_resized.png"));
        popup.HintWindow()->grab().save(shots + QStringLiteral("/popup_resize_hint.png"));
    }
    ReleaseDrag(w);
    EXPECT_TRUE(popup.WasResized);
    EXPECT_EQ(hint(), QString()) << "the hint goes with the drag";
    EXPECT_EQ(w->y(), before.y());
    EXPECT_EQ(w->width(), before.width()) << "a height drag leaves the width";

    // The right edge far out: the widest window, and the row limit stays.
    before = w->geometry();
    const QPoint right(w->width() - 2, w->height() / 2);
    ASSERT_EQ(w->HitTest(right), htRight);
    // Far beyond any width allowed, so the limit has to stop it. The hint then uses the text for
    // the maximum.
    DragEdge(w, right, QPoint(5000, 0));
    EXPECT_EQ(w->width(), MaxPopupWidthLimit());
    EXPECT_EQ(popup.MaxPopupWidth(), MaxPopupWidthLimit());
    EXPECT_EQ(hint(), QStringLiteral("widest %1").arg(MaxPopupWidthLimit()));
    EXPECT_EQ(popup.MaxItems, 8) << "a width drag leaves the row limit";
    ReleaseDrag(w);
    EXPECT_EQ(w->x(), before.x());
    // Narrower by the left edge: the right edge stays.
    before = w->geometry();
    // Moving the left edge 200 px to the right takes 200 px off the width, and the width limit
    // follows the window's new width.
    DragEdge(w, QPoint(1, w->height() / 2), QPoint(200, 0));
    EXPECT_EQ(w->width(), before.width() - 200);
    EXPECT_EQ(hint(), QStringLiteral("width %1").arg(before.width() - 200));
    ReleaseDrag(w);
    EXPECT_EQ(w->geometry().right(), before.right());
    EXPECT_EQ(popup.MaxPopupWidth(), before.width() - 200);

    // The top edge two rows up: the bottom stays.
    before = w->geometry();
    // Upwards at the top edge means larger: two rows up turn the limit of 8 into 10.
    DragEdge(w, QPoint(w->width() / 2, 1), QPoint(0, -2 * row));
    EXPECT_EQ(popup.MaxItems, 10);
    ReleaseDrag(w);
    EXPECT_EQ(w->geometry().bottom(), before.bottom());
    EXPECT_EQ(w->height(), before.height() + 2 * row);

    // Past the last of more than ten entries: no limit to speak of.
    DragEdge(w, QPoint(w->width() / 2, w->height() - 2), QPoint(0, 6 * row));
    EXPECT_EQ(popup.MaxItems, 200);
    EXPECT_EQ(hint(), QStringLiteral("all rows"));
    EXPECT_EQ(RowTexts(popup, &popup.Items()).size(), 12);
    ReleaseDrag(w);
    popup.HideMenu(hrUserClose);
}

// Escape pressed inside a sub-menu closes the root level as well, and reports a close by the user
// rather than a click.
TEST(QtPopup, EscapeClosesTheWholeMenu)
{
    QtMenus m;
    ShownPopup shown(m);
    ASSERT_NE(shown.form, nullptr);
    QPointer<TExForm> form = shown.form;
    // Down, Down, Right and Escape: the selection reaches Sub, the sub-menu opens, and Escape is
    // pressed while it is the current level.
    for (uint16_t vk : {40, 40, 39, 27}) {
        shown.popup.DoKey(vk, 0, true);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.popup.IsVisible());
    // The window may be deleted or just hidden by now; the QPointer turns null in the first case,
    // so neither is an error.
    EXPECT_TRUE(!form || !form->isVisible());
    EXPECT_EQ(shown.popup.FormOf(Entry(shown.popup.Items(), 1)), nullptr);
    EXPECT_EQ(shown.hidden, hrUserClose);
    EXPECT_EQ(shown.popup.CurrentMenu(), nullptr);
}

// Typed characters filter the open level; its title bar shows the edit;
// Escape first ends the search, then closes.
TEST(QtPopup, TypingSearchesTheLevelAndShowsTheEdit)
{
    QtMenus m;
    // Added before the menu is shown, so the root level has three entries: Alpha, Sub and Alps.
    m.t.Phrase(m.root, QStringLiteral("Alps"));
    TQtPopupMenu popup;
    popup.QuickSearchCount = 0;
    // Lets a match lie inside the text: "lp" is found in Alpha and Alps, though neither starts
    // with it, and Sub drops out.
    popup.QuickSearchMustStart = false;
    m.root->ShowPopupMenu(40, 50, &popup, 0, QString(), QString(), false);
    TExForm *form = popup.FormOf(&popup.Items());
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form, QStringLiteral("lp"));
    // The search runs some time after the last key, so the rows are compared once the match text
    // is there and not right after typing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.Items().QuickEditMatchText().isEmpty(); }));
    EXPECT_EQ(RowTexts(popup, &popup.Items()), (QStringList{"Alpha|[al]", "Alps"}));
    QLineEdit *edit = form->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("lp"));
    EXPECT_EQ(popup.SelectedItem(), popup.Items().ChildMenu(0)) << "the first match is selected";
    const QString shot = m.t.temp.path() + QStringLiteral("/search.png");
    form->grab().save(shot);
    if (const char *keep = getenv("BVX_SCREENSHOT_DIR"))
        form->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/menu_search.png"));

    QTest::keyClick(form, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup.IsVisible());
    // All three entries are back after the first Escape, and the menu is still open for the second
    // one.
    EXPECT_EQ(RowTexts(popup, &popup.Items()).size(), 3);
    QTest::keyClick(form, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup.IsVisible());
}

// The hint of the selected entry shows beside the window, left of it when
// the right side has no room; a plain hint is cut to HintLength.
TEST(QtPopup, HintsGoWhereTheyFit)
{
    QtMenus m;
    m.a->SetDescription(QStringLiteral("Alpha"));
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect mon = screen->availableGeometry();
    for (bool nearRight : {false, true}) {
        SCOPED_TRACE(nearRight ? "no room on the right" : "room on the right");
        TQtPopupMenu popup;
        // No delay, which keeps the wait for the hint below short.
        popup.HintDelay = 0;
        // The limit counts the ellipsis: seven characters of the text, "a rathe", and the one for
        // the cut make eight.
        popup.HintLength = 8;
        const int x = nearRight ? mon.right() - 200 : mon.left() + 20;
        m.root->ShowPopupMenu(x, mon.top() + 20, &popup, 0, QString(), QString(), false);
        TExMenuItem &root = popup.Items();
                auto *alpha = root.ChildMenu(0);
        alpha->OnItemHint = [](TExCustomMenuItem *, TMenuHint &h) {
            h.Format = hfPlain;
            h.Text = "a rather long hint text";
        };
        if (nearRight) {
            // The window's right edge 20 px before the monitor's.
            const QRect g = popup.FormOf(&root)->geometry();
            // Placed by its real width, which is known once the window is shown. The 20 px left
            // beside it are too few for the hint, which has to go to the other side.
            popup.MoveTo(mon.right() - 20 - g.width(), g.top());
        }
        root.SelectChild(0, false, false);
        // The hint appears through the event loop, so its window may not exist yet right after the
        // selection.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup.HintWindow() && popup.HintWindow()->isVisible(); }));
        auto *hint = static_cast<QLabel *>(popup.HintWindow());
        EXPECT_EQ(hint->text(), QStringLiteral("a rathe") + QChar(0x2026));
        const QRect menuRect = popup.FormOf(&root)->geometry();
        if (nearRight)
            EXPECT_LE(hint->geometry().right(), menuRect.left());
        else
            EXPECT_GE(hint->geometry().left(), menuRect.right());
        // The hint has to go with its menu. The widget is still read on the next line, so hiding
        // must not delete it at once.
        popup.HideMenu(hrProgram);
        EXPECT_FALSE(hint->isVisible());
    }
}

// A folder's toolbar is the same kind of menu, kept open in a window with a title that does not
// take the keyboard focus. The test checks its place, width and entries, and that the main file
// lists it.
TEST(QtToolbar, CreateShowsAToolWindow)
{
    QtMenus m;
    m.root->CreateToolbar(30, 40, 220);
    auto *bar = static_cast<TQtPopupMenu *>(m.root->Toolbar());
    ASSERT_NE(bar, nullptr);
    QWidget *w = bar->Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Root"));
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    EXPECT_EQ(bar->MaxPopupWidth(), 220);
    EXPECT_LE(w->width(), 220);
    // A line parts the entries from the one that adds a phrase.
    EXPECT_EQ(RowTexts(*bar, &bar->Items()), (QStringList{"Alpha|[al]", "Sub", "-", "text713"}));
    EXPECT_EQ(m.t.main->toolbars, std::vector<TCustomQozFolder *>{m.root});

    // A renamed phrase shows in the toolbar.
    m.a->SetDescription(QStringLiteral("Alpha 2"));
    // Carries out deletions the rename may have left pending, while the toolbar object itself has
    // to stay the same, since the next line goes on using it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // value(0) gives an empty string for an empty list, so a toolbar without rows fails the
    // comparison instead of stopping the run.
    EXPECT_EQ(RowTexts(*bar, &bar->Items()).value(0), QStringLiteral("Alpha 2|[al]"));
}

// Closing the window asks the main file first. If it agrees, the toolbar and its node in the
// desktop file go; if it refuses, both stay and the toolbar is still visible.
TEST(QtToolbar, UserCloseRemovesDesktopNode)
{
    struct Case {
        const char *name;
        bool allowed;
    } cases[] = {{"closed", true}, {"the main file refuses", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QtMenus m;
        m.t.main->MenuEvents.OnToolbarCanClose = [&](TCustomQozFolder *f) {
            EXPECT_EQ(f, m.root);
            return c.allowed;
        };
        m.root->CreateToolbar(10, 10, 0);
        const QString node = m.Node(m.root);
        // Creating the toolbar has to store the node already, or its absence after closing would
        // prove nothing.
        ASSERT_TRUE(m.config->PathExists(node));
        QWidget *w = static_cast<TQtPopupMenu *>(m.root->Toolbar())->Window();
        ASSERT_NE(w, nullptr);
        // Goes through the widget's close event, the way the window system asks a window to close.
        w->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m.root->Toolbar() != nullptr, !c.allowed);
        EXPECT_EQ(m.root->ToolbarVisible(), !c.allowed);
        EXPECT_EQ(m.config->PathExists(node), !c.allowed);
        // A second reader on the same path sees what was saved, not what the first one holds in
        // memory. Its fallback content has no such node, so in the refused case the node must come
        // from the file itself.
        TXMLConfigFile reread(m.configPath, QStringLiteral("UTF-8"), QStringLiteral("<xml/>"));
        EXPECT_EQ(reread.PathExists(node), !c.allowed);
    }
}

// The toolbar's title bar ends in a close button: the pointer over it
// lights its field, a click closes the toolbar unless the main file refuses;
// the rest of the title bar moves the window.
TEST(QtToolbar, TheTitleBarsCloseButtonClosesTheToolbar)
{
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "closed" : "the main file refuses");
        QtMenus m;
        m.t.main->MenuEvents.OnToolbarCanClose = [&](TCustomQozFolder *) { return allowed; };
        m.root->CreateToolbar(10, 10, 0);
        auto *bar = static_cast<TQtPopupMenu *>(m.root->Toolbar());
        auto *w = static_cast<TExForm *>(bar->Window());
        ASSERT_NE(w, nullptr);
        const TLevelLayout *l = bar->LayoutOf(&bar->Items());
        ASSERT_NE(l, nullptr);
        const QRect close = l->CloseBtnRect;
        ASSERT_FALSE(close.isEmpty());
        EXPECT_TRUE(l->TitleRect.contains(close));
        // right() is the last column inside the button and width() - 1 the last one of the window:
        // in a window 220 px wide the button ends at column 214.
        EXPECT_EQ(close.right(), w->width() - 1 - 1 - 4);
        EXPECT_EQ(w->HitTest(close.center()), htClient) << "the button does not move the window";
        EXPECT_EQ(w->HitTest(QPoint(20, close.center().y())), htCaption);
        // Hover: the field beside the cross turns lighter.
        const QPoint field(close.left() - 1, close.center().y());
        const QRgb before = w->Buffer.pixel(field);
        // Two moves again, because the first one after opening may be ignored.
        for (const QPoint &at : {close.center() - QPoint(1, 0), close.center()}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
        }
        EXPECT_NE(w->Buffer.pixel(field), before);
        if (const QString shots = qEnvironmentVariable("BVX_SHOTS"); !shots.isEmpty() && allowed)
            w->grab().save(shots + QStringLiteral("/toolbar_close_hover.png"));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, close.center());
        QCoreApplication::processEvents();
        // The window may be deleted with a delay after the click, so pending deletions run before
        // the folder is asked about its toolbar.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m.root->Toolbar() != nullptr, !allowed);
        EXPECT_EQ(m.root->ToolbarVisible(), !allowed);
    }
}

// A double click on the toolbar's title folds it to its title bar: no rows,
// only the side edges resize; a second one unfolds it; a toolbar built
// again keeps the fold.
TEST(QtToolbar, ADoubleClickOnTheTitleFoldsTheToolbarToItsTitle)
{
    QtMenus m;
    m.root->CreateToolbar(10, 10, 0);
    auto *bar = static_cast<TQtPopupMenu *>(m.root->Toolbar());
    auto *w = static_cast<TExForm *>(bar->Window());
    ASSERT_NE(w, nullptr);
    // Size and title position are read before folding, as the layout changes with it.
    const QSize open = w->size();
    const int titleBottom = bar->LayoutOf(&bar->Items())->TitleRect.bottom();
    const QPoint grip(20, titleBottom / 2 + 2);
    ASSERT_EQ(w->HitTest(grip), htCaption);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, grip);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->IsCollapsed());
    // bottom() is the last row of the title bar, so a value of 19 means 20 rows of pixels; the
    // frame's lower line makes the height 21.
    EXPECT_EQ(w->height(), titleBottom + 2) << "the title bar and the frame";
    EXPECT_EQ(w->width(), open.width());
    EXPECT_TRUE(RowTexts(*bar, &bar->Items()).isEmpty());
    // Without rows there is no height to set, so the lower edge gives up its resize strip while
    // the right edge keeps its own.
    EXPECT_NE(w->HitTest(QPoint(w->width() / 2, w->height() - 2)), htBottom);
    EXPECT_EQ(w->HitTest(QPoint(w->width() - 2, w->height() / 2)), htRight);
    if (const QString shots = qEnvironmentVariable("BVX_SHOTS"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/toolbar_collapsed.png"));
    // Keys do not reach the hidden rows.
    bar->DoKey(40, 0, true);
    EXPECT_EQ(bar->SelectedItem(), nullptr);
    // Built again (its folder changed), the toolbar stays folded.
    m.root->ReCreateToolbar();
    // Building the toolbar again may replace the pop-up and its window, so both pointers are
    // fetched anew before they are used.
    bar = static_cast<TQtPopupMenu *>(m.root->Toolbar());
    w = static_cast<TExForm *>(bar->Window());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(bar->IsCollapsed());
    EXPECT_EQ(w->height(), titleBottom + 2);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, grip);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->IsCollapsed());
    // The open size survives both the folding and the rebuilding in between.
    EXPECT_EQ(w->size(), open);
    // Alpha, Sub, the separator and the entry that adds a phrase.
    EXPECT_EQ(RowTexts(*bar, &bar->Items()).size(), 4);
}

// Deleting a folder takes its open toolbar along, both the window and its place in the main file's
// list.
TEST(QtToolbar, DeletedFolderClosesItsWindow)
{
    QtMenus m;
    m.sub->CreateToolbar(10, 10, 0);
    // The QPointer turns null when the widget is destroyed, which tells a deleted window from one
    // that is merely hidden.
    QPointer<QWidget> w = static_cast<TQtPopupMenu *>(m.sub->Toolbar())->Window();
    ASSERT_TRUE(w);
    m.root->DeleteChild(m.sub);
    // The window may be waiting for its deletion; without this the pointer could still be set
    // below. Nothing after the delete uses the folder any more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_TRUE(m.t.main->toolbars.empty());
}

// A drag by the title bar must reach three places: the window, the folder's stored position and
// the desktop file.
TEST(QtToolbar, MovedByTheUserIsStored)
{
    QtMenus m;
    m.root->CreateToolbar(10, 10, 0);
    auto *bar = static_cast<TQtPopupMenu *>(m.root->Toolbar());
    auto *w = static_cast<TExForm *>(bar->Window());
    ASSERT_NE(w, nullptr);
    // Dragged by its title bar.
    const QPoint grip(20, 10);
    ASSERT_EQ(w->HitTest(grip), htCaption);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, grip);
    // The local position stays at the grip, as it does when a window follows the pointer; the
    // global one carries the distance. The drag therefore has to be computed from global
    // positions.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip), w->mapToGlobal(QPointF(grip + QPoint(110, 120))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, grip + QPoint(110, 120));
    QCoreApplication::processEvents();
    // From 10, 10 by 110 and 120 px to 120, 130. The release, given relative to the window, must
    // not move it further.
    EXPECT_EQ(w->pos(), QPoint(120, 130));
    EXPECT_EQ(m.root->toolX, 120);
    EXPECT_EQ(m.root->toolY, 130);
    EXPECT_EQ(m.config->SelectXPath(m.Node(m.root) + QStringLiteral("/x")), QStringLiteral("120"));
}

// Dragging an entry out of the menu reports the entry and the place it was dropped at. Letting go
// on another entry reports nothing, and in both cases the menu stays open.
TEST(QtPopup, AnEntryDraggedOutOfTheMenuIsHandedToTheOwnerWhereItIsLetGo)
{
    QtMenus m;
    ShownPopup shown(m);
    TQtPopupMenu &popup = shown.popup;
    ASSERT_NE(shown.form, nullptr);
    struct TEnd {
        TExCustomMenuItem *Item;
        QPoint At;
    };
    std::vector<TEnd> ends;
    popup.OnDragEnd = [&](TExCustomMenuItem *Item, int Effect, int X, int Y) {
        EXPECT_EQ(Effect, 1);
        ends.push_back({Item, QPoint(X, Y)});
    };
    TExMenuItem *folder = nullptr;
    // Found by the tree node in Data instead of by position, so the order of the entries does not
    // matter here.
    for (int i = 0; i < popup.Items().ChildCount(); ++i)
        if (Entry(popup.Items(), i)->Data == m.sub)
            folder = Entry(popup.Items(), i);
    ASSERT_NE(folder, nullptr);
    const QPoint row = popup.RowRect(folder).center();
    TExMenuItem *phrase = nullptr;
    for (int i = 0; i < popup.Items().ChildCount(); ++i)
        if (Entry(popup.Items(), i)->Data == m.a)
            phrase = Entry(popup.Items(), i);
    ASSERT_NE(phrase, nullptr);
    const QPoint other = popup.RowRect(phrase).center();
    // A shorter way would count as a click with a shaky hand and not as a drag, and the first case
    // would then test something else.
    ASSERT_GT((other - row).manhattanLength(), QApplication::startDragDistance());
    struct TCase {
        const char *Name;
        QPoint Release; // in the menu's window
        bool Ended;
    } cases[] = {
        {"let go on another entry", other, false},
        {"let go beside the menu", QPoint(-200, row.y()), true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Both cases use the same open menu, so the reports of the one before must not be counted
        // again.
        ends.clear();
        QTest::mouseMove(shown.form, row);
        QTest::mousePress(shown.form, Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseMove(shown.form, c.Release);
        QTest::mouseRelease(shown.form, Qt::LeftButton, Qt::NoModifier, c.Release);
        QCoreApplication::processEvents();
        ASSERT_EQ(ends.size(), c.Ended ? 1u : 0u);
        if (c.Ended) {
            EXPECT_EQ(ends.front().Item, folder);
            // The report gives screen coordinates, while the release was given relative to the
            // menu's window.
            EXPECT_EQ(ends.front().At, shown.form->mapToGlobal(c.Release));
        }
        // Still the starting value: the drag has neither closed the menu nor run the entry it
        // began on.
        EXPECT_EQ(shown.hidden, -1);
    }
}

// The last fixed entry of a sub-menu opened from a toolbar has a text of its own, text712, where
// the toolbar itself ends in text713.
TEST(QtToolbar, SubMenuPopupRenamesLastStaticEntry)
{
    QtMenus m;
    m.root->CreateToolbar(10, 10, 0);
    auto *bar = static_cast<TQtPopupMenu *>(m.root->Toolbar());
    auto *subEntry = Entry(bar->Items(), 1);
    TExForm *w = bar->FormOf(&bar->Items());
    ASSERT_NE(w, nullptr);
    const QPoint at = bar->RowRect(subEntry).center();
    // The sub-menu is expected right after the click, without a round of the event loop in
    // between.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_NE(bar->FormOf(subEntry), nullptr);
    EXPECT_EQ(static_cast<TExMenuItem *>(subEntry->StaticItem(subEntry->StaticCount() - 1))->MenuText(),
              QStringLiteral("text712"));
}

// Colour values that name a system colour are looked up in the palette Qt uses for menus; other
// values are taken as plain colours.
TEST(QtColours, SystemColourIndicesPaintFromTheMenuPalette)
{
    const QPalette menu = QApplication::palette("QMenu");
    struct Case {
        TColor value;
        QColor want;
    } cases[] = {
        {clMenu, menu.color(QPalette::Window)},
        {clMenuText, menu.color(QPalette::WindowText)},
        {clHighlight, menu.color(QPalette::Highlight)},
        {clHighlightText, menu.color(QPalette::HighlightedText)},
        {clGrayText, menu.color(QPalette::Disabled, QPalette::Text)},
        {clBtnText, menu.color(QPalette::ButtonText)},
        {0x332211, QColor(0x11, 0x22, 0x33)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MenuQColor(c.value), c.want) << std::hex << c.value;
}

} // namespace
} // namespace bvx
