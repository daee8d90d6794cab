// The picture-size question and the tag chooser of the item editors.
#include "editors/item_dialogs.h"

#include "phrasedata/services.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/tag_view.h"

#include <QButtonGroup>
#include <QEvent>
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

} // namespace bvx
