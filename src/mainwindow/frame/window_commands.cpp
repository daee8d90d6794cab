// Small commands of the main window: "Save" and the steps before it hides,
// history navigation, help pages, the simple/expert switch, the window's
// shortcuts while a text field has the focus, and the error report text.
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/tray/main_tray.h"

#include "macroforms/richtext/rich_form.h"

#include "foundation/system_winver.h"
#include "foundation/web_links.h"
#include "mainwindow/frame/app_switches.h"
#include "mainwindow/dialogs/about_box.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/items/item_switches.h"
#include "mainwindow/ribbon/unbuilt_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/qt_popup_menu.h"
#include "platform/desktop/launcher.h"
#include "popupmenu/find_box.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeySequence>
#include <QMessageBox>

namespace bvx
{

bool TqozMWnd4::PrepareHide()
{
    SaveSettings();
    if (PopupCommands().PreviewForm())
        PopupCommands().PreviewForm()->close();
    if (fFrameHost)
        fFrameHost->SaveCurrentData(false, false);
    if (fPhraseViews && fPhraseViews->LastSelected)
        fPhraseViews->LastSelected->SQLUnBlock();
    bool accepted = true;
    if (fPhraseFiles) {
        TMainFile &main = fPhraseFiles->MainFile();
        if (main.AnyFileModified(true))
            accepted = main.AcceptChanges();
    }
    if (fTreeMenus)
        fTreeMenus->IgnoredPhrase = nullptr;
    UpdateAppVis(Target().AppExe, Target().AppClass, false, nullptr, Target().AppTitle);
    if (fSettings.Bool(QStringLiteral("Phrase File"), QStringLiteral("AutoSyncClose")))
        CloudSync().SyncAllFiles(false);
    return accepted;
}

void TqozMWnd4::OkBtnClick(bool CtrlHeld)
{
    EnableProgram(false);
    struct TEnable {
        TqozMWnd4 &W;
        ~TEnable() { W.EnableProgram(true); }
    } enable{*this};
    if (CtrlHeld) {
        // Saves and stays.
        if (fFrameHost)
            fFrameHost->SaveCurrentData(false, false);
        if (fPhraseFiles && fPhraseFiles->MainFile().AnyFileModified(true) &&
            !fPhraseFiles->MainFile().AcceptChanges())
            DoLog(QStringLiteral("Phrase files not saved"), 8);
        SaveSettings();
        return;
    }
    if (!PrepareHide())
        DoLog(QStringLiteral("Phrase files not saved on hide"), 8);
    hide();
    if (fPhraseFiles)
        fPhraseFiles->MainFile().ShowFloatingPopups();
}

// ---------------------------------------------------------------- history

void TqozMWnd4::CreateWindowActions()
{
    const auto make = [this](const char *Name, int TextId, const char *Fallback, QKeySequence Key) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(Name));
        const QString t = TranslateStr(TextId);
        a->setText(t.isEmpty() ? QLatin1String(Fallback) : t);
        a->setShortcut(Key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    fBackAct = make("BackAct", 123, "Back", QKeySequence(Qt::ALT | Qt::Key_Left));
    fFwdAct = make("FwdAct", 124, "Foward", QKeySequence(Qt::ALT | Qt::Key_Right));
    fSaveAct = make("OkBtn", 2941, "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    fHelpAct = make("HelpAct", 3, "Help", QKeySequence(Qt::Key_F1));
    connect(fBackAct, &QAction::triggered, &TreeCommands(), &TTreeCommands::BackActExecute);
    connect(fFwdAct, &QAction::triggered, &TreeCommands(), &TTreeCommands::FwdActExecute);
    // Ctrl+S saves and the window stays; the button without Ctrl hides.
    connect(fSaveAct, &QAction::triggered, this, [this] { OkBtnClick(true); });
    connect(fHelpAct, &QAction::triggered, this, [this] { HelpKeyword(QString()); });
    connect(NamedAction(QStringLiteral("StatsAct")), &QAction::triggered, this,
            [this] { Tray().StatsActExecute(); });
    connect(NamedAction(QStringLiteral("SupportAct")), &QAction::triggered, this,
            &TqozMWnd4::SupportActExecute);
    CloudSync().CreateSyncActions();
    InstallAboutCommand(*this);
    InstallItemSwitchCommands(*this);
    connect(fPhraseViews, &TPhraseViews::CurrentItemChanged, this, [this] { TreeCommands().UpdateHistoryActions(); });
    // The window's shortcuts leave the keys to a text field that has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) {
        if (!Now || Now->window() != this)
            return;
        if (Now == fPhraseViews->DirTree() || Now == fPhraseViews->PhrasesTree() || (fMainPopups && Now == fMainPopups->ListTree))
            EnableActionHotkeys(true);
        else if (Now->inherits("QLineEdit") || Now->inherits("QTextEdit") || Now->inherits("QPlainTextEdit"))
            EnableActionHotkeys(false);
    });
    TreeCommands().UpdateHistoryActions();
}

// ---------------------------------------------------------------- shortcuts

QAction *TqozMWnd4::NamedAction(const QString &Name)
{
    if (auto *a = findChild<QAction *>(Name, Qt::FindDirectChildrenOnly))
        return a;
    auto *a = new QAction(this);
    a->setObjectName(Name);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    KeepUnbuiltHidden(a);
    return a;
}

QList<QAction *> TqozMWnd4::ActionList() const
{
    QList<QAction *> list = findChildren<QAction *>(Qt::FindDirectChildrenOnly);
    if (fPhraseViews)
        list += fPhraseViews->findChildren<QAction *>(Qt::FindDirectChildrenOnly);
    if (fTreeMenus)
        list << fTreeMenus->SelectAllNodesAct();
    return list;
}

void TqozMWnd4::EnableActionHotkeys(bool Value)
{
    if (Value == fActionHotkeysEnabled)
        return;
    const QList<QAction *> actions = ActionList();
    QAction *target = findChild<QAction *>(QStringLiteral("NewFolderSelectTargetAct"));
    if (!Value) {
        fActionHotkeys.clear();
        for (QAction *a : actions) {
            fActionHotkeys.push_back({a, a->shortcut()});
            a->setShortcut(QKeySequence());
        }
        if (target)
            target->setShortcut(QKeySequence());
    } else {
        if (target)
            target->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        for (const auto &[action, key] : fActionHotkeys)
            if (action)
                action->setShortcut(key);
    }
    fActionHotkeysEnabled = Value;
}

// ---------------------------------------------------------------- help and modes

void TqozMWnd4::HelpKeyword(const QString &Topic)
{
    const QString url = GetDocsPageURL(AppLanguage().CurLanguageID(), Topic);
    DoLog(QStringLiteral("Help: ") + url, 0);
    if (OpenUrl)
        OpenUrl(url);
    else
        desktop::OpenWithDesktop(url);
}

bool TqozMWnd4::SwitchSimpleMode()
{
    const QString general = QStringLiteral("General"), key = QStringLiteral("SimpleMode");
    const bool simple = fSettings.Bool(general, key);
    // Into the expert mode only after a Yes, while that question is on.
    if (simple && IsDlgEnabled(4)) {
        QMessageBox box(QMessageBox::Question, TranslateStr(840), TranslateStr(898), QMessageBox::Yes | QMessageBox::No,
                        this);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        auto *again = new QCheckBox(TranslateStr(830).isEmpty() ? QStringLiteral("Do not ask again") : TranslateStr(830));
        box.setCheckBox(again);
        const int answer = RunModal(box);
        if (again->isChecked())
            DlgFlags[4] = false;
        if (answer != QMessageBox::Yes)
            return false;
    }
    Detail().SetSimpleMode(!simple);
    DoLog(simple ? QStringLiteral("Expert mode") : QStringLiteral("Simple mode"), 0);
    return true;
}

void TqozMWnd4::ClosePopups()
{
    for (TExPopupMenu *m : {PopupCommands().TrayPopup(), PopupCommands().CursorPopup()})
        if (m && m->IsVisible())
            m->HideMenu(hrProgram);
}

void TqozMWnd4::CloseAllModals()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        QWidget *w = *it;
        if (w == this || !w->isVisible())
            continue;
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isModal())
            d->reject();
        else if (qobject_cast<QDialog *>(w))
            w->close();
    }
}

void TqozMWnd4::EnAtextAppMenuClick(bool Checked)
{
    const QString ex = QStringLiteral("Expert");
    QString allowed = fSettings.Str(ex, QStringLiteral("AllowedApps"));
    QString declined = fSettings.Str(ex, QStringLiteral("DeclinedApps"));
    SwitchAppDetection(Checked, Target().AppExe, Target().AppTitle, allowed, declined);
    if (ItemCommands().EditAppLists &&
        !ItemCommands().EditAppLists(allowed, declined, Target().AppExe, Target().AppTitle))
        return;
    fSettings.SetValue(ex, QStringLiteral("AllowedApps"), allowed);
    fSettings.SetValue(ex, QStringLiteral("DeclinedApps"), declined);
    DoLog(QStringLiteral("Typing detection %1 in %2").arg(Checked ? QStringLiteral("off") : QStringLiteral("on"), Target().AppExe), 0);
    UpdateAppVis(Target().AppExe, Target().AppClass, true, nullptr, Target().AppTitle);
}

QString TqozMWnd4::GenerateErrorLog(const QString &Exception) const
{
    // A lone carriage return gets its line feed.
    QString text;
    for (int i = 0; i < Exception.size(); ++i) {
        text += Exception[i];
        if (Exception[i] == u'\r' && (i + 1 >= Exception.size() || Exception[i + 1] != u'\n'))
            text += u'\n';
    }
    QString r = QStringLiteral("Error log: \r\n") + windowTitle() + QStringLiteral("\r\n") + text +
                QStringLiteral("\r\nWindows Version: ") + GetWindowsVersionName(false, false) + u' ' +
                GetSessionTypeName();
    TCustomQozData *current = fPhraseViews ? fPhraseViews->LastSelected : nullptr;
    if (auto *file = current ? dynamic_cast<TQozFile *>(current->ParentFile()) : nullptr)
        r += QStringLiteral("\r\nPhrase file: ") + file->LocalLocation();
    return r;
}

} // namespace bvx
