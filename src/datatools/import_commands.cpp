// The import commands that ask for a file or folder and hand it to its
// reader, and the exchange exports of a folder's phrases (a semicolon-
// separated text file and a spreadsheet).
#include "datatools/main_data_tools.h"

#include "foundation/codepage.h"
#include "foundation/hotkey_codes.h"
#include "foundation/system_shell.h"
#include "foundation/text_filenames.h"
#include "integrations/spreadsheet_writer.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace bvx
{

namespace
{

// "Name|*.a;*.b|Name 2|*.c" as the filter list of a file dialog.
QString DialogFilter(const QString &Filter)
{
    QString qt = QtFileDialogFilter(Filter);
    if (qt.isEmpty())
        qt = Filter;
    return qt + QStringLiteral(";;*");
}

QString Quoted(const QString &Field)
{
    return u'"' + QString(Field).replace(u'"', QLatin1String("\"\"")) + QStringLiteral("\";");
}

// The four fields of an item that the exchange exports write: description,
// autotext, hotkey and text (a variable's counter); false for other items.
bool ExchangeFields(TCustomQozData *Item, QString Fields[4])
{
    auto *data = dynamic_cast<TQozData *>(Item);
    if (!data || (Item->DataType() != dtPhrase && Item->DataType() != dtVariable))
        return false;
    Fields[0] = Item->Description();
    Fields[1] = data->FirstAutotext();
    const quint16 key = data->FirstHotkey();
    Fields[2] = key ? HotkeyCodeToText(key) : QString();
    if (auto *v = dynamic_cast<TQozVariable *>(Item))
        Fields[3] = QString::number(v->Value());
    else if (auto *p = dynamic_cast<TQozPhrase *>(Item))
        Fields[3] = p->GetPlainText(true);
    return true;
}

QString ExchangeHeader()
{
    return TranslateStrOr(807, "Description;Autotext;Hotkey;Text");
}

} // namespace

TCustomQozFolder *TMainDataTools::CommandTarget() const
{
    TCustomQozData *node = fHooks.FocusedFolder ? fHooks.FocusedFolder() : nullptr;
    if (node && !node->AsFolder())
        node = node->ParentData();
    TCustomQozFolder *f = node ? node->AsFolder() : nullptr;
    if (!f || f->DataType() == dtDynamicFolder || (f->IsFolder() && f->IsTrashFolder()))
        return nullptr;
    return f;
}

QString TMainDataTools::AskPath(bool Save, const QString &Title, const QString &Proposed, const QString &Filter,
                                const QString &DefaultSuffix, bool Directory)
{
    if (fHooks.AskFileName)
        return fHooks.AskFileName(Save, Title, Proposed, Filter);
    QWidget *parent = fHooks.Parent ? fHooks.Parent() : nullptr;
    QFileDialog dlg(parent, Title, Proposed, Directory ? QString() : DialogFilter(Filter));
    dlg.setObjectName(Save ? QStringLiteral("ExportDialog") : QStringLiteral("ImportDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (Directory) {
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(DefaultSuffix);
    }
    if (!Proposed.isEmpty() && !Directory)
        dlg.selectFile(Proposed);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

TCustomQozData *TMainDataTools::ImportAHKActExecute()
{
    TCustomQozFolder *target = CommandTarget();
    if (!target)
        return nullptr;
    const QString file = AskPath(false, TranslateStrOr(803, "Import"), GetAutoHotkeyScript(),
                                 TranslateStrOr(805, "Hotkey scripts|*.ahk"), QStringLiteral("ahk"), false);
    if (file.isEmpty())
        return nullptr;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    return ImportAutoHotkeyFile(file, target, false, false);
}

TCustomQozData *TMainDataTools::ImportIntoNewFolderActExecute(int FilterText, const char *Filter,
                                                              const QString &DefaultSuffix, const TImportProc &Proc)
{
    TCustomQozFolder *target = CommandTarget();
    if (!target)
        return nullptr;
    const QString file = AskPath(false, TranslateStrOr(803, "Import"), {}, TranslateStrOr(FilterText, Filter),
                                 DefaultSuffix, false);
    if (file.isEmpty())
        return nullptr;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    bool alreadyOpen = false;
    return DoImport(file, target, nullptr, alreadyOpen, true, false, false, false, Proc);
}

TCustomQozData *TMainDataTools::ImportActExecute()
{
    TCustomQozFolder *target = CommandTarget();
    if (!target)
        return nullptr;
    const QString file =
        AskPath(false, TranslateStrOr(803, "Import"), {},
                TranslateStrOr(801, "Phrase files|*.qzp;*.qz3;*.qzi;*.qza;*.atx;*.xml;*.tbv;*.qozdb;*.qozdbupd"),
                QStringLiteral("qzp"), false);
    if (file.isEmpty())
        return nullptr;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    if (QFileInfo(file).suffix().compare(QLatin1String("qzp"), Qt::CaseInsensitive) == 0) {
        // A phrase archive goes into a new folder with the flags of its
        // header; it is imported here and nowhere else.
        QString description;
        bool onlyImport = false, silent = false, optimize = false, merge = false;
        if (!GetImportFileInfo(file, description, onlyImport, silent, optimize, merge))
            return nullptr;
        bool alreadyOpen = false;
        return DoImport(file, target, nullptr, alreadyOpen, true, silent, merge, false);
    }
    // Any other kind is taken as if dropped on the folder.
    TCustomQozData *last = target->LastChild();
    if (fHooks.DropFiles)
        fHooks.DropFiles({file}, target, last);
    TCustomQozData *made = target->LastChild();
    return made != last ? made : nullptr;
}

TCustomQozData *TMainDataTools::ImportFileActExecute(const QString &Folder)
{
    TCustomQozFolder *target = CommandTarget();
    if (!target)
        return nullptr;
    const QString title = TranslateStrOr(803, "Import");
    const QString filter =
        TranslateStrOr(801, "Phrase files|*.qzp;*.qz3;*.qzi;*.qza;*.atx;*.xml;*.tbv;*.qozdb;*.qozdbupd");
    QStringList files;
    if (fHooks.AskFileNames) {
        files = fHooks.AskFileNames(title, Folder, filter);
    } else {
        QFileDialog dlg(fHooks.Parent ? fHooks.Parent() : nullptr, title, Folder, DialogFilter(filter));
        dlg.setObjectName(QStringLiteral("ImportDialog"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFiles);
        dlg.setDefaultSuffix(QStringLiteral("qzp"));
        if (RunModal(dlg) == QDialog::Accepted)
            files = dlg.selectedFiles();
    }
    if (files.isEmpty())
        return nullptr;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    // Each file is taken once, by its kind, as a dropped one is.
    TCustomQozData *last = target->LastChild();
    if (fHooks.DropFiles)
        fHooks.DropFiles(files, target, last);
    TCustomQozData *made = target->LastChild();
    if (made == last)
        return nullptr;
    if (fHooks.SelectItem)
        fHooks.SelectItem(made);
    return made;
}

TCustomQozData *TMainDataTools::ImportDirectory(const QString &Path, TCustomQozFolder *Folder)
{
    const QFileInfo info(Path);
    if (!Folder || !info.isDir())
        return nullptr;
    TQozMainFile *main = Folder->ParentMainFile();
    QString name = QDir(info.absoluteFilePath()).dirName();
    if (name.isEmpty())
        name = QDir::toNativeSeparators(info.absoluteFilePath());
    TCustomQozData *made =
        Folder->InsertNew(Folder->LastChild(), dtFolder, name, main ? main->GetUserName() : QString(), true);
    TCustomQozFolder *into = made ? made->AsFolder() : nullptr;
    if (!into)
        return nullptr;
    into->SaveAllSQL(false);
    const QDir dir(info.absoluteFilePath());
    QStringList files;
    for (const QFileInfo &e :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // Links to directories are not followed: a loop would never end.
        if (e.isDir() && !e.isSymLink())
            ImportDirectory(e.absoluteFilePath(), into);
        else if (e.isFile())
            files << e.absoluteFilePath();
    }
    if (!files.isEmpty() && fHooks.DropFiles)
        fHooks.DropFiles(files, into, into->LastChild());
    return into;
}

TCustomQozData *TMainDataTools::ImportDirActExecute()
{
    TCustomQozFolder *target = CommandTarget();
    if (!target)
        return nullptr;
    QString shared = QStandardPaths::writableLocation(QStandardPaths::PublicShareLocation);
    if (shared.isEmpty())
        shared = QDir::homePath();
    const QString dir = AskPath(false, TranslateStrOr(2922, "Choose a folder to import"), shared, {}, {}, true);
    if (dir.isEmpty())
        return nullptr;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    TCustomQozData *made = nullptr;
    {
        TImportFrame frame(*this, target->ParentMainFile());
        made = ImportDirectory(dir, target);
    }
    if (made && fHooks.SelectItem)
        fHooks.SelectItem(made);
    return made;
}

QString TMainDataTools::PhraseToCsvLine(TCustomQozData *Item)
{
    QString f[4];
    if (!ExchangeFields(Item, f))
        return {};
    return Quoted(f[0]) + Quoted(f[1]) + Quoted(f[2]) + Quoted(f[3]);
}

bool TMainDataTools::WriteFolderCsv(TCustomQozFolder *Folder, const QString &FileName, QString &Error)
{
    QByteArray out = StringToAnsi(ExchangeHeader()) + "\r\n";
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        const QString line = PhraseToCsvLine(c);
        if (!line.isEmpty())
            out += StringToAnsi(line) + "\r\n";
    }
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        Error = f.errorString();
        return false;
    }
    return true;
}

bool TMainDataTools::WriteFolderSpreadsheet(TCustomQozFolder *Folder, const QString &FileName, QString &Error)
{
    if (!NewExcelSheet()) {
        Error = LastSpreadsheetWriteError();
        return false;
    }
    const QStringList head = ExchangeHeader().split(u';');
    for (int c = 0; c < 4; ++c)
        SetExcelCellText(1, c + 1, head.value(c));
    SetExcelRangeBold(1, 1, 1, 4);
    int row = 2;
    for (TCustomQozData *item = Folder->FirstChild(); item; item = item->NextData()) {
        QString f[4];
        if (!ExchangeFields(item, f))
            continue;
        for (int c = 0; c < 4; ++c)
            SetExcelCellText(row, c + 1, f[c]);
        ++row;
    }
    if (!SaveExcelSheetAs(FileName)) {
        Error = LastSpreadsheetWriteError();
        return false;
    }
    return true;
}

bool TMainDataTools::ExportExchangeActExecute(bool Spreadsheet)
{
    TCustomQozData *node = fHooks.FocusedFolder ? fHooks.FocusedFolder() : nullptr;
    TCustomQozFolder *folder = node ? node->AsFolder() : nullptr;
    if (!folder)
        return false;
    const QString suffix = Spreadsheet ? QStringLiteral("xlsx") : QStringLiteral("csv");
    QString name = CleanFileName(folder->Description());
    if (name.isEmpty())
        name = QStringLiteral("phrases");
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name + u'.' + suffix);
    const QString filter = Spreadsheet ? TranslateStrOr(2079, "Spreadsheets|*.xlsx")
                                       : TranslateStrOr(806, "CSV files (*.csv)|*.csv");
    QString file = AskPath(true, TranslateStrOr(804, "Export"), proposed, filter, suffix, false);
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).suffix().isEmpty())
        file += u'.' + suffix;
    const bool wasExporting = Flags().DataExporting;
    Flags().DataExporting = true;
    if (fHooks.EnableProgram)
        fHooks.EnableProgram(false);
    QString error;
    const bool ok = Spreadsheet ? WriteFolderSpreadsheet(folder, file, error) : WriteFolderCsv(folder, file, error);
    if (fHooks.EnableProgram)
        fHooks.EnableProgram(true);
    Flags().DataExporting = wasExporting;
    Log(QStringLiteral("Exchange export of %1 to %2: %3")
            .arg(folder->NonEmptyDescription(), file, ok ? QStringLiteral("written") : error),
        ok ? 0 : 8);
    if (!ok && fHooks.ShowError)
        fHooks.ShowError(QDir::toNativeSeparators(file) + QStringLiteral("\n") + error);
    return ok;
}

} // namespace bvx
