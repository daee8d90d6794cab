#include "editors/app_restriction_dialog.h"

#include "foundation/system_versions.h"
#include "foundation/text_shortening.h"
#include "foundation/text_splitting.h"
#include "phrasedata/services.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
constexpr int kRowHeight = 32;

QString Quoted(const QString &Text)
{
    QString t = Text;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}
} // namespace

// ---- TAppListMerge ----------------------------------------------------------

void TAppListMerge::Add(const QString &Name, const QString &Pattern, bool Whole)
{
    const QString key = Name.toLower();
    const auto at = fIndex.constFind(key);
    if (at == fIndex.constEnd()) {
        const int k = fList.Add(Name);
        if (!Whole)
            fList[k].Titles = QStringList{Pattern};
        fIndex.insert(key, k);
        return;
    }
    TBarListItem &found = fList[*at];
    // A row for the whole program covers every window of it.
    if (!found.Titles)
        return;
    if (Whole) {
        found.Titles.reset();
        return;
    }
    if (!found.Titles->contains(Pattern, Qt::CaseInsensitive))
        found.Titles->append(Pattern);
}

QString TAppListMerge::Text() const
{
    return BuildBarList(fList);
}

// ---- TAppGridSection ----------------------------------------------------------

const QString &TAppGridSection::ForbiddenNameChars()
{
    static const QString chars = QStringLiteral("\\/:*?\"<>|");
    return chars;
}

bool TAppGridSection::ValidTypedName(const QString &Name)
{
    const QString n = Name.trimmed();
    if (n.size() < 2)
        return false;
    for (QChar c : n)
        if (ForbiddenNameChars().contains(c))
            return false;
    return true;
}

TAppGridSection::TAppGridSection(const std::vector<TAppWindow> &Windows, QWidget *Parent)
    : QWidget(Parent), fAppList(Windows)
{
    setObjectName(QStringLiteral("AppGridSection"));
    setFixedHeight(kRowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    CondCombo = new QComboBox(this);
    CondCombo->setObjectName(QStringLiteral("CondCombo"));
    CondCombo->addItems({TranslateStrOr(2880, "Allow in"), TranslateStrOr(2881, "Decline in")});
    CondCombo->setFixedWidth(93);
    AppCombo = new QComboBox(this);
    AppCombo->setObjectName(QStringLiteral("AppCombo"));
    AppCombo->setMaxVisibleItems(10);
    AppCombo->setFixedWidth(152);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setPlaceholderText(TranslateStrOr(5251, "Program name"));
    NameEdit->setFixedWidth(120);
    NameEdit->hide();
    TitleCombo = new QComboBox(this);
    TitleCombo->setObjectName(QStringLiteral("TitleCombo"));
    TitleCombo->addItems({TranslateStrOr(2885, "in every window"), TranslateStrOr(2886, "title equals"),
                          TranslateStrOr(2887, "title contains"), TranslateStrOr(2888, "title starts with"),
                          TranslateStrOr(2889, "title ends with")});
    TitleCombo->setFixedWidth(181);
    TitleEdit = new QComboBox(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setEditable(true);
    TitleEdit->setInsertPolicy(QComboBox::NoInsert);
    TitleEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    DelBtn = new QToolButton(this);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    DelBtn->setText(QStringLiteral("−"));
    DelBtn->setToolTip(TranslateStrOr(5252, "Remove this row"));
    AddBtn = new QToolButton(this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setText(QStringLiteral("+"));
    AddBtn->setToolTip(TranslateStrOr(5253, "Add a row"));
    for (QToolButton *b : {DelBtn, AddBtn})
        b->setFixedSize(25, 25);
    row->addWidget(CondCombo);
    row->addWidget(AppCombo);
    row->addWidget(NameEdit);
    row->addWidget(TitleCombo);
    row->addWidget(TitleEdit, 1);
    row->addWidget(DelBtn);
    row->addWidget(AddBtn);
    FillAppCombo(false);
    FillTitles();

    const auto changed = [this] {
        if (fSkipIndexChange)
            return;
        Validate();
        emit Changed(this);
    };
    connect(CondCombo, &QComboBox::currentIndexChanged, this, [this, changed](int Index) {
        if (fSkipIndexChange)
            return;
        // The typed-name item belongs to decline rows.
        const int value = AppCombo->currentData().toInt();
        const QString typed = NameEdit->text();
        FillAppCombo(Index == 1);
        const int at = AppCombo->findData(value == avTyped && Index != 1 ? avNone : value);
        AppCombo->setCurrentIndex(std::max(0, at));
        NameEdit->setText(typed);
        changed();
    });
    connect(AppCombo, &QComboBox::currentIndexChanged, this, [this, changed] {
        NameEdit->setVisible(AppCombo->currentData().toInt() == avTyped);
        if (!fSkipIndexChange)
            FillTitles();
        changed();
    });
    connect(NameEdit, &QLineEdit::textChanged, this, changed);
    connect(TitleCombo, &QComboBox::currentIndexChanged, this, [this, changed] {
        TitleEdit->setEnabled(TitleCombo->currentIndex() != tkNone);
        changed();
    });
    connect(TitleEdit, &QComboBox::editTextChanged, this, changed);
    connect(TitleEdit, &QComboBox::currentIndexChanged, this, changed);
    connect(DelBtn, &QToolButton::clicked, this, [this] { emit DelClicked(this); });
    connect(AddBtn, &QToolButton::clicked, this, [this] { emit AddClicked(this); });
    TitleEdit->setEnabled(false);
    Validate();
}

QString TAppGridSection::Placeholder() const
{
    return TranslateStrOr(2890, "Any title");
}

void TAppGridSection::FillAppCombo(bool Decline)
{
    const bool skip = fSkipIndexChange;
    fSkipIndexChange = true;
    AppCombo->clear();
    AppCombo->addItem(TranslateStrOr(2884, "Program"), int(avNone));
    AppCombo->addItem(TranslateStrOr(2882, "Any application"), int(avAnyApp));
    AppCombo->insertSeparator(AppCombo->count());
    QStringList seen;
    for (size_t i = 0; i < fAppList.size(); ++i) {
        const QString &path = fAppList[i].first;
        if (seen.contains(path))
            continue;
        seen << path;
        AppCombo->addItem(GetAppDisplayName(path), int(avProgram + i));
    }
    if (Decline) {
        AppCombo->insertSeparator(AppCombo->count());
        AppCombo->addItem(TranslateStrOr(2883, "Other application…"), int(avTyped));
    }
    fSkipIndexChange = skip;
}

void TAppGridSection::FillTitles()
{
    const QString text = TitleEdit->currentText();
    const bool skip = fSkipIndexChange;
    fSkipIndexChange = true;
    TitleEdit->clear();
    TitleEdit->addItem(Placeholder());
    const int value = AppCombo->currentData().toInt();
    const QString path = value >= avProgram && size_t(value - avProgram) < fAppList.size()
                             ? fAppList[size_t(value - avProgram)].first
                             : QString();
    if (value == avAnyApp || !path.isEmpty())
        for (const TAppWindow &w : fAppList)
            if ((value == avAnyApp || w.first == path) && !w.second.isEmpty() && TitleEdit->findText(w.second) < 0)
                TitleEdit->addItem(w.second);
    // What was typed stays; an empty field shows the placeholder.
    TitleEdit->setEditText(text.isEmpty() ? Placeholder() : text);
    fSkipIndexChange = skip;
}

void TAppGridSection::Clear()
{
    fSkipIndexChange = true;
    CondCombo->setCurrentIndex(0);
    FillAppCombo(false);
    AppCombo->setCurrentIndex(0);
    NameEdit->clear();
    NameEdit->hide();
    TitleCombo->setCurrentIndex(tkNone);
    TitleEdit->setEditText(QString());
    fSkipIndexChange = false;
    FillTitles();
    TitleEdit->setEnabled(false);
    Validate();
}

void TAppGridSection::SetAllowedApp(const QString &Name, const QString &Pattern)
{
    Fill(false, Name, Pattern);
}

void TAppGridSection::SetDeclinedApp(const QString &Name, const QString &Pattern)
{
    Fill(true, Name, Pattern);
}

void TAppGridSection::Fill(bool Decline, const QString &Name, const QString &Pattern)
{
    fSkipIndexChange = true;
    CondCombo->setCurrentIndex(Decline ? 1 : 0);
    FillAppCombo(Decline);
    const QString name = Name.trimmed().toLower();
    if (!name.isEmpty()) {
        int found = -1;
        for (int i = 0; i < AppCombo->count() && found < 0; ++i) {
            const int v = AppCombo->itemData(i).toInt();
            if (v >= avProgram && size_t(v - avProgram) < fAppList.size() &&
                fAppList[size_t(v - avProgram)].first.toLower().contains(name))
                found = i;
        }
        if (found < 0) {
            // A program of the list that has no window now.
            fAppList.emplace_back(name, QString());
            found = Decline ? std::max(3, AppCombo->count() - 2) : AppCombo->count();
            AppCombo->insertItem(found, GetAppDisplayName(name), int(avProgram + fAppList.size() - 1));
        }
        AppCombo->setCurrentIndex(found);
    } else {
        AppCombo->setCurrentIndex(Pattern.isEmpty() ? 0 : AppCombo->findData(int(avAnyApp)));
    }
    NameEdit->hide();
    int kind = tkNone;
    QString text;
    if (!Pattern.isEmpty()) {
        const bool front = Pattern.startsWith(u'*'), back = Pattern.endsWith(u'*');
        if (front && back && Pattern.size() >= 2) {
            kind = tkContains;
            text = Pattern.mid(1, Pattern.size() - 2);
        } else if (back) {
            kind = tkStartsWith;
            text = Pattern.chopped(1);
        } else if (front) {
            kind = tkEndsWith;
            text = Pattern.mid(1);
        } else {
            kind = tkEquals;
            text = Pattern;
        }
    }
    TitleCombo->setCurrentIndex(kind);
    TitleEdit->setEnabled(kind != tkNone);
    fSkipIndexChange = false;
    FillTitles();
    if (!text.isEmpty() && TitleEdit->findText(text) < 0)
        TitleEdit->addItem(text);
    TitleEdit->setEditText(text);
    Validate();
}

bool TAppGridSection::IsDecline() const
{
    return CondCombo->currentIndex() == 1;
}

bool TAppGridSection::TypedNameRefused() const
{
    if (AppCombo->currentData().toInt() != avTyped)
        return false;
    const QString n = NameEdit->text().trimmed();
    return !n.isEmpty() && !ValidTypedName(n);
}

void TAppGridSection::Entry(QString &Name, QString &Pattern, bool &Whole) const
{
    Name.clear();
    Pattern.clear();
    Whole = true;
    const int value = AppCombo->currentData().toInt();
    if (value == avTyped) {
        for (QChar c : NameEdit->text().trimmed())
            if (!ForbiddenNameChars().contains(c))
                Name += c;
    } else if (value >= avProgram && size_t(value - avProgram) < fAppList.size()) {
        Name = QFileInfo(fAppList[size_t(value - avProgram)].first).fileName();
    }
    const int kind = TitleCombo->currentIndex();
    const QString typed = TitleEdit->currentText();
    if (kind == tkNone || typed.isEmpty() || typed.contains(Placeholder(), Qt::CaseInsensitive))
        return;
    const QString t = StripAsterisks(typed);
    switch (kind) {
    case tkEquals:
        Pattern = t;
        break;
    case tkContains:
        Pattern = u'*' + t + u'*';
        break;
    case tkStartsWith:
        Pattern = t + u'*';
        break;
    case tkEndsWith:
        Pattern = u'*' + t;
        break;
    default:
        return;
    }
    Whole = false;
}

QString TAppGridSection::RowEntry() const
{
    if (!fValid)
        return {};
    QString name, pattern;
    bool whole = true;
    Entry(name, pattern, whole);
    if (whole)
        return name;
    return name.isEmpty() ? u' ' + Quoted(pattern) : name + u' ' + Quoted(pattern);
}

QString TAppGridSection::AllowedApp() const
{
    return IsDecline() ? QString() : RowEntry();
}

QString TAppGridSection::DeclinedApp() const
{
    return IsDecline() ? RowEntry() : QString();
}

void TAppGridSection::SetIsLast(bool Value)
{
    fIsLast = Value;
    Validate();
}

void TAppGridSection::SetOneAndOnly(bool Value)
{
    fOneAndOnly = Value;
    Validate();
}

void TAppGridSection::Validate()
{
    const int kind = TitleCombo->currentIndex();
    const QString typed = TitleEdit->currentText();
    const bool titleOk =
        kind == tkNone || (!typed.trimmed().isEmpty() && !typed.contains(Placeholder(), Qt::CaseInsensitive));
    const int value = AppCombo->currentData().toInt();
    fValid = CondCombo->currentIndex() >= 0 &&
             ((value >= avProgram && titleOk) || (value == avAnyApp && kind != tkNone && titleOk) ||
              (value == avTyped && ValidTypedName(NameEdit->text()) && titleOk));
    AddBtn->setVisible(fValid && fIsLast);
    DelBtn->setVisible(!fOneAndOnly);
}

// ---- TAppGridDlg ----------------------------------------------------------

TAppGridDlg::TAppGridDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AppGridDlg"));
    setWindowTitle(TranslateStrOr(5254, "Application restriction"));
    setMinimumSize(680, 300);
    auto *main = new QVBoxLayout(this);
    TipLbl = new QLabel(this);
    TipLbl->setObjectName(QStringLiteral("TipLbl"));
    TipLbl->setWordWrap(true);
    main->addWidget(TipLbl);
    fScroll = new QScrollArea(this);
    fScroll->setObjectName(QStringLiteral("AppScroll"));
    fScroll->setWidgetResizable(true);
    fAppPanel = new QWidget;
    fAppPanel->setObjectName(QStringLiteral("AppPanel"));
    fRows = new QVBoxLayout(fAppPanel);
    fRows->setContentsMargins(8, 0, 8, 0);
    fRows->setSpacing(0);
    fRows->addStretch(1);
    fScroll->setWidget(fAppPanel);
    main->addWidget(fScroll, 1);
    auto *buttons = new QDialogButtonBox(this);
    OkBtn = buttons->addButton(TranslateStrOr(813, "&OK"), QDialogButtonBox::AcceptRole);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = buttons->addButton(TranslateStrOr(814, "&Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OkBtn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TAppGridDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TAppGridDlg::reject);
    main->addWidget(buttons);
    fHighlight = new QFrame(fAppPanel);
    fHighlight->setObjectName(QStringLiteral("Highlight"));
    fHighlight->setStyleSheet(QStringLiteral("#Highlight { border: 2px solid rgb(0, 128, 0); background: transparent; }"));
    fHighlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    fHighlight->hide();
    fAppPanel->installEventFilter(this);
    resize(900, 360);
}

void TAppGridDlg::Clear()
{
    TipDesc.clear();
    for (TAppGridSection *s : fSections)
        delete s;
    fSections.clear();
    fHighlightRow = nullptr;
    fHighlight->hide();
    fDoHighlight = false;
    fWindows = ListWindows ? ListWindows() : std::vector<TAppWindow>();
}

TAppGridSection *TAppGridDlg::AddSection()
{
    auto *row = new TAppGridSection(fWindows, fAppPanel);
    fRows->insertWidget(fRows->count() - 1, row);
    if (fAppPanel->isVisible())
        row->show();
    connect(row, &TAppGridSection::AddClicked, this, [this] { AddSection(); });
    connect(row, &TAppGridSection::DelClicked, this, [this](TAppGridSection *R) {
        // After the click on the row's own button has been handled.
        QTimer::singleShot(0, this, [this, R] { DeleteSection(R); });
    });
    row->installEventFilter(this);
    if (!fSections.empty()) {
        fSections.back()->SetIsLast(false);
        fSections.back()->SetOneAndOnly(false);
    }
    row->SetOneAndOnly(fSections.empty());
    row->SetIsLast(true);
    fSections.push_back(row);
    if (fDoHighlight) {
        fHighlightRow = row;
        fDoHighlight = false;
        fHighlight->show();
        fHighlight->raise();
        PlaceHighlight();
    }
    return row;
}

void TAppGridDlg::DeleteSection(TAppGridSection *Row)
{
    const auto it = std::find(fSections.begin(), fSections.end(), Row);
    if (it == fSections.end())
        return;
    if (fSections.size() == 1) {
        Row->Clear();
        return;
    }
    fSections.erase(it);
    if (fHighlightRow == Row) {
        fHighlightRow = nullptr;
        fHighlight->hide();
    }
    delete Row;
    UpdateRows();
}

void TAppGridDlg::UpdateRows()
{
    for (size_t i = 0; i < fSections.size(); ++i) {
        fSections[i]->SetIsLast(i + 1 == fSections.size());
        fSections[i]->SetOneAndOnly(fSections.size() == 1);
    }
    PlaceHighlight();
}

void TAppGridDlg::EnsureRow()
{
    if (fSections.empty())
        AddSection();
}

void TAppGridDlg::SetApps(const QString &List, bool Decline)
{
    TBarList list;
    ParseBarList(List, list);
    const QString app = HighlightApp.toLower();
    for (int k = 0; k < list.Count(); ++k) {
        const TBarListItem &item = list[k];
        QStringList patterns;
        if (item.Titles)
            patterns = *item.Titles;
        if (patterns.isEmpty())
            patterns << QString();
        for (const QString &p : patterns) {
            if (HighlightAllowed && !app.isEmpty() && item.Name.toLower() == app &&
                (HighlightTitle.isEmpty() || p.isEmpty() || MatchesWildcard(p, HighlightTitle)))
                fDoHighlight = true;
            TAppGridSection *row = AddSection();
            if (Decline)
                row->SetDeclinedApp(item.Name, p);
            else
                row->SetAllowedApp(item.Name, p);
        }
    }
}

void TAppGridDlg::SetAllowedApps(const QString &List)
{
    SetApps(List, false);
}

void TAppGridDlg::SetDeclinedApps(const QString &List)
{
    SetApps(List, true);
}

QString TAppGridDlg::Apps(bool Decline) const
{
    TAppListMerge result;
    for (const TAppGridSection *row : fSections) {
        if (!row->HasValidRestriction() || row->IsDecline() != Decline)
            continue;
        QString name, pattern;
        bool whole = true;
        row->Entry(name, pattern, whole);
        result.Add(name, pattern, whole);
    }
    return result.Text();
}

QString TAppGridDlg::AllowedApps() const
{
    return Apps(false);
}

QString TAppGridDlg::DeclinedApps() const
{
    return Apps(true);
}

void TAppGridDlg::accept()
{
    for (TAppGridSection *row : fSections)
        if (row->TypedNameRefused()) {
            const QString text =
                TranslateStrOr(5255, "A program name may not contain any of these characters: %1")
                    .arg(TAppGridSection::ForbiddenNameChars());
            if (ShowMessage)
                ShowMessage(windowTitle(), text);
            else
                QMessageBox::warning(this, windowTitle(), text);
            row->NameEdit->setFocus();
            return;
        }
    QDialog::accept();
}

void TAppGridDlg::showEvent(QShowEvent *E)
{
    TipLbl->setText(TipDesc.isEmpty()
                        ? TranslateStrOr(5256, "Choose the applications this item is allowed in or kept away from.")
                        : TranslateStrOr(5257, "Choose the applications \"%1\" is allowed in or kept away from.")
                              .arg(TipDesc));
    EnsureRow();
    QDialog::showEvent(E);
    PlaceHighlight();
}

bool TAppGridDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if ((E->type() == QEvent::Move || E->type() == QEvent::Resize) &&
        (Watched == fAppPanel || Watched == fHighlightRow))
        PlaceHighlight();
    return QDialog::eventFilter(Watched, E);
}

void TAppGridDlg::PlaceHighlight()
{
    if (!fHighlightRow) {
        fHighlight->hide();
        return;
    }
    // Two pixels wider than the row at each side, as high as it.
    fHighlight->setGeometry(fHighlightRow->geometry().adjusted(-2, 0, 2, 0));
    fHighlight->show();
    fHighlight->raise();
}

} // namespace bvx
