// The program window, short notices and the log.
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_status_bar.h"

#include "ui/tray_icon.h"

#include "foundation/logger.h"

#include "mainwindow/frame/window_layout.h"
#include "mainwindow/frame/window_place.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasefiles/main_file.h"

#include <QApplication>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

namespace bvx
{

namespace
{
// The panels' widths and where the handles between them stand on the
// screen, for the debug log: "Panels: 180|240|560 handles 183,400 426,400".
QString PanelsText(const QSplitter *S)
{
    QStringList widths, handles;
    for (int w : S->sizes())
        widths << QString::number(w);
    for (int i = 1; i < S->count(); ++i)
        if (const QSplitterHandle *h = S->handle(i); h && h->isVisible()) {
            const QPoint c = h->mapToGlobal(h->rect().center());
            handles << QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
        }
    return widths.join(u'|') + QStringLiteral(" handles ") + handles.join(u' ');
}
} // namespace

void TqozMWnd4::DoLog(const QString &S, int MsgType, bool AddTimeStamp)
{
    if (!bvx::Log.Active())
        return;
    bvx::Log.Add(S, AddTimeStamp, MsgType);
}

void TqozMWnd4::ShowProgramWindow()
{
    DoLog(QStringLiteral("Show program window"), 0);
    // A new user's first opening offers the first-start wizard (and nothing
    // else); later openings show the notice that offers it while it was not
    // finished.
    if (fFirstStartPending || (fCmd.doFirstStartHint && StatusBar().StatusBarHintMode() != 15))
        Dialogs().OfferFirstStartLater();
    // From the second opening on, a user whose update checks are off is
    // asked again after half a year.
    if (fProgramWindowShown && !fFirstStartPending && Updates().UpdateNagDue())
        QTimer::singleShot(0, this, [this] {
            if (Updates().UpdateNagDue())
                Updates().DoUpdateNag();
        });
    if (!fProgramWindowShown) {
        // The stored layout, kept on a monitor that is there.
        fProgramWindowShown = true;
        TWindowLayoutInput in = LayoutInputFrom(fSettings);
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            in.PrimaryWorkArea = primary->availableGeometry();
        for (const QScreen *s : QGuiApplication::screens())
            in.WorkAreas << s->availableGeometry();
        const TWindowLayout layout = ComputeWindowLayout(in);
        if (layout.StartMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            setGeometry(layout.Geometry);
        // From now on the place, size and panel widths the user leaves are kept.
        auto *place = new TWindowPlaceKeeper(this, [this] {
            if (fClosing || !fAppLoaded)
                return;
            SaveSettings();
            const QRect r = geometry();
            DoLog(QStringLiteral("Window place stored: %1,%2 %3x%4")
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height()) +
                      (fPhraseViews
                           ? QStringLiteral(" panels ") + PanelsText(fPhraseViews->Splitter())
                           : QString()),
                  0);
        });
        if (fPhraseViews)
            connect(fPhraseViews->Splitter(), &QSplitter::splitterMoved, place, [place] { place->Changed(); });
        // The panels take their widths once the window has its size.
        QTimer::singleShot(0, this, [this, layout] {
            TreeCommands().ApplyPanelWidths(layout.Panel1, layout.LeftPanel);
            if (fPhraseViews)
                QTimer::singleShot(0, this, [this] {
                    if (fPhraseViews)
                        DoLog(QStringLiteral("Panels: ") + PanelsText(fPhraseViews->Splitter()), 0);
                });
            FocusStartFile();
            // The start file's tree has the keys, unless a caller moved them
            // on meanwhile (an editor opened with the window).
            if (fPhraseViews) {
                const QWidget *f = focusWidget();
                if (!f || f == fPhraseViews->DirTree() || f == fPhraseViews->PhrasesTree())
                    fPhraseViews->FocusActiveTree();
            }
        });
    }
    // The keys go to the tree the user worked in last (before the window is
    // activated, so the activation does not hand them to its first control).
    if (fPhraseViews)
        fPhraseViews->FocusActiveTree();
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // Shared files waiting since their connection, or every shared file when
    // the settings ask for a synchronisation at opening.
    CloudSync().SyncAllFiles(
        !fSettings.Bool(QStringLiteral("Phrase File"), QStringLiteral("AutoSyncOpen")));
}

void TqozMWnd4::FocusStartFile()
{
    // Nothing chosen yet, or only a special file such as the last-used list
    // (where nothing can be added): the first phrase file of the user's own is
    // the one shown, so that "New phrase" acts at once.
    if (!fPhraseViews || !fPhraseFiles)
        return;
    // A file node is its own parent file.
    const TCustomQozData *shown = fPhraseViews->LastSelected;
    const TCustomQozFile *shownFile = shown ? shown->ParentFile() : nullptr;
    if (shownFile && shownFile->DataType() != dtExtendedFile)
        return;
    for (TCustomQozFile *f : fPhraseFiles->MainFile().Files())
        if (f && f->DataType() != dtExtendedFile) {
            fPhraseViews->SelectDataNode(f, true, true, true);
            return;
        }
}

} // namespace bvx
