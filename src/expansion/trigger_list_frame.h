#pragma once
// The trigger list of a property panel: one row per trigger of the item, an
// add button, and the load and save of the item's triggers in the registry.

#include "expansion/trigger_events.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

class TEventMonitor;
class TTriggerSectionFrame;

class TTriggersFrame : public QFrame
{
    Q_OBJECT
public:
    // Monitor: the registry (the program's when null).
    explicit TTriggersFrame(QWidget *AOwner = nullptr, TEventMonitor *Monitor = nullptr);
    ~TTriggersFrame() override;

    // Shows the triggers of AData in level LevelID (or copies of EventList
    // when AData is null); one empty autotext row when there are none.
    void Load(void *AData, const QString &SmartAutotext, const QList<TTriggerEvent *> *EventList, int LevelID,
              const TTriggerEvent *ADefs);
    // Replaces AData's triggers of the edited kinds in LevelID by the rows';
    // false when nothing changed.
    bool Save(void *AData, bool Active, bool &Registered, int LevelID);
    // Copies of the triggers of the non-empty rows.
    std::vector<std::unique_ptr<TTriggerEvent>> GetEvents();
    void Clear();
    bool Modified() const;

    void SetAutotextDefaults(const TTriggerEvent *Value);
    bool ShowAutopaste() const { return fShowAutopaste; }
    void SetShowAutopaste(bool Value);
    void SetShowDups(bool Value);
    void SetShowInherit(bool Value);
    void SetIsFolder(bool Value);
    void UpdateSmartAutotext(const QString &S);
    void ReplaceHotkeyValue(uint16_t curSearchKey, uint16_t AKey);
    void ReplaceAutotextWithValue(const QString &AText,
                                  const std::function<bool(const QString &, int, int &, int &)> &FindRangeProc);
    void TranslateUI();
    void UpdateUI();
    void UpdateAppStyle();
    int NeededHeight() const;

    // Adds a row of AType (Pos: selector position, -1 the first of that type)
    // after the last row (Index -1) or in place of row Index.
    TTriggerSectionFrame *AddSection(TEventType AType, int Pos, bool Replace, int Index);
    // The add button as the user presses it; the menu's choice is PopupChoice.
    void AddBtnClick();
    void PopupChoice(int Pos);
    int SectionCount() const { return int(Sections.size()); }
    TTriggerSectionFrame *Section(int I) const { return Sections[size_t(I)]; }
    int ReplaceSectionIndex = -1;

    QWidget *TopTriggerPanel = nullptr;
    QLabel *Label1 = nullptr;
    QToolButton *AddBtn = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *TriggerPanel = nullptr;
    QMenu *TriggerPopup = nullptr;

    // Rows were added, replaced or removed (not while loading).
    std::function<void(TTriggersFrame *Sender, int NewHeight)> OnTriggersChanged;
    // Something in a row changed.
    std::function<void(TTriggersFrame *Sender)> OnChange;

protected:
    void wheelEvent(QWheelEvent *E) override;
    void resizeEvent(QResizeEvent *E) override;

private:
    void DeleteSection(TTriggerSectionFrame *Row);
    void RemoveSection(int Index);
    void TypeChange(TTriggerSectionFrame *Row, int Pos);
    void ReplaceSection(int Index, int Pos, TEventType AType);
    void Changed();
    int IndexOf(const TTriggerSectionFrame *Row) const;

    TEventMonitor *fMonitor;
    QVBoxLayout *fRowsLayout = nullptr;
    std::vector<TTriggerSectionFrame *> Sections;
    const TTriggerEvent *fDefs = nullptr;
    std::unique_ptr<TTriggerEvent> fDefsCopy;
    void *fData = nullptr;
    QString fSmartAutotext;
    bool fModified = false, fLoading = false;
    bool fShowAutopaste = true, fShowInherit = false, fIsFolder = false, fShowDups = true;
};

} // namespace bvx
