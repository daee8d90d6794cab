#pragma once
// The window row of the trigger list: fires when a window of an application
// with a given title becomes active. The application is picked from those
// with visible windows when the row is made, or typed; the title is picked
// from that application's windows or typed.

#include "expansion/trigger_section_frame.h"

#include <QStringList>

class QComboBox;

namespace bvx
{

class TTriggerAppSectionFrame : public TTriggerSectionFrame
{
    Q_OBJECT
public:
    TTriggerAppSectionFrame(QWidget *AOwner, TEventMonitor *Monitor);
    ~TTriggerAppSectionFrame() override;

    void FocusMainControl() override;
    void UpdateUI() override;
    void Clear() override;
    void InitTrigger() override;
    void UpdateTrigger() override;
    void SetEvent(const TTriggerEvent *AEvent) override;
    bool Empty() override;
    TTriggerEvent *Trigger() override { return fTrigger.get(); }
    void TranslateUI() override;

    void AppComboChange();
    void TitleEditEnter();
    // Entry numbers: 1 the first, 0 a separator, 2 the last, 100 + k an application.
    static constexpr int kAnyApp = 1, kSeparator = 0, kOtherApp = 2, kAppBase = 100;

    QComboBox *AppCombo = nullptr;
    QComboBox *TitleEdit = nullptr;
    QStringList Apps;

private:
    void FillApps();
    QString AppPath(int K) const;
    int SelectedNumber() const;

    std::unique_ptr<TAppWndEvent> fTrigger;
    bool SkipIndexChange = false;
};

} // namespace bvx
