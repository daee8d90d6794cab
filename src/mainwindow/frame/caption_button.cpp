#include "mainwindow/frame/caption_button.h"

#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "settings/settings.h"
#include "ui/language.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>

namespace bvx
{

namespace
{

int ScaledPx(const QWidget *W, int Px)
{
    const int dpi = W->logicalDpiX() > 0 ? W->logicalDpiX() : 96;
    return (Px * dpi + 48) / 96;
}

} // namespace

TCaptionButton::TCaptionButton(TqozMWnd4 &Window)
    : QObject(&Window), fWnd(Window), fDir(Window.PhraseViews()->DirLbl()),
      fPhrases(Window.PhraseViews()->PhrasesLbl())
{
    setObjectName(QStringLiteral("CaptionButton"));
    ListSubsFloatBtn = new QToolButton(fDir->parentWidget());
    ListSubsFloatBtn->setObjectName(QStringLiteral("ListSubsFloatBtn"));
    ListSubsFloatBtn->setAutoRaise(true);
    ListSubsFloatBtn->setArrowType(Qt::DownArrow);
    ListSubsFloatBtn->setFixedSize(ScaledPx(&Window, 16), ScaledPx(&Window, 16));
    ListSubsFloatBtn->setFocusPolicy(Qt::NoFocus);
    ListSubsFloatBtn->hide();
    FloatBtnTimer.setSingleShot(true);
    FloatBtnTimer.setInterval(1000);
    connect(&FloatBtnTimer, &QTimer::timeout, ListSubsFloatBtn, &QWidget::hide);

    LockPopup = new QMenu(&Window);
    LockPopup->setObjectName(QStringLiteral("LockPopup"));
    LockItem = LockPopup->addAction(QStringLiteral("Lock"));
    LockItem->setObjectName(QStringLiteral("LockItem"));
    LockItem->setCheckable(true);
    connect(LockItem, &QAction::triggered, this, [this] { LockItemClick(); });
    ResizeToFitItem = LockPopup->addAction(QStringLiteral("Resize to fit contents"));
    ResizeToFitItem->setObjectName(QStringLiteral("Resizetofitcontents1"));
    connect(ResizeToFitItem, &QAction::triggered, this, [this] { Resizetofitcontents1Click(); });
    LockPopup->addSeparator();
    ListSubfoldersItem = Window.NamedAction(QStringLiteral("ListSubfoldersToggleAct"));
    LockPopup->addAction(ListSubfoldersItem);
    HidePanelItem = LockPopup->addAction(QStringLiteral("Hide this panel"));
    HidePanelItem->setObjectName(QStringLiteral("HidePanelItem"));
    connect(HidePanelItem, &QAction::triggered, this, [this] { fWnd.TreeCommands().SetSplitViewMode(0); });
    SplitPanelItem = LockPopup->addAction(QStringLiteral("Split panel"));
    SplitPanelItem->setObjectName(QStringLiteral("SplitPanelItem"));
    connect(SplitPanelItem, &QAction::triggered, this, [this] { fWnd.TreeCommands().SetSplitViewMode(1); });
    connect(LockPopup, &QMenu::aboutToHide, this, [this] {
        SkipHideFloatBtn = false;
        FloatBtnTimer.start();
    });
    for (QWidget *w : {static_cast<QWidget *>(fDir), static_cast<QWidget *>(fPhrases),
                       static_cast<QWidget *>(ListSubsFloatBtn)})
        w->installEventFilter(this);
}

bool TCaptionButton::eventFilter(QObject *Watched, QEvent *E)
{
    const QEvent::Type t = E->type();
    if (Watched == ListSubsFloatBtn) {
        // Over the button it stays; leaving it starts the countdown.
        if (t == QEvent::Enter || t == QEvent::MouseMove) {
            FloatBtnTimer.stop();
        } else if (t == QEvent::Leave && !SkipHideFloatBtn) {
            FloatBtnTimer.start();
        } else if (t == QEvent::MouseButtonRelease) {
            const auto *m = static_cast<QMouseEvent *>(E);
            ListSubsFloatBtn->setDown(false);
            if (ListSubsFloatBtn->rect().contains(m->position().toPoint()))
                DirLblMouseUp(ListSubsFloatBtn, m->globalPosition().toPoint());
            return true;
        }
        return QObject::eventFilter(Watched, E);
    }
    auto *caption = qobject_cast<QLabel *>(Watched);
    if (caption && (caption == fDir || caption == fPhrases)) {
        if (t == QEvent::Enter) {
            PhrasesLblMouseEnter(caption);
        } else if (t == QEvent::MouseButtonRelease) {
            const auto *m = static_cast<QMouseEvent *>(E);
            if (m->button() == Qt::RightButton) {
                DirLblMouseUp(caption, m->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QObject::eventFilter(Watched, E);
}

void TCaptionButton::PhrasesLblMouseEnter(QLabel *Caption)
{
    if (fWnd.ActionStates().ListViewMode() || !Caption->isVisible())
        return;
    FloatBtnTimer.stop();
    // Right of the caption's text, centred on its height.
    const int text = Caption->fontMetrics().horizontalAdvance(Caption->text()) + Caption->contentsMargins().left() +
                     Caption->margin() + std::max(0, Caption->indent());
    const int left = Caption->x() + std::min(text, Caption->width()) + ScaledPx(Caption, 4);
    const int top = Caption->y() + (Caption->height() - ListSubsFloatBtn->height()) / 2;
    ListSubsFloatBtn->move(left, top);
    ListSubsFloatBtn->setProperty("CaptionTag", ObjectTag(Caption));
    ListSubsFloatBtn->setText(QString());
    ListSubsFloatBtn->show();
    ListSubsFloatBtn->raise();
    const QPoint centre = ListSubsFloatBtn->mapTo(&fWnd, ListSubsFloatBtn->rect().center());
    fWnd.DoLog(
        QStringLiteral("List button beside %1 at %2,%3").arg(Caption->objectName()).arg(centre.x()).arg(centre.y()), 0);
    FloatBtnTimer.start();
}

int TCaptionButton::CaptionPanel(QObject *Sender) const
{
    // One tree: its panel. Two trees: the phrase list or the folder tree; the
    // button acts for the caption it was put beside.
    if (fWnd.TreeCommands().SplitViewMode() != 1)
        return 1;
    if (Sender == fPhrases)
        return 3;
    if (Sender == ListSubsFloatBtn && ListSubsFloatBtn->property("CaptionTag").toInt() == ObjectTag(fPhrases))
        return 3;
    return 2;
}

int TCaptionButton::LockWidth(int Panel) const
{
    if (Panel < 1 || Panel > 3)
        return 0;
    return fWnd.Settings().Int(QStringLiteral("UI"), QStringLiteral("LockWidth%1").arg(Panel));
}

void TCaptionButton::DirLblMouseUp(QObject *Sender, const QPoint &Global)
{
    SplitterSelected = CaptionPanel(Sender);
    const bool locked = LockWidth(SplitterSelected) > 0;
    LockItem->setChecked(locked);
    ResizeToFitItem->setVisible(!locked);
    const bool phraseList = SplitterSelected == 3;
    ListSubfoldersItem->setVisible(phraseList);
    HidePanelItem->setVisible(phraseList);
    SplitPanelItem->setVisible(fWnd.TreeCommands().SplitViewMode() == 0);
    QStringList shown;
    for (QAction *a : LockPopup->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text().remove(u'&');
    fWnd.DoLog(QStringLiteral("Panel menu %1: %2").arg(SplitterSelected).arg(shown.join(QStringLiteral(", "))), 0);
    SkipHideFloatBtn = true;
    FloatBtnTimer.stop();
    LockPopup->popup(Global);
}

void TCaptionButton::LockItemClick()
{
    if (SplitterSelected < 1 || SplitterSelected > 3)
        return;
    int width = 0;
    if (LockWidth(SplitterSelected) == 0) {
        // Locking keeps the panel's width as it is now.
        TPhraseViews &v = *fWnd.PhraseViews();
        width = SplitterSelected == 3 ? v.PhrasesTree()->width() : v.DirTree()->width();
    }
    fWnd.Settings().SetValue(QStringLiteral("UI"), QStringLiteral("LockWidth%1").arg(SplitterSelected), width);
    fWnd.DoLog(QStringLiteral("Panel lock %1: %2").arg(SplitterSelected).arg(width), 0);
}

void TCaptionButton::Resizetofitcontents1Click()
{
    // As a double click on the splitter after the panel.
    if (SplitterSelected == 2)
        fWnd.PostToSelf(WM_FITPANELS, 2, 0);
    else if (SplitterSelected == 1 || SplitterSelected == 3)
        fWnd.PostToSelf(WM_FITPANELS, fWnd.PhraseViews()->OneTree() && fWnd.ActionStates().ListViewMode() ? 4 : 1, 0);
}

} // namespace bvx
