// The debug tools' scan of the phrase files: formatted texts that do not load
// and references to phrases that are gone, listed in "errors.txt" with the
// stored formatted text of each affected phrase beside it.
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/file_commands.h"

#include "foundation/text_filenames.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/phrase_choice.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "platform/richtext/rich_document.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <functional>

namespace bvx
{

TFormattingScan TFileCommands::ScanPhrases(bool Formatting, bool Links)
{
    TFormattingScan scan;
    if (!W.PhraseFiles())
        return scan;
    RichDocument editor;
    const std::function<void(TCustomQozData *, const QString &)> walk = [&](TCustomQozData *Node,
                                                                            const QString &Path) {
        for (TCustomQozData *n = Node; n && !scan.Cancelled; n = n->NextData()) {
            const QString path =
                Path.isEmpty() ? n->Description() : Path + QStringLiteral(" » ") + n->Description();
            if (auto *phrase = dynamic_cast<TQozPhrase *>(n)) {
                if (Formatting && phrase->IsRichPhrase()) {
                    editor.Clear();
                    QString error;
                    bool loaded = false;
                    try {
                        loaded = LoadRichText(editor, phrase->RichText(), phrase->NewRichFormat());
                        if (!loaded)
                            error = RichMacroSettings().LastRichLoadError;
                    } catch (const std::exception &e) {
                        error = QString::fromUtf8(e.what());
                    }
                    if (!loaded) {
                        scan.Lines << QStringLiteral("[CRITICAL] %1 - %2")
                                          .arg(phrase->Description(), error);
                        scan.Phrases << phrase;
                        ++scan.Critical;
                    }
                }
                if (Links && HasUnresolvedPhraseRefs(phrase->GetPlainText(false)))
                    scan.Lines << QStringLiteral("[ORPHANED LINK(S)] %1").arg(path);
            }
            if (TCustomQozFolder *f = n->AsFolder())
                walk(f->FirstChild(), path);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (ScanCanceled && ScanCanceled())
                scan.Cancelled = true;
        }
    };
    for (TCustomQozFile *file : W.PhraseFiles()->MainFile().Files())
        walk(file->FirstChild(), file->Description());
    return scan;
}

bool TFileCommands::WriteScanResults(const TFormattingScan &Scan, const QString &Folder,
                                     QString &ErrorsFile)
{
    const QString target = QDir(Folder).filePath(QStringLiteral("Scan Results"));
    if (!QDir().mkpath(target))
        return false;
    ErrorsFile = QDir(target).filePath(QStringLiteral("errors.txt"));
    QSaveFile errors(ErrorsFile);
    if (!errors.open(QIODevice::WriteOnly))
        return false;
    errors.write(Scan.Lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    if (!errors.commit())
        return false;
    for (TQozPhrase *p : Scan.Phrases) {
        QSaveFile rvf(QDir(target).filePath(
            p->GetIDStrNoReg() + u'_' + CleanFileName(p->Description()) + QStringLiteral(".rvf")));
        if (rvf.open(QIODevice::WriteOnly)) {
            rvf.write(p->StoredRichText());
            rvf.commit();
        }
    }
    return true;
}

void TFileCommands::ScanRVFBtnClick()
{
    const bool formatting = W.CommandLine().ScanFormatting || !W.CommandLine().ScanLinks;
    const bool links = W.CommandLine().ScanLinks || !W.CommandLine().ScanFormatting;
    W.DoLog(QStringLiteral("Scanning phrases: formatting %1, links %2")
                .arg(int(formatting))
                .arg(int(links)),
            0);
    const TFormattingScan scan = ScanPhrases(formatting, links);
    if (scan.Cancelled)
        return;
    if (scan.Lines.isEmpty()) {
        ShowMessageBox(&W, QStringLiteral("No errors found"), AppTextOr(837, "Information"),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString start = W.Paths().DoPortable
                              ? W.Paths().UserDataFolder
                              : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder =
        ChooseScanFolder ? ChooseScanFolder(start)
                         : QFileDialog::getExistingDirectory(
                               &W, QStringLiteral("Select folder to save scan results"), start);
    if (folder.isEmpty())
        return;
    QString errors;
    if (!WriteScanResults(scan, folder, errors)) {
        W.ShowErrorMessage(QStringLiteral("The scan results could not be saved in ") + folder);
        return;
    }
    if (W.OpenUrl)
        W.OpenUrl(QUrl::fromLocalFile(errors).toString());
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(errors));
}

} // namespace bvx
