/*
 * Lets the user choose where a phrase goes and turns the choice into a target number from 1 to 5
 * and a parameter string. SetExecTarget must come before SetExecTargetParams, because the target
 * decides which fields show and how the string is read; ExecTarget and ExecTargetParams give both
 * back. A change runs downwards: the target shows the program list, the program decides the window
 * titles. While code fills the combos it sets fFilling, which keeps their handlers from running
 * and from calling OnChange, so each filling method calls the next step itself.
 */
#include "editors/paste_target_frame.h"

#include "editors/item_dialogs.h"
#include "foundation/system_processes.h"
#include "foundation/system_versions.h"
#include "foundation/text_splitting.h"
#include "ui/button_edit.h"
#include "phrasedata/services.h"
#include "ui/language.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

namespace bvx
{

namespace
{
QString TargetText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

// Objects of the application entries.
enum : int { aoSeparator = 0, aoAny = 1, aoOther = 2, aoFirstApp = 100 };

// Gives an empty list for null data or data without URLs; URLs that are not local files are left
// out.
QStringList LocalFiles(const QMimeData *Data)
{
    QStringList files;
    if (Data && Data->hasUrls())
        for (const QUrl &u : Data->urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
    return files;
}
} // namespace

TPasteTargetFrame::TPasteTargetFrame(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("TargetEdit"));
    setAcceptDrops(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(7, 2, 9, 2);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    TrgCombo = new QComboBox(this);
    TrgCombo->setObjectName(QStringLiteral("TrgCombo"));
    Label1->setBuddy(TrgCombo);
    AppCombo = new QComboBox(this);
    AppCombo->setObjectName(QStringLiteral("AppCombo"));
    TitleEdit = new QComboBox(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setEditable(true);
    TitleEdit->setInsertPolicy(QComboBox::NoInsert);
    ParamEdit = new TButtonEdit(this);
    ParamEdit->setObjectName(QStringLiteral("ParamEdit"));
    BrowseBtn = new QToolButton(this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->setText(QStringLiteral("…"));
    AutoSendBtn = new QToolButton(this);
    AutoSendBtn->setObjectName(QStringLiteral("AutoSendBtn"));
    AutoSendBtn->setCheckable(true);
    row->addWidget(Label1);
    row->addWidget(TrgCombo);
    row->addWidget(AppCombo);
    row->addWidget(TitleEdit, 1);
    row->addWidget(ParamEdit, 1);
    row->addWidget(BrowseBtn);
    row->addWidget(AutoSendBtn);
    row->addStretch(0);
    // The entries must exist before Translate, which sets their texts by index.
    for (int i = 0; i < 5; ++i)
        TrgCombo->addItem(QString());
    Translate();
    connect(TrgCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (fFilling)
            return;
        TrgComboChange();
        if (OnChange)
            OnChange();
    });
    connect(AppCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (fFilling)
            return;
        AppComboChange();
        if (OnChange)
            OnChange();
    });
    connect(TitleEdit, &QComboBox::currentTextChanged, this, [this] {
        if (OnChange && !fFilling)
            OnChange();
    });
    connect(BrowseBtn, &QToolButton::clicked, this, &TPasteTargetFrame::BrowseBtnClick);
    connect(AutoSendBtn, &QToolButton::clicked, this, [this] {
        AutoSendBtnClick();
        if (OnChange)
            OnChange();
    });
    // The first added entry became current before the signal was connected, so this line signals
    // nothing; the direct call below sets up the visible fields.
    TrgCombo->setCurrentIndex(0);
    TrgComboChange();
}

TPasteTargetFrame::~TPasteTargetFrame() = default;

void TPasteTargetFrame::Translate()
{
    Label1->setText(TargetText(4270, "Target:"));
    static const char *const choices[] = {"Paste into current application", "Paste into program/window",
                                          "Paste into clipboard", "Save as file", "Send as email"};
    for (int i = 0; i < 5; ++i)
        TrgCombo->setItemText(i, TargetText(0, choices[i]));
    AutoSendBtn->setToolTip(TargetText(4283, "Send the mail at once"));
    AutoSendBtn->setText(TargetText(0, "Send"));
    UpdateButtons();
}

int TPasteTargetFrame::CurrentMailMode() const
{
    // Without a callback mode 1 counts, the one mode in which the send button is shown for mail.
    return MailMode ? MailMode() : 1;
}

int TPasteTargetFrame::ExecTarget() const
{
    return TrgCombo->currentIndex() + 1;
}

void TPasteTargetFrame::SetExecTarget(int Value)
{
    // Out-of-range values are clamped: 0 gives index 0, 3 gives index 2, 9 gives index 4.
    const int index = Value <= 1 ? 0 : std::min(Value, 5) - 1;
    fFilling = true;
    TrgCombo->setCurrentIndex(index);
    fFilling = false;
    // Called by hand, as the combo's handler returned early under fFilling.
    TrgComboChange();
}

void TPasteTargetFrame::TrgComboChange()
{
    const int t = ExecTarget();
    const int mail = CurrentMailMode();
    AppCombo->setVisible(t == 2);
    TitleEdit->setVisible(t == 2);
    ParamEdit->setVisible(t == 4 || t == 5);
    // Mail modes 0 and 3 take no attachments here. AcceptsFiles repeats this condition for dropped
    // files, so the two must change together.
    BrowseBtn->setVisible(t == 4 || (t == 5 && mail != 0 && mail != 3));
    AutoSendBtn->setVisible(t == 5 && mail == 1);
    if (t != 5)
        fAutoSend = false;
    // isHidden reports what was set just above, even before the frame is on screen; isVisible
    // would still be false then.
    if (!ParamEdit->isHidden()) {
        const QString hint =
            t == 4 ? TargetText(4280, "File name (may contain macros)") : TargetText(4281, "Mail recipient");
        ParamEdit->setToolTip(hint);
        ParamEdit->SetHintText(hint);
        // The field starts empty, showing its hint.
        SetParamText(QString());
    } else if (!AppCombo->isHidden() && AppCombo->currentIndex() < 0) {
        // The list of programs is built when it is first needed.
        FillAppList();
    }
    UpdateButtons();
}

QString TPasteTargetFrame::ParamText() const
{
    return ParamEdit->Value();
}

void TPasteTargetFrame::SetParamText(const QString &Text)
{
    ParamEdit->SetValue(Text);
}

QString TargetAppName(const QString &Entry)
{
    // The first "=" ends the name: "kate=x=y" gives "kate", and an entry without one is returned
    // whole.
    const qsizetype eq = Entry.indexOf(u'=');
    return eq < 0 ? Entry : Entry.left(eq);
}

QString TargetFilePart(const QString &Path)
{
    // Both kinds of slash count and the later one wins: "dir/sub\app" gives "app". A path that
    // ends in a slash gives an empty string.
    const qsizetype cut = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return cut < 0 ? Path : Path.mid(cut + 1);
}

QString TypedTargetApp(QString Name)
{
    // The "|" has to go because it separates program and title in the parameter string: "my|app"
    // becomes "myapp".
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        Name.remove(c);
    return Name;
}

int TPasteTargetFrame::AppObject(int Index) const
{
    // -1 means no such entry. A separator carries no data, so it reads as 0, which is aoSeparator.
    return Index < 0 || Index >= AppCombo->count() ? -1 : AppCombo->itemData(Index).toInt();
}

void TPasteTargetFrame::FillAppList()
{
    // The chosen program's name is read before Apps is cleared, since the entry numbers point into
    // the old list. It is added again below if none of its windows is listed now.
    QString remembered;
    const int chosen = AppObject(AppCombo->currentIndex());
    if (chosen >= aoFirstApp && chosen - aoFirstApp < Apps.size())
        remembered = TargetAppName(Apps[chosen - aoFirstApp]);
    fFilling = true;
    AppCombo->clear();
    Apps.clear();
    QStringList windows;
    if (ListWindows)
        ListWindows(windows);
    else
        ListTopWindows(windows);
    AppCombo->addItem(TargetText(2882, "Any application"), aoAny);
    AppCombo->insertSeparator(AppCombo->count());
    bool found = false;
    for (const QString &w : windows) {
        // The entry's number is 100 plus the position w is about to take in Apps, so 102 stands
        // for Apps[2]. Number first, then append: the other order would point one too far.
        AppCombo->addItem(GetAppDisplayName(TargetAppName(w)), int(aoFirstApp + Apps.size()));
        Apps << w;
        found = found || TargetAppName(w).compare(remembered, Qt::CaseInsensitive) == 0;
    }
    if (!remembered.isEmpty() && !found) {
        AppCombo->addItem(GetAppDisplayName(remembered), int(aoFirstApp + Apps.size()));
        Apps << remembered;
    }
    AppCombo->insertSeparator(AppCombo->count());
    AppCombo->addItem(TargetText(2883, "Other application..."), aoOther);
    AppCombo->setCurrentIndex(0);
    // Released before the call below, which sets and clears the flag itself.
    fFilling = false;
    AppComboChange();
}

void TPasteTargetFrame::AppComboChange()
{
    if (AppCombo->currentIndex() >= 0) {
        const bool typed = AppObject(AppCombo->currentIndex()) == aoOther;
        if (AppCombo->isEditable() != typed) {
            fFilling = true;
            const int index = AppCombo->currentIndex();
            AppCombo->setEditable(typed);
            AppCombo->setCurrentIndex(index);
            // The emptied text differs from the entry's own label, and by that ExecTargetParams
            // knows a typed name. Left empty, it gives the same result as any application.
            if (typed)
                AppCombo->setEditText(QString());
            fFilling = false;
        }
    }
    FillTitleList();
}

void TPasteTargetFrame::FillTitleList()
{
    const int index = AppCombo->currentIndex();
    const int object = AppObject(index);
    QString filter;
    if (index >= 1 && object >= aoFirstApp && object - aoFirstApp < Apps.size())
        filter = TargetAppName(Apps[object - aoFirstApp]);
    else if (index <= 0)
        filter = AppCombo->currentText();
    QStringList titles;
    if (ListTitles)
        ListTitles(titles, filter);
    else
        ListWindowsOfExe(titles, filter);
    titles.removeDuplicates();
    // Clearing and filling change the combo's text, which would otherwise reach OnChange as if the
    // user had typed.
    fFilling = true;
    TitleEdit->clear();
    TitleEdit->addItems(titles);
    // Added last so that it stands at index 0, where ExecTargetParams looks for the any-window
    // entry.
    TitleEdit->insertItem(0, TargetText(2890, "Any window"));
    TitleEdit->setEditable(true);
    TitleEdit->setCurrentIndex(0);
    fFilling = false;
}

void TPasteTargetFrame::SelectApplication(const QString &App, const QString &Title)
{
    // Names are compared in lower case; "*" and an empty name both mean any application.
    QString a = App.trimmed().toLower();
    if (a == u"*")
        a.clear();
    fFilling = true;
    if (!a.isEmpty()) {
        int choose = -1;
        // The first name that contains the wanted one wins. ExecTargetParams stores only the file
        // part, so a stored "kate" must still find "/usr/bin/kate"; it would also find "skate" if
        // that came first.
        for (qsizetype i = 0; i < Apps.size(); ++i)
            if (TargetAppName(Apps[i]).toLower().contains(a)) {
                choose = AppCombo->findData(int(aoFirstApp + i));
                break;
            }
        if (choose < 0) {
            // Before the separator and the other-application entry.
            const int at = std::max(0, AppCombo->count() - 2);
            // With two programs listed the combo has six entries, so at is 4, the place of the
            // second separator; that and the last entry move down by one.
            AppCombo->insertItem(at, GetAppDisplayName(a), int(aoFirstApp + Apps.size()));
            Apps << a;
            choose = at;
        }
        AppCombo->setCurrentIndex(choose);
    } else {
        AppCombo->setCurrentIndex(0);
    }
    fFilling = false;
    // This refills the titles and selects any window, so the wanted title can be set only
    // afterwards.
    AppComboChange();
    QString t = Title;
    if (t == u"*")
        t.clear();
    fFilling = true;
    if (!t.isEmpty()) {
        // A title without an open window now is added, so that it can be chosen again from the
        // list.
        if (TitleEdit->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            TitleEdit->addItem(t);
        // With no current index the text counts as a title of its own, even if it reads the same
        // as the any-window entry.
        TitleEdit->setCurrentIndex(-1);
        TitleEdit->setEditText(t);
    } else {
        TitleEdit->setCurrentIndex(0);
    }
    fFilling = false;
    if (QLineEdit *e = TitleEdit->lineEdit())
        e->deselect();
}

QString TPasteTargetFrame::ExecTargetParams() const
{
    switch (ExecTarget()) {
    case 2: {
        QString app;
        const int index = AppCombo->currentIndex();
        // Typed means that no entry is current or that the text no longer matches the current
        // entry.
        const bool typed = AppCombo->isEditable() &&
                           (index < 0 || AppCombo->currentText() != AppCombo->itemText(index));
        if (typed) {
            app = TypedTargetApp(AppCombo->currentText());
        } else if (index >= 0) {
            // Any application has a number below aoFirstApp and leaves app empty: the result is
            // "|*", or "|" and the title.
            const int object = AppObject(index);
            if (object >= aoFirstApp && object - aoFirstApp < Apps.size())
                app = TargetFilePart(TargetAppName(Apps[object - aoFirstApp]));
        }
        const QString text = TitleEdit->currentText();
        const bool anyTitle =
            text.isEmpty() || (TitleEdit->currentIndex() == 0 && text == TitleEdit->itemText(0));
        return app + u'|' + (anyTitle ? QStringLiteral("*") : text);
    }
    case 4:
        return ParamText();
    case 5: {
        // A "|" of the mail parameters is written doubled, so that the flag
        // and the attachments keep their places when read back.
        QString params = ParamText();
        // Recipient "a|b" with sending at once and the attachment "x.pdf" becomes "a||b|-1|x.pdf".
        params.replace(u'|', QStringLiteral("||"));
        // The flag counts only while the button is shown, so in a mail mode without it "0" is
        // written even if fAutoSend is set.
        QString out = params + u'|' + ((fAutoSend && !AutoSendBtn->isHidden()) ? QStringLiteral("-1")
                                                                                : QStringLiteral("0"));
        if (!Attach.isEmpty())
            out += u'|' + Attach;
        return out;
    }
    default:
        return {};
    }
}

void TPasteTargetFrame::SetExecTargetParams(const QString &Value)
{
    // Both are reset first, so an empty Value also clears what an earlier one left behind.
    fAutoSend = false;
    Attach.clear();
    const int t = ExecTarget();
    if (!ParamEdit->isHidden()) {
        if (!Value.isEmpty()) {
            if (t == 5) {
                TSplitResult items;
                SplitQuoted(Value, items, u'|', 3, 3, QString());
                bool ok = false;
                // Any whole number except 0 switches sending on, so "-1" and "1" do; a missing or
                // unreadable flag leaves it off.
                const int flag = items.value(1).trimmed().toInt(&ok);
                fAutoSend = ok && flag != 0;
                SetParamText(items.value(0));
                Attach = items.value(2);
            } else {
                SetParamText(Value);
            }
        } else {
            SetParamText(QString());
        }
    } else if (t == 2) {
        TSplitResult items;
        SplitQuoted(Value, items, u'|', 0, 2, QString());
        SelectApplication(items.value(0), items.value(1));
    }
    UpdateButtons();
}

bool TPasteTargetFrame::IsEmpty() const
{
    // Only the program target can be empty; a mail without a recipient or a file without a name
    // does not count as such.
    if (ExecTarget() != 2)
        return false;
    const QString p = ExecTargetParams();
    // "|*" is what ExecTargetParams gives for any program with any window.
    return p.isEmpty() || p == u"|*";
}

void TPasteTargetFrame::SetAutoSend(bool Value)
{
    fAutoSend = Value;
    UpdateButtons();
}

void TPasteTargetFrame::UpdateButtons()
{
    const int t = ExecTarget();
    QString tip = TargetText(0, "Choose a file");
    QString icon = QStringLiteral("document-open");
    if (t == 5) {
        TSplitResult entries;
        SplitText(Attach, entries, u"|");
        bool missing = false;
        // Entries with "{#" are macros and are not looked up as files. For "a.txt|{#insert ...}"
        // only a.txt is checked, and its existence is tested anew at each update.
        for (const QString &e : entries)
            if (!e.contains(QLatin1String("{#")) && !QFileInfo::exists(e))
                missing = true;
        icon = missing ? QStringLiteral("dialog-warning") : QStringLiteral("mail-attachment");
        tip = Attach.isEmpty() ? TargetText(0, "Attachments") : Attach;
        BrowseBtn->setProperty("attachmentsMissing", missing);
    }
    BrowseBtn->setIcon(QIcon::fromTheme(icon));
    BrowseBtn->setToolTip(tip);
    AutoSendBtn->setChecked(fAutoSend);
    AutoSendBtn->setIcon(QIcon::fromTheme(fAutoSend ? QStringLiteral("mail-send") : QStringLiteral("mail-unread")));
}

bool TPasteTargetFrame::AcceptsFiles() const
{
    const int t = ExecTarget();
    const int mail = CurrentMailMode();
    return t == 4 || (t == 5 && mail != 0 && mail != 3);
}

void TPasteTargetFrame::DoFilesDropped(const QStringList &Files)
{
    if (Files.isEmpty())
        return;
    // Dropped files replace the attachments instead of joining them; the file target has room for
    // one name and takes the first.
    if (ExecTarget() == 5) {
        Attach = Files.join(u'|');
        UpdateButtons();
    } else {
        SetParamText(Files.first());
    }
    if (OnChange)
        OnChange();
}

void TPasteTargetFrame::BrowseBtnClick()
{
    const int t = ExecTarget();
    if (t == 4) {
        const QString file = ChooseFile ? ChooseFile() : QFileDialog::getOpenFileName(this, QString(), ParamText());
        // A cancelled file dialog returns an empty name, and the text typed before stays.
        if (!file.isEmpty())
            SetParamText(file);
    } else if (t == 5) {
        QString value = Attach;
        // SelectAttachments returns its input unchanged on cancel, so without a callback the
        // result can be taken in either case and ok is simply true.
        const bool ok = ChooseAttachments ? ChooseAttachments(value) : (value = SelectAttachments(Attach, this), true);
        if (ok)
            Attach = value;
        UpdateButtons();
    } else {
        return;
    }
    if (OnChange)
        OnChange();
}

void TPasteTargetFrame::dragEnterEvent(QDragEnterEvent *E)
{
    if (!LocalFiles(E->mimeData()).isEmpty() && AcceptsFiles()) {
        // The link action tells the drag source that its files are only referred to; a move could
        // lead it to remove them.
        E->setDropAction(Qt::LinkAction);
        E->accept();
    } else {
        E->ignore();
    }
}

void TPasteTargetFrame::dragMoveEvent(QDragMoveEvent *E)
{
    // Qt asks again on each move, so the answer has to match the one given on entering.
    if (!LocalFiles(E->mimeData()).isEmpty() && AcceptsFiles()) {
        E->setDropAction(Qt::LinkAction);
        E->accept();
    } else {
        E->ignore();
    }
}

void TPasteTargetFrame::dropEvent(QDropEvent *E)
{
    const QStringList files = LocalFiles(E->mimeData());
    if (files.isEmpty() || !AcceptsFiles()) {
        E->ignore();
        return;
    }
    E->setDropAction(Qt::LinkAction);
    E->accept();
    DoFilesDropped(files);
}

} // namespace bvx
