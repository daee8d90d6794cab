#pragma once
// Hotkey entry controls: the visual editor (modifier buttons, a key list, a
// reset and a warning button), the plain one-line editor, and their
// acceptance rules. Every key press is hotkey input: no typed character ever
// reaches their text.

#include "foundation/hotkey_codes.h"
#include "ui/language.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QToolButton;

namespace bvx
{

enum TKeyViewMode { kvmFull, kvmOneKey, kvmModifiers };

struct TKeyItem {
    QString Name;
    uint16_t Key = 0;
};

// Whether a hotkey code passes the acceptance rules of a hotkey editor.
bool IsValidHotkey(TExShortcut Code, TKeyViewMode Mode, bool RestrictHotkeys,
                   bool AllowSingleFunctionKeys);

// The keys a key list offers when no include list is given, in list order.
const std::vector<uint16_t> &DefaultHotkeyKeys();

// Comma-separated decimal keys; empty pieces skipped, other non-numbers 0.
std::vector<int> ParseKeyList(const QString &Text);

// Fills the key-name table of the hotkey texts (and the bad-hotkey warning
// and its title) from the current language; names without a text keep theirs.
void TranslateKeyNameTable();

// A key list that can take the Tab key as input.
class TKeyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TKeyComboBox(QWidget *Parent = nullptr);
    bool WantTab() const { return fWantTab; }
    void SetWantTab(bool Value) { fWantTab = Value; }

    // Key handlers of the owner: the virtual key and the modifiers; a true
    // result consumes the key.
    std::function<bool(uint16_t Key, TShiftState Shift, bool Win)> OnKeyDownVk;
    std::function<bool(uint16_t Key)> OnKeyUpVk;
    std::function<void()> OnCloseUp;
    std::function<void()> OnExit;

protected:
    bool event(QEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    void keyReleaseEvent(QKeyEvent *E) override;
    void inputMethodEvent(QInputMethodEvent *E) override;
    void focusOutEvent(QFocusEvent *E) override;
    void hidePopup() override;

private:
    bool fWantTab = false;
};

class TVisualHotkeyEdit : public QWidget, public IHotkeyEditTranslation
{
    Q_OBJECT
public:
    explicit TVisualHotkeyEdit(QWidget *Parent = nullptr);
    ~TVisualHotkeyEdit() override;

    TExShortcut Hotkey() const { return fHotkey; }
    void SetHotkey(TExShortcut Value);
    QString ExcludeKeys() const { return fExcludeKeys; }
    void SetExcludeKeys(const QString &Value);
    QString IncludeKeys() const { return fIncludeKeys; }
    void SetIncludeKeys(const QString &Value);
    bool RestrictHotkeys() const { return fRestrictHotkeys; }
    void SetRestrictHotkeys(bool Value);
    bool AllowsingleFunctionKeys() const { return fAllowSingleFunctionKeys; }
    void SetAllowsingleFunctionKeys(bool Value);
    TKeyViewMode KeyViewMode() const { return fKeyViewMode; }
    void SetKeyViewMode(TKeyViewMode Value);
    bool ShowMouse() const { return fShowMouse; }
    void SetShowMouse(bool Value);
    bool WantTab() const { return KeyCombo->WantTab(); }
    void SetWantTab(bool Value) { KeyCombo->SetWantTab(Value); }
    bool ShowNoneKey() const { return fShowNoneKey; }
    void SetShowNoneKey(bool Value);
    bool ShowResetButton() const { return fShowResetButton; }
    void SetShowResetButton(bool Value);
    bool IsBadHotkey() const { return fIsBadHotkey; }
    bool IsSignleKey() const;
    bool IsSignleMouseKey() const;
    void SetHotkeyTag(int Tag) { fHotkeyTag = Tag; }
    QString HotkeyHint() const { return KeyCombo->toolTip(); }
    bool FDarkTheme() const { return fDarkTheme; }

    // IHotkeyEditTranslation
    int HotkeyTag() const override { return fHotkeyTag; }
    void SetHotkeyHint(const QString &Hint) override { KeyCombo->setToolTip(Hint); }
    // Warning hint and button captions from the key-name table, the key list
    // rebuilt and the hotkey shown again.
    void Translate() override;

    bool Focused() const;
    // Clears the hotkey ("None" comes back).
    void Reset();

    std::function<void()> OnChange;
    std::function<void(uint16_t Key)> OnKeyUp;

    // The parts, for the windows that lay them out and for tests.
    std::array<QToolButton *, 4> ModButtons{};
    TKeyComboBox *KeyCombo = nullptr;
    QToolButton *ResetBtn = nullptr;
    QToolButton *WarnBtn = nullptr;
    const std::vector<TKeyItem> &KeyList() const { return fKeyList; }

protected:
    void changeEvent(QEvent *E) override;

private:
    void BuildKeyList();
    bool KeyDown(uint16_t Key, TShiftState Shift, bool Win);
    bool KeyUp(uint16_t Key);
    void ReadSelection();
    TShiftState ReadModifiers(bool &Win) const;
    uint16_t SelectedKey() const;
    void ShowHotkey();
    void DoChange(bool UpdateWarning);
    void ShowWarning();
    void UpdateLook();
    bool Judge(TExShortcut Code) const;

    std::vector<TKeyItem> fKeyList;
    std::vector<int> ExcludeAr, IncludeAr;
    QString fExcludeKeys, fIncludeKeys;
    TExShortcut fHotkey = 0;
    bool fIsBadHotkey = false;
    bool fRestrictHotkeys = true;
    bool fAllowSingleFunctionKeys = false;
    TKeyViewMode fKeyViewMode = kvmFull;
    bool fShowMouse = true;
    bool fShowNoneKey = true;
    bool fShowResetButton = true;
    bool fDarkTheme = false;
    int fHotkeyTag = 0;
    bool fBuilding = false;
};

// One-line editor showing the key-name text of the hotkey pressed in it.
class TExHotkeyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TExHotkeyEdit(QWidget *Parent = nullptr);
    TExShortcut Hotkey() const { return fHotkey; }
    void SetHotkey(TExShortcut Value);
    bool OneKeyMode() const { return fOneKeyMode; }
    void SetOneKeyMode(bool Value);
    bool WantTab() const { return fWantTab; }
    void SetWantTab(bool Value) { fWantTab = Value; }

    // After every change of the hotkey.
    std::function<void()> OnHotkeyChange;

protected:
    bool event(QEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    void inputMethodEvent(QInputMethodEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;

private:
    TExShortcut fHotkey = 0;
    bool fOneKeyMode = false;
    bool fWantTab = false;
};

// Calls Translate on every visual hotkey editor below Component.
void TranslateHotkeyEdits(QObject *Component);

} // namespace bvx
