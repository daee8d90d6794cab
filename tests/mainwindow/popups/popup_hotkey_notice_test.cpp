// The key that opens the phrase menu is named where a user looks for it (the
// tray menu, the first-start wizard's last page), and a key the desktop
// already holds is told once, with another key offered and kept when chosen.
#include "mainwindow/dialogs/first_start_wizard.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/popups/popup_hotkey_notice.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/window_looks_fixture.h"
#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"

#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace bvx;
using test::WindowLooksOnScreen;

namespace
{

constexpr TExShortcut kAltSpace = HotkeyAltBit | 0x20;
constexpr TExShortcut kCtrlAltSpace = HotkeyCtrlBit | HotkeyAltBit | 0x20;

QAction *TrayEntry(QMenu *Tray)
{
    emit Tray->aboutToShow();
    for (QAction *a : Tray->actions())
        if (a->objectName() == QLatin1String("PopupHotkeyItem"))
            return a;
    return nullptr;
}

} // namespace

TEST(PopupHotkeyNotice, ATakenKeyIsToldOnceAndTheChosenKeyKept)
{
    EXPECT_EQ(PopupHotkeyText(kAltSpace), QStringLiteral("Alt+Space opens the phrase menu"));
    EXPECT_EQ(PopupHotkeyText(0), QString());
    TExShortcut key = kAltSpace, told = 0;
    QStringList asked;
    TExShortcut offered = 0, answer = kCtrlAltSpace;
    TPopupHotkeyNotice::THooks h;
    h.Key = [&] { return key; };
    h.SetKey = [&](TExShortcut K) { key = K; };
    h.Told = [&] { return told == key; };
    h.SetTold = [&](TExShortcut K) { told = K; };
    h.AskKey = [&](const QString &Text, TExShortcut Offer) {
        asked << Text;
        offered = Offer;
        return answer;
    };
    TPopupHotkeyNotice notice(h);
    // Another program's key: not the pop-up's, nothing to tell.
    notice.GrabRefused(HotkeyCtrlBit | 'K');
    EXPECT_FALSE(notice.OfferAnotherKey());
    EXPECT_EQ(notice.EntryText(), QStringLiteral("Alt+Space opens the phrase menu"));
    // The pop-up's key: the entry tells, and offers another; the chosen one is kept.
    notice.GrabRefused(kAltSpace);
    EXPECT_TRUE(asked.isEmpty()) << "no window in the way at the refusal";
    EXPECT_EQ(notice.EntryText(),
              QStringLiteral("Alt+Space is taken by another program: choose another key..."));
    EXPECT_TRUE(notice.OfferAnotherKey());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Alt+Space"))) << asked[0].toStdString();
    EXPECT_EQ(offered, kCtrlAltSpace);
    EXPECT_EQ(key, kCtrlAltSpace);
    EXPECT_EQ(notice.EntryText(), QStringLiteral("Ctrl+Alt+Space opens the phrase menu"));
    // Set back to the taken key: told once, not at every refusal.
    key = kAltSpace;
    notice.GrabRefused(kAltSpace);
    EXPECT_FALSE(notice.OfferAnotherKey());
    EXPECT_EQ(asked.size(), 1);
    // Another taken key is told about, and kept when the user keeps it.
    key = HotkeyCtrlBit | 0x20;
    answer = 0;
    notice.GrabRefused(key);
    EXPECT_TRUE(notice.OfferAnotherKey());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(offered, TExShortcut(HotkeyCtrlBit | HotkeyShiftBit | 0x20));
    EXPECT_EQ(key, TExShortcut(HotkeyCtrlBit | 0x20));
}

TEST_F(WindowLooksOnScreen, TheTrayMenuNamesThePopupKeyAndATakenKeyIsReplacedThroughItsDialog)
{
    QMenu *tray = fWnd->Tray().TrayRightPopup();
    ASSERT_NE(tray, nullptr);
    QAction *entry = TrayEntry(tray);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text(), QStringLiteral("Alt+Space opens the phrase menu"));
    // Among the first entries, after the program window's and before the first line.
    const int at = int(tray->actions().indexOf(entry));
    EXPECT_GE(at, 1);
    for (int i = 0; i < at; ++i)
        EXPECT_FALSE(tray->actions()[i]->isSeparator());

    // The desktop refuses the grab: the dialog offers Ctrl+Alt+Space, OK keeps it.
    TExShortcut offered = 0;
    int dialogs = 0;
    SetModalRunner([&](QDialog &D) {
        ++dialogs;
        if (auto *edit = D.findChild<TExHotkeyEdit *>(QStringLiteral("PopupHotkeyEdit")))
            offered = edit->Hotkey();
        return int(QDialog::Accepted);
    });
    ASSERT_NE(fWnd->PopupCommands().PopupHotkeyNotice(), nullptr);
    fWnd->PopupCommands().PopupHotkeyNotice()->GrabRefused(kAltSpace);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(TrayEntry(tray)->text(),
              QStringLiteral("Alt+Space is taken by another program: choose another key..."));
    TrayEntry(tray)->trigger();
    fWnd->PopupCommands().PopupHotkeyNotice()->GrabRefused(kAltSpace); // the old key again: no longer the pop-up's
    SetModalRunner({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(offered, kCtrlAltSpace);
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("General"), QStringLiteral("TrayPopupShortcut")),
              int(kCtrlAltSpace));
    EXPECT_EQ(TrayEntry(tray)->text(), QStringLiteral("Ctrl+Alt+Space opens the phrase menu"));
}

TEST(PopupHotkeyNotice, TheFirstStartWizardsLastPageNamesTheKey)
{
    TFirstStartHost host;
    host.PopupHotkeyText = [] { return PopupHotkeyText(kAltSpace); };
    TFirstStartWizDlg wizard(host);
    auto *finish = wizard.findChild<QLabel *>(QStringLiteral("FinishLbl"));
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(finish->text().contains(QStringLiteral("Alt+Space opens the phrase menu")))
        << finish->text().toStdString();
}
