#include "mainwindow/ribbon/unbuilt_commands.h"

#include "mainwindow/ribbon/ribbon_layout.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <iterator>

namespace bvx
{

namespace
{

// What is not built, hidden: the network, FTP and snippet-folder files,
// import, export and print, working offline on a server database's copy,
// translation, and the sync users and options windows.
// Sorted, for the binary search.
constexpr const char *kUnbuilt[] = {
    "Export1",
    "Export3",
    "GhostAct",
    "ImpWizAct",
    "ImportDAAct",
    "ImportMenu",
    "NewFTPFileAct",
    "OfflineAct",
    "OfflineRibbonAct",
    "OpenFTPFileAct",
    "OpenTE5FileAct",
    "SyncOptsAct",
    "TextExpImportAct",
};

bool Less(const char *A, const char *B)
{
    return qstrcmp(A, B) < 0;
}

const bool kSorted = std::is_sorted(std::begin(kUnbuilt), std::end(kUnbuilt), Less);

bool HasShownCommand(const QList<QAction *> &Actions)
{
    for (QAction *a : Actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (auto *w = qobject_cast<QWidgetAction *>(a)) {
            auto *more = qobject_cast<QToolButton *>(w->defaultWidget());
            if (!more || !more->menu() || HasShownCommand(more->menu()->actions()))
                return true;
            continue;
        }
        return true;
    }
    return false;
}

} // namespace

bool IsUnbuiltCommand(const QString &Name)
{
    Q_ASSERT(kSorted);
    const QByteArray n = Name.toLatin1();
    return std::binary_search(std::begin(kUnbuilt), std::end(kUnbuilt), n.constData(), Less);
}

void KeepUnbuiltHidden(QAction *A)
{
    if (!A || A->property("bvxUnbuilt").toBool())
        return;
    if (!IsUnbuiltCommand(A->objectName()))
        return;
    A->setProperty("bvxUnbuilt", true);
    A->setVisible(false);
    QObject::connect(A, &QAction::visibleChanged, A, [A] {
        if (A->isVisible())
            A->setVisible(false);
    });
}

void HideEmptyRibbonGroups(TRibbon &Ribbon)
{
    for (TRibbonGroup *g : Ribbon.findChildren<TRibbonGroup *>()) {
        // The "More" buttons follow their menus.
        for (QAction *a : g->Bar()->actions())
            if (auto *w = qobject_cast<QWidgetAction *>(a))
                if (auto *more = qobject_cast<QToolButton *>(w->defaultWidget());
                    more && more->menu())
                    a->setVisible(HasShownCommand(more->menu()->actions()));
        // The macro group fills itself later. A group hidden here comes back
        // when one of its commands shows again (a backup to restore, say);
        // a group hidden for another reason is left to that reason.
        const bool shown = HasShownCommand(g->Bar()->actions());
        if (!g->isHidden() && !shown && g->objectName() != QLatin1String("MacrosBar")) {
            g->setProperty("bvxHiddenEmpty", true);
            g->hide();
        } else if (shown && g->isHidden() && g->property("bvxHiddenEmpty").toBool()) {
            g->setProperty("bvxHiddenEmpty", false);
            g->show();
        }
    }
}

} // namespace bvx
