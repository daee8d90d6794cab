// The main window's small windows: the hint beside the tray icon, the
// output-target dialog of the current item, and the reset that shows the
// first-start wizard and the tray hint again.
#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/help_bubbles.h"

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

void TItemCommands::CreatePasteTargetCommand()
{
    QAction *a = ConnectNamedCommand(W, "PasteTargetItem", QStringLiteral("Set paste target"),
                                     [this] { PasteTargetItemClick(); });
    if (!W.TreeMenus())
        return;
    W.TreeMenus()->TreePopup()->addAction(a);
    std::function<void()> before = W.TreeMenus()->BeforePopup;
    W.TreeMenus()->BeforePopup = [this, a, before] {
        if (before)
            before();
        TCustomQozData *item = W.HelpBubbles().LastSelectedItem();
        TQozData *data = item ? item->AsData() : nullptr;
        a->setVisible(data != nullptr);
        a->setEnabled(data && data->CheckCanChange());
    };
}

void TItemCommands::PasteTargetItemClick()
{
    TCustomQozData *item = W.HelpBubbles().LastSelectedItem();
    TQozData *data = item ? item->AsData() : nullptr;
    if (!data)
        return;
    std::unique_ptr<TExecTargetDlg> dlg = WindowFactory().Create<TExecTargetDlg>();
    if (!dlg)
        return;
    dlg->setParent(&W, dlg->windowFlags());
    dlg->SetExecTarget(data->ExecPasteTarget());
    dlg->SetExecTargetParams(data->ExecPasteParams());
    if (RunModal(*dlg) != mrOk || !data->CheckCanChange())
        return;
    data->SetExecPasteTarget(dlg->ExecTarget());
    data->SetExecPasteParams(dlg->ExecTargetParams());
    data->SaveAllSQL(false);
    W.DoLog(QStringLiteral("Paste target of %1: %2 (%3)")
              .arg(data->NonEmptyDescription())
              .arg(dlg->ExecTarget())
              .arg(dlg->ExecTargetParams()),
          3);
}

} // namespace bvx
