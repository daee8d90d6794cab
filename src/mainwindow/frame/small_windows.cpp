// The main window's small windows: the hint beside the tray icon, the
// output-target dialog of the current item, and the reset that shows the
// first-start wizard and the tray hint again.
#include "mainwindow/frame/main_window.h"

#include "mainwindow/dialogs/exec_target_dialog.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/tray/tray_hint_dialog.h"
#include "mainwindow/trees/tree_menus.h"
#include "phrasedata/nodes.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/tray_icon.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>

namespace bvx
{

void TqozMWnd4::ShowTrayHint(const QString &Text)
{
    if (!fTrayHint) {
        fTrayHint = std::make_unique<TTrayHintDlg>();
        fTrayHint->OnHide = [this] {
            fSettings.SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowTrayIconHint"),
                               !fTrayHint->NotAgainCheck->isChecked());
        };
        // Ticked: the hint goes at once.
        fTrayHint->OnNotAgainClick = [this] { TrayHintTimer.start(100); };
        connect(&TrayHintTimer, &QTimer::timeout, this, &TqozMWnd4::TrayHintTimerTimer);
    }
    TrayHintTimer.stop();
    fTrayHint->NotAgainLbl->setText(AppTextOr(785, "Do not show this hint again"));
    fTrayHint->MsgLbl->setText(Text);
    fTrayHint->FrameColor = palette().color(QPalette::Highlight);
    const int direction = fTrayHint->PositionNearTray(fTray.get());
    fTrayHint->SlideIn(direction, 500);
    DoLog(QStringLiteral("Tray hint shown (from %1): ").arg(direction) + Text, 3);
    TrayHintTimer.start(7000);
}

void TqozMWnd4::TrayHintTimerTimer()
{
    TrayHintTimer.stop();
    HideTrayHint();
}

void TqozMWnd4::HideTrayHint()
{
    if (fTrayHint)
        fTrayHint->SlideOut(500);
}

void TqozMWnd4::ResetFirstStart()
{
    // The next opening of the program window offers the wizard again, with
    // its question rather than the notice.
    fCmd.doFirstStart = true;
    fFirstStartPending = true;
    fCmd.doFirstStartHint = false;
    fSettings.SetValue(QStringLiteral("General"), QStringLiteral("FirstStart"), true);
    fSettings.SetValue(QStringLiteral("General"), QStringLiteral("FirstStartHint"), false);
    fSettings.SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowTrayIconHint"), true);
    DoLog(QStringLiteral("First start and tray hint reset"), 0);
}

void TqozMWnd4::CreatePasteTargetCommand()
{
    QAction *a = ConnectNamedCommand(*this, "PasteTargetItem", QStringLiteral("Set paste target"),
                                     [this] { PasteTargetItemClick(); });
    if (!fTreeMenus)
        return;
    fTreeMenus->TreePopup()->addAction(a);
    std::function<void()> before = fTreeMenus->BeforePopup;
    fTreeMenus->BeforePopup = [this, a, before] {
        if (before)
            before();
        TCustomQozData *item = LastSelectedItem();
        TQozData *data = item ? item->AsData() : nullptr;
        a->setVisible(data != nullptr);
        a->setEnabled(data && data->CheckCanChange());
    };
}

void TqozMWnd4::PasteTargetItemClick()
{
    TCustomQozData *item = LastSelectedItem();
    TQozData *data = item ? item->AsData() : nullptr;
    if (!data)
        return;
    std::unique_ptr<TExecTargetDlg> dlg = WindowFactory().Create<TExecTargetDlg>();
    if (!dlg)
        return;
    dlg->setParent(this, dlg->windowFlags());
    dlg->SetExecTarget(data->ExecPasteTarget());
    dlg->SetExecTargetParams(data->ExecPasteParams());
    if (RunModal(*dlg) != mrOk || !data->CheckCanChange())
        return;
    data->SetExecPasteTarget(dlg->ExecTarget());
    data->SetExecPasteParams(dlg->ExecTargetParams());
    data->SaveAllSQL(false);
    DoLog(QStringLiteral("Paste target of %1: %2 (%3)")
              .arg(data->NonEmptyDescription())
              .arg(dlg->ExecTarget())
              .arg(dlg->ExecTargetParams()),
          3);
}

} // namespace bvx
