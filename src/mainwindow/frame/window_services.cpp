// The error filter of the program's top-level handler.
#include "mainwindow/frame/window_services.h"

#include "foundation/errors.h"
#include "foundation/logger.h"
#include "integrations/quick_mail.h"
#include "mainwindow/frame/app_caption.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/tray/stats_commands.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QStringList>

#include <ios>
#include <typeinfo>

namespace bvx
{

namespace
{

QString TextOr(int Id, const QString &Fallback)
{
    const QString t = TranslateStr(Id);
    return t.isEmpty() ? Fallback : t;
}

} // namespace

QString ExceptionClassName(const std::exception &E)
{
    // The kinds of failure the crash report keeps, by what fits them here.
    if (dynamic_cast<const EQozXMLError *>(&E))
        return QStringLiteral("EDOMParseError");
    if (dynamic_cast<const EQozClbError *>(&E))
        return QStringLiteral("EClipboardException");
    if (dynamic_cast<const std::ios_base::failure *>(&E))
        return QStringLiteral("EInOutError");
    if (dynamic_cast<const EQozPassError *>(&E))
        return QStringLiteral("EQozPassError");
    if (dynamic_cast<const EQozFileError *>(&E))
        return QStringLiteral("EQozFileError");
    if (dynamic_cast<const EQozDataError *>(&E))
        return QStringLiteral("EQozDataError");
    if (dynamic_cast<const EConvertError *>(&E))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const ERangeError *>(&E))
        return QStringLiteral("ERangeError");
    if (dynamic_cast<const EArgumentError *>(&E))
        return QStringLiteral("EArgumentError");
    if (dynamic_cast<const Error *>(&E))
        return QStringLiteral("Exception");
    return QString::fromLatin1(typeid(E).name());
}

bool LeftToCrashReport(const QString &ClassName)
{
    static const QStringList kLeft{
        QStringLiteral("EInvalidOperation"),  QStringLiteral("EFOpenError"),
        QStringLiteral("EOleSysError"),       QStringLiteral("EInOutError"),
        QStringLiteral("EDOMParseError"),     QStringLiteral("EFCreateError"),
        QStringLiteral("EZFException"),       QStringLiteral("EClipboardException"),
        QStringLiteral("EIBNativeException"), QStringLiteral("EDBEditError")};
    return kLeft.contains(ClassName);
}

bool MainExceptionFilter(
    const QString &ClassName, const QString &Message, bool SameVersion,
    const std::function<void(const QString &Caption, const QString &Text)> &Show)
{
    if (LeftToCrashReport(ClassName) || !SameVersion)
        return false;
    try {
        QString text = TextOr(4415, QStringLiteral("An error occurred:\n\n%s"));
        text.replace(QLatin1String("%s"), Message);
        if (Show)
            Show(TextOr(825, QStringLiteral("Error")), text);
    } catch (...) {
        // The filter itself never fails.
    }
    return true;
}

void TStatsCommands::SendBugReport()
{
    try {
        // A log kept in memory reaches its file first: the mail attaches the file.
        if (LoggerMemoryMode)
            bvx::Log.SaveToFile();
        TAFQuickMail mail;
        mail.ShowDialog = true;
        const QString to =
            W.Settings().Str(QStringLiteral("Hidden"), QStringLiteral("BugReportAddress"));
        if (!to.trimmed().isEmpty())
            mail.ToEmail << to.trimmed();
        if (!bvx::Log.FileName().isEmpty())
            mail.FileNames << bvx::Log.FileName();
        mail.Subject = AppTextOr(2666, "Error report: %s")
                           .replace(QStringLiteral("%s"), GetAppCaption(W, true));
        mail.TextToSend << AppTextOr(2667, "The debug log of the program is attached.");
        const bool sent = mail.Execute();
        W.DoLog(sent ? QStringLiteral("Error report handed to the mail program")
                     : QStringLiteral("Error report not sent: ") + mail.LastError(),
                0);
    } catch (...) {
        // The report is a courtesy at the very end: nothing of it may stop the program's end.
    }
}

void TStatsCommands::OfferBugReport()
{
    if (!W.CommandLine().doDebug || W.Session().SessionEnding() || !W.ExitChosen() || bvx::Log.ErrorCount() == 0)
        return;
    if (W.CommandLine().doHidden) {
        ShowMessageBox(&W,
                       QStringLiteral("Unexpected errors occured! Check debug.txt for details."),
                       QStringLiteral("Information"), MB_SYSTEMMODAL | MB_ICONWARNING);
        return;
    }
    if (ShowMessageBox(
            &W,
            AppTextOr(2665, "Errors were logged while the program ran. Send the debug log "
                            "to the developers?"),
            AppTextOr(840, "Note"), MB_SYSTEMMODAL | MB_YESNO | MB_ICONQUESTION) == IDYES)
        SendBugReport();
}

} // namespace bvx
