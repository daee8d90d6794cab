#pragma once
// The search box: a borderless text editor (or, in hotkey mode, a hotkey
// editor) with painted buttons at its right end, a grey hint while empty and
// unfocused, a search history whose entries starting with the typed text are
// offered in a suggestion list, and immediate or delayed change reports.

#include "foundation/hotkey_codes.h"

#include <QIcon>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QListWidget;

namespace bvx
{

class TExHotkeyEdit;

enum TSearchButton { sbtnSearch, sbtnCancel, sbtnInfo };

// The history and suggestion list: a top-most tool window that never takes
// the focus.
class TDropDownForm : public QWidget
{
    Q_OBJECT
public:
    explicit TDropDownForm(QWidget *Owner = nullptr);

    QStringList &Items() { return fItems; }
    // Appends S unless it is shorter than two characters or already there
    // (case ignored).
    void Add(const QString &S);
    // The history entries longer than S that start with it (A-Z without case).
    void DoFilter(const QString &S);
    void DoKeyDown(int Key);
    int MAX_DROPHEIGHT() const;
    int SuggestionsCount() const;
    int ItemsHeight() const;
    QString SelectedItem() const;

    std::function<void()> OnInput;
    std::function<void()> OnSelect;

    QListWidget *List = nullptr;

private:
    int RowHeight() const;
    QStringList fItems;
};

class TSearchEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchEdit(QWidget *Parent = nullptr);
    ~TSearchEdit() override;

    QString Text() const;
    void SetText(const QString &Value);
    bool HotkeyMode() const { return fHotkeyMode; }
    void SetHotkeyMode(bool Value);
    TExShortcut Hotkey() const;
    void SetHotkey(TExShortcut Value);
    QString SearchHint() const { return fSearchHint; }
    void SetSearchHint(const QString &Value);
    QString ButtonHint, InfoButtonHint;
    int SearchDelay() const { return fSearchDelay; }
    void SetSearchDelay(int Value);
    bool DelaySearch = false;
    QStringList History() const;
    void SetHistory(const QStringList &Value);
    bool HasResults() const { return fHasResults; }
    void SetHasResults(bool Value);
    bool ShowDropDownButton() const { return fShowDropDownButton; }
    void SetShowDropDownButton(bool Value);
    bool ShowInfoButton() const { return fShowInfoButton; }
    void SetShowInfoButton(bool Value);
    bool EditorReadOnly() const;
    void SetEditorReadOnly(bool Value);
    bool IsSearching() const { return fIsSearching; }
    bool DropDownShowing() const;

    // Focuses the visible editor (the text editor with the caret at the end).
    void SetFocus();
    bool Focused() const;
    // Adds the text editor's text to the history.
    void AddHistory();
    void ClearSearch();

    std::function<void()> OnChange;
    // Button, mouse button, modifiers, position in the box; set Handled to
    // keep the box's own action.
    std::function<void(TSearchButton, Qt::MouseButton, Qt::KeyboardModifiers, QPoint,
                       bool &Handled)>
        OnSearchButtonMouseUp;
    std::function<void()> OnEnter, OnExit;
    // Keys of the text editor the suggestion list does not take; setting Key
    // to 0 keeps the box's own handling of it.
    std::function<void(int &Key, Qt::KeyboardModifiers)> OnKeyDown, OnKeyUp;

    // The timers' handlers, run when they elapse.
    void DropDownTimerTimer();
    void DelayTimerTimer();

    QLineEdit *Edit = nullptr;
    TExHotkeyEdit *HkEdit = nullptr;
    TDropDownForm *DropForm = nullptr;
    QTimer DropDownTimer;
    QTimer DelayTimer;

    // Hit rectangles of the painted buttons, in box coordinates.
    QRect SearchButtonRect() const;
    QRect InfoButtonRect() const;
    QRect DropDownButtonRect() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;
    void paintEvent(QPaintEvent *E) override;
    void resizeEvent(QResizeEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;

private:
    void EditChange(bool FromHotkey);
    void UpdateSearchState(bool FromHotkey);
    void ShowSuggestions();
    void HideDropDown();
    void Activate();
    void Refresh();
    void UpdateColors();
    void UpdateLayout();
    void SelectSuggestion();
    bool ListKey(QKeyEvent *E);
    int IconSize() const;
    int ImgWOffset() const;
    int ImgHOffset() const;

    QString fSearchHint;
    int fSearchDelay = 500;
    bool fHotkeyMode = false;
    bool fHasResults = true;
    bool fShowDropDownButton = false;
    bool fShowInfoButton = false;
    bool fIsSearching = false;
    bool SkipChange = false;
    bool SkipOnChange = false;
    bool RealFocused = false;
    QIcon ImgSearch, ImgReset, ImgDropDown, ImgInfo;
};

} // namespace bvx
