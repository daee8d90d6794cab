#include "dialogs/small_dialogs.h"

#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QString Text(int Id, const char *English)
{
    const QString t = AppLanguage().GetCaption(Id, QString());
    return t.isEmpty() ? QString::fromUtf8(English) : t;
}

int Bottom(const QWidget *W)
{
    return W->geometry().bottom() + 1;
}

} // namespace

// ---- TOLStoreSelectDlg ---------------------------------------------------

TOLStoreSelectDlg::TOLStoreSelectDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("OLStoreSelectDlg"));
    setWindowTitle(Text(770, "Select Outlook database"));
    auto *l = new QVBoxLayout(this);
    Label1 = new QLabel(Text(771, "Available files:"), this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    l->addWidget(Label1);
    l->addWidget(List);
    auto *row = new QHBoxLayout;
    row->addStretch();
    OKBtn = new QPushButton(Text(700, "&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Text(701, "&Cancel"), this);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    l->addLayout(row);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TOLStoreSelectDlg::AddStore(const QString &Name, int Number)
{
    auto *item = new QListWidgetItem(Name, List);
    item->setData(Qt::UserRole, Number);
}

int TOLStoreSelectDlg::SelectedStore() const
{
    const QListWidgetItem *item = List->currentItem() ? List->currentItem() : List->item(0);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TOLStoreSelectDlg::showEvent(QShowEvent *Event)
{
    if (List->count() > 0 && !List->currentItem())
        List->setCurrentRow(0);
    QDialog::showEvent(Event);
}

// ---- TChangeFontDlg ------------------------------------------------------

TChangeFontDlg::TChangeFontDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ChangeFontDlg"));
    setWindowTitle(Text(3396, "Change Font"));
    auto *grid = new QGridLayout(this);
    OrigFontCombo = new QComboBox(this);
    NewFontCombo = new QComboBox(this);
    OrigSizeCombo = new QComboBox(this);
    NewSizeEdit = new QLineEdit(this);
    for (QComboBox *c : {OrigFontCombo, NewFontCombo, OrigSizeCombo})
        c->setEditable(true);
    const QStringList fonts = QFontDatabase::families();
    OrigFontCombo->addItem(Text(3404, "(all fonts)"));
    OrigFontCombo->addItems(fonts);
    NewFontCombo->addItem(Text(3406, "(keep font)"));
    NewFontCombo->addItems(fonts);
    OrigSizeCombo->addItem(Text(3405, "(all sizes)"));
    for (int s : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 48, 72})
        OrigSizeCombo->addItem(QString::number(s));
    NewSizeEdit->setMaxLength(3);
    NewSizeEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), NewSizeEdit));
    NewSizeEdit->setPlaceholderText(Text(3407, "(keep size)"));
    grid->addWidget(new QLabel(Text(3398, "Font:"), this), 0, 0);
    grid->addWidget(OrigFontCombo, 0, 1);
    grid->addWidget(new QLabel(Text(3399, "Size:"), this), 0, 2);
    grid->addWidget(OrigSizeCombo, 0, 3);
    grid->addWidget(new QLabel(Text(3402, "Replace with"), this), 1, 0, 1, 4);
    grid->addWidget(new QLabel(Text(3400, "New font:"), this), 2, 0);
    grid->addWidget(NewFontCombo, 2, 1);
    grid->addWidget(new QLabel(Text(3401, "New size:"), this), 2, 2);
    grid->addWidget(NewSizeEdit, 2, 3);
    RecurseCheck = new QCheckBox(Text(309, "Include subfolders"), this);
    grid->addWidget(RecurseCheck, 3, 0, 1, 4);
    auto *row = new QHBoxLayout;
    HelpBtn = new THelpButton(this);
    HelpBtn->setText(Text(816, "&Help"));
    HelpBtn->HelpKeyword = QStringLiteral("changefont");
    row->addWidget(HelpBtn);
    row->addStretch();
    ReplaceBtn = new QPushButton(Text(3397, "&Replace"), this);
    ReplaceBtn->setObjectName(QStringLiteral("ReplaceBtn"));
    ReplaceBtn->setEnabled(false);
    ReplaceBtn->setDefault(true);
    CancelBtn = new QPushButton(Text(701, "&Cancel"), this);
    row->addWidget(ReplaceBtn);
    row->addWidget(CancelBtn);
    grid->addLayout(row, 4, 0, 1, 4);
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    for (QComboBox *c : {OrigFontCombo, NewFontCombo, OrigSizeCombo})
        connect(c, &QComboBox::currentTextChanged, this, &TChangeFontDlg::UpdateReplaceBtn);
    connect(NewSizeEdit, &QLineEdit::textChanged, this, &TChangeFontDlg::UpdateReplaceBtn);
}

void TChangeFontDlg::UpdateReplaceBtn()
{
    // An emptied list field falls back to its first entry.
    for (QComboBox *c : {OrigFontCombo, NewFontCombo, OrigSizeCombo})
        if (c->currentText().isEmpty() && c->count() > 0) {
            const QSignalBlocker b(c);
            c->setCurrentIndex(0);
            c->setEditText(c->itemText(0));
        }
    const QString origFont = OrigFontCombo->currentText();
    const QString newFont = NewFontCombo->currentText();
    const QString origSize = OrigSizeCombo->currentText();
    const QString newSize = NewSizeEdit->text();
    const bool fontChange = NewFontCombo->findText(newFont) > 0 && newFont != origFont;
    const bool sizeChange = !newSize.isEmpty() && newSize != origSize;
    const bool fontsListed =
        OrigFontCombo->findText(origFont) >= 0 && NewFontCombo->findText(newFont) >= 0;
    bool ok = false;
    const int sizeNumber = origSize.toInt(&ok);
    const bool sizeOk =
        OrigSizeCombo->findText(origSize) == 0 || origSize.isEmpty() || (ok && sizeNumber > 4);
    ReplaceBtn->setEnabled((fontChange || sizeChange) && fontsListed && sizeOk);
}

void TChangeFontDlg::GetReplaceFontData(QString &OrigFont, QString &NewFont, int &NewSize,
                                        int &OrigSize) const
{
    // The head entries stand for every font or size and for keeping the font.
    auto pick = [](const QComboBox *c) {
        const QString t = c->currentText();
        return t == c->itemText(0) ? QString() : t;
    };
    OrigFont = pick(OrigFontCombo);
    NewFont = pick(NewFontCombo);
    OrigSize = pick(OrigSizeCombo).toInt();
    NewSize = NewSizeEdit->text().toInt();
}

// ---- TSetDefsDlg ---------------------------------------------------------

TSetDefsDlg::TSetDefsDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SetDefsDlg"));
    setWindowTitle(Text(3971, "Folder defaults"));
    const int m = ScaleFor96(12, this);
    MsgLbl = new QLabel(Text(3970, "Use these options as the folder's default?"), this);
    MsgLbl->setWordWrap(true);
    MsgLbl->move(m, m);
    MultiCheck = new QCheckBox(Text(3742, "Apply to the folder's items"), this);
    RecurseCheck = new QCheckBox(Text(3743, "Include subfolders"), this);
    RecurseCheck->setEnabled(false);
    OKBtn = new QPushButton(Text(811, "&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Text(812, "&Cancel"), this);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(MultiCheck, &QCheckBox::toggled, RecurseCheck, &QCheckBox::setEnabled);
    resize(ScaleFor96(360, this), ScaleFor96(160, this));
}

void TSetDefsDlg::showEvent(QShowEvent *Event)
{
    const int m = ScaleFor96(12, this);
    MsgLbl->resize(width() - 2 * m, MsgLbl->heightForWidth(width() - 2 * m));
    int bottom = Bottom(MsgLbl);
    MultiCheck->setGeometry(m, bottom + ScaleFor96(18, this), width() - 2 * m,
                            MultiCheck->sizeHint().height());
    if (!MultiCheck->isHidden())
        bottom = Bottom(MultiCheck);
    RecurseCheck->setGeometry(m, bottom + ScaleFor96(8, this), width() - 2 * m,
                              RecurseCheck->sizeHint().height());
    if (!RecurseCheck->isHidden())
        bottom = Bottom(RecurseCheck);
    const int btnTop = bottom + ScaleFor96(16, this);
    for (QPushButton *b : {OKBtn, CancelBtn})
        b->resize(ScaleFor96(75, this), ScaleFor96(25, this));
    CancelBtn->move(width() - m - CancelBtn->width(), btnTop);
    OKBtn->move(CancelBtn->x() - ScaleFor96(6, this) - OKBtn->width(), btnTop);
    setFixedHeight(bottom + OKBtn->height() + ScaleFor96(32, this));
    QDialog::showEvent(Event);
}

// ---- TDebugMsgDlg --------------------------------------------------------

TDebugMsgDlg::TDebugMsgDlg(const QString &AppTitle, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("DebugMsgDlg"));
    setWindowTitle(AppTitle);
    const int m = ScaleFor96(12, this);
    QString msg = QStringLiteral(
        "%s detected a pressed SHIFT-key while launching the program.\r"
        "You can now launch %s in debug mode which is only useful for troubleshooting purposes. "
        "It should not be activated in normal use.\r"
        "Do you want to launch %s in debug mode now?\r\r--\r\r"
        "%s hat eine gedrückte SHIFT-Taste während des Programmstarts festgestellt.\r"
        "Sie können %s nun im Diagnosemodus starten, der nur für eine Fehlersuche nützlich ist "
        "und für den normalen Betrieb nicht verwendet werden sollte.\r"
        "Möchten Sie %s jetzt im Diagnosemodus starten?");
    msg.replace(QLatin1String("%s"), AppTitle);
    msg.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    MsgLbl = new QLabel(msg, this);
    MsgLbl->setObjectName(QStringLiteral("MsgLbl"));
    MsgLbl->setTextFormat(Qt::PlainText);
    MsgLbl->setWordWrap(true);
    MsgLbl->move(m, m);
    ScanFmtCheck = new QCheckBox(QStringLiteral("Scan phrases for formatting errors"), this);
    ScanFmtCheck->setObjectName(QStringLiteral("ScanFmtCheck"));
    ScanLinksCheck = new QCheckBox(QStringLiteral("Scan for orphaned links"), this);
    ScanLinksCheck->setObjectName(QStringLiteral("ScanLinksCheck"));
    YesBtn = new QPushButton(DlgButtonCaptions[1], this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    YesBtn->setDefault(true);
    NoBtn = new QPushButton(DlgButtonCaptions[2], this);
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    connect(YesBtn, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { done(mrNo); });
    resize(ScaleFor96(520, this), ScaleFor96(300, this));
}

void TDebugMsgDlg::showEvent(QShowEvent *Event)
{
    const int m = ScaleFor96(12, this);
    MsgLbl->resize(width() - 2 * m, MsgLbl->heightForWidth(width() - 2 * m));
    ScanFmtCheck->setGeometry(m, Bottom(MsgLbl) + ScaleFor96(18, this), width() - 2 * m,
                              ScanFmtCheck->sizeHint().height());
    ScanLinksCheck->setGeometry(m, Bottom(ScanFmtCheck) + ScaleFor96(6, this), width() - 2 * m,
                                ScanLinksCheck->sizeHint().height());
    const int btnTop = Bottom(ScanLinksCheck) + ScaleFor96(16, this);
    for (QPushButton *b : {YesBtn, NoBtn})
        b->resize(ScaleFor96(75, this), ScaleFor96(25, this));
    NoBtn->move(width() - m - NoBtn->width(), btnTop);
    YesBtn->move(NoBtn->x() - ScaleFor96(6, this) - YesBtn->width(), btnTop);
    setFixedHeight(Bottom(ScanLinksCheck) + YesBtn->height() + ScaleFor96(32, this));
    QDialog::showEvent(Event);
    raise();
    activateWindow();
}

// ---- TSearchDropDownWnd --------------------------------------------------

TSearchDropDownWnd::TSearchDropDownWnd(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SearchDropDownWnd"));
    auto *l = new QVBoxLayout(this);
    auto add = [&](const char *name, int id, const char *english) {
        auto *c = new QCheckBox(Text(id, english), this);
        c->setObjectName(QLatin1String(name));
        l->addWidget(c);
        return c;
    };
    DescCheck = add("DescCheck", 28, "Description");
    TextCheck = add("TextCheck", 29, "Text");
    AtextCheck = add("AtextCheck", 30, "Autotext");
    TagsCheck = add("TagsCheck", 6, "Tags");
    CommentsCheck = add("CommentsCheck", 7, "Comments");
    HkCheck = add("HkCheck", 31, "Hotkey");
    CaseCheck = add("CaseCheck", 14, "Case sensitive");
    WordCheck = add("WordCheck", 15, "Whole words");
    ExactCheck = add("ExactCheck", 308, "Exact match");
    RegExCheck = add("RegExCheck", 0, "RegEx");
    ClbCheck = add("ClbCheck", 4386, "Inlude Clipboard Cache");
    SelCheck = add("SelCheck", 4426, "Search in selected folder only");
    for (QCheckBox *c : {DescCheck, TextCheck, AtextCheck, TagsCheck, CommentsCheck})
        connect(c, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                HkCheck->setChecked(false);
        });
    connect(HkCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            for (QCheckBox *c : {DescCheck, TextCheck, AtextCheck, TagsCheck})
                c->setChecked(false);
    });
}

bool TSearchDropDownWnd::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowDeactivate && isVisible()) {
        if (OnDeactivate)
            OnDeactivate();
        hide();
    }
    return QWidget::event(Event);
}

// ---- TShutdownForm -------------------------------------------------------

TShutdownForm::TShutdownForm(const QString &AReason, QWidget *Parent)
    : QWidget(Parent), Reason(AReason)
{
    setObjectName(QStringLiteral("ShutdownForm"));
    resize(120, 14);
}

// ---- TAbout --------------------------------------------------------------

std::function<void(const QString &)> &TAbout::OpenLink()
{
    static std::function<void(const QString &)> open = [](const QString &Url) {
        QProcess::startDetached(QStringLiteral("xdg-open"), {Url});
    };
    return open;
}

TAbout::TAbout(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(Text(599, "About"));
    auto *h = new QHBoxLayout(this);
    LogoImg = new QLabel(this);
    LogoImg->setObjectName(QStringLiteral("LogoImg"));
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("about.bmp"));
    QPixmap logo(beside);
    if (logo.isNull())
        logo = QApplication::windowIcon().pixmap(ScaleFor96(96, this));
    if (logo.isNull())
        logo = QIcon(QStringLiteral(":/brevantix/icons/brevantix.svg")).pixmap(ScaleFor96(96, this));
    LogoImg->setPixmap(logo);
    h->addWidget(LogoImg, 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    NameLabel = new QLabel(QApplication::applicationDisplayName(), this);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    QFont f = NameLabel->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    NameLabel->setFont(f);
    UpdateStateImg = new QLabel(this);
    UpdateStateImg->setObjectName(QStringLiteral("UpdateStateImg"));
    UpdateStateLbl = new QLabel(this);
    UpdateStateLbl->setObjectName(QStringLiteral("UpdateStateLbl"));
    UpdateStateLbl->setFont(f);
    UpdateStateLbl->installEventFilter(this);
    nameRow->addWidget(NameLabel);
    nameRow->addSpacing(ScaleFor96(6, this));
    nameRow->addWidget(UpdateStateImg);
    nameRow->addWidget(UpdateStateLbl);
    nameRow->addStretch();
    v->addLayout(nameRow);
    NoticeLabel = new QLabel(QStringLiteral("Text expansion and phrase management"), this);
    v->addWidget(NoticeLabel);
    VersionLabel = new QLabel(this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    VersionLabel->hide();
    v->addWidget(VersionLabel);
    HyperLabel = new QLabel(this);
    HyperLabel->setObjectName(QStringLiteral("HyperLabel"));
    HyperLabel->setCursor(Qt::PointingHandCursor);
    HyperLabel->installEventFilter(this);
    v->addWidget(HyperLabel);
    CreditsLbl = new QLabel(Text(574, "Credits"), this);
    CreditsLbl->setObjectName(QStringLiteral("CreditsLbl"));
    CreditsLbl->setCursor(Qt::PointingHandCursor);
    CreditsLbl->installEventFilter(this);
    v->addWidget(CreditsLbl);
    // The README and the log folder: local files, opened with the desktop.
    LinksLabel = new QLabel(this);
    LinksLabel->setObjectName(QStringLiteral("LinksLabel"));
    LinksLabel->setTextFormat(Qt::RichText);
    LinksLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LinksLabel->hide();
    connect(LinksLabel, &QLabel::linkActivated, this, [](const QString &Link) {
        if (QUrl(Link).isLocalFile())
            OpenLink()(Link);
    });
    v->addWidget(LinksLabel);
    LibrariesView = new QTextBrowser(this);
    LibrariesView->setObjectName(QStringLiteral("LibrariesView"));
    LibrariesView->setOpenLinks(false);
    LibrariesView->setMinimumSize(ScaleFor96(480, this), ScaleFor96(200, this));
    LibrariesView->hide();
    v->addWidget(LibrariesView, 1);
    auto *row = new QHBoxLayout;
    CheckBtn = new QPushButton(Text(400, "&Check for updates"), this);
    CheckBtn->hide();
    OkBtn = new QPushButton(Text(700, "&OK"), this);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    row->addStretch();
    row->addWidget(OkBtn);
    v->addStretch();
    v->addLayout(row);
    h->addLayout(v, 1);
}

void TAbout::SetWebAddress(const QString &Url)
{
    HyperLabel->setText(Url);
}

void TAbout::SetBuildInfo(const QString &Version, const QList<TLibrary> &Libraries, const QString &Readme,
                          const QString &LogFolder)
{
    VersionLabel->setText(QStringLiteral("Version %1").arg(Version));
    VersionLabel->show();
    const auto link = [](const QString &Path, const QString &Caption) {
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QUrl::fromLocalFile(Path).toString().toHtmlEscaped(), Caption.toHtmlEscaped());
    };
    QStringList links;
    if (!Readme.isEmpty())
        links << link(Readme, QStringLiteral("Read me: what the program does and what it does not do"));
    links << link(LogFolder, QStringLiteral("Debug logs: ") + LogFolder);
    LinksLabel->setText(links.join(QStringLiteral("<br>")));
    LinksLabel->show();
    QString html = QStringLiteral("<p>Built on these libraries:</p><table cellspacing=\"0\" cellpadding=\"2\">"
                                  "<tr><th align=\"left\">Library</th><th align=\"left\">Version</th>"
                                  "<th align=\"left\">Licence</th></tr>");
    for (const TLibrary &l : Libraries)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(l.Name.toHtmlEscaped(), l.Version.toHtmlEscaped(), l.Licence.toHtmlEscaped());
    LibrariesView->setHtml(html + QStringLiteral("</table>"));
    LibrariesView->show();
}

void TAbout::UpdateUIUpdate()
{
    const bool on = GetUpdatesEnabled && GetUpdatesEnabled();
    UpdateStateLbl->setVisible(on);
    const int state = on && GetUpdateState ? GetUpdateState() : 0;
    UpdateStateImg->setVisible(on && (state == 1 || state == 2));
    QFont f = UpdateStateLbl->font();
    QPalette p = UpdateStateLbl->palette();
    if (state == 1) {
        UpdateStateLbl->setText(Text(3513, "Up to date"));
        p.setColor(QPalette::WindowText, QColor(0, 128, 0));
        f.setUnderline(false);
        UpdateStateLbl->setCursor(Qt::ArrowCursor);
        UpdateStateImg->setPixmap(QIcon::fromTheme(QStringLiteral("emblem-ok-symbolic")).pixmap(16));
    } else if (state == 2) {
        UpdateStateLbl->setText(Text(4484, "An update is available"));
        p.setColor(QPalette::WindowText, Qt::red);
        f.setUnderline(true);
        UpdateStateLbl->setCursor(Qt::PointingHandCursor);
        UpdateStateImg->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning")).pixmap(16));
    } else {
        QString caption = CheckBtn->text();
        caption.remove(QLatin1Char('&'));
        UpdateStateLbl->setText(QStringLiteral("(%1)").arg(caption));
        p.setColor(QPalette::WindowText, palette().color(QPalette::Link));
        f.setUnderline(true);
        UpdateStateLbl->setCursor(Qt::PointingHandCursor);
    }
    UpdateStateLbl->setFont(f);
    UpdateStateLbl->setPalette(p);
}

void TAbout::showEvent(QShowEvent *Event)
{
    UpdateUIUpdate();
    QDialog::showEvent(Event);
}

bool TAbout::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease) {
        if (Watched == UpdateStateLbl && CheckAction && CheckAction->isEnabled())
            CheckAction->trigger();
        else if (Watched == CreditsLbl)
            ShowMessageBox(this, Text(575, "Credits"), Text(837, "Information"),
                           MB_OK | MB_ICONINFORMATION);
        else if (Watched == HyperLabel) {
            // Only web addresses are opened.
            const QUrl url(HyperLabel->text().trimmed());
            if (url.isValid() && (url.scheme() == QLatin1String("http") ||
                                  url.scheme() == QLatin1String("https")))
                OpenLink()(url.toString());
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

} // namespace bvx
