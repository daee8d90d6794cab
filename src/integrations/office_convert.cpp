#include "integrations/office_convert.h"

#include "platform/desktop/launcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>

namespace bvx
{

int &OfficeTimeoutMs()
{
    static int limit = kOfficeConvertTimeoutMs;
    return limit;
}

namespace
{

// The office program's path; empty with Error when it is not installed.
QString OfficeProgramPath(QString &Error)
{
    const QString program = OfficeProgram().contains(u'/') ? OfficeProgram()
                                                            : QStandardPaths::findExecutable(OfficeProgram());
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        Error = QStringLiteral("Word documents are handled by LibreOffice, which is not installed.");
        return {};
    }
    return program;
}

// Runs Program until it ends, at most the office time limit (then it is
// killed with its helpers); its exit code in ExitCode.
bool RunToEnd(const QString &Program, const QStringList &Args, const QString &WorkDir, int &ExitCode,
              QString &Error)
{
    std::shared_ptr<TLaunchedChild> child;
    if (SpawnProgram(Program, Args, WorkDir, child) != 0 || !child) {
        Error = QStringLiteral("LibreOffice could not be started.");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!child->Exited && clock.elapsed() < OfficeTimeoutMs())
        QThread::msleep(20);
    if (!child->Exited) {
        // The child leads a session of its own: its helpers go with it.
        ::kill(-pid_t(child->Pid), SIGKILL);
        Error = QStringLiteral("LibreOffice took too long.");
        return false;
    }
    ExitCode = child->ExitCode;
    return true;
}

} // namespace

bool RunOfficeProgram(const QStringList &Args, const QString &WorkDir, QString &Error)
{
    const QString program = OfficeProgramPath(Error);
    if (program.isEmpty())
        return false;
    const QString profile = QDir(WorkDir).filePath(QStringLiteral("profile"));
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                        QStringLiteral("--norestore")};
    args += Args;
    int code = 0;
    if (!RunToEnd(program, args, WorkDir, code, Error))
        return false;
    if (code != 0) {
        Error = QStringLiteral("LibreOffice failed (exit code %1).").arg(code);
        return false;
    }
    return true;
}

bool ConvertWithOffice(const QString &Source, const QString &Filter, const QString &OutSuffix,
                       QByteArray &Out, QString &Error)
{
    Out.clear();
    const QFileInfo source(Source);
    if (!source.isFile()) {
        Error = QStringLiteral("The file could not be read: ") + Source;
        return false;
    }
    // Its own profile and output folder, readable by this user only.
    QTemporaryDir work;
    if (!work.isValid()) {
        Error = QStringLiteral("No folder for the conversion could be made.");
        return false;
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    if (!RunOfficeProgram({QStringLiteral("--convert-to"), Filter, QStringLiteral("--outdir"), out,
                           source.absoluteFilePath()},
                          work.path(), Error))
        return false;
    QFile result(QDir(out).filePath(source.completeBaseName() + u'.' + OutSuffix));
    if (!result.open(QIODevice::ReadOnly) || (Out = result.readAll()).isEmpty()) {
        Out.clear();
        Error = QStringLiteral("LibreOffice could not convert the file.");
        return false;
    }
    return true;
}

bool LoadWordFileAsRichText(const QString &FileName, QByteArray &Rtf, QString &Error)
{
    if (ConvertWithOffice(FileName, QStringLiteral("rtf"), QStringLiteral("rtf"), Rtf, Error))
        return true;
    Error += QStringLiteral(" Nothing was inserted.");
    return false;
}

bool ComposeWithTemplate(const QString &TemplateFile, const QString &ContentOdt, const QString &Filter,
                         QByteArray &Out, QString &Error)
{
    Out.clear();
    const QString program = OfficeProgramPath(Error);
    if (program.isEmpty())
        return false;
    // The system's Python carries the office program's bridge; another one
    // found first on the path may not.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        Error = QStringLiteral("Templates need Python 3 with the LibreOffice bridge (python3-uno).");
        return false;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        Error = QStringLiteral("No folder for the document could be made.");
        return false;
    }
    // The script travels inside the program.
    const QString script = work.filePath(QStringLiteral("lo_compose.py"));
    if (!QFile::copy(QStringLiteral(":/brevantix/lo_compose.py"), script)) {
        Error = QStringLiteral("The template script is missing.");
        return false;
    }
    const QString target = work.filePath(QStringLiteral("composed"));
    int code = 0;
    if (!RunToEnd(python,
                  {script, program, work.filePath(QStringLiteral("profile")),
                   QFileInfo(TemplateFile).absoluteFilePath(), QFileInfo(ContentOdt).absoluteFilePath(), target,
                   Filter},
                  work.path(), code, Error))
        return false;
    QFile result(target);
    if (code != 0 || !result.open(QIODevice::ReadOnly) || (Out = result.readAll()).isEmpty()) {
        Out.clear();
        Error = QStringLiteral("The document could not be made from the template %1.").arg(TemplateFile);
        return false;
    }
    return true;
}

} // namespace bvx
