#include "mainwindow/popups/popup_hotkey_notice.h"

#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"
#include "ui/language.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <utility>

namespace bvx
{

namespace
{

constexpr TExShortcut kAlt = HotkeyAltBit, kCtrl = HotkeyCtrlBit, kSpace = 0x20;

// The default way to ask: the text, a hotkey field with the offered key, OK and Cancel.
TExShortcut AskInDialog(QWidget *Parent, const QString &Text, TExShortcut Offered)
{
    QDialog dlg(Parent);
    dlg.setObjectName(QStringLiteral("PopupHotkeyTakenDlg"));
    dlg.setWindowTitle(AppTextOr(4607, "Phrase menu hotkey"));
    auto *l = new QVBoxLayout(&dlg);
    auto *label = new QLabel(Text, &dlg);
    label->setWordWrap(true);
    l->addWidget(label);
    auto *edit = new TExHotkeyEdit(&dlg);
    edit->setObjectName(QStringLiteral("PopupHotkeyEdit"));
    edit->SetHotkey(Offered);
    l->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    l->addWidget(buttons);
    return RunModal(dlg) == QDialog::Accepted ? edit->Hotkey() : 0;
}

} // namespace

QString PopupHotkeyKeyText(TExShortcut Key)
{
    // Written as a user reads keys on the desktop: "Ctrl+Alt+Space".
    QString s;
    for (const auto &[bit, name] :
         {std::pair{HotkeyCtrlBit, "Ctrl+"}, std::pair{HotkeyAltBit, "Alt+"},
          std::pair{HotkeyShiftBit, "Shift+"}, std::pair{HotkeyWinBit, "Super+"}})
        if (Key & bit)
            s += QLatin1String(name);
    return s + HotkeyCodeToText(TExShortcut(Key & 0xFF));
}

QString PopupHotkeyText(TExShortcut Key)
{
    if (Key == 0)
        return {};
    return AppTextOr(4606, "%s opens the phrase menu")
        .replace(QLatin1String("%s"), PopupHotkeyKeyText(Key));
}

TExShortcut AlternativePopupHotkey(TExShortcut Taken)
{
    if (Taken == (kAlt | kSpace))
        return kCtrl | kAlt | kSpace;
    return TExShortcut(Taken | ((Taken & kCtrl) ? HotkeyShiftBit : kCtrl));
}

void TPopupHotkeyNotice::GrabRefused(TExShortcut Code)
{
    const TExShortcut key = fHooks.Key ? fHooks.Key() : 0;
    if (Code == 0 || Code != key)
        return;
    if (fHooks.Log)
        fHooks.Log(QStringLiteral("Pop-up hotkey taken by the desktop: ") +
                   PopupHotkeyKeyText(Code));
    if (fHooks.Told && fHooks.Told())
        return;
    // Told where the user looks for the key (the tray menu's entry), without
    // a window in the way of what the user does at that moment.
    fTaken = Code;
    if (fHooks.SetTold)
        fHooks.SetTold(Code);
}

QString TPopupHotkeyNotice::EntryText() const
{
    const TExShortcut key = fHooks.Key ? fHooks.Key() : 0;
    if (key != 0 && key == fTaken)
        return AppTextOr(4609, "%s is taken by another program: choose another key...")
            .replace(QLatin1String("%s"), PopupHotkeyKeyText(key));
    return PopupHotkeyText(key);
}

bool TPopupHotkeyNotice::OfferAnotherKey()
{
    const TExShortcut key = fHooks.Key ? fHooks.Key() : 0;
    if (key == 0 || key != fTaken || fAsking)
        return false;
    const QString text =
        AppTextOr(
            4608,
            "Another program of the desktop (often the window manager, for its window menu) "
            "already uses "
            "%s, so it does not open the phrase menu. Choose another key for the phrase menu:")
            .replace(QLatin1String("%s"), PopupHotkeyKeyText(key));
    fAsking = true;
    const TExShortcut offered = AlternativePopupHotkey(key);
    const TExShortcut chosen =
        fHooks.AskKey ? fHooks.AskKey(text, offered) : AskInDialog(fHooks.Parent, text, offered);
    fAsking = false;
    fTaken = 0;
    if (chosen == 0 || chosen == key)
        return true;
    if (fHooks.Log)
        fHooks.Log(QStringLiteral("Pop-up hotkey changed to ") + PopupHotkeyKeyText(chosen));
    if (fHooks.SetKey)
        fHooks.SetKey(chosen);
    return true;
}

void TPopupHotkeyNotice::InstallTrayEntry(QMenu *Menu, QAction *Entry,
                                          const std::function<void()> &Open)
{
    if (!Menu || !Entry)
        return;
    const auto update = [this, Entry] {
        const QString text = EntryText();
        Entry->setText(text);
        Entry->setVisible(!text.isEmpty());
    };
    update();
    // At the end of the program's first entries (before the first line).
    QAction *before = nullptr;
    for (QAction *a : Menu->actions())
        if (a->isSeparator()) {
            before = a;
            break;
        }
    Menu->insertAction(before, Entry);
    QObject::connect(Menu, &QMenu::aboutToShow, Entry, update);
    QObject::connect(Entry, &QAction::triggered, Entry, [this, Open] {
        // A taken key: the choice of another; else the phrase menu itself.
        if (!OfferAnotherKey() && Open)
            Open();
    });
}

} // namespace bvx
