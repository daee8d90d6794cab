// The pop-ups' object of the main window and the window's share of them:
// what the expansion's sink asks of the pop-ups goes here.
#include "mainwindow/popups/popup_commands.h"

#include "macroforms/richtext/rich_form.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_hotkey_notice.h"
#include "phrasedata/menu_items_toolbars.h"

#include <QMenu>

namespace bvx
{

TPopupCommands::TPopupCommands(TqozMWnd4 &Window) : W(Window) {}

TPopupCommands::~TPopupCommands() = default;

TRichForm *TPopupCommands::PreviewForm() const
{
    return fPreviewForm;
}

void TPopupCommands::NodeFreed(TCustomQozData *Data)
{
    if (LastPopupPhrase == Data)
        LastPopupPhrase = nullptr;
    fPopupDataList.removeAll(Data);
    if (fEditAfterCopy == Data)
        fEditAfterCopy = nullptr;
    if (DragLaterData == Data)
        DragLaterData = nullptr;
}

} // namespace bvx
