// Balloons of the tray icon: the program's notices, the first-start balloon
// and the notifications that phrase macros ask for, each by name so that it
// can be replaced and closed.
#include "mainwindow/tray/tray_balloons.h"
#include "mainwindow/tray/main_tray.h"

#include "macros/macro_syntax.h"
#include "ui/language.h"
#include "ui/tray_icon.h"
#include "ui/window_placement.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QScreen>
#include <QSystemTrayIcon>

#include <climits>

namespace bvx
{

TMacroNotification ParseMacroNotification(const QString &Params)
{
    static const QString keys[] = {QStringLiteral("-text "), QStringLiteral("-title "),
                                   QStringLiteral("-onclick ")};
    QString values[3];
    QString rest = Params;
    int p = int(rest.size()) + 1;
    while (PrevTopLevelPos(rest, p)) {
        for (int k = 0; k < 3; ++k) {
            const QString &key = keys[k];
            if (rest.mid(p - 1, key.size()).toLower() != key)
                continue;
            if (IsInsideMacroAt(rest, p, u"{#", u"}"))
                continue;
            values[k] = rest.mid(p - 1 + key.size());
            rest.truncate(p - 1);
            break;
        }
    }
    // The blank before the next keyword separates, it belongs to no value.
    const auto chopBlanks = [](QString S) {
        while (S.endsWith(u' '))
            S.chop(1);
        return S;
    };
    TMacroNotification n;
    n.Text = chopBlanks(values[0].isEmpty() ? rest : values[0]);
    n.Title = chopBlanks(values[1]);
    n.OnClick = chopBlanks(values[2]);
    return n;
}

QString MacroNotificationName(int Counter)
{
    return QStringLiteral("BrevantixMacroNotification") + QString::number(Counter);
}

bool TMainTray::IsCaretNearTray() const
{
    return bvx::IsCaretNearTray(WndBeforePopup());
}

void TMainTray::ShowBubble(const QString &Text, int Kind, bool Force)
{
    if ((!fDoBubbles && !Force) || !Icon() || Text.isEmpty())
        return;
    if (WndBeforePopup() && IsCaretNearTray()) {
        Log(QStringLiteral("Bubble ignored -> caret near rect"), 0);
        return;
    }
    fBalloonKind = Kind;
    ShowNotification(Text, QString(), 2000, QString());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainTray::ShowFirstStartBubble()
{
    FirstStartShown();
    QString text = AppLanguage().TranslateStr(2708);
    if (text.isEmpty())
        text = QCoreApplication::translate(
                   "bvx::TqozMWnd4",
                   "%1 runs in the notification area. Click its icon for your phrases.")
                   .arg(QApplication::applicationDisplayName());
    ShowBubble(text, 7, false);
}

void TMainTray::ShowMacroNotification(const QString &Params)
{
    const TMacroNotification n = ParseMacroNotification(Params);
    const QString text = RunText(n.Text);
    const QString title =
        RunText(n.Title.isEmpty() ? QApplication::applicationDisplayName() : n.Title);
    fBalloonKind = 4;
    SetMacroClick(n.OnClick);
    ShowNotification(text, title, 2000, MacroNotificationName(fNotificationCounter));
    fNotificationCounter = fNotificationCounter == INT_MAX ? 0 : fNotificationCounter + 1;
}

void TMainTray::ShowMacroBalloon(const QString &Text, int Kind)
{
    if (!fDoBubbles || !Icon())
        return;
    fBalloonKind = Kind;
    ShowNotification(Text, QApplication::applicationDisplayName(), 2000,
                     QStringLiteral("BrevantixMacroNotification"));
}

void TMainTray::ShowNotification(const QString &Text, const QString &Title, int Timeout,
                                 const QString &Name)
{
    TCustomTrayIconEx *tray = Icon();
    if (!tray || Text.isEmpty())
        return;
    NoticeShown(fBalloonKind);
    tray->SetBalloonTitle(Title.isEmpty() ? QApplication::applicationDisplayName() : Title);
    tray->SetBalloonHint(Text);
    tray->SetBalloonTimeout(Timeout);
    tray->ShowBalloonHint(Name);
    Log(QStringLiteral("Notification %1: %2").arg(Name, Text), 3);
}

void TMainTray::HideNotification(const QString &Name)
{
    // No name: the notice shown without one (ShowBubble's).
    if (TCustomTrayIconEx *tray = Icon())
        tray->HideBalloonHint(Name);
}

} // namespace bvx
