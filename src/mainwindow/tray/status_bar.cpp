// The main window's status bar: the line about the focused item, the notices
// with their link, icon, progress bar and close button, and the clicks on it.
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/tray/typing_stats.h"
#include "platform/desktop/secret_store.h"
#include "platform/ipc/named_objects.h"

#include "editors/phrase_frame.h"
#include "editors/spell_checker.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/detail/editor_frames.h"

#include "foundation/text_chars.h"
#include "foundation/text_shortening.h"
#include "foundation/value_codec.h"
#include "foundation/web_links.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"
#include "settings/settings.h"
#include "ui/text_format.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextCursor>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <optional>

namespace bvx
{

namespace
{

// Converts a size given for 96 dpi to the widget's screen, in whole pixels rounded down: 7 at 120
// dpi is 840 / 96, so 8. A widget without a screen counts as 96 dpi and keeps the size.
int Scaled(const QWidget *W, int Size)
{
    const QScreen *s = W->screen();
    const int dpi = s ? int(s->logicalDotsPerInch()) : 96;
    return Size * dpi / 96;
}

// The three notice colours: normal, information (a finished run, a switch
// that can go back on), attention (a warning); the dark look has deep tones
// of them under light text.
QColor NoticeColor(int Kind)
{
    if (DarkAppTheme) {
        switch (Kind) {
        case 2:
            return QColor(0x26, 0x3d, 0x5c);
        case 3:
            return QColor(0x5c, 0x33, 0x2b);
        default:
            return QColor(0x52, 0x48, 0x1f);
        }
    }
    switch (Kind) {
    case 2: return QColor(0xdc, 0xec, 0xff);
    case 3: return QColor(0xff, 0xe3, 0xdc);
    default: return QColor(0xff, 0xf4, 0xc8);
    }
}

QColor NoticeTextColor()
{
    return DarkAppTheme ? QColor(0xf0, 0xf0, 0xf0) : QColor(Qt::black);
}

// The bar reports where a mouse button comes up, for the hidden language switch.
class TStatusBarMouse : public QObject
{
public:
    explicit TStatusBarMouse(std::function<void(QMouseEvent *)> Up, std::function<void()> Click,
                             QObject *Parent)
        : QObject(Parent), fUp(std::move(Up)), fClick(std::move(Click))
    {
    }
    // Watches releases without consuming them, so the label still gets the event and can follow
    // its links. Up runs for each button, Click just for the left one and after Up.
    bool eventFilter(QObject *O, QEvent *E) override
    {
        if (E->type() == QEvent::MouseButtonRelease) {
            auto *m = static_cast<QMouseEvent *>(E);
            fUp(m);
            if (m->button() == Qt::LeftButton)
                fClick();
        }
        return QObject::eventFilter(O, E);
    }

private:
    std::function<void(QMouseEvent *)> fUp;
    std::function<void()> fClick;
};

// Reports a widget's place whenever it moves or changes its size.
class TGeometryLog : public QObject
{
public:
    TGeometryLog(std::function<void(QWidget *)> Report, QWidget *Parent)
        : QObject(Parent), fReport(std::move(Report))
    {
    }
    bool eventFilter(QObject *O, QEvent *E) override
    {
        if ((E->type() == QEvent::Move || E->type() == QEvent::Resize ||
             E->type() == QEvent::Show) &&
            static_cast<QWidget *>(O)->isVisible())
            fReport(static_cast<QWidget *>(O));
        return QObject::eventFilter(O, E);
    }

private:
    std::function<void(QWidget *)> fReport;
};

} // namespace

TMainStatusBar::TMainStatusBar(QMainWindow *Window) : QObject(Window), fWindow(Window) {}

QStatusBar *TMainStatusBar::Bar() const
{
    return fWindow->statusBar();
}

// Views must be set before this runs, as its signal is connected here once; EditorFrames and
// FontBar are asked again on each focus change and may be set later.
void TMainStatusBar::Create()
{
    QStatusBar *bar = Bar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setAutoFillBackground(true);
    fStatusLabel = new QLabel(bar);
    fStatusLabel->setObjectName(QStringLiteral("StatusText"));
    // With rich text, plain strings have to pass through XMLEscape before they reach the label, or
    // a file name with "<" in it would be read as markup.
    fStatusLabel->setTextFormat(Qt::RichText);
    fStatusLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    fStatusLabel->setContentsMargins(Scaled(fWindow, 7), 0, 0, 0);
    bar->addWidget(fStatusLabel, 1);
    connect(fStatusLabel, &QLabel::linkActivated, this, [this](const QString &A) {
        SkipStatusClick = true;
        StatusBarAnchorClick(A);
    });
    connect(fStatusLabel, &QLabel::linkHovered, this, [this](const QString &A) {
        // Over a link the click belongs to the link.
        SkipStatusClick = !A.isEmpty();
    });
    auto *mouse = new TStatusBarMouse([this](QMouseEvent *E) { StatusBarMouseUp(E); },
                                      [this] { StatusBarClick(); }, bar);
    bar->installEventFilter(mouse);
    fStatusLabel->installEventFilter(mouse);
    if (Views)
        connect(Views, &TPhraseViews::CurrentItemChanged, this, [this] { UpdateStatusBar(); });
    // The editor's panels follow the focus within this window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) {
        TEditorFrames *frames = EditorFrames ? EditorFrames() : nullptr;
        // When the focus leaves the application Now is null, and for another window the second
        // test ends it: the edit mode stays as it was, so the panels do not vanish while a dialog
        // is open.
        if (!Now || Now->window() != fWindow || !frames)
            return;
        // The font bar edits the editor's selection: editing goes on there.
        if (QWidget *fontBar = FontBar ? FontBar() : nullptr; fontBar && fontBar->isAncestorOf(Now))
            return;
        TPhraseFrame *frame = frames->PhraseFrame();
        SetInEditMode(frame && frame->isAncestorOf(Now));
    });
    // Without a Secret Service the secrets sit in a plain file: the user is
    // told so, once a session, as soon as one is kept or read there.
    TSecretStore::SetPlainFileNotice([self = QPointer<TMainStatusBar>(this),
                                      told = false](const QString &File) mutable {
        // The store holds this callback and may outlive the bar, so the bar is reached through a
        // QPointer. The told flag lives inside the callback and is set before the notice is
        // queued, so two quick calls give one notice.
        if (told || !self)
            return;
        told = true;
        QTimer::singleShot(0, self, [self, File] {
            if (self)
                self->ShowStatusNotice(
                    3, XMLEscape(QStringLiteral("No Secret Service is running: secrets are stored unencrypted in %1")
                                     .arg(QDir::toNativeSeparators(File))),
                    false, QString(), QString());
        });
    });
    // The named objects (the single-instance lock, the events) moved to a
    // private folder because someone else took the usual one's name: said
    // once, when the window comes.
    static bool toldOfFolder = false;
    if (const TNamedObjectFolderSwitch moved = NamedObjectFolderSwitch(); !moved.Used.isEmpty() && !toldOfFolder) {
        // The flag is static, so a second status bar in the same process does not repeat the
        // notice.
        toldOfFolder = true;
        QString text = TranslateStrOr(6250, "The folder %s belongs to another user or is not a folder; this "
                                             "program uses its private folder %s instead.");
        // Each pass fills the first "%s" still left, so the usual folder takes the first place and
        // the private one the second; a translation with a single place simply drops the second.
        for (const QString &arg : {QDir::toNativeSeparators(moved.Usual), QDir::toNativeSeparators(moved.Used)})
            if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0)
                text.replace(at, 2, arg);
        QTimer::singleShot(0, this, [self = QPointer<TMainStatusBar>(this), text] {
            if (self)
                self->ShowStatusNotice(3, XMLEscape(text), false, QString(), QString());
        });
    }
}

void TMainStatusBar::SetStatusbarBarText(const QString &Html)
{
    if (fStatusLabel)
        fStatusLabel->setText(Html);
}

QString TMainStatusBar::StatusBarText() const
{
    return fStatusLabel ? fStatusLabel->text() : QString();
}

// Switches the bar to notice Mode, with 0 for the normal line. Asking for the current mode does
// nothing; otherwise StatusHintModeReplaces decides whether the new notice may push out the
// present one, and a refused request leaves the bar as it is.
void TMainStatusBar::SetStatusBarHintMode(int Mode)
{
    if (Mode == fStatusBarHintMode)
        return;
    // Noted before the priority test, so an update found while another notice holds the bar is
    // remembered, and StatusBarClick can still act on it.
    if (Mode == 10)
        fUpdatePending = true;
    if (!StatusHintModeReplaces(fStatusBarHintMode, Mode))
        return;
    // Leaving the update notice ends the check mode and the pending mark, so a later click on the
    // plain bar does not open the update. RefreshStatusBar has to save and restore both for this
    // reason.
    if (fStatusBarHintMode == 10) {
        if (SetUpdateCheckMode)
            SetUpdateCheckMode(false);
        fUpdatePending = false;
        if (TrayMenuChanged)
            TrayMenuChanged();
    }
    if ((Mode == 6 || Mode == 7) && !(LastSyncFile && LastSyncFile()))
        return;
    // Makes the static_cast in case 2 valid: past this test the current file exists and is a
    // TQozFile.
    if (Mode == 2 && !dynamic_cast<TQozFile *>(CurLevelFile ? CurLevelFile() : nullptr))
        return;
    // Set before the switch, because ResetStatusBar ends in UpdateStatusPanels and
    // UpdateStatusBar, and both hold back while the mode is not 0.
    fStatusBarHintMode = Mode;
    Log(QStringLiteral("Status notice %1").arg(Mode), 3);
    switch (Mode) {
    case 0:
        ResetStatusBar();
        break;
    case 1:
        ShowStatusNotice(1, XMLEscape(fStatusString), true, QString(), QString());
        break;
    case 2: {
        // The database could not be opened; the copy of its last load is offered.
        const auto *file = static_cast<TQozFile *>(CurLevelFile());
        const QDateTime copied = QFileInfo(file->CachePath()).lastModified();
        ShowStatusNotice(
            1,
            FillText(
                AppTextOr(
                    3995,
                    "The database cannot be opened. <a href=\"cache\">Show its copy</a> from %s"),
                {XMLEscape(QLocale().toString(copied, QLocale::ShortFormat))}),
            false, {}, {});
        break;
    }
    case 3: ShowStatusNotice(1, AppTextOr(3703, "A newer phrase file is available."), false, {}, {}); break;
    case 4: ShowStatusNotice(1, AppTextOr(3517, "Security software may slow down typing."), false, {}, {}); break;
    case 5:
        ShowStatusNotice(1, AppTextOr(3515, "Phrase files were found in your cloud folder. <a href=\"cloud\">Open</a>"),
                         false, {}, {});
        break;
    case 6:
        ShowStatusNotice(2, XMLEscape(SyncSummary ? SyncSummary() : QString()), false, {}, {});
        break;
    case 7:
        ShowStatusNotice(
            3,
            AppTextOr(4490, "Some users of this shared phrase file run an older program version."),
            false, {}, {});
        break;
    case 8:
        ShowStatusNotice(1,
                         AppTextOr(3923, "The backup folder is short of space. <a "
                                         "href=\"backupfolder\">Show the folder</a>"),
                         false, {}, {});
        break;
    case 9:
        ShowStatusNotice(1, AppTextOr(3685, "Phrase files changed. <a href=\"refresh\">Refresh</a>"), false, {}, {});
        // ShowStatusNotice leaves a close button on the bar; this notice loses it again. The
        // pointer is cleared so that the next notice makes a new button.
        if (CloseNotifStatusBtn) {
            delete CloseNotifStatusBtn;
            CloseNotifStatusBtn = nullptr;
        }
        break;
    case 10:
        if (TrayMenuChanged)
            TrayMenuChanged();
        ShowStatusNotice(
            1,
            UpdateCheckMode && UpdateCheckMode() && UpdateStatusText
                ? UpdateStatusText()
                : AppTextOr(3510, "An update is available. <a href=\"update\">Update</a>"),
            false, QStringLiteral("software-update-available"), QString());
        break;
    case 11:
        ShowStatusNotice(
            1,
            AppTextOr(4390, "Some folders of this file are hidden from you: you have no right "
                            "to read them."),
            false, QStringLiteral("dialog-information"), {});
        break;
    case 12: ShowStatusNotice(2, AppTextOr(925, "Typing is blocked."), false, {}, {}); break;
    case 15:
        ShowStatusNotice(1, AppTextOr(4480, "Welcome! <a href=\"wizard\">Set up the program</a>"),
                         false, {}, {});
        break;
    case 16:
    case 17:
    case 18: {
        // The three modes share one text. Mode 17 gives n = 1: text 332, the fallback "last used
        // list", and a link "undo1" that StatusBarAnchorClick turns back into the list to switch
        // on.
        const int n = Mode - 16;
        const QString what = AppTextOr(330 + 2 * n, n == 0 ? "clipboard cache" : n == 1 ? "last used list" : "last sentences");
        ShowStatusNotice(2,
                         AppTextOr(877, "The %s was switched off. <a href=\"undo%d\">Switch it on again</a>")
                             .replace(QLatin1String("%s"), what)
                             .replace(QLatin1String("%d"), QString::number(n)),
                         false, QStringLiteral("edit-undo"), QString());
        break;
    }
    default:
        break;
    }
}

// Dresses the bar as a notice: colours, text, optional icon and progress bar, and a close button.
// The mode number is not touched here; it belongs to SetStatusBarHintMode.
void TMainStatusBar::ShowStatusNotice(int Color, const QString &Text, bool ShowProgress,
                                      const QString &IconName, const QString &ButtonCaption)
{
    QStatusBar *bar = Bar();
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, NoticeColor(Color));
    pal.setColor(QPalette::WindowText, NoticeTextColor());
    bar->setPalette(pal);
    ClearStatusExtras();
    fStatusLabel->setContentsMargins(Scaled(fWindow, 10), 0, 0, 0);
    SetStatusbarBarText(Text);
    bar->setSizeGripEnabled(false);
    // A click must no longer count as one on the typing statistics line that may have stood here
    // before.
    fStatusBarMode = 0;
    if (!IconName.isEmpty()) {
        if (!NotifImg) {
            NotifImg = new QLabel(bar);
            NotifImg->setObjectName(QStringLiteral("NotifImg"));
            NotifImg->setContentsMargins(Scaled(fWindow, 10), 0, 0, 0);
            bar->insertWidget(0, NotifImg);
        }
        QIcon icon = QIcon::fromTheme(IconName);
        if (icon.isNull())
            icon = fWindow->style()->standardIcon(QStyle::SP_MessageBoxInformation);
        NotifImg->setPixmap(icon.pixmap(Scaled(fWindow, 16)));
        NotifImg->show();
    } else if (NotifImg) {
        delete NotifImg;
        NotifImg = nullptr;
    }
    if (!CloseNotifStatusBtn) {
        // An existing button stays as it is, caption and width.
        CloseNotifStatusBtn = new QToolButton(bar);
        CloseNotifStatusBtn->setObjectName(QStringLiteral("CloseNotifStatusBtn"));
        CloseNotifStatusBtn->setAutoRaise(true);
        CloseNotifStatusBtn->setIcon(
            QIcon::fromTheme(QStringLiteral("window-close"),
                             fWindow->style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
        if (!ButtonCaption.isEmpty()) {
            CloseNotifStatusBtn->setText(ButtonCaption);
            CloseNotifStatusBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            CloseNotifStatusBtn->setLayoutDirection(Qt::RightToLeft);
            CloseNotifStatusBtn->setFixedWidth(Scaled(fWindow, 90));
        } else {
            CloseNotifStatusBtn->setFixedWidth(Scaled(fWindow, 20));
        }
        connect(CloseNotifStatusBtn, &QToolButton::clicked, this, [this] { StatusNoticeCloseClick(); });
        bar->addPermanentWidget(CloseNotifStatusBtn);
    }
    CloseNotifStatusBtn->show();
    if (ShowProgress && !ProgressBar) {
        ProgressBar = new QProgressBar(bar);
        ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
        ProgressBar->setFixedWidth(Scaled(fWindow, 120));
        ProgressBar->setTextVisible(false);
        // The progress bar goes left of the text, behind the icon when there is one: index 1 with
        // NotifImg, 0 without.
        bar->insertWidget(NotifImg ? 1 : 0, ProgressBar);
    }
    // Draws the notice at once even if the caller goes on with long work. User input stays queued,
    // but timers and posted events can run here, so members may have changed when this returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Nulling matters as much as deleting: a ZoomTrackBar that is not null tells UpdateStatusPanels
// that the panels exist, and FrameTextChange and the zoom methods test their pointers too.
void TMainStatusBar::ClearStatusExtras()
{
    delete TextCountPanel;
    TextCountPanel = nullptr;
    delete DictPanel;
    DictPanel = nullptr;
    delete ZoomTrackBar;
    ZoomTrackBar = nullptr;
    delete ZoomTrackLbl;
    ZoomTrackLbl = nullptr;
}

void TMainStatusBar::ResetStatusBar()
{
    QStatusBar *bar = Bar();
    fStatusLabel->setContentsMargins(Scaled(fWindow, 7), 0, 0, 0);
    bar->setPalette(fWindow->palette());
    bar->setSizeGripEnabled(true);
    for (QWidget **w : {reinterpret_cast<QWidget **>(&NotifImg), reinterpret_cast<QWidget **>(&CloseNotifStatusBtn),
                        reinterpret_cast<QWidget **>(&ProgressBar)}) {
        delete *w;
        *w = nullptr;
    }
    // The editor's panels come back when the editor still has the focus.
    UpdateStatusPanels();
    UpdateStatusBar();
}

void TMainStatusBar::RefreshStatusBar()
{
    if (!fStatusLabel)
        return;
    if (fStatusBarHintMode == 1) {
        // A running progress keeps its bar; only the colours change.
        QPalette pal = Bar()->palette();
        pal.setColor(QPalette::Window, NoticeColor(1));
        pal.setColor(QPalette::WindowText, NoticeTextColor());
        Bar()->setPalette(pal);
        return;
    }
    if (fStatusBarHintMode != 0) {
        // The notice is made again in the colours of the new look.
        const int mode = fStatusBarHintMode;
        // Going through mode 0 forces the rebuild, since asking for the current mode returns at
        // once. For mode 10 that step clears the pending mark and the check mode, so both are
        // saved and put back before the notice is made again.
        const bool pending = fUpdatePending, checkMode = UpdateCheckMode && UpdateCheckMode();
        SetStatusBarHintMode(0);
        fUpdatePending = pending;
        if (SetUpdateCheckMode)
            SetUpdateCheckMode(checkMode);
        SetStatusBarHintMode(mode);
        return;
    }
    Bar()->setPalette(fWindow->palette());
    UpdateStatusPanels();
    UpdateStatusBar();
}

// During progress the button means cancel: it raises the request, which the running work has to
// look at. The dismissal is handed to PostNoticeDismissed instead of resetting the bar here, as a
// reset deletes the very button whose click is still being handled.
void TMainStatusBar::StatusNoticeCloseClick()
{
    if (fStatusBarHintMode == 15 && FirstStartHintClosed)
        FirstStartHintClosed();
    if (fStatusBarHintMode == 1)
        SetCancelRequested();
    if (PostNoticeDismissed)
        PostNoticeDismissed();
}

// Applies what closing a notice means for its mode, such as a setting to store, and then asks for
// the normal line. The mode is read first because the last call changes it; modes without a case
// are just closed.
void TMainStatusBar::WMNoticeDismissed()
{
    switch (fStatusBarHintMode) {
    case 3:
        if (Settings)
            Settings->SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowAutoEscape"), false);
        break;
    case 4:
        if (Settings)
            Settings->SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowAntivirusCheck"),
                               false);
        break;
    case 10:
        if (UpdateNoticeDismissed)
            UpdateNoticeDismissed();
        break;
    case 5:
        if (CloudNoticeDismissed)
            CloudNoticeDismissed();
        break;
    default:
        break;
    }
    SetStatusBarHintMode(0);
}

// Shows S as a progress notice. A MaxValue of 1 or more gives a bar from 0 to that value, 0 a bar
// without a known end, and a negative value text alone. With a hidden window, or when another
// notice keeps the bar, it returns early and WaitWindowStarted stays as it was.
void TMainStatusBar::StartWaitProgress(const QString &S, bool CanCancel, int MaxValue)
{
    // Cleared ahead of the early returns, so a cancel left from an earlier run cannot stop the new
    // one.
    ProgressCancelRequested = false;
    if (!fWindow->isVisible())
        return;
    fStatusString = S;
    SetStatusBarHintMode(1);
    if (fStatusBarHintMode != 1)
        return;
    WaitWindowStarted = true;
    if (CloseNotifStatusBtn)
        CloseNotifStatusBtn->setVisible(CanCancel);
    if (MaxValue >= 1 || MaxValue == 0) {
        // If mode 1 was already showing, SetStatusBarHintMode returned early and the bar may be
        // missing. The notice is then built again, which shows the close button, so CanCancel is
        // applied once more.
        if (!ProgressBar)
            ShowStatusNotice(1, XMLEscape(S), true, QString(), QString());
        if (CloseNotifStatusBtn)
            CloseNotifStatusBtn->setVisible(CanCancel);
        // With the bar at its usual width of 120, the text is indented by 136 - 120 = 16 pixels at
        // 96 dpi.
        fStatusLabel->setContentsMargins(Scaled(fWindow, 136) - ProgressBar->width(), 0, 0, 0);
        ProgressBar->setRange(0, MaxValue >= 1 ? MaxValue : 0); // 0..0: a marquee
        ProgressBar->setValue(0);
        ProgressBar->show();
    } else {
        fStatusLabel->setContentsMargins(Scaled(fWindow, 7), 0, 0, 0);
        if (ProgressBar)
            ProgressBar->hide();
    }
    SetStatusbarBarText(XMLEscape(S));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainStatusBar::StopWaitProgress()
{
    // Emptied first, because the switch to mode 0 runs UpdateStatusBar, which would otherwise be
    // given the finished work's text again.
    fStatusString.clear();
    if (fStatusBarHintMode == 1)
        SetStatusBarHintMode(0);
    ProgressCancelRequested = false;
    WaitWindowStarted = false;
    if (MenuStatesChanged)
        MenuStatesChanged();
}

// Zero or a negative value means one step on: at 4 it moves to 5, while 9 sets 9. A bar without a
// known end has maximum 0 and takes each call as a step.
void TMainStatusBar::UpdateWaitProgress(int AValue)
{
    if (fStatusBarHintMode != 1 || !ProgressBar)
        return;
    if (AValue <= 0 || ProgressBar->maximum() == 0)
        ProgressBar->setValue(ProgressBar->value() + 1);
    else
        ProgressBar->setValue(AValue);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainStatusBar::UpdateWaitText(const QString &Text)
{
    if (!WaitWindowStarted)
        return;
    // A notice holds the label, so its text is replaced directly; with none showing, the text goes
    // in as the status string, which UpdateStatusBar uses.
    if (fStatusBarHintMode != 0)
        SetStatusbarBarText(XMLEscape(Text));
    else
        SetStatusString(Text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainStatusBar::SetStatusString(const QString &S)
{
    fStatusString = S;
    UpdateStatusBar();
}

void TMainStatusBar::StatusBarClick()
{
    // Set while the pointer is over a link: the link's own signal does the work, and this click is
    // used up so that the action does not run twice.
    if (SkipStatusClick) {
        SkipStatusClick = false;
        return;
    }
    // Apart from 4, which opens the help, these notices treat a click anywhere on the bar like one
    // on the link in their text.
    switch (fStatusBarHintMode) {
    case 5:
        if (CloudFound)
            CloudFound();
        return;
    case 4:
        if (Help)
            Help(QStringLiteral("antivirus"));
        return;
    case 9:
        if (Refresh)
            Refresh();
        return;
    case 8:
        if (BackupFreeSpace)
            BackupFreeSpace();
        return;
    case 15:
        if (FirstStartWizard)
            FirstStartWizard();
        return;
    case 16:
    case 17:
    case 18: StatusBarAnchorClick(QStringLiteral("undo%1").arg(fStatusBarHintMode - 16)); return;
    default: break;
    }
    // Also reached from the plain line when an update is still pending. In check mode a click
    // calls CheckUpdates, otherwise UpdatesFound.
    if (fStatusBarHintMode == 10 || fUpdatePending) {
        if (!(UpdateCheckMode && UpdateCheckMode())) {
            if (UpdatesFound)
                UpdatesFound(true);
        } else if (CheckUpdates) {
            CheckUpdates();
        }
    } else if (fStatusBarMode == 1) {
        // The line of the typing statistics.
        if (Stats)
            Stats();
    }
}

// Carries out a link by its name. The fixed names are tried first; what is left is taken as the
// link of an item in the path, which DataOfLink looks up, and one that gives no item does nothing.
void TMainStatusBar::StatusBarAnchorClick(const QString &Anchor)
{
    SkipStatusClick = true;
    Log(QStringLiteral("Status link: ") + Anchor, 3);
    if (Anchor == QLatin1String("undo0") || Anchor == QLatin1String("undo1") ||
        Anchor == QLatin1String("undo2")) {
        if (TMainFile *file = MainFile ? MainFile() : nullptr) {
            TMainFile &main = *file;
            // The digit names the list: "undo2" gives 2 and switches the last sentences on.
            // Closing the notice is asked for even when there is no main file.
            const int n = Anchor.back().digitValue();
            if (n == 0)
                main.SetClipboardCacheActive(true);
            else if (n == 1)
                main.SetLastItemsActive(true);
            else
                main.SetLastSentenceActive(true);
        }
        SetStatusBarHintMode(0);
    } else if (Anchor == QLatin1String("wizard")) {
        if (FirstStartWizard)
            FirstStartWizard();
    } else if (Anchor == QLatin1String("update")) {
        if (CheckUpdates)
            CheckUpdates();
    } else if (Anchor == QLatin1String("updatemore")) {
        if (UpdatesFound)
            UpdatesFound(true);
    } else if (Anchor == QLatin1String("cloud")) {
        if (CloudFound)
            CloudFound();
    } else if (Anchor == QLatin1String("refresh")) {
        if (Refresh)
            Refresh();
    } else if (Anchor == QLatin1String("cache")) {
        if (auto *file = dynamic_cast<TQozFile *>(CurLevelFile ? CurLevelFile() : nullptr)) {
            file->TempLoadCache();
            SetStatusBarHintMode(0);
            if (MenuStatesChanged)
                MenuStatesChanged();
        }
    } else if (Anchor == QLatin1String("backupfolder")) {
        if (BackupFreeSpace)
            BackupFreeSpace();
    } else if (Anchor == QLatin1String("synclog")) {
        if (SyncLog)
            SyncLog(LastSyncFile ? LastSyncFile() : nullptr);
    } else if (Anchor == QLatin1String("syncusers")) {
        if (SyncUsers)
            SyncUsers(LastSyncFile ? LastSyncFile() : nullptr);
    } else if (TCustomQozData *item = DataOfLink ? DataOfLink(Anchor) : nullptr; item && Views) {
        // The links of the item's path name its folders: only a node still there is selected.
        Views->SelectDataNode(item, true, true, false);
    }
}

void TMainStatusBar::StatusBarMouseUp(QMouseEvent *E)
{
    if (E->button() != Qt::LeftButton)
        return;
    const Qt::KeyboardModifiers m = E->modifiers();
    if (!(m & Qt::ControlModifier) || !(m & Qt::AltModifier))
        return;
    const QStatusBar *bar = Bar();
    // The event may come from the label, so its global place is mapped to the bar. The switch
    // takes the right end: in a bar 800 wide at 96 dpi, x from 770 on.
    const QPoint at = bar->mapFromGlobal(E->globalPosition().toPoint());
    if (at.x() < bar->width() - Scaled(fWindow, 30))
        return;
    // The hidden switch between the first two languages (stored n chooses
    // language n-1), applied to the window at once.
    const int next = AppLanguage().CurrentLanguage() == 0 ? 2 : 1;
    // From the first language next is 2, logged as 1; from any other it is 1, logged as 0.
    Log(QStringLiteral("Language switched to %1").arg(next - 1), 0);
    if (Settings)
        Settings->SetValue(QStringLiteral("Dialogs"), QStringLiteral("Language"), next);
    if (ApplyLanguage)
        ApplyLanguage();
}

// Fills the label with the normal line, made from the status string, the focused item and the
// typing totals. While a notice is up it returns, so changes wait until ResetStatusBar calls it
// again.
void TMainStatusBar::UpdateStatusBar()
{
    if ((Closing && Closing()) || fStatusBarHintMode != 0 || !fStatusLabel)
        return;
    TStatusTextInput in;
    in.StatusString = fStatusString;
    TCustomQozData *item = Views ? Views->GetCurrentData() : nullptr;
    if (item) {
        in.HasItem = true;
        in.ItemIsFile = item->IsFileNode();
        const TPhraseViews::TTree tree = Views->ActiveTree();
        in.PhrasesFocused = tree == TPhraseViews::ttPhrasesTree;
        in.SelCount = Views->SelectedItems(tree).size();
        if (in.PhrasesFocused) {
            TFolderContentsModel &list = Views->ListModel();
            in.TopCount = list.rowCount();
            in.ParentRowShown = list.UpIndex().isValid();
        }
        in.StateText = ItemStateText(item);
        in.HtmlPath = item->GetHTMLDataPath(QStringLiteral(" \u00bb "));
        in.DataClicked = true;
    }
    const TTypingStats stats = Typing ? *Typing : TTypingStats();
    in.TotalPhrases = stats.TotalPhrases;
    in.TotalTimeSaved = stats.TotalTimeSaved;
    in.TotalMoneySaved = stats.TotalMoneySaved;
    in.MoneyText = MoneySavedText(stats.TotalMoneySaved, QLocale());
    const TStatusTextResult r = StatusText(in);
    // Kept for StatusBarClick, which calls Stats when this is 1.
    fStatusBarMode = r.Mode;
    if (r.Text != StatusBarText())
        Log(QStringLiteral("Status text: ") + r.Text, 3);
    SetStatusbarBarText(r.Text);
}

// Gathers the facts about the item and its file, and leaves the wording to the free function of
// the same name. A file node counts as its own file; when the file is no TQozFile there is no
// state text.
std::optional<QString> TMainStatusBar::ItemStateText(TCustomQozData *Item) const
{
    TCustomQozData *f = Item->IsFileNode() ? Item : Item->ParentFile();
    auto *file = dynamic_cast<TQozFile *>(f);
    if (!file)
        return std::nullopt;
    TItemStateInput in;
    const auto shortened = [](const QString &S) {
        return XMLEscape(ShortenText(S, 60, 8, 6, u"/\\"));
    };
    in.ShortFile = shortened(file->GetCurrentFile(false));
    in.CacheLoaded = file->CacheLoaded();
    in.BlockReason = file->BlockReason();
    in.SQLFile = file->QozFileType() == ftSQL;
    // Driver 2 stands for SQLite here and is also the filler for files that are not databases, so
    // the SQLite test needs SQLFile as well.
    in.DriverType = in.SQLFile ? file->DBDriverType() : 2;
    in.SQLite = in.SQLFile && in.DriverType == 2;
    in.TroubleshootUrl = GetSQLTroubleshootURL(
        Settings ? Settings->Int(QStringLiteral("Dialogs"), QStringLiteral("Language")) : 0);
    in.NetworkNoWrite = file->IsNetwork() && !file->CanWrite();
    in.Busy = file->IsBusy();
    in.BusyUser = shortened(file->LastEditUser());
    in.ReadOnly = file->GetReadOnly(true);
    in.Web = file->IsURL();
    in.FailedToLock = Item->FailedToLock();
    in.Removed = Item->DataRemoved();
    in.Editor = XMLEscape(Item->CurrentEditor());
    if (Item->CurrentEditDate().isValid())
        in.EditDate =
            QLocale().toString(Item->CurrentEditDate().toLocalTime(), QLocale::ShortFormat);
    in.CannotChange = !Item->CheckCanChange(false, false);
    in.Description = XMLEscape(Item->Description());
    if (Item->IsFolder() && !Item->IsFileNode()) {
        TCustomQozFolder *folder = Item->AsFolder();
        in.TrashOrTemplate = Item->IsTrashFolder() || Item->IsTemplate();
        in.InactiveFolder = !folder->Active();
        in.HiddenFolder = !folder->ShowInPopup();
    }
    // These facts go in for the file's own node and not for the items within it, and extended
    // files are left out.
    if (Item == file && file->DataType() != dtExtendedFile) {
        in.PhraseFile = true;
        in.SyncFailed =
            LastSyncFile && LastSyncFile() == file && LastSyncFailed && LastSyncFailed();
        switch (file->QozFileType()) {
        case ftNetwork:
            in.FileTypeText = QStringLiteral(" (") + AppTextOr(2971, "network") + u')';
            break;
        case ftURL:
            in.FileTypeText = QStringLiteral(" (") + AppTextOr(2972, "web") + u')';
            break;
        case ftSQL:
            in.FileTypeText = QStringLiteral(" (") + SqlDriverName(in.DriverType) + u')';
            break;
        default:
            break;
        }
        in.CurrentPath = XMLEscape(file->GetCurrentFile(true));
        // A file on this computer (a SQLite database too) tells when it last changed.
        const QDateTime modified = file->IsURL() || (in.SQLFile && !in.SQLite)
                                       ? QDateTime()
                                       : QFileInfo(file->GetCurrentFile(false)).lastModified();
        // Web files, databases other than SQLite and files that are not there give no valid time,
        // so their date stays out.
        if (modified.isValid())
            in.DateText = QLocale().toString(modified, QLocale::ShortFormat);
    }
    // The qualifier is needed: inside the class the plain name finds this member, which takes an
    // item.
    return bvx::ItemStateText(in);
}

} // namespace bvx

namespace bvx
{

void TMainStatusBar::SetInEditMode(bool On)
{
    if (fInEditMode == On)
        return;
    fInEditMode = On;
    UpdateStatusPanels();
}

// Brings the editor's panels in line with the edit mode: out of it they go, and in it they are
// built when no notice is up, none exist yet and there is a frame. Repeated calls are therefore
// harmless.
void TMainStatusBar::UpdateStatusPanels()
{
    if (!fInEditMode) {
        ClearStatusExtras();
        return;
    }
    // The "saved" notice gives way to the editor's panels; others stay.
    if (fStatusBarHintMode == 6)
        SetStatusBarHintMode(0);
    // Closing notice 6 above can already have built the panels, through ResetStatusBar and a
    // nested call of this method. The ZoomTrackBar test below then ends this one, so they are not
    // made twice.
    TEditorFrames *frames = EditorFrames ? EditorFrames() : nullptr;
    TPhraseFrame *frame = frames ? frames->PhraseFrame() : nullptr;
    if (fStatusBarHintMode != 0 || ZoomTrackBar || !frame)
        return;
    QStatusBar *bar = Bar();
    ZoomTrackBar = new QSlider(Qt::Horizontal, bar);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setRange(TPhraseFrame::kZoomMin, TPhraseFrame::kZoomMax);
    ZoomTrackBar->setSingleStep(TPhraseFrame::kZoomStep);
    ZoomTrackBar->setPageStep(TPhraseFrame::kZoomStep);
    ZoomTrackBar->setTickInterval(TPhraseFrame::kZoomStep);
    ZoomTrackBar->setTickPosition(QSlider::TicksBothSides);
    ZoomTrackBar->setFixedWidth(Scaled(fWindow, 154));
    ZoomTrackBar->setFocusPolicy(Qt::NoFocus);
    ZoomTrackLbl = new QLabel(bar);
    ZoomTrackLbl->setObjectName(QStringLiteral("ZoomTrackLbl"));
    ZoomTrackLbl->setFixedWidth(Scaled(fWindow, 44));
    TextCountPanel = new QLabel(bar);
    TextCountPanel->setObjectName(QStringLiteral("TextCountPanel"));
    bar->addPermanentWidget(TextCountPanel);
    DictPanel = new QLabel(bar);
    DictPanel->setObjectName(QStringLiteral("DictPanel"));
    DictPanel->setFixedWidth(Scaled(fWindow, 200));
    // Both filters are children of the panel and go with it in ClearStatusExtras. Up does nothing
    // here; a left release opens the menu.
    DictPanel->installEventFilter(
        new TStatusBarMouse([](QMouseEvent *) {}, [this] { ShowDictionaryPopup(); }, DictPanel));
    // Where the panel is, for a look at the window from outside.
    DictPanel->installEventFilter(new TGeometryLog(
        [this](QWidget *W) {
            const QPoint at = W->mapTo(fWindow, W->rect().center());
            Log(QStringLiteral("Dictionary panel at %1,%2").arg(at.x()).arg(at.y()), 3);
        },
        DictPanel));
    bar->addPermanentWidget(DictPanel);
    bar->addPermanentWidget(ZoomTrackBar);
    bar->addPermanentWidget(ZoomTrackLbl);
    UpdateDictionaryPanel();
    FrameTextChange();
    // The value is set before the signal is connected, so setting up the slider does not run
    // ZoomTrackBarChange; the call after it fills the zoom label once.
    ZoomTrackBar->setValue(frame->Zoom());
    connect(ZoomTrackBar, &QSlider::valueChanged, this, [this] { ZoomTrackBarChange(); });
    ZoomTrackBarChange();
    Log(QStringLiteral("Editor panels: zoom %1, dictionary %2%3")
            .arg(ZoomTrackLbl->text(),
                 fSelectedDict >= 0 && fSelectedDict < DictList.size()
                     ? DictionaryLanguageName(DictList[fSelectedDict])
                     : QString(),
                 DictPanel->text().startsWith(QLatin1String("<img")) ? QStringLiteral(" (checked)")
                                                                     : QString()),
        3);
}

namespace
{

// The dictionaries the spelling check finds, by name ("en_US").
QStringList SpellingDictionaries()
{
    // A dictionary found in two folders is listed once, by its file name without the last suffix:
    // "en_US.dic" gives "en_US". Sorting gives the list a fixed order, which fSelectedDict counts
    // in.
    QStringList dicts;
    for (const QString &folder : TSpellChecker::DictionaryFolders())
        for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files))
            if (!dicts.contains(f.completeBaseName()))
                dicts << f.completeBaseName();
    dicts.sort();
    return dicts;
}


} // namespace

void TMainStatusBar::UpdateDictionaryPanel()
{
    if (!DictPanel)
        return;
    // The folders are read again each time and the choice is found by its stored name, since an
    // index would shift when a dictionary is added.
    const QStringList dicts = SpellingDictionaries();
    DictList = dicts;
    if (dicts.isEmpty()) {
        fSelectedDict = -1;
        DictPanel->clear();
        return;
    }
    const int selected =
        dicts.indexOf(Settings->Str(QStringLiteral("Edit"), QStringLiteral("SelectedDict")));
    // None chosen yet: the one of the user's language.
    fSelectedDict = selected >= 0 ? selected : DefaultDictionaryIndex(dicts, SpellingLanguages());
    QString text = DictionaryLanguageName(dicts[fSelectedDict]).toHtmlEscaped();
    // While the spelling is checked, its picture stands before the language.
    if (Settings->Bool(QStringLiteral("Edit"), QStringLiteral("CheckSyntax"))) {
        const QIcon icon =
            QIcon::fromTheme(QStringLiteral("tools-check-spelling"),
                             fWindow->style()->standardIcon(QStyle::SP_DialogApplyButton));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const int edge = Scaled(fWindow, 16);
        icon.pixmap(edge, edge).save(&buffer, "PNG");
        // The picture travels inside the HTML as PNG data. "%2" fills width and height alike, and
        // the name goes in last, so a percent sign in it is not taken for a place to fill. The log
        // line in UpdateStatusPanels tells a checked panel by this leading "<img".
        text =
            QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\"/> %3")
                .arg(QString::fromLatin1(png.toBase64()))
                .arg(edge)
                .arg(text);
    }
    DictPanel->setTextFormat(Qt::RichText);
    DictPanel->setText(text);
}

void TMainStatusBar::ShowDictionaryPopup()
{
    if (DictList.isEmpty())
        return;
    if (!SyntaxPopup) {
        SyntaxPopup = new QMenu(fWindow);
        SyntaxPopup->setObjectName(QStringLiteral("SyntaxPopup"));
    }
    // Deletes the dictionary entries the menu made itself, with their connections, so repeated
    // openings do not pile them up.
    SyntaxPopup->clear();
    QAction *syntax = NamedAction(QStringLiteral("SyntaxAct"));
    const bool checking = Settings->Bool(QStringLiteral("Edit"), QStringLiteral("CheckSyntax"));
    if (syntax) {
        syntax->setCheckable(true);
        syntax->setChecked(checking);
        SyntaxPopup->addAction(syntax);
    }
    SyntaxPopup->addSeparator();
    // The dictionaries from the last to the first, each by its language.
    QStringList shown;
    for (int i = int(DictList.size()); i-- > 0;) {
        QString name = DictionaryLanguageName(DictList[i]);
        if (name.isEmpty())
            name = DictList[i];
        QAction *a = SyntaxPopup->addAction(name);
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(checking && i == fSelectedDict);
        // Its check mark toggles: one that no longer matches "Syntax check" switches it.
        connect(a, &QAction::triggered, this, [this, i](bool Checked) {
            // The choice is stored first, since SyntaxActExecute works with fSelectedDict. With
            // checking on, a click on the marked dictionary gives Checked false and switches
            // checking off; a click on another gives true, which matches the setting, and just
            // changes the dictionary.
            SelectDictionary(i);
            if (Checked != Settings->Bool(QStringLiteral("Edit"), QStringLiteral("CheckSyntax")))
                SyntaxActExecute(Checked);
        });
        shown << name;
    }
    // Above the status bar, from the middle of the dictionary panel.
    QPoint at = DictPanel && DictPanel->isVisible()
                    ? DictPanel->mapToGlobal(QPoint(DictPanel->width() / 2, 0))
                    : Bar()->mapToGlobal(QPoint(0, 0));
    at.ry() -= SyntaxPopup->sizeHint().height() + Scaled(fWindow, 5);
    Log(QStringLiteral("Dictionary menu: ") + shown.join(QStringLiteral(", ")), 3);
    SyntaxPopup->popup(at);
}

// An index outside the list is ignored. The name is saved before UpdateDictionaryPanel runs, as
// that reads the choice back from the settings.
void TMainStatusBar::SelectDictionary(int Index)
{
    if (Index < 0 || Index >= DictList.size())
        return;
    fSelectedDict = Index;
    Settings->SetValue(QStringLiteral("Edit"), QStringLiteral("SelectedDict"), DictList[Index]);
    if (TEditorFrames *frames = EditorFrames ? EditorFrames() : nullptr)
        frames->SetSpelling(DictList[Index], UserDataFolder(),
                            Settings->Bool(QStringLiteral("Edit"), QStringLiteral("CheckSyntax")));
    UpdateDictionaryPanel();
}

void TMainStatusBar::SyntaxActExecute(bool On)
{
    // The list is otherwise filled along with the dictionary panel, so it can be empty when the
    // check is switched on before a panel was built.
    if (DictList.isEmpty())
        DictList = SpellingDictionaries();
    // Nothing to check with: the entry stays unchecked.
    if (DictList.isEmpty())
        On = false;
    if (QAction *syntax = NamedAction(QStringLiteral("SyntaxAct"))) {
        // Setting the mark must not send the action's signals, or a handler on it could come back
        // into this method.
        const QSignalBlocker block(syntax);
        syntax->setCheckable(true);
        syntax->setChecked(On);
    }
    Settings->SetValue(QStringLiteral("Edit"), QStringLiteral("CheckSyntax"), On);
    if (On && (fSelectedDict < 0 || fSelectedDict >= DictList.size()))
        fSelectedDict = DefaultDictionaryIndex(DictList, SpellingLanguages());
    const QString dict = On && fSelectedDict >= 0 && fSelectedDict < DictList.size()
                             ? DictList[fSelectedDict]
                             : QString();
    // Switching off leaves dict empty, and the stored choice is kept for the next time.
    if (!dict.isEmpty())
        Settings->SetValue(QStringLiteral("Edit"), QStringLiteral("SelectedDict"), dict);
    // Off: the marks go and the checker holds no dictionary.
    if (TEditorFrames *frames = EditorFrames ? EditorFrames() : nullptr)
        frames->SetSpelling(dict, UserDataFolder(), On);
    Log(QStringLiteral("Syntax check: ") +
            (On ? QStringLiteral("on, ") + dict : QStringLiteral("off")),
        0);
    UpdateDictionaryPanel();
}

// Passes the slider's value to the label and the editor. The comparison ends the round trip: when
// the editor already has this zoom, it is not set again.
void TMainStatusBar::ZoomTrackBarChange()
{
    if (!ZoomTrackBar)
        return;
    ZoomTrackLbl->setText(ZoomLabelText(ZoomTrackBar->value()));
    TEditorFrames *frames = EditorFrames ? EditorFrames() : nullptr;
    if (frames && frames->PhraseFrame()->Zoom() != ZoomTrackBar->value())
        frames->PhraseFrame()->SetZoom(ZoomTrackBar->value());
}

void TMainStatusBar::FrameTextChange()
{
    TEditorFrames *frames = EditorFrames ? EditorFrames() : nullptr;
    TPhraseFrame *frame = frames ? frames->PhraseFrame() : nullptr;
    if (!TextCountPanel || !frame || !frame->RichMemo)
        return;
    QString text;
    {
        TFlagScope saving(frame->SavingPhraseData);
        text = GetRichViewText(frame->Doc());
    }
    // A line break counts as one character, as in the selection.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Line breaks part words as blanks do.
    const QString separators = QStringLiteral(" \t\r\n");
    // For "one two\r\nthree" the break is now one character, which gives 13 characters, and the
    // separators part the text into 3 words.
    const int chars = int(text.size()), words = CountWords(text, separators);
    const QTextCursor cursor = frame->RichMemo->textCursor();
    // Minus one stands for no selection, so it cannot be mistaken for a selection with zero words,
    // such as a few blanks.
    int selectedChars = -1, selectedWords = -1;
    // HasTextSelection is given the document and not the cursor, so the document's caret is
    // brought up to the editor's cursor first.
    frame->Doc().Caret() = cursor;
    if (HasTextSelection(frame->Doc())) {
        // Qt gives paragraph breaks in a selection as U+2029; turned into a line feed, they part
        // words and count as one character like those above.
        const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
        selectedChars = int(selected.size());
        selectedWords = CountWords(selected, separators);
    }
    const QString counts = TextCountsText(chars, words, selectedChars, selectedWords);
    if (counts == TextCountPanel->text())
        return;
    TextCountPanel->setText(counts);
    Log(QStringLiteral("Text counts: ") + counts, 3);
}

// The way back from the editor to the slider. Signals are blocked so that the new value is not
// sent to the editor again, and the label, which ZoomTrackBarChange would have filled, is set by
// hand.
void TMainStatusBar::SyncZoomTrackBar(int Zoom)
{
    if (!ZoomTrackBar || ZoomTrackBar->value() == Zoom)
        return;
    const QSignalBlocker block(ZoomTrackBar);
    ZoomTrackBar->setValue(Zoom);
    ZoomTrackLbl->setText(ZoomLabelText(Zoom));
}

} // namespace bvx
