#pragma once
// The modeless "Find and Replace" window of the main window: it collects the
// search and replacement texts (or hotkeys), the fields and the options, and
// drives the process's phrase search below one tree item, from match to
// match, replacing one match or all of them. The window shows each match
// through the main window (the item selected, the found text marked).

#include "ui/hotkey_edits.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

class TButtonEdit;
class TCustomQozData;

class TFindRepForm : public QDialog
{
    Q_OBJECT
public:
    // What the window asks of the main window (unset: nothing happens).
    struct TPorts {
        // A match: the item selected and the match marked in its frame.
        std::function<void(TCustomQozData *)> ProcSearchResult;
        // The shown match replaced, the item stored; false when its control
        // shows another item now and nothing was replaced.
        std::function<bool(const QString &, quint16)> ProcReplaceSearchResult;
        std::function<void()> SaveCurrentData, BeginUpdate, EndUpdate, UpdateCurrentData;
        // Items of the subtree that other users hold locked, by identity.
        std::function<void(TCustomQozData *, std::map<QString, bool> &)> GatherLockedSubTreeIDs;
        // The clipboard history's file (null: none).
        std::function<TCustomQozData *()> ClipboardHistory;
        // The multi-line size goes back to the window's settings.
        std::function<void(int Width, int Height)> StoreSize;
        std::function<void(const QString &, int)> Log;
        // A Yes/No question (true: Yes) and an information box.
        std::function<bool(const QString &Caption, const QString &Text)> Ask;
        std::function<void(const QString &Caption, const QString &Text)> Inform;
        std::function<void()> Help;
    };
    enum TUIMode { uiSingle, uiMultiple };

    explicit TFindRepForm(QWidget *Parent, TPorts Ports);
    ~TFindRepForm() override;

    // The item whose subtree is searched; set before each show.
    TCustomQozData *curData = nullptr;
    int MLWidth = 483, MLHeight = 277;
    bool FirstShow = false;
    TUIMode UIMode() const { return fUIMode; }

    TButtonEdit *FindEdit = nullptr, *RepEdit = nullptr;
    QToolButton *FindEditBtn = nullptr, *RepEditBtn = nullptr;
    TExHotkeyEdit *HotkeyFindEdit = nullptr, *HotkeyRepEdit = nullptr;
    QLabel *FindLbl = nullptr, *RepLbl = nullptr;
    QGroupBox *SearchGroup = nullptr, *OptGroup = nullptr;
    QCheckBox *DescCheck = nullptr, *AutoCheck = nullptr, *TextCheck = nullptr,
              *ShortCheck = nullptr;
    QCheckBox *CaseCheck = nullptr, *WordCheck = nullptr, *ExactCheck = nullptr,
              *RecurseCheck = nullptr, *RegExCheck = nullptr;
    QPushButton *FindBtn = nullptr, *RepBtn = nullptr, *RepAllBtn = nullptr, *CloseBtn = nullptr,
                *HelpBtn = nullptr, *FindPrevBtn = nullptr;
    QTimer Timer;
    QMenu *ClbPopup = nullptr, *RegExPopup = nullptr;

    void FindBtnClick();
    void FindPrevBtnClick();
    void RepBtnClick();
    void RepAllBtnClick();
    void CloseBtnClick() { close(); }
    // Shared by DescCheck, TextCheck and AutoCheck.
    void DescCheckClick(QCheckBox *Sender);
    void ShortCheckClick();
    void RegExCheckClick();
    void HotkeyFindEditChange() { UpdateButtons(); }
    void TimerTimer();
    // The field set passed to the search: {6} alone with Shortcuts, else
    // the union of the checked text fields.
    quint8 SearchTypes() const;
    bool CanSearch() const;
    bool CanReplace() const;
    // The search text of the field (plain or macro editor).
    QString FindText() const;
    QString RepText() const;
    // The button in a text field: the presets in RegEx mode, else the
    // clipboard rule; Pick chooses a menu's entry (unset: the user does).
    void FindEditBtnClick();
    void RepEditBtnClick();
    std::function<QAction *(QMenu *Menu, QPoint At)> PickMenuEntry;
    // The text the clipboard rule gives (empty: leave the field).
    QString ClipboardRuleText();
    // An item is freed: the window's own item closes the window and is
    // forgotten.
    void NodeFreed(TCustomQozData *Node);

protected:
    void showEvent(QShowEvent *E) override;
    void closeEvent(QCloseEvent *E) override;
    void resizeEvent(QResizeEvent *E) override;
    bool event(QEvent *E) override;

private:
    void FormShow();
    void CheckRules();
    void UpdateButtons();
    void SetUIMode(TUIMode Mode);
    void Relayout();
    void WatchMacroEditor(TButtonEdit *Edit);
    void FitSingleLine();
    bool StartNewSearch(bool AllowSQLPreload);
    bool SameSearch() const;
    void HandleMatch(bool Found);
    QAction *Pick(QMenu *Menu, QPoint At);
    TPorts fPorts;
    TUIMode fUIMode = uiSingle;
    QVBoxLayout *fLeft = nullptr;
    bool fInRules = false;
};

} // namespace bvx
