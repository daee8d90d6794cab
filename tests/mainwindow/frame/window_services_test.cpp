// The error filter of the program's top-level handler: which errors become
// a short message for the user and which are left to the crash report; the
// error report offered at the end of a debug run.
#include "mainwindow/frame/window_services.h"
#include "mainwindow/window_home.h"

#include "foundation/errors.h"
#include "foundation/logger.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_tray.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <ios>
#include <stdexcept>

using namespace bvx;

// Checks which errors get the short message, which class names the program's errors report, and
// when the end of a run offers the error report. The filter takes its message box as a callback,
// so the first test collects what would be shown in a list. The last test builds a whole main
// window for each case, logs an error and destroys the window, with a sink in place of the message
// boxes. That sink and the log are global, so each round clears both once the window is gone.
TEST(MainExceptionFilter, OnlyErrorsNotLeftToTheReportAndOnlyWithTheSameVersionShowTheShortMessage)
{
    const struct {
        const char *Name;
        QString ClassName;
        bool SameVersion, Shown;
    } cases[] = {
        {"a file that does not open is left to the report", QStringLiteral("EFOpenError"), true,
         false},
        {"a broken XML document is left to the report", QStringLiteral("EDOMParseError"), true,
         false},
        {"a clipboard failure is left to the report", QStringLiteral("EClipboardException"), true,
         false},
        {"another error with the same version", QStringLiteral("EQozDataError"), true, true},
        {"another error after an update", QStringLiteral("EQozDataError"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList shown;
        // One call adds two entries, the caption and then the text, so a size of 2 below means a
        // single message and shown[1] is its text.
        const bool handled = MainExceptionFilter(
            c.ClassName, QStringLiteral("The data is broken"), c.SameVersion,
            [&](const QString &Caption, const QString &Text) { shown << Caption << Text; });
        // The return value and the callback have to agree: true with a message shown, false with
        // none.
        EXPECT_EQ(handled, c.Shown);
        if (c.Shown) {
            ASSERT_EQ(shown.size(), 2);
            EXPECT_TRUE(shown[1].contains(QStringLiteral("The data is broken")))
                << shown[1].toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

TEST(MainExceptionFilter, TheProgramsOwnErrorsReportTheKindOfFailureTheyStandFor)
{
    // The class name is mapped, not taken as it stands: EQozXMLError reports EDOMParseError, a
    // name the table above leaves to the report.
    EXPECT_EQ(ExceptionClassName(EQozXMLError(QStringLiteral("x"))),
              QStringLiteral("EDOMParseError"));
    EXPECT_EQ(ExceptionClassName(EQozClbError(QStringLiteral("x"))),
              QStringLiteral("EClipboardException"));
    EXPECT_EQ(ExceptionClassName(std::ios_base::failure("x")), QStringLiteral("EInOutError"));
    // An error without a mapping of its own kind keeps its name.
    EXPECT_EQ(ExceptionClassName(ERangeError(QStringLiteral("x"))), QStringLiteral("ERangeError"));
    // Whatever the name of another class, it is not one left to the report.
    EXPECT_FALSE(LeftToCrashReport(ExceptionClassName(std::runtime_error("x"))));
    EXPECT_TRUE(LeftToCrashReport(ExceptionClassName(EQozXMLError(QStringLiteral("x")))));
}

// The end of a debug run that logged an error: only the user's Exit from the
// tray menu offers the error report; with the hidden options the log is
// pointed at instead.
TEST(ErrorReport, OnlyADebugRunEndedThroughExitAfterAnErrorAsks)
{
    const struct {
        const char *Name;
        QStringList Args;
        bool ThroughExit;
        QString Caption; // of the one box shown; empty: none
        QString Text;
    } cases[] = {
        {"a debug run ended through Exit asks",
         {QStringLiteral("-filedebug")},
         true,
         QStringLiteral("Note"),
         QStringLiteral("Send the debug log")},
        {"with the hidden options the log is named",
         {QStringLiteral("-filedebug"), QStringLiteral("-hidden")},
         true,
         QStringLiteral("Information"),
         QStringLiteral("Check debug.txt")},
        {"a run without debugging asks nothing", {}, true, QString(), QString()},
        {"an end from outside asks nothing",
         {QStringLiteral("-filedebug")},
         false,
         QString(),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        test::TWindowHome home;
        ASSERT_TRUE(home.Prepare());
        QStringList boxes;
        // Stands in for the message box and answers No. The caption is stored first although it
        // arrives after the text, so boxes[0] is the caption.
        SetMessageSink([&](QWidget *, const QString &Text, const QString &Caption, int) {
            boxes << Caption << Text;
            return IDNO;
        });
        {
            auto w = std::make_unique<TqozMWnd4>(home.Options(c.Args));
            // Replaced before FormCreate, so that a message during start-up goes nowhere.
            w->ShowMessage = [](const QString &) {};
            w->FormCreate();
            w->WMWindowReady();
            Log.Add(QStringLiteral("Something failed"), true, 8);
            // Boxes from start-up or from logging do not count; what follows is the end of the run
            // alone.
            boxes.clear();
            if (c.ThroughExit) {
                QAction *exit = nullptr;
                // The entry is found by its object name, which does not depend on the caption's
                // wording.
                for (QAction *a : w->Tray().TrayRightPopup()->actions())
                    if (a->objectName() == QLatin1String("ExitMenu"))
                        exit = a;
                ASSERT_NE(exit, nullptr);
                exit->trigger();
            }
            // The window ends while the sink is still set, so a box from Exit or from the
            // destructor is caught.
            w.reset();
        }
        // The sink refers to this round's list and must not outlive it.
        SetMessageSink({});
        Log.SetActive(false);
        if (c.Caption.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
            continue;
        }
        // Two entries are exactly one box.
        ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes[0], c.Caption);
        EXPECT_TRUE(boxes[1].contains(c.Text)) << boxes[1].toStdString();
    }
}
