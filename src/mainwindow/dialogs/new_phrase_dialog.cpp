#include "mainwindow/dialogs/new_phrase_dialog.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_list_frame.h"
#include "foundation/system_processes.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QString FormatOr(int Id, const char *Fallback, const QString &Arg)
{
    QString t = TranslateStrOr(Id, Fallback);
    return t.contains(QLatin1String("%s")) ? t.replace(QLatin1String("%s"), Arg) : t + u' ' + Arg;
}

int Depth(TCustomQozData *Item)
{
    int depth = 0;
    for (TCustomQozData *n = Item ? Item->ParentData() : nullptr; n && n->DataType() != dtMainFile;
         n = n->ParentData())
        ++depth;
    return depth;
}

// The parents' path of a folder and its name, for hints of deep targets.
QString TargetHint(TCustomQozData *Folder)
{
    QStringList parts;
    for (TCustomQozData *n = Folder; n && n->DataType() != dtMainFile; n = n->ParentData())
        parts.prepend(n->NonEmptyDescription());
    return parts.join(QStringLiteral(" » "));
}

QStringList AppNames(const std::vector<datatext::BarListItem> &List)
{
    QStringList names;
    for (const datatext::BarListItem &i : List)
        if (!i.program.isEmpty())
            names << i.program;
    return names;
}

} // namespace

TNewPhraseDesc::TNewPhraseDesc(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("NewPhraseDesc"));
    setMinimumWidth(573);
    auto *main = new QVBoxLayout(this);
    main->setSpacing(6);

    DescLbl = new QLabel(this);
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    DescLbl->setBuddy(DescEdit);
    DescEdit->installEventFilter(this);
    main->addWidget(DescLbl);
    main->addWidget(DescEdit);

    OptPanel = new QWidget(this);
    auto *opt = new QVBoxLayout(OptPanel);
    opt->setContentsMargins(0, 0, 0, 0);
    TriggersEdit = new TTriggersFrame(OptPanel);
    TriggersEdit->setObjectName(QStringLiteral("TriggersEdit"));
    opt->addWidget(TriggersEdit);
    main->addWidget(OptPanel);
    // The editor grows with its rows, up to 94 pixels.
    TriggersEdit->OnTriggersChanged = [this](TTriggersFrame *, int NewHeight) {
        TriggersEdit->setFixedHeight(std::min(NewHeight, 94 * logicalDpiY() / 96));
    };

    fAppsRow = new QWidget(this);
    auto *apps = new QHBoxLayout(fAppsRow);
    apps->setContentsMargins(0, 0, 0, 0);
    AllowAppsCheck = new QCheckBox(fAppsRow);
    AllowAppsCheck->setObjectName(QStringLiteral("AllowAppsCheck"));
    AllowAppsLbl = new QLabel(fAppsRow);
    AllowAppsLbl->installEventFilter(this);
    AllowAppsMoreLbl = new QLabel(fAppsRow);
    AllowAppsMoreLbl->setTextFormat(Qt::RichText);
    AllowAppsMoreLbl->setCursor(Qt::PointingHandCursor);
    AllowAppsMoreLbl->installEventFilter(this);
    apps->addWidget(AllowAppsCheck);
    apps->addWidget(AllowAppsLbl);
    apps->addWidget(AllowAppsMoreLbl);
    apps->addStretch(1);
    main->addWidget(fAppsRow);
    connect(AllowAppsCheck, &QCheckBox::clicked, this, [this] { AllowAppsCheckClick(); });

    fTargetRow = new QWidget(this);
    auto *target = new QHBoxLayout(fTargetRow);
    target->setContentsMargins(0, 0, 0, 0);
    SaveTargetLbl = new QLabel(fTargetRow);
    TargetCombo = new QComboBox(fTargetRow);
    TargetCombo->setObjectName(QStringLiteral("TargetCombo"));
    TargetCombo->setMinimumWidth(300);
    TargetCombo->installEventFilter(this);
    SaveTargetLbl->setBuddy(TargetCombo);
    BrowseBtn = new QToolButton(fTargetRow);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    BrowseBtn->setText(QStringLiteral("…"));
    target->addWidget(SaveTargetLbl);
    target->addWidget(TargetCombo, 1);
    target->addWidget(BrowseBtn);
    main->addWidget(fTargetRow);
    connect(TargetCombo, qOverload<int>(&QComboBox::activated), this, &TNewPhraseDesc::TargetChosen);
    connect(BrowseBtn, &QToolButton::clicked, this, &TNewPhraseDesc::BrowseBtnClick);

    fSaveRow = new QWidget(this);
    auto *save = new QHBoxLayout(fSaveRow);
    save->setContentsMargins(0, 0, 0, 0);
    SaveRichCheck = new QLabel(fSaveRow);
    SaveCombo = new QComboBox(fSaveRow);
    SaveCombo->setObjectName(QStringLiteral("SaveCombo"));
    SaveRichCheck->setBuddy(SaveCombo);
    save->addWidget(SaveRichCheck);
    save->addWidget(SaveCombo, 1);
    main->addWidget(fSaveRow);
    connect(SaveCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { SaveComboChange(); });

    fTemplateRow = new QWidget(this);
    auto *tmpl = new QHBoxLayout(fTemplateRow);
    tmpl->setContentsMargins(0, 0, 0, 0);
    TemplateLbl = new QLabel(fTemplateRow);
    TemplateCombo = new QComboBox(fTemplateRow);
    TemplateCombo->setObjectName(QStringLiteral("TemplateCombo"));
    TemplateLbl->setBuddy(TemplateCombo);
    tmpl->addWidget(TemplateLbl);
    tmpl->addWidget(TemplateCombo, 1);
    main->addWidget(fTemplateRow);

    main->addStretch(1);
    auto *buttons = new QHBoxLayout;
    NoInsertDlgCheck = new QCheckBox(this);
    NoInsertDlgCheck->hide();
    OkBtn = new QPushButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->installEventFilter(this);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(NoInsertDlgCheck);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    main->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        // OK with Shift or Ctrl: save and open the phrase for editing.
        const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
        done(mods & (Qt::ShiftModifier | Qt::ControlModifier) ? 6 : 1);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(DescEdit, &QLineEdit::textChanged, this, [this](const QString &S) { TriggersEdit->UpdateSmartAutotext(S); });

    Translate();
    fTemplateRow->hide();
    fSaveRow->hide();
}

TNewPhraseDesc::~TNewPhraseDesc() = default;

void TNewPhraseDesc::Translate()
{
    setWindowTitle(TranslateStrOr(750, "Input phrase description"));
    DescLbl->setText(TranslateStrOr(751, "&Description"));
    SaveTargetLbl->setText(TranslateStrOr(746, "Save in"));
    SaveRichCheck->setText(TranslateStrOr(754, "Save as"));
    TemplateLbl->setText(TranslateStrOr(3213, "Template:"));
    NoInsertDlgCheck->setText(TranslateStrOr(755, "&Don't show this message again"));
    OkBtn->setText(TranslateStrOr(813, "&OK"));
    CancelBtn->setText(TranslateStrOr(814, "Cancel"));
    AllowAppsMoreLbl->setText(QStringLiteral("(<a href=\"more\">%1</a>)").arg(TranslateStrOr(80, "more").toHtmlEscaped()));
    TriggersEdit->TranslateUI();
}

// ---- formats -------------------------------------------------------------

void TNewPhraseDesc::FormatsAvailable(bool HasLink, bool HasPlain, bool HasRTF, bool HasHTML, bool HasMeta,
                                      bool HasWord)
{
    Q_UNUSED(HasHTML);
    Q_UNUSED(HasMeta);
    const QSignalBlocker block(SaveCombo);
    SaveCombo->clear();
    if (HasLink)
        SaveCombo->addItem(TranslateStrOr(2250, "Web link"), int(npfLink));
    if (HasPlain)
        SaveCombo->addItem(TranslateStrOr(2251, "Plain text"), int(npfPlain));
    if (HasRTF)
        SaveCombo->addItem(TranslateStrOr(2252, "Formatted text"), int(npfRich));
    if (HasWord)
        SaveCombo->addItem(TranslateStrOr(2255, "Document"), int(npfObject));
    TemplatesUpdated = false;
    UpdateLayout();
}

int TNewPhraseDesc::SelectedFormat() const
{
    return SaveCombo->currentIndex() < 0 ? 0 : SaveCombo->currentData().toInt();
}

void TNewPhraseDesc::SetSelectedFormat(int Value)
{
    int index = SaveCombo->findData(Value);
    if (index < 0)
        index = SaveCombo->count() - 1;
    {
        const QSignalBlocker block(SaveCombo);
        SaveCombo->setCurrentIndex(index);
    }
    SaveComboChange();
}

bool TNewPhraseDesc::SelectionAvailable() const
{
    return SaveCombo->count() > 1;
}

void TNewPhraseDesc::SaveComboChange()
{
    SaveCombo->setToolTip(TranslateStrOr(2260, "Format") + QString::number(SelectedFormat()));
    UpdateLayout();
}

void TNewPhraseDesc::SetDetailsVisible(bool Value)
{
    fDetailsVisible = Value;
    UpdateLayout();
}

// ---- targets ---------------------------------------------------------------

void TNewPhraseDesc::SetTargetList(const QList<TCustomQozData *> &List)
{
    fTargetList = List;
    UpdateTargetCombo();
}

void TNewPhraseDesc::UpdateTargetCombo()
{
    const QSignalBlocker block(TargetCombo);
    TargetCombo->clear();
    for (TCustomQozData *f : fTargetList)
        TargetCombo->addItem(f->NonEmptyDescription());
    if (TargetCombo->count() > 0)
        TargetCombo->setCurrentIndex(0);
}

TCustomQozData *TNewPhraseDesc::TargetData() const
{
    const int i = TargetCombo->currentIndex();
    if (!fTargetList.isEmpty() && i >= 0 && i < fTargetList.size())
        return fTargetList[i];
    return fTargetData;
}

void TNewPhraseDesc::SetTargetData(TCustomQozData *Folder)
{
    fTargetData = Folder;
    if (Folder) {
        fTargetList.removeAll(Folder);
        fTargetList.prepend(Folder);
    }
    UpdateTargetCombo();
    UpdateForTarget();
}

void TNewPhraseDesc::TargetChosen(int Index)
{
    if (Index >= 0 && Index < fTargetList.size())
        fTargetData = fTargetList[Index];
    UpdateForTarget();
}

void TNewPhraseDesc::DeleteSelectedTarget()
{
    const int i = TargetCombo->currentIndex();
    if (TargetCombo->count() < 2 || i < 0)
        return;
    fTargetList.removeAt(i);
    {
        const QSignalBlocker block(TargetCombo);
        TargetCombo->removeItem(i);
        TargetCombo->setCurrentIndex(std::min(i, TargetCombo->count() - 1));
    }
    TargetChosen(TargetCombo->currentIndex());
}

void TNewPhraseDesc::BrowseBtnClick()
{
    if (!PickFolder)
        return;
    if (TCustomQozData *chosen = PickFolder(TargetData()))
        SetTargetData(chosen);
}

void TNewPhraseDesc::UpdateForTarget()
{
    TCustomQozData *target = TargetData();
    QString hint = TranslateStrOr(744, "The folder the phrase is saved in");
    if (target && Depth(target) > 1)
        hint += QStringLiteral("\n\n") + TargetHint(target);
    TargetCombo->setToolTip(hint);
    if (!Touched) {
        ++SkipCheckCount;
        auto *folder = target ? target->AsFolder() : nullptr;
        AutotextActive = !folder || folder->AutotextActive();
        // The rows keep what was typed; new autotexts take the folder's defaults.
        std::vector<std::unique_ptr<TTriggerEvent>> copies = TriggersEdit->GetEvents();
        QList<TTriggerEvent *> events;
        for (const auto &e : copies)
            events << e.get();
        const TTriggerEvent *defs = nullptr;
        for (TCustomQozData *n = target; n && !defs; n = n->ParentData())
            defs = EventMonitor().GetDefaultsForData(n);
        TriggersEdit->Load(nullptr, DescEdit->text(), &events, -1, defs);
        auto *node = dynamic_cast<TQozData *>(target);
        if (node && node->AppsEnabled()) {
            SetAllowedApps(node->AllowedApps());
            SetDeclinedApps(node->DeclinedApps());
        } else {
            SetAllowedApps(QString());
            SetDeclinedApps(QString());
        }
        --SkipCheckCount;
    }
    UpdateAppsLabel();
    UpdateLayout();
}

// ---- templates -------------------------------------------------------------

void TNewPhraseDesc::SetTemplateList(const QList<TQozPhrase *> &List)
{
    fTemplateList = List;
    TemplatesUpdated = false;
    UpdateTemplateCombo();
}

void TNewPhraseDesc::UpdateTemplateCombo()
{
    if (TemplatesUpdated)
        return;
    TemplatesUpdated = true;
    TemplateCombo->clear();
    for (TQozPhrase *p : fTemplateList)
        TemplateCombo->addItem(p->NonEmptyDescription());
    if (!fTemplateList.isEmpty() && SaveCombo->findData(int(npfTemplate)) < 0) {
        const QSignalBlocker block(SaveCombo);
        SaveCombo->addItem(TranslateStrOr(2256, "Template"), int(npfTemplate));
    }
    UpdateLayout();
}

TQozPhrase *TNewPhraseDesc::Template() const
{
    const int i = TemplateCombo->currentIndex();
    if (SelectedFormat() != npfTemplate || i < 0 || i >= fTemplateList.size())
        return nullptr;
    return fTemplateList[i];
}

void TNewPhraseDesc::SetTemplate(TQozPhrase *Phrase)
{
    const int i = fTemplateList.indexOf(Phrase);
    if (i >= 0)
        TemplateCombo->setCurrentIndex(i);
}

// ---- applications ----------------------------------------------------------

void TNewPhraseDesc::SetAllowedApps(const QString &Value)
{
    if (Value == fAllowedApps)
        return;
    fAllowedList = datatext::ParseBarList(Value.toLower());
    fAllowedApps = Value;
}

void TNewPhraseDesc::SetDeclinedApps(const QString &Value)
{
    if (Value == fDeclinedApps)
        return;
    fDeclinedList = datatext::ParseBarList(Value.toLower());
    fDeclinedApps = Value;
}

bool TNewPhraseDesc::HasOnlyTitleAppRestrictions() const
{
    for (const auto *list : {&fAllowedList, &fDeclinedList})
        for (const datatext::BarListItem &i : *list)
            if (i.program.isEmpty())
                return true;
    return false;
}

void TNewPhraseDesc::UpdateAppsLabel()
{
    ++SkipCheckCount;
    const QStringList allowed = AppNames(fAllowedList), declined = AppNames(fDeclinedList);
    QString text;
    if (!AppsEnabled())
        text = TranslateStrOr(719, "Use in all applications");
    else if (HasOnlyTitleAppRestrictions() && allowed.isEmpty() && declined.isEmpty())
        text = TranslateStrOr(740, "Use in some windows only");
    else if (!allowed.isEmpty() && declined.isEmpty())
        text = FormatOr(720, "Use only in %s", JoinAppNames(allowed));
    else if (allowed.isEmpty() && !declined.isEmpty())
        text = FormatOr(721, "Use in all applications except %s", JoinAppNames(declined));
    else
        text = TranslateStrOr(723, "Use in some applications only");
    // A list too long for the row gives way to the short summary.
    const int room = width() - AllowAppsCheck->sizeHint().width() - AllowAppsMoreLbl->sizeHint().width() - 40;
    if (AppsEnabled() && fontMetrics().horizontalAdvance(text) > room && isVisible())
        text = !allowed.isEmpty() && declined.isEmpty() ? TranslateStrOr(723, "Use in some applications only")
               : allowed.isEmpty() && !declined.isEmpty() ? TranslateStrOr(722, "Use in most applications")
                                                          : text;
    AllowAppsLbl->setText(text);
    AllowAppsMoreLbl->setVisible(AppsEnabled() && !AllowAppsCheck->isHidden());
    AllowAppsCheck->setChecked(AppsEnabled());
    --SkipCheckCount;
}

void TNewPhraseDesc::AllowAppsCheckClick()
{
    if (SkipCheckCount > 0)
        return;
    if (AllowAppsCheck->isChecked()) {
        AllowAppsMoreClick();
        return;
    }
    SetAllowedApps(QString());
    SetDeclinedApps(QString());
    UpdateAppsLabel();
    Touched = true;
}

void TNewPhraseDesc::AllowAppsMoreClick()
{
    QString allowed = fAllowedApps, declined = fDeclinedApps;
    if (EditApps && EditApps(allowed, declined)) {
        SetAllowedApps(allowed);
        SetDeclinedApps(declined);
        UpdateAppsLabel();
    } else {
        ++SkipCheckCount;
        AllowAppsCheck->setChecked(AppsEnabled());
        --SkipCheckCount;
    }
    Touched = true;
}

// ---- showing ---------------------------------------------------------------

void TNewPhraseDesc::UpdateLayout()
{
    OptPanel->setVisible(AutotextActive && fDetailsVisible);
    fAppsRow->setVisible(fDetailsVisible);
    fTemplateRow->setVisible(fDetailsVisible && SelectedFormat() == npfTemplate);
    fSaveRow->setVisible(SaveCombo->count() > 1);
    TemplateCombo->setEnabled(fTemplateList.size() > 1);
    if (TemplateCombo->currentIndex() < 0 && TemplateCombo->count() > 0)
        TemplateCombo->setCurrentIndex(0);
    adjustSize();
}

void TNewPhraseDesc::showEvent(QShowEvent *E)
{
    QDialog::showEvent(E);
    NoInsertDlgCheck->setChecked(false);
    UpdateTemplateCombo();
    SaveComboChange();
    raise();
    activateWindow();
    if (fDlgFocus == 0) {
        DescEdit->setFocus();
        DescEdit->selectAll();
    }
    CanUpdateFocus = true;
    UpdateAppsLabel();
    if (!fTargetList.isEmpty() && TargetCombo->count() > 0 && TargetCombo->currentIndex() < 0)
        TargetCombo->setCurrentIndex(0);
    Touched = false;
    UpdateForTarget();
}

void TNewPhraseDesc::hideEvent(QHideEvent *E)
{
    // Which control had the focus when the dialog closed.
    if (CanUpdateFocus)
        if (QWidget *focus = focusWidget())
            fDlgFocus = focus == DescEdit ? 0 : 1;
    TemplatesUpdated = false;
    CanUpdateFocus = false;
    QDialog::hideEvent(E);
}

void TNewPhraseDesc::keyReleaseEvent(QKeyEvent *E)
{
    if (E->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyReleaseEvent(E);
}

bool TNewPhraseDesc::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == DescEdit && E->type() == QEvent::FocusIn && CanUpdateFocus)
        fDlgFocus = 0;
    else if (Watched != DescEdit && E->type() == QEvent::FocusIn && CanUpdateFocus && Watched->isWidgetType())
        fDlgFocus = 1;
    if (Watched == TargetCombo && E->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(E)->key() == Qt::Key_Delete) {
        DeleteSelectedTarget();
        return true;
    }
    if (Watched == AllowAppsLbl && E->type() == QEvent::MouseButtonRelease) {
        AllowAppsCheck->click();
        return true;
    }
    if (Watched == AllowAppsMoreLbl && E->type() == QEvent::MouseButtonRelease) {
        AllowAppsMoreClick();
        return true;
    }
    return QDialog::eventFilter(Watched, E);
}

} // namespace bvx
