// The error filter of the program's top-level handler: which errors become
// a short message for the user and which are left to the crash report.
#include "mainwindow/window_services.h"

#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <ios>
#include <stdexcept>

using namespace bvx;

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
        const bool handled = MainExceptionFilter(
            c.ClassName, QStringLiteral("The data is broken"), c.SameVersion,
            [&](const QString &Caption, const QString &Text) { shown << Caption << Text; });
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
    EXPECT_EQ(ExceptionClassName(EQozXMLError(QStringLiteral("x"))),
              QStringLiteral("EDOMParseError"));
    EXPECT_EQ(ExceptionClassName(EQozClbError(QStringLiteral("x"))),
              QStringLiteral("EClipboardException"));
    EXPECT_EQ(ExceptionClassName(std::ios_base::failure("x")), QStringLiteral("EInOutError"));
    EXPECT_EQ(ExceptionClassName(ERangeError(QStringLiteral("x"))), QStringLiteral("ERangeError"));
    // Whatever the name of another class, it is not one left to the report.
    EXPECT_FALSE(LeftToCrashReport(ExceptionClassName(std::runtime_error("x"))));
    EXPECT_TRUE(LeftToCrashReport(ExceptionClassName(EQozXMLError(QStringLiteral("x")))));
}
