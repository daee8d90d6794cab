// The caret pop-up of the real program: an abbreviation that two phrases share
// offers both at the caret while the keyboard focus stays in the application;
// Down moves the choice without reaching the application, Enter inserts the
// chosen phrase there, and Escape closes the offer. A folder's abbreviation
// offers the folder's phrases the same way.
#include "e2e_keyboard.h"
#include "e2e_rich.h"
#include "e2e_session.h"
#include "foundation/hotkey_codes.h"
#include "tools/text_target_client.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The plain edit of the target, which shows a Down or Enter that reaches it.
bool TypePlain(TKeyboard &Keys, TTextTarget &Target, const QString &Text)
{
    QString shown = Target.Plain();
    for (QChar c : Text) {
        Keys.Type(char(c.unicode()));
        shown += c;
        if (c == u' ')
            return true;
        if (!Target.WaitPlain(shown))
            return false;
    }
    return true;
}

class TDisplay
{
public:
    TDisplay() : fD(XOpenDisplay(nullptr)) {}
    ~TDisplay()
    {
        if (fD)
            XCloseDisplay(fD);
    }
    bool Open() const { return fD != nullptr; }
    void Tap(KeySym Key)
    {
        const KeyCode code = XKeysymToKeycode(fD, Key);
        XTestFakeKeyEvent(fD, code, True, 0);
        XSync(fD, False);
        QThread::msleep(30);
        XTestFakeKeyEvent(fD, code, False, 0);
        XSync(fD, False);
        QThread::msleep(30);
    }
    // Key pressed while Modifier is held.
    void Chord(KeySym Modifier, KeySym Key)
    {
        const KeyCode mod = XKeysymToKeycode(fD, Modifier);
        XTestFakeKeyEvent(fD, mod, True, 0);
        XSync(fD, False);
        QThread::msleep(30);
        Tap(Key);
        XTestFakeKeyEvent(fD, mod, False, 0);
        XSync(fD, False);
        QThread::msleep(30);
    }
    // Presses and releases of Keys as fast as the display takes them, as a
    // user's quick fingers ahead of a busy program.
    void TapAtOnce(const std::vector<KeySym> &Keys)
    {
        for (KeySym k : Keys) {
            const KeyCode code = XKeysymToKeycode(fD, k);
            XTestFakeKeyEvent(fD, code, True, 0);
            XTestFakeKeyEvent(fD, code, False, 0);
        }
        XSync(fD, False);
    }
    // Another client holds the keyboard: a grab of our own fails.
    bool KeyboardHeldElsewhere()
    {
        const int r = XGrabKeyboard(fD, DefaultRootWindow(fD), False, GrabModeAsync, GrabModeAsync,
                                    CurrentTime);
        if (r == GrabSuccess)
            XUngrabKeyboard(fD, CurrentTime);
        XSync(fD, False);
        return r == AlreadyGrabbed || r == GrabFrozen;
    }
    Window Focus()
    {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(fD, &w, &revert);
        return w;
    }
    // Mapped top-level windows that bypass the window manager (menus), in
    // screen coordinates.
    std::vector<QRect> MenuWindows() { return TopWindows(true); }
    // The mapped windows of the pop-up's levels: they are tool windows, the
    // previews and hints beside them tool tips, an entry's menu a pop-up menu.
    std::vector<QRect> LevelWindows() { return TopWindows(true, "_NET_WM_WINDOW_TYPE_UTILITY"); }
    // Mapped top-level windows; BypassOnly: those that bypass the window
    // manager; Type: only those whose window type names that atom.
    std::vector<QRect> TopWindows(bool BypassOnly, const char *Type = nullptr)
    {
        std::vector<QRect> r;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(fD, DefaultRootWindow(fD), &root, &parent, &children, &count))
            return r;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(fD, children[i], &a) && a.map_state == IsViewable &&
                (a.override_redirect || !BypassOnly) && a.width > 20 && a.height > 10 &&
                (!Type || HasWindowType(children[i], Type)))
                r.emplace_back(a.x, a.y, a.width, a.height);
        }
        XFree(children);
        return r;
    }
    // Window's _NET_WM_WINDOW_TYPE lists the atom named Type.
    bool HasWindowType(Window W, const char *Type)
    {
        const Atom property = XInternAtom(fD, "_NET_WM_WINDOW_TYPE", False);
        const Atom wanted = XInternAtom(fD, Type, False);
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, rest = 0;
        unsigned char *data = nullptr;
        bool found = false;
        if (XGetWindowProperty(fD, W, property, 0, 32, False, XA_ATOM, &actual, &format, &count,
                               &rest, &data) == Success &&
            data) {
            if (actual == XA_ATOM && format == 32) {
                const auto *atoms = reinterpret_cast<const Atom *>(data);
                for (unsigned long i = 0; i < count && !found; ++i)
                    found = atoms[i] == wanted;
            }
            XFree(data);
        }
        return found;
    }
    void MoveTo(const QPoint &P)
    {
        XTestFakeMotionEvent(fD, -1, P.x(), P.y(), 0);
        XSync(fD, False);
        QThread::msleep(80);
    }
    void Click(const QPoint &P, unsigned Button)
    {
        MoveTo(P);
        XTestFakeButtonEvent(fD, Button, True, 0);
        XSync(fD, False);
        QThread::msleep(60);
        XTestFakeButtonEvent(fD, Button, False, 0);
        XSync(fD, False);
        QThread::msleep(60);
    }
    // The mouse button Button pressed (Down) or let go where the pointer is.
    void Press(unsigned Button, bool Down)
    {
        XTestFakeButtonEvent(fD, Button, Down ? True : False, 0);
        XSync(fD, False);
        QThread::msleep(60);
    }
    // Mapped top-level windows that bypass the window manager: menus.
    int MappedMenus()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int n = 0;
        if (!XQueryTree(fD, DefaultRootWindow(fD), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(fD, children[i], &a) && a.map_state == IsViewable &&
                a.override_redirect && a.width > 20 && a.height > 10)
                ++n;
        }
        XFree(children);
        return n;
    }

private:
    Display *fD;
};

void Shot(const QString &Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
        screen->grabWindow(0).toImage().save(dir + u'/' + Name);
    }
}

// Rows of the window's picture, from its top, that hold a horizontal line:
// most of the row one colour that the rows two above and two below do not
// have as theirs.
std::vector<int> HorizontalLines(const QRect &Window)
{
    std::vector<int> lines;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return lines;
    const QImage img = screen->grabWindow(0, Window.x(), Window.y(), Window.width(),
                                          Window.height())
                           .toImage();
    const auto major = [&](int Y, int &Share) {
        std::map<QRgb, int> counts;
        for (int x = 4; x < img.width() - 4; ++x)
            ++counts[img.pixel(x, Y)];
        const auto it = std::max_element(counts.begin(), counts.end(),
                                          [](auto &a, auto &b) { return a.second < b.second; });
        Share = it->second * 100 / std::max(1, img.width() - 8);
        return it->first;
    };
    int share = 0;
    for (int y = 3; y < img.height() - 3; ++y) {
        int above = 0, below = 0;
        const QRgb c = major(y, share);
        if (share < 80)
            continue;
        if (major(y - 2, above) != c && major(y + 2, below) != c)
            lines.push_back(y);
    }
    return lines;
}

// A phrase file whose two phrases share the abbreviation "gzw".
QString ChoiceFile(const QTemporaryDir &Data)
{
    return WritePhraseFile(Data.filePath(QStringLiteral("choice.qzp")),
                           {{QStringLiteral("gzw"), QStringLiteral("Erste Wahl")},
                            {QStringLiteral("gzw"), QStringLiteral("Zweite Wahl")}},
                           Data.path() + u'/');
}

// A phrase file with the folder "Greetings" (abbreviation "grx") holding
// two phrases.
QString FolderFile(const QTemporaryDir &Data)
{
    return WritePhraseFileWith(
        Data.filePath(QStringLiteral("folder.qzp")), Data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            auto *folder = static_cast<TCustomQozFolder *>(file->InsertNew(
                file->LastChild(), dtFolder, QStringLiteral("Greetings"), QString(), false));
            folder->AddDefaultAutotextTriggerWithText(QStringLiteral("grx"));
            for (const auto &[description, text] :
                 {std::pair{QStringLiteral("Hello"), QStringLiteral("Hello there")},
                  std::pair{QStringLiteral("Bye"), QStringLiteral("Goodbye now")}}) {
                auto *p = static_cast<TQozPhrase *>(folder->InsertNew(
                    folder->LastChild(), dtPhrase, description, QString(), false));
                p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
            }
        });
}

// The program started, its phrase file loaded and its window ready.
::testing::AssertionResult StartedWithTheFile(TProgramSession &Session)
{
    if (!Session.Start(QStringLiteral(BVX_PROGRAM)))
        return ::testing::AssertionFailure() << "did not start";
    if (!Session.WaitLog(QStringLiteral("Phrase files loaded: 1 files")) ||
        !Session.WaitLog(QStringLiteral("Main window ready")))
        return ::testing::AssertionFailure() << Session.LogText().toStdString();
    return ::testing::AssertionSuccess();
}

// Started so, and its keyboard hook ready too.
::testing::AssertionResult StartedWithTheHook(TProgramSession &Session)
{
    if (::testing::AssertionResult started = StartedWithTheFile(Session); !started)
        return started;
    if (!Session.WaitLog(QStringLiteral("Hook Ready"), 30000))
        return ::testing::AssertionFailure() << Session.LogText().toStdString();
    return ::testing::AssertionSuccess();
}

// The target's window shows; the keyboard and the display are open.
void ReadyToType(TTextTarget &Target, TKeyboard &Keys, TDisplay &Display)
{
    ASSERT_NE(Target.Window(), 0u);
    ASSERT_TRUE(Keys.Open() && Display.Open());
}

// The target has the focus for typing, its text cleared.
void FocusCleared(TTextTarget &Target, TKeyboard &Keys)
{
    ASSERT_TRUE(Target.Focus(true));
    Keys.SetActiveWindow(Target.Window());
    ASSERT_TRUE(Target.Clear());
}

// Typed goes into the cleared target and an offer opens for it while the
// target shows it. Focused: the window with the focus before typing;
// MenusBefore: how many menus showed then.
void TypedAndOffered(TProgramSession &Session, TTextTarget &Target, TKeyboard &Keys,
                     TDisplay &Display, const QString &Typed, Window &Focused, int &MenusBefore)
{
    ASSERT_NO_FATAL_FAILURE(FocusCleared(Target, Keys));
    Focused = Display.Focus();
    MenusBefore = Display.MappedMenus();
    ASSERT_TRUE(TypePlain(Keys, Target, Typed));
    ASSERT_TRUE(WaitFor([&] { return Display.MappedMenus() > MenusBefore; }, 15000))
        << Session.LogText().right(3000).toStdString();
    ASSERT_TRUE(Target.WaitPlain(Typed));
}

} // namespace

TEST(CaretPopupOnDisplay, ChoiceKeepsTheFocusAndEnterInsertsTheChosenPhrase)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom>"));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));

    struct Case {
        const char *Name;
        std::vector<KeySym> Keys; // pressed while the choice shows
        QString Shown;            // the target's text afterwards
    } cases[] = {
        // The first entry is selected; Down moves to the other one.
        {"Down and Enter", {XK_Down, XK_Return}, QStringLiteral("Erste Wahl ")},
        // Escape closes the choice and does not reach the application; the
        // abbreviation stays as typed.
        {"Escape", {XK_Escape}, QStringLiteral("gzw ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Window focused = 0;
        int menusBefore = 0;
        ASSERT_NO_FATAL_FAILURE(TypedAndOffered(session, target, keys, display,
                                                QStringLiteral("gzw "), focused, menusBefore));
        // The user reads the preview of the selected phrase beside the offer.
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore + 2; }, 15000));
        // The offer does not take the keyboard from the application.
        EXPECT_EQ(display.Focus(), focused);
        Shot(QStringLiteral("brevantix_caret_popup_%1.png").arg(c.Keys.size()));
        for (KeySym k : c.Keys)
            display.Tap(k);
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
        // Neither Down nor Enter reached the edit as a new line.
        EXPECT_TRUE(target.WaitPlain(c.Shown)) << target.Plain().toStdString() << "\n"
                                               << session.LogText().right(3000).toStdString();
        EXPECT_EQ(display.Focus(), focused);
    }
    // With the offer closed Escape is the application's again; it is the
    // first Escape the application gets.
    display.Tap(XK_Escape);
    EXPECT_TRUE(target.Wait([&] { return target.EscapesReceived() > 0; }));
    EXPECT_EQ(target.EscapesReceived(), 1);
}

TEST(CaretPopupOnDisplay, ChoiceLeftAloneClosesAfterTheTimeout)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<PopupHideTime>1</PopupHideTime>"));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")))
        << session.LogText().toStdString();
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    ASSERT_TRUE(target.Focus(true));
    keys.SetActiveWindow(target.Window());
    const int menusBefore = display.MappedMenus();
    ASSERT_TRUE(TypePlain(keys, target, QStringLiteral("gzw ")));
    ASSERT_TRUE(WaitFor([&] { return display.MappedMenus() > menusBefore; }, 15000))
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
    // Closed by the program: its keys are free again, Down and Enter reach the edit.
    display.Tap(XK_Return);
    EXPECT_TRUE(target.WaitPlain(QStringLiteral("gzw \n"))) << target.Plain().toStdString();
}

namespace
{

struct TKeysAtOnce {
    const char *Name;
    std::vector<KeySym> Keys; // pressed together while the offer shows
    QString Shown;            // what the target shows afterwards
};

// Types "gzw " for each case, presses its keys at once while the offer
// shows, with a new user's settings (Tab the execute key).
void ExpectKeysAtOnce(const std::vector<TKeysAtOnce> &Cases)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom>"));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    int round = 0;
    for (const TKeysAtOnce &c : Cases) {
        SCOPED_TRACE(c.Name);
        Window focused = 0;
        int menusBefore = 0;
        ASSERT_NO_FATAL_FAILURE(TypedAndOffered(session, target, keys, display,
                                                QStringLiteral("gzw "), focused, menusBefore));
        if (round++ == 1)
            Shot(QStringLiteral("brevantix_caret_popup_at_once.png"));
        display.TapAtOnce(c.Keys);
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
        EXPECT_TRUE(target.WaitPlain(c.Shown)) << target.Plain().toStdString() << "\n"
                                               << session.LogText().right(4000).toStdString();
    }
}

} // namespace

// The execute key chooses at once; the Enter the offer does not use yet
// reaches the application. ("Zweite Wahl" is offered first and selected.)
TEST(CaretPopupOnDisplay, TabChoosesAndAnEarlyEnterReachesTheApplication)
{
    ExpectKeysAtOnce({
        {"Tab, the execute key", {XK_Tab}, QStringLiteral("Zweite Wahl ")},
        {"Enter before choosing goes to the application", {XK_Return}, QStringLiteral("gzw \n")},
    });
}

// Down and Enter pressed at once, the moment the offer shows, choose in the
// order pressed; neither reaches the application, so exactly the
// abbreviation is taken back.
TEST(CaretPopupOnDisplay, NavigationAndEnterAtOnceChooseInTheOrderPressed)
{
    ExpectKeysAtOnce({
        {"Down and Enter at once", {XK_Down, XK_Return}, QStringLiteral("Erste Wahl ")},
        {"Down, Down and Enter at once",
         {XK_Down, XK_Down, XK_Return},
         QStringLiteral("Zweite Wahl ")},
    });
}

// A folder's abbreviation offers the folder's phrases at the caret; Enter
// (with or without moving first) inserts the chosen phrase in place of the
// folder's abbreviation and does not reach the application itself.
TEST(CaretPopupOnDisplay, AFoldersAbbreviationOffersItsPhrasesAndEnterReplacesTheAbbreviation)
{
    QTemporaryDir data;
    const QString list = FolderFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom>"));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));

    struct Case {
        const char *Name;
        std::vector<KeySym> Keys; // pressed while the folder's phrases show
        QString Phrase;           // what the target shows afterwards, before the delimiter
    } cases[] = {
        // The folder's first phrase is selected as the offer opens.
        {"Enter", {XK_Return}, QStringLiteral("Hello there")},
        {"Down and Enter", {XK_Down, XK_Return}, QStringLiteral("Goodbye now")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Window focused = 0;
        int menusBefore = 0;
        ASSERT_NO_FATAL_FAILURE(TypedAndOffered(session, target, keys, display,
                                                QStringLiteral("grx "), focused, menusBefore));
        EXPECT_EQ(display.Focus(), focused);
        // Time to paint the offer for the picture only.
        QThread::msleep(400);
        Shot(QStringLiteral("brevantix_folder_offer_%1.png").arg(c.Keys.size()));
        for (KeySym k : c.Keys)
            display.Tap(k);
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
        // The abbreviation went, the phrase came, the delimiter typed after
        // the abbreviation stays behind it, and no new line was typed.
        EXPECT_TRUE(target.WaitPlain(c.Phrase + u' '))
            << target.Plain().toStdString() << "\n"
            << session.LogText().right(3000).toStdString();
        EXPECT_EQ(display.Focus(), focused);
    }
}

namespace
{

// The menu windows in Now that were not in Before.
std::vector<QRect> NewWindows(const std::vector<QRect> &Before, const std::vector<QRect> &Now)
{
    std::vector<QRect> r;
    for (const QRect &w : Now)
        if (std::find(Before.begin(), Before.end(), w) == Before.end())
            r.push_back(w);
    return r;
}

// The offer that opened since Before (the menu windows then): once it and
// the preview beside it show, the one new level window; an empty rectangle
// when that does not come.
QRect NewOffer(TDisplay &Display, const std::vector<QRect> &Before)
{
    std::vector<QRect> levels;
    WaitFor(
        [&] {
            levels = NewWindows(Before, Display.LevelWindows());
            return levels.size() == 1 && NewWindows(Before, Display.MenuWindows()).size() >= 2;
        },
        15000);
    return levels.size() == 1 ? levels.front() : QRect();
}

// The screen rectangle of an entry in the program's "Entry menu shows:" line.
QRect EntryRect(const QString &Log, const QString &Name)
{
    const qsizetype at = Log.lastIndexOf(QStringLiteral("Entry menu shows: "));
    if (at < 0)
        return {};
    const QString line = Log.mid(at, Log.indexOf(u'\n', at) - at);
    for (const QString &row : line.mid(line.indexOf(u':') + 1).split(u';')) {
        const QStringList parts = row.trimmed().split(u' ');
        if (parts.size() == 2 && parts[0] == Name) {
            const QStringList n = parts[1].split(u',');
            if (n.size() == 4)
                return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        }
    }
    return {};
}

// "gzw " typed into the cleared target: Offer is the offer that opens for
// it, Before the menu windows until then.
void TypedOffer(TProgramSession &Session, TTextTarget &Target, TKeyboard &Keys, TDisplay &Display,
                QRect &Offer, std::vector<QRect> &Before)
{
    ASSERT_NO_FATAL_FAILURE(FocusCleared(Target, Keys));
    Before = Display.MenuWindows();
    // A menu or a drag before took the keyboard while it lasted: typing
    // starts once no program holds it any more.
    ASSERT_TRUE(WaitFor([&] { return !Display.KeyboardHeldElsewhere(); }, 15000))
        << "the keyboard stays grabbed\n"
        << Session.LogText().right(3000).toStdString();
    const unsigned long focusBefore = Display.Focus();
    const bool typed = TypePlain(Keys, Target, QStringLiteral("gzw "));
    Target.Get();
    ASSERT_TRUE(typed) << "focus " << focusBefore << " then " << Display.Focus()
                       << ", keyboard grabbed " << Display.KeyboardHeldElsewhere() << ", target "
                       << Target.Window() << " shows '" << Target.Plain().toStdString()
                       << "', its line '" << Target.Line().toStdString() << "'\n"
                       << Session.LogText().right(3000).toStdString();
    Offer = NewOffer(Display, Before);
    ASSERT_FALSE(Offer.isEmpty()) << Session.LogText().right(3000).toStdString();
}

// Escape closes the offer: Base menus are left.
void CloseOffer(TDisplay &Display, int Base)
{
    Display.Tap(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return Display.MappedMenus() == Base; }, 15000));
}

// Where the top entry of the offer is.
QPoint TopEntry(const QRect &Offer)
{
    return QPoint(Offer.x() + 30, Offer.y() + Offer.height() / 4);
}

// A right click at At opens the menu of the entry there.
void OpenEntryMenu(TProgramSession &Session, TDisplay &Display, const QPoint &At)
{
    Display.Click(At, 3);
    ASSERT_TRUE(Session.WaitLog(QStringLiteral("Entry menu shows: "), 15000))
        << Session.LogText().right(3000).toStdString();
}

// Alt+Space opens the tray pop-up (pressed again while the hook's table may
// not have it yet). It takes the keyboard, so its window, Shown, is one the
// window manager places.
void OpenTray(TProgramSession &Session, TDisplay &Display, QRect &Shown)
{
    const auto trayLines = [&] {
        return int(Session.LogText().count(QStringLiteral("Tray pop-up: ")));
    };
    const int before = trayLines();
    const std::vector<QRect> windows = Display.TopWindows(false);
    for (int attempt = 0; attempt < 5 && trayLines() == before; ++attempt) {
        Display.Chord(XK_Alt_L, XK_space);
        WaitFor([&] { return trayLines() > before; }, 3000);
    }
    ASSERT_GT(trayLines(), before) << Session.LogText().right(3000).toStdString();
    ASSERT_TRUE(
        WaitFor([&] { return !NewWindows(windows, Display.TopWindows(false)).empty(); }, 15000));
    Shown = NewWindows(windows, Display.TopWindows(false)).front();
}

// The one tool window (a floating toolbar) not among Before; an empty
// rectangle while there is none or more than one.
QRect NewToolWindow(TDisplay &Display, const std::vector<QRect> &Before)
{
    const std::vector<QRect> now =
        NewWindows(Before, Display.TopWindows(false, "_NET_WM_WINDOW_TYPE_UTILITY"));
    return now.size() == 1 ? now.front() : QRect();
}

} // namespace

// A right click on an entry of the offer opens its menu with the pop-ups'
// search options, "Position" and "More..."; "Position" › "Cursor" makes the
// next offer open at the mouse pointer instead of below the caret.
TEST(CaretPopupOnDisplay, AnEntrysMenuChoosesThatTheNextOfferOpensAtThePointer)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    // The target reports no caret here: the offer's fall-back is the middle
    // of the screen, not the pointer a new user's fall-back would be.
    ASSERT_TRUE(session.WriteSettings(
        QStringLiteral("<Expert><UseClbFrom>750</UseClbFrom></Expert>"
                       "<Dialogs><CaretPositionMode>2</CaretPositionMode></Dialogs>"),
        list));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    // The offer for "gzw ": its own window (the preview of the selected
    // phrase opens beside it, on either side).
    std::vector<QRect> before;
    const int base = display.MappedMenus();

    // Placed at the fall-back, away from the pointer.
    display.MoveTo(QPoint(900, 700));
    QRect first;
    ASSERT_NO_FATAL_FAILURE(TypedOffer(session, target, keys, display, first, before));
    EXPECT_GT(std::abs(first.x() - 900) + std::abs(first.y() - 700), 100)
        << first.x() << "," << first.y();
    // A right click on the first entry opens the entry's menu.
    ASSERT_NO_FATAL_FAILURE(OpenEntryMenu(session, display, TopEntry(first)));
    const QString log = session.LogText();
    for (const char *name : {"qsInlineItem2", "qsCaseItem2", "qsRecurseItem2", "qsQuickJumpItem2",
                             "PosItem", "PopupSettingsItem"})
        EXPECT_TRUE(EntryRect(log, QLatin1String(name)).isValid()) << name << "\n"
                                                                   << log.right(2000).toStdString();
    QThread::msleep(400); // painted for the picture
    Shot(QStringLiteral("brevantix_entry_menu.png"));
    // "Position" opens its choices; "Cursor" is the fourth of the four.
    const QRect position = EntryRect(log, QStringLiteral("PosItem"));
    ASSERT_TRUE(position.isValid());
    const std::vector<QRect> withMenu = display.MenuWindows();
    display.Click(position.center(), 1);
    ASSERT_TRUE(
        WaitFor([&] { return !NewWindows(withMenu, display.MenuWindows()).empty(); }, 15000));
    const QRect choices = NewWindows(withMenu, display.MenuWindows()).front();
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_entry_menu_position.png"));
    display.Click(QPoint(choices.center().x(), choices.y() + choices.height() * 7 / 8), 1);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Pop-up position mode: 3"), 15000))
        << session.LogText().right(3000).toStdString();
    CloseOffer(display, base);

    // The next offer opens where the pointer is.
    display.MoveTo(QPoint(900, 700));
    QRect next;
    ASSERT_NO_FATAL_FAILURE(TypedOffer(session, target, keys, display, next, before));
    EXPECT_LE(std::abs(next.x() - 900), 24) << next.x() << "," << next.y();
    EXPECT_LE(std::abs(next.y() - 700), 24) << next.x() << "," << next.y();
    Shot(QStringLiteral("brevantix_offer_at_pointer.png"));
    CloseOffer(display, base);
    EXPECT_TRUE(target.WaitPlain(QStringLiteral("gzw "))) << target.Plain().toStdString();
}

// A hotkey two phrases share offers both; Alt+Enter on the chosen one opens
// it in the program's window for editing and inserts nothing.
TEST(CaretPopupOnDisplay, AltEnterInAHotkeysChoiceOpensThePhraseForEditing)
{
    constexpr uint8_t kCtrlAlt = 0x0C;
    const quint16 hotkey = KeyStateToHotkeyCode('G', kCtrlAlt);
    QTemporaryDir data;
    const QString list =
        WritePhraseFile(data.filePath(QStringLiteral("shared.qzp")),
                        {{QStringLiteral("Erste"), QStringLiteral("Erste Wahl"), hotkey},
                         {QStringLiteral("Zweite"), QStringLiteral("Zweite Wahl"), hotkey}},
                        data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom>"));
    ASSERT_TRUE(StartedWithTheHook(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    ASSERT_TRUE(target.Focus(false));
    keys.SetActiveWindow(target.Window());
    ASSERT_TRUE(target.Clear());
    const std::vector<QRect> before = display.TopWindows(false);
    // Ctrl+Alt+G, pressed again while the hook's table may not have it yet.
    const auto offers = [&] {
        return int(session.LogText().count(QStringLiteral("Hotkey catched: ")));
    };
    for (int attempt = 0; attempt < 5 && offers() == 0; ++attempt) {
        const KeySym keysDown[] = {XK_Control_L, XK_Alt_L};
        Display *d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        for (KeySym k : keysDown)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, 0);
        XSync(d, False);
        QThread::msleep(30);
        display.Tap(XK_g);
        for (KeySym k : keysDown)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), False, 0);
        XSync(d, False);
        XCloseDisplay(d);
        WaitFor([&] { return offers() > 0; }, 3000);
    }
    ASSERT_GT(offers(), 0) << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(
        WaitFor([&] { return !NewWindows(before, display.TopWindows(false)).empty(); }, 15000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400); // painted for the picture
    Shot(QStringLiteral("brevantix_hotkey_choice.png"));
    // Shown for a hotkey, the choice came to the front to take the keys.
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Pop-up list not brought to the front")))
        << session.LogText().right(3000).toStdString();
    const auto shown = [&] {
        return int(session.LogText().count(QStringLiteral("Show program window")));
    };
    const int shownBefore = shown();
    // The second entry, then Alt+Enter.
    display.Tap(XK_Down);
    QThread::msleep(200);
    display.Chord(XK_Alt_L, XK_Return);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Caret pop-up: edit "), 15000))
        << session.LogText().right(3000).toStdString();
    const QString log = session.LogText();
    const qsizetype at = log.lastIndexOf(QStringLiteral("Caret pop-up: edit "));
    const QString edited = log.mid(at + 19, log.indexOf(u'\n', at) - at - 19).trimmed();
    EXPECT_TRUE(edited == QStringLiteral("Erste") || edited == QStringLiteral("Zweite"))
        << edited.toStdString();
    // The program's window shows that phrase in its editor.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Edit phrase: ") + edited, 15000))
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&] { return shown() > shownBefore; }, 15000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(800);
    Shot(QStringLiteral("brevantix_hotkey_choice_edit.png"));
    // Nothing reached the application.
    ASSERT_TRUE(target.Get());
    EXPECT_EQ(target.Line(), QString()) << target.Line().toStdString();
}

// A right click on an entry whose phrase holds a web address offers to open
// it and to copy it; the copy puts the address on the clipboard.
TEST(CaretPopupOnDisplay, AnEntrysMenuCopiesTheAddressInItsPhrase)
{
    QTemporaryDir data;
    const QString list = WritePhraseFile(
        data.filePath(QStringLiteral("links.qzp")),
        {{QStringLiteral("gzw"), QStringLiteral("Docs: https://example.org/docs")},
         {QStringLiteral("gzw"), QStringLiteral("More on https://example.org/docs")}},
        data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    QRect offer;
    std::vector<QRect> before;
    ASSERT_NO_FATAL_FAILURE(TypedOffer(session, target, keys, display, offer, before));
    // Both phrases name the address.
    ASSERT_NO_FATAL_FAILURE(OpenEntryMenu(session, display, TopEntry(offer)));
    const QString log = session.LogText();
    EXPECT_TRUE(EntryRect(log, QStringLiteral("OpenPhraseDomainMenu")).isValid())
        << log.right(2000).toStdString();
    const QRect copy = EntryRect(log, QStringLiteral("CopyPathMenu"));
    ASSERT_TRUE(copy.isValid()) << log.right(2000).toStdString();
    QThread::msleep(400); // painted for the picture
    Shot(QStringLiteral("brevantix_entry_menu_address.png"));
    display.Click(copy.center(), 1);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Address copied"), 15000))
        << session.LogText().right(3000).toStdString();
    // The pop-up closed with the copy; nothing was typed into the target.
    EXPECT_TRUE(WaitFor([&] { return NewWindows(before, display.MenuWindows()).empty(); }, 15000));
    EXPECT_TRUE(target.WaitPlain(QStringLiteral("gzw "))) << target.Plain().toStdString();
    // Pasted there, the clipboard holds the address.
    ASSERT_TRUE(target.Focus(true));
    display.Chord(XK_Control_L, XK_v);
    EXPECT_TRUE(target.WaitPlain(QStringLiteral("gzw https://example.org/docs"))) << target.Plain().toStdString();
}

// The tray pop-up leaves out the phrases the program in front may not use,
// as a new user's settings say; its entry menu switches that filter off and
// the next tray pop-up lists them too.
TEST(CaretPopupOnDisplay, TheTrayPopupsEntryMenuSwitchesOffItsProgramFilter)
{
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("tray.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            TQozPhrase *p = nullptr;
            for (const char *name : {"Anywhere", "Elsewhere only"}) {
                p = static_cast<TQozPhrase *>(file->InsertNew(
                    file->LastChild(), dtPhrase, QLatin1String(name), QString(), false));
                p->SetData(QStringLiteral("Text of ") + QLatin1String(name), {}, false, false, {},
                           {}, nullptr, nullptr, {});
            }
            p->SetAllowedApps(QStringLiteral("othertool"));
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartedWithTheHook(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    ASSERT_TRUE(target.Focus(true));
    keys.SetActiveWindow(target.Window());
    // Typing there tells the program which program is in front.
    ASSERT_TRUE(TypePlain(keys, target, QStringLiteral("x")));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("UpdateAppVis: bvx_text_target"), 15000))
        << session.LogText().right(3000).toStdString();
    const auto lastTrayLine = [&] {
        const QString log = session.LogText();
        const qsizetype at = log.lastIndexOf(QStringLiteral("Tray pop-up: "));
        return log.mid(at, log.indexOf(u'\n', at) - at);
    };
    QRect tray;
    const std::vector<QRect> beforeTray = display.TopWindows(false);
    ASSERT_NO_FATAL_FAILURE(OpenTray(session, display, tray));
    EXPECT_TRUE(lastTrayLine().contains(QStringLiteral("Anywhere")))
        << lastTrayLine().toStdString();
    EXPECT_FALSE(lastTrayLine().contains(QStringLiteral("Elsewhere only")))
        << lastTrayLine().toStdString();
    // A right click on its one entry (above the line and "New phrase from
    // the clipboard"): the entry menu offers the filter.
    QThread::msleep(300);
    ASSERT_NO_FATAL_FAILURE(
        OpenEntryMenu(session, display, QPoint(tray.center().x(), tray.y() + tray.height() / 4)));
    const QRect filter = EntryRect(session.LogText(), QStringLiteral("FilterTrayItem"));
    ASSERT_TRUE(filter.isValid()) << session.LogText().right(2000).toStdString();
    EXPECT_FALSE(EntryRect(session.LogText(), QStringLiteral("PosItem")).isValid());
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_tray_entry_menu.png"));
    display.Click(filter.center(), 1);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tray pop-up filter: 0"), 15000))
        << session.LogText().right(3000).toStdString();
    display.Tap(XK_Escape);
    ASSERT_TRUE(
        WaitFor([&] { return NewWindows(beforeTray, display.TopWindows(false)).empty(); }, 15000));
    // Without the filter the next tray pop-up lists both.
    ASSERT_TRUE(target.Focus(true));
    ASSERT_NO_FATAL_FAILURE(OpenTray(session, display, tray));
    EXPECT_TRUE(lastTrayLine().contains(QStringLiteral("Elsewhere only")))
        << lastTrayLine().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_tray_unfiltered.png"));
    // A line parts the two phrases (the first one selected) from "New
    // phrase from the clipboard" at the bottom.
    {
        const std::vector<int> lines = HorizontalLines(tray);
        const bool parted = std::any_of(lines.begin(), lines.end(), [&](int Y) {
            return Y > tray.height() / 2 && Y < tray.height() * 9 / 10;
        });
        QStringList at;
        for (int y : lines)
            at << QString::number(y);
        EXPECT_TRUE(parted) << "lines at " << at.join(u',').toStdString() << " of "
                            << tray.height();
    }
    // Typing searches the pop-up; a right click in its search edit (the
    // top of the window) offers the search options.
    display.Tap(XK_w);
    QThread::msleep(800);
    display.Click(QPoint(tray.center().x(), tray.y() + 8), 3);
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search options shown at "), 15000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_tray_search_options.png"));
    display.Tap(XK_Escape);
    display.Tap(XK_Escape);
}

// With numbered keys on (digits with the Windows key), the offer numbers its
// entries and the Windows key with a digit inserts that entry in place of the
// abbreviation; the digit reaches neither the typed text nor the application.
TEST(CaretPopupOnDisplay, TheWindowsKeyWithADigitInsertsThatEntry)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.WriteSettings(
        QStringLiteral(
            "<General><PopupShortcutType>1</PopupShortcutType><PopupModifier>4</PopupModifier>"
            "</General><Expert><UseClbFrom>750</UseClbFrom></Expert>"),
        list));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    struct Case {
        const char *Name;
        KeySym Digit;
        QString Shown;
    } cases[] = {
        // "Zweite Wahl" is offered first, "Erste Wahl" second.
        {"Windows+2", XK_2, QStringLiteral("Erste Wahl ")},
        {"Windows+1", XK_1, QStringLiteral("Zweite Wahl ")},
        {"Windows+2 again", XK_2, QStringLiteral("Erste Wahl ")},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Window focused = 0;
        int menusBefore = 0;
        ASSERT_NO_FATAL_FAILURE(TypedAndOffered(session, target, keys, display,
                                                QStringLiteral("gzw "), focused, menusBefore));
        if (round++ == 0) {
            // Time to paint the numbers for the picture only.
            QThread::msleep(400);
            Shot(QStringLiteral("brevantix_caret_popup_numbered.png"));
        }
        display.Chord(XK_Super_L, c.Digit);
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
        EXPECT_TRUE(target.WaitPlain(c.Shown)) << target.Plain().toStdString() << "\n"
                                               << session.LogText().right(4000).toStdString();
    }
}

// The offer's right edge dragged 30 px to the left: the window narrows as far
// as its columns let it, and the next offer opens as narrow as the user left it.
TEST(CaretPopupOnDisplay, AnOfferNarrowedByHandOpensAsNarrowTheNextTime)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    // Entries with their autotext and hotkey columns, so that the offer is
    // wider than its least width.
    ASSERT_TRUE(session.WriteSettings(
        QStringLiteral("<Expert><UseClbFrom>750</UseClbFrom></Expert>"
                       "<General><PopupDisplayMode>6</PopupDisplayMode></General>"),
        list));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    const int base = display.MappedMenus();
    // The offer for "gzw ": its own window (the preview of the selected
    // phrase opens beside it, on either side).
    std::vector<QRect> before;
    QRect first;
    ASSERT_NO_FATAL_FAILURE(TypedOffer(session, target, keys, display, first, before));
    // Pressed on the right edge, moved in steps, let go.
    const QPoint edge(first.right() - 1, first.center().y());
    display.MoveTo(edge);
    display.Press(1, true);
    for (int dx = 5; dx <= 30; dx += 5)
        display.MoveTo(edge - QPoint(dx, 0));
    const auto windows = [&] {
        QString r = QStringLiteral("offer %1,%2 %3x%4; now:")
                        .arg(first.x())
                        .arg(first.y())
                        .arg(first.width())
                        .arg(first.height());
        for (const QRect &w : display.MenuWindows())
            r +=
                QStringLiteral(" %1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height());
        return r.toStdString();
    };
    // The window follows the pointer: narrower, its left edge kept.
    int narrower = 0;
    const auto resized = [&] {
        for (const QRect &w : display.MenuWindows())
            if (w.topLeft() == first.topLeft() && w.height() == first.height() &&
                w.width() < first.width())
                narrower = w.width();
        return narrower > 0;
    };
    EXPECT_TRUE(WaitFor(resized, 15000)) << windows();
    QThread::msleep(200); // painted for the picture, the hint beside the pointer
    Shot(QStringLiteral("brevantix_offer_resized.png"));
    display.Press(1, false);
    CloseOffer(display, base);
    EXPECT_TRUE(target.WaitPlain(QStringLiteral("gzw "))) << target.Plain().toStdString();

    QRect next;
    ASSERT_NO_FATAL_FAILURE(TypedOffer(session, target, keys, display, next, before));
    EXPECT_EQ(next.width(), narrower) << windows();
    CloseOffer(display, base);
}

// Characters typed while the offer shows go on into the application and
// search the offer too: "b" leaves "Bye" alone, whose Enter inserts it; with
// one phrase left Down is the application's again and closes the offer.
TEST(CaretPopupOnDisplay, TypingOnSearchesTheOfferAndOnePhraseLeftGivesTheArrowsBack)
{
    QTemporaryDir data;
    const QString list = FolderFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom>"));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    // The program's word that one phrase is left and the arrows are free.
    const auto released = [&session] {
        return session.LogText().count(
            QStringLiteral("Pop-up search: one phrase, arrow keys released"));
    };
    struct Case {
        const char *Name;
        KeySym Key;   // pressed once one phrase is left
        bool Inserts; // the phrase goes in
    } cases[] = {
        {"Enter", XK_Return, true},
        {"Down", XK_Down, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype releasedBefore = released();
        Window focused = 0;
        int menusBefore = 0;
        ASSERT_NO_FATAL_FAILURE(TypedAndOffered(session, target, keys, display,
                                                QStringLiteral("grx "), focused, menusBefore));
        keys.Type('b');
        // The application has the character, the offer searched for it and
        // shows "Bye" alone.
        ASSERT_TRUE(target.WaitPlain(QStringLiteral("grx b")));
        ASSERT_TRUE(WaitFor([&] { return released() > releasedBefore; }, 15000))
            << session.LogText().right(3000).toStdString();
        EXPECT_EQ(display.Focus(), focused);
        QThread::msleep(300);
        Shot(QStringLiteral("brevantix_offer_searched_%1.png").arg(c.Inserts ? 1 : 0));
        display.Tap(c.Key);
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
        if (c.Inserts) {
            EXPECT_TRUE(target.Wait([&] {
                return target.Plain().contains(QStringLiteral("Goodbye now"));
            })) << target.Plain().toStdString()
                << "\n"
                << session.LogText().right(4000).toStdString();
        } else {
            EXPECT_TRUE(target.WaitPlain(QStringLiteral("grx b")));
        }
        QThread::msleep(500);
        EXPECT_EQ(target.Plain().contains(QStringLiteral("Goodbye now")), c.Inserts)
            << target.Plain().toStdString();
        EXPECT_EQ(display.Focus(), focused);
    }
}

// Ctrl held on a click in the offer copies the phrase finished, with its
// formatting, instead of inserting it: pasted into a formatted field the
// bold word arrives bold and the date macro as its value.
TEST(CaretPopupOnDisplay, ACtrlClickInTheOfferCopiesTheFormattedPhraseFinished)
{
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("rich.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            auto *plain = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("Plain"), QString(), false));
            plain->SetData(QStringLiteral("Plain text"), {}, false, false, {}, {}, nullptr, nullptr,
                           {});
            plain->AddDefaultAutotextTriggerWithText(QStringLiteral("gzw"));
            // The last one listed shows on top.
            auto *rich = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("Rich"), QString(), false));
            rich->SetData(QString(), BoldPhraseWithMacro(), false, false, {}, {}, nullptr, nullptr,
                          {});
            rich->AddDefaultAutotextTriggerWithText(QStringLiteral("gzw"));
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false, QString(), true);
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    QRect offer;
    std::vector<QRect> before;
    ASSERT_NO_FATAL_FAILURE(TypedOffer(session, target, keys, display, offer, before));
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_offer_formatted.png"));
    // Ctrl held, a click on the top entry.
    display.MoveTo(TopEntry(offer));
    display.MoveTo(TopEntry(offer) + QPoint(1, 0));
    {
        Display *d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
        XTestFakeKeyEvent(d, ctrl, True, 0);
        XSync(d, False);
        QThread::msleep(80);
        display.Press(1, true);
        display.Press(1, false);
        QThread::msleep(300);
        XTestFakeKeyEvent(d, ctrl, False, 0);
        XSync(d, False);
        XCloseDisplay(d);
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Copied: Rich"), 15000))
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&] { return NewWindows(before, display.MenuWindows()).empty(); }, 15000));
    // Nothing was inserted.
    EXPECT_TRUE(target.WaitPlain(QStringLiteral("gzw "))) << target.Plain().toStdString();
    // Pasted into the target's formatted field.
    ASSERT_TRUE(target.FocusRich());
    keys.SetActiveWindow(target.Window());
    QThread::msleep(200);
    display.Chord(XK_Control_L, XK_v);
    const QString expected =
        QStringLiteral("Bold year %1 end").arg(QString::number(QDate::currentDate().year()));
    EXPECT_TRUE(target.Wait([&] { return PlainOf(target.RichHtml()).contains(expected); }, 15000))
        << PlainOf(target.RichHtml()).toStdString() << "\n"
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(StartsBold(target.RichHtml(), QStringLiteral("Bold")))
        << target.RichHtml().toStdString();
    EXPECT_FALSE(StartsBold(target.RichHtml(), QStringLiteral(" year")))
        << target.RichHtml().toStdString();
    EXPECT_FALSE(PlainOf(target.RichHtml()).contains(u"{#"));
    Shot(QStringLiteral("brevantix_formatted_copy_pasted.png"));
}

// An entry's menu shows the entry's folder (here its phrase file) as a
// floating toolbar; a double click on the toolbar's title folds it to the
// title and opens it again, a phrase's context button opens its entry menu,
// and the toolbar's close button closes it.
TEST(CaretPopupOnDisplay, AnEntrysMenuFloatsItsFolderAsAToolbarThatFoldsAndCloses)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    const std::vector<QRect> tools = display.TopWindows(false, "_NET_WM_WINDOW_TYPE_UTILITY");
    QRect offer;
    std::vector<QRect> before;
    ASSERT_NO_FATAL_FAILURE(TypedOffer(session, target, keys, display, offer, before));
    ASSERT_NO_FATAL_FAILURE(OpenEntryMenu(session, display, TopEntry(offer)));
    const QRect floatItem = EntryRect(session.LogText(), QStringLiteral("FloatDataMenu"));
    ASSERT_TRUE(floatItem.isValid()) << session.LogText().right(2000).toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_entry_menu_float.png"));
    display.Click(floatItem.center(), 1);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Floating toolbar: "), 15000))
        << session.LogText().right(3000).toStdString();
    // The toolbar: a new tool window that stays when the offer closed.
    QRect bar;
    ASSERT_TRUE(WaitFor(
        [&] {
            bar = NewToolWindow(display, tools);
            return bar.isValid() && NewWindows(before, display.MenuWindows()).empty();
        },
        15000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_floating_toolbar.png"));
    // Its title bar shows the file's name; it lists both phrases.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(bar.topLeft(), QPoint(work.right() + 1 - 450, work.top() + 50))
        << bar.x() << "," << bar.y();
    EXPECT_GT(bar.height(), 50);
    const auto barNow = [&] { return NewToolWindow(display, tools); };
    const auto doubleClickTitle = [&] {
        const QPoint title(bar.x() + 20, bar.y() + 8);
        display.MoveTo(title);
        display.Press(1, true);
        display.Press(1, false);
        display.Press(1, true);
        display.Press(1, false);
    };
    // Folded to its title bar, then open again.
    const int open = bar.height();
    doubleClickTitle();
    ASSERT_TRUE(WaitFor([&] { return barNow().isValid() && barNow().height() < open / 2; }, 15000))
        << barNow().height() << " of " << open;
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_floating_toolbar_folded.png"));
    const int folded = barNow().height();
    doubleClickTitle();
    ASSERT_TRUE(WaitFor([&] { return barNow().height() == open; }, 15000))
        << barNow().height() << " of " << open;
    // The phrase under the pointer shows a context button at its row's
    // right end; a click on it opens the phrase's entry menu.
    const auto menus = [&] {
        return int(session.LogText().count(QStringLiteral("Entry menu shows: ")));
    };
    const int menusBefore = menus();
    const int firstRow = bar.y() + folded + 9;
    display.MoveTo(QPoint(bar.x() + 30, firstRow));
    display.MoveTo(QPoint(bar.x() + 40, firstRow));
    display.MoveTo(QPoint(bar.x() + bar.width() - 12, firstRow));
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_toolbar_context_button.png"));
    display.Click(QPoint(bar.x() + bar.width() - 12, firstRow), 1);
    ASSERT_TRUE(WaitFor([&] { return menus() > menusBefore; }, 15000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_toolbar_context_menu.png"));
    display.Tap(XK_Escape);
    QThread::msleep(300);
    // The close button at the title bar's right end.
    display.Click(QPoint(bar.x() + bar.width() - 13, bar.y() + 11), 1);
    EXPECT_TRUE(WaitFor([&] { return !barNow().isValid(); }, 15000))
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(target.WaitPlain(QStringLiteral("gzw "))) << target.Plain().toStdString();
}

// The tray pop-up opens with a title bar; dragged away by it, the tray
// pop-up stays where it was dropped as the phrase file's floating toolbar.
TEST(CaretPopupOnDisplay, TheTrayPopupDraggedByItsTitleBarStaysAsAToolbar)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartedWithTheHook(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    ASSERT_TRUE(target.Focus(true));
    keys.SetActiveWindow(target.Window());
    ASSERT_TRUE(TypePlain(keys, target, QStringLiteral("x")));
    const std::vector<QRect> windows = display.TopWindows(false);
    QRect tray;
    ASSERT_NO_FATAL_FAILURE(OpenTray(session, display, tray));
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_tray_title_bar.png"));
    // Its title bar: a band at the top in its own colour.
    {
        // The bottom row ("New phrase from the clipboard") is never selected.
        const QImage img = QGuiApplication::primaryScreen()
                               ->grabWindow(0, tray.x(), tray.y(), tray.width(), tray.height())
                               .toImage();
        EXPECT_NE(img.pixel(img.width() / 3, 4), img.pixel(img.width() / 3, img.height() - 3))
            << "no title bar above the entries";
    }
    // Dragged by the title bar, 150 px left and 100 down.
    const QPoint grip(tray.x() + 12, tray.y() + 8);
    display.MoveTo(grip);
    display.Press(1, true);
    for (int i = 1; i <= 5; ++i)
        display.MoveTo(grip + QPoint(-30 * i, 20 * i));
    display.Press(1, false);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Floating toolbar: "), 15000))
        << session.LogText().right(3000).toStdString();
    QRect bar;
    ASSERT_TRUE(WaitFor(
        [&] {
            bar = NewToolWindow(display, windows);
            return bar.isValid();
        },
        15000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_tray_torn_off.png"));
    EXPECT_LE(std::abs(bar.x() - (tray.x() - 150)), 4) << bar.x() << " from " << tray.x();
    EXPECT_LE(std::abs(bar.y() - (tray.y() + 100)), 4) << bar.y() << " from " << tray.y();
}

// A sentence typed three times is offered at its start; "Block this
// suggestion" in its entry's menu takes it out of the offer, and after a
// restart neither typing its start nor typing it again brings it back.
TEST(CaretPopupOnDisplay, BlockInALearnedSuggestionsMenuKeepsItFromBeingOfferedAgain)
{
    QTemporaryDir data;
    QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    list.replace(QStringLiteral("</phrases>"), QStringLiteral("<lastsentence/></phrases>"));
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.WriteSettings(QStringLiteral("<AutoLearn><LastSentences>1</LastSentences></AutoLearn>"), list));
    const auto started = [&] {
        return session.Start(QStringLiteral(BVX_PROGRAM)) && session.WaitLog(QStringLiteral("Application is ready")) &&
               session.WaitLog(QStringLiteral("Hook Ready"), 30000);
    };
    ASSERT_TRUE(started()) << session.LogText().right(3000).toStdString();
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    TDisplay display;
    ASSERT_NO_FATAL_FAILURE(ReadyToType(target, keys, display));
    const int base = display.MappedMenus();
    const QLatin1String found("Found phrases"), learned("Sentence learned");
    // Types Text word by word into the cleared target's plain edit; true
    // once the program has read every key (one input line of its log each).
    const auto type = [&](const QString &Text) {
        const qsizetype before = session.LogText().count(QLatin1String("Current text: "));
        QString shown = target.Plain();
        // Each word with the blank after it.
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("\\S+ ?")).globalMatch(Text)) {
            const QString word = m.captured();
            if (!TypePlain(keys, target, word))
                return false;
            shown += word;
            if (!target.WaitPlain(shown))
                return false;
        }
        return WaitFor([&] { return session.LogText().count(QLatin1String("Current text: ")) >= before + Text.size(); },
                       10000);
    };
    const QString sentence = QStringLiteral("the quick brown fox jumps. ");
    ASSERT_NO_FATAL_FAILURE(FocusCleared(target, keys));
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(type(sentence)) << target.Plain().toStdString();
    ASSERT_TRUE(session.WaitLog(learned, 10000)) << session.LogText().right(3000).toStdString();
    CloseOffer(display, base);

    // Its start opens the offer; the entry's menu blocks it.
    ASSERT_NO_FATAL_FAILURE(FocusCleared(target, keys));
    const std::vector<QRect> before = display.MenuWindows();
    ASSERT_TRUE(type(QStringLiteral("the quick")));
    const QRect offer = NewOffer(display, before);
    ASSERT_FALSE(offer.isEmpty()) << session.LogText().right(3000).toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenEntryMenu(session, display, TopEntry(offer)));
    const QString log = session.LogText();
    const QRect block = EntryRect(log, QStringLiteral("BlockItem"));
    ASSERT_TRUE(block.isValid()) << log.right(2000).toStdString();
    EXPECT_TRUE(EntryRect(log, QStringLiteral("NoLearnItem")).isValid()) << log.right(2000).toStdString();
    QThread::msleep(400); // painted for the picture
    Shot(QStringLiteral("brevantix_learned_suggestion_entry_menu.png"));
    display.Click(block.center(), 1);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Suggestion blocked: the quick brown fox jumps."), 15000))
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == base; }, 15000));

    // Typing its start again, then after a restart (SIGTERM, as at a
    // session's end) its start and the whole sentence: nothing is offered
    // and the sentence is not learned again.
    const struct {
        const char *Name;
        bool Restart;
        QString Typed;
    } cases[] = {{"its start again", false, QStringLiteral("the quick")},
                 {"after a restart, the whole sentence", true, sentence},
                 {"after a restart, its start", false, QStringLiteral("the quick")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Restart) {
            const Window typingFocus = display.Focus();
            session.Stop();
            ClearLogs(session);
            ASSERT_TRUE(started()) << session.LogText().right(3000).toStdString();
            // The program's start took the focus, which the target did not
            // notice; it gets it back as a window manager would give it.
            if (Display *d = XOpenDisplay(nullptr)) {
                XSetInputFocus(d, typingFocus, RevertToParent, CurrentTime);
                XSync(d, False);
                XCloseDisplay(d);
            }
            ASSERT_TRUE(WaitFor([&] { return display.Focus() == typingFocus; }, 5000))
                << display.Focus() << " instead of " << typingFocus;
        }
        ASSERT_NO_FATAL_FAILURE(FocusCleared(target, keys));
        const qsizetype offers = session.LogText().count(found), sentences = session.LogText().count(learned);
        ASSERT_TRUE(type(c.Typed)) << "'" << target.Plain().toStdString() << "' focus " << display.Focus() << " target "
                                   << target.Window() << "\n"
                                   << session.LogText().right(3000).toStdString();
        EXPECT_EQ(session.LogText().count(found), offers) << session.LogText().right(3000).toStdString();
        EXPECT_EQ(session.LogText().count(learned), sentences) << session.LogText().right(3000).toStdString();
        EXPECT_EQ(display.MappedMenus(), base);
    }
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(session.Process().waitForFinished(30000));
}
