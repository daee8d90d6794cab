// The window's share of the pop-up hotkey notice: the configured key from the
// settings, the tray menu's entry, and the notice over the window.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/popups/popup_hotkey_notice.h"
#include "mainwindow/tray/main_tray.h"

#include <QAction>
#include <QMenu>

namespace bvx
{

void TPopupCommands::InstallPopupHotkeyNotice()
{
    if (fPopupHotkeyNotice)
        return;
    static const QString general = QStringLiteral("General"), dialogs = QStringLiteral("Dialogs");
    TPopupHotkeyNotice::THooks h;
    h.Key = [this] {
        return TExShortcut(W.Settings().Int(general, QStringLiteral("TrayPopupShortcut")));
    };
    h.SetKey = [this](TExShortcut Key) {
        W.Settings().SetValue(general, QStringLiteral("TrayPopupShortcut"), int(Key));
    };
    h.Told = [this, key = h.Key] {
        return W.Settings().Int(dialogs, QStringLiteral("PopupKeyTakenTold")) == int(key());
    };
    h.SetTold = [this](TExShortcut Key) {
        W.Settings().SetValue(dialogs, QStringLiteral("PopupKeyTakenTold"), int(Key));
    };
    h.Log = [this](const QString &S) { W.DoLog(S, 0); };
    h.Parent = &W;
    fPopupHotkeyNotice = std::make_unique<TPopupHotkeyNotice>(std::move(h));
    // The tray menu says which key opens the phrase menu, and opens it.
    QAction *entry = W.NamedAction(QStringLiteral("PopupHotkeyItem"));
    fPopupHotkeyNotice->InstallTrayEntry(W.Tray().TrayRightPopup(), entry,
                                         [this] { W.Tray().ShowTrayPopup(); });
}

} // namespace bvx
