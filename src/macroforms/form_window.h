#pragma once
// The fill-in form: the window that asks for the values of a phrase's form
// fields while the phrase expands. It frames the field area (the fields, their
// values and behaviour live in TFormScrollBox) with the button row, the
// previews, stay-on-top and size handling.

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTextEdit;
class QToolButton;
class QWidget;

namespace bvx
{

class TCustomQozData;
class TCustomQozFolder;
class TFormScrollBox;

// The process-wide state of the forms, kept between runs. The first five go
// to and come from the "Dialogs" settings.
extern bool FormOnTop;
extern bool FormShowPreview;
extern int FormPreviewWidth;
extern int FormWidth;
extern bool FormWordWrap;
extern int FormWidthWithPreview;
extern bool MergeDuplicateFields;
extern int FormFixedHeight;
extern bool PreviewOverride;
extern bool PreviewOverrideShow;
extern bool PreviewOverrideHideButton;
extern bool ClipboardHistoryAvailable;

// Evaluates the macros of a form text (labels, items, defaults, values); the
// flag goes to the interpreter unchanged. Unset: texts stay as they are.
using TFormExpandTextProc = std::function<void(const QString &Text, QString &Result, bool Flag)>;
extern TFormExpandTextProc FormExpandTextProc;
// The clipboard history (its entries are the node's children), or null when
// the program keeps none. Edit fields get a clipboard button while it holds
// entries.
extern std::function<TCustomQozFolder *()> ClipboardHistoryHook;
// The phrase-use count of a chosen phrase list entry (kind 2).
extern std::function<void(TCustomQozData *Phrase, int Kind)> OnMacroPhraseEmbedded;

// The user typed or clicked somewhere: every open form closes its phrase hint.
void FormsUserInput();

// A node goes away: open forms and the repeat store forget it.
void FormNodeFreed(TCustomQozData *Node);

// Text through FormExpandTextProc, or unchanged without it.
QString ExpandFormText(const QString &Text, bool Flag);

// Layout metrics of the open form, scaled to the screen.
struct TFormMetrics {
    int FormMargin = 12;
    int FormGap = 6;
    int SeparatorHeight = 2;
    int MemoHeight = 120;
    int RowHeight = 20;
    int RadioItemHeight = 20;
    int ClipButtonWidth = 23;
    int ClipButtonHeight = 22;
    int MaxFormHeight = 600;
};
TFormMetrics &FormMetrics();

// Renders the phrase with the current values for the formatted preview.
using TParseFormsCallback = std::function<QString(int ValIndex)>;

// The window's own messages: a field changed (WParam = 1-based position, 0
// for all) and a visibility group changed.
constexpr unsigned kFormPreviewMessage = 1924;
constexpr unsigned kFormRelayoutMessage = 1925;

class TFormular : public QDialog
{
    Q_OBJECT
public:
    explicit TFormular(QWidget *Parent = nullptr);
    ~TFormular() override;

    void Clear(bool IgnoreSplitter);
    void AddControl(int ControlType, const QString &Params, const QString &AEmbedParams);
    int ProcShowForm();
    QString GetValueByPos(int APos);
    TCustomQozData *GetPhraseForPos(int APos);
    bool IsFormattedPhraseAtPos(int APos);
    int ControlTypeAtPos(int APos) const;
    TFormScrollBox *RootControl() const { return ScrollBox; }
    int FormControls() const;
    void RestoreRootParent();
    void DoUserInput();

    bool StayOnTop() const { return fStayOnTop; }
    void SetStayOnTop(bool Value);
    bool ShowSimplePreview() const { return fShowSimplePreview; }
    void SetShowSimplePreview(bool Value);
    bool ShowExtendedPreview() const { return fShowExtendedPreview; }
    void SetShowExtendedPreview(bool Value);
    bool IgnoreVisibility() const;
    void SetIgnoreVisibility(bool Value);
    QString EmbedParams() const { return fEmbedParams; }
    void SetEmbedParams(const QString &Value);

    // The window's message handle (the field area posts to it).
    intptr_t Handle() const { return fHandle; }

    TParseFormsCallback ParseFormsProc;
    bool NeedGenderSelection = false;
    QHash<QString, bool> VisGroups;
    int CustomHeight = -1;
    int InitHeight = 0;
    int InitWidth = 0;
    int PreviewIndexPending = 0;
    // The window was on the screen in this run.
    bool WasShown = false;

    // The parts a user meets.
    QWidget *BottomPanel = nullptr;
    QWidget *MainPanel = nullptr;
    QLabel *PreviewLbl = nullptr;
    QPlainTextEdit *PreviewMemo = nullptr;
    QToolButton *PreviewBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QCheckBox *OnTopCheck = nullptr;
    QCheckBox *SavePosCheck = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *PreviewPanel = nullptr;
    QTextEdit *PreviewMacroEditor = nullptr;
    QTimer PreviewTimer;
    // The hint of the phrase chosen in a phrase field, closed after 4 s or
    // on the user's next input.
    QPointer<QWidget> HintWndRich;
    QPoint LastHintPt;
    TCustomQozData *LastHintData = nullptr;
    QWidget *LastHintControl = nullptr;
    QTimer HintTimer;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // A phrase field's hint: true when the ordinary hint is to be suppressed.
    bool ShowPhraseHint(QWidget *Control, const QPoint &GlobalPos);
    void CloseRichHint();
    void OkBtnClick();
    void PreviewRefresh(int Position);
    void PreviewTimerTimer();
    void RelayoutFields();
    void ComputeMaxFormHeight();
    void ApplyHeightLimits();

    TFormScrollBox *ScrollBox = nullptr;
    bool FirstActivate = true;
    bool fActivated = false;
    bool fStayOnTop = false;
    bool fShowSimplePreview = false;
    bool fShowExtendedPreview = false;
    QString fEmbedParams;
    intptr_t fHandle = 0;
    // A user resize ends after 250 ms without another one.
    QTimer fResizeQuiet;
    bool fUserResizing = false;
    bool fOwnResize = false;
};

} // namespace bvx
