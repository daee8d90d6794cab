#include "mainwindow/dialogs/security_dialog.h"

#include "foundation/system_users.h"
#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QString Placeholder()
{
    return AppTextOr(112, "Enter a name");
}

// The name field: its suggestions are read when it drops down empty.
class TNameCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        if (BeforePopup)
            BeforePopup();
        QComboBox::showPopup();
    }
};

// Blanks after a blank or a comma, and before a comma, go.
QString SqueezeList(QString S)
{
    for (int i = S.size() - 2; i >= 1; --i)
        if (S[i] == u' ' && (S[i - 1] == u' ' || S[i - 1] == u',' || S[i + 1] == u','))
            S.remove(i, 1);
    return S;
}

} // namespace

QString &TPermSection::CurrentUser()
{
    static QString user;
    return user;
}

std::function<QStringList(int Type)> &TPermSection::NameSource()
{
    static std::function<QStringList(int)> source = [](int Type) {
        return Type == pkUser ? LocalUserNames() : Type == pkGroup ? LocalGroupNames() : QStringList();
    };
    return source;
}

TPermSection::TPermSection(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("PermSection"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    TypeCombo = new QComboBox(this);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    TypeCombo->addItems({AppTextOr(110, "Everyone"), AppTextOr(102, "Me"), AppTextOr(103, "User"),
                         AppTextOr(104, "Group"), AppTextOr(105, "Domain")});
    auto *names = new TNameCombo(this);
    ValsCombo = names;
    ValsCombo->setObjectName(QStringLiteral("ValsCombo"));
    ValsCombo->setInsertPolicy(QComboBox::NoInsert);
    names->BeforePopup = [this] {
        if (ValsCombo->count() > 0 || !NameSource())
            return;
        const QString typed = ValsCombo->currentText();
        const QSignalBlocker quiet(ValsCombo);
        ValsCombo->addItems(NameSource()(TypeCombo->currentIndex()));
        ValsCombo->setEditText(typed);
    };
    ValsCombo->setEditable(true);
    ValsCombo->setMaxVisibleItems(20);
    ValsCombo->lineEdit()->setPlaceholderText(Placeholder());
    RWCombo = new QComboBox(this);
    RWCombo->setObjectName(QStringLiteral("RWCombo"));
    RWCombo->addItems({QString(), QString()});
    DelBtn = new QToolButton(this);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    DelBtn->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
    DelBtn->setText(QStringLiteral("-"));
    DelBtn->setToolTip(AppTextOr(258, "Delete"));
    AddBtn = new QToolButton(this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    AddBtn->setText(QStringLiteral("+"));
    AddBtn->setToolTip(AppTextOr(0, "Add"));
    row->addWidget(TypeCombo);
    row->addWidget(ValsCombo, 1);
    row->addWidget(RWCombo);
    row->addWidget(DelBtn);
    row->addWidget(AddBtn);
    connect(TypeCombo, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    connect(RWCombo, &QComboBox::currentIndexChanged, this, [this] {
        UpdateButtons();
        emit Changed();
    });
    connect(ValsCombo, &QComboBox::editTextChanged, this, [this] {
        UpdateButtons();
        emit Changed();
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] { emit DelClicked(this); });
    connect(AddBtn, &QToolButton::clicked, this, [this] { emit AddClicked(this); });
    Clear();
}

void TPermSection::Clear()
{
    ValsCombo->setEditText(QString());
    TypeCombo->setCurrentIndex(pkEveryone);
    RWCombo->setCurrentIndex(1);
    TypeChanged();
}

void TPermSection::TypeChanged()
{
    const int type = TypeCombo->currentIndex();
    const bool named = type >= pkUser;
    ValsCombo->setVisible(named);
    const int rw = RWCombo->currentIndex();
    {
        const QSignalBlocker quiet(RWCombo);
        if (type == pkEveryone) {
            RWCombo->setItemText(0, AppTextOr(108, "Everyone may read"));
            RWCombo->setItemText(1, AppTextOr(109, "Everyone may change"));
        } else {
            RWCombo->setItemText(0, AppTextOr(106, "may read"));
            RWCombo->setItemText(1, AppTextOr(107, "may change"));
        }
        RWCombo->setCurrentIndex(rw < 0 ? 1 : rw);
    }
    ValsCombo->clear();
    UpdateButtons();
    emit Changed();
}

void TPermSection::SetSectionData(int AType, int ARW, const QString &AValue)
{
    int type = AType;
    QString name = AValue;
    if (AValue == QLatin1String("*")) {
        type = pkEveryone;
        name.clear();
    } else if (AType == pkUser && !AValue.isEmpty() &&
               (AValue == CurrentUser() || AValue == GetCurrentUserName())) {
        type = pkCurrentUser;
        name.clear();
    }
    TypeCombo->setCurrentIndex(type);
    RWCombo->setCurrentIndex(ARW);
    ValsCombo->setEditText(name);
    UpdateButtons();
}

void TPermSection::GetSectionData(int &AType, int &ARW, QString &AValue) const
{
    ARW = RWCombo->currentIndex();
    switch (TypeCombo->currentIndex()) {
    case pkEveryone:
        AType = pkUser;
        AValue = QStringLiteral("*");
        break;
    case pkCurrentUser:
        AType = pkUser;
        AValue = CurrentUser().isEmpty() ? GetCurrentUserName() : CurrentUser();
        break;
    default:
        AType = TypeCombo->currentIndex();
        AValue = Empty() ? QString() : ValsCombo->currentText().trimmed();
        break;
    }
}

bool TPermSection::Empty() const
{
    const QString name = ValsCombo->currentText().trimmed();
    return TypeCombo->currentIndex() >= pkUser && (name.isEmpty() || name == Placeholder());
}

bool TPermSection::AllWrite() const
{
    return TypeCombo->currentIndex() == pkEveryone && RWCombo->currentIndex() == 1;
}

void TPermSection::SetLast(bool Last, bool Only)
{
    fLast = Last;
    fOnly = Only;
    UpdateButtons();
}

void TPermSection::UpdateButtons()
{
    AddBtn->setVisible(!Empty() && fLast && !AllWrite());
    DelBtn->setVisible(!(fOnly && AllWrite()));
}

TSecurityDialog::TSecurityDialog(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SecurityDialog"));
    setMinimumSize(427, 311);
    auto *outer = new QVBoxLayout(this);
    OwnLabel = new QLabel(this);
    OwnLabel->setObjectName(QStringLiteral("OwnLabel"));
    OwnLabel->setWordWrap(true);
    OwnLabel->setTextFormat(Qt::PlainText);
    ChangeOwnerLbl = new QLabel(this);
    ChangeOwnerLbl->setObjectName(QStringLiteral("ChangeOwnerLbl"));
    ChangeOwnerLbl->setTextFormat(Qt::RichText);
    ChangeOwnerLbl->setText(QStringLiteral("<a href=\"owner\">%1</a>").arg(AppTextOr(121, "Define Owner").toHtmlEscaped()));
    ChangeOwnerLbl->setCursor(Qt::PointingHandCursor);
    ChangeOwnerLbl->hide();
    connect(ChangeOwnerLbl, &QLabel::linkActivated, this, [this] { DefineOwner(); });
    auto *top = new QHBoxLayout;
    top->addWidget(OwnLabel, 1);
    top->addWidget(ChangeOwnerLbl, 0, Qt::AlignTop);
    outer->addLayout(top);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *panel = new QWidget(scroll);
    panel->setObjectName(QStringLiteral("PermPanel"));
    fRows = new QVBoxLayout(panel);
    fRows->addStretch(1);
    scroll->setWidget(panel);
    outer->addWidget(scroll, 1);
    auto *bottom = new QHBoxLayout;
    SubFoldersCheck = new QCheckBox(AppTextOr(2371, "Include subfolders"), this);
    SubFoldersCheck->setObjectName(QStringLiteral("SubFoldersCheck"));
    bottom->addWidget(SubFoldersCheck);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setText(AppTextOr(813, "&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(AppTextOr(814, "&Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons, 1);
    outer->addLayout(bottom);
    setWindowTitle(AppTextOr(0, "Set permissions"));
    AddSection();
}

TPermSection *TSecurityDialog::AddSection()
{
    auto *row = new TPermSection(fRows->parentWidget());
    if (!fSections.empty())
        row->SetSectionData(TPermSection::pkUser, 1, QString());
    fRows->insertWidget(fRows->count() - 1, row);
    fSections.push_back(row);
    connect(row, &TPermSection::AddClicked, this, [this] { AddSection(); });
    connect(row, &TPermSection::DelClicked, this, [this](TPermSection *R) {
        // Removed once its button's click is over.
        QTimer::singleShot(0, this, [this, R] { DeleteSection(R); });
    });
    UpdateRows();
    return row;
}

void TSecurityDialog::DeleteSection(TPermSection *Row)
{
    if (fSections.size() == 1 && fSections.front() == Row) {
        Row->Clear();
        UpdateRows();
        return;
    }
    const auto it = std::find(fSections.begin(), fSections.end(), Row);
    if (it == fSections.end())
        return;
    fSections.erase(it);
    delete Row;
    UpdateRows();
}

void TSecurityDialog::UpdateRows()
{
    for (size_t i = 0; i < fSections.size(); ++i)
        fSections[i]->SetLast(i + 1 == fSections.size(), fSections.size() == 1);
}

void TSecurityDialog::Clear()
{
    for (TPermSection *r : fSections)
        delete r;
    fSections.clear();
}

void TSecurityDialog::SetData(TCustomQozFolder *Folder, const QString &CurrentUser)
{
    Clear();
    TPermSection::CurrentUser() = CurrentUser;
    if (!Folder) {
        AddSection();
        return;
    }
    Folder->CheckSQLLoaded(false);
    const TQozPermissions *p = Folder->Permissions();
    const QString owner = p ? p->Owner() : QString();
    fOwner = fNewOwner = owner;
    fOwnerChanged = false;
    UpdateOwnLabel();
    setWindowTitle(AppTextOr(100, "Permissions of %1").arg(Folder->NonEmptyDescription()));
    // Without an owner, lists that name nobody restrict nothing either.
    if (!p || p->Empty() || (owner.isEmpty() && p->OwnerOnly())) {
        AddSection();
    } else if (p->OwnerOnly()) {
        AddSection()->SetSectionData(TPermSection::pkUser, 1, owner);
    } else {
        const std::pair<QString, std::pair<int, int>> lists[] = {
            {p->ReadUsers(), {TPermSection::pkUser, 0}},
            {p->WriteUsers(), {TPermSection::pkUser, 1}},
            {p->ReadGroups(), {TPermSection::pkGroup, 0}},
            {p->WriteGroups(), {TPermSection::pkGroup, 1}},
            {p->ReadDomains(), {TPermSection::pkDomain, 0}},
            {p->WriteDomains(), {TPermSection::pkDomain, 1}},
        };
        for (const auto &[text, kind] : lists)
            for (const QString &name : text.split(u',', Qt::SkipEmptyParts)) {
                TPermSection *row = AddSection();
                row->SetSectionData(kind.first, kind.second, name.trimmed());
            }
        if (fSections.empty())
            AddSection();
        RemoveRedundant();
    }
    SubFoldersCheck->setChecked(false);
}

void TSecurityDialog::UpdateOwnLabel()
{
    const QString user = TPermSection::CurrentUser();
    const QString owner = fNewOwner;
    OwnLabel->setText(owner.isEmpty() || owner.compare(user, Qt::CaseInsensitive) == 0 ||
                              owner.compare(GetCurrentUserName(), Qt::CaseInsensitive) == 0
                          ? AppTextOr(119, "You (%1) own this folder.").arg(user)
                          : AppTextOr(118, "You are %1; the folder belongs to %2.").arg(user, owner));
}

void TSecurityDialog::SetRootMode(bool Root)
{
    ChangeOwnerLbl->setVisible(Root);
}

void TSecurityDialog::DefineOwner()
{
    QString owner = fNewOwner;
    bool ok = false;
    if (AskOwner) {
        ok = AskOwner(owner);
    } else {
        owner = QInputDialog::getText(this, AppTextOr(122, "Owner"), QString(), QLineEdit::Normal, fNewOwner, &ok);
    }
    owner = owner.trimmed();
    if (!ok || owner.isEmpty())
        return;
    fNewOwner = owner;
    fOwnerChanged = fNewOwner != fOwner;
    UpdateOwnLabel();
}

void TSecurityDialog::RemoveRedundant()
{
    const auto data = [](TPermSection *R, int &T, int &RW, QString &V) {
        R->GetSectionData(T, RW, V);
    };
    size_t a = 0;
    while (a < fSections.size()) {
        int at = 0, arw = 0;
        QString av;
        data(fSections[a], at, arw, av);
        const bool aAll = av == QLatin1String("*");
        bool marked = false;
        for (size_t b = fSections.size() - 1; b > a; --b) {
            int bt = 0, brw = 0;
            QString bv;
            data(fSections[b], bt, brw, bv);
            const bool bAll = bv == QLatin1String("*");
            if (aAll && (arw == 1 || arw == brw || marked)) {
                DeleteSection(fSections[b]);
            } else if (bAll && (brw == 1 || arw == 0)) {
                marked = true;
            } else if (at == bt && av == bv) {
                if (arw == 1 || arw == brw || marked)
                    DeleteSection(fSections[b]);
                else if (brw == 1)
                    marked = true;
            }
        }
        if (marked && fSections.size() > 1)
            DeleteSection(fSections[a]);
        else
            ++a;
    }
}

QString TSecurityDialog::List(int Type, int RW) const
{
    QStringList names;
    for (TPermSection *r : fSections) {
        int t = 0, rw = 0;
        QString v;
        r->GetSectionData(t, rw, v);
        if (t == Type && rw == RW && !v.isEmpty())
            names << v;
    }
    return SqueezeList(names.join(u','));
}

} // namespace bvx
