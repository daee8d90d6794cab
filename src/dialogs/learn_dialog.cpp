#include "dialogs/learn_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCollator>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "foundation/codepage.h"
#include "integrations/docx_text.h"
#include "learning/mail_stores.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"

namespace bvx {

bool &LearnCancelled()
{
    static bool cancelled = false;
    return cancelled;
}

namespace {

// The sort of the list lasts for the run: column 0 text, 1 usage.
int gSortColumn = 0;
bool gSortAscending = true;

constexpr int kUsageRole = Qt::UserRole + 1;

// Each row: its text 5 pixels from the left, its usage right-aligned.
class TSentenceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *P, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QStyleOptionViewItem o = Option;
        initStyleOption(&o, Index);
        const QString text = o.text;
        o.text.clear();
        QStyle *style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, P, o.widget);
        const int margin = int(std::lround(5 * o.widget->logicalDpiX() / 96.0));
        const QString usage = QString::number(Index.data(kUsageRole).toInt());
        const int usageWidth = o.fontMetrics.horizontalAdvance(usage) + 2 * margin;
        P->save();
        P->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QRect r = o.rect.adjusted(margin, 0, -usageWidth, 0);
        P->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                    o.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
        P->drawText(o.rect.adjusted(0, 0, -margin, 0), Qt::AlignRight | Qt::AlignVCenter, usage);
        P->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(Option, Index);
        const int h = Option.widget ? int(std::lround(16 * Option.widget->logicalDpiY() / 96.0)) : 16;
        s.setHeight(std::max(s.height(), h));
        return s;
    }
};

} // namespace

TLearnDlg::TLearnDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TLearnDlg"));
    setWindowTitle(AppTextOr(760, "Learn text"));
    auto *top = new QVBoxLayout(this);
    TipLbl = new QLabel(AppTextOr(734, "Choose the sentences to learn."), this);
    TipLbl->setWordWrap(true);
    top->addWidget(TipLbl);

    OptGroup = new QGroupBox(AppTextOr(731, "Filter"), this);
    auto *opt = new QVBoxLayout(OptGroup);
    auto *row = new QHBoxLayout;
    MinLenLbl = new QLabel(AppTextOr(764, "Minimum sentence length:"), OptGroup);
    MinLenEdit = new QSpinBox(OptGroup);
    MinLenEdit->setObjectName(QStringLiteral("MinLenEdit"));
    MinLenEdit->setRange(5, 99);
    MinLenEdit->setValue(15);
    MinLenLbl->setBuddy(MinLenEdit);
    MinUseLbl = new QLabel(AppTextOr(765, "Minimum usage:"), OptGroup);
    MinCountEdit = new QSpinBox(OptGroup);
    MinCountEdit->setObjectName(QStringLiteral("MinCountEdit"));
    MinCountEdit->setMinimum(1);
    MinCountEdit->setValue(1);
    MinUseLbl->setBuddy(MinCountEdit);
    row->addWidget(MinLenLbl);
    row->addWidget(MinLenEdit);
    row->addSpacing(12);
    row->addWidget(MinUseLbl);
    row->addWidget(MinCountEdit);
    row->addStretch();
    opt->addLayout(row);
    auto check = [this](const char *Name, int Id, const char *Text, bool On) {
        auto *c = new QCheckBox(AppTextOr(Id, Text), OptGroup);
        c->setObjectName(QLatin1String(Name));
        c->setChecked(On);
        connect(c, &QCheckBox::clicked, this, [this] { ApplyFilter(true); });
        return c;
    };
    SentenceLetterCheck = check("SentenceLetterCheck", 2641, "Sentences always start with letter", true);
    SentenceBigCheck = check("SentenceBigCheck", 2642, "Only uppercase letters", true);
    SentenceNumCheck = check("SentenceNumCheck", 2643, "Sentences always start with numbers", false);
    SentenceSpecCheck = check("SentenceSpecCheck", 2644, "Sentences always start with special characters", false);
    for (QCheckBox *c : {SentenceLetterCheck, SentenceBigCheck, SentenceNumCheck, SentenceSpecCheck})
        opt->addWidget(c);
    top->addWidget(OptGroup);

    ImpGroup = new QGroupBox(AppTextOr(732, "Data to be imported"), this);
    auto *imp = new QVBoxLayout(ImpGroup);
    fHeaderModel = new QStandardItemModel(0, 2, this);
    fHeaderModel->setHorizontalHeaderLabels({AppTextOr(5750, "Sentence"), AppTextOr(5751, "Usage")});
    Header = new QHeaderView(Qt::Horizontal, ImpGroup);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setModel(fHeaderModel);
    Header->setSectionsClickable(true);
    Header->setSectionResizeMode(0, QHeaderView::Stretch);
    Header->setSectionResizeMode(1, QHeaderView::Fixed);
    Header->resizeSection(1, 70);
    Header->setMinimumSectionSize(50);
    connect(Header, &QHeaderView::sectionClicked, this, &TLearnDlg::HeaderClicked);
    FilterList = new QListWidget(ImpGroup);
    FilterList->setObjectName(QStringLiteral("FilterList"));
    FilterList->setItemDelegate(new TSentenceDelegate(FilterList));
    FilterList->setUniformItemSizes(true);
    CountLbl = new QLabel(ImpGroup);
    CountLbl->setObjectName(QStringLiteral("CountLbl"));
    imp->addWidget(Header);
    imp->addWidget(FilterList, 1);
    imp->addWidget(CountLbl);
    top->addWidget(ImpGroup, 1);

    auto *buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(AppTextOr(700, "&OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(AppTextOr(701, "&Cancel"), QDialogButtonBox::RejectRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (FilterList->count() > 0)
            accept();
        else
            reject();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        LearnCancelled() = true;
        reject();
    });
    top->addWidget(buttons);

    FilterTimer.setSingleShot(true);
    FilterTimer.setInterval(300);
    connect(&FilterTimer, &QTimer::timeout, this, &TLearnDlg::FilterTick);
    connect(MinLenEdit, &QSpinBox::valueChanged, this, &TLearnDlg::FilterEdited);
    connect(MinCountEdit, &QSpinBox::valueChanged, this, &TLearnDlg::FilterEdited);
    resize(560, 520);

    AskMaxAge = [] { return ShowLearnFromOutlookDlg(); };
    Ask = [this](int TitleId, int TextId, bool Warning) {
        QMessageBox box(Warning ? QMessageBox::Warning : QMessageBox::Question, AppTextOr(TitleId, "Question"),
                        AppTextOr(TextId, ""), QMessageBox::NoButton, this);
        QPushButton *yes = box.addButton(Warning ? QMessageBox::Yes : QMessageBox::Ok);
        QPushButton *no = box.addButton(Warning ? QMessageBox::No : QMessageBox::Cancel);
        box.setDefaultButton(Warning ? no : yes);
        box.exec();
        return box.clickedButton() == yes;
    };
    Tell = [this](int TitleId, int TextId, const QString &Detail, bool Error) {
        QString text = AppTextOr(TextId, "");
        if (!Detail.isEmpty())
            text += QStringLiteral("\n\n") + Detail;
        if (Error)
            QMessageBox::critical(this, AppTextOr(TitleId, "Error"), text);
        else
            QMessageBox::information(this, AppTextOr(TitleId, "Information"), text);
    };
    ChooseStore = [](const QStringList &Stores) { return Stores.isEmpty() ? -1 : 0; };
}

TLearnDlg::~TLearnDlg() = default;

QString TLearnDlg::Sentence(int Index) const
{
    QListWidgetItem *i = Index >= 0 && Index < FilterList->count() ? FilterList->item(Index) : nullptr;
    return i ? i->text() : QString();
}

int TLearnDlg::SentenceUsage(int Index) const
{
    QListWidgetItem *i = Index >= 0 && Index < FilterList->count() ? FilterList->item(Index) : nullptr;
    return i ? i->data(kUsageRole).toInt() : 0;
}

int TLearnDlg::SentenceCount() const { return FilterList->count(); }
int TLearnDlg::MinLength() const { return MinLenEdit->value(); }

void TLearnDlg::SetMinLength(int Value)
{
    const QSignalBlocker block(MinLenEdit);
    MinLenEdit->setValue(Value);
}

void TLearnDlg::ClearFilter()
{
    FilterList->clear();
    fCollector.Clear();
    fSorted = false;
}

void TLearnDlg::Extract(const QString &Text)
{
    fIsLineMode = false;
    fCollector.MinLength = MinLenEdit->value();
    fCollector.MinCount = MinCountEdit->value();
    fCollector.Progress = [](int) {
        QCoreApplication::processEvents();
        return LearnCancelled();
    };
    fCollector.ExtractSentences(Text);
    SuggestMinUsage();
    UpdateStates();
}

void TLearnDlg::SuggestMinUsage()
{
    const auto &list = fCollector.Sentences();
    const QSignalBlocker block(MinCountEdit);
    MinCountEdit->setMaximum(std::max(1, fCollector.MaxUsage()));
    const int n = int(list.size());
    const int avg = n > 0 ? fCollector.TotalUsage() / n : 1;
    if (avg <= 1 || n < 2) {
        MinCountEdit->setValue(std::max(1, avg));
        MinCountEdit->setEnabled(false);
        return;
    }
    MinCountEdit->setEnabled(true);
    const int u = list.back().Usage;
    MinCountEdit->setValue(std::max(10, int(std::ceil(u + (avg - u) * 0.3))));
}

void TLearnDlg::UpdateStates()
{
    const bool any = !fCollector.Sentences().empty();
    MinCountEdit->setVisible(!fCollector.AllUnique());
    MinUseLbl->setVisible(!fCollector.AllUnique());
    for (QWidget *w : std::initializer_list<QWidget *>{OptGroup, Header, FilterList, CountLbl})
        w->setEnabled(any);
}

bool TLearnDlg::Passes(const TSentenceRec &R) const
{
    if (R.Text.isEmpty())
        return false;
    const QChar c = R.Text[0];
    if (!SentenceSpecCheck->isChecked() && !c.isLetterOrNumber())
        return false;
    if (!SentenceNumCheck->isChecked() && c.isDigit())
        return false;
    if (!SentenceLetterCheck->isChecked() && c.isLower())
        return false;
    if (c.isUpper() && !SentenceBigCheck->isChecked())
        return false;
    return MinLenEdit->value() < R.Len && R.Usage >= MinCountEdit->value();
}

void TLearnDlg::ApplyFilter(bool Recheck)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FilterList->clear();
    QStringList shown;
    for (TSentenceRec &r : fCollector.Sentences()) {
        if (Recheck)
            r.Visible = Passes(r);
        if (!r.Visible)
            continue;
        auto *item = new QListWidgetItem(r.Text, FilterList);
        item->setData(kUsageRole, r.Usage);
        shown << r.Text;
    }
    QApplication::restoreOverrideCursor();
    CountLbl->setText(AppTextOr(757, "%1 of %2 sentences shown")
                          .replace(QLatin1String("%d"), QLatin1String("%1"))
                          .arg(FilterList->count())
                          .arg(fCollector.Sentences().size()));
    if (IsDebugMode && !DebugFolder.isEmpty()) {
        QFile f(DebugFolder + QStringLiteral("/learneddata_filtered.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            f.write(shown.join(QStringLiteral("\r\n")).toUtf8());
        }
    }
}

void TLearnDlg::FilterEdited()
{
    setML = MinLenEdit->value();
    setMC = MinCountEdit->value();
    FilterTimer.start();
}

void TLearnDlg::FilterTick()
{
    if (setML == MinLenEdit->value() && setMC == MinCountEdit->value()) {
        ApplyFilter(true);
        return;
    }
    setML = MinLenEdit->value();
    setMC = MinCountEdit->value();
    FilterTimer.start();
}

void TLearnDlg::HeaderClicked(int Section)
{
    if (Section == gSortColumn)
        gSortAscending = !gSortAscending;
    else
        gSortColumn = Section;
    SortList();
    ApplyFilter(false);
}

void TLearnDlg::SortList()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    fSorted = true;
    UpdateArrows();
    auto &list = fCollector.Sentences();
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const bool asc = gSortAscending;
    if (gSortColumn == 0)
        std::stable_sort(list.begin(), list.end(), [&](const TSentenceRec &a, const TSentenceRec &b) {
            const int c = collator.compare(a.Text, b.Text);
            return asc ? c < 0 : c > 0;
        });
    else
        std::stable_sort(list.begin(), list.end(), [asc](const TSentenceRec &a, const TSentenceRec &b) {
            return asc ? a.Usage < b.Usage : a.Usage > b.Usage;
        });
    QApplication::restoreOverrideCursor();
}

void TLearnDlg::UpdateArrows()
{
    Header->setSortIndicatorShown(true);
    Header->setSortIndicator(gSortColumn, gSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TLearnDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    UpdateArrows();
    if (fShownWithData)
        ApplyFilter(true);
    else {
        ClearFilter();
        ApplyFilter(true);
    }
    LearnCancelled() = false;
}

void TLearnDlg::hideEvent(QHideEvent *Event)
{
    fShownWithData = false;
    QDialog::hideEvent(Event);
}

bool TLearnDlg::AfterSource(bool autoMode)
{
    if (fCollector.Sentences().empty()) {
        if (Tell)
            Tell(837, 2349, QString(), false);
        return false;
    }
    fShownWithData = true;
    ApplyFilter(true);
    if (!autoMode || LearnCancelled())
        return false;
    return exec() == QDialog::Accepted;
}

bool TLearnDlg::DoLearnClipboard(bool autoMode)
{
    ClearFilter();
    LearnCancelled() = false;
    Extract(QApplication::clipboard()->text().trimmed());
    return AfterSource(autoMode);
}

bool TLearnDlg::DoLearnPhrases(const QString &AText, bool autoMode)
{
    ClearFilter();
    LearnCancelled() = false;
    Extract(AText);
    return AfterSource(autoMode);
}

bool TLearnDlg::DoLearnFile(bool autoMode, const QString &FileName)
{
    ClearFilter();
    LearnCancelled() = false;
    QStringList files;
    if (!FileName.isEmpty())
        files << FileName;
    else {
        const QString filter = QStringList{AppTextOr(2070, "Text files (*.txt)|*.txt"),
                                           AppTextOr(2072, "Documents (*.docx;*.doc;*.odt)|*.docx;*.doc;*.odt"),
                                           AppTextOr(2077, "All files (*.*)|*.*")}
                                   .join(QStringLiteral(";;"));
        QString qtFilter;
        for (const QString &f : filter.split(QStringLiteral(";;"))) {
            const QString pattern = f.section(u'|', 1).replace(u';', u' ');
            qtFilter += (qtFilter.isEmpty() ? QString() : QStringLiteral(";;")) + f.section(u'|', 0, 0) +
                        (f.contains(u'(') ? QString() : QStringLiteral(" (") + pattern + u')');
        }
        files = QFileDialog::getOpenFileNames(this, AppTextOr(735, "Choose the files to learn from"), QString(),
                                              qtFilter);
        if (files.isEmpty())
            return false;
    }
    for (const QString &file : files) {
        const QString ext = QFileInfo(file).suffix().toLower();
        QString text;
        if (ext == QLatin1String("doc") || ext == QLatin1String("docx")) {
            QString error;
            if (!GetWordDocText(file, text, error)) {
                if (Log)
                    Log(error);
                if (Tell)
                    Tell(825, 774, error, true);
                continue;
            }
        } else {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                if (Tell)
                    Tell(825, 774, f.errorString(), true);
                return false;
            }
            const QByteArray bytes = f.readAll();
            auto enc = QStringConverter::encodingForData(bytes);
            text = enc ? QStringDecoder(*enc).decode(bytes) : AnsiToString(bytes);
            if (enc && text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            text = text.split(QLatin1Char('\n')).replaceInStrings(QStringLiteral("\r"), QString()).join(
                       QStringLiteral("\r\n")).trimmed();
        }
        Extract(text);
        QCoreApplication::processEvents();
        if (LearnCancelled())
            break;
    }
    return AfterSource(autoMode);
}

bool TLearnDlg::DoLearnOutlook(bool autoMode, int MaxAgeDays)
{
    ClearFilter();
    LearnCancelled() = false;
    int maxAge = 0;
    if (autoMode) {
        maxAge = MaxAgeDays > 0 ? MaxAgeDays : 0;
        const QSignalBlocker block(MinCountEdit);
        MinCountEdit->setValue(2);
    } else {
        maxAge = MaxAgeDays >= 0 ? MaxAgeDays : (AskMaxAge ? AskMaxAge() : -1);
        if (maxAge < 0)
            return false;
    }
    if (Ask && !Ask(837, 885, false)) {
        LearnCancelled() = true;
        return AfterSource(false);
    }
    if (Log)
        Log(QStringLiteral("Mail import begin"));
    const QList<TMailStore> stores = ListMailStores(MailHome);
    if (stores.isEmpty()) {
        if (Log)
            Log(QStringLiteral("Mail import: no mail program profile with an account"));
        if (Tell)
            Tell(825, 775, QString(), true);
        return false;
    }
    int chosen = 0;
    if (stores.size() > 1) {
        QStringList names;
        for (const TMailStore &s : stores)
            names << s.DisplayName;
        chosen = ChooseStore ? ChooseStore(names) : 0;
        if (chosen < 0 || chosen >= stores.size())
            return false;
    }
    const QString mbox = stores[chosen].SentFolder;
    const int count = CountSentMails(mbox);
    if (Log)
        Log(QStringLiteral("Mail import -> Emails count: %1").arg(count));
    if (count > 2000 && !(Ask && Ask(823, 923, true)))
        return false;
    const QDateTime oldest = maxAge > 0 ? QDateTime::currentDateTime().addDays(-maxAge) : QDateTime();
    QString collected;
    int n = 0;
    ReadSentMails(mbox, [&](const TSentMail &M) {
        if (++n % 50 == 0)
            QCoreApplication::processEvents();
        if (LearnCancelled())
            return false;
        if (oldest.isValid() && M.Created.isValid() && M.Created < oldest)
            return true;
        collected += CleanMailBody(M.Body);
        return true;
    });
    if (Log)
        Log(QStringLiteral("Mail import -> Filter"));
    if (!LearnCancelled())
        Extract(collected);
    return AfterSource(autoMode);
}

} // namespace bvx
