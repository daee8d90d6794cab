// The imports of a word processor's AutoCorrect and AutoText entries: a new
// folder of the chosen place gets one phrase per entry.
#include "datatools/main_data_tools.h"
#include "foundation/system_shell.h"

#include "integrations/word_entries.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/file_services.h"
#include "ui/dialog_windows.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>

namespace bvx
{

namespace
{

QString UserOf(TCustomQozData *Node)
{
    TQozMainFile *main = Node ? Node->ParentMainFile() : nullptr;
    return main ? main->GetUserName() : QString();
}

// Expansion stays off while an import runs, and comes back in every case.
struct TProgramOff {
    const std::function<void(bool)> &Enable;
    explicit TProgramOff(const std::function<void(bool)> &E) : Enable(E)
    {
        if (Enable)
            Enable(false);
    }
    ~TProgramOff()
    {
        if (Enable)
            Enable(true);
    }
};

} // namespace

TCustomQozData *TMainDataTools::NewImportFolder(TCustomQozData *Node, const QString &Description)
{
    if (!Node)
        return nullptr;
    TCustomQozData *place = Node;
    if (!place->IsFolder())
        place = place->ParentData();
    TCustomQozFolder *parent = place ? place->AsFolder() : nullptr;
    if (!parent)
        return nullptr;
    TCustomQozData *folder = parent->InsertNew(parent->LastChild(), dtFolder, Description, UserOf(Node), true);
    TCustomQozFolder *f = folder ? folder->AsFolder() : nullptr;
    if (!f)
        return nullptr;
    f->SetCanExport(true);
    f->SetShowInPopup(false);
    f->SetAutotextActive(true);
    f->SetHotkeysActive(true);
    f->SetAutoPaste(false);
    f->SetReplaceAutotext(true);
    folder->SaveAllSQL(false);
    return folder;
}

TCustomQozData *TMainDataTools::FinishImport(TCustomQozData *Node, TCustomQozData *Folder, bool Silent)
{
    fImportFolder = nullptr;
    auto *f = Folder->AsFolder();
    if (f && f->Count() == 0) {
        Folder->Delete(false);
        if (fHooks.SelectItem)
            fHooks.SelectItem(Node);
        if (!Silent && fHooks.ShowBubble)
            fHooks.ShowBubble(TranslateStrOr(887, "Nothing was added."));
        return nullptr;
    }
    if (fHooks.SelectItem)
        fHooks.SelectItem(Folder);
    return Folder;
}

bool TMainDataTools::AddAutoCorrectEntry(const QString &Name, const QString &Value)
{
    auto *folder = fImportFolder ? fImportFolder->AsFolder() : nullptr;
    // Formatted entries and names the autotext lists cannot hold stay out.
    if (!folder || Value == u"*" || Name.contains(u'|') || Name.isEmpty())
        return false;
    auto *phrase = dynamic_cast<TQozPhrase *>(
        folder->InsertNew(folder->LastChild(), dtPhrase, Value, UserOf(folder), true));
    if (!phrase)
        return false;
    phrase->SetData(Value, {}, false, false, {}, {}, nullptr, nullptr, {});
    // The autotext is a trigger of the phrase: stored with it.
    phrase->AddAutotextTrigger(Name, 0);
    phrase->SaveAllSQL(true);
    return false;
}

bool TMainDataTools::AddAutoTextEntry(const QString &Name, const QString &Value)
{
    auto *folder = fImportFolder ? fImportFolder->AsFolder() : nullptr;
    if (!folder || Name.isEmpty())
        return false;
    auto *phrase = dynamic_cast<TQozPhrase *>(
        folder->InsertNew(folder->LastChild(), dtPhrase, Name, UserOf(folder), true));
    if (!phrase)
        return false;
    phrase->SetData(Value, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(true);
    return false;
}

TCustomQozData *TMainDataTools::DoImportWordAutoCorrect(TCustomQozData *Node, bool Silent, const QString &FileName)
{
    if (!Node)
        return nullptr;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    TCustomQozData *folder = NewImportFolder(Node, TranslateStrOr(1008, "AutoCorrect"));
    if (!folder)
        return nullptr;
    TProgramOff off(fHooks.EnableProgram);
    fImportFolder = folder;
    QString error;
    const QString list = AutoCorrectListFile(FileName, QLocale().bcp47Name());
    if (list.isEmpty())
        error = QStringLiteral("no AutoCorrect list found");
    else
        ReadAutoCorrectEntries(
            list, [this](const QString &N, const QString &V) { return AddAutoCorrectEntry(N, V); }, error);
    // What was read before an error stays imported.
    if (!error.isEmpty() && fHooks.Log)
        fHooks.Log(QStringLiteral("Error occured while enumerating autocorrect entries: %1").arg(error), 8);
    return FinishImport(Node, folder, Silent);
}

TCustomQozData *TMainDataTools::DoImportWordAutoText(TCustomQozData *Node, bool Silent, const QString &TemplateFile)
{
    if (!Node)
        return nullptr;
    QString file = TemplateFile;
    if (file.isEmpty()) {
        const QString title = TranslateStrOr(803, "Import AutoText entries");
        const QString filter = TranslateStrOr(2081, "Templates|*.dotm;*.dotx;*.ott|All files|*");
        const QString proposed = GetNormalTemplatePath();
        if (fHooks.AskFileName) {
            file = fHooks.AskFileName(false, title, proposed, filter);
        } else {
            QFileDialog dlg(fHooks.Parent ? fHooks.Parent() : nullptr, title, proposed,
                            QtFileDialogFilter(filter));
            dlg.setObjectName(QStringLiteral("ImportDialog"));
            dlg.setOption(QFileDialog::DontUseNativeDialog);
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setFileMode(QFileDialog::ExistingFile);
            dlg.setDefaultSuffix(QStringLiteral("dotm"));
            if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                file = dlg.selectedFiles().first();
        }
        // A cancelled choice changes nothing.
        if (file.isEmpty())
            return nullptr;
    }
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    TCustomQozData *folder = NewImportFolder(Node, TranslateStrOr(1009, "AutoText"));
    if (!folder)
        return nullptr;
    TProgramOff off(fHooks.EnableProgram);
    fImportFolder = folder;
    QString error;
    if (!ReadAutoTextEntries(
            file, [this](const QString &N, const QString &V) { return AddAutoTextEntry(N, V); }, error)) {
        fImportFolder = nullptr;
        if (fHooks.Log)
            fHooks.Log(error, 0);
        if (fHooks.ShowError)
            fHooks.ShowError(TranslateStrOr(774, "The entries could not be read.") + QStringLiteral("\n") + error);
        if (auto *f = folder->AsFolder(); f && f->Count() == 0) {
            folder->Delete(false);
            return nullptr;
        }
        return folder;
    }
    return FinishImport(Node, folder, Silent);
}

} // namespace bvx
