// The phrase panel: layout, the load and save protocol, the description
// field, the caption over the content, the plain/formatted switch and the
// browsing of earlier versions.
#include "editors/phrase_frame.h"
#include "integrations/word_helper.h"

#include "editors/paste_target_frame.h"
#include "editors/spell_checker.h"
#include "foundation/logger.h"
#include "macroforms/richtext/html_view/web_browser_ex.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_controls.h"
#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/text_format.h"
#include "ui/theme_icons.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// A text of the language table, or its English form while the table has none.
QString FrameText(int Id, const char *English)
{
    const QString s = TranslateStr(Id);
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

// The pages of ViewControl, by view mode.
enum { pgPlain = 0, pgRTF = 1, pgImg = 2, pgHTML = 3, pgOle = 4, pgRTFD = 5, pgFile = 6 };

// The label belongs to Parent and is deleted with it. Centring and wrapping are just the defaults;
// a caller may change them afterwards, as the constructor does for the HTML notice.
QLabel *NoticeLabel(const QString &Text, QWidget *Parent)
{
    auto *l = new QLabel(Text, Parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}
} // namespace

TPhraseRichEdit::TPhraseRichEdit(QWidget *Parent) : RichTextEdit(Parent) {}

// The base class handles the focus change first, so the callback finds the editor already in its
// new state. The callback may be unset, and the frame's destructor clears it.
void TPhraseRichEdit::focusInEvent(QFocusEvent *E)
{
    RichTextEdit::focusInEvent(E);
    if (OnFocusIn)
        OnFocusIn();
}

void TPhraseRichEdit::focusOutEvent(QFocusEvent *E)
{
    RichTextEdit::focusOutEvent(E);
    if (OnFocusOut)
        OnFocusOut();
}

// Builds the widget tree, then the actions and helpers that work on it, then connects the signals,
// and sets the texts last. The signals are connected late so that filling the widgets here does
// not reach handlers that expect a finished frame.
TPhraseFrame::TPhraseFrame(QWidget *AOwner) : TBaseDataFrame(AOwner)
{
    RegisterRichTextClasses();
    setObjectName(QStringLiteral("PhraseFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TabPanel = new QWidget(this);
    TabPanel->setObjectName(QStringLiteral("TabPanel"));
    TabPanel->hide();
    outer->addWidget(TabPanel);
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    outer->addWidget(ClientPanel, 1);
    auto *client = new QVBoxLayout(ClientPanel);
    client->setContentsMargins(0, 0, 0, 0);
    DataPanel = new QWidget(ClientPanel);
    DataPanel->setObjectName(QStringLiteral("DataPanel"));
    client->addWidget(DataPanel, 1);
    auto *data = new QVBoxLayout(DataPanel);
    data->setContentsMargins(7, 4, 7, 1);

    DescLbl = new QLabel(DataPanel);
    DescLbl->setObjectName(QStringLiteral("DescLbl"));
    DescEdit = new QLineEdit(DataPanel);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    // The buddy makes the shortcut letter in the label, the one behind the "&" of its text, move
    // the focus to the description field.
    DescLbl->setBuddy(DescEdit);
    data->addWidget(DescLbl);
    // The description and, right of it, the phrase's tags.
    TagPanel = new QWidget(DataPanel);
    TagPanel->setObjectName(QStringLiteral("TagPanel"));
    auto *tagRow = new QHBoxLayout(TagPanel);
    tagRow->setContentsMargins(0, 0, 0, 0);
    TagSplitter = new QSplitter(Qt::Horizontal, TagPanel);
    TagSplitter->setObjectName(QStringLiteral("TagSplitter"));
    // Dragging the handle can narrow a side but cannot fold it away to nothing.
    TagSplitter->setChildrenCollapsible(false);
    TagSplitter->addWidget(DescEdit);
    tagRow->addWidget(TagSplitter, 1);
    // The width is given for 96 dpi and scaled to the screen. Multiplying before dividing matters
    // in integer arithmetic: 100 at 144 dpi gives 14400 / 96 = 150, while 144 / 96 taken first
    // would give 1 and leave 100.
    TagSplitterMinSize = kTagSplitterMinSize96 * logicalDpiX() / 96;
    data->addWidget(TagPanel);
    ContentLbl = new QLabel(DataPanel);
    ContentLbl->setObjectName(QStringLiteral("ContentLbl"));
    data->addWidget(ContentLbl);

    // Pages are found by index, so the order of the addWidget calls on ViewControl must match the
    // enum of pages above: plain, editor, picture, HTML, embedded document, unsupported format,
    // file. A page added in the middle shifts the later ones and needs the enum changed with it.
    ViewControl = new QStackedWidget(DataPanel);
    ViewControl->setObjectName(QStringLiteral("ViewControl"));
    ViewControl->addWidget(new QWidget(ViewControl)); // PlainTab: never shown
    // The editor page: the editor with its rulers above and beside it.
    auto *rtfTab = new QWidget(ViewControl);
    rtfTab->setObjectName(QStringLiteral("RTFTab"));
    auto *rtfGrid = new QGridLayout(rtfTab);
    rtfGrid->setContentsMargins(0, 0, 0, 0);
    rtfGrid->setSpacing(0);
    RichMemo = new TPhraseRichEdit(rtfTab);
    RichMemo->setObjectName(QStringLiteral("RichMemo"));
    // The editor works directly on fDoc, which this frame holds. What is loaded into fDoc appears
    // in the editor, and what the user types is read back from fDoc when saving.
    RichMemo->SetRichDocument(&fDoc);
    ContentLbl->setBuddy(RichMemo);
    CreateRulers(rtfTab);
    rtfGrid->addWidget(HRuler, 0, 1);
    rtfGrid->addWidget(VRuler, 1, 0);
    rtfGrid->addWidget(RichMemo, 1, 1);
    ViewControl->addWidget(rtfTab);
    auto *imgScroll = new QScrollArea(ViewControl);
    Image = new QLabel(imgScroll);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgScroll->setWidget(Image);
    // The label fills the scroll area when the picture is small, and scroll bars appear when the
    // picture is larger than the area.
    imgScroll->setWidgetResizable(true);
    ViewControl->addWidget(imgScroll);
    HTMLPage = new QWidget(ViewControl);
    HTMLPage->setObjectName(QStringLiteral("HTMLTab"));
    auto *htmlLayout = new QVBoxLayout(HTMLPage);
    htmlLayout->setContentsMargins(0, 0, 0, 0);
    HTMLNotice = NoticeLabel(QString(), HTMLPage);
    HTMLNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    htmlLayout->addWidget(HTMLNotice);
    ViewControl->addWidget(HTMLPage);
    // The embedded document's page: what it holds and, for a word-processor
    // document, the button that opens it in the word processor.
    auto *olePage = new QWidget(ViewControl);
    olePage->setObjectName(QStringLiteral("OlePage"));
    auto *oleRows = new QVBoxLayout(olePage);
    oleRows->setContentsMargins(0, 0, 0, 0);
    OleNotice = NoticeLabel(QString(), olePage);
    OleNotice->setObjectName(QStringLiteral("OleContainer"));
    oleRows->addWidget(OleNotice, 1);
    EditOleBtn = new QPushButton(olePage);
    EditOleBtn->setObjectName(QStringLiteral("EditOleBtn"));
    oleRows->addWidget(EditOleBtn, 0, Qt::AlignLeft);
    connect(EditOleBtn, &QPushButton::clicked, this, &TPhraseFrame::EditEmbeddedDocument);
    ViewControl->addWidget(olePage);
    RTFDLabel = NoticeLabel(QString(), ViewControl);
    ViewControl->addWidget(RTFDLabel);
    // The file page: the embedded file's name, the button that chooses
    // another, and the preview below.
    auto *fileTab = new QWidget(ViewControl);
    fileTab->setObjectName(QStringLiteral("FileTab"));
    auto *fileRows = new QVBoxLayout(fileTab);
    fileRows->setContentsMargins(0, 0, 0, 0);
    auto *fileTop = new QHBoxLayout;
    FileNameLbl = new QLabel(fileTab);
    FileNameLbl->setObjectName(QStringLiteral("FileNameLbl"));
    FileNameLbl->setTextFormat(Qt::RichText);
    FileNameLbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    SelFileBtn = new QPushButton(fileTab);
    SelFileBtn->setObjectName(QStringLiteral("SelFileBtn"));
    fileTop->addWidget(FileNameLbl, 1);
    fileTop->addWidget(SelFileBtn);
    fileRows->addLayout(fileTop);
    FilePreviewPages = new QStackedWidget(fileTab);
    FilePreviewPages->setObjectName(QStringLiteral("FilePreviewPanel"));
    // The first preview page is the "no preview" notice. Translate finds it as widget(0), so it
    // has to stay first.
    FilePreviewPages->addWidget(NoticeLabel(QString(), FilePreviewPages));
    auto *previewScroll = new QScrollArea(FilePreviewPages);
    FilePreviewImage = new QLabel(previewScroll);
    FilePreviewImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    previewScroll->setWidget(FilePreviewImage);
    previewScroll->setWidgetResizable(true);
    FilePreviewPages->addWidget(previewScroll);
    FilePreviewText = new QPlainTextEdit(FilePreviewPages);
    FilePreviewText->setReadOnly(true);
    FilePreviewPages->addWidget(FilePreviewText);
    fileRows->addWidget(FilePreviewPages, 1);
    ViewControl->addWidget(fileTab);
    ViewControl->setCurrentIndex(pgRTF);
    data->addWidget(ViewControl, 1);
    // Hidden behind the unlock button it keeps its space, so the fields above stay in place.
    QSizePolicy keep = ViewControl->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ViewControl->setSizePolicy(keep);
    // Placed by hand over the space of the hidden content (PlaceUnlockButton).
    UnlockContentBtn = new QPushButton(DataPanel);
    // The button is a child of DataPanel but is put in no layout, so its position and size come
    // from PlaceUnlockButton alone.
    UnlockContentBtn->setObjectName(QStringLiteral("UnlockContentBtn"));
    UnlockContentBtn->hide();
    UnlockContentBtn->setIcon(
        ThemeIcon("changes-allow", QStyle::SP_DialogYesButton, UnlockContentBtn));
    UnlockContentBtn->setIconSize(QSize(ScaleFor96(48, this), ScaleFor96(48, this)));
    TargetEdit = new TPasteTargetFrame(ClientPanel);
    client->addWidget(TargetEdit);
    connect(UnlockContentBtn, &QPushButton::clicked, this, &TPhraseFrame::UnlockContentBtnClick);

    // Editing commands of the formatted editor.
    const auto action = [this](const char *Name, QKeySequence Key, void (TPhraseFrame::*Slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(Name));
        a->setShortcut(Key);
        // The shortcut works only while the editor itself has the focus. Ctrl+B pressed in the
        // description field, for example, does not turn the phrase bold.
        a->setShortcutContext(Qt::WidgetShortcut);
        RichMemo->addAction(a);
        connect(a, &QAction::triggered, this, Slot);
        return a;
    };
    BoldAct = action("rvActionFontBold1", QKeySequence(Qt::CTRL | Qt::Key_B), &TPhraseFrame::ToggleBold);
    ItalicAct = action("rvActionFontItalic1", QKeySequence(Qt::CTRL | Qt::Key_I), &TPhraseFrame::ToggleItalic);
    UnderlineAct =
        action("rvActionFontUnderline1", QKeySequence(Qt::CTRL | Qt::Key_U), &TPhraseFrame::ToggleUnderline);
    InsertNBSPAct = action("InsertNBSPAct", QKeySequence(Qt::CTRL | Qt::Key_Space), &TPhraseFrame::InsertNBSP);
    for (QAction *a : {BoldAct, ItalicAct, UnderlineAct})
        a->setCheckable(true);
    CreateFormatActions();
    CreateTableActions();
    CreateTabs();
    CreateSpelling();
    CreatePopupMenu();
    CreateMacroKeys();
    CreateTagBar();
    CreateDrops();
    CreateTypingAids();
    CreateViews();
    // True is returned whatever DoDefPaste did with the data, so the frame's paste stands in for
    // the editor's own.
    RichMemo->OnPaste = [this](const QMimeData *Data) {
        DoDefPaste(Data);
        return true;
    };

    connect(DescEdit, &QLineEdit::textChanged, this, &TPhraseFrame::DescEditChange);
    connect(RichMemo, &QTextEdit::textChanged, this, &TPhraseFrame::RichMemoChange);
    // The counts in the status bar follow the caret and the selection (one
    // that grows to the caret, as select-all at the end, keeps the caret).
    for (auto signal : {&QTextEdit::cursorPositionChanged, &QTextEdit::selectionChanged})
        connect(RichMemo, signal, this, [this] {
            // Loading moves the caret and the selection too, and SkipTextChange keeps that from
            // starting the timer. A start while the timer runs begins the wait again.
            if (!SkipTextChange)
                CharCountUpdateTimer.start();
        });
    // Entering the editor removes the marks of the last search before live spelling starts. The
    // delayed marking in LoadMode tests the focus for the same reason: a user already in the text
    // is not shown the marks again.
    RichMemo->OnFocusIn = [this] {
        RemoveHighligting();
        DoStartLiveSpelling(true);
        if (OnCtrlEnter)
            OnCtrlEnter(RichMemo);
    };
    RichMemo->OnFocusOut = [this] {
        DoStopLiveSpelling();
        HideGenderSuggestion();
        if (OnCtrlExit)
            OnCtrlExit(RichMemo);
    };
    RichMemo->OnCtrlWheel = [this](int Delta) {
        if (Delta > 0)
            ZoomBigger();
        else
            ZoomSmaller();
        return true;
    };
    RichMemo->OnZoomKey = [this](QKeyEvent *E) { return ZoomKey(E); };
    // Single shot with restart turns a burst of changes into one update: ten keys typed 100 ms
    // apart restart the 500 ms wait ten times, and the status is updated once, half a second after
    // the last key.
    CharCountUpdateTimer.setSingleShot(true);
    CharCountUpdateTimer.setInterval(500);
    connect(&CharCountUpdateTimer, &QTimer::timeout, this, &TPhraseFrame::DoUpdateStatus);
    // The panel stays hidden until LoadData is given a phrase.
    ClientPanel->hide();
    // Comes last because it sets texts on widgets and actions made in the steps above, CloseTabAct
    // among them. With no item loaded yet, UpdateOlePage takes its branch for no phrase and
    // UpdateControls returns at once.
    Translate();
}

// Qt deletes the child widgets in the base class destructor, after this class's own members are
// gone. The editor, the field and the tabs would then still hold callbacks into the frame and a
// pointer to fDoc, so those links are cut here while the frame is whole.
TPhraseFrame::~TPhraseFrame()
{
    // The editor reports nothing more to a frame that is going, and lets go
    // of the document before the document goes.
    RichMemo->OnFocusIn = RichMemo->OnFocusOut = nullptr;
    RichMemo->OnCtrlWheel = nullptr;
    RichMemo->OnZoomKey = nullptr;
    RichMemo->OnEditKey = nullptr;
    RichMemo->WantsKey = nullptr;
    RichMemo->OnPaste = nullptr;
    RichMemo->OnCtrlClick = nullptr;
    RichMemo->OnDoubleClick = nullptr;
    RichMemo->OnDrop = nullptr;
    RichMemo->OnCopy = nullptr;
    RichMemo->AfterKey = nullptr;
    RichMemo->disconnect(this);
    // The document sends signals of its own apart from the editor's, so it is disconnected
    // separately.
    if (QTextDocument *d = RichMemo->document())
        d->disconnect(this);
    DescEdit->disconnect(this);
    PhraseTabs->disconnect(this);
    // Letting go of the spelling marks changes the document's formats; the
    // window that listened for style changes may already be gone.
    SkipTextChange = SkipStyleChange = true;
    OnCurrentStyleChanged = nullptr;
    // Deleted while the editor still shows the old document, whose spelling marks it has to take
    // off. The skip flags set just above keep those format changes from being treated as edits.
    delete fLive;
    fLive = nullptr;
    DescLbl->removeEventFilter(this);
    TagPanel->removeEventFilter(this);
    RichMemo->viewport()->removeEventFilter(this);
    TagSplitter->disconnect(this);
    // Qt returns null for a handle that does not exist. Handle 1 is the one between the first and
    // the second child, so it is there only once something stands beside the description.
    if (QSplitterHandle *h = TagSplitter->handle(1))
        h->removeEventFilter(this);
    TabPanel->removeEventFilter(this);
    PhraseTabs->removeEventFilter(this);
    // A fresh, empty document takes the place of the frame's own. The editor is its parent, so it
    // goes when the editor goes.
    RichMemo->setDocument(new QTextDocument(RichMemo));
}

// The type is tested before the static cast, so any other kind of item gives null, as does no item
// at all. Callers test for null before they use the result.
TQozPhrase *TPhraseFrame::Phrase() const
{
    return curData && curData->DataType() == dtPhrase ? static_cast<TQozPhrase *>(curData) : nullptr;
}

// May run again with a phrase loaded, so it finishes by refreshing the parts whose text or state
// depends on that phrase.
void TPhraseFrame::Translate()
{
    DescLbl->setText(FrameText(40, "&Description"));
    UnlockContentBtn->setText(FrameText(1929, "Click to unlock"));
    CloseTabAct->setText(FrameText(3713, "Close this tab"));
    CloseOtherTabsAct->setText(FrameText(3714, "Close all other tabs"));
    CloseCurrentTabAct->setText(FrameText(0, "Close current tab"));
    RTFDLabel->setText(FrameText(3384, "Not supported format!"));
    SelFileBtn->setText(FrameText(4260, "Select file"));
    // Page 0 is the notice label put in by the constructor; the cast guards against another kind
    // of page standing there.
    if (auto *none = qobject_cast<QLabel *>(FilePreviewPages->widget(0)))
        none->setText(FrameText(4264, "No preview available for this file."));
    TargetEdit->Translate();
    HTMLNotice->setText(
        FrameText(0, "This phrase cannot be changed: its HTML is shown as stored."));
    EditOleBtn->setText(FrameText(6401, "Edit document"));
    UpdateOlePage();
    UpdateControls();
}

// Chooses the notice and the state of the button from the first bytes of the stored stream. A
// .docx is a ZIP archive, which begins with "PK". No phrase, an empty stream or any other
// beginning gives the "kept byte for byte" notice and hides the button.
void TPhraseFrame::UpdateOlePage()
{
    TQozPhrase *phrase = Phrase();
    // A word-processor document is stored as its .docx.
    const bool document = phrase && phrase->OLEStream().startsWith("PK");
    OleNotice->setText(document
                           ? FrameText(6406, "This phrase holds an embedded word-processor document. "
                                             "\"Edit document\" opens it in the word processor.")
                           : FrameText(0, "This phrase holds an embedded document object. It is kept byte for "
                                          "byte; such objects cannot be opened on this system."));
    EditOleBtn->setVisible(document);
    // The phrase is not tested again here, because document can be true only when there is one;
    // the order of the two operands matters for that.
    EditOleBtn->setEnabled(document && phrase->CheckCanChange(false, false));
}

// Hands the phrase to the word processor helper and stores the result if the helper reports a
// change. The right to change the phrase is asked here as well, so a button left enabled from an
// earlier state starts nothing.
void TPhraseFrame::EditEmbeddedDocument()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || !phrase->CheckCanChange(false, false))
        return;
    TWordHelper helper(phrase);
    QString error;
    // A second click cannot start another edit while this one runs. UpdateOlePage at the end sets
    // the button anew from the phrase.
    EditOleBtn->setEnabled(false);
    const bool ok = helper.Edit(window(), error);
    if (!ok) {
        Log.Add(QStringLiteral("Failed word editing at \"%1\": %2").arg(WordEditStep(), error), true, 8);
        // The step is kept outside this method and returned by reference. Clearing it after it is
        // logged keeps a later failure from naming this one's step.
        WordEditStep().clear();
        if (ShowMessage)
            ShowMessage(FrameText(6401, "Edit document"), error);
    } else if (helper.Changed()) {
        // Set before SaveData, since SavePhraseData reads the flag to learn that an embedded
        // document changed, and resets it afterwards.
        OleChanged = true;
        Log.Add(QStringLiteral("Embedded document stored back: ") + phrase->Description(), true, 0);
        SaveData();
    }
    // The page is refreshed here only if the same phrase is still shown; for another phrase,
    // LoadMode does this when it loads the content.
    if (Phrase() == phrase)
        UpdateOlePage();
}

void TPhraseFrame::UpdateAppStyle() {}

// Painting stops until EndUIUpdate is called, so the two belong together. A return between them
// would leave the frame frozen on screen.
void TPhraseFrame::BeginUIUpdate() { setUpdatesEnabled(false); }

void TPhraseFrame::EndUIUpdate()
{
    setUpdatesEnabled(true);
    // Applies the collected layout changes now instead of at the next pass of the event loop, so
    // the sizes are right as soon as this returns.
    if (layout())
        layout()->activate();
}

// Without an item, or with one that has no parent, the controls keep the state they had. Otherwise
// the right to change is read afresh and applied to the description and the content.
void TPhraseFrame::UpdateControls()
{
    if (!curData || !curData->ParentData())
        return;
    TFlagScope skip(SkipCheck);
    fDoEnabled = curData->CheckCanChangeLink();
    const bool enabled = DoEnabled();
    // Disabling the stacked widget also disables everything on its pages, as Qt passes the state
    // on to children.
    for (QWidget *w : {static_cast<QWidget *>(DescEdit), static_cast<QWidget *>(ViewControl)})
        w->setEnabled(enabled);
}

// Builds the label from the view mode, and leaves it empty for a mode with no case here, such as
// 5. While an earlier version is loaded the date and the user follow, as in "Picture: (version of
// <date> by <user>)". HistoryUserName must be set before this runs, which DoHistoryChange does
// before it reloads.
QString TPhraseFrame::GetContentCaption()
{
    QString s;
    switch (fViewMode) {
    case 0: s = FrameText(151, "Phrase text:"); break;
    case 1: s = FrameText(152, "Formatted phrase text:"); break;
    case 2: s = FrameText(153, "Picture:"); break;
    case 3: s = FrameText(158, "HTML text:"); break;
    case 4: s = FrameText(155, "Document:"); break;
    case 6: s = FrameText(150, "Embedded file:"); break;
    default: break;
    }
    if (curData && curData->HistoryLoaded()) {
        const QString when = QLocale().toString(curData->ModDate(), QLocale::ShortFormat);
        return s + QStringLiteral(" (") +
               FillText(FrameText(1044, "version of %s by %s"), {when, HistoryUserName}) + u')';
    }
    return s;
}

// Reads one option value from the text of a macro, beginning at the 1-based Offset and ending
// before "}" or before a space followed by "-". In "-size Big -x}" with Offset 7 the reading
// starts at "B", stops at the space before "-x" and gives "big".
void TPhraseFrame::GetMacroOptionValue(const QString &Text, int Offset, QString &Value)
{
    Value.clear();
    // An offset outside the text gives an empty value. Offset equal to the length is still valid
    // and reads the last character.
    if (Offset <= 0 || Offset > Text.size())
        return;
    const qsizetype from = Offset - 1;
    qsizetype end = -1;
    for (qsizetype i = from; i < Text.size(); ++i) {
        if (Text[i] == u'}') {
            end = i;
            break;
        }
        // The next character is looked at only when there is one, so a text that ends in a space
        // is read to its end without stepping past it.
        if (Text[i] == u' ' && i + 1 < Text.size() && Text[i + 1] == u'-') {
            // " -" behind three backslashes is escaped.
            if (i >= 3 && Text.mid(i - 3, 3) == QStringLiteral("\\\\\\"))
                continue;
            end = i;
            break;
        }
    }
    // With no end found, the rest of the text is the value. It comes back in lower case, so
    // callers compare it with lower-case words. The backslashes of an escaped " -" stay in it.
    Value = (end < 0 ? Text.mid(from) : Text.mid(from, end - from)).toLower();
}

// LoadType sets how far the loading goes: 1 stops after the description, 2 stops after the output
// target, and other values go on to the content, the tags and the read-only state. What comes
// after an early return keeps its former state.
void TPhraseFrame::LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool, bool CompareMode,
                            bool DisableEdit)
{
    // Another item shown: the new-phrase wizard of the last one ends.
    if (Data != curData)
        EndWizardBalloon();
    // Anything but a phrase empties the frame. With curData null, Phrase() gives null, and the
    // save and edit methods do nothing.
    if (!Data || Data->DataType() != dtPhrase) {
        curData = nullptr;
        ClientPanel->hide();
        TargetEdit->hide();
        return;
    }
    ClientPanel->show();
    // Only phrase databases keep an output target; phrase files have no place for it.
    TargetEdit->setVisible(Data->IsSQL());
    SavingPhraseData = false;
    OleChanged = FilesChanged = false;
    FCompareMode = CompareMode;
    if (LoadType == 0)
        fViewMode = 0;
    {
        TFlagScope skipText(SkipTextChange);
        TFlagScope skip(SkipCheck);
        // Must come before the description is put in the field. setText calls DescEditChange at
        // once, which writes the text into curData; with the old item still there, it would take
        // the new item's description. SkipCheck stops that handler before it touches the content.
        curData = Data;
        auto *phrase = static_cast<TQozPhrase *>(Data);
        DescEdit->setText(Data->Description());
        if (LoadType == 1)
            return;
        // The output target: the target first, its parameters read by it.
        if (auto *node = dynamic_cast<TQozData *>(Data)) {
            TargetEdit->SetExecTarget(node->ExecPasteTarget());
            TargetEdit->SetExecTargetParams(node->ExecPasteParams());
        }
        TargetEdit->setEnabled(!DisableEdit && !Data->HistoryLoaded());
        if (LoadType == 2)
            return;
        const QString plain = phrase->GetPlainText(false);
        // A phrase counts as new while its description is still the default text and its content
        // is empty or equal to that text. This is settled before LoadMode, which reads fWasNew to
        // decide about locking.
        fWasNew = Data->Description() == TranslateStr(1001) && (plain.isEmpty() || plain == Data->Description());
        LoadMode();
        LoadTags();
        if (!DisableEdit && !CompareMode && SetSyntaxLanguage)
            SetSyntaxLanguage(phrase->Language());
        EditDisabled = DisableEdit || Data->HistoryLoaded();
        // Has to follow LoadMode, which makes the editor writable in order to fill it.
        SetControlsReadOnly(this, EditDisabled);
    }
    if (!CompareMode)
        ActivateTabWithData(Data, true, false);
    UpdateControls();
}

void TPhraseFrame::ShowContentPage(int Page)
{
    ViewControl->setCurrentIndex(Page);
}

// Fills the page that fits the phrase's view mode. The changes are made under the skip flags, and
// the undo history and the modified mark are cleared at the end, so that loading does not count as
// editing.
void TPhraseFrame::LoadMode()
{
    // While this flag is set SavePhraseData stores nothing, so it has to be cleared before another
    // content is tried.
    fRichErrorOccured = false;
    TQozPhrase *phrase = Phrase();
    if (!phrase)
        return;
    auto *file = phrase->ParentFile();
    // Locking needs a parent file whose content is set to hidden. A phrase without a file is
    // shown, and so is a new one, so that the user can write it.
    const bool locked = file && !file->GetContentVisible() && !fWasNew;
    ViewControl->setVisible(!locked);
    UnlockContentBtn->setVisible(locked);
    if (locked) {
        Log.Add(QStringLiteral("Content locked: ") + phrase->Description(), true, 0);
        PlaceUnlockButton();
    }
    {
        // Without this flag clearing and filling the document would reach RichMemoChange, which
        // ends the state of a new phrase and may switch the view mode in the middle of loading.
        TFlagScope skipText(SkipTextChange);
        TFlagScope skipStyle(SkipStyleChange);
        const TEditedContext context(phrase);
        fDoc.Clear();
        fViewMode = phrase->ViewMode();
        // A document phrase with nothing in its stream is shown as plain text instead of an empty
        // document page.
        if (fViewMode == 4 && phrase->OLEStream().isEmpty())
            fViewMode = 0;
        ContentLbl->setText(GetContentCaption());
        // Plain text has no page of its own in use and is shown in the formatted editor, so mode 0
        // goes to page 1. Other modes equal their page number and are held within 0 to 6, so a
        // mode of 9 would show the file page.
        ShowContentPage(fViewMode == 0 ? pgRTF : qBound(0, int(fViewMode), 6));
        UpdateOlePage();
        RichMemo->setReadOnly(false);
        switch (fViewMode) {
        case 0:
            LoadPhraseText(phrase->GetPlainText(false));
            break;
        case 1:
            if (!LoadRichText(fDoc, phrase->RichText(), phrase->NewRichFormat())) {
                // The flag set here bars saving, so the content that could not be read stays
                // stored as it was.
                SetRichError(RichMacroSettings().LastRichLoadError);
                break;
            }
            // Macros are shown in the program's current display and colours.
            if (!ConvertLegacyMacroLabels(fDoc)) {
                UpdateMacroDisplay(fDoc);
                RecolorMacros();
            }
            RepaintTokens();
            break;
        case 2:
            ShowPicture();
            break;
        case 3:
            ShowHTML(phrase->HTMLText());
            break;
        case 6:
            ShowEmbeddedFile();
            break;
        default:
            break;
        }
        // What the user types next takes the style at the caret.
        QTextCursor c(fDoc.Document());
        c.movePosition(QTextCursor::Start);
        RichMemo->setTextCursor(c);
        // An empty document has no character to take a format from, so the editor is given the
        // base item style by hand.
        if (fDoc.IsEmpty())
            RichMemo->setCurrentCharFormat(fDoc.ItemFormat(0, QString()));
        // Otherwise the first Ctrl+Z would undo the loading itself and leave an empty editor.
        RichMemo->document()->clearUndoRedoStacks();
        // Only the user's edits are stored back.
        fDoc.Document()->setModified(false);
    }
    UpdateRulers();
    // The search's matches are marked once the content is shown.
    RemoveHighligting();
    // With the frame as the timer's context object, Qt drops the call if the frame is destroyed
    // within the 100 ms.
    if (!fHighlightText.isEmpty())
        QTimer::singleShot(100, this, [this] {
            if (!RichMemo->hasFocus())
                UpdateHighligting();
        });
    // The style at the start of the loaded content is reported afresh.
    fStyleReported = false;
    NotifyTextStyleChanged();
    UpdateParaActions();
    if (!FCompareMode && UpdatePhrasePopup)
        UpdatePhrasePopup(fViewMode, curData);
}

// Centres the button in DataPanel, a little below the middle. At 96 dpi, a 200 by 60 button in a
// 600 by 400 panel goes to x = (600 - 200) / 2 = 200 and y = 200 + 36 - 30 = 206. The sizes are
// those at the moment of the call.
void TPhraseFrame::PlaceUnlockButton()
{
    const QSize size = UnlockContentBtn->sizeHint();
    UnlockContentBtn->setGeometry((DataPanel->width() - size.width()) / 2,
                                  DataPanel->height() / 2 + ScaleFor96(36, this) -
                                      size.height() / 2,
                                  size.width(), size.height());
    // No layout keeps the button apart from its siblings, so it is brought to the front to be seen
    // and clicked.
    UnlockContentBtn->raise();
    const QPoint at = UnlockContentBtn->mapTo(window(), UnlockContentBtn->rect().center());
    Log.Add(QStringLiteral("Unlock button at %1,%2").arg(at.x()).arg(at.y()), true, 3);
}

void TPhraseFrame::UnlockContentBtnClick()
{
    TQozPhrase *phrase = Phrase();
    auto *file = phrase ? dynamic_cast<TQozFile *>(phrase->ParentFile()) : nullptr;
    if (!file)
        return;
    // Only a database keeps a view password to compare with; the check would
    // let any answer through for other files, so they stay locked.
    if (!file->GetContentVisible() && file->QozFileType() != ftSQL) {
        Log.Add(QStringLiteral("Content stays locked: %1 (no view password to check)")
                    .arg(phrase->Description()),
                true, 8);
        return;
    }
    // The file's own check: a database compares with its stored view password.
    if (!file->GetContentVisible() &&
        !file->ProcPWDRead(
            nullptr, false,
            FrameText(1933, "Enter the password to show the content of this phrase file"), false,
            true, false)) {
        Log.Add(QStringLiteral("Content stays locked: ") + phrase->Description(), true, 0);
        return;
    }
    // The file's own state has the last word: even after the password step, nothing is shown
    // unless the file now reports its content as visible.
    if (!file->GetContentVisible())
        return;
    // LoadMode has already filled the pages, so changing which widget is shown is enough and
    // nothing is loaded again.
    UnlockContentBtn->hide();
    ViewControl->show();
    // Qt counts the closing paragraph mark as a character, so an empty document reports 1; the
    // subtraction makes that 0.
    Log.Add(QStringLiteral("Content unlocked: %1, %2 characters shown")
                .arg(phrase->Description())
                .arg(RichMemo->document()->characterCount() - 1),
            true, 0);
}

// Appends the text in the base style. LoadMode clears the document first, so there the end is also
// the beginning.
void TPhraseFrame::LoadPhraseText(const QString &Text)
{
    fDoc.Caret().movePosition(QTextCursor::End);
    fDoc.SetCurTextStyleNo(0);
    InsertPhraseText(fDoc, Text, 0, false);
}

// A picture that cannot be read clears the label, so the one from the phrase shown before does not
// stay on screen.
void TPhraseFrame::ShowPicture()
{
    TQozPhrase *phrase = Phrase();
    QImage img;
    if (phrase && phrase->LoadGraphic(img))
        Image->setPixmap(QPixmap::fromImage(img));
    else
        Image->clear();
}

// The flag is set before anything is shown, because a message box runs its own event loop and a
// save could come in while it is open. The caller's ShowMessage is preferred; the box here stands
// in when there is none.
void TPhraseFrame::SetRichError(const QString &Error)
{
    fRichErrorOccured = true;
    UpdateControls();
    const QString caption = FrameText(825, "Error");
    const QString text = FillText(FrameText(3500, "The formatted text could not be loaded: %s"), {Error});
    if (ShowMessage) {
        ShowMessage(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, this);
    // The error text is shown as it is; left to guess, Qt could take angle brackets in it for
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// One factory is shared by the frames of the program. The reference lets the program assign it
// from outside; until then it is empty, and ShowHTML logs this and shows no browser.
std::function<TWebBrowserEx *(QWidget *Parent)> &TPhraseFrame::HTMLViewFactory()
{
    static std::function<TWebBrowserEx *(QWidget *)> factory;
    return factory;
}

void TPhraseFrame::ShowHTML(const QString &HTML)
{
    // A browser of its own for each phrase, so nothing of the last one stays.
    delete HTMLMemo;
    // Cleared at once, because the return below leaves without a new browser and SavePhraseData
    // tests this pointer before using it.
    HTMLMemo = nullptr;
    if (fHintWnd)
        fHintWnd->hide();
    if (!HTMLViewFactory()) {
        Log.Add(QStringLiteral("HTML phrase shown: no view"), true, 0);
        return;
    }
    HTMLMemo = HTMLViewFactory()(HTMLPage);
    HTMLMemo->setObjectName(QStringLiteral("HTMLMemo"));
    static_cast<QVBoxLayout *>(HTMLPage->layout())->addWidget(HTMLMemo, 1);
    HTMLMemo->SetDocumentEvent(QStringLiteral("mouseover"),
                               new TEventObject([this](const QVariantMap &E) { HTMLMouseOver(E); }));
    HTMLMemo->SetDocumentEvent(QStringLiteral("dblclick"),
                               new TEventObject([this](const QVariantMap &E) { HTMLDblClick(E); }));
    if (!FCompareMode)
        HTMLMemo->SetContextMenu([this](const QPoint &At) {
            if (QMenu *m = HTMLPopupPopup())
                m->popup(At);
        });
    // Edited in place (design mode) while the phrase may be changed.
    fHTMLDesign = DoEnabled() && !EditDisabled && !FCompareMode && !fRichErrorOccured;
    const bool loaded = HTMLMemo->LoadFromString(HTML, fHTMLDesign) == 0;
    // Without design mode SavePhraseData passes over the HTML, so a page that did not load cannot
    // be written over the stored one. The notice above the browser appears as well.
    if (!loaded)
        fHTMLDesign = false;
    HTMLNotice->setVisible(!fHTMLDesign);
    QString text;
    fLoadedHTML.clear();
    if (loaded) {
        HTMLMemo->GetBodyText(text);
        // The document as the browser writes it: only a change of it is stored.
        if (fHTMLDesign)
            HTMLMemo->GetDocumentHTML(fLoadedHTML);
    }
    Log.Add(QStringLiteral("HTML phrase shown: %1, %2 characters of text%3")
                .arg(loaded ? QStringLiteral("loaded") : QStringLiteral("not loaded"))
                .arg(text.trimmed().size())
                .arg(fHTMLDesign ? QStringLiteral(", editable") : QString()),
            true, 0);
}

// Writes the shown content back to the phrase in the form that fits its view mode. The database
// write follows in SaveData. Nothing happens after a failed load or when the phrase may not be
// changed.
void TPhraseFrame::SavePhraseData()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || fRichErrorOccured || !phrase->CheckCanChange(false, false))
        return;
    const int oldLength = fViewMode == 4 ? OldOLELength : int(phrase->GetPlainText(false).size());
    TFlagScope saving(SavingPhraseData);
    bool changed = false;
    if ((fViewMode == 0 || fViewMode == 1) && fDoc.Document()->isModified()) {
        const QString plain = GetRichViewText(fDoc);
        // What the document holds now decides the form, whatever it was loaded as. Plain text in
        // which one word was made bold is stored as formatted with mode 1, and formatted text with
        // its formatting removed goes back to plain with mode 0.
        if (IsRichFormatted(fDoc)) {
            // In the plain-code view typed macros are stored as runs.
            QByteArray rich;
            if (phrase->IsMobile())
                rich = GetRichViewRTF(fDoc);
            else
                GetStorableRVF(fDoc, rich);
            if (rich.isEmpty() && !fDoc.IsEmpty()) {
                // An export that failed never replaces what is stored.
                Log.Add(QStringLiteral("Phrase content not stored: the formatted text could not be written (%1)")
                            .arg(phrase->Description()),
                        true, 8);
                // Leaving here keeps the document marked as modified, so the next save tries
                // again.
                return;
            }
            changed = phrase->SetData(plain, rich, !phrase->IsMobile(), false, {}, {}, nullptr, nullptr, {});
            phrase->SetViewMode(1);
        } else {
            if (plain.isEmpty() && !fDoc.IsEmpty()) {
                Log.Add(QStringLiteral("Phrase content not stored: the text could not be written (%1)")
                            .arg(phrase->Description()),
                        true, 8);
                return;
            }
            changed = phrase->SetData(plain, {}, false, false, {}, {}, nullptr, nullptr, {});
            phrase->SetViewMode(0);
        }
        // The mode is read back from the phrase, so the frame follows what was really stored.
        fViewMode = phrase->StoredViewMode();
        fDoc.Document()->setModified(false);
    } else if (fViewMode == 3 && HTMLMemo && fHTMLDesign) {
        QString html;
        HTMLMemo->GetDocumentHTML(html);
        if (html.isEmpty() && !fLoadedHTML.isEmpty()) {
            // A document the browser could not give back never replaces what is stored.
            Log.Add(QStringLiteral("Phrase content not stored: the HTML could not be read (%1)")
                        .arg(phrase->Description()),
                    true, 8);
            return;
        }
        if (html != fLoadedHTML) {
            QString text;
            HTMLMemo->GetBodyText(text);
            changed = phrase->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, html);
            // The stored text becomes the new basis for comparison, so a second save without
            // further edits writes nothing.
            fLoadedHTML = html;
            fViewMode = phrase->StoredViewMode();
        }
    } else if (fViewMode == 4) {
        changed = OleChanged;
    } else if (fViewMode == 6) {
        // The check is on the left so that it runs even when FilesChanged is already true.
        changed = phrase->CheckEmbFilesUpdated() || FilesChanged;
    }
    OleChanged = FilesChanged = false;
    (void)oldLength; // the statistics of content changes are kept by the main window
    if (changed)
        Log.Add(QStringLiteral("Phrase content stored: ") + phrase->Description(), true, 0);
}

// The result tells whether the output target was changed, not whether the save took place: false
// also comes back after content alone was stored. The content and the description are put into the
// phrase first, and SaveAllSQL comes last so that it sees them.
bool TPhraseFrame::SaveData()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || !phrase->CheckCanChange(false, false))
        return false;
    // An earlier version on screen is not saved over the current one; the frame goes back to the
    // current version instead. Making an old version current is the work of DoHistoryOK.
    if (phrase->HistoryLoaded()) {
        DoHistoryCancel();
        return false;
    }
    TFlagScope saving(fIsSaving);
    SavePhraseData();
    phrase->SetDescription(DescEdit->text());
    bool result = false;
    if (PasteTargetChanged()) {
        phrase->SetExecPasteTarget(TargetEdit->ExecTarget());
        phrase->SetExecPasteParams(TargetEdit->ExecTargetParams());
        Log.Add(QStringLiteral("Output target stored: %1 (%2)").arg(phrase->Description()).arg(phrase->ExecPasteTarget()),
                true, 0);
        result = true;
    }
    phrase->SaveAllSQL(true);
    // From here on, changing the description no longer rewrites the content.
    fWasNew = false;
    return result;
}

bool TPhraseFrame::PasteTargetChanged()
{
    auto *node = dynamic_cast<TQozData *>(curData);
    if (!node || !node->IsSQL() || !node->CheckCanChange(false, false) || TargetEdit->IsEmpty())
        return false;
    // An unset target reads as the first choice: nothing changed then.
    const int stored = std::max(1, node->ExecPasteTarget());
    // A stored 0 is raised to 1 above, so an editor that shows choice 1 for an unset target counts
    // as unchanged and the save does not write a target of its own.
    if (TargetEdit->ExecTarget() != stored)
        return true;
    // Targets without parameters compare by the target alone (the node reads
    // its folder's parameters while it has no target of its own).
    const int t = TargetEdit->ExecTarget();
    // Targets 2, 4 and 5 have parameters. With both sides at 4 a different parameter text is a
    // change; with both at 3 it is ignored.
    return (t == 2 || t == 4 || t == 5) && TargetEdit->ExecTargetParams() != node->ExecPasteParams();
}

// Switches the mode as soon as an edit adds the first formatting or removes the last. Only two
// cases pass the test below: formatted content while the mode is not 1, and plain content while it
// is 1. The phrase itself gets its mode when it is saved.
void TPhraseFrame::CheckRichFormat()
{
    if (SkipStyleChange || !Phrase())
        return;
    const bool rich = IsRichFormatted(fDoc);
    if (rich == (fViewMode == 1) || (!rich && fViewMode == 0))
        return;
    fViewMode = rich ? 1 : 0;
    ContentLbl->setText(GetContentCaption());
    if (!FCompareMode && UpdatePhrasePopup)
        UpdatePhrasePopup(fViewMode, curData);
}

// The item and its tree node take the text on each change, during loading too. Past SkipCheck
// comes the part meant for the user's typing alone.
void TPhraseFrame::DescEditChange()
{
    if (!curData)
        return;
    curData->SetDescription(DescEdit->text());
    if (UpdateLinkTreeNode)
        UpdateLinkTreeNode(curData);
    if (SkipCheck)
        return;
    TQozPhrase *phrase = Phrase();
    if (fWasNew && phrase && !phrase->Metafile() && phrase->StoredRichText().isEmpty() &&
        phrase->StoredHTML().isEmpty() && ViewControl->currentIndex() == pgRTF) {
        // A new phrase's content follows its description until it is edited.
        TFlagScope skip(SkipTextChange);
        // SkipTextChange is set above so that RichMemoChange does not take this for an edit and
        // end the new state. Typing "Hi" gives the content "H" and then "Hi"; without the flag it
        // would stop following after "H".
        fDoc.Clear();
        InsertUnicodeText(fDoc, DescEdit->text());
    }
}

void TPhraseFrame::RichMemoChange()
{
    if (SkipTextChange)
        return;
    // The user's first own edit of the content cuts its tie to the description, so later changes
    // of the description leave the text alone.
    fWasNew = false;
    CheckRichFormat();
    CharCountUpdateTimer.start();
}

void TPhraseFrame::DoUpdateStatus()
{
    // A direct call also cancels the waiting timer, so the same state is not reported twice.
    CharCountUpdateTimer.stop();
    if (OnTextChanged)
        OnTextChanged(RichMemo);
}

// Walks down the widget tree from Control. Line edits become read-only instead of disabled, so
// their text can still be selected and copied, while buttons are disabled. TabPanel is left out
// with all it holds, so its tabs keep working while an old version is shown.
void TPhraseFrame::SetControlsReadOnly(QWidget *Control, bool Value)
{
    if (!Control || Control == TabPanel)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(Control))
        e->setReadOnly(Value);
    else if (auto *r = dynamic_cast<RichTextEdit *>(Control))
        r->SetReadOnlyView(Value);
    else if (qobject_cast<QAbstractButton *>(Control))
        Control->setEnabled(!Value);
    for (QObject *child : Control->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            SetControlsReadOnly(w, Value);
}

// A HID above 0 loads that version; any other value goes back to the current one if a version was
// loaded. Both ways end in a full reload of the frame.
void TPhraseFrame::DoHistoryChange(int HID, const QString &UserName)
{
    if (!curData)
        return;
    HistoryUserName = UserName;
    if (HID > 0) {
        // Edits of the current version are stored before an old one replaces them on screen. When
        // going from one old version to another this is skipped, since SaveData would leave the
        // history instead.
        if (!curData->HistoryLoaded())
            SaveData();
        curData->LoadAllHistory(HID);
    } else if (curData->HistoryLoaded()) {
        curData->LoadAllSQL();
        if (TQozPhrase *p = Phrase())
            p->EndLoadHistory();
    }
    LoadData(curData, 0, true, false, false);
}

// Drops the shown version: the item is read again from the database, the history state ends, and
// the frame is loaded from the start.
void TPhraseFrame::DoHistoryCancel()
{
    if (!curData)
        return;
    curData->LoadAllSQL();
    if (TQozPhrase *p = Phrase())
        p->EndLoadHistory();
    LoadData(curData, 0, true, false, false);
}

// Leaves the history state without reading anything again, so the content on screen stays.
// EndLoadHistory comes first because the caption depends on that state.
void TPhraseFrame::DoHistoryHide()
{
    if (TQozPhrase *p = Phrase())
        p->EndLoadHistory();
    EditDisabled = false;
    SetControlsReadOnly(this, false);
    ContentLbl->setText(GetContentCaption());
    UpdateControls();
}

// Keeps the version on screen as the current one. SaveData cannot serve here, since it cancels a
// loaded version, so the phrase is marked as modified and written directly. With no version loaded
// there is nothing to write.
void TPhraseFrame::DoHistoryOK()
{
    TQozPhrase *p = Phrase();
    if (!p)
        return;
    if (!p->HistoryLoaded()) {
        p->EndLoadHistory();
        return;
    }
    p->DoAllModified();
    p->SaveAllSQL(false);
}

} // namespace bvx
