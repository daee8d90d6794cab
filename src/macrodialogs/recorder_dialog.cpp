#include "macrodialogs/recorder_dialog.h"

#include "macrodialogs/macro_base_frame.h"
#include "foundation/system_versions.h"
#include "foundation/text_encoding.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"
#include "macros/recorder_macros.h"
#include "platform/desktop/launcher.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bvx
{

std::function<QString()> &RecorderToolFinder()
{
    static std::function<QString()> finder = [] { return StartRecorderTool(); };
    return finder;
}

std::function<int(const QString &)> &RecorderToolVersion()
{
    static std::function<int(const QString &)> version = [](const QString &P) {
        return VersionToInt(3, GetFileVersionStr(P));
    };
    return version;
}

std::function<QString()> &RecorderWebPage()
{
    static std::function<QString()> page;
    return page;
}

namespace
{
// The program's temporary folder, made private to the user.
QString PrivateTempFolder(const QString &Given)
{
    QString folder = Given;
    if (folder.isEmpty())
        folder = MacroStateHooks().TempFolder ? MacroStateHooks().TempFolder() : QString();
    if (folder.isEmpty())
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("BrevantixTemp"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return QDir::cleanPath(folder);
}

void OfferWebPage(int CaptionId, const QString &Text, int Icon)
{
    const int r = ShowMessageBox(nullptr, Text, AppLanguage().TranslateStr(CaptionId), MB_YESNO | Icon);
    const QString page = RecorderWebPage() ? RecorderWebPage()() : QString();
    if (r == IDYES && !page.isEmpty())
        desktop::OpenWithDesktop(page);
}

// Copies Source to Target through a descriptor opened without following a
// link; Source must be a regular file.
bool CopyRegularFile(const QString &Source, const QString &Target, QString &Error)
{
    const int in = ::open(QFile::encodeName(Source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        Error = QStringLiteral("The recording cannot be opened: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        Error = QStringLiteral("The recording is not a regular file.");
        return false;
    }
    QFile src;
    if (!src.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(in);
        Error = QStringLiteral("The recording cannot be read.");
        return false;
    }
    QFile::remove(Target);
    QFile dst(Target);
    if (!dst.open(QIODevice::WriteOnly)) {
        Error = QStringLiteral("The recording cannot be stored: %1").arg(dst.errorString());
        return false;
    }
    dst.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (!src.atEnd()) {
        const QByteArray chunk = src.read(1 << 16);
        if (chunk.isEmpty() || dst.write(chunk) != chunk.size()) {
            Error = QStringLiteral("The recording cannot be stored.");
            return false;
        }
    }
    return true;
}
} // namespace

TMacroDlgSQ::TMacroDlgSQ(QWidget *Parent) : TMacroInsertDialog(Parent)
{
    setObjectName(QStringLiteral("MacroDlgSQ"));
    auto *name = new QLabel(MacroText(1168, QStringLiteral("File:")), this);
    name->setObjectName(QStringLiteral("NameLbl"));
    name->hide();
    FileEdit = new QComboBox(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setEditable(true);
    FileEdit->hide();
}

void TMacroDlgSQ::SetRecordingParameters(const QString &Value)
{
    LocalName.clear();
    QString var, embed, rest;
    SplitMacroBody(Value, var, embed, rest);
    LocalName = var;
    if (!rest.trimmed().isEmpty())
        FileEdit->setEditText(rest.trimmed());
}

QString TMacroDlgSQ::GetRecordingParameters() const
{
    const QString file = FileEdit->currentText();
    if (file.isEmpty())
        return QString();
    const QString name = !LocalName.isEmpty() ? LocalName
                         : PrepareVariableNameHook ? PrepareVariableNameHook(file)
                                                   : file;
    return file + QStringLiteral(" -variablename ") + name;
}

bool TMacroDlgSQ::AcceptsVersion(int Version)
{
    return Version >= kRecorderMinVersion;
}

QStringList TMacroDlgSQ::CommandLine(const QString &TempFolder, int Version, const QString &OpenFile)
{
    QStringList args = {QStringLiteral("-exportexit"), QStringLiteral("-exportpath=\"%1\"").arg(TempFolder),
                        QStringLiteral("-qozver=\"%1\"").arg(Version)};
    if (!OpenFile.isEmpty())
        args << QStringLiteral("-open=\"%1\"").arg(OpenFile);
    return args;
}

bool TMacroDlgSQ::RecBtnClick()
{
    const QString tool = RecorderToolFinder() ? RecorderToolFinder()() : QString();
    if (tool.isEmpty() || !QFileInfo(tool).isFile()) {
        OfferWebPage(837, MacroText(2067, QStringLiteral("The macro-recording tool was not found. Open its web page?")),
                     MB_ICONQUESTION);
        Outcome = mrCancel;
        return false;
    }
    if (!AcceptsVersion(RecorderToolVersion()(tool))) {
        OfferWebPage(825,
                     MacroText(2050, QStringLiteral("Version %s or later of the macro-recording tool is needed. "
                                                    "Open its web page?"))
                         .replace(QLatin1String("%s"), IntToVersion(kRecorderMinVersion)),
                     MB_ICONERROR);
        Outcome = mrCancel;
        return false;
    }
    // The recording tool gets the screen: the main window goes to the tray
    // (the program's windows are minimised when no one hides it) until the
    // runner shows it again.
    if (MacroDialogHooks().HideMainWindow) {
        MacroDialogHooks().HideMainWindow();
    } else {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != this)
                w->showMinimized();
    }
    const QString temp = PrivateTempFolder(TempFolder);
    QString open;
    const QString id = FileEdit->currentText().trimmed();
    if (!id.isEmpty()) {
        const QString file = QDir(temp).filePath(id + QStringLiteral(".sqx"));
        if (!QFileInfo(file).isFile()) {
            ShowMessageBox(nullptr, MacroText(4316, QStringLiteral("The recording file was not found.")),
                           AppLanguage().TranslateStr(825), MB_OK | MB_ICONERROR);
        } else if (!LocalName.isEmpty() && LocalName != id) {
            const QString copy = QDir(temp).filePath(LocalName + QStringLiteral(".sqx"));
            QString error;
            open = CopyRegularFile(file, copy, error) ? copy : file;
        } else {
            open = file;
        }
    }
    const int r = SpawnProgram(tool, CommandLine(temp, ProgramVersionNumber(), open), QString(), fChild);
    return r == 0;
}

bool TMacroDlgSQ::ToolFinished() const
{
    return !fChild || fChild->Exited;
}

bool TMacroDlgSQ::ReceiveRecording(const QString &Path)
{
    const QFileInfo info(Path);
    if (info.isSymLink() || !info.isFile()) {
        ShowMessageBox(nullptr, QStringLiteral("The received recording is not a regular file and was not taken."),
                       AppLanguage().TranslateStr(825), MB_OK | MB_ICONERROR);
        return false;
    }
    if (FileEdit->currentText().isEmpty()) {
        FileEdit->setEditText(NewGUIDString());
        LocalName = info.completeBaseName();
    }
    const QString temp = PrivateTempFolder(TempFolder);
    const QString target = QDir(temp).filePath(FileEdit->currentText() + QStringLiteral(".sqx"));
    if (QDir::cleanPath(info.absoluteFilePath()) != QDir::cleanPath(target)) {
        QString error;
        if (!CopyRegularFile(Path, target, error)) {
            ShowMessageBox(nullptr, error, AppLanguage().TranslateStr(825), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    Outcome = mrOk;
    return true;
}

// ---- the runner's hooks ------------------------------------------------------------------

namespace
{
std::unique_ptr<TMacroDlgSQ> &ActiveRecording()
{
    static std::unique_ptr<TMacroDlgSQ> dlg;
    return dlg;
}

// The tool reports the recorded file by a line in this file of the export
// folder.
QString ReportFile(const TMacroDlgSQ &D)
{
    return QDir(PrivateTempFolder(D.TempFolder)).filePath(QStringLiteral("RecordedFile.txt"));
}

void TakeReport(TMacroDlgSQ &D)
{
    QFile report(ReportFile(D));
    if (!report.open(QIODevice::ReadOnly))
        return;
    const QString path = QString::fromUtf8(report.readLine()).trimmed();
    report.close();
    QFile::remove(report.fileName());
    if (!path.isEmpty())
        D.ReceiveRecording(path);
}
} // namespace

void InstallRecordingHooks()
{
    TMacroDialogHooks &h = MacroDialogHooks();
    h.StartRecording = [](TMacroDialogRun &Run) {
        auto &dlg = ActiveRecording();
        dlg = std::make_unique<TMacroDlgSQ>();
        AppLanguage().Translate(dlg.get());
        dlg->setWindowTitle(Run.Caption);
        dlg->SetHelpKeyword(Run.HelpKeyword);
        dlg->SetRecordingParameters(Run.Params);
        QFile::remove(ReportFile(*dlg));
        if (!dlg->RecBtnClick()) {
            dlg.reset();
            return false;
        }
        return true;
    };
    h.RecordingFinished = [] {
        auto &dlg = ActiveRecording();
        if (!dlg)
            return true;
        if (dlg->ToolFinished())
            TakeReport(*dlg);
        return dlg->ToolFinished() || dlg->Outcome != 0;
    };
    h.ReadRecording = [](TMacroDialogRun &Run) {
        auto &dlg = ActiveRecording();
        Run.Params = dlg ? dlg->GetRecordingParameters() : QString();
        Run.VariableName.clear();
        dlg.reset();
    };
}

} // namespace bvx
