// The pointer and single-key macros on the display: the pointer goes where
// mouseposition and sqmousemove say and mousex and mousey read it back;
// sqkey sends one key down or up, by virtual key or by scan code.
#include "expansion/device_macros.h"

#include "expansion/keybd.h"
#include "macros/macro_dispatch.h"
#include "recording_injection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace bvx;

namespace
{

// The result of a macro that gives a text; "failed" when it fails.
QString RunMacro(const QString &Macro)
{
    QString r;
    if (!ExecuteMacro(Macro))
        return u"failed"_qs;
    GetMacroResult(r);
    return r;
}

} // namespace

TEST(DeviceMacros, PointerGoesWhereThePhraseSays)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        GTEST_SKIP() << "no display";
    InstallDeviceMacros();
    const auto pointer = [d] {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
        return QPoint(x, y);
    };
    struct Case {
        const char *Macro;
        QPoint At;
    } cases[] = {
        {"mouseposition -x 100 -y 120", {100, 120}},
        // Small relative steps: the server does not speed them up.
        // -rel before the other options counts too.
        {"mouseposition -rel -x 2 -y -3", {102, 117}},
        {"sqmousemove -x 7", {7, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Macro);
        EXPECT_TRUE(ExecuteMacro(QString::fromUtf8(c.Macro)));
        QDeadlineTimer limit(5000);
        while (pointer() != c.At && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(pointer(), c.At);
        EXPECT_EQ(RunMacro(u"mousex"_qs), QString::number(c.At.x()));
        EXPECT_EQ(RunMacro(u"mousey"_qs), QString::number(c.At.y()));
    }
    // A wheel turn is sent and the phrase goes on.
    EXPECT_TRUE(ExecuteMacro(u"mousewheel -deltay 1"_qs));
    XCloseDisplay(d);
}

TEST(DeviceMacros, SingleKeysDownOrUp)
{
    InstallDeviceMacros();
    test::TRecordingInjection keys;
    SetKeyInjection(&keys);
    struct Case {
        const char *Macro;
        std::vector<std::string> Events;
    } cases[] = {
        {"sqkey -vk 65 -down", {"+65"}},
        // Without -down the key goes up; -up itself changes nothing.
        {"sqkey -vk 65", {"-65"}},
        {"sqkey -vk 65 -up", {"-65"}},
        // A scan code wins over the virtual key.
        {"sqkey -vk 65 -sc 30 -down", {"s+30"}},
        {"sqkey -down -vk 66", {"+66"}},
        // Nothing to send still lets the phrase go on.
        {"sqkey -vk x", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Macro);
        keys.Events.clear();
        EXPECT_TRUE(ExecuteMacro(QString::fromUtf8(c.Macro)));
        EXPECT_EQ(keys.Events, c.Events);
    }
    SetKeyInjection(nullptr);
}
