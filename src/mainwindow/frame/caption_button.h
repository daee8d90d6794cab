#pragma once
// The small list button beside the captions over the trees and the panel
// menu it opens (also a right click on a caption): lock the panel's width,
// fit it to its content, list subfolders, hide the phrase list or split the
// folder tree again. Panels: 1 the one tree shown, 2 the folder tree, 3 the
// phrase list beside it; their locked widths are UI LockWidth1..3.

#include <QObject>
#include <QPoint>
#include <QTimer>

class QAction;
class QEvent;
class QLabel;
class QMenu;
class QToolButton;

namespace bvx
{

class TqozMWnd4;

class TCaptionButton : public QObject
{
public:
    // Made by the window once its views exist; the window owns it.
    explicit TCaptionButton(TqozMWnd4 &Window);

    // The pointer came onto a caption: the button shows right of its text.
    void PhrasesLblMouseEnter(QLabel *Caption);
    // A right click on a caption or a click on the button: the panel menu.
    void DirLblMouseUp(QObject *Sender, const QPoint &Global);
    void LockItemClick();
    void Resizetofitcontents1Click();
    // The panel a caption or the button stands for.
    int CaptionPanel(QObject *Sender) const;
    int LockWidth(int Panel) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    TqozMWnd4 &fWnd;
    QLabel *fDir, *fPhrases;
    QToolButton *ListSubsFloatBtn;
    QTimer FloatBtnTimer;
    bool SkipHideFloatBtn = false; // the panel menu is open
    int SplitterSelected = 0;
    QMenu *LockPopup;
    QAction *LockItem, *ResizeToFitItem, *ListSubfoldersItem, *HidePanelItem, *SplitPanelItem;
};

} // namespace bvx
