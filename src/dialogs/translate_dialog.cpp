/*
 * Lets the user choose how phrases are translated: source level, languages, glossary, model and
 * which parts to translate. Each non-spontaneous show resets the language lists and asks the
 * engine for its data on a pool thread; the answer is queued back to the GUI thread, where
 * EngineAnswered fills the combos. Entries are tied to codes by position in LANG_IDS and
 * MODEL_IDS, so combo order and list order must stay in step. fFilling mutes the change handlers
 * while code fills a combo, after which the code calls the needed handler itself. Choice gathers
 * the result.
 */
#include "dialogs/translate_dialog.h"

#include "ai/ai_translation.h"
#include "phrasefiles/levels.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QThreadPool>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

QComboBox *MakeCombo(QWidget *Parent, const char *Name)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QString::fromLatin1(Name));
    return c;
}

QCheckBox *MakeCheck(QWidget *Parent, const char *Name, const QString &Text, bool Checked)
{
    auto *c = new QCheckBox(Text, Parent);
    c->setObjectName(QString::fromLatin1(Name));
    c->setChecked(Checked);
    return c;
}

// Splits a comma-separated list and drops empty parts, so "en,,fr" gives two entries. IDs and
// names are split separately and then paired by index, so no name may contain a comma.
QStringList SplitList(const QString &Text) { return Text.split(u',', Qt::SkipEmptyParts); }

} // namespace

// Builds the widgets and connections only; levels come from FillLevels and languages from the
// engine's answer. fAlive is a token whose lifetime tells a late answer whether the dialog still
// exists.
TTranslateDlg::TTranslateDlg(QWidget *Parent) : QDialog(Parent), fAlive(std::make_shared<int>(0))
{
    setObjectName(QStringLiteral("TranslateDlg"));
    setWindowTitle(AppTextOr(3790, "Translate..."));
    setMinimumWidth(620);
    auto *lay = new QVBoxLayout(this);
    // The height follows what is shown; the width is the user's.
    lay->setSizeConstraint(QLayout::SetMinAndMaxSize);
    const QMargins margins = lay->contentsMargins();
    // The size constraint takes the dialog's limits from the layout and so overrides
    // setMinimumWidth. This zero-height spacer keeps the width in the layout itself: with side
    // margins of 11 each it is 598 wide, which makes 620 with the margins.
    lay->addItem(new QSpacerItem(620 - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));

    TipLbl = new QLabel(AppTextOr(3791, "The selected phrases are translated by the translation service into the target language and stored in the target content level."), this);
    TipLbl->setObjectName(QStringLiteral("TipLbl"));
    TipLbl->setWordWrap(true);
    lay->addWidget(TipLbl);
    StatusLbl = new QLabel(this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusLbl->setWordWrap(true);
    lay->addWidget(StatusLbl);

    auto *grid = new QGridLayout;
    lay->addLayout(grid);
    grid->addWidget(new QLabel(AppTextOr(3793, "Source level:"), this), 0, 0);
    LevelCombo = MakeCombo(this, "LevelCombo");
    grid->addWidget(LevelCombo, 1, 0);
    grid->addWidget(new QLabel(AppTextOr(3801, "Source language:"), this), 0, 1);
    FromLangCombo = MakeCombo(this, "FromLangCombo");
    grid->addWidget(FromLangCombo, 1, 1);
    grid->addWidget(new QLabel(AppTextOr(3795, "Target language:"), this), 2, 0);
    ToLangCombo = MakeCombo(this, "ToLangCombo");
    grid->addWidget(ToLangCombo, 3, 0);
    GlosLbl = new QLabel(AppTextOr(3808, "Glossary:"), this);
    GlosLbl->setObjectName(QStringLiteral("GlosLbl"));
    grid->addWidget(GlosLbl, 2, 1);
    GlosCombo = MakeCombo(this, "GlosCombo");
    grid->addWidget(GlosCombo, 3, 1);
    ModelLbl = new QLabel(AppTextOr(4156, "Model:"), this);
    ModelLbl->setObjectName(QStringLiteral("ModelLbl"));
    grid->addWidget(ModelLbl, 4, 0);
    ModelCombo = MakeCombo(this, "ModelCombo");
    ModelCombo->setMaxVisibleItems(ModelRows);
    // Enter in the editable combo must not add the typed text as an entry, since rows are mapped
    // to models by position.
    ModelCombo->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(ModelCombo, 5, 0);

    lay->addWidget(new QLabel(AppTextOr(3800, "What to translate?"), this));
    DescCheck = MakeCheck(this, "DescCheck", AppTextOr(3796, "Description"), true);
    ContentCheck = MakeCheck(this, "ContentCheck", AppTextOr(3797, "Content"), true);
    EmptyCheck = MakeCheck(this, "EmptyCheck",
                           AppTextOr(3794, "Translate only if target level phrase contents is empty"), true);
    MultiCheck = MakeCheck(this, "MultiCheck", AppTextOr(3740, "Apply to all selected items"), false);
    RecurseCheck = MakeCheck(this, "RecurseCheck", AppTextOr(3743, "Include subfolders"), false);
    for (QCheckBox *c : {DescCheck, ContentCheck, EmptyCheck, MultiCheck, RecurseCheck})
        lay->addWidget(c);

    auto *buttons = new QHBoxLayout;
    lay->addLayout(buttons);
    OptsBtn = new QPushButton(AppTextOr(3798, "Settings"), this);
    OptsBtn->setObjectName(QStringLiteral("OptsBtn"));
    // With auto-default off, Enter goes to OKBtn even while this button has the focus.
    OptsBtn->setAutoDefault(false);
    buttons->addWidget(OptsBtn);
    buttons->addStretch();
    OKBtn = new QPushButton(AppTextOr(3799, "Translate now for a fee"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    buttons->addWidget(OKBtn);
    CancelBtn = new QPushButton(AppTextOr(814, "&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    buttons->addWidget(CancelBtn);

    // Only closes the dialog with SettingsResult; opening the settings is left to the caller.
    connect(OptsBtn, &QPushButton::clicked, this, [this] { done(SettingsResult); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Changes made while fFilling is set are skipped, because the lists may be half filled at that
    // moment.
    connect(LevelCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!fFilling)
            LevelComboChange();
    });
    for (QComboBox *c : {FromLangCombo, ToLangCombo})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!fFilling)
                LangComboChange();
        });
    for (QCheckBox *c : {DescCheck, ContentCheck})
        connect(c, &QCheckBox::toggled, this, &TTranslateDlg::UpdateOKButton);
    // Glossary and model stay hidden, and OK disabled, until the engine's answer shows that they
    // can be used.
    GlosLbl->setVisible(false);
    GlosCombo->setVisible(false);
    ModelLbl->setVisible(false);
    ModelCombo->setVisible(false);
    OKBtn->setEnabled(false);
}

// Expires the weak pointers held by pending queries. Their answers are posted to qApp, not to this
// dialog, so Qt does not cancel them when the dialog goes.
TTranslateDlg::~TTranslateDlg() { fAlive.reset(); }

// Entry 0 means no source level and holds a null pointer; real levels start at index 1. The
// entries keep raw pointers, so the levels must outlive their use here. The selection is left at
// -1 for FormShow to choose a default.
void TTranslateDlg::FillLevels(const QList<TQozLevel *> &Levels)
{
    fFilling = true;
    LevelCombo->clear();
    LevelCombo->addItem(AppTextOr(4427, "(no source level)"), QVariant::fromValue<void *>(nullptr));
    for (TQozLevel *l : Levels)
        LevelCombo->addItem(l->Description().left(60), QVariant::fromValue<void *>(l));
    LevelCombo->setCurrentIndex(-1);
    fFilling = false;
}

// May be called before the languages have arrived: the lookup then finds nothing, and
// EngineAnswered applies the level again. A null level unlocks the target language.
void TTranslateDlg::SetTargetLevel(TQozLevel *Level)
{
    fTargetLevel = Level;
    ApplyTargetLevel();
}

void TTranslateDlg::showEvent(QShowEvent *Event)
{
    // Spontaneous shows (the window coming back) do not reload.
    if (!Event->spontaneous())
        FormShow();
    QDialog::showEvent(Event);
}

// Resets the language data, starts the engine query and sets the level defaults without waiting
// for it. ModelCombo is not cleared, so that FillModelCombo can find the earlier choice again by
// its text.
void TTranslateDlg::FormShow()
{
    // Read before the combo is cleared. It is a position, not a language code, and is -1 when
    // nothing was selected.
    const int keepTo = ToLangCombo->currentIndex();
    ModelFilter.clear();
    fFilling = true;
    FromLangCombo->clear();
    ToLangCombo->clear();
    GlosCombo->clear();
    FromLangCombo->addItem(AppTextOr(1249, "Detect language automatically"));
    FromLangCombo->setCurrentIndex(0);
    LANG_IDS.clear();
    LANG_NAMES.clear();
    MODEL_IDS.clear();
    MODEL_NAMES.clear();
    fFilling = false;
    LangComboChange();
    APIOK = false;
    StatusLbl->clear();

    // The answer for an earlier show is dropped; so is one for a closed
    // dialog (the token is gone with it).
    const int seq = ++fGeneration;
    std::weak_ptr<int> alive = fAlive;
    QPointer<TTranslateDlg> self(this);
    // The settings and the interface language are read here on the GUI thread; the worker gets
    // copies.
    const QString engineName = TranslationSettings().DefTranslationEngine;
    const int lang = AppLanguage().CurLanguageID();
    // The engine calls may take long, so they run off the GUI thread. The worker only carries the
    // dialog pointer along; it is used in the queued call below.
    QThreadPool::globalInstance()->start([self, alive, seq, engineName, lang, keepTo] {
        auto engine = GetTranslateEngine(engineName);
        auto base = EngineOf(engine);
        bool answering = false;
        QString usage, ids, names, modelIds, modelNames;
        if (engine && base) {
            usage = base->EngineUsageStats(lang);
            // A non-empty usage text already proves that the engine answers, so the connection is
            // checked only when it is empty.
            answering = !usage.isEmpty() || base->CheckConnection();
            ids = engine->SupportedLanguageIDs();
            names = engine->SupportedLanguageNames();
            if (engine->SupportsTranslationModelSelection())
                if (auto models = std::dynamic_pointer_cast<IAIModelSelection>(engine)) {
                    modelIds = models->SupportedModelIDs();
                    modelNames = models->SupportedModelNames();
                }
        }
        const bool hasEngine = engine && base;
        QMetaObject::invokeMethod(
            qApp,
            [=] {
                // This runs on the GUI thread, where the dialog is also destroyed, so it cannot
                // vanish between this test and the call. If a query started as number 4 and the
                // dialog was shown again, fGeneration is 5 and the older answer is dropped.
                if (!alive.lock() || !self || seq != self->fGeneration)
                    return;
                self->EngineAnswered(hasEngine, answering, usage, ids, names, modelIds, modelNames, keepTo);
            },
            Qt::QueuedConnection);
    });

    MultiCheck->setVisible(ShowMultiCheck);
    RecurseCheck->setVisible(ShowRecurseCheck);
    // The count includes the entry for no source level: 2 means one real level, which is selected
    // and locked, and 1 means there is none to choose.
    const int levels = LevelCombo->count();
    if (levels < 3) {
        LevelCombo->setEnabled(false);
        if (levels == 2)
            LevelCombo->setCurrentIndex(1);
        else if (levels == 1)
            LevelCombo->setCurrentIndex(0);
    } else {
        LevelCombo->setEnabled(true);
        // An earlier selection is kept. Otherwise the first real level is the source, unless it is
        // also the target; then no source level is chosen, so that a level is not translated into
        // itself by default.
        if (LevelCombo->currentIndex() < 0) {
            auto *first = static_cast<TQozLevel *>(LevelCombo->itemData(1).value<void *>());
            LevelCombo->setCurrentIndex(first == fTargetLevel ? 0 : 1);
        }
    }
    if (ToLangCombo->currentIndex() < 0 && ToLangCombo->count() > 0)
        ToLangCombo->setCurrentIndex(0);
    UpdateModelVisibility();
    UpdateOKButton();
}

// Takes the query's result on the GUI thread. The lists must be set before the level handlers run,
// as those look up codes in LANG_IDS. EngineReady is emitted last on both paths, when the controls
// are settled.
void TTranslateDlg::EngineAnswered(bool HasEngine, bool Answering, const QString &Usage, const QString &LangIds,
                                   const QString &LangNames, const QString &ModelIds, const QString &ModelNames,
                                   int KeepTo)
{
    if (!HasEngine) {
        StatusLbl->setStyleSheet(QStringLiteral("color: red;"));
        StatusLbl->setText(AppTextOr(3852, "No connection: check the API key."));
        APIOK = false;
        UpdateOKButton();
        UpdateModelVisibility();
        emit EngineReady();
        return;
    }
    APIOK = Answering;
    StatusLbl->setStyleSheet(QString());
    StatusLbl->setText(Usage);
    LANG_IDS = SplitList(LangIds);
    LANG_NAMES = SplitList(LangNames);
    MODEL_IDS = SplitList(ModelIds);
    MODEL_NAMES = SplitList(ModelNames);
    fFilling = true;
    // FromLangCombo already holds the detection entry at 0, so language i sits at i + 1 there and
    // at i in ToLangCombo.
    for (const QString &n : LANG_NAMES) {
        FromLangCombo->addItem(n);
        ToLangCombo->addItem(n);
    }
    // The earlier position wins if the new list reaches that far, then English, then the first
    // language. A target level with a known language overrides this below.
    if (KeepTo >= 0 && KeepTo < ToLangCombo->count())
        ToLangCombo->setCurrentIndex(KeepTo);
    else if (const int en = LANG_NAMES.indexOf(QStringLiteral("English")); en >= 0)
        ToLangCombo->setCurrentIndex(en);
    else if (ToLangCombo->count() > 0)
        ToLangCombo->setCurrentIndex(0);
    for (const auto &g : TranslationSettings().GlossaryList)
        GlosCombo->addItem(g->Name);
    if (GlosCombo->count() > 0)
        GlosCombo->setCurrentIndex(0);
    fFilling = false;
    LevelComboChange();
    ApplyTargetLevel();
    FillModelCombo();
    UpdateModelVisibility();
    UpdateOKButton();
    emit EngineReady();
}

// Compares whole codes without regard to case: "EN" matches "en", but "en-US" does not. Returns -1
// when the code is empty or unknown.
int TTranslateDlg::IndexOfLangID(const QString &Code) const
{
    if (Code.isEmpty())
        return -1;
    for (int i = 0; i < LANG_IDS.size(); ++i)
        if (LANG_IDS[i].compare(Code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Selects and locks the target language when the engine knows the level's code; otherwise the
// current selection stays and the user may change it.
void TTranslateDlg::ApplyTargetLevel()
{
    const int i = fTargetLevel ? IndexOfLangID(fTargetLevel->Abbr()) : -1;
    // The combo is filled from the names, so an index found among the IDs is checked against its
    // count too.
    if (i >= 0 && i < ToLangCombo->count()) {
        fFilling = true;
        ToLangCombo->setCurrentIndex(i);
        fFilling = false;
        LangComboChange();
        // The level fixes the target language.
        ToLangCombo->setEnabled(false);
    } else {
        ToLangCombo->setEnabled(true);
    }
}

// Sets the source language from the source level. Without a level, or with a code the engine does
// not list, it returns to automatic detection, which also discards a language picked by hand.
void TTranslateDlg::LevelComboChange()
{
    const int idx = LevelCombo->currentIndex();
    auto *level = idx > 0 ? static_cast<TQozLevel *>(LevelCombo->itemData(idx).value<void *>()) : nullptr;
    const int i = level && !LevelCombo->isHidden() ? IndexOfLangID(level->Abbr()) : -1;
    fFilling = true;
    // A code at index 2 of LANG_IDS is entry 3 here, after the detection entry.
    if (i >= 0 && i + 1 < FromLangCombo->count()) {
        FromLangCombo->setCurrentIndex(i + 1);
        FromLangCombo->setEnabled(false);
    } else {
        FromLangCombo->setCurrentIndex(0);
        FromLangCombo->setEnabled(true);
    }
    fFilling = false;
    LangComboChange();
}

void TTranslateDlg::LangComboChange()
{
    // Glossaries are offered whenever a target language is selected and some are configured; they
    // are not matched to the language.
    const bool glossaries = ToLangCombo->currentIndex() >= 0 && !TranslationSettings().GlossaryList.empty();
    GlosLbl->setVisible(glossaries);
    GlosCombo->setVisible(glossaries);
    UpdateOKButton();
}

void TTranslateDlg::UpdateOKButton()
{
    // Translating needs an answering engine, something to translate and two
    // different languages.
    const bool parts = DescCheck->isChecked() || ContentCheck->isChecked();
    const int to = ToLangCombo->currentIndex();
    // The + 1 allows for the detection entry: target 2 and source 3 are the same language, so OK
    // is disabled. Detection is source 0 and never equals to + 1, which is at least 1.
    const bool languages = to >= 0 && to + 1 != FromLangCombo->currentIndex();
    OKBtn->setEnabled(APIOK && parts && languages);
}

void TTranslateDlg::UpdateModelVisibility()
{
    // A single model leaves nothing to choose. While the combo is hidden SelectedModel returns an
    // empty string.
    const bool shown = MODEL_IDS.size() > 1;
    ModelLbl->setVisible(shown);
    ModelCombo->setVisible(shown);
}

// Fills the combo with every model and restores the selection: SelModel if it names a known ID,
// else the text shown before.
void TTranslateDlg::FillModelCombo()
{
    QString show = ModelCombo->currentText();
    if (!SelModel.isEmpty()) {
        for (int i = 0; i < MODEL_IDS.size(); ++i)
            if (MODEL_IDS[i].compare(SelModel, Qt::CaseInsensitive) == 0) {
                show = MODEL_NAMES.value(i);
                break;
            }
        // SelModel is a one-time request, dropped even if no model matched; later refills go by
        // the shown text.
        SelModel.clear();
    }
    fFilling = true;
    ModelCombo->blockSignals(true);
    ModelCombo->clear();
    // Typing to filter is offered only when there are more names than the popup shows at once.
    const bool editable = MODEL_NAMES.size() > ModelRows;
    ModelCombo->setEditable(editable);
    if (editable) {
        // Typing filters the list; no completion of its own.
        ModelCombo->setCompleter(nullptr);
        ModelCombo->lineEdit()->installEventFilter(this);
        // The line edit survives a refill of a combo that is already editable, so without this
        // each refill would add another connection.
        disconnect(ModelCombo->lineEdit(), &QLineEdit::textEdited, this, nullptr);
        connect(ModelCombo->lineEdit(), &QLineEdit::textEdited, this, &TTranslateDlg::ModelComboTextChange);
    }
    ModelCombo->addItems(MODEL_NAMES);
    fFilterIndex.clear();
    for (int i = 0; i < MODEL_NAMES.size(); ++i)
        fFilterIndex << i;
    if (ModelCombo->count() > 0) {
        // A text that is no full model name, such as a half-typed filter, falls back to the first
        // entry.
        const int at = ModelCombo->findText(show);
        ModelCombo->setCurrentIndex(at >= 0 ? at : 0);
    }
    ModelCombo->blockSignals(false);
    fFilling = false;
}

void TTranslateDlg::ModelComboTextChange(const QString &Text)
{
    if (fFilling || Text == ModelFilter)
        return;
    ModelFilter = Text;
    FilterModelCombo();
}

// Rebuilds the list with the names that contain ModelFilter. With the names alpha, beta and
// beta-2, the filter "beta" shows rows 0 and 1, and fFilterIndex holds 1 and 2.
void TTranslateDlg::FilterModelCombo()
{
    QLineEdit *edit = ModelCombo->lineEdit();
    const QString text = edit ? edit->text() : ModelFilter;
    const int caret = edit ? edit->cursorPosition() : 0;
    fFilling = true;
    ModelCombo->blockSignals(true);
    ModelCombo->clear();
    // The names go in at once; the index of each in the whole list is kept
    // beside the combo.
    QStringList shown;
    fFilterIndex.clear();
    for (int i = 0; i < MODEL_NAMES.size(); ++i)
        if (ModelFilter.isEmpty() || MODEL_NAMES[i].contains(ModelFilter, Qt::CaseInsensitive)) {
            shown << MODEL_NAMES[i];
            fFilterIndex << i;
        }
    ModelCombo->addItems(shown);
    // Filling an empty combo can select its first entry; typing alone must not choose a model.
    ModelCombo->setCurrentIndex(-1);
    ModelCombo->blockSignals(false);
    // Clearing the combo also empties its line edit, and setText moves the caret to the end, so
    // both are put back to let typing go on in the middle of a word.
    if (edit) {
        edit->setText(text);
        edit->setCursorPosition(caret);
    }
    fFilling = false;
    // The list is dropped down, and dropped again only when it needs another
    // number of rows: showing it anew costs more than the filter.
    const int rows = std::min(ModelCombo->count(), ModelRows);
    if (ModelCombo->count() > 0 && ModelCombo->isVisible() &&
        (!ModelCombo->view()->isVisible() || rows != fPopupRows)) {
        // The popup takes its size when it opens, hence the hide before the show. If ModelRows
        // were 10, going from 40 matches to 25 would leave it open as it is, while going to 7
        // would reopen it.
        ModelCombo->hidePopup();
        ModelCombo->showPopup();
    }
    // No matches stores 0, so the next filter with matches differs and opens the popup again.
    fPopupRows = rows;
}

bool TTranslateDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    // With no filter active, Escape passes through to its usual handling.
    if (ModelCombo->isEditable() && Watched == ModelCombo->lineEdit() && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape && !ModelFilter.isEmpty()) {
        // Escape gives the whole list back instead of closing the dialog.
        ModelFilter.clear();
        FillModelCombo();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// Returns -1 both for the entry without a level and for no selection.
int TTranslateDlg::SelectedLevelID() const
{
    const int idx = LevelCombo->currentIndex();
    auto *level = idx > 0 ? static_cast<TQozLevel *>(LevelCombo->itemData(idx).value<void *>()) : nullptr;
    return level ? level->LID() : -1;
}

QString TTranslateDlg::SelectedLang() const { return LANG_IDS.value(ToLangCombo->currentIndex()); }

QString TTranslateDlg::SelectedSourceLang() const
{
    const int idx = FromLangCombo->currentIndex();
    // Entry 3 is LANG_IDS[2]; automatic detection, entry 0, gives an empty string.
    return idx > 0 ? LANG_IDS.value(idx - 1) : QString();
}

QString TTranslateDlg::SelectedGlossary() const
{
    // isHidden tells whether the combo itself was hidden, so the choice can still be read after
    // the dialog has closed, when isVisible would be false.
    if (GlosCombo->isHidden() || GlosCombo->currentIndex() < 0)
        return {};
    return GlosCombo->currentText();
}

// Not const, because a model name typed in full without picking it from the list is first turned
// into a selection. The match is exact, including case.
QString TTranslateDlg::SelectedModel()
{
    if (ModelCombo->currentIndex() < 0 && ModelCombo->isEditable()) {
        const int at = ModelCombo->findText(ModelCombo->currentText());
        if (at >= 0) {
            fFilling = true;
            ModelCombo->setCurrentIndex(at);
            fFilling = false;
        }
    }
    const int idx = ModelCombo->currentIndex();
    if (ModelCombo->isHidden() || idx < 0 || idx >= MODEL_IDS.size())
        return {};
    // Picking an entry leaves ModelFilter set, so the row counts within the filtered list: row 1
    // with fFilterIndex 1, 2 means MODEL_IDS[2]. A row without a mapping gives an empty string.
    if (!ModelFilter.isEmpty())
        return MODEL_IDS.value(fFilterIndex.value(idx, -1));
    return MODEL_IDS.value(idx);
}

bool TTranslateDlg::TranslateNonEmpty() const { return !EmptyCheck->isChecked(); }

// Multi and Recurse report the ticks even when FormShow has hidden their boxes; both start
// unticked.
TTranslateChoice TTranslateDlg::Choice()
{
    TTranslateChoice c;
    c.LevelID = SelectedLevelID();
    c.Lang = SelectedLang();
    c.SourceLang = SelectedSourceLang();
    c.Glossary = SelectedGlossary();
    c.Model = SelectedModel();
    c.Description = DescCheck->isChecked();
    c.Content = ContentCheck->isChecked();
    c.NonEmpty = TranslateNonEmpty();
    c.Multi = MultiCheck->isChecked();
    c.Recurse = RecurseCheck->isChecked();
    return c;
}

} // namespace bvx
