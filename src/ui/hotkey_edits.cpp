#include "ui/hotkey_edits.h"

#include "ui/dialog_windows.h"
#include "ui/graphics_colours.h"
#include "ui/key_map.h"
#include "ui/theme_icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace bvx
{

namespace
{

constexpr int W_OFFSET = 2;
constexpr int H_OFFSET = 2;
constexpr int BTNWIDTH = 50;
constexpr int RESET_BTN_WIDTH = 21;

bool InRange(int Key, int Lo, int Hi)
{
    return Key >= Lo && Key <= Hi;
}

bool IsLetterOrDigit(int Key)
{
    return InRange(Key, 'A', 'Z') || InRange(Key, '0', '9');
}

// Shift, Ctrl and Alt of a Qt modifier set, plus the one of a pressed
// modifier key itself (X reports the state from before the press).
TShiftState ShiftOf(Qt::KeyboardModifiers Mods, uint16_t Key)
{
    TShiftState s = 0;
    if ((Mods & Qt::ShiftModifier) || Key == 16)
        s |= ssShift;
    if ((Mods & Qt::ControlModifier) || Key == 17)
        s |= ssCtrl;
    if ((Mods & Qt::AltModifier) || Key == 18)
        s |= ssAlt;
    return s;
}

bool WinOf(Qt::KeyboardModifiers Mods, uint16_t Key)
{
    return (Mods & Qt::MetaModifier) || Key == 91 || Key == 92;
}

} // namespace

bool IsValidHotkey(TExShortcut Code, TKeyViewMode Mode, bool RestrictHotkeys,
                   bool AllowSingleFunctionKeys)
{
    if (Code == 0)
        return true;
    uint8_t key;
    TShiftState shift;
    bool win;
    SplitHotkeyCode(Code, key, shift, win);
    if (!RestrictHotkeys)
        return key != 0 || shift != 0;
    if (Mode == kvmOneKey)
        return key != 0;
    if (Mode == kvmModifiers)
        return key == 0 && shift != 0;
    if (key == 0)
        return false;
    if (shift == 0) {
        if (!AllowSingleFunctionKeys)
            return false;
        return !(IsLetterOrDigit(key) || InRange(key, 186, 192) || InRange(key, 219, 222) ||
                 key == 226 || InRange(key, 1, 6) || key == 32 || key == 46 || key == 8 ||
                 key == 13);
    }
    const int mods = ((shift & ssShift) != 0) + ((shift & ssCtrl) != 0) + ((shift & ssAlt) != 0);
    if (!win && mods == 1)
        return !IsLetterOrDigit(key);
    return true;
}

const std::vector<uint16_t> &DefaultHotkeyKeys()
{
    static const std::vector<uint16_t> keys = [] {
        std::vector<uint16_t> k;
        auto range = [&k](int lo, int hi) {
            for (int i = lo; i <= hi; ++i)
                k.push_back(uint16_t(i));
        };
        range(186, 192);
        range(219, 222);
        range(65, 90);
        range(48, 57);
        k.push_back(20);
        range(96, 135);
        for (int v : {8,   9,  13, 27, 32, 33, 34,  35,  36,  37,  39,  38,  40, 45, 46, 93,
                      172, 17, 18, 16, 91, 92, 162, 163, 164, 165, 160, 161, 1,  4,  2})
            k.push_back(uint16_t(v));
        return k;
    }();
    return keys;
}

std::vector<int> ParseKeyList(const QString &Text)
{
    std::vector<int> out;
    for (const QString &piece : Text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(piece.trimmed().toInt());
    return out;
}

void TranslateKeyNameTable()
{
    THotkeyNames &n = HotkeyNames();
    QString *names[] = {&n.BkSp, &n.Tab,   &n.Esc,  &n.Enter, &n.Space, &n.PgUp, &n.PgDn,
                        &n.End,  &n.Home,  &n.Left, &n.Up,    &n.Right, &n.Down, &n.Ins,
                        &n.Del,  &n.Shift, &n.Ctrl, &n.Alt,   &n.Win};
    auto set = [](QString *name, int id) {
        const QString text = AppLanguage().TranslateStr(id);
        if (!text.isEmpty())
            *name = text;
    };
    for (int i = 0; i < int(std::size(names)); ++i)
        set(names[i], 1550 + i);
    set(&n.Apps, 1853);
    set(&n.None, 1569);
    set(&n.LeftMouse, 2620);
    set(&n.MiddleMouse, 2621);
    set(&n.RightMouse, 2622);
    n.Warning = AppLanguage().TranslateStr(829);
    n.WarningTitle = AppLanguage().TranslateStr(837);
}

// ---- TKeyComboBox ----------------------------------------------------------

TKeyComboBox::TKeyComboBox(QWidget *Parent) : QComboBox(Parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool TKeyComboBox::event(QEvent *E)
{
    // Tab reaches the key handler instead of moving the focus.
    if (fWantTab && E->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(E);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QComboBox::event(E);
}

void TKeyComboBox::keyPressEvent(QKeyEvent *E)
{
    const uint16_t vk = VirtualKeyOf(E->key(), E->modifiers());
    if (OnKeyDownVk)
        OnKeyDownVk(vk, ShiftOf(E->modifiers(), vk), WinOf(E->modifiers(), vk));
    // No key goes on to the list: it would type into it or move its rows.
    E->accept();
}

void TKeyComboBox::keyReleaseEvent(QKeyEvent *E)
{
    if (OnKeyUpVk)
        OnKeyUpVk(VirtualKeyOf(E->key(), E->modifiers()));
    E->accept();
}

void TKeyComboBox::inputMethodEvent(QInputMethodEvent *E)
{
    E->accept();
}

void TKeyComboBox::focusOutEvent(QFocusEvent *E)
{
    QComboBox::focusOutEvent(E);
    if (E->reason() != Qt::PopupFocusReason && OnExit)
        OnExit();
}

void TKeyComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (OnCloseUp)
        OnCloseUp();
}

// ---- TVisualHotkeyEdit -----------------------------------------------------

TVisualHotkeyEdit::TVisualHotkeyEdit(QWidget *Parent) : QWidget(Parent)
{
    auto *row = new QHBoxLayout(this);
    const int w = ScaleFor96(W_OFFSET, this), h = ScaleFor96(H_OFFSET, this);
    row->setContentsMargins(w, h, w, h);
    row->setSpacing(w);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(ScaleFor96(BTNWIDTH - W_OFFSET, this));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this] {
            KeyCombo->setFocus(Qt::OtherFocusReason);
            ReadSelection();
            BuildKeyList();
        });
        ModButtons[i] = b;
        row->addWidget(b);
    }
    KeyCombo = new TKeyComboBox(this);
    KeyCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KeyCombo->setMinimumContentsLength(6);
    KeyCombo->OnKeyDownVk = [this](uint16_t k, TShiftState s, bool win) {
        return KeyDown(k, s, win);
    };
    KeyCombo->OnKeyUpVk = [this](uint16_t k) { return KeyUp(k); };
    KeyCombo->OnCloseUp = [this] { ReadSelection(); };
    KeyCombo->OnExit = [this] {
        if (fHotkey == 0)
            Reset();
    };
    connect(KeyCombo, qOverload<int>(&QComboBox::activated), this, [this] { ReadSelection(); });
    row->addWidget(KeyCombo, 1);
    const int side = ScaleFor96(RESET_BTN_WIDTH, this);
    for (QToolButton **b : {&ResetBtn, &WarnBtn}) {
        *b = new QToolButton(this);
        (*b)->setAutoRaise(true);
        (*b)->setFocusPolicy(Qt::NoFocus);
        (*b)->setFixedSize(side, side);
        (*b)->hide();
        row->addWidget(*b);
    }
    ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
    WarnBtn->setObjectName(QStringLiteral("WarnBtn"));
    connect(ResetBtn, &QToolButton::clicked, this, [this] { Reset(); });
    connect(WarnBtn, &QToolButton::clicked, this, [this] { ShowWarning(); });
    setFocusProxy(KeyCombo);
    UpdateLook();
    BuildKeyList();
    Translate();
}

TVisualHotkeyEdit::~TVisualHotkeyEdit()
{
    // The list outlives this part of the panel: its last focus loss and
    // close-up find no handler.
    KeyCombo->OnExit = nullptr;
    KeyCombo->OnCloseUp = nullptr;
}

void TVisualHotkeyEdit::UpdateLook()
{
    // Dark when the panel colour asks for white text.
    fDarkTheme = ContrastTextColor(FromQColor(palette().color(QPalette::Window))) == 0xFFFFFF;
    ResetBtn->setIcon(ThemeIcon("edit-clear", QStyle::SP_DialogResetButton, this));
    WarnBtn->setIcon(ThemeIcon("dialog-warning", QStyle::SP_MessageBoxWarning, this));
}

void TVisualHotkeyEdit::changeEvent(QEvent *E)
{
    if (E->type() == QEvent::PaletteChange || E->type() == QEvent::StyleChange)
        UpdateLook();
    QWidget::changeEvent(E);
}

bool TVisualHotkeyEdit::Judge(TExShortcut Code) const
{
    return !IsValidHotkey(Code, fKeyViewMode, fRestrictHotkeys, fAllowSingleFunctionKeys);
}

void TVisualHotkeyEdit::SetHotkey(TExShortcut Value)
{
    fHotkey = Value;
    fIsBadHotkey = Judge(Value);
    ShowHotkey();
    DoChange(true);
}

void TVisualHotkeyEdit::SetExcludeKeys(const QString &Value)
{
    fExcludeKeys = Value;
    ExcludeAr = ParseKeyList(Value);
    BuildKeyList();
}

void TVisualHotkeyEdit::SetIncludeKeys(const QString &Value)
{
    fIncludeKeys = Value;
    IncludeAr = ParseKeyList(Value);
    BuildKeyList();
}

void TVisualHotkeyEdit::SetRestrictHotkeys(bool Value)
{
    fRestrictHotkeys = Value;
    BuildKeyList();
}

void TVisualHotkeyEdit::SetAllowsingleFunctionKeys(bool Value)
{
    fAllowSingleFunctionKeys = Value;
    BuildKeyList();
}

void TVisualHotkeyEdit::SetKeyViewMode(TKeyViewMode Value)
{
    fKeyViewMode = Value;
    for (QToolButton *b : ModButtons) {
        b->setVisible(Value == kvmFull);
        if (Value != kvmFull)
            b->setChecked(false);
    }
    BuildKeyList();
}

void TVisualHotkeyEdit::SetShowMouse(bool Value)
{
    fShowMouse = Value;
    BuildKeyList();
}

void TVisualHotkeyEdit::SetShowNoneKey(bool Value)
{
    fShowNoneKey = Value;
    BuildKeyList();
}

void TVisualHotkeyEdit::SetShowResetButton(bool Value)
{
    fShowResetButton = Value;
    ResetBtn->setVisible(fShowResetButton && fHotkey != 0);
}

bool TVisualHotkeyEdit::IsSignleKey() const
{
    return (fHotkey & 0xFF) == 0 || (fHotkey & 0xFF00) == 0;
}

bool TVisualHotkeyEdit::IsSignleMouseKey() const
{
    return fHotkey == 1 || fHotkey == 2;
}

bool TVisualHotkeyEdit::Focused() const
{
    return hasFocus() || KeyCombo->hasFocus();
}

void TVisualHotkeyEdit::BuildKeyList()
{
    fBuilding = true;
    const QString current = KeyCombo->currentText();
    KeyCombo->clear();
    fKeyList.clear();
    KeyCombo->setEditable(fShowNoneKey);
    if (QLineEdit *le = KeyCombo->lineEdit()) {
        le->setReadOnly(true);
        le->setContextMenuPolicy(Qt::NoContextMenu);
    }
    auto addRow = [this](const QString &name, uint16_t key) {
        KeyCombo->addItem(name);
        fKeyList.push_back({name, key});
    };
    if (fShowNoneKey)
        addRow(HotkeyNames().None, 0);
    const std::vector<uint16_t> candidates =
        IncludeAr.empty() ? DefaultHotkeyKeys()
                          : std::vector<uint16_t>(IncludeAr.begin(), IncludeAr.end());
    const bool mouse = fShowMouse;
    for (uint16_t key : candidates) {
        if (std::find(ExcludeAr.begin(), ExcludeAr.end(), int(key)) != ExcludeAr.end())
            continue;
        const bool isMouse = key == 1 || key == 2 || key == 4;
        if (fKeyViewMode == kvmFull && (IsModifierKey(key) || (!mouse && isMouse)))
            continue;
        if (fKeyViewMode == kvmOneKey && (InRange(key, 16, 18) || (!mouse && isMouse)))
            continue;
        if (fKeyViewMode == kvmModifiers && !InRange(key, 16, 18))
            continue;
        const QString name = HotkeyCodeToText(TExShortcut(key & 0xFF));
        if (name.isEmpty() ||
            KeyCombo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
            continue;
        addRow(name, key);
    }
    const int match = KeyCombo->findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    KeyCombo->setCurrentIndex(match >= 0 ? match : (KeyCombo->count() > 0 ? 0 : -1));
    KeyCombo->setMaxVisibleItems(std::clamp(KeyCombo->count(), 1, 16));
    fBuilding = false;
}

void TVisualHotkeyEdit::Translate()
{
    const THotkeyNames &n = HotkeyNames();
    WarnBtn->setToolTip(QString(n.Warning).replace(QLatin1Char('\r'), QStringLiteral("<br/>")));
    const QString *captions[] = {&n.Shift, &n.Ctrl, &n.Alt, &n.Win};
    for (int i = 0; i < 4; ++i)
        ModButtons[i]->setText(*captions[i]);
    BuildKeyList();
    ShowHotkey();
}

TShiftState TVisualHotkeyEdit::ReadModifiers(bool &Win) const
{
    Win = false;
    if (fKeyViewMode == kvmFull) {
        Win = ModButtons[3]->isChecked();
        return (ModButtons[0]->isChecked() ? ssShift : 0) |
               (ModButtons[1]->isChecked() ? ssCtrl : 0) | (ModButtons[2]->isChecked() ? ssAlt : 0);
    }
    const int row = KeyCombo->currentIndex();
    if (row < 0 || row >= int(fKeyList.size()))
        return 0;
    const uint16_t key = fKeyList[row].Key;
    Win = key == 91 || key == 92;
    if (key == 16 || key == 160 || key == 161)
        return ssShift;
    if (key == 17 || key == 162 || key == 163)
        return ssCtrl;
    if (key == 18 || key == 164 || key == 165)
        return ssAlt;
    return 0;
}

uint16_t TVisualHotkeyEdit::SelectedKey() const
{
    int row = KeyCombo->currentIndex();
    if (row < 0)
        row = KeyCombo->findText(KeyCombo->currentText(),
                                 Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (row < 0 || row >= int(fKeyList.size()))
        return 0;
    const uint16_t key = fKeyList[row].Key;
    return fKeyViewMode != kvmOneKey && IsModifierKey(key) ? 0 : key;
}

void TVisualHotkeyEdit::ReadSelection()
{
    if (fBuilding)
        return;
    bool win = false;
    const TShiftState shift = fKeyViewMode == kvmOneKey ? 0 : ReadModifiers(win);
    if (fKeyViewMode == kvmOneKey)
        win = false;
    const TExShortcut code = MakeHotkeyCode(uint8_t(SelectedKey()), shift, win);
    fIsBadHotkey = Judge(code);
    if (code != fHotkey) {
        fHotkey = code;
        DoChange(true);
    }
}

bool TVisualHotkeyEdit::KeyDown(uint16_t Key, TShiftState Shift, bool Win)
{
    if ((Key == 8 || Key == 46) && Shift == 0 && !Win) {
        Reset();
        return true;
    }
    const bool modifier = IsModifierKey(Key);
    const uint16_t key = modifier ? 0 : Key;
    if (Shift == 0 && !Win)
        Shift = ReadModifiers(Win);
    TExShortcut code;
    if (fKeyViewMode == kvmFull)
        code = MakeHotkeyCode(uint8_t(key), Shift, Win);
    else
        code = modifier ? MakeHotkeyCode(0, Shift, Win) : TExShortcut(key & 0xFF);
    fIsBadHotkey = Judge(code);
    fHotkey = code;
    ShowHotkey();
    DoChange(false);
    return true;
}

bool TVisualHotkeyEdit::KeyUp(uint16_t Key)
{
    DoChange(true);
    if (OnKeyUp)
        OnKeyUp(Key);
    return Key == 93;
}

void TVisualHotkeyEdit::ShowHotkey()
{
    QString text;
    if (fKeyViewMode == kvmFull) {
        uint8_t key;
        TShiftState shift;
        bool win;
        SplitHotkeyCode(fHotkey, key, shift, win);
        ModButtons[0]->setChecked(shift & ssShift);
        ModButtons[1]->setChecked(shift & ssCtrl);
        ModButtons[2]->setChecked(shift & ssAlt);
        ModButtons[3]->setChecked(win);
        text = key ? HotkeyCodeToText(key) : (fHotkey == 0 ? HotkeyNames().None : QString());
    } else {
        text = HotkeyCodeToText(fHotkey);
    }
    if (KeyCombo->currentText() == text)
        return;
    fBuilding = true;
    const int row = KeyCombo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    KeyCombo->setCurrentIndex(row);
    if (row < 0 && KeyCombo->isEditable())
        KeyCombo->setEditText(text);
    fBuilding = false;
}

void TVisualHotkeyEdit::DoChange(bool UpdateWarning)
{
    ResetBtn->setVisible(fShowResetButton && fHotkey != 0);
    if (UpdateWarning)
        WarnBtn->setVisible(fHotkey != 0 && fIsBadHotkey);
    if (OnChange)
        OnChange();
}

void TVisualHotkeyEdit::Reset()
{
    fHotkey = 0;
    fIsBadHotkey = false;
    fBuilding = true;
    if (fShowNoneKey)
        KeyCombo->setEditText(HotkeyNames().None);
    if (KeyCombo->count() > 0)
        KeyCombo->setCurrentIndex(0);
    fBuilding = false;
    for (QToolButton *b : ModButtons)
        b->setChecked(false);
    DoChange(true);
}

void TVisualHotkeyEdit::ShowWarning()
{
    if (WarnBtn->toolTip().isEmpty())
        return;
    QString text = WarnBtn->toolTip();
    text.replace(QStringLiteral("<br/>"), QStringLiteral("\r"));
    ShowMessageBox(this, text, HotkeyNames().WarningTitle, MB_OK | MB_ICONINFORMATION);
}

// ---- TExHotkeyEdit ---------------------------------------------------------

TExHotkeyEdit::TExHotkeyEdit(QWidget *Parent) : QLineEdit(Parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TExHotkeyEdit::SetHotkey(TExShortcut Value)
{
    fHotkey = Value;
    setText(Value ? HotkeyCodeToText(Value) : QString());
    setCursorPosition(int(text().size()));
    if (OnHotkeyChange)
        OnHotkeyChange();
}

void TExHotkeyEdit::SetOneKeyMode(bool Value)
{
    fOneKeyMode = Value;
    if (Value && (fHotkey & 0xFF00))
        SetHotkey(fHotkey & 0xFF);
}

bool TExHotkeyEdit::event(QEvent *E)
{
    if (fWantTab && E->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(E)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent *>(E));
        return true;
    }
    return QLineEdit::event(E);
}

void TExHotkeyEdit::keyPressEvent(QKeyEvent *E)
{
    const Qt::KeyboardModifiers mods = E->modifiers();
    const uint16_t vk = VirtualKeyOf(E->key(), mods);
    const TShiftState shift = ShiftOf(mods, 0);
    const bool win = WinOf(mods, 0);
    if ((vk == 8 || vk == 46) && shift == 0 && !win) {
        SetHotkey(0);
    } else if (vk != 0) {
        if (fOneKeyMode)
            SetHotkey(vk & 0xFF);
        else
            SetHotkey(MakeHotkeyCode(uint8_t(IsModifierKey(vk) ? 0 : vk), ShiftOf(mods, vk),
                                     WinOf(mods, vk)));
    }
    // The text is the hotkey's: nothing typed or deleted reaches it.
    E->accept();
}

void TExHotkeyEdit::inputMethodEvent(QInputMethodEvent *E)
{
    E->accept();
}

void TExHotkeyEdit::mouseReleaseEvent(QMouseEvent *E)
{
    QLineEdit::mouseReleaseEvent(E);
    if (E->button() == Qt::LeftButton)
        selectAll();
}

void TranslateHotkeyEdits(QObject *Component)
{
    if (!Component)
        return;
    for (QObject *child : Component->children()) {
        if (auto *edit = qobject_cast<TVisualHotkeyEdit *>(child))
            edit->Translate();
        else if (child->isWidgetType())
            TranslateHotkeyEdits(child);
    }
}

} // namespace bvx
