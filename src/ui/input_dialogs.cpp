#include "ui/input_dialogs.h"

#include "foundation/text_shortening.h"
#include "foundation/text_splitting.h"
#include "ui/language.h"
#include "ui/optional_messages.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace bvx
{

QStringList FoundServers;
QString LastItemSeparator = QStringLiteral(" and ");
int LastOpenDlgRes = -1;

namespace
{

QHash<QString, int> &ExtActions()
{
    static QHash<QString, int> actions;
    return actions;
}

// A design text used as a format with one argument ("%s", "%d" or "%1").
QString FormatOne(const QString &Fmt, const QString &Arg)
{
    QString s = Fmt;
    for (const char *mark : {"%s", "%d", "%1"}) {
        const qsizetype p = s.indexOf(QLatin1String(mark));
        if (p >= 0)
            return s.replace(p, 2, Arg);
    }
    return s;
}

QString Caption(int Id, const QString &Fallback)
{
    const QString s = AppLanguage().TranslateStr(Id);
    return s.isEmpty() ? Fallback : s;
}

// Lays the password window out in code; lengths are at 96 dots per inch.
class TPasswordBox : public QDialog
{
public:
    TPasswordBox(const QString &Title, const QString &Prompt)
    {
        setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
        setWindowTitle(Title);
        auto px = [this](int n) { return ScaleFor96(n, this); };
        const int width = px(300);
        Label = new QLabel(Prompt, this);
        Label->setWordWrap(true);
        Label->setGeometry(px(6), px(8), width - px(12), Label->heightForWidth(width - px(12)));
        Edit = new QLineEdit(this);
        Edit->setEchoMode(QLineEdit::Password);
        Edit->setGeometry(px(6), Label->geometry().bottom() + 1 + px(5), width - px(12),
                          Edit->sizeHint().height());
        const int top = Edit->geometry().bottom() + 1 + px(15);
        Ok = new QPushButton(Caption(813, DlgButtonCaptions[3]), this);
        Ok->setDefault(true);
        Ok->setGeometry((width - px(146)) / 2, top, px(70), px(25));
        Cancel = new QPushButton(Caption(814, DlgButtonCaptions[4]), this);
        Cancel->setGeometry(Ok->geometry().right() + 1 + px(6), top, px(70), px(25));
        connect(Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
        connect(Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
        setFixedSize(width, Cancel->geometry().bottom() + 1 + px(13));
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    }
    void reject() override { done(mrCancel); }
    QLabel *Label;
    QLineEdit *Edit;
    QPushButton *Ok;
    QPushButton *Cancel;
};

} // namespace

QString PasswordInputBox(const QString &Caption, const QString &Prompt)
{
    QString result;
    RunInDialogFrame([&] {
        TPasswordBox box(Caption, Prompt);
        if (RunModal(box) == mrOk) {
            result = box.Edit->text();
            if (result.isEmpty())
                result = kCanceledPassword;
        }
        // The typed password does not outlive the window.
        box.Edit->clear();
    });
    return result;
}

QString InputExBox(const QString &Caption, const QString &Prompt, const QString &Default)
{
    std::unique_ptr<TInputExDlg> dlg = WindowFactory().Create<TInputExDlg>();
    if (!dlg)
        return {};
    AppLanguage().Translate(dlg.get());
    dlg->setWindowTitle(Caption);
    dlg->PromtLbl->setText(Prompt);
    dlg->Edit->setText(Default);
    return RunModal(*dlg) == mrOk ? dlg->Edit->text() : QString();
}

int ShowPasswordDlg(const QString &PromptFmt, const QString &FileName, bool Warn, bool &Remember,
                    bool &DisableCheck, QString &Password, bool ShowNoPwdBtn, bool ShowRemember,
                    bool ShowDisable)
{
    Password.clear();
    std::unique_ptr<TPassDlg> dlg = WindowFactory().Create<TPassDlg>();
    if (!dlg) {
        DisableCheck = false;
        Remember = false;
        return mrCancel;
    }
    AppLanguage().Translate(dlg.get());
    const QString shortName = ShortenText(FileName, 64, 8, 6, u"/\\");
    dlg->PassLbl->setText(
        FormatOne(PromptFmt.isEmpty() ? dlg->PassLbl->text() : PromptFmt, shortName));
    if (FileName.size() > 64)
        dlg->PassLbl->setToolTip(FileName);
    if (Warn) {
        QPalette pal = dlg->PassLbl->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        dlg->PassLbl->setPalette(pal);
    }
    dlg->ResetPwdCheck->setHidden(!ShowDisable);
    dlg->MemCheck->setHidden(!ShowRemember);
    dlg->MemCheck->setChecked(Remember);
    dlg->NoPwdBtn->setHidden(!ShowNoPwdBtn);
    const int result = RunModal(*dlg);
    if (result == mrOk) {
        Password = dlg->PassEdit->text();
        DisableCheck = ShowDisable && dlg->ResetPwdCheck->isChecked();
        Remember = dlg->MemCheck->isChecked();
    } else {
        DisableCheck = false;
        Remember = false;
    }
    dlg->PassEdit->clear();
    return result;
}

QString ShowServerSelectDlg(const QString &Server, bool ForceAuto)
{
    struct Clear {
        ~Clear() { FoundServers.clear(); }
    } clear;
    std::unique_ptr<TServerSelectDlg> dlg = WindowFactory().Create<TServerSelectDlg>();
    if (!dlg)
        return {};
    AppLanguage().Translate(dlg.get());
    const QString text = !Server.isEmpty() ? Server : FoundServers.value(0);
    if (!text.isEmpty()) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        dlg->IPEdit->setText(colon < 0 ? text : text.left(colon));
        bool ok = false;
        const int port = colon < 0 ? 0 : text.mid(colon + 1).toInt(&ok);
        dlg->PortEdit->SetPosition(ok && port > 0 ? port : 1026);
    } else {
        dlg->PortEdit->SetPosition(1026);
    }
    if (ForceAuto || text.isEmpty())
        dlg->AutoRadio->setChecked(true);
    else
        dlg->ManualRadio->setChecked(true);
    return RunModal(*dlg) == mrOk ? dlg->Server() : QString();
}

int ShowDropActionDlg(const QString &FileName, int Count, bool ShowContent, bool ShowImport,
                      bool ShowLearn, bool ShowImportDir, bool ShowDynFolder, bool CountText,
                      bool DynFolderNote, bool AltEmbedText, bool &ForAll)
{
    ForAll = false;
    std::unique_ptr<TDDActDlg> dlg = WindowFactory().Create<TDDActDlg>();
    if (!dlg)
        return -1;
    TFTLanguage &lang = AppLanguage();
    lang.Translate(dlg.get());
    const QFileInfo info(FileName);
    const QString name = info.fileName().isEmpty() ? FileName : info.fileName();
    dlg->TipLbl->setText(FormatOne(dlg->TipLbl->text(), name));
    for (QWidget *w :
         {static_cast<QWidget *>(dlg->ContentBtn), static_cast<QWidget *>(dlg->ContentLbl),
          static_cast<QWidget *>(dlg->EmbedBtn), static_cast<QWidget *>(dlg->EmbedLbl)})
        w->setHidden(!ShowContent);
    if (AltEmbedText)
        dlg->EmbedLbl->setText(lang.TranslateStr(2049));
    dlg->ImportBtn->setHidden(!ShowImport);
    dlg->ImportLbl->setHidden(!ShowImport);
    dlg->LearnBtn->setHidden(!ShowLearn);
    dlg->LearnLbl->setHidden(!ShowLearn);
    dlg->ImportdirBtn->setHidden(!ShowImportDir);
    dlg->ImportDirLbl->setHidden(!ShowImportDir);
    dlg->DynFolderBtn->setHidden(!ShowDynFolder);
    dlg->DynFolderLbl->setHidden(!ShowDynFolder);
    if (DynFolderNote)
        dlg->DynFolderLbl->setText(dlg->DynFolderLbl->text() + lang.TranslateStr(2847));
    dlg->NoneBtn->setHidden(Count <= 1);
    dlg->NoneLbl->setHidden(Count <= 1);
    if (CountText)
        dlg->SameActCheck->setText(FormatOne(dlg->SameActCheck->text(), QString::number(Count)));
    else
        dlg->SameActCheck->setText(lang.TranslateStr(2065));
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    dlg->SameExtActCheck->setText(FormatOne(dlg->SameExtActCheck->text(), ext));
    dlg->SamePanel->setHidden(!(Count > 1 && !ext.isEmpty()));
    if (RunModal(*dlg) != mrOk)
        return -1;
    const int index = dlg->DDActIndex;
    ForAll = dlg->SameActCheck->isVisibleTo(dlg.get()) && dlg->SameActCheck->isChecked();
    if (dlg->SameExtActCheck->isVisibleTo(dlg.get()) && dlg->SameExtActCheck->isChecked())
        RememberExtAction(index, ext);
    return index;
}

void RememberExtAction(int Action, const QString &Ext)
{
    if (Ext.isEmpty())
        return;
    const QString key = Ext.toCaseFolded();
    if (!ExtActions().contains(key))
        ExtActions().insert(key, Action);
}

int GetExtAction(const QString &Ext)
{
    if (Ext.isEmpty())
        return -1;
    return ExtActions().value(Ext.toCaseFolded(), -1);
}

void ClearExtActions()
{
    ExtActions().clear();
}

int ShowOpenChoiceDlg(const QStringList &Files, bool ShowImport, bool ShowNotAgain,
                      int &TargetIndex)
{
    TargetIndex = -1;
    int result = -1;
    RunInDialogFrame([&] {
        std::unique_ptr<TOpenDialogEx> dlg = WindowFactory().Create<TOpenDialogEx>();
        if (!dlg)
            return;
        AppLanguage().Translate(dlg.get());
        for (QComboBox *combo : {dlg->FileCombo1, dlg->FileCombo2}) {
            while (combo->count() > 1)
                combo->removeItem(1);
            combo->addItems(Files);
        }
        dlg->ImportRd->setHidden(!ShowImport);
        dlg->ImportLbl->setHidden(!ShowImport);
        dlg->FileCombo1->setHidden(!ShowImport);
        dlg->OpenRd->setChecked(true);
        const bool single = Files.size() == 1;
        for (QComboBox *combo : {dlg->FileCombo1, dlg->FileCombo2}) {
            combo->setCurrentIndex(single ? 1 : 0);
            if (single)
                combo->setHidden(true);
        }
        dlg->NotAgainCheck->setHidden(!ShowNotAgain);
        if (RunModal(*dlg) != mrOk)
            return;
        result = dlg->GetSelMode();
        TargetIndex = dlg->GetTargetFile();
        const bool ticked = dlg->NotAgainCheck->isChecked();
        DlgFlags[25] = !ticked;
        if (ticked)
            LastOpenDlgRes = result;
    });
    return result;
}

int ShowFailedSaveDlg(const QString &FileName)
{
    int result = -1;
    RunInDialogFrame([&] {
        std::unique_ptr<TFailedSaveDlg> dlg = WindowFactory().Create<TFailedSaveDlg>();
        if (!dlg)
            return;
        AppLanguage().Translate(dlg.get());
        dlg->MsgLbl->setText(
            FormatOne(dlg->MsgLbl->text(), ShortenText(FileName, 60, 8, 6, u"/\\")));
        dlg->FileName = FileName;
        if (RunModal(*dlg) == mrOk)
            result = dlg->GetActionIndex();
    });
    return result;
}

int ShowLearnSourceDlg() { return ShowLearnSourceDlg(false); }

int ShowLearnSourceDlg(bool MailAvailable)
{
    std::unique_ptr<TLearnSourceDlg> dlg = WindowFactory().Create<TLearnSourceDlg>();
    if (!dlg)
        return -1;
    dlg->SetMailAvailable(MailAvailable);
    AppLanguage().Translate(dlg.get());
    return RunModal(*dlg) == mrOk ? dlg->SourceIndex() : -1;
}

int ShowLearnFromOutlookDlg()
{
    std::unique_ptr<TOLDlg> dlg = WindowFactory().Create<TOLDlg>();
    if (!dlg)
        return -1;
    AppLanguage().Translate(dlg.get());
    return RunModal(*dlg) == mrOk ? dlg->MaxAgeEdit->value() : -1;
}

QString ShowCharsSelectDlg(const QString &Caption, const QString &Prompt, const QString &Chars)
{
    std::unique_ptr<TCharsSelectDlg> dlg = WindowFactory().Create<TCharsSelectDlg>();
    if (!dlg)
        return Chars;
    AppLanguage().Translate(dlg.get());
    dlg->setWindowTitle(Caption);
    dlg->PromptLbl->setText(Prompt);
    dlg->SetChars(Chars);
    return RunModal(*dlg) == mrOk ? dlg->GetChars() : Chars;
}

int ShowMultAppsEditDlg(bool ShowSubItems, bool ShowSubFolders, bool &SubItems, bool &SubFolders)
{
    std::unique_ptr<TMultAppsEditDlg> dlg = WindowFactory().Create<TMultAppsEditDlg>();
    if (!dlg)
        return -1;
    AppLanguage().Translate(dlg.get());
    dlg->MergeRadio->setChecked(true);
    dlg->SubItemsCheck->setChecked(true);
    dlg->SubFoldersCheck->setChecked(false);
    dlg->SubItemsCheck->setHidden(!ShowSubItems);
    dlg->SubFoldersCheck->setHidden(!ShowSubFolders);
    if (RunModal(*dlg) != mrOk)
        return -1;
    SubItems = dlg->SubItemsCheck->isChecked();
    SubFolders = dlg->SubFoldersCheck->isChecked();
    return dlg->GetCheckedOption();
}

// ---- calendar ------------------------------------------------------------

TCalendarDlg::TCalendarDlg(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Calendar = new QCalendarWidget(this);
    layout->addWidget(Calendar);
    connect(Calendar, &QCalendarWidget::activated, this, [this] { Finish(mrOk); });
    // Key preview: the window sees the calendar's keys first.
    Calendar->installEventFilter(this);
    for (QWidget *child : Calendar->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void TCalendarDlg::Finish(int Result)
{
    if (ModalResult == mrNone || Result == mrCancel)
        ModalResult = Result;
    hide();
}

bool TCalendarDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
        Finish(mrCancel);
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TCalendarDlg::event(QEvent *Event)
{
    if (Event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
        Finish(mrCancel);
        return true;
    }
    if (Event->type() == QEvent::WindowDeactivate && isVisible()) {
        // Leaving the picker chooses the shown date unless a choice was made.
        if (ModalResult == mrNone)
            ModalResult = mrOk;
        hide();
    }
    return QWidget::event(Event);
}

void TCalendarDlg::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    Q_EMIT Hidden();
}

QDate ShowCalendarDlg(int Left, int Top, const QDate &Date)
{
    TCalendarDlg dlg;
    AppLanguage().Translate(&dlg);
    dlg.move(Left, Top);
    dlg.Calendar->setSelectedDate(Date);
    QEventLoop loop;
    QObject::connect(&dlg, &TCalendarDlg::Hidden, &loop, &QEventLoop::quit);
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    // Waits for the picker to hide itself, handling events meanwhile.
    if (dlg.isVisible())
        loop.exec();
    return dlg.ModalResult == mrOk ? dlg.Calendar->selectedDate() : QDate();
}

// ---- texts ---------------------------------------------------------------

QString ShortenPathText(const QString &Path, int MaxLen)
{
    QString result = Path;
    if (MaxLen < 5)
        MaxLen = 5;
    const int limit = MaxLen - 3;
    bool removed = false;
    while (result.startsWith(QLatin1String("..\\"))) {
        result.remove(0, 3);
        removed = true;
    }
    if (removed)
        result.prepend(QLatin1String("...\\"));
    const QChar bs = QLatin1Char('\\');
    int cut = 0; // 1-based position after which "..." goes; 0 none
    while (result.size() > limit) {
        const int len = int(result.size());
        int m = len / 2;
        if (m >= 1 && result[m - 1] == bs) {
            if (m <= 1)
                return result;
            --m;
        }
        int b = 1;
        for (int p = m; p >= 2; --p)
            if (result[p - 1] == bs) {
                b = p;
                break;
            }
        int e = len + 1;
        for (int p = qMax(m, 1); p <= len; ++p)
            if (result[p - 1] == bs) {
                e = p;
                break;
            }
        if (b == e)
            break;
        if (e < len) {
            result.remove(b, e - b);
            cut = b;
            continue;
        }
        if (b <= 1) {
            const qsizetype last = Path.lastIndexOf(bs);
            return last < 0 ? QString() : Path.left(last + 1);
        }
        result.remove(0, b - 1);
        cut = 0;
        break;
    }
    if (cut > 0)
        result.insert(cut, QLatin1String("..."));
    return result;
}

QString JoinStrings(const QStringList &Parts, const QString &Sep, const QString &LastSep)
{
    QString out;
    for (qsizetype i = 0; i < Parts.size(); ++i) {
        if (i > 0)
            out += i == Parts.size() - 1 ? LastSep : Sep;
        out += Parts[i];
    }
    return out;
}

QString JoinCommaList(const QString &Text)
{
    TSplitResult items;
    SplitByCharsFromEnd(Text, items, u",", false);
    return JoinStrings(items, QStringLiteral(", "), LastItemSeparator);
}

} // namespace bvx
