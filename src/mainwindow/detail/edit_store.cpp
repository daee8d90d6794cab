#include "mainwindow/detail/edit_store.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace bvx
{

TEditStore::TEditStore(QObject *Parent, QList<QWidget *> Fields, std::function<QString()> Store,
                       int PauseMs)
    : QObject(Parent), fStore(std::move(Store))
{
    for (QWidget *w : Fields)
        fFields << QPointer<QWidget>(w);
    fPause.setSingleShot(true);
    fPause.setInterval(PauseMs);
    connect(&fPause, &QTimer::timeout, this, &TEditStore::StoreNow);
    connect(qApp, &QApplication::focusChanged, this, &TEditStore::FocusChanged);
    qApp->installEventFilter(this);
}

TEditStore::~TEditStore()
{
    Stop();
}

void TEditStore::Stop()
{
    if (fStopped)
        return;
    fStopped = true;
    fPause.stop();
    if (qApp) {
        qApp->removeEventFilter(this);
        disconnect(qApp, &QApplication::focusChanged, this, &TEditStore::FocusChanged);
    }
}

bool TEditStore::InFields(const QObject *O) const
{
    for (const QObject *o = O; o; o = o->parent())
        for (const QPointer<QWidget> &f : fFields)
            if (f && o == f.data())
                return true;
    return false;
}

void TEditStore::StoreNow()
{
    fPause.stop();
    if (fStopped || fStoring || !fStore)
        return;
    // While a dialog or menu of the editor is open its command is not done:
    // stored after it.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        fPause.start();
        return;
    }
    fStoring = true;
    struct TDone {
        bool &Flag;
        ~TDone() { Flag = false; }
    } done{fStoring};
    fStore();
}

void TEditStore::FocusChanged(QWidget *Old, QWidget *Now)
{
    // A field of the editor was left: what was typed in it is stored and
    // its triggers act at once. Moving inside one field's own parts (a
    // button of an edit) is not leaving it.
    if (fStopped || !Old || !InFields(Old))
        return;
    if (Now && (Now == Old || Old->isAncestorOf(Now) || Now->isAncestorOf(Old)))
        return;
    // A dialog or menu the field opened is not leaving it.
    if (Now && Now->window() != Old->window())
        return;
    // After the step that moved the keys: a field may be going away (a row
    // of the trigger list removed) while the focus leaves it.
    QMetaObject::invokeMethod(this, &TEditStore::StoreNow, Qt::QueuedConnection);
}

bool TEditStore::eventFilter(QObject *Watched, QEvent *E)
{
    switch (E->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Drop:
    case QEvent::InputMethod:
        // Typing, a click or a drop in the editor: stored after the pause.
        if (!fStopped && Watched->isWidgetType() && InFields(Watched))
            fPause.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, E);
}

QString EditorFieldPoints(const QList<QPair<QString, QWidget *>> &Fields)
{
    QStringList out;
    for (const auto &[name, w] : Fields)
        if (w && w->isVisible()) {
            const QPoint p = w->mapToGlobal(w->rect().center());
            out << QStringLiteral("%1 %2,%3").arg(name).arg(p.x()).arg(p.y());
        }
    return out.join(u' ');
}

} // namespace bvx
