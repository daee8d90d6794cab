#include "mainwindow/files/data_tools_wiring.h"

#include "datatools/main_data_tools.h"
#include "datatools/print_preview.h"
#include "integrations/quick_mail.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/migration_wiring.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/tray/main_status_bar.h"

#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "foundation/text_filenames.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace bvx
{

namespace
{

// The folder an import into the current item goes to: the item itself when
// it is a folder or a file, else its folder; only folders of a local phrase
// database.
TCustomQozFolder *ImportTarget(TqozMWnd4 &W)
{
    TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    if (!item)
        return nullptr;
    TCustomQozFolder *folder = item->AsFolder();
    if (!folder)
        folder = item->ParentData();
    if (!folder || folder->DataType() == dtDynamicFolder || (folder->IsFolder() && folder->IsTrashFolder()))
        return nullptr;
    auto *file = dynamic_cast<TQozFile *>(folder->IsFileNode() ? static_cast<TCustomQozFile *>(folder)
                                                              : folder->ParentFile());
    if (!file || !file->SQLConnected() || !folder->IsSQLite())
        return nullptr;
    return folder;
}

// "-cleanexp" makes every export of the run clean.
void ApplyCleanExport(TqozMWnd4 &W)
{
    if (W.CommandLine().CleanExport)
        Flags().CleanExport = true;
}

QString AskSourceFile(TqozMWnd4 &W)
{
    const QString title = AppTextOr(5401, "Import database");
    const QString filter = AppTextOr(5402, "Phrase databases (*.qozdb *.qozdbupd)");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (W.FileCommands().AskFilePath)
        return W.FileCommands().AskFilePath(false, title, folder, filter);
    QFileDialog dlg(W.isVisible() ? &W : nullptr, title, folder, filter + QStringLiteral(";;*"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

} // namespace

bool ImportDatabaseIntoCurrentFolder(TqozMWnd4 &W)
{
    TCustomQozFolder *target = ImportTarget(W);
    if (!target)
        return false;
    const QString path = AskSourceFile(W);
    if (path.isEmpty())
        return false;
    int position = 0;
    for (TCustomQozData *c = target->FirstChild(); c; c = c->NextData())
        ++position;
    bool nothingNew = true;
    TMainDataTools &tools = W.DataTools();
    if (path.endsWith(QLatin1String(".qozdbupd"), Qt::CaseInsensitive))
        tools.ImportUpdatePackage(target, path, nothingNew);
    else
        tools.ImportPhraseDatabase(target, path, nothingNew, true, position);
    if (!tools.LastImportError().isEmpty()) {
        W.ShowErrorMessage(AppTextOr(862, "The file %s could not be imported.")
                               .replace(QLatin1String("%s"), QDir::toNativeSeparators(path)) +
                           QStringLiteral("\n") + tools.LastImportError());
        return false;
    }
    if (!nothingNew && W.PhraseViews())
        W.PhraseViews()->OpenFolderInTree(target);
    return !nothingNew;
}

QString ExportCurrentItems(TqozMWnd4 &W)
{
    TCustomQozData *item = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    if (!item || !W.ItemMoves())
        return {};
    const QString title = AppTextOr(804, "Export to phrase file");
    const QString filter = AppTextOr(3924, "Phrase files (*.qozdb *.qzp)");
    QString name = CleanFileName(item->Description());
    if (name.isEmpty())
        name = QStringLiteral("phrases");
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name + QStringLiteral(".qozdb"));
    QString path;
    if (W.FileCommands().AskFilePath) {
        path = W.FileCommands().AskFilePath(true, title, folder, filter);
    } else {
        QFileDialog dlg(W.isVisible() ? &W : nullptr, title, QFileInfo(folder).path(), filter + QStringLiteral(";;*"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setDefaultSuffix(QStringLiteral("qozdb"));
        dlg.selectFile(folder);
        if (RunModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().first();
    }
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).path()).isDir())
        return {};
    ApplyCleanExport(W);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".qozdb");
    return W.ItemMoves()->ExportSelectionTo(path);
}

QString SendExportByMail(TqozMWnd4 &W)
{
    TPhraseViews *views = W.PhraseViews();
    TCustomQozData *item = views ? views->GetCurrentData() : nullptr;
    if (!item || !W.ItemMoves())
        return {};
    W.EnableProgram(false);
    QString name = views->SelectedItems(views->ActiveTree()).size() < 2 ? CleanFileName(item->Description())
                                                                        : QString();
    if (name.isEmpty())
        name = QStringLiteral("phrases");
    const QString folder = W.Paths().TempFolder.isEmpty() ? QDir::tempPath() : W.Paths().TempFolder;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".qozdb"));
    QFile::remove(path);
    // The export picks the extension of the items' kind.
    const QString written = W.ItemMoves()->ExportFileData(path);
    W.EnableProgram(true);
    if (written.isEmpty())
        return {};
    auto mail = std::make_shared<TAFQuickMail>();
    mail->ShowDialog = true;
    mail->Subject = AppTextOr(3102, "Phrases: %s").replace(QLatin1String("%s"), name);
    mail->FileNames = QStringList{written};
    W.DoLog(QStringLiteral("Export sent to the mail program: %1").arg(written), 0);
    // The mail program's compose window may take its time: the window goes on.
    QThread *thread = QThread::create([mail] { mail->Execute(); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return written;
}

bool PrintCurrentItems(TqozMWnd4 &W, bool Selection)
{
    TPhraseViews *views = W.PhraseViews();
    TCustomQozData *item = views ? views->GetCurrentData() : nullptr;
    if (!item)
        return false;
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    QList<TCustomQozData *> items;
    if (Selection)
        items = views->SelectedItems(views->ActiveTree());
    if (items.isEmpty())
        items << item;
    TPrintPreviewDlg dlg(W.isVisible() ? &W : nullptr);
    dlg.RenderItems(items);
    return RunModal(dlg) == QDialog::Accepted;
}

void WireDataTools(TqozMWnd4 &W)
{
    TMainDataTools::THooks &h = W.DataTools().Hooks();
    h.MainFile = [&W]() -> TMainFile * { return W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr; };
    h.Log = [&W](const QString &Text, int Level) { W.DoLog(Text, Level); };
    h.ShowError = [&W](const QString &Text) { W.ShowErrorMessage(Text); };
    // Export commands.
    h.FindFolderByAutotext = [&W](const QString &Autotext) -> TCustomQozFolder * {
        if (!W.PhraseFiles())
            return nullptr;
        for (TCustomQozData *n : W.PhraseFiles()->NodesWithAutotext(Autotext))
            if (TCustomQozFolder *f = n->AsFolder(); f && !(f->IsFolder() && f->IsTrashFolder()))
                if (auto *d = dynamic_cast<TQozData *>(n); !d || !d->IsInTrash())
                    return f;
        return nullptr;
    };
    h.ExportDataToFile = [&W](TCustomQozFolder *Folder, const QString &FileName, bool Silent) {
        if (!W.ItemMoves() || !Folder)
            return false;
        ApplyCleanExport(W);
        // A phrase file is written as its items.
        QList<TCustomQozData *> items;
        if (Folder->IsFileNode()) {
            for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
                items << c;
        } else {
            items << Folder;
        }
        return W.ItemMoves()->ExportDataToFile(items, FileName, Silent);
    };
    h.DefaultExportFolder = [&W] {
        return W.Paths().DoPortable ? W.Paths().UserDataFolder
                                    : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    };
    // Imports of files.
    h.Parent = [&W]() -> QWidget * { return W.isVisible() ? &W : nullptr; };
    h.AskYesNo = [&W](const QString &Caption, const QString &Text) {
        if (W.AskUser)
            return W.AskUser(Text);
        QMessageBox box(QMessageBox::Question, Caption, Text, QMessageBox::Yes | QMessageBox::No,
                        W.isVisible() ? &W : nullptr);
        box.setDefaultButton(QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        return RunModal(box) == QMessageBox::Yes;
    };
    h.ImportArchive = [&W](const QString &FileName, TCustomQozFolder *Target, TCustomQozData *After, bool) {
        if (!W.ItemMoves())
            return false;
        QStringList rest;
        bool incomplete = false;
        // The import names a file it could not read itself: the reader's
        // own words go to the log.
        struct TQuiet {
            TItemMoves &Moves;
            std::function<void(int, const QString &)> Shown = Moves.ShowError;
            ~TQuiet() { Moves.ShowError = Shown; }
        } quiet{*W.ItemMoves()};
        quiet.Moves.ShowError = [&W](int, const QString &Text) {
            W.DoLog(QStringLiteral("Archive import: ") + Text, 1);
        };
        quiet.Moves.ImportArchiveFiles({FileName}, Target, After, &rest, &incomplete);
        return rest.isEmpty() && !incomplete;
    };
    h.OpenWebPage = [&W](const QString &Url) { W.HelpBubbles().OpenWebPage(Url); };
    h.DropFiles = [&W](const QStringList &Files, TCustomQozFolder *Folder, TCustomQozData *After) {
        if (W.ItemMoves() && W.ItemMoves()->DropOtherFiles)
            W.ItemMoves()->DropOtherFiles(Files, Folder, After);
    };
    h.ShowInfo = [&W](const QString &Text) { W.ShowInfoMessage(Text); };
    h.StartProgress = [&W](const QString &Text, int Max) {
        W.StatusBar().ProgressCancelRequested = false;
        W.StatusBar().StartWaitProgress(Text, true, Max);
    };
    h.StepProgress = [&W](int Position) {
        W.StatusBar().UpdateWaitProgress(Position);
        return !W.StatusBar().ProgressCancelRequested;
    };
    h.StopProgress = [&W] { W.StatusBar().StopWaitProgress(); };
    // Table rows through the column preview.
    h.ImportTableFile = [&W](const QString &FileName, TCustomQozFolder *Target) {
        return W.DataTools().ImportTableFile(FileName, Target);
    };
    h.ImportSpreadsheet = [&W](const QString &FileName, TCustomQozFolder *Target) {
        return W.DataTools().ImportSpreadsheet(FileName, Target);
    };
    ConnectNamedCommand(W, "ImportFileAct", QStringLiteral("Import phrase file"),
                        [&W] { W.DataTools().ImportFileActExecute(W.Paths().UserDataFolder); });
    ConnectNamedCommand(W, "ExcelImportAct", QStringLiteral("Import spreadsheet"), [&W] {
        W.DataTools().ImportIntoNewFolderActExecute(2079, "Spreadsheets|*.xlsx", QStringLiteral("xlsx"));
    });
    ConnectNamedCommand(W, "ImportAHKAct", QStringLiteral("Import hotkey scripts"),
                        [&W] { W.DataTools().ImportAHKActExecute(); });
    ConnectNamedCommand(W, "ImportDirAct", QStringLiteral("Import folder"),
                        [&W] { W.DataTools().ImportDirActExecute(); });
    ConnectNamedCommand(W, "ImportAct", QStringLiteral("Import"), [&W] { W.DataTools().ImportActExecute(); });
    ConnectNamedCommand(W, "SplitAct", QStringLiteral("Split"), [&W] { W.DataTools().SplitActExecute(); });
    // Other programs' snippet files, each into a new folder named after it.
    struct TSnippetCommand {
        const char *Name, *Caption;
        int FilterText;
        const char *Filter, *Suffix;
    };
    static const TSnippetCommand kSnippetCommands[] = {
        {"BreevyImportAct", "Import snippets (*.bvy)", 583, "Snippet files (*.bvy)|*.bvy", "bvy"},
        {"TexterImpAct", "Import snippets (*.texter)", 589, "Snippet files (*.texter)|*.texter", "texter"},
        {"ImportInstAct", "Import glossary (*.glo)", 590, "Glossaries (*.glo)|*.glo", "glo"},
        {"ImportShortHandAct", "Import phrases (*.spf)", 591, "Phrase files (*.spf)|*.spf", "spf"},
    };
    for (const TSnippetCommand &c : kSnippetCommands)
        ConnectNamedCommand(W, c.Name, QLatin1String(c.Caption), [&W, c] {
            W.DataTools().ImportIntoNewFolderActExecute(c.FilterText, c.Filter, QLatin1String(c.Suffix));
        });
    ConnectNamedCommand(W, "ImportShortKeysAct", QStringLiteral("Import item list (*.txt)"), [&W] {
        TMainDataTools &tools = W.DataTools();
        tools.ImportIntoNewFolderActExecute(2070, "Text files (*.txt)|*.txt", QStringLiteral("txt"),
                                            [&tools](const QString &FileName, TCustomQozFolder *Target) {
                                                tools.ImportShortKeysFile(FileName, Target);
                                            });
    });
    ConnectNamedCommand(W, "CSVAct", QStringLiteral("Export as CSV"),
                        [&W] { W.DataTools().ExportExchangeActExecute(false); });
    ConnectNamedCommand(W, "ExcelExportAct", QStringLiteral("Export as spreadsheet"),
                        [&W] { W.DataTools().ExportExchangeActExecute(true); });
    for (const char *name : {"ExportAct", "ExportActRibbon"})
        ConnectNamedCommand(W, name, QStringLiteral("Export"), [&W] { ExportCurrentItems(W); });
    ConnectNamedCommand(W, "ExportEmailAct", QStringLiteral("Send by e-mail"), [&W] { SendExportByMail(W); });
    ConnectNamedCommand(W, "PrintAct", QStringLiteral("Print"), [&W] { PrintCurrentItems(W, false); });
    ConnectNamedCommand(W, "PrintSelAct", QStringLiteral("Print selection"), [&W] { PrintCurrentItems(W, true); });
    WireMigrationCommands(W);
    ConnectNamedCommand(W, "ImportSQLAct", QStringLiteral("Import database"),
                        [&W] { ImportDatabaseIntoCurrentFolder(W); });
}

} // namespace bvx
