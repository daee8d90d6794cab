/*
 * Turns a Word document into RTF bytes by running an office program without a window and reading
 * the file it writes. LoadWordFileAsRichText does this in one blocking call: it checks source and
 * program, starts a child process in a temporary folder, waits for its exit and reads the result.
 * Every failure returns false with a message in Error and Rtf empty; success leaves Error
 * untouched. OfficeProgram returns a reference to the one shared program name, so a caller can
 * replace it.
 */
#include "editors/office_convert.h"

#include "platform/desktop/launcher.h"
#include "phrasedata/services.h"
#include "ui/language.h"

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

namespace
{
// Id 0 marks a text without a translation number; it gives the English text, as does a number
// whose translation is empty.
QString OfficeText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}
} // namespace

QString &OfficeProgram()
{
    static QString program = QStringLiteral("soffice");
    return program;
}

bool OfficeProgramFound()
{
    // A name with a slash is taken as a path as it stands; a bare name is searched for in PATH,
    // and an empty result means not found.
    const QString program = OfficeProgram().contains(u'/') ? OfficeProgram()
                                                            : QStandardPaths::findExecutable(OfficeProgram());
    return !program.isEmpty() && QFileInfo(program).isExecutable();
}

bool LoadWordFileAsRichText(const QString &FileName, QByteArray &Rtf, QString &Error)
{
    Rtf.clear();
    const QFileInfo source(FileName);
    if (!source.isFile()) {
        Error = OfficeText(0, "The file could not be read: ") + FileName;
        return false;
    }
    const QString program = OfficeProgram().contains(u'/')
                                ? OfficeProgram()
                                : QStandardPaths::findExecutable(OfficeProgram());
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        Error = OfficeText(0, "Word documents are converted by LibreOffice, which is not installed. "
                              "Nothing was inserted.");
        return false;
    }
    // Its own profile and output folder, readable by this user only.
    QTemporaryDir work;
    // The folder goes with this object, so each return below also removes the profile and the
    // output.
    if (!work.isValid()) {
        Error = OfficeText(0, "No folder for the conversion could be made.");
        return false;
    }
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QStringList args = {QStringLiteral("--headless"),
                              QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                              QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--outdir"), out,
                              source.absoluteFilePath()};
    std::shared_ptr<TLaunchedChild> child;
    if (SpawnProgram(program, args, work.path(), child) != 0 || !child) {
        Error = OfficeText(0, "LibreOffice could not be started. Nothing was inserted.");
        return false;
    }
    // The calling thread sleeps in steps of 20 ms until the child ends or the time limit is
    // reached.
    QElapsedTimer clock;
    clock.start();
    while (!child->Exited && clock.elapsed() < kOfficeConvertTimeoutMs)
        QThread::msleep(20);
    if (!child->Exited) {
        // The child leads a session of its own: its helpers go with it.
        ::kill(-pid_t(child->Pid), SIGKILL);
        Error = OfficeText(0, "LibreOffice took too long to convert the file. Nothing was inserted.");
        return false;
    }
    // Only the last suffix is replaced: "a.b.docx" is looked for as "a.b.rtf".
    QFile result(QDir(out).filePath(source.completeBaseName() + QStringLiteral(".rtf")));
    if (child->ExitCode != 0 || !result.open(QIODevice::ReadOnly)) {
        Error = OfficeText(0, "LibreOffice could not convert the file. Nothing was inserted.");
        return false;
    }
    Rtf = result.readAll();
    if (Rtf.isEmpty()) {
        Error = OfficeText(0, "LibreOffice could not convert the file. Nothing was inserted.");
        return false;
    }
    return true;
}

} // namespace bvx
