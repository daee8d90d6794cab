#pragma once
// The main window's own dialogs: find and replace (find_replace_wiring.cpp),
// the first start (first_start.cpp) and the hand-over of the settings window
// (settings_handover.cpp).

#include <QObject>
#include <QString>

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;
class TFindRepForm;
class TSettingsForm;
struct TSettingsHost;

class TWindowDialogs : public QObject
{
public:
    explicit TWindowDialogs(TqozMWnd4 &Window);

    // The first start (first_start.cpp): the question at the first opening
    // of a new user's program window, the wizard it leads to and the notice
    // that offers the wizard again later.
    void CheckFirstStart();
    bool RaiseRunningFirstStart();
    void ShowFirstStartWizard();
    bool FirstStartRunning() const { return fFirstStartRunning; }
    // The settings window (frame/settings_handover.cpp): made on first
    // demand, shown modally by the Settings action, its result applied.
    void ProcSettingsWindowReady();
    int SettingsActExecute();
    TSettingsForm *SettingsForm() const { return fSettingsForm; }
    // The user who manages a shared configuration; empty: none.
    QString GlobalCfgUser;
    // Find and replace (find_replace_wiring.cpp): the window is made at its
    // first use and opens for Item (null: the current item) unless it shows.
    void ShowFindReplace(TCustomQozData *Item);
    void FindRepActExecute() { ShowFindReplace(nullptr); }
    TFindRepForm *FindRepForm() const { return fFindRepForm; }
    // A match of the window: its item selected, the match marked in the frame.
    void ProcSearchResult(TCustomQozData *R);
    // The marked match replaced, the item stored. False, with nothing
    // replaced, when the control holding the mark shows another item now
    // (the user went elsewhere).
    bool ProcReplaceSearchResult(const QString &AText, quint16 AKey);
    void CreateFindReplace();
    // The settings window at a page (SwitchToTab) with a help balloon.
    void OpenSettings(int BubbleHelp, int SwitchToTab);
    void OpenSettingsWindow();
    // The question of the first start waits for the end of the start.
    void OfferFirstStartLater();
    TSettingsHost MakeSettingsHost();
    void ApplyHotkeyRestriction();
    bool SettingsAllowed() const;
    QString HotkeyTakenBy(int Code, const QString &Setting) const;
    void SetSpecialFileActive(int Kind, bool On);
    void ShowSpecialFolder(int Kind);
    void ShowSettingsWindow(int BubbleHelp, int SwitchToTab);

private:
    TqozMWnd4 &W;
    TSettingsForm *fSettingsForm = nullptr; // a child of the window, made on first demand
    TFindRepForm *fFindRepForm = nullptr;   // child of the window, made at first use
    // The first-start question or the wizard is open (a nested modal loop).
    bool fFirstStartRunning = false;
};

} // namespace bvx
