/*
 * Lets a macro wait for a time, an input event, a window or a web page while the event loop keeps
 * running. The handlers read their parameters and wait through DelayWithMessages or WaitUntil,
 * which pause in short slices on the replaceable MacroClock and check between slices whether the
 * macro tasks are closing. Events come from the desktop ports, web pages from BrowserWaiter.
 * Failures are reported by returning false with MacroError set.
 */
#include "macros/wait_macros.h"

#include "foundation/text_shortening.h"
#include "macros/date_macros.h"
#include "macros/desktop_ports.h"
#include "macros/launch_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "platform/x11/window_info.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace bvx
{

// May be unset; waiting for a web page then fails.
std::function<bool(const QString &, int)> BrowserWaiter;

namespace
{
// Caps the sleep macro only; the -time wait is not limited by it.
constexpr int kMaxSleepMs = 10000;
constexpr int kEventSliceMs = 50;

TMacroClock SystemClock()
{
    TMacroClock c;
    c.NowMs = [] {
        // Started by the first reading, so the value has no meaning by itself; only differences
        // count. The timer is meant for measuring spans, not for telling the time of day.
        static QElapsedTimer t = [] {
            QElapsedTimer e;
            e.start();
            return e;
        }();
        return t.elapsed();
    };
    c.Pause = [](int SliceMs) {
        // The thread waits in the event loop, not asleep: timers, window
        // events and queued calls run meanwhile.
        QEventLoop loop;
        QTimer::singleShot(SliceMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return c;
}

bool Closing()
{
    return MacroState().MacroTasksClosing;
}

// Waits in slices until Done holds, the time-out (0 none) passes or the
// tasks are wound down; whether Done held.
bool WaitUntil(const std::function<bool()> &Done, int TimeoutMs, int SliceMs)
{
    TMacroClock &c = MacroClock();
    const qint64 start = c.NowMs();
    for (;;) {
        // Tested before closing and time-out, so a condition that already holds succeeds at once
        // and one that is met during the last pause still counts.
        if (Done())
            return true;
        if (Closing())
            return false;
        const qint64 gone = c.NowMs() - start;
        if (TimeoutMs > 0 && gone >= TimeoutMs)
            return false;
        // The last pause is cut to the time left: a time-out of 120 with slices of 50 pauses for
        // about 50, 50 and 20.
        c.Pause(TimeoutMs > 0 ? int(qMin<qint64>(SliceMs, TimeoutMs - gone)) : SliceMs);
    }
}
} // namespace

TMacroClock &MacroClock()
{
    static TMacroClock c = SystemClock();
    return c;
}

void ResetMacroClock()
{
    // Assigns into the existing object, so references already taken from MacroClock stay valid.
    MacroClock() = SystemClock();
}

// Returns false when the tasks are closing, even for a delay of zero or less, which does not wait
// at all.
bool DelayWithMessages(int Milliseconds, int SliceMs)
{
    if (Milliseconds <= 0)
        return !Closing();
    TMacroClock &c = MacroClock();
    const qint64 end = c.NowMs() + Milliseconds;
    for (qint64 now = c.NowMs(); now < end; now = c.NowMs()) {
        if (Closing())
            return false;
        c.Pause(int(qMin<qint64>(SliceMs, end - now)));
    }
    return !Closing();
}

bool HandleSleepMacro(const QString &P)
{
    if (P.isEmpty()) {
        MacroError = kMacroErrEmptyParam;
        return false;
    }
    bool ok = false;
    int ms = P.trimmed().toInt(&ok);
    if (!ok)
        ms = 0;
    if (ms < 0) {
        MacroError = kMacroErrInvalidValue;
        MacroErrorDetail = P.trimmed();
        return false;
    }
    // A request of 25000 sleeps for 10000. The macro succeeds even when closing cuts the delay
    // short.
    DelayWithMessages(qMin(ms, kMaxSleepMs));
    return true;
}

bool HandleWaitForMacro(const QString &P)
{
    // Names framed by blanks: "-time" is also the start of "-timeout" and
    // the end of "-datetime".
    static const QStringList kinds = {u" -time "_qs,  u" -datetime "_qs, u" -input "_qs,
                                      u" -chars "_qs, u" -window "_qs,   u" -webpageloaded "_qs};
    const QString p = u' ' + P + u' ';
    QStringList names = kinds;
    names << u" -timeout "_qs;
    const TMacroOptions o = ScanMacroOptions(p, names);
    bool ok = false;
    int timeout = o.Value(u" -timeout "_qs).trimmed().toInt(&ok);
    // Zero means that the wait has no time limit.
    if (!ok || timeout < 0)
        timeout = 0;
    // The leftmost kind given decides.
    QString kind;
    qsizetype at = -1;
    for (const QString &k : kinds) {
        // Has alone does not tell the order, so the position in the text is looked up and the
        // smallest one kept.
        const qsizetype i = o.Has(k) ? p.indexOf(k, 0, Qt::CaseInsensitive) : -1;
        if (i >= 0 && (at < 0 || i < at)) {
            at = i;
            kind = k.trimmed();
        }
    }
    const QString value = kind.isEmpty() ? QString() : o.Value(u' ' + kind + u' ').trimmed();
    const auto &ports = MacroDesktopPorts();
    auto failed = [] {
        MacroError = kMacroErrWaitFailed;
        return false;
    };
    // Creates the event wait, runs it and calls Remove whether or not the event came, so no
    // registration outlives the macro. A wait without a Done test counts as failed.
    auto waitEvent = [&](const std::function<TMacroWait()> &Make) {
        TMacroWait w = Make();
        if (!w.Done)
            return false;
        const bool done = WaitUntil(w.Done, timeout, kEventSliceMs);
        if (w.Remove)
            w.Remove();
        return done;
    };
    if (kind == u"-time") {
        bool n = false;
        const int ms = value.toInt(&n);
        // An unreadable number becomes 0 and does not wait. The time-out plays no part here.
        DelayWithMessages(n ? ms : 0, 1);
        return true;
    }
    if (kind == u"-datetime") {
        QDateTime when;
        if (!TextToDateTime(value, when))
            return true;
        // A date this early is taken as a bare time of day and moved to today. If that time has
        // already passed, the macro goes on at once.
        if (when.date() < QDate(1900, 1, 2))
            when.setDate(QDate::currentDate());
        const qint64 ms = QDateTime::currentDateTime().msecsTo(when);
        // Compares with the wall clock on each slice instead of counting down ms, so a change of
        // the system time moves the end of the wait.
        if (ms > 0)
            WaitUntil([&when] { return QDateTime::currentDateTime() >= when; }, 0, 5);
        return true;
    }
    if (kind == u"-input") {
        bool n = false;
        const int key = value.toInt(&n);
        if (!n || key < 0 || key > 65535 || !ports.WaitForInput)
            return failed();
        return waitEvent([&] { return ports.WaitForInput(key); }) || failed();
    }
    if (kind == u"-chars") {
        if (value.isEmpty() || !ports.WaitForChars)
            return failed();
        return waitEvent([&] { return ports.WaitForChars(value); }) || failed();
    }
    if (kind == u"-window") {
        const QString pattern = value.toLower();
        if (ports.WaitForWnd && waitEvent([&] { return ports.WaitForWnd(pattern); }))
            return true;
        // The wait ended without the event: a matching active window still counts.
        const QString title =
            x11::WindowTitle(x11::ForegroundWindow()).left(256).toLower().trimmed();
        // An empty title is refused first, as a pattern such as * could otherwise match when no
        // window is active.
        if (!title.isEmpty() && MatchesWildcard(pattern, title))
            return true;
        return failed();
    }
    if (kind == u"-webpageloaded") {
        // Showing a page a phrase names is asked like opening one.
        if (!ConfirmOutsideAction(u"waitfor"_qs, value)) {
            MacroError = kMacroErrCancelled;
            return false;
        }
        if (BrowserWaiter && BrowserWaiter(value, timeout))
            return true;
        return failed();
    }
    // Reached when no kind was given: a time-out alone is nothing to wait for.
    return failed();
}

} // namespace bvx
