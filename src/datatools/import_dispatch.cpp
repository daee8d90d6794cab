// One file or directory brought into the phrase tree: the reader its
// extension chooses, the new folder named after it, the frame the import
// runs in, and what the user sees afterwards.
#include "datatools/main_data_tools.h"

#include "foundation/web_links.h"
#include "phrasedata/data_text.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

namespace bvx
{

namespace
{

bool ExtIn(const QString &Ext, std::initializer_list<const char *> List)
{
    for (const char *e : List)
        if (Ext == QLatin1String(e))
            return true;
    return false;
}

bool ArchiveExt(const QString &Ext)
{
    return ExtIn(Ext, {"qzp", "qz3", "atx", "xml", "tbv", "qza", "qzi"});
}

bool TableExt(const QString &Ext)
{
    return ExtIn(Ext, {"txt", "doc", "docx", "csv"});
}

// Other programs' snippet files read here.
bool SnippetExt(const QString &Ext)
{
    return ExtIn(Ext, {"bvy", "spf", "texter", "glo"});
}

bool SpreadsheetExt(const QString &Ext)
{
    return ExtIn(Ext, {"xls", "xlsx"});
}

QString Canonical(const QString &Path)
{
    const QFileInfo info(Path);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
}

// True when a phrase file open here is stored at Path.
bool OpenHere(TMainFile *Main, const QString &Path)
{
    if (!Main)
        return false;
    const QString wanted = Canonical(Path);
    for (TCustomQozFile *f : Main->Files()) {
        auto *file = dynamic_cast<TQozFile *>(f);
        if (!file)
            continue;
        // A database's connection path leads with its driver number: "12|path".
        QString sql = file->SQLLocation();
        static const QRegularExpression driver(QStringLiteral("^\\d+\\|"));
        sql.remove(driver);
        for (const QString &loc : {file->LocalLocation(), sql})
            if (!loc.isEmpty() && Canonical(loc) == wanted)
                return true;
    }
    return false;
}

bool ReadBoolText(const QString &Text, bool &Value)
{
    const QString t = Text.trimmed();
    if (t == u"1" || t == u"-1" || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        Value = true;
        return true;
    }
    if (t == u"0" || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        Value = false;
        return true;
    }
    return false;
}

} // namespace

TImportFrame::TImportFrame(TMainDataTools &Tools, TQozMainFile *Main)
    : fTools(Tools), fMain(Main), fWasImporting(Tools.fImporting)
{
    if (fTools.fHooks.EnableProgram)
        fTools.fHooks.EnableProgram(false);
    fTools.fImporting = true;
    if (fMain)
        fMain->BeginUpdate();
}

TImportFrame::~TImportFrame()
{
    if (fMain)
        fMain->EndUpdate();
    fTools.fImporting = fWasImporting;
    if (fTools.fHooks.EnableProgram)
        fTools.fHooks.EnableProgram(true);
}

bool TMainDataTools::CanImport(const QString &FileName) const
{
    const QFileInfo info(FileName);
    if (info.isDir())
        return false;
    const QString ext = info.suffix().toLower();
    if (ext == u"ahk" || ext == u"qozdb" || ext == u"qozdbupd" || SnippetExt(ext))
        return true;
    // Of the archives the program's own list files are read.
    if (ext == u"qzp")
        return bool(fHooks.ImportArchive);
    if (TableExt(ext))
        return bool(fHooks.ImportTableFile);
    if (SpreadsheetExt(ext))
        return bool(fHooks.ImportSpreadsheet);
    return false;
}

void TMainDataTools::ShowImportFailed(const QString &FileName, const QString &Reason)
{
    if (!fHooks.ShowError)
        return;
    // The message names the file also where a translation leaves out its place.
    QString text = TranslateStrOr(862, "The file %s could not be imported.");
    const QString name = QDir::toNativeSeparators(FileName);
    if (text.contains(QLatin1String("%s")))
        text.replace(QLatin1String("%s"), name);
    else
        text += u'\n' + name;
    if (!Reason.isEmpty())
        text += u'\n' + Reason;
    fHooks.ShowError(text);
}

TCustomQozData *TMainDataTools::DoImport(const QString &FileName, TCustomQozFolder *Folder,
                                         TCustomQozData *After, bool &AlreadyOpen, bool IntoNewFolder,
                                         bool Silent, bool Merge, bool SkipOpenCheck,
                                         const TImportProc &ImportProc)
{
    fLastOutcome = ioCompleted;
    const QFileInfo info(FileName);
    if (!Folder || FileName.isEmpty() || !info.exists())
        return nullptr;
    TMainFile *mainFile = fHooks.MainFile ? fHooks.MainFile() : nullptr;
    if (!SkipOpenCheck && OpenHere(mainFile, FileName)) {
        AlreadyOpen = true;
        Log(QStringLiteral("Import refused, the file is open: ") + FileName, 1);
        if (!Silent && fHooks.ShowError)
            fHooks.ShowError(TranslateStrOr(2592, "The file is already open here.") + QStringLiteral("\n") +
                             QDir::toNativeSeparators(FileName));
        return nullptr;
    }
    TQozMainFile *main = Folder->ParentMainFile();
    TCustomQozFolder *target = Folder;
    if (IntoNewFolder) {
        TCustomQozData *made = Folder->InsertNew(After, dtFolder, info.completeBaseName(),
                                                 main ? main->GetUserName() : QString(), true);
        target = made ? made->AsFolder() : nullptr;
        if (target)
            target->SaveAllSQL(false);
    }
    if (!target)
        return nullptr;
    const QString ext = info.suffix().toLower();
    TImportOutcome outcome = ioCompleted;
    bool nothingNew = false;
    bool dbImport = false;
    QString reason;
    Log(QStringLiteral("Import of %1 into %2").arg(FileName, target->NonEmptyDescription()), 0);
    try {
        TImportFrame frame(*this, main);
        if (ImportProc) {
            ImportProc(FileName, target);
        } else if (ext == u"qozdbupd") {
            // Update packages only go into a local phrase database.
            if (target->IsSQLite()) {
                dbImport = true;
                ImportUpdatePackage(target, FileName, nothingNew);
                if (!LastImportError().isEmpty())
                    outcome = ioFailed;
            }
        } else if (ext == u"qozdb" && target->IsSQLite()) {
            dbImport = true;
            ImportPhraseDatabase(target, FileName, nothingNew, true, -1);
            if (!LastImportError().isEmpty())
                outcome = ioFailed;
        } else if (ext == u"qozdb" || ArchiveExt(ext)) {
            if (ArchiveTooNew(FileName)) {
                outcome = ioCancelled;
            } else if (fHooks.ImportArchive) {
                const bool wasMerging = Flags().ImportSkipSeparators;
                Flags().ImportSkipSeparators = Merge;
                const bool ok = fHooks.ImportArchive(FileName, target, target->LastChild(), Merge);
                Flags().ImportSkipSeparators = wasMerging;
                if (!ok)
                    outcome = ioFailed;
            }
        } else if (ext == u"bvy") {
            ImportBreevyFile(FileName, target);
        } else if (ext == u"spf") {
            ImportSpfFile(FileName, target);
        } else if (ext == u"texter") {
            ImportTexterFile(FileName, target);
        } else if (ext == u"glo") {
            ImportGlossaryFile(FileName, target);
        } else if (ext == u"ahk") {
            ImportAutoHotkeyFile(FileName, target, true, false);
        } else if (TableExt(ext)) {
            if (fHooks.ImportTableFile)
                fHooks.ImportTableFile(FileName, target);
        } else if (SpreadsheetExt(ext)) {
            if (fHooks.ImportSpreadsheet)
                fHooks.ImportSpreadsheet(FileName, target);
        }
    } catch (const TImportError &e) {
        reason = QString::fromStdString(e.what());
        Log(QStringLiteral("Import of %1 refused: %2").arg(FileName, reason), 8);
        outcome = ioFailed;
    } catch (const std::exception &e) {
        Log(QStringLiteral("Import of %1 failed: %2").arg(FileName, QString::fromLocal8Bit(e.what())), 8);
        outcome = ioFailed;
    } catch (...) {
        Log(QStringLiteral("Import of %1 failed").arg(FileName), 8);
        outcome = ioFailed;
    }
    fLastOutcome = outcome;
    if (IntoNewFolder && outcome != ioPartialFailure) {
        // A new folder stays only with what the import brought.
        if (outcome == ioFailed || target->Count() == 0 || !target->CheckCanRead()) {
            target->Delete(false);
            target = nullptr;
        }
    }
    TCustomQozData *result = nullptr;
    if (outcome == ioCompleted) {
        if (dbImport && nothingNew) {
            AlreadyOpen = true;
            if (!Silent && fHooks.ShowBubble)
                fHooks.ShowBubble(TranslateStrOr(887, "Nothing was added."));
        } else if (!AlreadyOpen && target) {
            result = target;
            if (fHooks.SelectItem)
                fHooks.SelectItem(target);
        }
    } else if (outcome != ioCancelled && !Silent) {
        ShowImportFailed(FileName, reason);
    }
    return result;
}

bool TMainDataTools::ArchiveTooNew(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly) || f.peek(2) != "PK")
        return false;
    f.close();
    // Line 1 of the archive comment: the lowest program version that reads
    // the archive; line 2: the version that wrote it.
    const QStringList comment = ReadArchiveComment(FileName);
    if (comment.isEmpty() || comment.first().trimmed().isEmpty())
        return false;
    const qint64 needed = datatext::VersionTextToNumber(comment.first().trimmed());
    if (needed <= datatext::VersionTextToNumber(Services().settings.ProgramVersion))
        return false;
    Log(QStringLiteral("Import refused, written by a newer version: ") + FileName, 1);
    QString text = TranslateStrOr(975, "This file was written by a newer version (%s) of the program and cannot "
                                       "be imported. Open the download page now?");
    if (text.contains(QLatin1String("%s")))
        text.replace(QLatin1String("%s"), comment.value(1).trimmed());
    else
        text += u'\n' + comment.value(1).trimmed();
    if (fHooks.AskYesNo && fHooks.AskYesNo(TranslateStrOr(823, "Question"), text) && fHooks.OpenWebPage)
        fHooks.OpenWebPage(GetDownloadURL(AppLanguage().CurLanguageID(), false));
    return true;
}

bool TMainDataTools::GetImportFileInfo(const QString &FileName, QString &Description, bool &OnlyImport,
                                       bool &Silent, bool &Optimize, bool &Merge)
{
    Description.clear();
    OnlyImport = Silent = Optimize = Merge = false;
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == u"qozdb" || ext == u"qozdbupd")
        return true;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return true;
    if (f.peek(2) == "PK")
        return true;
    struct TFlag {
        const char *Tag;
        bool &Value;
    } flags[] = {{"onlyimport", OnlyImport}, {"silent", Silent}, {"ignoreduplicates", Optimize}};
    int found = 0;
    // Header lines come first; a long file is not read to its end.
    while (!f.atEnd() && found < 3) {
        const QString line = QString::fromUtf8(f.readLine(64 * 1024));
        if (line.contains(QLatin1String("<folder>")) || line.contains(QLatin1String("<file>")) ||
            line.contains(QLatin1String("<phrase>")) || line.contains(QLatin1String("<variable>")))
            break;
        for (TFlag &flag : flags) {
            const QString open = u'<' + QLatin1String(flag.Tag) + u'>';
            const qsizetype at = line.indexOf(open);
            if (at < 0)
                continue;
            const qsizetype start = at + open.size();
            const qsizetype end = line.indexOf(QStringLiteral("</") + QLatin1String(flag.Tag) + u'>', start);
            if (ReadBoolText(line.mid(start, end < 0 ? -1 : end - start), flag.Value))
                ++found;
        }
    }
    return true;
}

} // namespace bvx
