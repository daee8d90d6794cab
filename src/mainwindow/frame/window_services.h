#pragma once
// The filter the program's top-level handler asks about an error that no
// command caught: a short message for the user instead of the crash report.

#include <QString>

#include <exception>
#include <functional>

namespace bvx
{

// The class name the filter compares: the program's own errors report the
// name of the kind of failure they stand for where one fits.
QString ExceptionClassName(const std::exception &E);

// The classes that are always left to the crash report.
bool LeftToCrashReport(const QString &ClassName);

// True (handled) when the short message was shown: never for the classes
// left to the crash report; for every other class only when the version
// recorded at the last run is the running one (SameVersion). Show gets the
// caption and the text. Never throws.
bool MainExceptionFilter(
    const QString &ClassName, const QString &Message, bool SameVersion,
    const std::function<void(const QString &Caption, const QString &Text)> &Show);

} // namespace bvx
