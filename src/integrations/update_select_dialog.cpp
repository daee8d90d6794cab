/*
 * Lets the user pick one of the offered updates and turns the answer into an update kind.
 * ShowUpdateSelection reads the offers from the shared UpdateState, lists them in a modal dialog
 * and, once that is accepted, maps the marked radio button to a result. The dialog rebuilds its
 * rich text from the same state when the selected line changes. Skipped versions and the silent
 * choice are written back to UpdateState; downloading is left to the caller.
 */
#include "integrations/update_select_dialog.h"

#include "foundation/system_versions.h"
#include "foundation/web_links.h"
#include "integrations/update_check.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bvx {

namespace {

// English texts where the language data has none.
const char *KindCaption(int kind)
{
    switch (kind) {
    case -1: return "Beta version";
    case 0: return "New version";
    case 1: return "Major update";
    case 2: return "Minor update";
    case 3: return "Experimental update";
    default: return "";
    }
}

// %ver is replaced by name, but the two %s are filled in order, first the address inside the link
// and then a text after it, so a translated message has to keep that order.
const char *KindMessage(int kind)
{
    switch (kind) {
    case -1: return "Beta version %ver is available for testing. <a href=\"%s\">What is new</a>%s";
    case 0: return "The new version %ver is available. <a href=\"%s\">What is new</a>%s";
    case 1: return "Update %ver brings new features and fixes. <a href=\"%s\">What is new</a>%s";
    case 2: return "Update %ver fixes faults of this version. <a href=\"%s\">What is new</a>%s";
    case 3: return "Experimental update %ver is available. <a href=\"%s\">What is new</a>%s";
    default: return "";
    }
}

// "%s" placeholders filled in order; "%%" is one "%".
QString FillPlaceholders(const QString &text, const QStringList &args)
{
    // One pass over the source, so a % inside an inserted argument stays as it is. A %s beyond the
    // list gives nothing. "100%% of %s" with the argument "5" becomes "100% of 5", and a lone % is
    // copied.
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size()) {
            if (text[i + 1] == u's') {
                out += next < args.size() ? args[next] : QString();
                ++next;
                ++i;
                continue;
            }
            if (text[i + 1] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

TUpdateSelDlg::TUpdateSelDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("UpdateSelDlg"));
    MsgLbl = new QLabel(AppTextOr(2472, "A new version is available."), this);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setWordWrap(true);
    LogoImg = new QLabel(this);
    LogoImg->setObjectName(QStringLiteral("LogoImg"));
    const QString about = QDir(UpdateEnvironment().ProgramFolder).filePath(QStringLiteral("about.bmp"));
    QPixmap logo;
    // With an empty folder the path would be a bare file name, looked up in the working directory.
    // A missing or unreadable picture leaves the pixmap null, and the program icon takes its
    // place.
    if (!UpdateEnvironment().ProgramFolder.isEmpty() && QFileInfo(about).isFile())
        logo.load(about);
    if (logo.isNull())
        logo = ProgramIcon().pixmap(64, 64);
    LogoImg->setPixmap(logo);
    SelUpdCombo = new QComboBox(this);
    SelUpdCombo->setObjectName(QStringLiteral("SelUpdCombo"));
    SelLbl = new QLabel(this);
    SelLbl->setObjectName(QStringLiteral("SelLbl"));
    SelLbl->setVisible(false);
    HTMLbl = new QLabel(this);
    HTMLbl->setObjectName(QStringLiteral("HTMLbl"));
    HTMLbl->setWordWrap(true);
    HTMLbl->setTextFormat(Qt::RichText);
    HTMLbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(HTMLbl, &QLabel::linkActivated, this, [](const QString &link) {
        if (const auto &open = UpdateEnvironment().OpenPage;
            open && (link.startsWith(QLatin1String("https://")) || link.startsWith(QLatin1String("http://"))))
            open(link);
    });
    ActLbl = new QLabel(AppTextOr(2474, "What do you want to do?"), this);
    ActLbl->setObjectName(QStringLiteral("ActLbl"));
    QFont bold = ActLbl->font();
    bold.setBold(true);
    ActLbl->setFont(bold);
    SilentRadio = new QRadioButton(AppTextOr(4476, "Install the update silently"), this);
    SilentRadio->setObjectName(QStringLiteral("SilentRadio"));
    RadioButton2 = new QRadioButton(AppTextOr(2466, "Download and install now"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(AppTextOr(2467, "Remind me later"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4 = new QRadioButton(AppTextOr(2468, "Skip this version"), this);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    SkipCheck = true;
    RadioButton2->setChecked(true);
    SkipCheck = false;
    YesBtn = new QPushButton(AppTextOr(813, "OK"), this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    YesBtn->setDefault(true);
    CancelBtn = new QPushButton(AppTextOr(814, "Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setVisible(false);
    connect(YesBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelUpdCombo, &QComboBox::currentIndexChanged, this, [this] { SelUpdComboChange(); });
    connect(SilentRadio, &QRadioButton::toggled, this, &TUpdateSelDlg::SilentRadioClick);

    auto *text = new QVBoxLayout;
    text->addWidget(MsgLbl);
    text->addSpacing(12);
    text->addWidget(SelUpdCombo);
    text->addWidget(SelLbl);
    text->addSpacing(8);
    text->addWidget(HTMLbl);
    text->addSpacing(8);
    text->addWidget(ActLbl);
    for (QRadioButton *r : {SilentRadio, RadioButton2, RadioButton3, RadioButton4})
        text->addWidget(r);
    text->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(LogoImg, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(YesBtn);
    buttons->addWidget(CancelBtn);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);
    // The size is given for 96 dpi: at 144 dpi the factor is 1.5 and the window opens at 825 by
    // 457, the half pixel being cut off.
    const qreal scale = logicalDpiX() / 96.0;
    resize(int(550 * scale), int(305 * scale));
}

// The kind is stored 10 higher, so -1 is kept as 9, and SelectedKind takes the 10 off again; both
// must change together. The first line added becomes the current one and already triggers
// SelUpdComboChange.
void TUpdateSelDlg::AddOffer(const QString &Text, int Kind)
{
    SelUpdCombo->addItem(Text, Kind + 10);
}

int TUpdateSelDlg::SelectedKind() const
{
    const int i = SelUpdCombo->currentIndex();
    // Without this test an empty list would yield 0 - 10, a kind that does not exist.
    return i < 0 ? kNoUpdateKind : SelUpdCombo->itemData(i).toInt() - 10;
}

int TUpdateSelDlg::ChosenAction() const
{
    if (SilentRadio->isChecked())
        return -1;
    if (RadioButton3->isChecked())
        return 1;
    if (RadioButton4->isChecked())
        return 2;
    return 0;
}

// Refreshes the text after the offers were added. A single offer is shown as a plain label; the
// hidden box stays filled because SelectedKind still reads it.
void TUpdateSelDlg::showEvent(QShowEvent *E)
{
    SelUpdComboChange();
    const bool one = SelUpdCombo->count() == 1;
    SelUpdCombo->setVisible(!one);
    SelLbl->setVisible(one);
    if (one)
        SelLbl->setText(SelUpdCombo->itemText(0));
    QDialog::showEvent(E);
}

void TUpdateSelDlg::SelUpdComboChange()
{
    const int kind = SelectedKind();
    // kNoUpdateKind is -2 and would make VersionOf index its array with -2 + 1 = -1.
    if (kind < kUpdateKindFirst) {
        HTMLbl->clear();
        return;
    }
    const TUpdateEnvironment &env = UpdateEnvironment();
    MessageHTML = AppTextOr(UpdateKindMessageId(kind), KindMessage(kind));
    // %ver is replaced before the address goes in, so nothing within the address can be taken for
    // it. The address is escaped because it stands in an href attribute, and the empty second
    // argument removes the last %s.
    MessageHTML.replace(QLatin1String("%ver"), IntToVersion(UpdateState().VersionOf(kind)));
    const QString history = GetVersionHistoryURL(env.LanguageId, env.BetaBuild || kind == -1);
    MessageHTML = FillPlaceholders(MessageHTML, {history.toHtmlEscaped(), QString()});
    HTMLbl->setText(MessageHTML);
}

void TUpdateSelDlg::SilentRadioClick(bool Checked)
{
    // The toggled signal also fires when another choice releases the button. The visibility test
    // keeps a choice set by code before the dialog is shown from opening a message.
    if (!Checked || SkipCheck || !isVisible())
        return;
    ShowMessageBox(this,
                   AppTextOr(4487, "The update is installed in the background. The program "
                                   "closes for the installation and starts again afterwards."),
                   AppTitle, MB_OK | MB_ICONINFORMATION);
}

// A dialog that could not be created, a rejected one, a reminder for later and skipping all return
// kNoUpdateKind; only an accepted install choice returns a kind. Rejecting leaves UpdateState
// untouched.
int ShowUpdateSelection()
{
    TUpdateState &st = UpdateState();
    std::unique_ptr<TUpdateSelDlg> dlg = WindowFactory().Create<TUpdateSelDlg>();
    if (!dlg)
        return kNoUpdateKind;
    dlg->setWindowTitle(FillPlaceholders(AppTextOr(990, "Updates for version %s"),
                                         {UpdateEnvironment().VersionText}));
    for (int k = kUpdateKindFirst; k <= 3; ++k)
        if (st.OfferedOf(k))
            dlg->AddOffer(QStringLiteral("%1 v%2")
                              .arg(AppTextOr(UpdateKindCaptionId(k), KindCaption(k)),
                                   IntToVersion(st.VersionOf(k))),
                          k);
    if (dlg->SelUpdCombo->count() > 0)
        dlg->SelUpdCombo->setCurrentIndex(0);
    if (const auto &log = UpdateEnvironment().Log)
        log(QStringLiteral("Update selection shown: %1 offers").arg(dlg->SelUpdCombo->count()), 3);
    if (RunModal(*dlg) != QDialog::Accepted)
        return kNoUpdateKind;
    const int action = dlg->ChosenAction();
    if (action == -1)
        st.SilentInstallChosen = true;
    if (action == -1 || action == 0)
        return dlg->SelectedKind();
    // Skipping covers every kind with a known version, not just the selected line. A kind whose
    // version is 0 keeps the skip mark it had; with 7002001 found for kind 1, SkippedOf(1) becomes
    // 7002001.
    if (action == 2)
        for (int k = kUpdateKindFirst; k <= kUpdateKindLast; ++k)
            if (st.VersionOf(k) > 0)
                st.SkippedOf(k) = st.VersionOf(k);
    return kNoUpdateKind;
}

} // namespace bvx
