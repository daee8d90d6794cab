// Values other processes of the user ask the running program for: its
// temporary folder, its version and the item being dragged. The answers go
// back on the asking connection only.
#include "mainwindow/frame/main_window.h"

#include "foundation/system_versions.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "platform/ipc/instance_channel.h"

#include <QCoreApplication>

namespace bvx
{

namespace
{
constexpr quint32 kAskTempFolder = 0x449, kAskVersion = 0x44A, kAskDraggedItem = 0x44F;
} // namespace

TRequestAnswer TqozMWnd4::PeerRequest(quint32 Msg)
{
    TRequestAnswer a;
    switch (Msg) {
    case kAskTempFolder:
        a.HasText = true;
        a.Data = 4;
        a.Text = fPaths.TempFolder;
        break;
    case kAskVersion:
        a.Result = ProgramVersionNumber();
        break;
    case kAskDraggedItem:
        if (fPhraseViews && fPhraseViews->Dragging && fPhraseViews->DragSelected) {
            a.HasText = true;
            a.Data = 7;
            a.Text = QStringLiteral("%1|-execid=\"%2\"")
                         .arg(QCoreApplication::applicationFilePath(), fPhraseViews->DragSelected->IDStr());
            a.Result = 1;
        }
        break;
    default:
        break;
    }
    return a;
}

} // namespace bvx
