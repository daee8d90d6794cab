#include "dialogs/paste_methods_dialog.h"

#include "foundation/system_processes.h"
#include "foundation/system_versions.h"
#include "foundation/text_splitting.h"
#include "phrasedata/services.h"
#include "ui/dialog_windows.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace bvx
{

namespace
{

// Characters a file name cannot hold; removed from a typed name.
QString WithoutBadChars(QString Name)
{
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    Name.removeIf([](QChar C) { return bad.contains(C); });
    return Name;
}

// The executable path of one "path=title" line of the application list.
QString LinePath(const QString &Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

} // namespace

void TAppCombo::showPopup()
{
    if (BeforePopup)
        BeforePopup();
    QComboBox::showPopup();
}

TAppSection::TAppSection(QWidget *Parent, std::function<void(QStringList &)> ListWindows)
    : QFrame(Parent), fListWindows(std::move(ListWindows))
{
    setObjectName(QStringLiteral("AppSection"));
    setFixedHeight(ScaleFor96(32, this));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ScaleFor96(4, this));
    AppCombo = new TAppCombo(this);
    AppCombo->setObjectName(QStringLiteral("AppCombo"));
    AppCombo->setMaxVisibleItems(10);
    AppCombo->setInsertPolicy(QComboBox::NoInsert);
    MethodCombo = new QComboBox(this);
    MethodCombo->setObjectName(QStringLiteral("MethodCombo"));
    MethodCombo->setMinimumWidth(ScaleFor96(173, this));
    DelBtn = new QToolButton(this);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    DelBtn->setText(QStringLiteral("-"));
    AddBtn = new QToolButton(this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setText(QStringLiteral("+"));
    for (QToolButton *b : {DelBtn, AddBtn})
        b->setFixedSize(ScaleFor96(22, this), ScaleFor96(21, this));
    grid->addWidget(AppCombo, 0, 0);
    grid->addWidget(MethodCombo, 0, 1);
    grid->addWidget(DelBtn, 0, 2);
    grid->addWidget(AddBtn, 0, 3);
    // The method's captions are the longer texts: the method takes the room left.
    AppCombo->setFixedWidth(ScaleFor96(144, this));
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, ScaleFor96(25, this));
    grid->setColumnMinimumWidth(3, ScaleFor96(25, this));

    AppCombo->BeforePopup = [this] { FillAppList(); };
    connect(AppCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (fSkipIndexChange)
            return;
        UpdateAppStyle();
        Changed();
    });
    connect(MethodCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!fSkipIndexChange)
            Changed();
    });
    connect(AddBtn, &QToolButton::clicked, this, [this] {
        if (OnAddBtnClick)
            OnAddBtnClick(this);
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] {
        if (OnDelBtnClick)
            OnDelBtnClick(this);
    });

    const int selected = AppCombo->currentIndex();
    FillAppList();
    AppCombo->setCurrentIndex(selected);
    for (const auto &[id, text, fallback] :
         {std::tuple{0, 2902, "Method"}, std::tuple{1, 2903, "Paste (clipboard)"},
          std::tuple{2, 2904, "Type key by key"},
          std::tuple{3, 2905, "Type key by key, variant 2"}})
        MethodCombo->addItem(TranslateStrOr(text, fallback), id);
    Clear();
}

void TAppSection::FillAppList()
{
    const int previous = AppCombo->currentIndex();
    const QString typed = AppCombo->isEditable() ? AppCombo->currentText() : QString();
    fAppList.clear();
    if (fListWindows)
        fListWindows(fAppList);
    else
        ListTopWindows(fAppList);
    const bool skip = fSkipIndexChange;
    fSkipIndexChange = true;
    AppCombo->clear();
    AppCombo->addItem(TranslateStrOr(2884, "Program"), int(apNone));
    AppCombo->insertSeparator(AppCombo->count());
    for (int i = 0; i < fAppList.size(); ++i)
        AppCombo->addItem(GetAppDisplayName(LinePath(fAppList[i])), int(apFirstApp + i));
    AppCombo->insertSeparator(AppCombo->count());
    AppCombo->addItem(TranslateStrOr(2883, "Other application…"), int(apTypeName));
    AppCombo->setCurrentIndex(previous < AppCombo->count() ? previous : -1);
    if (AppCombo->isEditable() && AppCombo->currentIndex() < 0)
        AppCombo->setEditText(typed);
    fSkipIndexChange = skip;
}

int TAppSection::AppNumber() const
{
    return AppCombo->currentIndex() < 0 ? apNone : AppCombo->currentData().toInt();
}

QString TAppSection::TypedName() const
{
    return AppCombo->currentIndex() < 0 && AppCombo->isEditable()
               ? WithoutBadChars(AppCombo->currentText()).trimmed()
               : QString();
}

QString TAppSection::AppMethod() const
{
    if (!fHasValidRestriction)
        return QString();
    QString name = TypedName();
    if (name.isEmpty()) {
        const int n = AppNumber();
        if (n >= apFirstApp && n - apFirstApp < fAppList.size())
            name = QFileInfo(LinePath(fAppList[n - apFirstApp])).fileName();
    }
    if (name.isEmpty())
        return QString();
    return name + u'|' + QString::number(MethodCombo->currentData().toInt());
}

void TAppSection::SetAppMethod(const QString &Value)
{
    const qsizetype bar = Value.indexOf(u'|');
    if (bar < 4)
        return;
    fSkipIndexChange = true;
    const QString name = Value.left(bar).trimmed().toLower();
    int index = -1;
    if (name.isEmpty()) {
        index = 0;
    } else {
        for (int i = 0; i < fAppList.size(); ++i)
            if (LinePath(fAppList[i]).contains(name)) {
                index = AppCombo->findData(int(apFirstApp + i));
                break;
            }
    }
    if (index >= 0) {
        AppCombo->setCurrentIndex(index);
        UpdateAppStyle();
    } else {
        // A name no running program has: shown as typed, and kept as it is.
        if (!AppCombo->isEditable())
            SetEditable(true);
        AppCombo->setCurrentIndex(-1);
        AppCombo->setEditText(Value.left(bar).trimmed());
    }
    bool ok = false;
    int method = Value.mid(bar + 1).trimmed().toInt(&ok);
    if (!ok)
        method = 0;
    MethodCombo->setCurrentIndex(std::max(0, MethodCombo->findData(method)));
    fSkipIndexChange = false;
    Changed();
}

void TAppSection::Clear()
{
    fSkipIndexChange = true;
    AppCombo->setCurrentIndex(0);
    MethodCombo->setCurrentIndex(0);
    UpdateAppStyle();
    fSkipIndexChange = false;
    Changed();
}

void TAppSection::UpdateAppStyle()
{
    const bool editable = AppCombo->currentIndex() < 0 || AppNumber() == apTypeName;
    if (editable != AppCombo->isEditable())
        SetEditable(editable);
}

void TAppSection::SetEditable(bool Value)
{
    const int index = AppCombo->currentIndex();
    AppCombo->setEditable(Value);
    if (!Value) {
        AppCombo->setCurrentIndex(index);
        return;
    }
    // The entry's caption is no name: the field starts empty for typing.
    AppCombo->lineEdit()->clear();
    connect(AppCombo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &Text) {
        // Typing leaves the chosen entry, as in a field that was never a list.
        if (AppCombo->currentIndex() >= 0) {
            const int pos = AppCombo->lineEdit()->cursorPosition();
            fSkipIndexChange = true;
            AppCombo->setCurrentIndex(-1);
            AppCombo->setEditText(Text);
            AppCombo->lineEdit()->setCursorPosition(pos);
            fSkipIndexChange = false;
        }
        Changed();
    });
}

void TAppSection::Changed()
{
    const int n = AppNumber();
    const bool app = n >= apFirstApp || (AppCombo->currentIndex() < 0 && !TypedName().isEmpty());
    fHasValidRestriction = app && MethodCombo->currentData().toInt() > 0;
    AddBtn->setVisible(fHasValidRestriction && fIsLast);
    DelBtn->setVisible(!fOneAndOnly);
    if (OnChanged)
        OnChanged(this);
}

void TAppSection::SetIsLast(bool Value)
{
    fIsLast = Value;
    AddBtn->setVisible(fHasValidRestriction && fIsLast);
}

void TAppSection::SetOneAndOnly(bool Value)
{
    fOneAndOnly = Value;
    DelBtn->setVisible(!fOneAndOnly);
}

TPasteGridDlg::TPasteGridDlg(QWidget *Parent, std::function<void(QStringList &)> ListWindows)
    : QDialog(Parent), fListWindows(std::move(ListWindows))
{
    setObjectName(QStringLiteral("PasteGridDlg"));
    auto *outer = new QVBoxLayout(this);
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *top = new QVBoxLayout(TopPanel);
    top->setContentsMargins(ScaleFor96(8, this), ScaleFor96(13, this), ScaleFor96(8, this),
                            ScaleFor96(13, this));
    TipLbl = new QLabel(TopPanel);
    TipLbl->setObjectName(QStringLiteral("TipLbl"));
    TipLbl->setWordWrap(true);
    top->addWidget(TipLbl);
    outer->addWidget(TopPanel);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(ScaleFor96(4, this), 0, ScaleFor96(4, this), 0);
    AppPanel = new QWidget(holder);
    AppPanel->setObjectName(QStringLiteral("AppPanel"));
    fRows = new QVBoxLayout(AppPanel);
    fRows->setContentsMargins(0, 0, 0, 0);
    fRows->setSpacing(0);
    holderLayout->addWidget(AppPanel);
    holderLayout->addStretch(1);
    ScrollBox->setWidget(holder);
    outer->addWidget(ScrollBox, 1);

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    outer->addWidget(bevel);
    auto *buttons = new QHBoxLayout;
    HelpBtn = new THelpButton(this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->HelpKeyword = QStringLiteral("pastemethod");
    OkBtn = new QPushButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    outer->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    setFixedWidth(ScaleFor96(426, this));
    setMinimumHeight(ScaleFor96(300, this));
    resize(width(), ScaleFor96(340, this));
    Translate();
    Clear();
    AddSection();
}

void TPasteGridDlg::Translate()
{
    setWindowTitle(TranslateStrOr(2900, "Paste methods"));
    TipLbl->setText(TranslateStrOr(2901, "Choose how phrases are put into single applications."));
    OkBtn->setText(TranslateStrOr(813, "&OK"));
    CancelBtn->setText(TranslateStrOr(814, "&Cancel"));
    HelpBtn->setText(TranslateStrOr(816, "&Help"));
}

TAppSection *TPasteGridDlg::AddSection()
{
    auto *row = new TAppSection(AppPanel, fListWindows);
    row->OnAddBtnClick = [this](TAppSection *) { AddSection(); };
    row->OnDelBtnClick = [this](TAppSection *S) { RemoveSection(S); };
    row->OnChanged = [this](TAppSection *) { CheckOneAndOnly(); };
    if (fSections.empty()) {
        row->SetOneAndOnly(true);
    } else {
        fSections.back()->SetIsLast(false);
        fSections.back()->SetOneAndOnly(false);
        row->SetOneAndOnly(false);
    }
    fSections.push_back(row);
    fRows->addWidget(row);
    CheckOneAndOnly();
    return row;
}

void TPasteGridDlg::RemoveSection(TAppSection *Section)
{
    if (fSections.size() <= 1) {
        if (!fSections.empty())
            fSections.front()->Clear();
        return;
    }
    const auto it = std::find(fSections.begin(), fSections.end(), Section);
    if (it == fSections.end())
        return;
    fSections.erase(it);
    fRows->removeWidget(Section);
    // Not at once: the row's own click handler is still running.
    Section->hide();
    Section->OnChanged = nullptr;
    Section->deleteLater();
    fSections.back()->SetIsLast(true);
    if (fSections.size() == 1)
        fSections.front()->SetOneAndOnly(true);
    CheckOneAndOnly();
}

void TPasteGridDlg::CheckOneAndOnly()
{
    // A single row shows its "-" only when there is an entry to clear.
    if (fSections.size() == 1)
        fSections.front()->DelBtn->setVisible(fSections.front()->HasValidRestriction());
}

void TPasteGridDlg::Clear()
{
    while (!fSections.empty()) {
        TAppSection *row = fSections.back();
        fSections.pop_back();
        fRows->removeWidget(row);
        delete row;
    }
}

QString TPasteGridDlg::AppMethods() const
{
    QString out;
    for (const TAppSection *row : fSections) {
        if (!out.isEmpty())
            out += u':';
        out += row->AppMethod();
    }
    return out;
}

void TPasteGridDlg::SetAppMethods(const QString &Value)
{
    TSplitResult parts;
    SplitText(Value, parts, u":");
    for (const QString &part : parts)
        AddSection()->SetAppMethod(part);
}

void TPasteGridDlg::FitTip()
{
    const int margin = ScaleFor96(8, this);
    TipLbl->setMaximumWidth(std::max(1, TopPanel->width() - 2 * margin));
    TopPanel->setFixedHeight(TipLbl->heightForWidth(TipLbl->maximumWidth()) + ScaleFor96(26, this));
}

void TPasteGridDlg::showEvent(QShowEvent *E)
{
    if (fSections.empty())
        AddSection();
    QDialog::showEvent(E);
    FitTip();
}

void TPasteGridDlg::resizeEvent(QResizeEvent *E)
{
    QDialog::resizeEvent(E);
    FitTip();
}

} // namespace bvx
