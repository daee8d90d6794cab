// A macro window of the real program opens at the caret of the application
// written into: the phrase choice of an insert reference, asked for its place
// over the accessibility bus of a session of its own, far from the pointer.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "support/private_bus.h"
#include "tools/text_target_client.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Rectangles of the viewable top-level windows, by window.
QMap<Window, QRect> ViewableWindows()
{
    QMap<Window, QRect> out;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width > 20 &&
                a.height > 10)
                out.insert(children[i], QRect(a.x, a.y, a.width, a.height));
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return out;
}

// The windows that came since Before (the menu and its hint window).
QList<QRect> NewWindows(const QMap<Window, QRect> &Before)
{
    QList<QRect> out;
    const QMap<Window, QRect> now = ViewableWindows();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!Before.contains(it.key()))
            out << it.value();
    return out;
}

QRect WindowRect(quint32 Id)
{
    QRect r;
    if (Display *d = XOpenDisplay(nullptr)) {
        XWindowAttributes a{};
        Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes(d, Window(Id), &a) &&
            XTranslateCoordinates(d, Window(Id), DefaultRootWindow(d), 0, 0, &x, &y, &child))
            r = QRect(x, y, a.width, a.height);
        XCloseDisplay(d);
    }
    return r;
}

// The top-level window that holds the keyboard focus.
Window FocusedTopLevel()
{
    Window out = 0;
    if (Display *d = XOpenDisplay(nullptr)) {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(d, &w, &revert);
        const Window rootWindow = DefaultRootWindow(d);
        while (w > PointerRoot && w != rootWindow) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(d, w, &root, &parent, &children, &n))
                break;
            if (children)
                XFree(children);
            if (parent == rootWindow) {
                out = w;
                break;
            }
            w = parent;
        }
        XCloseDisplay(d);
    }
    return out;
}

void MovePointer(int X, int Y)
{
    if (Display *d = XOpenDisplay(nullptr)) {
        XTestFakeMotionEvent(d, -1, X, Y, 0);
        XSync(d, False);
        XCloseDisplay(d);
    }
}

// The place the program logged for its last phrase choice.
QPoint ChoicePlace(const QString &Log)
{
    static const QRegularExpression re(QStringLiteral("Phrase choice at (-?\\d+),(-?\\d+)"));
    QPoint p(-1, -1);
    for (auto it = re.globalMatch(Log); it.hasNext();) {
        const auto m = it.next();
        p = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return p;
}

class MacroWindowAtTheCaret : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program and the target meet on a bus of their own, where the
        // target's accessibility is always on.
        if (Display *d = XOpenDisplay(nullptr)) {
            XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "AT_SPI_BUS", False));
            XCloseDisplay(d);
        }
        fOldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        fBus = std::make_unique<TPrivateSessionBus>();
        ASSERT_FALSE(fBus->Address().isEmpty()) << "no private session bus";
        fBus->UseAsSessionBus();
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("QT_ACCESSIBILITY", "1");
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(fData->filePath(QStringLiteral("choice.qzp")),
                                             {{QStringLiteral("dup"), QStringLiteral("Alpha")},
                                              {QStringLiteral("dup"), QStringLiteral("Beta")},
                                              {QStringLiteral("chs"), QStringLiteral("{#insert dup}.")}},
                                             fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // A new user's settings: the caret, else the mouse pointer.
        fSession = std::make_unique<TProgramSession>(list, QString());
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        for (const QString &line : {QStringLiteral("Phrase files loaded: 1 files"), QStringLiteral("Main window ready")})
            ASSERT_TRUE(fSession->WaitLog(line)) << fSession->LogText().toStdString();
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET));
        ASSERT_NE(fTarget->Window(), 0u);
        ASSERT_TRUE(fKeys.Open());
    }
    void TearDown() override
    {
        fTarget.reset();
        fSession.reset();
        fBus.reset();
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        qunsetenv("QT_ACCESSIBILITY");
        if (fOldBus.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", fOldBus);
    }
    std::string Log() const { return fSession->LogText().right(4000).toStdString(); }
    // Types the abbreviation and waits for the menu; returns its rectangle.
    QRect OpenChoice()
    {
        fKeys.FocusWindow(fTarget->Window());
        if (!fTarget->Focus(false))
            return {};
        fKeys.SetActiveWindow(fTarget->Window());
        fTarget->Clear();
        const int before = int(fSession->LogText().count(QStringLiteral("Phrase choice at ")));
        fBefore = ViewableWindows();
        if (!TypeSeen(fKeys, *fTarget, QStringLiteral("chs ")))
            return {};
        QRect menu;
        fTarget->Wait([&] {
            const QList<QRect> menus = NewWindows(fBefore);
            if (fSession->LogText().count(QStringLiteral("Phrase choice at ")) > before && !menus.isEmpty())
                menu = menus.first();
            return !menu.isNull();
        });
        return menu;
    }

    // Waits until a window that came with the menu holds the keyboard.
    bool MenuHasKeyboard()
    {
        return fTarget->Wait([this] {
            const Window w = FocusedTopLevel();
            return w != 0 && !fBefore.contains(w);
        });
    }

    QMap<Window, QRect> fBefore;
    QByteArray fOldBus;
    std::unique_ptr<TPrivateSessionBus> fBus;
    std::unique_ptr<QTemporaryDir> fData;
    std::unique_ptr<TProgramSession> fSession;
    std::unique_ptr<TTextTarget> fTarget;
    TKeyboard fKeys;
};

} // namespace

TEST_F(MacroWindowAtTheCaret, PhraseChoiceOfAnInsertOpensBelowTheCaretNotAtThePointer)
{
    const QRect target = WindowRect(fTarget->Window());
    ASSERT_TRUE(target.isValid());
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The pointer waits in the far corner, away from the target.
    const QPoint pointer = screen->geometry().bottomRight() - QPoint(40, 40);
    ASSERT_FALSE(target.contains(pointer));
    // The target's accessibility registers a moment after its window shows:
    // until then the choice opens at the pointer; the user closes it and types again.
    QRect menu;
    QPoint place;
    for (int attempt = 0; attempt < 15; ++attempt) {
        MovePointer(pointer.x(), pointer.y());
        menu = OpenChoice();
        ASSERT_FALSE(menu.isNull()) << Log();
        place = ChoicePlace(fSession->LogText());
        if (target.contains(place))
            break;
        // The menu takes the keyboard a moment after it shows; a key before
        // that still reaches the target.
        ASSERT_TRUE(MenuHasKeyboard()) << Log();
        fKeys.TypeKeysym(XK_Escape);
        ASSERT_TRUE(fTarget->Wait([this] { return NewWindows(fBefore).isEmpty(); })) << Log();
        QThread::msleep(1000);
    }
    // Right and below the caret of the line edit at the top of the target;
    // the menu's window there (its hint window shows beside it).
    EXPECT_TRUE(target.contains(place)) << place.x() << "," << place.y() << "\n" << Log();
    for (const QRect &m : NewWindows(fBefore))
        if ((m.topLeft() - place).manhattanLength() < (menu.topLeft() - place).manhattanLength())
            menu = m;
    EXPECT_LT(place.y(), target.top() + 80) << place.y();
    EXPECT_LE((menu.topLeft() - place).manhattanLength(), 8)
        << menu.x() << "," << menu.y() << " at " << place.x() << "," << place.y();
    EXPECT_FALSE(menu.contains(pointer));
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
        s->grabWindow(0).toImage().save(dir + QStringLiteral("/brevantix_choice_at_caret.png"));
    }
    // The first entry is selected: Enter writes it, the keyboard is back in the target.
    ASSERT_TRUE(MenuHasKeyboard()) << Log();
    fKeys.TypeKeysym(XK_Return);
    EXPECT_TRUE(fTarget->Wait([&] {
        return fTarget->Line() == QStringLiteral("Alpha. ") || fTarget->Line() == QStringLiteral("Beta. ");
    })) << fTarget->Line().toStdString() << "\n" << Log();
}
