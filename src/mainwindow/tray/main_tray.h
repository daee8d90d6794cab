#pragma once
// The tray area of the main window: the balloons of the tray icon (the
// program's notices, the first-start balloon and the notifications phrase
// macros ask for, each by name so that it can be replaced and closed) and the
// typing statistics. The window owns it and hands it what it needs of the
// program through the hooks below (tray_wiring.cpp); nothing here reaches the
// window itself.

#include "mainwindow/tray/typing_stats.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace bvx
{

class TCustomTrayIconEx;
class TSettings;

class TMainTray
{
public:
    // ------------------------------------------------------------ what the tray needs
    // The tray icon; null while there is none.
    std::function<TCustomTrayIconEx *()> Icon;
    // The window that was in front before the program's pop-up (0: none).
    std::function<quintptr()> WndBeforePopup;
    std::function<void(const QString &Text, int MsgType)> Log;
    // A notice of Kind is about to show: the expansion learns what a click on it does.
    std::function<void(int Kind)> NoticeShown;
    // The text of a macro notification run as a phrase is (its macros evaluated).
    std::function<QString(const QString &Text)> RunText;
    // What a click on the macro notification shown next runs.
    std::function<void(const QString &OnClick)> SetMacroClick;
    // The first-start balloon was shown: it is not shown again.
    std::function<void()> FirstStartShown;
    // The program's settings (the statistics switch).
    TSettings *Settings = nullptr;
    // The tray icon's hint as the program state makes it.
    std::function<QString()> TrayHintText;
    // The status line shows the savings: it is made again.
    std::function<void()> StatusChanged;
    // The expansion counts phrases and characters only while this is on.
    std::function<void(bool On)> ExpansionCountsStats;
    // The program window opens (false: the user may not open it).
    std::function<bool()> OpenMain;
    // The window the statistics window belongs to.
    std::function<QWidget *()> DialogParent;
    // The statistics window may change the global settings / reset the counters.
    std::function<bool()> CanConfigGlobal, CanResetStats;
    // The phrase files' execution counts in their databases are cleared.
    std::function<void()> DeleteDBStats;
    std::function<void(const QString &Topic)> Help;
    // A Yes/No question of the program's own (none: the window asks).
    std::function<std::function<bool(const QString &Question)>()> AskUser;

    // ------------------------------------------------------------ balloons
    // The program's notices, shown only when balloons are on unless forced;
    // none while the caret of the program in front is near the tray.
    void ShowBubble(const QString &Text, int Kind, bool Force);
    void ShowFirstStartBubble();
    void ShowMacroNotification(const QString &Params);
    void ShowMacroBalloon(const QString &Text, int Kind);
    void ShowNotification(const QString &Text, const QString &Title, int Timeout,
                          const QString &Name);
    // No name: the notice shown without one (ShowBubble's).
    void HideNotification(const QString &Name);
    void SetDoBubbles(bool Value) { fDoBubbles = Value; }
    int NotificationCounter() const { return fNotificationCounter; }
    // The kind of the notice shown last (what a click on it does).
    int BalloonKind() const { return fBalloonKind; }
    void SetBalloonKind(int Kind) { fBalloonKind = Kind; }
    bool IsCaretNearTray() const;

    // ------------------------------------------------------------ typing statistics
    // The counters, what they saved, their window (typing_stats_updates.cpp).
    TTypingStats &TypingStats() { return fStats; }
    void UpdateStats();
    void UpdateStatsChars(int CharCount);
    void UpdateStatsPhrases();
    void ResetStats();
    void SetDoStatistics(bool Value);
    bool DoStatistics() const;
    void StatsActExecute();

private:
    TTypingStats fStats;
    bool fDoBubbles = true;
    int fBalloonKind = 0, fNotificationCounter = 0;
};

} // namespace bvx
