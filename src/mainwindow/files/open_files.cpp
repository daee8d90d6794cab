// Phrase files the user makes, opens, points elsewhere, saves and closes from
// the Files and Database groups: local files and SQLite databases, server
// databases, files at a web address and the phone file in the Google Drive
// folder.
#include "datatools/gdrive_dialog.h"
#include "mainwindow/files/migration_wiring.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/app_caption.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/files/file_commands.h"
#include "foundation/xml_config_file.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/trees/phrase_views.h"

#include "database/db_errors.h"
#include "database/sql_path_dialog.h"
#include "foundation/system_files.h"
#include "foundation/system_shell.h"
#include "foundation/text_addresses.h"
#include "foundation/text_shortening.h"
#include "foundation/web_links.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/file_events.h"
#include "mainwindow/files/network_discovery.h"
#include "mainwindow/files/network_files.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"
#include "ui/optional_messages.h"
#include "ui/text_format.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bvx
{

TFileCommands::TFileCommands(TqozMWnd4 &Window) : W(Window) {}

TFileCommands::~TFileCommands()
{
    // The phrase files ask nobody once the window is gone.
    if (fOverwriteHookSet) {
        FileServices().OverwriteHook = nullptr;
        FileServices().AfterMergeHook = nullptr;
    }
}

namespace
{

QString T(int Id, const char *Fallback)
{
    return AppTextOr(Id, Fallback);
}

bool IsDatabasePath(const QString &Path)
{
    return Path.endsWith(QLatin1String(".qozdb"), Qt::CaseInsensitive);
}

// The location SetLocation takes for a local path, and its kind.
std::pair<QString, int> LocalLocationOf(const QString &Path)
{
    if (IsDatabasePath(Path))
        return {QStringLiteral("12|") + Path, ftSQL};
    return {Path, ftLocal};
}

QString Shortened(const QString &Location)
{
    return ShortenText(Location, 60, 8, 6, u"/\\");
}

// The ordinary phrase file of an item (the item itself when it is one); a
// special file (last used items, clipboard, learned texts) is never pointed
// elsewhere or saved under another name.
TQozFile *FileOfItem(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    auto *f = dynamic_cast<TQozFile *>(Item);
    if (!f)
        f = dynamic_cast<TQozFile *>(Item->ParentFile());
    return f && f->DataType() == dtFile ? f : nullptr;
}

// The ordinary open files (no special ones), in order.
QList<TQozFile *> UserFiles(TMainFile &Main)
{
    QList<TQozFile *> out;
    for (TCustomQozFile *f : Main.Files())
        if (f->DataType() == dtFile)
            if (auto *q = dynamic_cast<TQozFile *>(f))
                out << q;
    return out;
}

const char *const kPhraseFilter = "Phrase files (*.qozdb *.qzp)";

// Why the file's last load failed; brNone when it is loaded (a new, empty
// file counts as loaded).
int LoadFailure(TQozFile *File)
{
    const int reason = File->BlockReason();
    return reason == brEmptyNew ? brNone : reason;
}

// A new file's answer of SetLocation: a location that was set but could not
// be read counts as unusable (0).
int LoadedOrRefused(TQozFile *File, int Answer)
{
    return Answer == 1 && LoadFailure(File) != brNone ? 0 : Answer;
}

std::pair<QString, int> PresentLocation(TQozFile *File);

// A file pointed elsewhere whose new location could not be read goes back
// to where it was; Failure: why the new one failed.
int MovedOrBack(TQozFile *File, int Answer, const std::pair<QString, int> &Before, int &Failure)
{
    Failure = Answer == 1 ? LoadFailure(File) : Answer == 0 ? brNotReadable : brNone;
    if (Answer != 1 || Failure == brNone)
        return Answer;
    if (!Before.first.isEmpty())
        File->SetLocation(Before.first, Before.second, true, false);
    return 0;
}

// The file's present location as SetLocation takes it, and its kind.
std::pair<QString, int> PresentLocation(TQozFile *File)
{
    switch (File->QozFileType()) {
    case ftSQL:
        return {File->SQLLocation(), ftSQL};
    case ftURL:
        return {File->URLLocation(), ftURL};
    case ftNetwork:
        return {File->ServerLocation(), ftNetwork};
    default:
        return {File->StoredLocalLocation(), File->QozFileType()};
    }
}

} // namespace

void TFileCommands::CreateFileActions()
{
    const auto on = [this](const char *Name, const char *Fallback, auto Handler) {
        ConnectNamedCommand(W, Name, QLatin1String(Fallback), Handler);
    };
    on("NewLocalFileAct", "New phrase file", [this] { NewLocalFileActExecute(); });
    on("OpenLocalFileAct", "Open phrase file", [this] { OpenLocalFileActExecute(); });
    on("NewSQLFileAct", "New database", [this] { NewSQLFileActExecute(); });
    on("OpenSQLFileAct", "Open database", [this] { OpenSQLFileActExecute(); });
    on("NewURLFileAct", "New web file", [this] { NewURLFileActExecute(); });
    on("OpenURLFileAct", "Open web file", [this] { OpenURLFileActExecute(); });
    on("NewAndroidFileAct", "New mobile file", [this] { NewAndroidFileActExecute(); });
    on("OpenAndroidFileAct", "Open mobile file", [this] { OpenAndroidFileActExecute(); });
    on("SaveAct", "Save all", [this] { SaveActExecute(); });
    on("SaveAsAct", "Save as", [this] { SaveAsActExecute(); });
    on("DelFileAct", "Close file", [this] { DelFileActExecute(); });
    on("ManageLevelsAct", "Content levels", [this] { ManageLevelsActExecute(); });
    on("NewNetworkFileAct", "New network file", [this] { NewNetworkFileActExecute(); });
    on("OpenNetworkFileAct", "Connect to server", [this] { OpenNetworkFileActExecute(); });
}

// ---------------------------------------------------------------- dialogs

namespace
{

QString PickPath(TqozMWnd4 &W, bool Save, const QString &Title, const QString &Folder,
                 const QString &Filter, const QString &DefaultSuffix)
{
    if (W.FileCommands().AskFilePath)
        return W.FileCommands().AskFilePath(Save, Title, Folder, Filter);
    QFileDialog dlg(W.isVisible() ? &W : nullptr, Title, Folder, Filter + QStringLiteral(";;*"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(DefaultSuffix);
    if (!Save)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (QFileInfo(Folder).isFile())
        dlg.selectFile(Folder);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

} // namespace

// ---------------------------------------------------------------- opening

TQozFile *TFileCommands::OpenLocalPhraseFileEx(const QString &InitialDir, const QString &FileName,
                                               TCustomQozData *After, bool Silent)
{
    if (!W.PhraseFiles() || !W.PhraseFiles()->MainFile().GetConfigAllowed(true))
        return nullptr;
    TMainFile &main = W.PhraseFiles()->MainFile();
    QString path = FileName;
    if (path.isEmpty()) {
        const QString dir = !InitialDir.isEmpty()  ? InitialDir
                            : W.Paths().DoPortable ? W.Paths().ProgramFolder
                                                   : W.Paths().DocumentsFolder;
        path = PickPath(W, false, T(800, "Open phrase file"), dir, T(3924, kPhraseFilter),
                        QStringLiteral("qozdb"));
        if (path.isEmpty())
            return nullptr;
    }
    if (W.Paths().DoPortable && !IsOnExeDrive(path)) {
        AppMessageBox(&W, T(928, "In portable mode phrase files must be on the program's drive."),
                      T(837, "Information"), MB_OK);
        return nullptr;
    }
    auto *file = dynamic_cast<TQozFile *>(main.InsertNew(After ? After : main.LastChild(), dtFile,
                                                         T(2976, "Phrase file"), QString(), false));
    if (!file)
        return nullptr;
    W.PhraseViews()->ResetPhraseSortOrder();
    file->AskForPassword = true;
    const auto [location, kind] = LocalLocationOf(path);
    const int answer = LoadedOrRefused(file, file->SetLocation(location, kind, false, false));
    if (answer != 1) {
        W.DoLog(QStringLiteral("Phrase file not opened: ") + path, 8);
        ShowMessageBox(&W,
                       answer == 2
                           ? T(993, "This phrase file is open already.")
                           : FillText(T(4700, "The phrase file %s could not be opened."), {path}),
                       T(825, "Error"), MB_OK | MB_ICONWARNING);
        file->Delete(true);
        return nullptr;
    }
    W.DoLog(QStringLiteral("Phrase file opened: ") + path, 3);
    W.PhraseViews()->DirModel().Flush();
    W.PhraseViews()->SelectDataNode(file, true, true, true);
    W.HelpBubbles().ShowDataHint(file, T(2593, "The phrase file is open."));
    if (!Silent && W.ItemCommands().HasNoReadPermsissions(file))
        W.StatusBar().SetStatusBarHintMode(11);
    // The settings keep the list of open files.
    W.SaveSettings();
    return file;
}

int TFileCommands::ChangeFileLocation(const QString &InitialDir, const QString &FileName,
                                      TQozFile *File, bool Silent)
{
    if (!File)
        File = FileOfItem(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!File)
        return 5;
    File->AskForPassword = true;
    QString path = FileName;
    if (!Silent) {
        QString dir = InitialDir;
        if (dir.isEmpty()) {
            const QString current = File->LocalLocation();
            if (W.Paths().DoPortable && (!IsOnExeDrive(current) || !QFileInfo::exists(current)))
                dir = W.Paths().ProgramFolder;
            else if (!current.isEmpty() && QFileInfo(current).absoluteDir().exists())
                dir = path.isEmpty() && QFileInfo::exists(current)
                          ? current
                          : QFileInfo(current).absolutePath();
            else
                dir = W.Paths().DocumentsFolder;
        }
        path = PickPath(W, false, T(800, "Open phrase file"), dir, T(3924, kPhraseFilter),
                        QStringLiteral("qozdb"));
    }
    if (path.isEmpty())
        return 5;
    if (W.Paths().DoPortable && !IsOnExeDrive(path)) {
        AppMessageBox(&W, T(928, "In portable mode phrase files must be on the program's drive."),
                      T(837, "Information"), MB_OK);
        return 5;
    }
    const auto [location, kind] = LocalLocationOf(path);
    W.StatusBar().StartWaitProgress(FillText(T(953, "Opening %s"), {Shortened(path)}), false, 0);
    const auto before = PresentLocation(File);
    int failure = brNone;
    const int answer =
        MovedOrBack(File, File->SetLocation(location, kind, Silent, false), before, failure);
    W.StatusBar().StopWaitProgress();
    W.DoLog(QStringLiteral("Phrase file location %1: %2").arg(answer).arg(path), 3);
    if (answer == 2) {
        ShowMessageBox(&W, T(993, "This phrase file is open already."), T(825, "Error"),
                       MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (answer == 1) {
        W.HelpBubbles().ShowDataHint(File, T(2593, "The phrase file is open."));
        if (!Silent && W.ItemCommands().HasNoReadPermsissions(File))
            W.StatusBar().SetStatusBarHintMode(11);
        W.SaveSettings();
        return 0;
    }
    // The file stays where it was; the user hears which file failed.
    ShowMessageBox(&W, FillText(T(4700, "The phrase file %s could not be opened."), {path}),
                   T(825, "Error"), MB_OK | MB_ICONWARNING);
    return failure;
}

namespace
{

// The notice before a new file is made: a phrase file can be shared. Its
// third button opens the page about sharing; false unless OK was chosen.
bool SharingNoticeAccepted(TqozMWnd4 &W)
{
    const int notice = ShowCustomBtnDlg(
        &W, T(837, "Information"),
        T(4114, "A phrase file can be shared with other users and devices through a "
                "shared folder. Choose where the new phrase file is kept."),
        T(4115, "About sharing"), dbAll, dbOK, DlgButtons({dbOK, dbCancel, dbAll}));
    if (notice != mrOk && notice != mrCancel && notice != mrNone)
        W.HelpBubbles().OpenWebPage(GetSharingDocsURL(AppLanguage().CurLanguageID()));
    return notice == mrOk;
}

// The open check and the choice between a further file and one in place of
// an open file; false when the user ended it. Replace: the file chosen to
// be replaced (null: open as a further file).
bool ChooseHowToOpen(TqozMWnd4 &W, TMainFile &Main, const QString &Path, int Kind, bool AskCreate,
                     TQozFile *&Replace)
{
    Replace = nullptr;
    if (!W.FileCommands().CheckFileCanOpen(Path, Kind, AskCreate))
        return false;
    const QList<TQozFile *> files = UserFiles(Main);
    QStringList names;
    for (TQozFile *f : files)
        names << f->Description();
    int target = -1;
    const int answer = ShowOpenChoiceDlg(names, false, false, target);
    if (answer == 0)
        return true;
    if (answer != 2)
        return false;
    // The combo box's first row is its prompt.
    const int index = names.size() == 1 ? 0 : target - 1;
    if (index < 0 || index >= files.size())
        return false;
    Replace = files[index];
    return true;
}

} // namespace

void TFileCommands::NewLocalFileActExecute()
{
    if (!W.PhraseFiles())
        return;
    if (!SharingNoticeAccepted(W))
        return;
    QString dir;
    if (TQozFile *current = FileOfItem(W.PhraseViews()->GetCurrentData());
        current && current->IsQZP())
        dir = QFileInfo(current->LocalLocation()).absolutePath();
    if (dir.isEmpty())
        dir = W.Paths().UserDataFolder;
    const QString path = PickPath(W, true, T(800, "Open phrase file"), dir, T(3924, kPhraseFilter),
                                  QStringLiteral("qozdb"));
    if (path.isEmpty())
        return;
    if (W.NewItems().IsMigrationFile(path)) {
        AskAndLoadMigrationFile(W, path);
        return;
    }
    const auto [location, kind] = LocalLocationOf(path);
    TQozFile *replace = nullptr;
    if (!ChooseHowToOpen(W, W.PhraseFiles()->MainFile(), kind == ftSQL ? location : path,
                         kind == ftSQL ? 4 : 0, false, replace))
        return;
    if (replace)
        ChangeFileLocation(QString(), path, replace, true);
    else
        OpenLocalPhraseFileEx(QString(), path, nullptr, false);
}

void TFileCommands::OpenLocalFileActExecute()
{
    TQozFile *file = FileOfItem(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file)
        return;
    const QString current = file->LocalLocation();
    const QString path = PickPath(W, false, T(800, "Open phrase file"),
                                  current.isEmpty() ? W.Paths().DocumentsFolder : current,
                                  T(3924, kPhraseFilter), QStringLiteral("qozdb"));
    if (!path.isEmpty())
        ChangeFileLocation(QString(), path, file, true);
}

// ---------------------------------------------------------------- databases

namespace
{

QString AskConnection(TqozMWnd4 &W, const QString &Preset)
{
    if (W.FileCommands().AskSQLPath)
        return W.FileCommands().AskSQLPath(Preset);
    TSQLPathDlg dlg(W.isVisible() ? &W : nullptr);
    dlg.setWindowTitle(T(2430, "Phrase database"));
    dlg.SetPrompt(T(2431, "The database that holds the phrases:"));
    TSQLPathDlg::SetTroubleshootLink(GetSQLTroubleshootURL(0));
    dlg.DriverCombo->setCurrentIndex(dtMSSQL);
    dlg.PathCombo->setCurrentIndex(0);
    // "Load configuration" takes the path from a settings file.
    dlg.SetOnSelectFileClick([&W, &dlg] { W.FileCommands().LoadSQLPathFromConfigFile(dlg); });
    dlg.SetDefAlias(QStringLiteral("qozphrases"));
    dlg.SetSelectedPath(Preset);
    if (RunModal(dlg) == QDialog::Accepted)
        return dlg.SelectedPath();
    return {};
}

} // namespace

bool TFileCommands::LoadSQLPathFromConfigFile(TSQLPathDlg &Dlg)
{
    const QString path = PickPath(W, false, T(2455, "Load configuration..."), QString(),
                                  T(2454, "Settings files (*.xml)"), QStringLiteral("xml"));
    if (path.isEmpty())
        return false;
    // A file that is missing or does not parse reads as an empty document.
    const QString empty = QStringList{QStringLiteral("<xml>"), QStringLiteral("<qozconfig>"),
                                      QStringLiteral("</qozconfig>"), QStringLiteral("</xml>")}
                              .join(u'\r');
    TXMLConfigFile config(path, QStringLiteral("utf-8"), empty);
    const QString sql =
        config.SelectXPath(QStringLiteral("qozconfig/PhraseFile/Data/phrases/file/sql")).trimmed();
    if (sql.isEmpty()) {
        // Nothing to take: the dialog keeps what it shows, the user learns why.
        ShowMessageBox(Dlg.isVisible() ? static_cast<QWidget *>(&Dlg) : &W,
                       FillText(T(5150, "The settings file %s names no phrase database."), {path}),
                       T(825, "Error"), MB_OK | MB_ICONWARNING);
        return false;
    }
    Dlg.SetSelectedPath(sql);
    W.DoLog(QStringLiteral("Connection path read from ") + path, 3);
    return true;
}

void TFileCommands::ProcPendingFileNotice()
{
    TQozFile *file = fSQLServerAdded;
    if (!file || !W.isVisible())
        return;
    fSQLServerAdded = nullptr;
    if (!file->GetBlockWrite())
        W.HelpBubbles().ShowDataHint(
            file, T(3994, "The phrase database on the server is open: everybody who opens it "
                          "works on the same phrases."));
}

TQozFile *TFileCommands::AddSQLPhraseFile(const QString &Location, bool Silent)
{
    if (!W.PhraseFiles())
        return nullptr;
    QString location = Location;
    if (location.isEmpty())
        location = AskConnection(W, QString());
    if (location.isEmpty())
        return nullptr;
    TMainFile &main = W.PhraseFiles()->MainFile();
    auto *file = dynamic_cast<TQozFile *>(
        main.InsertNew(main.LastChild(), dtFile, T(2980, "Phrase database"), QString(), false));
    if (!file)
        return nullptr;
    W.PhraseViews()->ResetPhraseSortOrder();
    file->AskForPassword = true;
    const int answer = LoadedOrRefused(file, file->SetLocation(location, ftSQL, false, false));
    if (answer != 1) {
        ShowMessageBox(&W,
                       answer == 2 ? T(993, "This phrase file is open already.")
                                   : FillText(T(4700, "The phrase file %s could not be opened."),
                                              {StrAfterBar(location)}),
                       T(825, "Error"), MB_OK | MB_ICONWARNING);
        file->Delete(true);
        return nullptr;
    }
    W.DoLog(QStringLiteral("Phrase database opened: ") + StrAfterBar(location), 3);
    // A database on a server gets its notice once it has loaded and shows.
    if (!file->IsSQLite())
        fSQLServerAdded = file;
    W.PhraseViews()->DirModel().Flush();
    W.PhraseViews()->SelectDataNode(file, true, true, true);
    if (!Silent) {
        W.HelpBubbles().ShowDataHint(file, T(2593, "The phrase file is open."));
        if (W.ItemCommands().HasNoReadPermsissions(file))
            W.StatusBar().SetStatusBarHintMode(11);
    }
    W.SaveSettings();
    return file;
}

int TFileCommands::ChangeSQLFileLocation(TQozFile *File, const QString &Location)
{
    if (!File)
        File = FileOfItem(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!File)
        return 5;
    File->AskForPassword = true;
    QString location = Location;
    if (location.isEmpty())
        location = AskConnection(W, File->QozFileType() == ftSQL ? File->SQLLocation() : QString());
    if (location.isEmpty())
        return 5;
    W.StatusBar().StartWaitProgress(
        FillText(T(953, "Opening %s"), {Shortened(StrAfterBar(location))}), false, 0);
    const auto before = PresentLocation(File);
    int failure = brNone;
    const int answer =
        MovedOrBack(File, File->SetLocation(location, ftSQL, false, false), before, failure);
    W.StatusBar().StopWaitProgress();
    if (answer == 1) {
        W.HelpBubbles().ShowDataHint(File, T(2593, "The phrase file is open."));
        if (W.ItemCommands().HasNoReadPermsissions(File))
            W.StatusBar().SetStatusBarHintMode(11);
        W.SaveSettings();
        return 0;
    }
    ShowMessageBox(&W,
                   answer == 2 ? T(993, "This phrase file is open already.")
                               : FillText(T(4700, "The phrase file %s could not be opened."),
                                          {StrAfterBar(location)}),
                   T(825, "Error"), MB_OK | MB_ICONWARNING);
    return 5;
}

void TFileCommands::NewSQLFileActExecute()
{
    AddSQLPhraseFile(QString(), false);
}

void TFileCommands::OpenSQLFileActExecute()
{
    if (!W.PhraseFiles())
        return;
    TQozFile *file = FileOfItem(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file)
        return;
    const QString preset =
        file->QozFileType() == ftSQL && !file->IsLocalSQLite() ? file->SQLLocation() : QString();
    const QString location = AskConnection(W, preset);
    if (location.isEmpty())
        return;
    TQozFile *replace = nullptr;
    if (!ChooseHowToOpen(W, W.PhraseFiles()->MainFile(), location, 4, false, replace))
        return;
    if (replace)
        ChangeSQLFileLocation(replace, location);
    else
        AddSQLPhraseFile(location, false);
}

// ---------------------------------------------------------------- web files

namespace
{

// A web address the file may be read from: https, or plain http once the
// user has agreed that the file travels unencrypted.
bool WebAddressAllowed(TqozMWnd4 &W, const QString &Address)
{
    const QUrl url(Address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        ShowMessageBox(&W, FillText(T(4701, "%s is not a web address."), {Address}),
                       T(825, "Error"), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (scheme == QLatin1String("https"))
        return true;
    return ShowMessageBox(
               &W,
               FillText(T(4702, "The address %s is not encrypted: the phrase file and what "
                                "it holds travel readable to anyone on the way. Open it all "
                                "the same?"),
                        {Address}),
               T(840, "Note"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

QString AskAddress(TqozMWnd4 &W, const QString &Default)
{
    if (W.FileCommands().AskWebAddress)
        return W.FileCommands().AskWebAddress(Default);
    return InputExBox(T(76, "Web phrase file"), T(77, "The web address of the phrase file:"),
                      Default);
}

const char *const kExampleAddress = "https://www.example.com/phrases.qzp";

} // namespace

void TFileCommands::NewURLFileActExecute()
{
    if (!W.PhraseFiles())
        return;
    const QString address = AskAddress(W, QLatin1String(kExampleAddress)).trimmed();
    if (address.isEmpty() || !WebAddressAllowed(W, address))
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
    auto *file = dynamic_cast<TQozFile *>(
        main.InsertNew(main.LastChild(), dtFile, T(2978, "Web phrase file"), QString(), false));
    if (!file)
        return;
    W.PhraseViews()->ResetPhraseSortOrder();
    file->AskForPassword = true;
    const int answer = LoadedOrRefused(file, file->SetLocation(address, ftURL, false, false));
    if (answer != 1) {
        ShowMessageBox(
            &W,
            answer == 2 ? T(993, "This phrase file is open already.")
                        : FillText(T(4700, "The phrase file %s could not be opened."), {address}),
            T(825, "Error"), MB_OK | MB_ICONWARNING);
        file->Delete(true);
        return;
    }
    W.DoLog(QStringLiteral("Web phrase file opened: ") + address, 3);
    W.PhraseViews()->DirModel().Flush();
    W.PhraseViews()->SelectDataNode(file, true, true, true);
    W.SaveSettings();
}

void TFileCommands::OpenURLFileActExecute()
{
    TQozFile *file = FileOfItem(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file)
        return;
    file->AskForPassword = true;
    const QString stored = file->URLLocation();
    const QString address =
        AskAddress(W, stored.isEmpty() ? QLatin1String(kExampleAddress) : stored).trimmed();
    if (address.isEmpty() || !WebAddressAllowed(W, address))
        return;
    W.StatusBar().StartWaitProgress(FillText(T(953, "Opening %s"), {Shortened(address)}), false, 0);
    const auto before = PresentLocation(file);
    int failure = brNone;
    const int answer =
        MovedOrBack(file, file->SetLocation(address, ftURL, false, false), before, failure);
    W.StatusBar().StopWaitProgress();
    if (answer == 1) {
        W.SaveSettings();
        return;
    }
    ShowMessageBox(&W,
                   answer == 2
                       ? T(993, "This phrase file is open already.")
                       : FillText(T(4700, "The phrase file %s could not be opened."), {address}),
                   T(825, "Error"), MB_OK | MB_ICONWARNING);
}

// ---------------------------------------------------------------- phone files

namespace
{

QString PhoneFileIn(const QString &Folder)
{
    return QDir(Folder).filePath(QStringLiteral("Brevantix/phrases.qza"));
}

} // namespace

void TFileCommands::NewAndroidFileActExecute()
{
    if (!W.PhraseFiles())
        return;
    const QString folder = GetGoogleDriveFolder();
    if (folder.isEmpty()) {
        if (ShowMessageBox(&W,
                           T(2688,
                             "No Google Drive folder was found. Open the download page of Google "
                             "Drive for the desktop?"),
                           T(837, "Information"), MB_YESNO | MB_ICONINFORMATION) == IDYES)
            W.HelpBubbles().OpenWebPage(QStringLiteral("https://www.google.com/drive/download/"));
        return;
    }
    const QString phone = PhoneFileIn(folder);
    if (!QFileInfo::exists(phone)) {
        ShowMessageBox(
            &W,
            FillText(T(2595, "There is no phone phrase file in %s yet: save one from the "
                             "phone first."),
                     {QFileInfo(phone).absolutePath()}),
            T(837, "Information"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    TQozFile *replace = nullptr;
    if (!ChooseHowToOpen(W, W.PhraseFiles()->MainFile(), phone, 0, false, replace))
        return;
    if (replace)
        ChangeFileLocation(QString(), phone, replace, true);
    else
        OpenLocalPhraseFileEx(QString(), phone, nullptr, false);
}

void TFileCommands::OpenAndroidFileActExecute()
{
    if (!W.PhraseFiles())
        return;
    const QString folder = GetGoogleDriveFolder();
    const QString phone = folder.isEmpty() ? QString() : PhoneFileIn(folder);
    if (!folder.isEmpty() && QDir(folder).exists() && QFileInfo::exists(phone)) {
        TQozFile *replace = nullptr;
        if (!ChooseHowToOpen(W, W.PhraseFiles()->MainFile(), phone, 0, true, replace))
            return;
        if (replace)
            ChangeFileLocation(QString(), phone, replace, true);
        else
            OpenLocalPhraseFileEx(QString(), phone, nullptr, false);
        return;
    }
    if (!folder.isEmpty()) {
        ShowMessageBox(
            &W,
            FillText(T(2595, "There is no phone phrase file in %s yet: save one from the "
                             "phone first."),
                     {QFileInfo(phone).absolutePath()}),
            T(837, "Information"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // No Google Drive folder: the file may be elsewhere, or the program for
    // the folder may be wanted.
    TGDriveDlg dlg(W.isVisible() ? &W : nullptr);
    const int answer = RunModal(dlg);
    if (answer == QDialog::Accepted)
        OpenLocalFileActExecute();
    else if (answer == TGDriveDlg::mrDownload)
        W.HelpBubbles().OpenWebPage(QStringLiteral("https://www.google.com/drive/download/"));
}

// ---------------------------------------------------------------- saving

void TFileCommands::SaveActExecute()
{
    QAction *save = W.NamedAction(QStringLiteral("SaveAct"));
    save->setEnabled(false);
    W.StatusBar().StartWaitProgressText(T(2941, "Saving phrase files"));
    struct TFinally {
        TqozMWnd4 &W;
        QAction *Save;
        ~TFinally()
        {
            Save->setEnabled(W.PhraseFiles() && !W.PhraseFiles()->MainFile().AllFilesReadOnly());
            W.StatusBar().StopWaitProgress();
        }
    } finally{W, save};
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    if (!W.PhraseFiles())
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
    const bool saved = main.AcceptChanges();
    W.DoLog(saved ? QStringLiteral("Phrase files saved") : QStringLiteral("Phrase files not saved"),
            saved ? 3 : 8);
    TCustomQozData *last = W.PhraseViews() ? W.PhraseViews()->LastSelected : nullptr;
    if (last && last->IsSQL() && !last->IsSQLite()) {
        last->SQLUnBlock();
        last->SQLBlock(false);
        W.ActionStates().UpdateMenuStatesFocused();
    }
}

void TFileCommands::SaveAsActExecute()
{
    if (!SharingNoticeAccepted(W))
        return;
    TQozFile *file = FileOfItem(W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr);
    if (!file)
        return;
    const QString current = file->GetCurrentFile(false);
    const QString currentPath = file->QozFileType() == ftSQL ? StrAfterBar(current) : current;
    const QString ext = QFileInfo(currentPath).suffix().toLower();
    QString filter;
    if (file->IsTE())
        filter = T(588, "Snippet files (*.textexpander)");
    else if (ext == QLatin1String("qzi"))
        filter = T(587, "Cloud phrase index files (*.qzi)");
    else if (ext == QLatin1String("qza"))
        filter = T(578, "Phone phrase files (*.qza)");
    else if (ext == QLatin1String("qzp"))
        filter = T(579, "Phrase files (*.qzp)");
    else
        filter = T(3924, kPhraseFilter);
    QString start = currentPath;
    if (W.Paths().DoPortable && !IsOnExeDrive(currentPath))
        start = QDir(W.Paths().ProgramFolder).filePath(QFileInfo(currentPath).fileName());
    const QString target = PickPath(W, true, T(799, "Save phrase file as"), start, filter, ext);
    if (target.isEmpty())
        return;
    if (W.Paths().DoPortable && !IsOnExeDrive(target)) {
        AppMessageBox(&W, T(928, "In portable mode phrase files must be on the program's drive."),
                      T(837, "Information"), MB_OK);
        return;
    }
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(currentPath).absoluteFilePath())
        return;
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        // The system's own words for why the target stays.
        const QByteArray native = QFile::encodeName(target);
        const int error = ::unlink(native.constData()) == 0 ? 0 : errno;
        ShowMessageBox(&W,
                       target + QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(error)),
                       T(825, "Error"), MB_OK | MB_ICONERROR);
        W.DoLog(QStringLiteral("Save as refused, target not deleted: ") + target, 8);
        return;
    }
    if (file->IsLocalSQLite() && !file->HasSyncFolder() &&
        IsInCloudFolder(QFileInfo(target).absolutePath())) {
        if (ShowMessageBox(&W,
                           T(3974, "The folder is shared through a cloud service. Share the phrase "
                                   "database through a hub file there instead of copying it?"),
                           T(840, "Note"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            const QFileInfo t(target);
            const QString hub = QDir(QDir(t.absolutePath()).filePath(t.completeBaseName()))
                                    .filePath(QFileInfo(StrAfterBar(current)).completeBaseName() +
                                              QStringLiteral(".qozdbhub"));
            W.CloudSync().SyncPhraseFile(file, hub, false, false, false, false);
            return;
        }
    }
    if (!file->SaveAs(target)) {
        ShowMessageBox(&W, FillText(T(4704, "The phrase file could not be saved as %s."), {target}),
                       T(825, "Error"), MB_OK | MB_ICONERROR);
        W.DoLog(QStringLiteral("Save as failed: ") + target, 8);
        return;
    }
    W.DoLog(QStringLiteral("Phrase file saved as: ") + target, 3);
    if (file->PassEnabled() && IsDlgEnabled(23))
        ShowOptionalMsgDlg(23);
    W.SaveSettings();
}

// ---------------------------------------------------------------- closing

void TFileCommands::DelFileActExecute()
{
    if (!W.PhraseViews() || !W.PhraseViews()->LastSelected)
        return;
    TCustomQozData *item = W.PhraseViews()->LastSelected;
    TCustomQozData *file = item->IsFileNode() ? item : item->ParentFile();
    if (!file)
        return;
    W.PhraseViews()->DirModel().Flush();
    W.PhraseViews()->SelectDataNode(file, true, true, true);
    W.PhraseViews()->DirTree()->setFocus();
    W.PhraseViews()->LastFocusTree = TPhraseViews::ttDirTree;
    W.ActionStates().UpdateMenuStatesFocused();
    if (QAction *del = W.NamedAction(QStringLiteral("DelAct")); del->isEnabled()) {
        W.ItemMoves()->DelActExecute();
        // The list of open files in the settings follows at once.
        W.SaveSettings();
    }
}

// ---------------------------------------------------------------- file events

void TFileCommands::InstallFileEvents()
{
    if (!W.PhraseFiles())
        return;
    W.fFileEvents = std::make_unique<TFileEvents>();
    TFileEvents::THooks &h = W.fFileEvents->Hooks;
    h.Log = [this](const QString &Text, int MsgType) { W.DoLog(Text, MsgType); };
    h.ProgressText = [this](const QString &Text) { W.StatusBar().UpdateWaitText(Text); };
    h.CountersChanged = [this] { W.StatusBar().UpdateStatusBar(); };
    h.Closing = [this] { return W.Closing() || W.Session().SessionEnding(); };
    h.CheckFileSizeWarning = [this](TCustomQozFile *File) { CheckFileSizeWarning(File); };
    h.Message = [this](const QString &Caption, const QString &Text, int Flags) {
        return ShowMessageBox(&W, Text, Caption, Flags);
    };
    h.OpenWebPage = [this](const QString &Url) { W.HelpBubbles().OpenWebPage(Url); };
    h.BackupCount = [] { return FileServices().BackupCount; };
    h.MainFileLoaded = [this](TCustomQozFile *) { W.TreeCommands().UpdateLevelsMenu(); };
    h.FileLoaded = [this](TCustomQozFile *) { ProcPendingFileNotice(); };
    h.EnableProgram = [this](bool Enable) { W.EnableProgram(Enable); };
    h.CaptionChanged = [this] { UpdateAppCaption(W); };
    h.DataUpdated = [this](TCustomQozData *) {
        if (!W.Closing())
            W.ActionStates().UpdateMenuStatesFocused();
    };
    W.fFileEvents->Install(W.PhraseFiles()->MainFile().Events);
    // A file that never read its place asks before it replaces what is there.
    FileServices().OverwriteHook = [this](TQozFile *File) { return ConfirmOverwriteUnloadedFile(File); };
    // After a merge the item shown in the detail area is shown anew.
    FileServices().AfterMergeHook = [this](TQozFile *) {
        TPhraseViews *views = W.PhraseViews();
        if (W.Closing() || !views || !views->FrameHost())
            return;
        if (TCustomQozData *shown = views->GetCurrentData())
            views->FrameHost()->LoadFrame(shown, int(views->ActiveTree()));
    };
    fOverwriteHookSet = true;
    InstallNetworkEvents();
}

bool TFileCommands::ConfirmOverwriteUnloadedFile(TQozFile *File)
{
    if (!File)
        return true;
    const QString text = FillText(T(3471, "The phrase file %s was not loaded, but a file exists at "
                                          "its place. Replace that file with this one?"),
                                  {File->LocalLocation()});
    if (ShowMessageBox(&W, text, T(823, "Question"), MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL) !=
        IDYES)
        return true;
    // Yes: the file is saved under another name instead, from its node.
    W.DoLog(QStringLiteral("Unloaded file kept from overwriting: ") + File->LocalLocation(), 3);
    if (W.PhraseViews()) {
        W.PhraseViews()->DirModel().Flush();
        W.PhraseViews()->SelectDataNode(File, true, true, true);
    }
    W.PostToSelf(WM_SAVEASCURRENT, 0, 0);
    return false;
}

} // namespace bvx
