/*
 * Asks a new user for update, clipboard, learning, network and statistics choices, one page at a
 * time. The constructor builds the pages, loads the learning boxes through the functions of
 * TFirstStartHost and counts the pages due; the show event sets the update and statistics
 * defaults. Next and Back lead through Advance to NextVisiblePage, which passes over optional
 * pages with nothing left to ask, and on to GoToPage. Learning boxes act when clicked and the
 * network box when Next leaves its page, while the other choices stay in their controls for the
 * caller to read once the dialog is accepted.
 */
#include "mainwindow/dialogs/first_start_wizard.h"

#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QLabel *HeadLabel(const QString &Name, int Id, const char *Fallback, QWidget *Parent)
{
    auto *l = new QLabel(AppTextOr(Id, Fallback), Parent);
    l->setObjectName(Name);
    QFont f = l->font();
    f.setBold(true);
    // Relative to the label's own font, so a 10 point font gives a 13 point heading.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    return l;
}

QLabel *InfoLabel(const QString &Name, int Id, const char *Fallback, QWidget *Parent)
{
    auto *l = new QLabel(AppTextOr(Id, Fallback), Parent);
    l->setObjectName(Name);
    l->setWordWrap(true);
    // The texts hold tags such as h2 and p, so the format is fixed and not left to Qt's guess.
    // Plain text added to such a label has to be escaped first, as is done with the hotkey on the
    // last page.
    l->setTextFormat(Qt::RichText);
    return l;
}

QCheckBox *Check(const QString &Name, int Id, const char *Fallback, QWidget *Parent)
{
    auto *c = new QCheckBox(AppTextOr(Id, Fallback), Parent);
    c->setObjectName(Name);
    return c;
}

// A page: its heading, its information and below them Body's controls, the
// first 24 pixels under the information and the others 6 apart.
QWidget *Page(const QString &Name, QLabel *Head, QLabel *Info, const QList<QWidget *> &Body,
              QStackedWidget *Parent)
{
    auto *page = new QWidget(Parent);
    page->setObjectName(Name);
    auto *v = new QVBoxLayout(page);
    if (Head) {
        // The labels and controls are created with the dialog as parent and move to their page
        // here, so that they show and hide with it.
        Head->setParent(page);
        v->addWidget(Head);
    }
    if (Info) {
        Info->setParent(page);
        v->addWidget(Info);
    }
    // The layout puts its own spacing between two widgets as well, so it is taken off the spacer:
    // for a gap of 24 and a spacing of 6 the spacer is 18.
    v->addSpacing(ScaleFor96(24, page) - v->spacing());
    bool first = true;
    for (QWidget *w : Body) {
        if (!first)
            v->addSpacing(ScaleFor96(6, page) - v->spacing());
        first = false;
        w->setParent(page);
        v->addWidget(w);
    }
    // Takes up the height left over, so the controls stay together at the top of the page.
    v->addStretch(1);
    return page;
}

} // namespace

TFirstStartWizDlg::TFirstStartWizDlg(const TFirstStartHost &Host, QWidget *Parent)
    : QDialog(Parent), fHost(Host)
{
    setObjectName(QStringLiteral("FirstStartWizDlg"));
    setWindowTitle(AppTextOr(3750, "Welcome to Brevantix"));
    // Set before the window is first shown, because changing a window flag hides a visible window.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setMinimumSize(600, 450);
    setMaximumHeight(675);

    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    LogoImg = new QLabel(this);
    LogoImg->setObjectName(QStringLiteral("LogoImg"));
    LogoImg->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    LogoImg->setPixmap(QApplication::windowIcon().pixmap(ScaleFor96(96, this)));
    top->addWidget(LogoImg);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    top->addWidget(PageControl, 1);
    main->addLayout(top, 1);

    // 0: welcome.
    WelcomeLbl =
        InfoLabel(QStringLiteral("WelcomeLbl"), 3751,
                  "<h2>Welcome!</h2><p>A few questions set the program up the way you like it. "
                  "Everything can be changed later in the settings.</p>",
                  this);
    // The order of the addWidget calls on PageControl gives each page its index, and GoToPage uses
    // the page number as that index. A page added or left out in between would shift the ones
    // after it.
    PageControl->addWidget(
        Page(QStringLiteral("WelcomeTab"), nullptr, WelcomeLbl, {}, PageControl));

    // 1: update checks.
    UpdatesLbl = HeadLabel(QStringLiteral("UpdatesLbl"), 3752, "Updates", this);
    UpdatesInfoLbl = InfoLabel(
        QStringLiteral("UpdatesInfoLbl"), 3753,
        "The program can look for new versions now and then. Which versions should it tell "
        "you about?",
        this);
    UpdatesCombo = new QComboBox(this);
    UpdatesCombo->setObjectName(QStringLiteral("UpdatesCombo"));
    // The caller stores the index of the chosen entry, so the order of the entries is part of the
    // setting's meaning; index 0 has to stay the one without checks.
    UpdatesCombo->addItems({tr("Do not check"), tr("Major"), tr("Minor"), tr("Experimental")});
    BetaCheck = Check(QStringLiteral("BetaCheck"), 344, "Check for beta versions", this);
    auto *silentRow = new QWidget(this);
    auto *silent = new QHBoxLayout(silentRow);
    silent->setContentsMargins(0, 0, 0, 0);
    silent->setSpacing(ScaleFor96(8, this));
    SilentUpdateCheck =
        Check(QStringLiteral("SilentUpdateCheck"), 4476, "Install automatically", silentRow);
    SilentUpdInfoImg = new QLabel(silentRow);
    SilentUpdInfoImg->setObjectName(QStringLiteral("SilentUpdInfoImg"));
    // A QLabel has no clicked signal, so eventFilter catches the mouse on it.
    SilentUpdInfoImg->installEventFilter(this);
    silent->addWidget(SilentUpdateCheck);
    silent->addWidget(SilentUpdInfoImg);
    silent->addStretch(1);
    PageControl->addWidget(Page(QStringLiteral("UpdatesTab"), UpdatesLbl, UpdatesInfoLbl,
                                {UpdatesCombo, BetaCheck, silentRow}, PageControl));

    // 2 and 3 belong to no page: the page sequence passes over them.
    PageControl->addWidget(new QWidget(PageControl));
    PageControl->addWidget(new QWidget(PageControl));

    // 4: clipboard history.
    ClbLbl = HeadLabel(QStringLiteral("ClbLbl"), 3761, "Clipboard Manager", this);
    ClbInfoLbl = InfoLabel(
        QStringLiteral("ClbInfoLbl"), 3762,
        "The clipboard history keeps what you copy, so that you can paste it again later.", this);
    ClbActiveCheck =
        Check(QStringLiteral("ClbActiveCheck"), 3763, "Keep a clipboard history", this);
    ClbFlushCheck = Check(QStringLiteral("ClbFlushCheck"), 3764,
                          "Clear the history when the program ends", this);
    PageControl->addWidget(Page(QStringLiteral("ClbTab"), ClbLbl, ClbInfoLbl,
                                {ClbActiveCheck, ClbFlushCheck}, PageControl));

    // 5: learning of typed text.
    ACLbl = HeadLabel(QStringLiteral("ACLbl"), 3765, "Auto-complete", this);
    ACInfoLbl = InfoLabel(QStringLiteral("ACInfoLbl"), 3766,
                          "The program can learn from what you type and offer it again.", this);
    ACActiveCheck =
        Check(QStringLiteral("ACActiveCheck"), 3767, "Learn corrections of mistyped words", this);
    ALSActiveCheck =
        Check(QStringLiteral("ALSActiveCheck"), 3773, "Learn the last sentences you type", this);
    ALWActiveCheck =
        Check(QStringLiteral("ALWActiveCheck"), 3774, "Learn the words you type often", this);
    LearnBtn = new QPushButton(AppTextOr(4479, "Learn"), this);
    LearnBtn->setObjectName(QStringLiteral("LearnBtn"));
    HelpBtn = new QPushButton(this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setFlat(true);
    HelpBtn->setText(QStringLiteral("?"));
    HelpBtn->setAccessibleName(AppTextOr(4479, "Learn"));
    // Learning from sent mail needs a mail program's profile with an account.
    const bool mail = Host.MailAvailable && Host.MailAvailable();
    // Visibility depends on the mail program alone; whether Learn can be clicked is decided apart
    // from it in LearnChecksChanged. An explicit hide outlasts the move into learnRow below.
    LearnBtn->setVisible(mail);
    HelpBtn->setVisible(mail);
    // The lambda keeps its own copy of Host, so it does not depend on the caller's object behind
    // the reference.
    connect(LearnBtn, &QPushButton::clicked, this, [Host] {
        if (Host.LearnFromMail)
            Host.LearnFromMail();
    });
    connect(HelpBtn, &QPushButton::clicked, this, [Host] {
        if (Host.ShowLearnHelp)
            Host.ShowLearnHelp();
    });
    // Learn 12 pixels below the boxes, its help button centred beside it.
    auto *learnRow = new QWidget(this);
    learnRow->setObjectName(QStringLiteral("LearnRow"));
    auto *learnLayout = new QHBoxLayout(learnRow);
    // Page leaves 6 pixels between body controls, and this top margin adds the other 6.
    learnLayout->setContentsMargins(0, ScaleFor96(6, learnRow), 0, 0);
    LearnBtn->setParent(learnRow);
    HelpBtn->setParent(learnRow);
    learnLayout->addWidget(LearnBtn, 0, Qt::AlignVCenter);
    learnLayout->addWidget(HelpBtn, 0, Qt::AlignVCenter);
    learnLayout->addStretch(1);
    PageControl->addWidget(Page(QStringLiteral("AutoLearnTab"), ACLbl, ACInfoLbl,
                                {ACActiveCheck, ALSActiveCheck, ALWActiveCheck, learnRow},
                                PageControl));

    // 6: network discovery.
    NetworkLbl = HeadLabel(QStringLiteral("NetworkLbl"), 3775, "Network", this);
    NetInfoLbl = InfoLabel(QStringLiteral("NetInfoLbl"), 3776,
                           "The program can look for phrase servers in your network.", this);
    BroadcastCheck =
        Check(QStringLiteral("BroadcastCheck"), 3777, "Look for servers in the network", this);
    // A proposal only: it is passed on when Next leaves the page. If the page is passed over
    // because the search is already on, the caller leaves that setting alone.
    BroadcastCheck->setChecked(true);
    PageControl->addWidget(
        Page(QStringLiteral("NetworkTab"), NetworkLbl, NetInfoLbl, {BroadcastCheck}, PageControl));

    // 7: statistics.
    StatsLbl = HeadLabel(QStringLiteral("StatsLbl"), 3768, "Statistics", this);
    StatsInfoLbl = InfoLabel(
        QStringLiteral("StatsInfoLbl"), 3769,
        "The program can count what it typed for you and show how much time it saved.", this);
    StatsActiveCheck = Check(QStringLiteral("StatsActiveCheck"), 3770, "Enable statistics", this);
    PageControl->addWidget(
        Page(QStringLiteral("StatsTab"), StatsLbl, StatsInfoLbl, {StatsActiveCheck}, PageControl));

    // 8: finish.
    FinishLbl = InfoLabel(
        QStringLiteral("FinishLbl"), 3771,
        "<h2>Done</h2><p>The program now runs in the notification area. Click its icon for your "
        "phrases.</p>",
        this);
    // Where the phrases are found again: the key that opens their menu.
    if (const QString key = fHost.PopupHotkeyText ? fHost.PopupHotkeyText() : QString(); !key.isEmpty())
        FinishLbl->setText(FinishLbl->text() + QStringLiteral("<p><b>%1</b></p>").arg(key.toHtmlEscaped()));
    PageControl->addWidget(Page(QStringLiteral("FinishTab"), nullptr, FinishLbl, {}, PageControl));

    auto *bottom = new QHBoxLayout;
    AdvProgress = new QProgressBar(this);
    AdvProgress->setObjectName(QStringLiteral("AdvProgress"));
    QFont small = AdvProgress->font();
    small.setPointSize(9);
    AdvProgress->setFont(small);
    PageBar = new QProgressBar(this);
    PageBar->setObjectName(QStringLiteral("PageBar"));
    // Kept in step with AdvProgress, but not shown.
    PageBar->setVisible(false);
    PrevBtn = new QPushButton(AppTextOr(2801, "<< &Back"), this);
    PrevBtn->setObjectName(QStringLiteral("PrevBtn"));
    NextBtn = new QPushButton(AppTextOr(2802, "&Next >>"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setDefault(true);
    bottom->addWidget(AdvProgress, 1);
    bottom->addWidget(PageBar);
    bottom->addWidget(PrevBtn);
    bottom->addWidget(NextBtn);
    main->addLayout(bottom);

    connect(NextBtn, &QPushButton::clicked, this, &TFirstStartWizDlg::NextBtnClick);
    connect(PrevBtn, &QPushButton::clicked, this, &TFirstStartWizDlg::PrevBtnClick);
    connect(UpdatesCombo, &QComboBox::currentIndexChanged, this,
            &TFirstStartWizDlg::UpdatesComboChange);
    // The explanation opens when the user ticks the box, not when showEvent sets it or while the
    // window is hidden.
    connect(SilentUpdateCheck, &QCheckBox::toggled, this, [this](bool On) {
        if (On && !fSkipCheck && isVisible())
            ShowSilentHint();
    });
    // Connected to toggled, so a change made by code also updates the box that depends on this
    // one.
    connect(ClbActiveCheck, &QCheckBox::toggled, this, &TFirstStartWizDlg::ClbActiveCheckClick);
    // The learning switches take effect as soon as their box is clicked.
    for (auto [box, set] : {std::pair{ACActiveCheck, &TFirstStartHost::SetDoCorrectFolder},
                            std::pair{ALSActiveCheck, &TFirstStartHost::SetDoLastSentence},
                            std::pair{ALWActiveCheck, &TFirstStartHost::SetDoLastWords}})
        connect(box, &QCheckBox::clicked, this, [this, set](bool On) {
            if (fHost.*set)
                (fHost.*set)(On);
            LearnChecksChanged();
        });

    // The boxes start with the current settings, and a missing function counts as off. The setters
    // hang on clicked, which setChecked does not emit, so loading a state does not write it back.
    for (auto [box, get] : {std::pair{ACActiveCheck, &TFirstStartHost::DoCorrectFolder},
                            std::pair{ALSActiveCheck, &TFirstStartHost::DoLastSentence},
                            std::pair{ALWActiveCheck, &TFirstStartHost::DoLastWords}})
        box->setChecked((fHost.*get) && (fHost.*get)());
    LearnChecksChanged();

    // The pages the user will see: welcome, updates, statistics, finish and
    // the optional ones that are due now.
    fPageCount = 4;
    // Walks the pages as Next would, starting after the welcome page. The four fixed pages are in
    // the count already, so updates is not added again. With clipboard history, learning and
    // network search all off, pages 4, 5 and 6 are added and the count is 7.
    for (int p = NextVisiblePage(0, 1); p < kStatsPage; p = NextVisiblePage(p, 1))
        if (p != kUpdatesPage)
            ++fPageCount;
    // The walk above may have set this flag in NextVisiblePage. It has to be cleared, so that the
    // network page is judged afresh when the user gets there.
    fShowNetwork = false;
    PageBar->setRange(1, fPageCount);
    // Starting at 0 lets the welcome page already count as a step: with 7 pages the bar begins at
    // 1 of 7 and is full at 7, on the last page.
    AdvProgress->setRange(0, fPageCount);
    AdvProgress->setValue(1);
    PageBar->setValue(1);
    GoToPage(kWelcomePage);
}

// Gives the next page to show from Start, or from the current page if Start is negative, in the
// direction of Step (1 or -1). Only pages 1 to 6 are tested; 0, 7 and 8 are returned as they are.
// From page 1 with a history already kept, 2, 3 and 4 are passed and 5 is tested next. The
// settings are read at each call, so the answer can change while the wizard is open.
int TFirstStartWizDlg::NextVisiblePage(int Start, int Step)
{
    int page = (Start < 0 ? fCurPage : Start) + Step;
    while (page >= 1 && page <= 6) {
        bool stop = false;
        switch (page) {
        case kUpdatesPage:
            stop = true;
            break;
        case kClbPage:
            // Shown unless a history is already kept; a missing function counts as none kept.
            stop = !(fHost.ClipCacheActive && fHost.ClipCacheActive());
            break;
        case kAutoLearnPage:
            // Passed over only if all three kinds of learning are on; one that is off, or whose
            // function is missing, brings the page up.
            stop = !(fHost.DoCorrectFolder && fHost.DoCorrectFolder() && fHost.DoLastSentence &&
                     fHost.DoLastSentence() && fHost.DoLastWords && fHost.DoLastWords());
            break;
        case kNetworkPage:
            // Next on this page may switch the search on, which would make the page vanish on the
            // way back. Once it has been due, the flag keeps it in the sequence, so the user can
            // return and change the answer.
            stop = !(fHost.Broadcasts && fHost.Broadcasts()) || fShowNetwork;
            if (stop)
                fShowNetwork = true;
            break;
        default:
            break;
        }
        if (stop)
            break;
        page += Step;
    }
    return page;
}

void TFirstStartWizDlg::GoToPage(int Page)
{
    // NextVisiblePage and NextBtnClick go by this number, so it has to change together with the
    // visible page.
    fCurPage = Page;
    PageControl->setCurrentIndex(Page);
    PrevBtn->setVisible(Page > kWelcomePage);
    // Only page 8 lies beyond the statistics page, so the button reads Finish there and Next on
    // the others.
    NextBtn->setText(Page > kStatsPage ? AppTextOr(2803, "Finish") : AppTextOr(2802, "&Next >>"));
    PageControl->currentWidget()->update();
}

// Both bars move by one for a page change, however many page numbers were passed over: going from
// 1 to 5 is still one step.
void TFirstStartWizDlg::Advance(int Step)
{
    GoToPage(NextVisiblePage(-1, Step));
    AdvProgress->setValue(AdvProgress->value() + Step);
    PageBar->setValue(PageBar->value() + Step);
}

// Does what the current page needs before it is left. A return in place of the break keeps Advance
// from running, so the page stays.
void TFirstStartWizDlg::NextBtnClick()
{
    switch (fCurPage) {
    case kUpdatesPage:
        // No is the default button, and any answer other than Yes keeps the checks on.
        if (UpdatesCombo->currentIndex() == 0 &&
            ShowMessageBox(
                this,
                AppTextOr(3772,
                          "Without update checks you will not hear of fixes and new versions. "
                          "Switch the update checks off?"),
                AppTextOr(840, "Question"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            // Puts the choice back to the first entry that checks for updates and stays on the
            // page, so the user sees the change and has to press Next again.
            UpdatesCombo->setCurrentIndex(1);
            UpdatesComboChange();
            return;
        }
        break;
    case kNetworkPage:
        if (fHost.SetBroadcasts)
            fHost.SetBroadcasts(BroadcastCheck->isChecked());
        break;
    case kFinishPage:
        // The only place that accepts the dialog; the caller stores the remaining choices only
        // after this.
        accept();
        return;
    default:
        break;
    }
    Advance(1);
}

void TFirstStartWizDlg::PrevBtnClick()
{
    // Going back runs none of the steps of NextBtnClick, so a changed network box is not passed on
    // by it.
    if (fCurPage > kWelcomePage)
        Advance(-1);
}

void TFirstStartWizDlg::showEvent(QShowEvent *E)
{
    // The window already counts as visible during its show event, so isVisible alone would not
    // mark the changes below as made by code.
    fSkipCheck = true;
    // These defaults replace whatever was set on the controls before the window was shown.
    UpdatesCombo->setCurrentIndex(1);
    SilentUpdateCheck->setChecked(false);
    BetaCheck->setChecked(true);
    // Called directly as well, since the combo box sends no signal if its index was 1 already.
    UpdatesComboChange();
    StatsActiveCheck->setChecked(true);
    ClbActiveCheckClick();
    fSkipCheck = false;
    // The tooltip is also the store of the text that ShowSilentHint puts in its box.
    SilentUpdInfoImg->setToolTip(
        AppTextOr(4487, "Updates are downloaded, checked and installed without a question; you are "
                        "told when it is done."));
    QIcon icon;
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // If the program's own icon cannot be loaded, the style's information icon takes its place, so
    // the label does not stay empty.
    if (LoadResIconForDPI(icon, QStringLiteral("MENU_ICON_%s8"), dpi, 32, false))
        SilentUpdInfoImg->setPixmap(icon.pixmap(ScaleFor96(16, this)));
    else
        SilentUpdInfoImg->setPixmap(
            style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(ScaleFor96(16, this)));
    QDialog::showEvent(E);
    raise();
    activateWindow();
}

bool TFirstStartWizDlg::eventFilter(QObject *Watched, QEvent *E)
{
    // Reacts to the release of any mouse button; the event then goes on to the base class and is
    // not swallowed.
    if (Watched == SilentUpdInfoImg && E->type() == QEvent::MouseButtonRelease)
        ShowSilentHint();
    return QDialog::eventFilter(Watched, E);
}

void TFirstStartWizDlg::UpdatesComboChange()
{
    // Index 0 means no checks, so both update options are greyed out. They keep their check marks,
    // which come back into use when another entry is chosen.
    BetaCheck->setEnabled(UpdatesCombo->currentIndex() != 0);
    SilentUpdateCheck->setEnabled(BetaCheck->isEnabled());
}

void TFirstStartWizDlg::ClbActiveCheckClick()
{
    // The clearing option has a meaning only with a history; its check mark is kept while it is
    // greyed out.
    ClbFlushCheck->setEnabled(ClbActiveCheck->isChecked());
}

void TFirstStartWizDlg::LearnChecksChanged()
{
    // One ticked box is enough: Learn is greyed out only when all three are clear.
    LearnBtn->setEnabled(ACActiveCheck->isChecked() || ALSActiveCheck->isChecked() ||
                         ALWActiveCheck->isChecked());
}

void TFirstStartWizDlg::ShowSilentHint()
{
    const QString hint = SilentUpdInfoImg->toolTip();
    // The text is set in showEvent; without one no empty box is opened.
    if (!hint.isEmpty())
        ShowMessageBox(this, hint, QApplication::applicationDisplayName(),
                       MB_OK | MB_ICONINFORMATION);
}

} // namespace bvx
