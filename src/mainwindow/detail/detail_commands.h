#pragma once
// The commands of the detail area beside the trees: changes made in the
// detail frame that reach the other selected items (frame_changes.cpp), the
// ribbon's font bar (font_bar.cpp), the comment panel (comments_panel.cpp),
// the simple and expert mode (detail_modes.cpp), and the editor's options,
// zoom, hint, autotext defaults and the output target changed in the frame
// (detail_commands.cpp). The window owns it and attaches it to its actions.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QFont;
class QFontComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;
class TQozData;
class TQozPhrase;
class TPhraseFrame;
class TCommentsList;
class TCommentMemo;
class TAutotextEvent;
class TTriggerEvent;
class TTriggersFrame;

class TDetailCommands : public QObject
{
    Q_OBJECT
public:
    explicit TDetailCommands(TqozMWnd4 &Window);
    ~TDetailCommands() override;

    // Tags added or removed in the phrase frame reach the other selected
    // phrases after the multiple-edit confirmation (frame_changes.cpp).
    void CreateFrameChangeHandlers();
    void FrameAddTags(TCustomQozData *Data, const QStringList &Tags);
    void FrameDeleteTag(TCustomQozData *Data, const QString &Tag);
    QList<TQozPhrase *> OtherSelectedPhrases(TCustomQozData *FrameItem) const;
    bool ConfirmMultipleEdit();
    // An autotext option changed in the detail frame of ChangeData (the
    // shown item): the other selected items, or the contents of a selected
    // folder by the answers, get the same option and are saved. The
    // Sender's name says which option, its "checked" or "currentIndex"
    // property the value. CanReset false: refused, nothing changed.
    void FrameCheckBoxChange(QObject *Sender, TCustomQozData *ChangeData, bool &CanReset);
    void FrameComboBoxChange(QObject *Sender, TCustomQozData *ChangeData, bool &CanReset);
    void FrameCustomCharsChange(QObject *Sender, const QString &NewChars, bool &CanReset);
    // NewInterval below 0: the interval stays.
    void FrameTimingChange(QObject *Sender, int NewInterval, int NewType, bool &CanReset);
    // The focus entered or left a control of the detail frames.
    void FrameCtrlEnter(QObject *Sender);
    void FrameCtrlExit(QObject *Sender, QWidget *Now);
    // The common course of the option handlers: ItemChange for each target
    // item, TriggerChange for each of its autotexts; the changed items.
    QList<TQozData *> ApplyFrameChange(QObject *Sender, TCustomQozData *FrameItem, bool NeedChildren,
                                       bool StopOnContentsNo, const std::function<void(TQozData *)> &ItemChange,
                                       const std::function<void(TAutotextEvent *)> &TriggerChange,
                                       bool &CanReset, const bool *PresetContents = nullptr,
                                       const bool *PresetSubFolders = nullptr);
    // The detail frames' focus watch ends (first, with the window).
    void EndFrameFocusWatch();

    // The ribbon's font bar (font_bar.cpp): it shows the style at the
    // editor's caret and gives the editor's selection the chosen font, size
    // and colours while the editor is being edited.
    void CreateFontBar();
    void FrameStyleChange(const QFont &NewFont, const QColor &Color, const QColor &BackColor, int ScriptType);
    void FontBarItemChange();
    void FontSizeBarItemChange();
    void FontColorItemColorChanged(const QColor &Color);
    void FontHighlightColorItemColorChanged(const QColor &Color);
    QFontComboBox *FontBarItem = nullptr;
    QComboBox *FontSizeBarItem = nullptr;
    QToolButton *FontColorItem = nullptr, *FontHighlightColorItem = nullptr;
    bool SkipFontChange = false;
    QList<QColor> FCustomColors;
    // The colour chosen for the text (Highlight: its background); tests install their own.
    std::function<QColor(const QColor &Start, bool Highlight)> PickFontColor;
    // The ribbon group that holds the font bar (null until it is made).
    QWidget *FontBarGroup() const { return fFontBarGroup; }

    // The comment panel (comments_panel.cpp): the comments and versions of
    // the current database item, shown while "Comments" is on.
    void CreateCommentsPanel();
    void LoadCommentsFor(TCustomQozData *Item);
    void AddCommentActExecute();
    void HideCommentMemo();
    void SaveComBtnClick();
    // The comment search: the box's text filters the list 500 ms after the
    // last change (ComFilter); a search without results keeps no filter.
    void ComSearchDelayTimerTimer();
    // Escape while an older version of the shown item is loaded: the editor
    // goes back to the current version, whose entry is focused.
    void LeaveHistoryView();
    QWidget *ComPanel = nullptr;
    QLineEdit *ComFindEdit = nullptr;
    QTimer *ComSearchDelayTimer = nullptr;
    QString ComFilter;
    TCommentsList *CommentsList = nullptr;
    TCommentMemo *ComMemo = nullptr;
    QPushButton *AddComPaintBox = nullptr;
    // The comments list's menu: "Delete", "Previous version", "Next version"
    // (ComPopupPopup enables them for the focused entry).
    QMenu *ComPopup = nullptr;
    void ComPopupPopup();

    // Simple mode (General/SimpleMode): the detail frames and the new-phrase
    // window leave their details out; "Expert Mode" is checked when it is off
    // (detail_modes.cpp).
    bool SimpleMode() const;
    void SetSimpleMode(bool Value);
    void UpdateDetailsVisibility();
    // A changed mode, however it was set: check mark, details, frame, counts.
    void SimpleModeChanged();
    void CreateModeCommands();

    // The output target of the shown item was changed in its frame.
    bool GetCurrentPasteTargetChanged() const;
    // A node leaves the folder tree's selection: while the shown item's
    // output target is changed in its frame, the node's item takes that
    // target and its parameters and is saved.
    void ProcSetPasteTargetSelected(TCustomQozData *Node);
    // "Word wrap": the editor wraps at its width, or shows its horizontal bar.
    void WrapActExecute();
    void ApplyWordWrap(bool On);
    bool doWrap = true;
    // "Special characters": the editor shows blanks, tabs and paragraph ends.
    void CharsActExecute();
    void ApplyShowChars(bool On);
    bool doShowChars = false;
    // A trigger row's autotext options become its folder's defaults, when
    // the user says so in the defaults dialog (for the folder's items and,
    // chosen there, those of its subfolders too).
    void SetAutotextDefs(TTriggersFrame *Sender, TAutotextEvent *ATrigger, const TTriggerEvent *Event);
    // "Set hint": the hint of the current item in an input window, stored on OK.
    void SetHintActExecute();
    void EditDataHint(TCustomQozData *Data);
    // The editor's zoom: one step bigger, smaller, or back to none.
    void FontBiggerActExecute();
    void FontSmallerActExecute();
    void FontDefaultActExecute();
    void StepEditorZoom(int Step);

private:
    TqozMWnd4 &W;
    TPhraseFrame *FontBarTarget() const;
    void ShareCustomColors();
    void ApplyFontBarColor(const QColor &Color, bool Highlight);
    QWidget *fFontBarGroup = nullptr;
    QColor fFontColor, fHighlightColor;
    // The detail frames' focus watch; it ends first with the window.
    std::unique_ptr<QObject> fFrameFocusFilter;
};

} // namespace bvx
