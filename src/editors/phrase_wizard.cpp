// The new-phrase wizard: a balloon at each control a new phrase is made
// with, the description first, then the content, the trigger list and the
// output target; Back and Next move between them.
#include "editors/phrase_frame.h"

#include "editors/paste_target_frame.h"
#include "foundation/logger.h"
#include "macroforms/richtext/html_view/web_browser_ex.h"
#include "phrasedata/services.h"
#include "ui/balloons.h"
#include "ui/language.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace bvx
{

namespace
{

constexpr int kLastWizardStep = 3;

QString WizardText(int Id, const char *English)
{
    const QString s = TranslateStr(Id);
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

// The control a step points at, or none when it is not on the screen.
QWidget *Shown(QWidget *W)
{
    return W && W->isVisible() ? W : nullptr;
}

} // namespace

void TPhraseFrame::ShowNewPhraseWizard()
{
    fWizardStep = -1;
    NewPhraseWizStep(0);
}

void TPhraseFrame::NewPhraseWizStep(int Step)
{
    // Called from the balloon's own button: the next balloon replaces it
    // once that click is over.
    QPointer<TPhraseFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, Step] {
            if (self)
                self->ShowWizardStep(Step);
        },
        Qt::QueuedConnection);
}

void TPhraseFrame::EndWizardBalloon()
{
    if (auto *wiz = qobject_cast<TBubbleWizForm *>(CurrentBubble.data());
        wiz && wiz->fWizardCtrl == this) {
        CloseBubble();
        Log.Add(QStringLiteral("New phrase wizard ended"), true, 0);
    }
}

void TPhraseFrame::ShowWizardStep(int Step)
{
    if (!Phrase() || !isVisible()) {
        EndWizardBalloon();
        return;
    }
    // A step without its control is passed over in the direction of travel.
    const int direction = Step < fWizardStep ? -1 : 1;
    QPointer<TPhraseFrame> self(this);
    const auto next = [self](int S) {
        if (self)
            self->NewPhraseWizStep(S);
    };
    bool ended = false;
    for (; !ended && Step >= 0 && Step <= kLastWizardStep; Step += direction) {
        QWidget *at = nullptr;
        QString text;
        bool point = false;
        switch (Step) {
        case 0:
            at = Shown(DescEdit);
            text = WizardText(
                2810, "Type a short description of the new phrase here. It names the phrase in "
                      "the list and in the menus.");
            break;
        case 1: {
            const int page = ViewControl->isVisible() ? ViewControl->currentIndex() : -1;
            if (page == 2)
                continue; // a picture has nothing to type
            at = page == 1   ? Shown(RichMemo)
                 : page == 3 ? Shown(HTMLMemo)
                 : page == 4 ? Shown(OleNotice)
                             : nullptr;
            if (!at)
                ended = true; // other pages end the wizard
            text = WizardText(
                2811, "Type the text of the phrase here: plain or formatted text, pictures and "
                      "macros that fill in dates, choices or fields.");
            point = true;
            break;
        }
        case 2:
            at = Shown(TriggersControl ? TriggersControl() : nullptr);
            text = WizardText(
                2812, "Give the phrase an abbreviation or a hotkey here: typing the abbreviation "
                      "or pressing the hotkey inserts the phrase.");
            break;
        default:
            at = Shown(TargetEdit) ? Shown(TargetEdit->Label1) : nullptr;
            text = WizardText(
                2813, "Choose here where the phrase is inserted: the window in front, or another "
                      "program or window.");
            break;
        }
        if (!at)
            continue;
        fWizardStep = Step;
        if (point) {
            // The balloon points a little into the control, below its first line.
            const QPoint p = at->mapToGlobal(QPoint(25, 20));
            ShowWizardBubbleAt(QRect(p, QSize(1, 1)), this, text, bpBottomLeft, false, Step,
                               kLastWizardStep, next);
        } else {
            ShowWizardBubble(at, this, text, Step, kLastWizardStep, next);
        }
        if (auto *bubble = qobject_cast<TBubbleWizForm *>(CurrentBubble.data())) {
            const QPoint nextAt = bubble->NextBtn->mapToGlobal(bubble->NextBtn->rect().center());
            const QPoint backAt = bubble->BackBtn->mapToGlobal(bubble->BackBtn->rect().center());
            Log.Add(QStringLiteral("New phrase wizard step %1 at %2, next at %3,%4, back at %5,%6")
                        .arg(Step)
                        .arg(at->objectName())
                        .arg(nextAt.x())
                        .arg(nextAt.y())
                        .arg(backAt.x())
                        .arg(backAt.y()),
                    true, 0);
        }
        return;
    }
    // Nothing further to point at: the balloon of the last step goes.
    EndWizardBalloon();
}

} // namespace bvx
