#pragma once
// Balloon windows with a tail pointing at a control or a screen rectangle: the
// help balloon (with an optional "do not show again" box bound to an optional-
// message flag), the step-by-step wizard balloon and the permanent balloon.

#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace bvx
{

enum TBalloonPosition {
    bpTopLeft = 0,
    bpLeftTop = 1,
    bpTopRight = 2,
    bpRightTop = 3,
    bpBottomLeft = 4,
    bpLeftBottom = 5,
    bpBottomRight = 6,
    bpRightBottom = 7,
    bpNone = 8,
};

// Outline of a balloon window: a rounded box with a tail at one corner.
class TFormshape
{
public:
    explicit TFormshape(QWidget *Form) : fForm(Form) {}
    TBalloonPosition BalloonPosition = bpBottomLeft;
    int BalloonIndent = 20; // tail distance from the side edge
    int TailHeight = 15;
    // The outline for a window of Size, and the inner box the contents use.
    QPainterPath Outline(const QSize &Size) const;
    QRect ContentRect(const QSize &Size) const;
    // Applies the outline as the window's mask.
    void Apply();

private:
    QWidget *fForm;
};

// Chosen placement of a balloon.
struct TBubblePlacement {
    TBalloonPosition Position = bpBottomLeft;
    QPoint TopLeft;
    qint64 Distance = 0;
};

// Where a balloon of Size goes on WorkArea to point at Target with its tail
// at X; Position alone is tried when FixedPos, else the four candidates.
TBubblePlacement ChooseBubblePlacement(const QRect &WorkArea, const QSize &Size,
                                       const QRect &Target, TBalloonPosition Position,
                                       bool FixedPos, int X, int Indent);

class TBubbleForm : public QWidget
{
    Q_OBJECT
public:
    explicit TBubbleForm(QWidget *Parent = nullptr);
    // Sizes the balloon to its text for the given area and re-applies the outline.
    virtual void UpdateUI(int MaxWidth, int MaxHeight);

    QLabel *MsgLbl = nullptr;
    TFormshape Formshape;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    QWidget *fBody = nullptr;
};

class TBubbleHelpDlg : public TBubbleForm
{
    Q_OBJECT
public:
    explicit TBubbleHelpDlg(QWidget *Parent = nullptr);
    QCheckBox *CheckBox = nullptr;
    bool fAutoHide = false;

protected:
    void mousePressEvent(QMouseEvent *) override;
};

class TBubbleWizForm : public TBubbleForm
{
    Q_OBJECT
public:
    explicit TBubbleWizForm(QWidget *Parent = nullptr);
    // Back shows above step 0; Next reads "finish" on the last step; a step
    // beyond MaxStep hides the balloon, any other calls OnStepChange.
    void SetStep(int Value);
    int Step() const { return fStep; }
    int MaxStep = 0;
    QCheckBox *CheckBox = nullptr;
    QPointer<QObject> fWizardCtrl;
    std::function<void(int Step)> fOnStepChange;
    QPushButton *NextBtn = nullptr;
    QPushButton *BackBtn = nullptr;

private:
    int fStep = 0;
};

class TPermanentBubbleDlg : public TBubbleForm
{
    Q_OBJECT
public:
    explicit TPermanentBubbleDlg(QWidget *Parent = nullptr);
    QPushButton *CloseBtn = nullptr;
    std::function<void(TPermanentBubbleDlg *)> fOnManualClose;
};

// The open help or wizard balloon, and the re-entry guard of opening and closing.
extern QPointer<TBubbleForm> CurrentBubble;
extern bool BubbleBusy;

// Screen rectangle of a control.
QRect GetControlScreenRect(const QWidget *Control);
// Places Form; OnResize(MaxWidth, MaxHeight) lets it size itself.
void PlaceBubble(QWidget *Form, TFormshape &Shape, const QRect &TargetRect,
                 TBalloonPosition Position, bool FixedPos, int X,
                 const std::function<void(int, int)> &OnResize);

void ShowHelpBubble(QWidget *Control, const QString &Text, bool ShowCheck, bool AutoHide,
                    int DlgIndex);
void ShowHelpBubbleAt(const QRect &Rect, const QString &Text, bool ShowCheck,
                      TBalloonPosition Position, bool FixedPos, int DlgIndex);
void ShowWizardBubble(QWidget *Control, QObject *WizardCtrl, const QString &Text, int Step,
                      int MaxStep, std::function<void(int)> OnStepChange);
void ShowWizardBubbleAt(const QRect &Rect, QObject *WizardCtrl, const QString &Text,
                        TBalloonPosition Position, bool FixedPos, int Step, int MaxStep,
                        std::function<void(int)> OnStepChange);
// A balloon the caller owns (and deletes).
TPermanentBubbleDlg *ShowPermanentBubble(const QRect &Rect, const QString &Text,
                                         std::function<void(TPermanentBubbleDlg *)> OnManualClose);
void UpdatePermanentBubble(TPermanentBubbleDlg *Dlg, const QRect &Rect, const QString &Text);
bool CloseBubble();

} // namespace bvx
