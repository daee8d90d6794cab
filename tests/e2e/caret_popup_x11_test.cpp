// The caret pop-up of the real program: an abbreviation that two phrases share
// offers both at the caret while the keyboard focus stays in the application;
// Down moves the choice without reaching the application, Enter inserts the
// chosen phrase there, and Escape closes the offer. A folder's abbreviation
// offers the folder's phrases the same way.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "tools/text_target_client.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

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
    Window Focus()
    {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(fD, &w, &revert);
        return w;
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
    return WritePhraseFileWith(Data.filePath(QStringLiteral("folder.qzp")), Data.path() + u'/',
                               [](TTriggerRegistrySink &, TQozFile *file) {
        auto *folder = static_cast<TCustomQozFolder *>(
            file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Greetings"), QString(), false));
        folder->AddDefaultAutotextTriggerWithText(QStringLiteral("grx"));
        for (const auto &[description, text] :
             {std::pair{QStringLiteral("Hello"), QStringLiteral("Hello there")},
              std::pair{QStringLiteral("Bye"), QStringLiteral("Goodbye now")}}) {
            auto *p = static_cast<TQozPhrase *>(
                folder->InsertNew(folder->LastChild(), dtPhrase, description, QString(), false));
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

} // namespace

TEST(CaretPopupOnDisplay, ChoiceKeepsTheFocusAndEnterInsertsTheChosenPhrase)
{
    QTemporaryDir data;
    const QString list = ChoiceFile(data);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom>"));
    ASSERT_TRUE(StartedWithTheFile(session));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    TDisplay display;
    ASSERT_TRUE(keys.Open() && display.Open());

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
        ASSERT_TRUE(target.Focus(true));
        keys.SetActiveWindow(target.Window());
        ASSERT_TRUE(target.Clear());
        const Window focused = display.Focus();
        const int menusBefore = display.MappedMenus();
        ASSERT_TRUE(TypePlain(keys, target, QStringLiteral("gzw ")));
        ASSERT_TRUE(WaitFor([&] { return display.MappedMenus() > menusBefore; }, 15000))
            << session.LogText().right(3000).toStdString();
        ASSERT_TRUE(target.WaitPlain(QStringLiteral("gzw ")));
        // The user reads the preview of the selected phrase beside the offer.
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore + 2; }, 15000));
        // The offer does not take the keyboard from the application.
        EXPECT_EQ(display.Focus(), focused);
        Shot(QStringLiteral("brevantix_caret_popup_%1.png").arg(c.Keys.size()));
        for (KeySym k : c.Keys)
            display.Tap(k);
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
        // Neither Down nor Enter reached the edit as a new line.
        EXPECT_TRUE(target.WaitPlain(c.Shown))
            << target.Plain().toStdString() << "\n" << session.LogText().right(3000).toStdString();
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
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready"))) << session.LogText().toStdString();
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    TDisplay display;
    ASSERT_TRUE(keys.Open() && display.Open());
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

namespace {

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
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    TDisplay display;
    ASSERT_TRUE(keys.Open() && display.Open());
    int round = 0;
    for (const TKeysAtOnce &c : Cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(target.Focus(true));
        keys.SetActiveWindow(target.Window());
        ASSERT_TRUE(target.Clear());
        const int menusBefore = display.MappedMenus();
        ASSERT_TRUE(TypePlain(keys, target, QStringLiteral("gzw ")));
        ASSERT_TRUE(WaitFor([&] { return display.MappedMenus() > menusBefore; }, 15000))
            << session.LogText().right(3000).toStdString();
        ASSERT_TRUE(target.WaitPlain(QStringLiteral("gzw ")));
        if (round++ == 1)
            Shot(QStringLiteral("brevantix_caret_popup_at_once.png"));
        display.TapAtOnce(c.Keys);
        EXPECT_TRUE(WaitFor([&] { return display.MappedMenus() == menusBefore; }, 15000));
        EXPECT_TRUE(target.WaitPlain(c.Shown))
            << target.Plain().toStdString() << "\n" << session.LogText().right(4000).toStdString();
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
        {"Down, Down and Enter at once", {XK_Down, XK_Down, XK_Return}, QStringLiteral("Zweite Wahl ")},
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
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    TDisplay display;
    ASSERT_TRUE(keys.Open() && display.Open());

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
        ASSERT_TRUE(target.Focus(true));
        keys.SetActiveWindow(target.Window());
        ASSERT_TRUE(target.Clear());
        const Window focused = display.Focus();
        const int menusBefore = display.MappedMenus();
        ASSERT_TRUE(TypePlain(keys, target, QStringLiteral("grx ")));
        ASSERT_TRUE(WaitFor([&] { return display.MappedMenus() > menusBefore; }, 15000))
            << session.LogText().right(3000).toStdString();
        ASSERT_TRUE(target.WaitPlain(QStringLiteral("grx ")));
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
            << target.Plain().toStdString() << "\n" << session.LogText().right(3000).toStdString();
        EXPECT_EQ(display.Focus(), focused);
    }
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
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    TDisplay display;
    ASSERT_TRUE(keys.Open() && display.Open());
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
        ASSERT_TRUE(target.Focus(true));
        keys.SetActiveWindow(target.Window());
        ASSERT_TRUE(target.Clear());
        const int menusBefore = display.MappedMenus();
        ASSERT_TRUE(TypePlain(keys, target, QStringLiteral("gzw ")));
        ASSERT_TRUE(WaitFor([&] { return display.MappedMenus() > menusBefore; }, 15000))
            << session.LogText().right(3000).toStdString();
        ASSERT_TRUE(target.WaitPlain(QStringLiteral("gzw ")));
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
