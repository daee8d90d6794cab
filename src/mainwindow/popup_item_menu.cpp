// The context menu of a pop-up entry: a right click on an entry of the caret
// or tray pop-up or of a folder toolbar opens it for the entry's item.
#include "mainwindow/main_window.h"

#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "ui/language.h"

#include <QAction>
#include <QMenu>

namespace bvx
{

void TqozMWnd4::CreateDataPopup()
{
    if (fDataPopup)
        return;
    fDataPopup = std::make_unique<QMenu>();
    fDataPopup->setObjectName(QStringLiteral("DataPopup"));
    const auto add = [this](const char *Name, const QString &Caption, void (TqozMWnd4::*Click)()) {
        QAction *a = fDataPopup->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, Click);
        return a;
    };
    EditDataMenu = add("EditDataMenu", tr("Edit"), &TqozMWnd4::EditDataMenuClick);
    fDataPopup->addSeparator();
    CopyDataMenu = add("CopyDataMenu", AppTextOr(2871, "Copy to clipboard"), &TqozMWnd4::CopyDataMenuClick);
    CopyDataNoFormatMenu = add("CopyDataNoFormatMenu", AppTextOr(2872, "Copy to clipboard without formatting"),
                               &TqozMWnd4::CopyDataNoFormatMenuClick);
    DataPasteMenu = add("DataPasteMenu", tr("Paste"), &TqozMWnd4::DataPasteMenuClick);
    fDataPopup->addSeparator();
    ShowPreviewItem = add("ShowPreviewItem", tr("Show preview"), &TqozMWnd4::ShowPreviewItemClick);
    ShowPreviewItem->setCheckable(true);
}

void TqozMWnd4::PopupItemRightClick(TExPopupMenu *Sender, TExCustomMenuItem *Item, int X, int Y, int Shift,
                                    TCustomQozData *Data)
{
    Q_UNUSED(Shift);
    LastPopupPhrase = Data;
    if (Data)
        fExpansion->SetIgnoredPhrase(Data);
    // The entry the menu's actions apply to: none for a toolbar, the tray
    // pop-up's root or the open level itself.
    auto *entry = Item && !Item->IsSplitter() ? static_cast<TExMenuItem *>(Item) : nullptr;
    const bool ownLevel = Sender && entry == Sender->CurrentMenu();
    LastContextItem = (Sender && Sender->ToolbarMode) || ownLevel ||
                              (Sender == fTrayPopup.get() && entry == &fTrayPopup->Items())
                          ? nullptr
                          : entry;
    LastToolPopup = Sender;
    CreateDataPopup();
    auto *phrase = dynamic_cast<TQozPhrase *>(Data);
    const bool content = Data && !Data->IsFolder();
    EditDataMenu->setVisible(Data != nullptr && !Data->IsFileNode());
    CopyDataMenu->setVisible(content);
    DataPasteMenu->setVisible(content);
    CopyDataNoFormatMenu->setVisible(phrase && phrase->IsRichPhrase());
    ShowPreviewItem->setVisible(Sender && !ownLevel);
    ShowPreviewItem->setChecked(Sender && Sender->ItemHints);
    // Only an entry with something to do opens the menu.
    bool any = false;
    for (QAction *a : fDataPopup->actions())
        any = any || (a->isVisible() && !a->isSeparator());
    if (!any)
        return;
    if (Sender)
        Sender->CancelDelayedActions();
    DoLog(QStringLiteral("Entry menu: ") + (Data ? Data->Description() : QString()), 3);
    fDataPopup->popup(QPoint(X, Y));
}

void TqozMWnd4::EditDataMenuClick()
{
    TCustomQozData *item = LastPopupPhrase;
    ClosePopups();
    EditPopupData(item);
}

void TqozMWnd4::CopyDataMenuClick()
{
    CopyDataToClipboard(LastPopupPhrase, true);
}

void TqozMWnd4::CopyDataNoFormatMenuClick()
{
    CopyDataToClipboard(LastPopupPhrase, false);
}

void TqozMWnd4::DataPasteMenuClick()
{
    // As a click on the entry: the pop-up closes for the choice and the
    // phrase goes to the window typed in before it.
    TCustomQozData *item = LastPopupPhrase;
    // A toolbar may have closed since: only the two pop-ups live on.
    TExPopupMenu *menu =
        LastToolPopup == fCursorPopup.get() || LastToolPopup == fTrayPopup.get() ? LastToolPopup : nullptr;
    if (!item)
        return;
    if (menu && menu->IsVisible())
        menu->HideMenu(hrClick);
    PopupItemClick(menu, item, nullptr);
}

void TqozMWnd4::ShowPreviewItemClick()
{
    const QString popup = QStringLiteral("Popup");
    const bool on = !fSettings.Bool(popup, QStringLiteral("PopupShowHint"));
    fSettings.SetValue(popup, QStringLiteral("PopupShowHint"), on);
    if (on)
        fSettings.SetValue(popup, QStringLiteral("PopupHintLength"), 256);
}

} // namespace bvx
