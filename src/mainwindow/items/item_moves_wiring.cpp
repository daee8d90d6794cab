// The window's item moves: the commands behind Delete, Cut, Copy, Paste and
// the trash actions, with the window's questions and messages.
#include "dialogs/data_select.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/tree_menus.h"
#include "mainwindow/files/unload_dialog.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "popupmenu/find_box.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

// The unload question of a file with backups: deleting the file from the
// disk may take its backups along.
bool AskUnloadWithBackups(QWidget *Owner, const QString &Text, bool &DeleteFile,
                          bool &DeleteBackups)
{
    TUnloadDlg dlg(Owner);
    dlg.MessageLbl->setText(Text);
    const bool yes = RunModal(dlg) == QDialog::Accepted;
    DeleteFile = dlg.DelFileCheck->isChecked();
    DeleteBackups = DeleteFile && dlg.DelBackupCheck->isChecked();
    return yes;
}

} // namespace

void TqozMWnd4::CreateItemMoves()
{
    fItemMoves = std::make_unique<TItemMoves>(*fPhraseViews, this);
    TItemMoves &m = *fItemMoves;
    m.InstanceId = QString::number(QCoreApplication::applicationPid()) + u'.' +
                   QString::number(QDateTime::currentMSecsSinceEpoch());
    m.MainFile = [this]() -> TMainFile * { return fPhraseFiles ? &fPhraseFiles->MainFile() : nullptr; };
    m.AskYesNo = [this](int Caption, const QString &Text) {
        if (AskUser)
            return AskUser(Text);
        QMessageBox box(QMessageBox::Question, ItemText(Caption, QApplication::applicationDisplayName()), Text,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    };
    m.ShowError = [this](int, const QString &Text) { ShowErrorMessage(Text); };
    m.ShowInfo = [this](const QString &Text) { ShowInfoMessage(Text); };
    m.DropOtherFiles = [this](const QStringList &Files, TCustomQozFolder *Folder,
                              TCustomQozData *After) {
        return NewItems().ProcDroppedFiles(Files, Folder, After);
    };
    const auto askUnload = [this](const QString &Text, bool &DeleteFile, bool OfferBackups,
                                  bool &DeleteBackups) {
        if (AskUser)
            return AskUser(Text);
        if (OfferBackups)
            return AskUnloadWithBackups(this, Text, DeleteFile, DeleteBackups);
        TCheckBoxDlgResult answer;
        ShowCheckBoxDlgEx(this, ItemText(824, QApplication::applicationDisplayName()), Text,
                          ItemText(4408, QStringLiteral("Also delete the file from the disk")), false,
                          DlgButtons({dbYes, dbNo}), dbNo, 0, 0, answer);
        DeleteFile = answer.Checked;
        return answer.ModalResult == mrYes;
    };
    m.AskUnload = [this, askUnload](const QString &Text, bool &DeleteFile, bool OfferBackups,
                                    bool &DeleteBackups) {
        const bool yes = askUnload(Text, DeleteFile, OfferBackups, DeleteBackups);
        // The closed file leaves the settings' list of open files at once,
        // once it is gone.
        if (yes)
            QTimer::singleShot(0, this, [this] {
                if (!fClosing)
                    SaveSettings();
            });
        return yes;
    };
    m.AskWithSubfolders = [this](const QString &Text, bool &Subfolders) {
        if (AskUser)
            return AskUser(Text);
        QMessageBox box(QMessageBox::Question, ItemText(840, QApplication::applicationDisplayName()), Text,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        auto *subs = new QCheckBox(ItemText(2371, QStringLiteral("Include subfolders")), &box);
        subs->setObjectName(QStringLiteral("SubsCheck"));
        box.setCheckBox(subs);
        const bool yes = box.exec() == QMessageBox::Yes;
        Subfolders = subs->isChecked();
        return yes;
    };
    m.Log = [this](const QString &Text, int Type) { DoLog(Text, Type); };
    m.EnableProgram = [this](bool Enable) { EnableProgram(Enable); };
    m.TempFolder = [this] { return fPaths.TempFolder; };
    m.PickTarget = [this](const QString &Caption, bool &Copy) -> TCustomQozData * {
        if (!fPhraseFiles)
            return nullptr;
        TCustomQozData *current = fPhraseViews->GetCurrentData(-1);
        return SelectTargetData(Caption, QString(), Copy, &fPhraseFiles->MainFile(),
                                current ? static_cast<TCustomQozData *>(current->ParentData()) : nullptr, atFolders,
                                true, true, false);
    };
    m.StartWaitProgress = [this](const QString &Text, bool CanCancel, int Max) {
        StatusBar().StartWaitProgress(Text, CanCancel, Max);
    };
    m.UpdateWaitProgress = [this](int Value) {
        StatusBar().UpdateWaitProgress(Value);
        // The Cancel button is pressed between two items.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m.StopWaitProgress = [this] { StatusBar().StopWaitProgress(); };
    m.SearchList = [this]() -> QTreeView * { return fMainPopups ? fMainPopups->ListTree : nullptr; };
    m.RefreshSearchList = [this] {
        if (fMainPopups)
            fMainPopups->UpdateSearchView();
    };
    m.ProgressCancelled = [this] { return StatusBar().ProgressCancelRequested; };
    m.AskOptional = [](int Index) { return ShowOptionalMsgDlg(quint8(Index)); };
    m.AutoChangeSortField = [this] {
        return fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("AutoChangeSortField"));
    };
    m.SetAutoChangeSortField = [this](bool On) {
        fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("AutoChangeSortField"), On);
    };
    m.UpdateMenuStates = [this] { ActionStates().UpdateMenuStatesFocused(); };
    m.AttachActions([this](const QString &Name) { return NamedAction(Name); });
    m.InstallDragDrop();
}

} // namespace bvx
