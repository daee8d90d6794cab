#include "expansion/trigger_app_row.h"

#include "expansion/trigger_rows_text.h"
#include "foundation/system_processes.h"
#include "foundation/system_versions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

namespace bvx
{

TTriggerAppSectionFrame::TTriggerAppSectionFrame(QWidget *AOwner, TEventMonitor *Monitor)
    : TTriggerSectionFrame(AOwner, Monitor)
{
    setObjectName(QStringLiteral("TriggerAppSectionFrame"));
    AutoPasteBtn->show();
    AppCombo = new QComboBox(this);
    AppCombo->setObjectName(QStringLiteral("AppCombo"));
    AppCombo->setGeometry(Scaled(160), 0, Scaled(180), TypeCombo->height());
    PassWheel(AppCombo);
    TitleEdit = new QComboBox(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setEditable(true);
    TitleEdit->setInsertPolicy(QComboBox::NoInsert);
    TitleEdit->setGeometry(AppCombo->geometry().right() + 1 + Scaled(6), 0, Scaled(200), TypeCombo->height());
    PassWheel(TitleEdit);
    connect(AppCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!SkipIndexChange)
            AppComboChange();
        DoChange();
    });
    connect(TitleEdit, &QComboBox::editTextChanged, this, [this] { DoChange(); });
    FillApps();
    FinishCreate();
    Clear();
}

TTriggerAppSectionFrame::~TTriggerAppSectionFrame() = default;

void TTriggerAppSectionFrame::TranslateUI()
{
    TTriggerSectionFrame::TranslateUI();
    if (!AppCombo)
        return;
    for (int i = 0; i < AppCombo->count(); ++i) {
        const int n = AppCombo->itemData(i).toInt();
        if (n == kAnyApp)
            AppCombo->setItemText(i, TriggerText(2882, "Any application"));
        else if (n == kOtherApp)
            AppCombo->setItemText(i, TriggerText(2883, "Other application…"));
    }
}

QString TTriggerAppSectionFrame::AppPath(int K) const
{
    if (K < 0 || K >= Apps.size())
        return {};
    const QString &e = Apps[K];
    const int eq = e.indexOf(u'=');
    return eq >= 0 ? e.left(eq) : e;
}

int TTriggerAppSectionFrame::SelectedNumber() const
{
    const int i = AppCombo->currentIndex();
    return i < 0 ? -1 : AppCombo->itemData(i).toInt();
}

void TTriggerAppSectionFrame::FillApps()
{
    QString remembered;
    if (const int n = SelectedNumber(); n >= kAppBase)
        remembered = AppPath(n - kAppBase);
    QScopedValueRollback skip(SkipIndexChange, true);
    AppCombo->clear();
    Apps.clear();
    QStringList windows;
    ListTopWindows(windows);
    const QString own = QCoreApplication::applicationFilePath().toLower();
    QStringList lines;
    QStringList seen;
    for (const QString &w : windows) {
        const QString exe = w.section(u'=', 0, 0).toLower();
        if (exe.isEmpty() || exe == own || seen.contains(exe))
            continue;
        seen << exe;
        lines << exe + u'=' + w.section(u'=', 1);
    }
    AppCombo->addItem(TriggerText(2882, "Any application"), kAnyApp);
    AppCombo->addItem(QStringLiteral("-"), kSeparator);
    bool found = false;
    for (int k = 0; k < lines.size(); ++k) {
        const QString exe = lines[k].section(u'=', 0, 0);
        AppCombo->addItem(GetAppDisplayName(exe), kAppBase + k);
        Apps << lines[k];
        found = found || exe.compare(remembered, Qt::CaseInsensitive) == 0;
    }
    if (!found && !remembered.isEmpty()) {
        AppCombo->addItem(GetAppDisplayName(remembered), kAppBase + int(Apps.size()));
        Apps << remembered;
    }
    AppCombo->addItem(QStringLiteral("-"), kSeparator);
    AppCombo->addItem(TriggerText(2883, "Other application…"), kOtherApp);
}

void TTriggerAppSectionFrame::AppComboChange()
{
    const int idx = AppCombo->currentIndex();
    if (idx >= 0) {
        const bool other = AppCombo->itemData(idx).toInt() == kOtherApp;
        if (other != AppCombo->isEditable()) {
            QScopedValueRollback skip(SkipIndexChange, true);
            AppCombo->setEditable(other);
            if (other) {
                AppCombo->setInsertPolicy(QComboBox::NoInsert);
                AppCombo->setCurrentIndex(idx);
                AppCombo->lineEdit()->clear();
            }
        }
    } else if (!AppCombo->isEditable()) {
        QScopedValueRollback skip(SkipIndexChange, true);
        AppCombo->setCurrentIndex(0);
    }
    QString filter;
    const int sel = AppCombo->currentIndex();
    if (sel > 0) {
        const int n = AppCombo->itemData(sel).toInt();
        filter = n >= kAppBase ? AppPath(n - kAppBase) : QString();
    } else {
        filter = AppCombo->currentText();
    }
    TitleEdit->clear();
    QStringList titles;
    ListWindowsOfExe(titles, filter);
    TitleEdit->addItem(TriggerText(2890, "Any title"), 1);
    for (const QString &t : titles)
        TitleEdit->addItem(t, 0);
    if (TitleEdit->count() > 0)
        TitleEdit->setCurrentIndex(0);
}

void TTriggerAppSectionFrame::TitleEditEnter()
{
    if (QLineEdit *e = TitleEdit->lineEdit())
        e->deselect();
}

void TTriggerAppSectionFrame::InitTrigger()
{
    fTrigger.reset(static_cast<TAppWndEvent *>(NewTrigger(etAppWnd).release()));
    fTrigger->Data = Data();
    TTriggerSectionFrame::InitTrigger();
}

void TTriggerAppSectionFrame::Clear()
{
    if (AppCombo->isEditable()) {
        QScopedValueRollback skip(SkipIndexChange, true);
        AppCombo->setEditable(false);
    }
    AppCombo->setCurrentIndex(0);
    AppComboChange();
    TitleEdit->setEditText(QString());
    TTriggerSectionFrame::Clear();
}

void TTriggerAppSectionFrame::SetEvent(const TTriggerEvent *AEvent)
{
    TTriggerSectionFrame::SetEvent(AEvent);
    if (!AEvent)
        return;
    fTrigger->Assign(AEvent);
    {
        QScopedValueRollback skip(SkipIndexChange, true);
        QString exe = fTrigger->AValue1.trimmed().toLower();
        if (exe == QLatin1String("*"))
            exe.clear();
        if (!exe.isEmpty()) {
            int number = -1;
            for (int k = 0; k < Apps.size() && number < 0; ++k)
                if (AppPath(k).toLower().contains(exe))
                    number = kAppBase + k;
            if (number < 0) {
                // Not running now: an entry of its own before the last separator.
                number = kAppBase + int(Apps.size());
                AppCombo->insertItem(AppCombo->count() - 2, GetAppDisplayName(exe), number);
                Apps << exe;
            }
            AppCombo->setCurrentIndex(AppCombo->findData(number));
        } else {
            AppCombo->setCurrentIndex(0);
        }
        AppComboChange();
        QString title = fTrigger->AValue2;
        if (title == QLatin1String("*"))
            title.clear();
        if (!title.isEmpty()) {
            if (TitleEdit->findText(title, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                TitleEdit->addItem(title, 0);
            TitleEdit->setCurrentIndex(-1);
            TitleEdit->setEditText(title);
        } else if (TitleEdit->count() > 0) {
            TitleEdit->setCurrentIndex(0);
        }
        TitleEditEnter();
    }
}

void TTriggerAppSectionFrame::UpdateTrigger()
{
    fTrigger->AutoPaste = AutoPasteOn();
    const int n = SelectedNumber();
    if (AppCombo->isEditable()) {
        // A typed name: no path or wildcard characters.
        QString text = AppCombo->currentText();
        if (text.isEmpty())
            fTrigger->AValue1 = QStringLiteral("*");
        else {
            for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
                text.remove(c);
            fTrigger->AValue1 = text;
        }
    } else if (n < kAppBase) {
        fTrigger->AValue1 = QStringLiteral("*");
    } else {
        fTrigger->AValue1 = QFileInfo(AppPath(n - kAppBase)).fileName();
    }
    const QString title = TitleEdit->currentText();
    const bool anyTitle = TitleEdit->currentIndex() == 0 && title == TitleEdit->itemText(0);
    fTrigger->AValue2 = !title.isEmpty() && !anyTitle ? title : QStringLiteral("*");
}

bool TTriggerAppSectionFrame::Empty()
{
    const int idx = AppCombo->currentIndex();
    if (idx >= 2 && !AppCombo->currentText().isEmpty())
        return false;
    const QString title = TitleEdit->currentText();
    return title.isEmpty() || (TitleEdit->currentIndex() == 0 && title == TitleEdit->itemText(0));
}

void TTriggerAppSectionFrame::FocusMainControl()
{
    QWidget *w = TitleEdit->isVisible() ? static_cast<QWidget *>(TitleEdit) : AppCombo;
    if (w->isVisible() && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

void TTriggerAppSectionFrame::UpdateUI()
{
    TTriggerSectionFrame::UpdateUI();
    if (!TitleEdit)
        return;
    AppCombo->move(AppCombo->x(), (height() - AppCombo->height()) / 2);
    AutoPasteBtn->move(DelBtn->x() - AutoPasteBtn->width() - Scaled(6), (height() - AutoPasteBtn->height()) / 2);
    const QWidget *b = ShowAutopaste() ? static_cast<QWidget *>(AutoPasteBtn) : DelBtn;
    const int left = AppCombo->geometry().right() + 1 + Scaled(6);
    TitleEdit->setGeometry(left, AppCombo->y(), std::max(Scaled(60), b->x() - AppCombo->x() - AppCombo->width() - Scaled(12)),
                           TitleEdit->height());
}

} // namespace bvx
