#pragma once
// The detail panel of a phrase: its description, its content in one of the
// views (plain and formatted text share one editor; pictures, HTML, document
// objects, unsupported formats and embedded files have pages of their own),
// the load and save protocol, the store of the edited content, the switch
// between plain and formatted content, the caption over the content and the
// browsing of earlier versions.

#include "editors/base_data_frame.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rich_text_edit.h"
#include "macros/macro_state.h"

#include <QColor>
#include <QFont>
#include <QTimer>

#include <array>
#include <memory>

class QAction;
class QMimeData;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTextTable;
class QPlainTextEdit;
class QToolButton;

namespace bvx
{

class TWebBrowserEx;

class TQozPhrase;
class TPasteTargetFrame;
struct TMacroMenuHandlers;
struct TMacroSpan;
class TGenOAIDlg;
class TSpellChecker;
class TTagView;
class TLiveSpelling;
class TGenderSuggestionPopup;
class IAIEngineText;
struct AITextPreset;

// View modes of a phrase: -1 not decided, 0 plain, 1 formatted, 2 picture,
// 3 HTML, 4 document object, 5 unsupported format, 6 embedded file.
using TPhraseViewMode = int;

// The editor of formatted text: Ctrl+B, Ctrl+I, Ctrl+U change the text style
// of the selection (or of what is typed next) through the document's style
// sheet, so the change is a style the stored form knows.
class TPhraseRichEdit : public RichTextEdit
{
    Q_OBJECT
public:
    explicit TPhraseRichEdit(QWidget *Parent = nullptr);
    std::function<void()> OnFocusIn, OnFocusOut;
    // Ctrl with a wheel turn or a key (the zoom keys); true: taken.
    std::function<bool(int Delta)> OnCtrlWheel;
    std::function<bool(QKeyEvent *)> OnZoomKey;
    // The editing keys the frame takes before the editor (true: taken).
    std::function<bool(QKeyEvent *)> OnEditKey;
    // Keys the frame takes before the window's shortcuts (true: the editor's).
    std::function<bool(const QKeyEvent *)> WantsKey;
    // A click released with Ctrl the frame takes (true: taken).
    std::function<bool(QMouseEvent *)> OnCtrlClick;
    // A double click the frame takes (true: taken, no word is selected).
    std::function<bool(QMouseEvent *)> OnDoubleClick;

protected:
    void focusInEvent(QFocusEvent *E) override;
    void focusOutEvent(QFocusEvent *E) override;
    void wheelEvent(QWheelEvent *E) override;
    void keyPressEvent(QKeyEvent *E) override;
    void mouseDoubleClickEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    bool event(QEvent *E) override;
    // Pastes and drops go through the frame's paste modes.
    void insertFromMimeData(const QMimeData *Source) override;
    void dropEvent(QDropEvent *E) override;
    // Files and pictures are taken too, not only text.
    bool canInsertFromMimeData(const QMimeData *Source) const override;
    // Copies go through the frame: labels as their code.
    QMimeData *createMimeDataFromSelection() const override;

public:
    // A key the editor has just handled.
    std::function<void(QKeyEvent *)> AfterKey;
    // What a copy of the selection holds (null: the editor's own).
    std::function<QMimeData *()> OnCopy;
    // A drop the frame takes before the editor's own (true: taken).
    std::function<bool(const QMimeData *, const QPoint &Pos)> OnDrop;
    // What pasting takes (true: the frame pasted it).
    std::function<bool(const QMimeData *)> OnPaste;
    // The editor's own paste of Source, without the frame's modes.
    void OwnPaste(const QMimeData *Source) { RichTextEdit::insertFromMimeData(Source); }
};

// The page of ViewControl that edits plain and formatted text.
constexpr int kRichPage = 1;

class TPhraseFrame;

// A ruler of the editor: horizontal, with the indents of the paragraph at the
// caret (dragged by the mouse), or vertical beside the text.
class TEditorRuler : public QWidget
{
public:
    TEditorRuler(TPhraseFrame *Frame, Qt::Orientation Orientation, QWidget *Parent);
    // The first line's, the hanging lines', the whole paragraph's (the box
    // under the hanging marker) and the right indent.
    enum { mkNone, mkFirst, mkLeft, mkRight, mkBox };
    struct TIndents {
        double First = 0, Left = 0, Right = 0;
    };
    // The caret paragraph's indents, in document pixels.
    TIndents Indents() const;
    // Where a marker is drawn, and the marker at a point (mkNone: none).
    QPoint MarkerPoint(int Marker) const;
    int MarkerAt(const QPoint &Pos) const;
    int ToWidget(double DocX) const;
    double ToDocument(int WidgetX) const;
    double TextWidth() const;
    // The page width the scale was last drawn for (document pixels); the
    // editor's resizing sets it anew and redraws the scale.
    int PageWidth() const { return fPageWidth; }
    void SetPageWidth(int Value);

protected:
    void paintEvent(QPaintEvent *E) override;
    void mousePressEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;

private:
    double Scale() const;
    TPhraseFrame *fFrame;
    Qt::Orientation fOrientation;
    int fDragging = mkNone;
    int fPageWidth = 0;
};

// Variables are looked up in the file of the phrase being edited while no
// macro run has a context of its own.
class TEditedContext
{
public:
    explicit TEditedContext(TCustomQozData *Node) : fSaved(MacroState().OuterContext)
    {
        if (!GetMacroDataContext(true))
            MacroState().OuterContext = Node;
    }
    ~TEditedContext() { MacroState().OuterContext = fSaved; }

private:
    TCustomQozData *fSaved;
};

class TPhraseFrame : public TBaseDataFrame
{
    Q_OBJECT
public:
    // Makes the view of HTML phrases. The program installs one once the web
    // engine is prepared; without it the HTML page only says what it holds.
    static std::function<TWebBrowserEx *(QWidget *Parent)> &HTMLViewFactory();
    explicit TPhraseFrame(QWidget *AOwner = nullptr);
    ~TPhraseFrame() override;

    // The panel operations.
    void UpdateAppStyle() override;
    void BeginUIUpdate() override;
    void EndUIUpdate() override;
    void UpdateModCaption() override {}
    void UpdateControls() override;
    void ResetMultipleEdit() override {}
    void LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool ResetMultipleEdit,
                  bool CompareMode, bool DisableEdit) override;
    bool SaveData() override;
    // The target editor shows another target than the node's.
    bool PasteTargetChanged();
    void Translate() override;
    void DoAccClick() override {}
    void DoAppsClick() override {}

    // Builds the view of curData.
    void LoadMode();
    // Stores the edited content into the phrase.
    void SavePhraseData();
    // After an edit: plain or formatted by what the editor holds.
    void CheckRichFormat();
    QString GetContentCaption();
    // The lower-cased option value of Text from Offset (1-based) to the next
    // unescaped " -" or "}"; empty for an Offset of 0 or less.
    static void GetMacroOptionValue(const QString &Text, int Offset, QString &Value);

    // History browsing.
    void DoHistoryChange(int HID, const QString &UserName);
    void DoHistoryCancel();
    void DoHistoryHide();
    void DoHistoryOK();
    void SetControlsReadOnly(QWidget *Control, bool Value);

    // Editing commands of the formatted editor.
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void InsertNBSP();
    void ToggleStrikeout();
    void ToggleSubscript();
    void ToggleSuperscript();
    // Shift+Enter: a line break inside the paragraph; Ctrl+Enter: a page break.
    void InsertLineBreak();
    void InsertPageBreak();

    // Font and paragraph commands (phrase_formatting.cpp); the main window's
    // font bar calls the four setters. An invalid colour is the default one:
    // the window text for the text, none for the background.
    void SetSelectedFontFace(const QString &AValue);
    void SetSelectedFontSize(int AValue);
    void SetSelectedFontColor(const QColor &AValue);
    void SetSelectedFontBackColor(const QColor &AValue);
    // The text style at the caret; the script type is 0 normal, 1 subscript,
    // 2 superscript.
    QFont GetCurrentFont() const;
    QColor GetCurrentColor() const;
    QColor GetCurrentBackColor() const;
    int GetCurrentScriptType() const;
    // Paragraphs of the selection.
    void SetParaAlignment(Qt::Alignment Value);
    static constexpr int kIndentStep = 24, kIndentMax = 200;
    void ChangeIndent(int Delta);
    // Bullets (disc) or numbering (decimal): on for every paragraph of the
    // selection, or off when all of them have it already.
    void ToggleParaList(bool Numbered);
    void SetParaBackColor(const QColor &AValue);
    // The dialogs of the font, the two colours and the paragraph colour.
    void ShowFontDialog();
    void ShowFontColorDialog();
    void ShowFontBackColorDialog();
    void ShowParaColorDialog();
    // The formatting actions by their fixed names; the main window's ribbon
    // and menus trigger them.
    QAction *RTFAction(const QString &Name) const;
    QList<QAction *> RTFActionList() const { return fRTFActions; }
    // After a caret move or an edit: report a changed text style and set the
    // checked state of the style and paragraph actions.
    void NotifyTextStyleChanged();
    void UpdateParaActions();
    // The text style at the caret changed: font, background, script type.
    std::function<void(const QFont &Font, const QColor &Color, const QColor &BackColor, int ScriptType)>
        OnCurrentStyleChanged;
    // The plain text put into the editor with its macros.
    void LoadPhraseText(const QString &Text);

    // Zoom (phrase_zoom.cpp): pixels per inch added to the frame's own, -60 to 192.
    static constexpr int kZoomMin = -60, kZoomMax = 192, kZoomStep = 20;
    int Zoom() const { return FZoom; }
    void SetZoom(int Value);
    void ZoomBigger();
    void ZoomSmaller();
    void ZoomDefault() { SetZoom(0); }
    // The document's pixels per inch: the frame's plus the zoom.
    int GetDocumentPPI() const;
    // The zoom changed (the main window stores it as Edit/ZoomValue).
    std::function<void(int Zoom)> OnZoomChanged;

    // Tabs (phrase_tabs.cpp): phrases kept open above the content. A locked
    // tab keeps its phrase; the unlocked active tab shows the next one.
    void AddTabData(TCustomQozData *Data, bool Select, bool Lock);
    void ActivateTabWithData(TCustomQozData *Data, bool Select, bool Lock);
    bool TabExists(TCustomQozData *Data) const { return TabIndexOf(Data) >= 0; }
    void RemoveTabForData(TCustomQozData *Data);
    // A node goes: its tabs close without selecting anything.
    void ForgetTabData(TCustomQozData *Data);
    int TabsCount() const;
    TCustomQozData *TabData(int Index) const;
    int TabIndexOf(TCustomQozData *Data) const;
    bool TabLocked(int Index) const { return Index >= 0 && Index < TabLocks.size() && TabLocks[Index]; }
    // Brings the frame to the active tab's phrase.
    void DoPhraseTabsChange(bool ResetDrag);
    void UpdateTabWidths();
    void CloseCurrentTab();
    void CloseTab(int Index);
    void CloseOtherTabs(int Index);
    void ToggleTabLock();
    // Asks the main window to select a node in its tree (true: it did, and
    // the selection loaded it into the frame).
    std::function<bool(TCustomQozData *Node, bool ResetDrag)> SelectItemInTree;
    QTabBar *PhraseTabs = nullptr;
    QToolButton *LockTabBtn = nullptr;
    QAction *CloseCurrentTabAct = nullptr, *CloseTabAct = nullptr, *CloseOtherTabsAct = nullptr;
    QList<bool> TabLocks;
    int ClickedTabIndex = -1;
    // A drag is over the tab control.
    bool MouseOnTabPanel() const { return fMouseOnTabPanel; }

    // Spelling (phrase_spelling.cpp): the dictionary the window loads, live
    // marks while the editor has the focus and no selection.
    TSpellChecker &Spelling() { return *fSpelling; }
    bool IsLiveSpelling() const { return fIsLiveSpelling; }
    void DoStartLiveSpelling(bool Force);
    void DoStopLiveSpelling();
    // The misspelled word at the caret (empty: none).
    QString CurrentMisspelling() const;
    void AddToDictionary(const QString &Word);
    void ReplaceMisspelling(const QString &Suggestion);
    void CheckSpellingActExecute();
    TLiveSpelling *LiveSpelling() const { return fLive; }
    QAction *CheckSpellingAct = nullptr;

    // The editor's context menu (phrase_menu.cpp), made afresh each time it
    // opens at Pos of the editor; none in compare mode.
    QMenu *PhrasePopupPopup(const QPoint &Pos);
    // An empty context menu in place of the last one (which goes), deleted
    // once it closes.
    QMenu *NewPhrasePopup();
    // Fills the "Insert Macro" submenu with the allowed macro kinds (a bit
    // each); unset: the entry is disabled.
    std::function<void(QMenu *Menu, int AllowedKinds, bool IsMobile, bool InMacroEmbed)> BuildMacroMenuItems;
    // Macros (phrase_macros.cpp). The click handlers of the "Insert Macro"
    // menu and the ribbon's macro group.
    TMacroMenuHandlers MacroMenuHandlers();
    // Inserts a macro of command row Tag at the caret: AParam -1 opens the
    // row's parameter dialog, 0 and up is a preset entry of its submenu.
    void DoInsertMacro(int Tag, int AParam);
    // One macro text, or a reference "{{name}}", at the caret.
    void DoInsertMacroText(const QString &Text);
    void MacroClick(int Row) { DoInsertMacro(Row, -1); }
    // Before the dialog of the translate (81) or openai (147) macro: true when
    // its service is ready or the user goes on without it; false when the user
    // chose to open the service's settings instead. Other rows pass.
    bool CheckAIEngineReady(int MacroIndex);
    // Whether the service of an AI macro row has an engine that is set up.
    std::function<bool(int MacroIndex)> AIEngineReady;
    // A warning question (caption, text): true for Yes.
    std::function<bool(const QString &Caption, const QString &Question)> ConfirmWarning;
    // Opens the program's settings on that page.
    std::function<void(int BubbleHelp, int SwitchToTab)> OpenSettings;
    void GlobalVarClick(const QString &Caption);
    void VarClick(const QString &Caption);
    // The macro (run or local label) at the caret.
    bool IsInMacro();
    // The macro at the caret edited through its dialog and replaced.
    void EditMacro();
    void EditLocalMacro(const QString &S);
    // The name of the variable whose label stands at the caret (or right
    // before it), or of a "{{name}}" in the macro at the caret; empty when
    // none. LabelStart is the label's position (-1 for a name in a macro).
    QString IsInGlobalVar(int *LabelStart = nullptr);
    QString CurrentVariable;
    // "Edit macro" and "Edit variable content": the local macro at the
    // caret, the variable's own macro (its label replaced by the result),
    // else the macro at the caret.
    void EditVarItemClick();
    // The command row of the macro shortcut keys (Ctrl+D …); -1: none.
    static int MacroShortcutRow(const QKeyEvent *E);
    // Paste modes (phrase_paste.cpp) of Data (null: the clipboard). The
    // default one asks, in a plain phrase, whether formatted text should
    // keep its formatting; plain takes the text only, its macros as macros;
    // formatted keeps fonts and paragraphs.
    void DoDefPaste(const QMimeData *Data = nullptr);
    void DoPlainPaste(const QMimeData *Data = nullptr);
    void DoRichPaste(const QMimeData *Data = nullptr);
    // The caret stands in a macro, a comment or a variable label.
    bool CaretInMacroCommentOrVariable();
    // True when formatted text is pasted plain unless the user says otherwise
    // (the user's "Edit" settings); unset: a new user's default, true.
    std::function<bool()> DefaultPastePlain;
    // The user chose to paste formatted from now on.
    std::function<void()> PasteFormattedFromNowOn;
    // Pictures (phrase_pictures.cpp). A picture file above the limit asks
    // first (once per drop or command: the answer is kept meanwhile).
    static constexpr qint64 kPictureSizeLimit = 512000;
    // The size an oversized picture is reduced to (ReducedPictureSize of
    // editors/reduced_picture.h).
    static QSize ReducedPictureSize(const QSize &Size, qint64 FileSize);
    // The shown size in an editor Width96 pixels wide (at 96 dpi).
    static QSize FittedPictureSize(const QSize &Size, int Width96);
    // True when the picture went in.
    bool InsertPictureFile(const QString &FileName);
    // The picture command: a file chosen in the open dialog.
    void InsertPictureActExecute();
    // Picture files among dropped or pasted files go in as pictures; true
    // when Data held only such files.
    bool InsertPictureFiles(const QMimeData *Data);
    int PictureSizeAnswer = 0;
    // The edit commands of the editor's views (phrase_html.cpp): the rich
    // view's own, or the document commands of the HTML view while it holds
    // a document. Other views and an item that may not change: nothing
    // (copy and select all only read).
    void EditUndoExecute();
    void EditCutExecute();
    void EditCopyExecute();
    void EditPasteExecute();
    void EditDeleteExecute();
    void EditSelectAllExecute();
    // The HTML view's picture command on the selected picture: a new
    // picture chosen in the open dialog (ChoosePictureFile when set) takes
    // its place.
    void ImgBtnClick();
    // Shows Text (when not empty) in the frame's hint window with its top
    // left corner at Point (global), for 6 s.
    void ShowMacroHint(const QPoint &Point, const QString &Text);
    QWidget *HintWnd() const { return fHintWnd; }
    // Asks about an oversized picture (unset: the picture-size dialog).
    std::function<int(const QString &FileName, qint64 Size)> AskPictureSize;
    // Opens a document or an address with the desktop's program for it.
    std::function<bool(const QString &Path)> OpenPath;
    // Shows a folder, or a file selected in its folder, in the file manager
    // (unset: the desktop's file manager).
    std::function<bool(const QString &Path, bool Select)> ShowInFileManager;
    // What opening a path in the content does with it.
    enum TOpenPathKind { opNothing, opDocument, opLink, opShowFile, opShowFolder };
    // The path cleaned of quotes around it and a leading "/select,", and
    // what opening it does: documents open, web and mail addresses go to
    // their programs, folders and programs are only shown in the file
    // manager; anything else is left alone.
    static TOpenPathKind OpenPathKind(const QString &Path, QString &Clean);
    // Opens a path of the content (an embedded file, a picture file); true
    // when it was handed on.
    bool DoOpenPath(const QString &Path);
    // Chooses the picture file of the picture command (unset: a file dialog).
    std::function<QString()> ChoosePictureFile;
    QAction *InsertPictureAct = nullptr;

    // The tag bar (phrase_tagbar.cpp): the phrase's tags as chips right of
    // its description; the add button chooses among all tags of the files.
    void LoadTags();
    void TagViewAddButtonClick();
    // Removes Tag from the phrase (true: it had it).
    bool RemoveTag(const QString &Tag);
    void DeleteTagActExecute();
    void RenameTagActExecute();
    void FindTagActExecute();
    // The view's width follows its tags, leaving the description at least
    // TagSplitterMinSize; from then on the width follows the tags again.
    void AutoSizeTagView();
    // The splitter moved by hand: the width the user chose stays.
    void TagSplitterMoved();
    // The tag panel's width changed: the tags follow their needs while the
    // width is automatic, else the description keeps its smallest width.
    void TagPanelResized();
    int TagViewWidth() const;
    TTagView *TagView = nullptr;
    QWidget *TagPanel = nullptr;
    QSplitter *TagSplitter = nullptr;
    // The tag view's width follows its tags (off once the splitter is moved
    // by hand, on again by a double click on it).
    bool AutoTagsWidth = true;
    bool SkipTagSplitter = false;
    static constexpr int kTagSplitterMinSize96 = 180;
    int TagSplitterMinSize = kTagSplitterMinSize96;
    QAction *RenameTagAct = nullptr, *DeleteTagAct = nullptr, *FindTagAct = nullptr;
    // Every tag of the open files except Own (unset: none offered).
    std::function<QStringList(const QStringList &Own)> AllTags;
    // Renames a tag in every phrase of the open files.
    std::function<void(const QString &Old, const QString &New)> RenameTagEverywhere;
    // Searches the phrases with a tag.
    std::function<void(const QString &Tag)> SearchForTag;
    // Asks for a new tag name (unset: an input box); false: cancelled.
    std::function<bool(const QString &Old, QString &New)> AskTagName;
    std::function<void(TCustomQozData *Data, const QStringList &Tags)> OnAddTags;
    std::function<void(TCustomQozData *Data, const QString &Tag)> OnDeleteTag;

    // Search highlighting (phrase_highlight.cpp): the matches of the main
    // window's search shown with a light yellow background until the editor
    // gets the focus; the document itself is never changed.
    void SetSearchHighlightText(const QString &Text);
    void UpdateHighligting();
    void RemoveHighligting();
    int SearchHighlightCount() const;
    // Ctrl+click on an insert or embed macro at Pos shows its phrase: by its
    // -id path, else by the autotext it names (true: one was asked for).
    bool MacroCtrlClick(const QPoint &Pos);
    // The phrase an insert or embed macro refers to: its -id path, else the
    // autotext given first (false: no reference).
    static bool MacroReference(const QString &MacroText, QString &Reference, bool &IsId);
    bool ReferenceAtCaret(QString &Reference, bool &IsId);
    // "Switch to item" selects the referred phrase in the tree; "Open in a
    // new tab" opens it in a selected, locked tab.
    void DoSwitchToItem(bool OpenInTab);
    // Asks the main window to select a phrase once the current event is over.
    void PostSwitchToItem(const QString &Reference, bool IsId);
    // The phrase a macro refers to where Offset (0-based, in MacroText) is:
    // in a reference option's value an autotext (lower-cased), at or after
    // the value of its " -id " a path (false: the offset is elsewhere or the
    // macro refers to no phrase).
    static bool PhraseReferenceAt(const QString &MacroText, int Offset, QString &Reference, bool &IsId);
    std::function<void(const QString &Path)> SelectItemByPath;
    std::function<void(const QString &Autotext)> SelectItemByAutotext;
    // The ribbon's macro entry of a tag (a command, or one of its sub-entries).
    void RibbonMacroClick(int Row, int SubEntry);

    // Colours of macros and variable labels (phrase_colors.cpp). Every macro
    // run gets the colour of its macro by the colour mode; the text of an
    // enclosing macro after a nested one gets the enclosing colour again.
    void RecolorMacros();
    // Variable labels take their variable's colour; a label whose variable
    // no longer exists becomes its "{{name}}" as text.
    void RefreshVariableLabels();
    // After a key: a macro run whose name has just changed takes the colour
    // of its new macro, with the rest of the macro in its style.
    void RecolorTypedMacro();
    // After a load: macro code standing as text becomes runs and labels, and
    // the labels are refreshed.
    void RepaintTokens();

    // Insertions from outside (phrase_drops.cpp). A reference to a phrase of
    // the tree ("{#insert -id …}"); a folder opens the insert dialog first.
    void InsertAutotext(TCustomQozData *AData, bool IsFolder);
    // The content of a file at the caret: ".rtf" with its formatting, ".doc"
    // and ".docx" converted to RTF by the office program, anything else as
    // text (its macros become macros). False when nothing went in.
    bool InsertTextFile(const QString &AFileName);
    // One macro or variable reference at the caret; the whole content
    // replaced by a text (one undo step).
    void InsertText(const QString &AText);
    void ReplacePhraseText(const QString &AText);
    // The tree node a drop carries (unset or null: none of ours).
    std::function<TCustomQozData *(const QMimeData *Data)> TreeDropNode;
    // Files dropped on the editor, handed to the main window after the drop
    // (unset: the editor inserts pictures and pastes the rest).
    std::function<void(const QStringList &Files, TCustomQozData *Item)> OnFilesDropped;
    // Converts a word-processor file to RTF (unset: the office program,
    // LoadWordFileAsRichText); false with a message text on failure.
    std::function<bool(const QString &FileName, QByteArray &Rtf, QString &Error)> ConvertWordFile;

    // The gender-neutral wording offered for a pronoun or article just typed
    // (while DoSalutaSense says so): its table, the row of a word, and the
    // macro that replaces the word.
    struct TGenderWords {
        QStringView Masculine, Feminine, Neutral;
    };
    static const std::array<TGenderWords, 18> &GenderWords();
    static int FindGenderRow(const QString &Word, bool &Neutral);
    static QString GenderSwitchMacro(int Row, bool Neutral, bool Upper);
    bool ShowGenderSuggestion(const QString &TextBeforeCaret);
    // After a phrase was made from a template: every macro of the text whose
    // name begins with "content" (any case: the content macro and its kin)
    // is taken out, in tables too. True when one was.
    bool CleanupFromTemplate();
    void HideGenderSuggestion();
    bool GenderSuggestionVisible() const;
    void GenderSuggestionClick();
    // The suggestion's keys while it shows (true: taken).
    bool GenderSuggestionKey(QKeyEvent *E);
    std::function<bool()> DoSalutaSense;
    // The key that takes the suggestion (a Windows key code; unset: Tab).
    std::function<int()> ExecKey;

    // The item under the mouse (phrase_hints.cpp): the document position
    // of the character at a point of the editor's viewport (-1: none), whether
    // it is a macro, a label or another tagged item (the hand cursor), and
    // its hint: name, code and what it does.
    int ItemPositionAt(const QPoint &ViewportPos) const;
    bool IsTaggedItemAt(int Position) const;
    QString ItemHint(int Position);

    // AI text operations of the context menu (phrase_ai.cpp). The text engine
    // the settings choose (unset or null: none).
    std::function<std::shared_ptr<IAIEngineText>()> TextEngine;
    // The settings window on its AI page, and on its AI presets page.
    std::function<void()> OpenAISettings, OpenAIPresets;
    // The "Edit using OpenAI" submenu for a selection: the user's presets,
    // the built-in ones still offered, the preset settings.
    void FillAIMenu(QMenu *Menu);
    // Sends Text (empty: the selection, else the whole text) with Preset to
    // the text engine on a worker thread; the answer replaces the selection,
    // else the whole text, as characters. False when nothing was sent.
    bool ExecOpenAIPreset(const QString &Text, const AITextPreset &Preset);
    // A preset's request is on its way.
    bool AIRequestRunning() const { return fAIRequests > 0; }
    // The generation dialog: Generate opens it for a new text; else it
    // reworks the selection (or the whole text) by an instruction. Its
    // answer goes in as characters.
    void InsertOpenAIItemClick(bool Generate);
    // "Preview": the edits go into the phrase, then the main window runs it
    // into its preview window (ShowPhrasePreview).
    void PreviewPhraseActExecute();
    std::function<void(TCustomQozData *)> ShowPhrasePreview;
    // Shows the generation dialog (unset: modally); returns its result.
    std::function<int(TGenOAIDlg &Dialog)> RunGenAIDialog;
    // The engine, when one is set up; else asks whether to open the AI
    // settings (and opens them on Yes).
    std::shared_ptr<IAIEngineText> ReadyTextEngine();
    // The message shown for a failed request.
    static QString AIErrorText(const QString &EngineError, int ErrorCode);
    // A request's answer arrived (tests wait for it).
    std::function<void(bool Ok)> OnAIAnswer;

    // Text to macro: a selected list or enumeration turned into a form,
    // random-text, gender or web-address macro. The analysis of a selection:
    // its separator, and the bullet lines with their three joined forms
    // (false: too short).
    static bool AnalyzeTextForMacro(QString &Text, QString &Delim, QString &BulletValsCR,
                                    QString &BulletVals, QString &BulletItems);
    // The submenu of the selection, or null when it offers nothing.
    QMenu *TextToMacroMenu(QWidget *Parent);
    // The parameter text of a macro of Row (gender switch, random text, form
    // field of kind Mode, web address) made from the selected text S and what
    // the analysis found in it; empty when the row makes nothing of it.
    static QString BuildTextMacroParams(const QString &S, const QString &Delim, bool IsLine,
                                        int Mode, int Row, const QString &BulletValsCR,
                                        const QString &BulletVals, const QString &BulletItems);
    // The parameters of a macro of Row inserted over the selection (Row may
    // become the form field's); false when the selection gives none.
    bool TextMacroFromSelection(int &Row, QString &Params);
    // Opens the macro dialog of Row with the parameters made from the
    // selection and puts its macro there.
    void TextMacroGenderItemClick(int Row, int Mode);
    QString sugS, sugDelim, sugBulletItems, sugBulletVals, sugBulletValsCR;
    bool sugIsLine = false;

    // Rulers (phrase_rulers.cpp), shown over and beside the editor while
    // DoRulers is on.
    bool DoRulers() const { return fDoRulers; }
    void SetDoRulers(bool Value);
    void UpdateRulers();
    // Changes the indents of the selected paragraphs (the ruler's drags).
    void ChangeIndents(const std::function<void(QTextBlockFormat &)> &Change);
    TEditorRuler *HRuler = nullptr, *VRuler = nullptr;

    // Tables (phrase_tables.cpp).
    enum TTableCommand {
        tcColLeft,
        tcColRight,
        tcRowAbove,
        tcRowBelow,
        tcSplit,
        tcMerge,
        tcDeleteCols,
        tcDeleteRows
    };
    QTextTable *TableAtCaret() const;
    // A table of Rows × Columns at the caret (false: none went in).
    bool InsertTable(int Rows, int Columns);
    // The table command: the size asked first.
    void InsertTableActExecute();
    // Rows and columns beside the caret's cells, deleted with them; the
    // selected cells merged, a merged cell split again.
    void TableCommand(TTableCommand Command);
    // Asks for a table's size (unset: the table dialog); false: cancelled.
    std::function<bool(int &Rows, int &Columns)> AskTableSize;

    // Conversions and links to outside files (phrase_views.cpp).
    // "Convert to Plain text": after a Yes, the content becomes its plain text.
    void PlainActExecute();
    // Whether the plain text is a link of the kind ("{#imgfile ", "{#textfile ",
    // "{#wordfile ") to an existing file; the file's path.
    static bool GetLinkedFile(const QString &PlainText, const QString &Prefix, QString &Path);
    // The imports offered for the shown phrase's link.
    void ImportImgItemClick();
    void ImportTextItemClick();
    // A picture chosen for the picture page; the picture written to a file
    // and the phrase turned into a link to it.
    void BrowseBtnClick();
    void ChangeToBitmapFileLink();
    // Embedded files: another file chosen, the file opened with its program.
    void SelFileBtnClick();
    void FileNameLblClick();
    // The file page: the embedded file's name (a click opens it) and its
    // preview (pictures and text files).
    void ShowEmbeddedFile();
    // The small button beside the caption over the content (formatted and
    // HTML phrases): shown while the mouse is near the caption, it opens the
    // conversions; it hides a second after the mouse left it.
    QToolButton *FormatFloatBtn = nullptr;
    QTimer FloatBtnTimer;
    bool SkipHideFloatBtn = false;
    void ShowFormatButton();
    // The conversions' menu is shown (unset: it opens at the mouse).
    std::function<void(QMenu *Menu)> FormatPopupShown;
    // Asks Yes or No (unset: a message box); true for Yes.
    std::function<bool(const QString &Caption, const QString &Text)> AskYesNo;
    // Chooses a file to open or to save (unset: a file dialog).
    std::function<QString(const QString &Caption, const QString &Suggested, bool Save)> ChooseFile;

    TPhraseViewMode ViewMode() const { return fViewMode; }
    void SetViewMode(TPhraseViewMode Value) { fViewMode = Value; }
    bool WasNew() const { return fWasNew; }
    void SetWasNew(bool Value) { fWasNew = Value; }
    bool RichErrorOccured() const { return fRichErrorOccured; }
    bool DoEnabled() const { return fDoEnabled && !fRichErrorOccured && !EditDisabled; }
    bool CanConfig() const { return fCanConfig; }
    void SetCanConfig(bool Value) { fCanConfig = Value; }
    // Raises OnTextChanged with the editor as sender.
    void DoUpdateStatus();

    // Controls by their fixed names.
    QLineEdit *DescEdit = nullptr;
    QLabel *DescLbl = nullptr;
    QLabel *ContentLbl = nullptr;
    QStackedWidget *ViewControl = nullptr;
    TPhraseRichEdit *RichMemo = nullptr;
    QLabel *Image = nullptr;
    QLabel *HTMLNotice = nullptr;
    // The HTML view: made anew for each HTML phrase shown.
    QWidget *HTMLPage = nullptr;
    TWebBrowserEx *HTMLMemo = nullptr;
    // The HTML view is editable, and its document as loaded.
    bool fHTMLDesign = false;
    QString fLoadedHTML;
    // The document events of the HTML view: the mouse over a link or a
    // picture shows its address, a double click on a picture changes it.
    void HTMLMouseOver(const QVariantMap &Event);
    void HTMLDblClick(const QVariantMap &Event);
    // The HTML view's context menu: its edit commands.
    QMenu *HTMLPopupPopup();
    QWidget *fHintWnd = nullptr;
    QTimer HTMLTimer;
    QLabel *OleNotice = nullptr;
    // Opens the embedded word-processor document in the word processor.
    QPushButton *EditOleBtn = nullptr;
    QLabel *RTFDLabel = nullptr;
    QLabel *FileNameLbl = nullptr;
    QPushButton *SelFileBtn = nullptr;
    // The preview of an embedded file: 0 none, 1 its picture, 2 its text.
    QStackedWidget *FilePreviewPages = nullptr;
    QLabel *FilePreviewImage = nullptr;
    QPlainTextEdit *FilePreviewText = nullptr;
    // Shown instead of the content while the phrase file wants its view
    // password; a click asks for it (phrase_frame.cpp).
    QPushButton *UnlockContentBtn = nullptr;
    void UnlockContentBtnClick();
    // Centred in DataPanel, 36 px below its middle.
    void PlaceUnlockButton();

    // The new-phrase wizard (phrase_wizard.cpp): balloons at the description,
    // the content, the trigger list and the output target, one after the
    // other; each Next shows the following step, a step whose control is not
    // shown is passed over.
    void ShowNewPhraseWizard();
    void NewPhraseWizStep(int Step);
    // The trigger list the main window docks under the editor (unset or
    // hidden: its step is passed over).
    std::function<QWidget *()> TriggersControl;
    // The step shown last (-1: none yet). The main window shows the first
    // step of a new phrase at its node and says so here, so Next goes on to
    // the content.
    int WizardStep() const { return fWizardStep; }
    void SetWizardStep(int Step) { fWizardStep = Step; }
    // The output target of the phrase, under its triggers.
    TPasteTargetFrame *TargetEdit = nullptr;
    QWidget *ClientPanel = nullptr;
    QWidget *DataPanel = nullptr;
    QWidget *TabPanel = nullptr;
    QAction *BoldAct = nullptr, *ItalicAct = nullptr, *UnderlineAct = nullptr;
    QAction *InsertNBSPAct = nullptr;
    QTimer CharCountUpdateTimer;
    RichDocument &Doc() { return fDoc; }

    // What the frame asks of the main window (unset: nothing happens).
    std::function<void(TCustomQozData *Node)> UpdateLinkTreeNode;
    std::function<void(TPhraseViewMode Mode, TCustomQozData *Node)> UpdatePhrasePopup;
    std::function<void(const QString &Language)> SetSyntaxLanguage;
    // A message box; tests and the display-less run install their own.
    std::function<void(const QString &Caption, const QString &Text)> ShowMessage;
    TFrameNotifyEvent OnTextChanged;

    bool FCompareMode = false;
    bool EditDisabled = false;
    bool SkipTextChange = false, SkipStyleChange = false;
    bool SavingPhraseData = false;
    bool OleChanged = false, FilesChanged = false;
    int OldOLELength = 0;
    QString HistoryUserName;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TQozPhrase *Phrase() const;
    void DescEditChange();
    void RichMemoChange();
    void SetRichError(const QString &Error);
    void ShowPicture();
    void ShowHTML(const QString &HTML);
    void ShowContentPage(int Page);
    // The embedded document page: its notice and whether it can be edited.
    void UpdateOlePage();
    // Opens the embedded word-processor document for editing; what the user
    // saved there is stored in the phrase when they click Done.
    void EditEmbeddedDocument();
    // Changes the text style of the selection's runs, or the style typed next.
    void ApplyStyleChange(const std::function<void(QTextCharFormat &)> &Change);

    void CreateFormatActions();
    void CreateTabs();
    void CreateSpelling();
    void CreatePopupMenu();
    void CreateMacroKeys();
    void CreateTagBar();
    void SetTab(int Index, TCustomQozData *Data);
    void SetCurrentTab(int Index);
    // Removes a tab without the tab change a user's choice makes.
    void RemoveTabQuietly(int Index);
    void TabRemoved(int Index);
    void RemoveTabLock(TCustomQozData *PrevData, int Index);
    void ClearTabs();
    void LockActiveTab();
    void UpdateLockButton();
    void UpdateTabs();
    QString TabCaption(TCustomQozData *Data, int Length) const;
    // Changes the block format of each paragraph of the selection.
    void ApplyParaChange(const std::function<void(QTextBlockFormat &)> &Change);
    bool CanFormat() const;
    bool EditKey(QKeyEvent *E);
    bool MacroSpanAtCaret(TMacroSpan &Span);
    void ReplaceMacroSpan(const TMacroSpan &Span, const QString &Text);
    bool MacroDoubleClick();
    bool EditorDrop(const QMimeData *Data, const QPoint &Pos);
    void CreateDrops();
    void CreateTypingAids();
    void CreateViews();
    void CreateFormatButton();
    void CreateTableActions();
    void CreateRulers(QWidget *Page);
    bool fDoRulers = false;
    void AddTableMenu(QMenu *Menu);
    bool CanEditTable() const;
    bool ShowTableSizeDialog(int &Rows, int &Columns);
    QList<QAction *> fTableActions;
    bool ViewsEvent(QObject *Watched, QEvent *Event);
    void ShowWizardStep(int Step);
    // The wizard's balloon goes once the editor no longer shows its phrase.
    void EndWizardBalloon();
    int fWizardStep = -1;
    // A "{#" just typed and closed nowhere after it becomes "{#}" with the
    // caret inside (true: it did).
    bool CompleteMacroOpening();
    TGenderSuggestionPopup *fSuggPopup = nullptr;
    int fSuggestionRow = -1, fSuggestionGenderLength = 0;
    bool fLastSugNeutral = false, fSuggestionGenderUpper = false, fSuggestionSelectionMove = false;
    bool TabBarDragEvent(QObject *Watched, QEvent *Event);
    // Cursor and hint of the editor's items (true: the event is taken).
    bool ItemMouseEvent(QObject *Watched, QEvent *Event);
    bool fMouseOnTabPanel = false;
    bool fTagResizePending = false;
    void AfterPaste();
    void OwnPaste(const QMimeData *Data);
    QColor AskColor(const QColor &Initial, const QString &Caption);

    void ApplyZoom();
    bool ZoomKey(QKeyEvent *E);

    RichDocument fDoc;
    QList<QAction *> fRTFActions;
    TCustomQozData *PrevActiveTab = nullptr;
    std::unique_ptr<TSpellChecker> fSpelling;
    TLiveSpelling *fLive = nullptr;
    bool fIsLiveSpelling = false;
    bool SkipTabChange = false, CanAddTab = false, fSettingTab = false;
    QTextCharFormat fLastSelStyle;
    QTextBlockFormat fLastParaStyle;
    bool fStyleReported = false;
    int FZoom = 0;
    QString fHighlightText;
    TPhraseViewMode fViewMode = 0;
    bool fWasNew = false;
    bool fRichErrorOccured = false;
    bool fDoEnabled = true;
    bool fCanConfig = true;
    int fAIRequests = 0;
    bool AskQuestion(const QString &Caption, const QString &Text);
    QString AskFile(const QString &Caption, const QString &Suggested, bool Save);
    // Replaces the selection by Text as characters; without one, the
    // whole text, or with AtCaret inserts it at the caret.
    void PutGeneratedText(const QString &Text, bool AtCaret = false);
};

} // namespace bvx
