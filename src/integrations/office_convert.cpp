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

bool RunOfficeProgram(const QStringList &Args, const QString &WorkDir, QString &Error)
{
    const QString program = OfficeProgram().contains(u'/')
                                ? OfficeProgram()
                                : QStandardPaths::findExecutable(OfficeProgram());
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        Error = QStringLiteral("Word documents are handled by LibreOffice, which is not installed.");
        return false;
    }
    const QString profile = QDir(WorkDir).filePath(QStringLiteral("profile"));
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                        QStringLiteral("--norestore")};
    args += Args;
    std::shared_ptr<TLaunchedChild> child;
    if (SpawnProgram(program, args, WorkDir, child) != 0 || !child) {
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
    if (child->ExitCode != 0) {
        Error = QStringLiteral("LibreOffice failed (exit code %1).").arg(child->ExitCode);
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

} // namespace bvx
