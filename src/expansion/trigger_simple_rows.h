#pragma once
// The rows of the trigger list that edit one value in one control: hotkey,
// time of day, clipboard pattern, and regular expressions over typed text or
// the clipboard.

#include "expansion/trigger_section_frame.h"

class QComboBox;
class QLineEdit;

namespace bvx
{

class TVisualHotkeyEdit;

class TTriggerHkSectionFrame : public TTriggerSectionFrame
{
    Q_OBJECT
public:
    TTriggerHkSectionFrame(QWidget *AOwner, TEventMonitor *Monitor);
    ~TTriggerHkSectionFrame() override;
    void FocusMainControl() override;
    void UpdateUI() override;
    void Clear() override;
    void InitTrigger() override;
    void UpdateTrigger() override;
    void SetEvent(const TTriggerEvent *AEvent) override;
    bool CanShowAutoPaste() const override { return false; }
    bool Empty() override;
    TTriggerEvent *Trigger() override { return fTrigger.get(); }
    void ReplaceHotkeyValue(uint16_t curSearchKey, uint16_t AKey);

    TVisualHotkeyEdit *ShortEdit = nullptr;

private:
    std::unique_ptr<THotkeyEvent> fTrigger;
};

class TTriggerTimeSectionFrame : public TTriggerSectionFrame
{
    Q_OBJECT
public:
    TTriggerTimeSectionFrame(QWidget *AOwner, TEventMonitor *Monitor);
    ~TTriggerTimeSectionFrame() override;
    void FocusMainControl() override;
    void UpdateUI() override;
    void Clear() override;
    void InitTrigger() override;
    void UpdateTrigger() override;
    void SetEvent(const TTriggerEvent *AEvent) override;
    bool Empty() override;
    TTriggerEvent *Trigger() override { return fTrigger.get(); }
    void UpdateAppStyle() override;
    // The edit's text as a day fraction in the locale's short time format; 0 when unreadable.
    double ReadTime() const;

    QLineEdit *MaskEdit = nullptr;

private:
    std::unique_ptr<TTimeEvent> fTrigger;
};

// Clipboard wildcard, typed regular expression and clipboard regular
// expression: one text in AValue.
class TTriggerTextSectionFrame : public TTriggerSectionFrame
{
    Q_OBJECT
public:
    TTriggerTextSectionFrame(QWidget *AOwner, TEventMonitor *Monitor, TEventType AType);
    ~TTriggerTextSectionFrame() override;
    void FocusMainControl() override;
    void UpdateUI() override;
    void Clear() override;
    void InitTrigger() override;
    void UpdateTrigger() override;
    void SetEvent(const TTriggerEvent *AEvent) override;
    bool Empty() override;
    TTriggerEvent *Trigger() override { return fTrigger.get(); }
    void TranslateUI() override;
    QString Text() const;
    void SetText(const QString &S);
    // Ready-made expression i (0..7) put into the text, caret at its end;
    // applied after the combo box's own selection handling.
    void EditSelect(int Index);
    // The ready-made expressions of the regular-expression rows.
    static const QString &RegExTemplate(int Index);

    QLineEdit *Edit = nullptr;    // the clipboard row
    QComboBox *RegExEdit = nullptr; // the regular-expression rows

private:
    TEventType fType;
    std::unique_ptr<TTriggerEvent> fTrigger;
};

class TTriggerClbSectionFrame : public TTriggerTextSectionFrame
{
    Q_OBJECT
public:
    TTriggerClbSectionFrame(QWidget *AOwner, TEventMonitor *Monitor)
        : TTriggerTextSectionFrame(AOwner, Monitor, etClbWildcard)
    {
    }
};

class TTriggerRegExSectionFrame : public TTriggerTextSectionFrame
{
    Q_OBJECT
public:
    TTriggerRegExSectionFrame(QWidget *AOwner, TEventMonitor *Monitor)
        : TTriggerTextSectionFrame(AOwner, Monitor, etRegExAutotext)
    {
    }
};

class TTriggerRegExClbSectionFrame : public TTriggerTextSectionFrame
{
    Q_OBJECT
public:
    TTriggerRegExClbSectionFrame(QWidget *AOwner, TEventMonitor *Monitor)
        : TTriggerTextSectionFrame(AOwner, Monitor, etClbRegEx)
    {
    }
};

} // namespace bvx
