// The window's export commands that write phrases for reading elsewhere:
// an HTML page or an XML document of the focused folder, the phone
// application's phrase file, and a text or RTF file of one item.
#include "datatools/main_data_tools.h"
#include "datatools/phrase_exports.h"

#include "foundation/system_shell.h"
#include "foundation/text_encoding.h"
#include "foundation/text_filenames.h"
#include "integrations/document_builder.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace bvx
{

namespace
{

bool Exportable(TCustomQozData *D)
{
    return D && (D->IsFolder() && !(D->DataType() == dtMainFile));
}

// Expansion off while an export writes, back on in every case.
struct TExporting {
    const std::function<void(bool)> &Enable;
    explicit TExporting(const std::function<void(bool)> &E) : Enable(E)
    {
        if (Enable)
            Enable(false);
    }
    ~TExporting()
    {
        if (Enable)
            Enable(true);
    }
};

} // namespace

bool TMainDataTools::ExportFolderToHTML(TCustomQozData *Folder, const QString &FileName, QString &Error)
{
    TExporting busy(fHooks.EnableProgram);
    return SaveExportFile(FileName, HTMLExportPage(Folder), Error);
}

bool TMainDataTools::ExportFolderToXML(TCustomQozData *Folder, const QString &FileName, bool Phone,
                                       QString &Error)
{
    TCustomQozFolder *folder = Folder ? Folder->AsFolder() : nullptr;
    if (!folder) {
        Error = QStringLiteral("Nothing to export");
        return false;
    }
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    TExporting busy(fHooks.EnableProgram);
    // The identifier lives for this one export only: the next gets a new one.
    const QString guid = Phone ? NewGUIDString() : QString();
    return SaveExportFile(FileName, XMLExportDocument(folder, Phone, guid), Error);
}

bool TMainDataTools::ExportItemToFile(TCustomQozData *Item, const QString &FileName, QString &Error)
{
    QByteArray bytes;
    const QString suffix = u'.' + QFileInfo(FileName).suffix();
    // A word-processor document keeps the phrase as it is, macros included.
    if (suffix.startsWith(QLatin1String(".doc"), Qt::CaseInsensitive) ||
        suffix.compare(QLatin1String(".odt"), Qt::CaseInsensitive) == 0) {
        TExporting busy(fHooks.EnableProgram);
        if (Item && Item->DataType() == dtPhrase)
            return BuildWordDocument({Item}, nullptr, QString(), FileName, Error, true);
        return PasteIntoWordTemplate(Item ? Item->Description() : QString(), nullptr, QString(), FileName, Error);
    }
    if (!ItemExportBytes(Item, suffix, bytes)) {
        Error = QStringLiteral("The item cannot be written as %1").arg(suffix);
        return false;
    }
    TExporting busy(fHooks.EnableProgram);
    return SaveExportFile(FileName, bytes, Error);
}

namespace
{

QString AskSaveName(const TMainDataTools::THooks &H, const QString &Title, const QString &Proposed,
                    const QString &Filter, const QString &Suffix)
{
    if (H.AskFileName)
        return H.AskFileName(true, Title, Proposed, Filter);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dlg(H.Parent ? H.Parent() : nullptr, Title, QDir(folder).filePath(Proposed), QtFileDialogFilter(Filter));
    dlg.setObjectName(QStringLiteral("ExportDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(Suffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    QString name = dlg.selectedFiles().first();
    // The suffix of the chosen filter when the name has none.
    if (QFileInfo(name).suffix().isEmpty()) {
        const QString f = dlg.selectedNameFilter();
        const qsizetype star = f.indexOf(QLatin1String("*."));
        if (star >= 0)
            name += f.mid(star + 1).section(u' ', 0, 0).remove(u')');
    }
    return name;
}

} // namespace

void TMainDataTools::HTMLExpActExecute()
{
    TCustomQozData *folder = fHooks.FocusedFolder ? fHooks.FocusedFolder() : nullptr;
    if (!Exportable(folder))
        return;
    const QString file = AskSaveName(fHooks, TranslateStrOr(804, "Export"),
                                     CleanFileName(folder->Description()) + QStringLiteral(".html"),
                                     TranslateStrOr(809, "Web pages|*.html;*.htm"), QStringLiteral("html"));
    if (file.isEmpty())
        return;
    QString error;
    if (!ExportFolderToHTML(folder, file, error) && fHooks.ShowError)
        fHooks.ShowError(error);
}

void TMainDataTools::ExportXMLActExecute()
{
    TCustomQozData *folder = fHooks.FocusedFolder ? fHooks.FocusedFolder() : nullptr;
    if (!Exportable(folder))
        return;
    const QString file = AskSaveName(fHooks, TranslateStrOr(804, "Export"),
                                     CleanFileName(folder->Description()) + QStringLiteral(".xml"),
                                     QStringLiteral("XML Files|*.xml"), QStringLiteral("xml"));
    if (file.isEmpty())
        return;
    QString error;
    if (!ExportFolderToXML(folder, file, false, error) && fHooks.ShowError)
        fHooks.ShowError(error);
}

void TMainDataTools::ExportAndroidXMLActExecute()
{
    TCustomQozData *folder = fHooks.FocusedFolder ? fHooks.FocusedFolder() : nullptr;
    if (!Exportable(folder))
        return;
    const QString file = AskSaveName(fHooks, TranslateStrOr(804, "Export"),
                                     CleanFileName(folder->Description()) + QStringLiteral(".qza"),
                                     TranslateStrOr(578, "Phone phrase files (*.qza)") +
                                         QStringLiteral("|*.qza"),
                                     QStringLiteral("qza"));
    if (file.isEmpty())
        return;
    QString error;
    if (!ExportFolderToXML(folder, file, true, error) && fHooks.ShowError)
        fHooks.ShowError(error);
}

void TMainDataTools::ExportWordActExecute()
{
    TCustomQozData *folder = fHooks.FocusedFolder ? fHooks.FocusedFolder() : nullptr;
    if (!Exportable(folder))
        return;
    const QString file = AskSaveName(fHooks, TranslateStrOr(804, "Export"),
                                     CleanFileName(folder->Description()) + QStringLiteral(".doc"),
                                     QStringLiteral("MS Word Files|*.doc"), QStringLiteral("doc"));
    if (file.isEmpty())
        return;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    QString error;
    bool ok = false;
    {
        TExporting busy(fHooks.EnableProgram);
        ok = ExportToWordDoc(file, folder, error);
    }
    if (!ok && fHooks.ShowError)
        fHooks.ShowError(error);
}

void TMainDataTools::ExportTextFileActExecute()
{
    TCustomQozData *item = fHooks.ShownItem ? fHooks.ShownItem() : nullptr;
    if (!item || !item->ParentFile())
        return;
    QString filter = TranslateStrOr(2070, "Text files|*.txt") + u'|' +
                     TranslateStrOr(2073, "Formatted text|*.rtf");
    // Documents are written by the office program: offered where it is found.
    if (OfficeProgramFound())
        filter += u'|' + TranslateStrOr(2072, "Word documents|*.docx;*.doc");
    const QString file = AskSaveName(fHooks, TranslateStrOr(804, "Export"),
                                     CleanFileName(item->Description()).left(64) + QStringLiteral(".txt"), filter,
                                     QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    QString error;
    if (!ExportItemToFile(item, file, error) && fHooks.ShowError)
        fHooks.ShowError(error);
}

} // namespace bvx
