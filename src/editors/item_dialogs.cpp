// The picture-size question, the tag chooser and the attachment chooser of
// the item editors.
#include "editors/item_dialogs.h"

#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/global_variables.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/tag_view.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
QString DlgText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

// OK and Cancel at the bottom right.
QDialogButtonBox *OkCancel(QDialog *Dlg, QPushButton *&OK, QPushButton *&Cancel)
{
    auto *box = new QDialogButtonBox(Dlg);
    OK = box->addButton(DlgText(700, "OK"), QDialogButtonBox::AcceptRole);
    OK->setObjectName(QStringLiteral("OKBtn"));
    OK->setDefault(true);
    Cancel = box->addButton(DlgText(701, "Cancel"), QDialogButtonBox::RejectRole);
    Cancel->setObjectName(QStringLiteral("CancelBtn"));
    return box;
}
} // namespace

TImgSizeDlg::TImgSizeDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ImgSizeDlg"));
    setWindowTitle(DlgText(776, "Image too big"));
    auto *l = new QVBoxLayout(this);
    TipLbl = new QLabel(this);
    TipLbl->setObjectName(QStringLiteral("TipLbl"));
    TipLbl->setWordWrap(true);
    l->addWidget(TipLbl);
    l->addSpacing(18);
    auto *group = new QButtonGroup(this);
    const struct {
        QRadioButton *TImgSizeDlg::*Field;
        const char *Name;
        int Tag;
        const char *Caption;
    } radios[] = {
        {&TImgSizeDlg::OrigRadio, "OrigRadio", 778, "Insert the picture unchanged"},
        {&TImgSizeDlg::AutoRadio, "AutoRadio", 779, "Insert it reduced automatically"},
        {&TImgSizeDlg::OpenRadio, "OpenRadio", 780, "Open the file with its program"},
    };
    for (const auto &r : radios) {
        auto *b = new QRadioButton(DlgText(r.Tag, r.Caption), this);
        b->setObjectName(QLatin1String(r.Name));
        SetObjectTag(b, r.Tag);
        group->addButton(b, r.Tag - 777);
        l->addWidget(b);
        this->*r.Field = b;
    }
    AutoRadio->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int Id) { SelectedAction = Id; });
    l->addSpacing(12);
    QDialogButtonBox *box = OkCancel(this, OKBtn, CancelBtn);
    connect(box, &QDialogButtonBox::accepted, this, [this] { done(SelectedAction + 2); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { done(isCancel); });
    l->addWidget(box);
}

int ShowImageSizeDlg(const QString &FileName, qint64 Size, QWidget *Owner)
{
    TImgSizeDlg dlg(Owner);
    QString tip = DlgText(777, "The picture %s has %d KB. Large pictures make the phrase file big and slow.");
    for (const QString &arg : {QFileInfo(FileName).fileName(), QString::number(Size / 1024)}) {
        const qsizetype p = tip.indexOf(u'%');
        if (p < 0 || p + 1 >= tip.size())
            break;
        tip.replace(p, 2, arg);
    }
    dlg.TipLbl->setText(tip);
    const int result = RunModal(dlg);
    return result >= isFullSize && result <= isOpenFile ? result : isCancel;
}

TAddTagDlg::TAddTagDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AddTagDlg"));
    setWindowTitle(DlgText(794, "Add new tag"));
    auto *l = new QVBoxLayout(this);
    auto *label = new QLabel(DlgText(795, "Tag:"), this);
    l->addWidget(label);
    TagNameEdit = new QLineEdit(this);
    TagNameEdit->setObjectName(QStringLiteral("TagNameEdit"));
    TagNameEdit->setMaxLength(kMaxTagLength);
    label->setBuddy(TagNameEdit);
    l->addWidget(TagNameEdit);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The view sets its own height in select mode; its width follows the box.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->viewport()->installEventFilter(this);
    TagView = new TTagView;
    TagView->setObjectName(QStringLiteral("TagView"));
    TagView->SetSelectMode(true);
    TagView->SetShowDeleteButton(false);
    TagView->SetAddButtonCaption(QStringLiteral("Add Tag"));
    TagView->AddButtonHint = QStringLiteral("Add Tag");
    ScrollBox->setWidget(TagView);
    l->addWidget(ScrollBox, 1);
    QDialogButtonBox *box = OkCancel(this, OKBtn, CancelBtn);
    connect(box, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { done(2); });
    l->addWidget(box);
    connect(TagNameEdit, &QLineEdit::textChanged, this, &TAddTagDlg::Filter);
    resize(360, 200);
}

bool TAddTagDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == ScrollBox->viewport() && E->type() == QEvent::Resize)
        TagView->resize(ScrollBox->viewport()->width(), std::max(1, TagView->height()));
    return QDialog::eventFilter(Watched, E);
}

void TAddTagDlg::SetTags(const QStringList &Tags)
{
    fTagList = Tags;
    Filter();
}

QStringList TAddTagDlg::FilterTags(const QStringList &Tags, const QString &Typed)
{
    if (Typed.isEmpty())
        return Tags;
    QStringList out;
    for (const QString &t : Tags)
        if (t.startsWith(Typed, Qt::CaseInsensitive))
            out << t;
    return out;
}

void TAddTagDlg::Filter()
{
    TagView->SetTags(FilterTags(fTagList, TagNameEdit->text()));
}

void TAddTagDlg::showEvent(QShowEvent *E)
{
    QDialog::showEvent(E);
    Filter();
    TagView->resize(ScrollBox->viewport()->width(), std::max(1, TagView->height()));
    // The tags' room: up to 270 pixels, then the view scrolls.
    const int needed = TagView->NeededHeight();
    const int room = std::min(needed, 270);
    ScrollBox->setMinimumHeight(room + 4);
    adjustSize();
}

int TAddTagDlg::SelectedCount() const
{
    return std::max(1, TagView->SelectedCount());
}

QString TAddTagDlg::SelectedTag(int Index) const
{
    if (TagView->SelectedCount() == 0)
        return Index == 0 ? TagNameEdit->text() : QString();
    return TagView->GetSelectedTag(Index);
}

std::function<QStringList(QWidget *Parent)> &AttachmentFileChooser()
{
    static std::function<QStringList(QWidget *)> chooser;
    return chooser;
}

std::function<QList<TCustomQozData *>(QWidget *Parent)> &AttachmentPhraseChooser()
{
    static std::function<QList<TCustomQozData *>(QWidget *)> chooser;
    return chooser;
}

TSelAttachDlg::TSelAttachDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SelAttachDlg"));
    setWindowTitle(DlgText(4375, "Attachments"));
    auto *grid = new QGridLayout(this);
    auto *group = new QButtonGroup(this);
    const auto row = [&](int Row, QRadioButton *&Radio, QLabel *&Label, TButtonEdit *&Edit, QToolButton *&Btn,
                         const char *Name, int TextId, const char *Caption) {
        Radio = new QRadioButton(this);
        Radio->setObjectName(QLatin1String(Name) + QStringLiteral("Radio"));
        group->addButton(Radio);
        Label = new QLabel(DlgText(TextId, Caption), this);
        Label->setObjectName(QLatin1String(Name) + QStringLiteral("Lbl"));
        Edit = new TButtonEdit(this);
        Edit->setObjectName(QLatin1String(Name) + QStringLiteral("Edit"));
        Edit->setMinimumWidth(320);
        Label->setBuddy(Edit);
        Btn = new QToolButton(this);
        Btn->setText(QStringLiteral("…"));
        Btn->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
        grid->addWidget(Radio, Row, 0);
        grid->addWidget(Label, Row, 1);
        grid->addWidget(Edit, Row, 2);
        grid->addWidget(Btn, Row, 3);
    };
    row(0, FileRadio, FileLbl, FileEdit, BrowseBtn, "File", 1235, "Files:");
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    row(1, PhraseRadio, PhraseLbl, PhraseEdit, SelPhraseBtn, "Phrase", 1239, "Phrases:");
    SelPhraseBtn->setObjectName(QStringLiteral("SelPhraseBtn"));
    SelPhraseBtn->setEnabled(bool(AttachmentPhraseChooser()));
    auto *box = new QDialogButtonBox(this);
    OKBtn = box->addButton(DlgText(813, "OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = box->addButton(DlgText(814, "Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(box, 2, 0, 1, 4);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BrowseBtn, &QToolButton::clicked, this, &TSelAttachDlg::BrowseBtnClick);
    connect(SelPhraseBtn, &QToolButton::clicked, this, &TSelAttachDlg::SelPhraseBtnClick);
    FileRadio->setChecked(true);
}

QString TSelAttachDlg::AttachmentMacro(TCustomQozData *Phrase)
{
    return QStringLiteral("{#insert -id ") + Phrase->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
           TGlobalVariable::PrepareVariableName(Phrase->Description()) + u'}';
}

void TSelAttachDlg::BrowseBtnClick()
{
    const QStringList files = AttachmentFileChooser() ? AttachmentFileChooser()(this)
                                                      : QFileDialog::getOpenFileNames(this);
    if (files.isEmpty())
        return;
    QString v = FileEdit->Value();
    for (const QString &f : files) {
        if (!v.isEmpty())
            v += u'|';
        v += f;
    }
    FileEdit->SetValue(v);
    FileRadio->setChecked(true);
}

void TSelAttachDlg::SelPhraseBtnClick()
{
    if (!AttachmentPhraseChooser())
        return;
    const QList<TCustomQozData *> phrases = AttachmentPhraseChooser()(this);
    if (phrases.isEmpty())
        return;
    QStringList macros;
    for (TCustomQozData *p : phrases)
        macros << AttachmentMacro(p);
    PhraseEdit->SetValue(macros.join(u'|'));
    PhraseRadio->setChecked(true);
}

void TSelAttachDlg::SetValue(const QString &Value)
{
    bool phrase = false;
    // Back from the second-last character: a " -id " before any "}" or line break.
    qsizetype id = -1;
    for (qsizetype i = Value.size() - 2; i >= 0; --i) {
        const QChar c = Value[i];
        if (c == u'}' || c == u'\r' || c == u'\n')
            break;
        if (Value.mid(i, 5) == QLatin1String(" -id ")) {
            id = i;
            break;
        }
    }
    if (id >= 0 && Value.startsWith(QLatin1String("{#"))) {
        const QString name = Value.mid(2).section(u' ', 0, 0);
        if (name.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0) {
            QString path = Value.mid(id + 5);
            qsizetype end = path.indexOf(QLatin1String(" -"));
            const qsizetype close = path.indexOf(u'}');
            if (end < 0 || (close >= 0 && close < end))
                end = close;
            if (end >= 0)
                path = path.left(end);
            TCustomQozPhrase *found = FindPhraseByPath(path.trimmed());
            phrase = found && found->IconIndex() == kAttachmentIcon;
        }
    }
    (phrase ? PhraseEdit : FileEdit)->SetValue(Value);
    (phrase ? PhraseRadio : FileRadio)->setChecked(true);
}

QString TSelAttachDlg::Value() const
{
    if (FileRadio->isChecked() && !FileEdit->Value().isEmpty())
        return FileEdit->Value();
    if (PhraseRadio->isChecked())
        return PhraseEdit->Value();
    return {};
}

QString SelectAttachments(const QString &Value, QWidget *Owner)
{
    TSelAttachDlg dlg(Owner);
    dlg.SetValue(Value);
    if (RunModal(dlg) != QDialog::Accepted)
        return Value;
    return dlg.Value();
}

} // namespace bvx
