/*
 * Builds and runs six settings pages: the AI text service, the translation service, presets,
 * custom instructions, untranslated words and glossaries. Build creates the controls and must run
 * before Load, Save or PageShown use them. The two service pages share one path through
 * TEnginePage: a chosen engine or a changed key leads to CheckConnection, a pool thread asks the
 * service, and CheckEnded shows the answer back in the GUI thread. Engine choices and preset
 * changes reach the shared settings objects at once, while instructions and untranslated words
 * wait for Save.
 */
#include "dialogs/settings_ai.h"

#include "dialogs/ai_preset_dialogs.h"

#include "dialogs/settings_controls.h"
#include "dialogs/settings_window.h"

#include "ai/ai_engine.h"
#include "ai/ai_presets.h"
#include "ai/ai_translation.h"
#include "foundation/logger.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QThreadPool>
#include <QUrl>

namespace bvx
{

namespace
{

// Section names for reading and writing the settings; under another spelling Load would not find
// the values stored so far.
const QString kAI = QStringLiteral("AI");
const QString kTranslation = QStringLiteral("Translation");

// This helper and the two after it hand the new widget to Parent, which deletes it along with the
// page, so the plain pointers need no cleanup.
QLabel *Label(QWidget *Parent, int Tag, const char *Text, bool Wrap = false)
{
    auto *l = new QLabel(AppTextOr(Tag, Text), Parent);
    l->setWordWrap(Wrap);
    return l;
}

QPushButton *Button(QWidget *Parent, const char *Name, int Tag, const char *Text)
{
    auto *b = new QPushButton(AppTextOr(Tag, Text), Parent);
    b->setObjectName(QLatin1String(Name));
    return b;
}

QPlainTextEdit *Memo(QWidget *Parent, const char *Name)
{
    auto *m = new QPlainTextEdit(Parent);
    m->setObjectName(QLatin1String(Name));
    return m;
}

std::shared_ptr<TAIEngine> EngineNamed(const QString &Name)
{
    for (const auto &e : RegisteredAIEngines())
        if (e->EngineProviderName() == Name)
            return e;
    return nullptr;
}

// The model names "a,b,c" as "a, b, c", cut after the last whole name that
// fits into MaxLen characters.
QString ModelListText(const QString &Names, int MaxLen)
{
    QString out;
    for (const QString &n : Names.split(u',', Qt::SkipEmptyParts)) {
        const QString next = out.isEmpty() ? n.trimmed() : out + QStringLiteral(", ") + n.trimmed();
        // With MaxLen 4, "a,b,c" grows to "a" and then to "a, b" (4 characters, still allowed);
        // "a, b, c" has 7 and ends the loop, so "a, b" is returned. If the first name alone is too
        // long, the result is empty.
        if (next.size() > MaxLen)
            break;
        out = next;
    }
    return out;
}

} // namespace

// The number inside fAlive carries no meaning. What counts is whether the object still exists:
// CheckConnection gives its worker a weak pointer to it, and the destructor releases it. The three
// functions set here are members, so another message box, browser call or dialog runner can be put
// in their place.
TAIPages::TAIPages() : fAlive(std::make_shared<int>(0))
{
    Ask = [](const QString &Text, const QString &Caption, int Flags) {
        return ShowMessageBox(QApplication::activeWindow(), Text, Caption, Flags);
    };
    OpenUrl = [](const QString &Url) { QDesktopServices::openUrl(QUrl(Url)); };
    RunDialog = [](QDialog &D) { return D.exec(); };
}

// Checks still running find the token gone and drop their answers.
TAIPages::~TAIPages() { fAlive.reset(); }

bool TAIPages::Owns(int Page) const
{
    return Page == spAIText || Page == spTranslate || Page == spAIPresets || Page == spAICustom ||
           Page == spTransIgnore || Page == spGlossaries;
}

void TAIPages::Build(TSettingsForm &Form)
{
    fForm = &Form;
    // Builds one service page from P. Both pages have the same layout and handlers and differ in
    // captions and object names, so a change made here reaches both.
    auto buildEngine = [this, &Form](TEnginePage &P, int Page) {
        QWidget *page = Form.Page(Page);
        QBoxLayout *lay = Form.PageLayout(Page);
        const char *prefix = P.Translation ? "Trans" : "Text";
        lay->addWidget(P.Translation
                           ? Label(page, 3850, "Choose the service that translates your phrases. Most services "
                                               "need an API key from the provider.", true)
                           : Label(page, 4140, "Choose the AI service that writes and edits text for you. "
                                               "Most services need an API key from the provider.", true));
        lay->addSpacing(18);
        lay->addWidget(P.Translation ? Label(page, 3805, "Translation service:") : Label(page, 3803, "AI service:"));
        auto *row = new QHBoxLayout;
        P.EngineCombo = new QComboBox(page);
        P.EngineCombo->setObjectName(QStringLiteral("%1EngineCombo").arg(QLatin1String(prefix)));
        row->addWidget(P.EngineCombo, 1);
        // The caption stays empty until LoadEngineState fills in the name of the configured
        // service.
        P.VisitBtn = Button(page, P.Translation ? "TransWebBtn" : "VisitTextAIBtn", 0, "");
        row->addWidget(P.VisitBtn);
        lay->addLayout(row);
        P.KeyLbl = P.Translation ? Label(page, 3851, "API key:") : Label(page, 4141, "API key:");
        lay->addSpacing(8);
        lay->addWidget(P.KeyLbl);
        auto *keyRow = new QHBoxLayout;
        P.KeyEdit = new QLineEdit(page);
        P.KeyEdit->setObjectName(P.Translation ? QStringLiteral("TransAPIEdit") : QStringLiteral("TextAPIKeyEdit"));
        // The key is a secret: shown masked, never copied out of the edit.
        P.KeyEdit->setEchoMode(QLineEdit::Password);
        keyRow->addWidget(P.KeyEdit, 1);
        P.RefreshBtn = Button(page, P.Translation ? "TransRefreshBtn" : "AITextRefreshBtn", 5510, "Check");
        keyRow->addWidget(P.RefreshBtn);
        P.StateImg = new QLabel(page);
        P.StateImg->setObjectName(P.Translation ? QStringLiteral("TransStateImg") : QStringLiteral("AITextStateImg"));
        keyRow->addWidget(P.StateImg);
        lay->addLayout(keyRow);
        P.StateLbl = Label(page, 0, "", true);
        P.StateLbl->setObjectName(P.Translation ? QStringLiteral("TransStateLbl") : QStringLiteral("AIStateLbl"));
        P.StateLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lay->addSpacing(8);
        lay->addWidget(P.StateLbl);
        lay->addStretch(1);
        // Both state controls stay hidden until a check has ended or ShowMissingEngine has
        // something to report.
        P.StateLbl->hide();
        P.StateImg->hide();
        // The handlers keep a reference to P, which is the member Text or Trans and not a copy.
        // With this as the context object, Qt drops the connections when the group is destroyed,
        // so no handler runs on a P that is gone.
        connect(P.EngineCombo, &QComboBox::currentIndexChanged, this, [this, &P] { EngineChosen(P); });
        connect(P.KeyEdit, &QLineEdit::textChanged, this, [this, &P] { KeyChanged(P); });
        connect(P.RefreshBtn, &QPushButton::clicked, this, [this, &P] { CheckConnection(P); });
        connect(P.VisitBtn, &QPushButton::clicked, this, [this, &P] { VisitClick(P); });
    };
    // buildEngine chooses captions and object names by this flag, so it has to be set before the
    // call for Trans.
    Trans.Translation = true;
    buildEngine(Text, spAIText);
    buildEngine(Trans, spTranslate);

    // Presets.
    {
        QWidget *page = Form.Page(spAIPresets);
        QBoxLayout *lay = Form.PageLayout(spAIPresets);
        lay->addWidget(Label(page, 4200, "Presets for the AI text generation:"));
        auto *row = new QHBoxLayout;
        PresetList = new QListWidget(page);
        PresetList->setObjectName(QStringLiteral("PresetList"));
        row->addWidget(PresetList, 1);
        auto *col = new QVBoxLayout;
        AddPresetBtn = Button(page, "AddPresetBtn", 5514, "Add...");
        col->addWidget(AddPresetBtn);
        EditPresetBtn = Button(page, "EditPresetBtn", 5515, "Edit...");
        col->addWidget(EditPresetBtn);
        DelPresetBtn = Button(page, "DelPresetBtn", 5511, "Delete");
        col->addWidget(DelPresetBtn);
        col->addStretch(1);
        row->addLayout(col);
        lay->addLayout(row, 1);
        connect(PresetList, &QListWidget::currentRowChanged, this, [this] { PresetClick(); });
        connect(DelPresetBtn, &QPushButton::clicked, this, [this] { DeletePresetClick(); });
        connect(AddPresetBtn, &QPushButton::clicked, this, [this] { AddPresetClick(); });
        connect(EditPresetBtn, &QPushButton::clicked, this, [this] { EditPresetClick(); });
        // A double click takes the same way as the Edit button and therefore obeys the same
        // conditions. isHidden asks whether the button itself was hidden, not whether its page is
        // on show.
        connect(PresetList, &QListWidget::itemDoubleClicked, this, [this] {
            if (!EditPresetBtn->isHidden() && EditPresetBtn->isEnabled())
                EditPresetClick();
        });
    }
    // Custom instructions.
    {
        QWidget *page = Form.Page(spAICustom);
        QBoxLayout *lay = Form.PageLayout(spAICustom);
        lay->addWidget(Label(page, 3806, "What should the AI know about you to give better answers?", true));
        InfoInstMemo = Memo(page, "InfoInstMemo");
        lay->addWidget(InfoInstMemo, 1);
        lay->addWidget(Label(page, 3807, "How should the AI answer?", true));
        AnswInstMemo = Memo(page, "AnswInstMemo");
        lay->addWidget(AnswInstMemo, 1);
    }
    // Words never translated.
    {
        QWidget *page = Form.Page(spTransIgnore);
        QBoxLayout *lay = Form.PageLayout(spTransIgnore);
        lay->addWidget(Label(page, 3966, "Words that are never translated (one per line):", true));
        TransIgnoreMemo = Memo(page, "TransIgnoreMemo");
        lay->addWidget(TransIgnoreMemo, 1);
    }
    // Glossaries.
    {
        QWidget *page = Form.Page(spGlossaries);
        QBoxLayout *lay = Form.PageLayout(spGlossaries);
        lay->addWidget(Label(page, 3808, "Glossary:"));
        auto *row = new QHBoxLayout;
        GlosCombo = new QComboBox(page);
        GlosCombo->setObjectName(QStringLiteral("GlosCombo"));
        row->addWidget(GlosCombo, 1);
        AddGlosBtn = Button(page, "AddGlosBtn", 5514, "Add...");
        row->addWidget(AddGlosBtn);
        EditGlosBtn = Button(page, "EditGlosBtn", 5515, "Edit...");
        row->addWidget(EditGlosBtn);
        DelGlosBtn = Button(page, "DelGlosBtn", 5511, "Delete");
        row->addWidget(DelGlosBtn);
        lay->addLayout(row);
        lay->addWidget(Label(page, 3809, "Terms and their translations (one pair per line, term=translation):", true));
        PairList = Memo(page, "PairList");
        lay->addWidget(PairList, 1);
        connect(GlosCombo, &QComboBox::currentIndexChanged, this, [this] { GlossarySelected(); });
        connect(DelGlosBtn, &QPushButton::clicked, this, [this] { DeleteGlossaryClick(); });
        connect(AddGlosBtn, &QPushButton::clicked, this, [this] { AddGlossaryClick(); });
        connect(EditGlosBtn, &QPushButton::clicked, this, [this] { EditGlossaryClick(); });
        // GlosPairsChanged decides whether StoreGlossaryPairs writes anything. Text that arrives
        // while the form loads is not an edit by the user; GlossarySelected blocks this signal
        // itself when it fills the memo.
        connect(PairList, &QPlainTextEdit::textChanged, this, [this] {
            if (!fForm || !fForm->OptsLoading)
                GlosPairsChanged = true;
        });
    }
}

// Gives null when the configured name leads to no engine, so callers have to test the result. The
// name is looked up anew on each call, which is why EngineChosen only has to change the name
// before it reloads the page.
std::shared_ptr<TAIEngine> TAIPages::ConfiguredEngine(const TEnginePage &P) const
{
    if (P.Translation)
        return EngineOf(GetTranslateEngine(TranslationSettings().DefTranslationEngine));
    return EngineOf(GetTextEngine(AITextSettings().DefAITextEngine));
}

void TAIPages::FillEngineCombos()
{
    // Filling selects entries: that is no choice of the user's.
    const QSignalBlocker blockText(Text.EngineCombo), blockTrans(Trans.EngineCombo);
    Text.EngineCombo->clear();
    Trans.EngineCombo->clear();
    for (const auto &e : RegisteredAIEngines()) {
        const QString name = e->EngineProviderName();
        // An engine that supports both interfaces is listed on both pages. Its name is stored as
        // item data as well as text, because LoadEngineState searches by data and EngineChosen
        // reads the data back.
        if (e->Supports(IID_IAIEngineText))
            Text.EngineCombo->addItem(name, name);
        if (e->Supports(IID_IAIEngineTranslate))
            Trans.EngineCombo->addItem(name, name);
    }
}

void TAIPages::Load(TSettingsForm &Form)
{
    TSettings &s = Form.Settings();
    // The engines' lists may have been set up from settings read since the
    // last load: the page shows what the settings hold.
    AITextSettings().DefAITextEngine = s.Str(kAI, QStringLiteral("DefAITextEngine"));
    TranslationSettings().DefTranslationEngine = s.Str(kTranslation, QStringLiteral("DefTranslationEngine"));
    // The two configured names above must be in place before this point: LoadEngineState resolves
    // its engine through them and, at its end, may already start a connection check.
    FillEngineCombos();
    TransIgnoreMemo->setPlainText(TranslationSettings().IgnoreWordList.join(u'\n'));
    LoadEngineState(Trans);
    FillGlossaryCombo();
    LoadEngineState(Text);
    InfoInstMemo->setPlainText(s.Str(kAI, QStringLiteral("TextInfoInstruction")));
    AnswInstMemo->setPlainText(s.Str(kAI, QStringLiteral(" AnswerInstruction")));
    FillPresetList();
}

// Brings one service page in line with the configured engine: combo entry, key, visit button and
// state. It runs on Load and again after the user has picked another service, and ends in a check
// where one is possible.
void TAIPages::LoadEngineState(TEnginePage &P)
{
    const std::shared_ptr<TAIEngine> engine = ConfiguredEngine(P);
    {
        const QSignalBlocker block(P.EngineCombo);
        int index = engine ? P.EngineCombo->findData(engine->EngineProviderName()) : -1;
        // A configured service that is not there (a plug-in refused or
        // removed) selects nothing: the user's pick of any entry then counts.
        if (index < 0 && P.EngineCombo->count() > 0 && engine)
            index = 0;
        P.EngineCombo->setCurrentIndex(index);
    }
    // setText and clear emit textChanged, which would run KeyChanged before the controls below are
    // set up. The flag holds it back, and one deliberate call at the end of the method takes its
    // place.
    P.SkipTextChange = true;
    bool keyVisible = false;
    if (engine) {
        keyVisible = engine->NeedsAPIKey();
        P.KeyEdit->setText(keyVisible ? engine->APIKey() : QString());
        const QString web = engine->EngineProviderWebURL();
        P.VisitBtn->setText(AppTextOr(3853, "Visit %s").replace(QLatin1String("%s"), engine->EngineProviderName()));
        P.VisitBtn->setVisible(!web.isEmpty());
    } else {
        P.KeyEdit->clear();
        P.VisitBtn->hide();
    }
    // Hiding the edit also serves as the mark for "this engine takes no key": CheckConnection and
    // CheckEnded read it through isHidden. That stays false for a shown edit even while another
    // settings page covers it, which isVisible would not do.
    P.KeyEdit->setVisible(keyVisible);
    P.KeyLbl->setVisible(keyVisible);
    P.RefreshBtn->setVisible(keyVisible);
    P.SkipTextChange = false;
    if (ShowMissingEngine(P))
        return;
    // Without a key there is nothing to wait for, so the check starts at once. With one,
    // KeyChanged first decides whether the key is long enough.
    if (keyVisible)
        KeyChanged(P);
    else
        CheckConnection(P);
}

// Returns true when a service is configured but no engine can be found for it, and then shows its
// name in the state label. An empty name means that nothing was chosen, which gives no message.
// Callers stop on true, since there is nothing to check.
bool TAIPages::ShowMissingEngine(TEnginePage &P)
{
    const QString configured =
        P.Translation ? TranslationSettings().DefTranslationEngine : AITextSettings().DefAITextEngine;
    if (ConfiguredEngine(P) || configured.isEmpty())
        return false;
    P.StateLbl->setText(AppTextOr(5513, "The service %s is not available. Choose another one.")
                            .replace(QLatin1String("%s"), configured));
    P.StateLbl->show();
    return true;
}

// Runs on each change of the key text. With an APIKeyLength of 20, a key of 19 characters disables
// the button and hides the state, and the 20th character starts a check without a click. Spaces
// around the key do not count.
void TAIPages::KeyChanged(TEnginePage &P)
{
    if (P.SkipTextChange)
        return;
    const std::shared_ptr<TAIEngine> engine = ConfiguredEngine(P);
    const QString key = P.KeyEdit->text().trimmed();
    // An empty key never counts as long enough.
    if (engine && !key.isEmpty() && key.size() >= engine->APIKeyLength()) {
        P.RefreshBtn->setEnabled(true);
        CheckConnection(P);
    } else {
        // A running check's answer no longer fits the key.
        ++P.Generation;
        // If check 3 is running, Generation is now 4, so its answer is dropped when it arrives.
        // Clearing Pending keeps that answer from starting a new check for a key that is too
        // short.
        P.Pending = false;
        P.RefreshBtn->setEnabled(false);
        P.StateLbl->hide();
        P.StateImg->hide();
    }
}

// Starts a check in the background and returns at once; the result arrives later through
// CheckEnded. The old state is cleared first, so a call that ends early leaves no outdated result
// on the page.
void TAIPages::CheckConnection(TEnginePage &P)
{
    P.StateLbl->clear();
    P.StateLbl->hide();
    P.StateImg->hide();
    if (P.SkipTextChange || ShowMissingEngine(P))
        return;
    // A disabled button stands for a key that is too short or a check that is already running.
    // KeyChanged therefore enables it before it calls this method; in the other order a new key
    // would be turned away here.
    if (!P.KeyEdit->isHidden() && (P.KeyEdit->text().isEmpty() || !P.RefreshBtn->isEnabled()))
        return;
    std::shared_ptr<TAIEngine> engine;
    if (P.Translation)
        engine = EngineOf(GetTranslateEngine(TranslationSettings().DefTranslationEngine));
    else
        engine = EngineOf(GetModelSelection(IID_IAIEngineText, AITextSettings().DefAITextEngine));
    if (!engine)
        return;
    // One check at a time per page: the engine's key is not changed under a
    // running check; the key typed meanwhile is checked when it ends.
    if (P.Running) {
        P.Pending = true;
        return;
    }
    P.Running = true;
    // The worker asks the engine and not the edit, so the typed key has to be in the engine before
    // the thread starts. For an engine without a key the edit is hidden and nothing is set.
    if (!P.KeyEdit->isHidden())
        engine->SetAPIKey(P.KeyEdit->text().trimmed());
    P.RefreshBtn->setEnabled(false);
    ++P.ChecksStarted;
    // seq marks this check's answer. Whatever raises Generation later, a newer check or a key that
    // became too short, makes the answer outdated.
    const int seq = ++P.Generation;
    // The key itself is never logged.
    Log.Add(QStringLiteral("AI connection check: %1 %2")
                .arg(P.Translation ? QStringLiteral("translation") : QStringLiteral("text"), engine->EngineProviderName()));
    const int lang = AppLanguage().CurLanguageID();
    std::weak_ptr<int> alive = fAlive;
    TEnginePage *page = &P;
    // The calls to the service may take long, so they run in a pool thread and the window stays
    // usable. The captured shared pointer keeps the engine alive until the work is done, and the
    // language number was read beforehand in the calling thread.
    QThreadPool::globalInstance()->start([this, alive, page, seq, engine, lang] {
        const QString usage = engine->EngineUsageStats(lang);
        const bool ok = engine->IsConfigured() && engine->CheckConnection();
        QString models;
        // Model names are shown on the text page alone, so a translation check does not ask for
        // them. An engine without the model selection interface leaves the list empty.
        if (ok && !page->Translation)
            if (auto m = std::dynamic_pointer_cast<IAIModelSelection>(engine))
                models = m->SupportedModelNames();
        // The pages may be gone when the answer arrives: the token tells.
        QMetaObject::invokeMethod(
            qApp,
            [this, alive, page, seq, ok, usage, models] {
                // This part runs in the thread of qApp, where controls may be touched. qApp is the
                // context because this may be gone by now, and the token has to be tested before
                // the first use of page, which is part of the same object.
                if (!alive.lock())
                    return;
                ++page->ChecksEnded;
                page->Running = false;
                // Suppose check 1 runs while a new key is typed: CheckConnection only sets
                // Pending. When answer 1 arrives, check 2 starts here, Generation becomes 2 and
                // the handler returns without showing answer 1. Running has to be false before the
                // call, or CheckConnection would just set Pending again. If no new check starts,
                // the comparison below decides.
                if (page->Pending) {
                    page->Pending = false;
                    CheckConnection(*page);
                    if (page->Running)
                        return;
                }
                // Only the answer for the key typed last is shown.
                if (seq == page->Generation)
                    CheckEnded(*page, ok, usage, models);
            },
            Qt::QueuedConnection);
    });
}

void TAIPages::CheckEnded(TEnginePage &P, bool Ok, const QString &Usage, const QString &Models)
{
    P.LastResult = Ok ? 1 : 0;
    Log.Add(QStringLiteral("AI connection check ended: %1 %2")
                .arg(P.Translation ? QStringLiteral("translation") : QStringLiteral("text"),
                     Ok ? QStringLiteral("connected") : QStringLiteral("failed")));
    const std::shared_ptr<TAIEngine> engine = ConfiguredEngine(P);
    const QStyle::StandardPixmap icon = Ok ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning;
    P.StateImg->setPixmap(QApplication::style()->standardIcon(icon).pixmap(16, 16));
    P.StateImg->show();
    // CheckConnection disabled the button for the time of the check; from here on the user can
    // repeat it, after success as well as after failure.
    P.RefreshBtn->setEnabled(true);
    if (Ok) {
        if (P.Translation)
            P.StateLbl->setText(Usage);
        else
            P.StateLbl->setText(AppTextOr(4357, "Connected. Models:") + u' ' + ModelListText(Models, 512));
        // A translation service that reports no usage text shows the icon alone instead of an
        // empty label.
        P.StateLbl->setVisible(!P.StateLbl->text().isEmpty());
        P.StateImg->setToolTip(QString());
        return;
    }
    const QString failed = AppTextOr(3852, "No connection: check the API key.");
    // A failed translation check explains itself in the label if there is a key to correct, and in
    // the hint of the icon in either case. The text page shows only the icon, with the hint
    // limited to engines that need a key.
    if (P.Translation) {
        P.StateLbl->setText(failed);
        P.StateLbl->setVisible(!P.KeyEdit->isHidden());
        P.StateImg->setToolTip(failed);
    } else {
        P.StateLbl->clear();
        P.StateLbl->hide();
        P.StateImg->setToolTip(engine && engine->NeedsAPIKey() ? failed : QString());
    }
}

// Handles a pick by the user; the code that fills or selects entries blocks the signal. Picking
// the configured service again changes nothing and starts no new check.
void TAIPages::EngineChosen(TEnginePage &P)
{
    if (P.EngineCombo->currentIndex() < 0 || !fForm)
        return;
    const QString name = P.EngineCombo->currentData().toString();
    // A reference into the shared settings: the assignment below changes the configured engine
    // itself. It has to come before LoadEngineState, which looks up that name to load the new
    // service's key.
    QString &configured = P.Translation ? TranslationSettings().DefTranslationEngine : AITextSettings().DefAITextEngine;
    if (name == configured)
        return;
    configured = name;
    fForm->Settings().SetValue(P.Translation ? kTranslation : kAI,
                               P.Translation ? QStringLiteral("DefTranslationEngine") : QStringLiteral("DefAITextEngine"),
                               name);
    LoadEngineState(P);
    if (P.Translation)
        UpdateEngineGlossaries(GetTranslateEngine(name));
    fForm->BuildOptionsTree();
}

void TAIPages::VisitClick(TEnginePage &P)
{
    const std::shared_ptr<TAIEngine> engine = ConfiguredEngine(P);
    if (!engine)
        return;
    const QUrl url(engine->EngineProviderWebURL());
    // An engine's address is opened only over https and after the user saw it.
    if (url.scheme() != QLatin1String("https")) {
        Ask(url.toString(), AppTextOr(840, "Note"), MB_OK | MB_ICONWARNING);
        return;
    }
    if (Ask(AppTextOr(5512, "Open this address in the browser? %s").replace(QLatin1String("%s"), url.toString()),
            AppTextOr(840, "Note"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        OpenUrl(url.toString());
}

void TAIPages::Save(TSettingsForm &Form)
{
    const std::shared_ptr<TAIEngine> text = ConfiguredEngine(Text);
    const std::shared_ptr<TAIEngine> trans = ConfiguredEngine(Trans);
    const QString textKey = Text.KeyEdit->text().trimmed();
    const QString transKey = Trans.KeyEdit->text().trimmed();
    // Both pages may use the same engine object, and then a blank edit must not wipe the key typed
    // on the other page. With a key on the translation page and none on the text page, this branch
    // writes it and the next one does nothing; the reverse case works the same way. Two different
    // engines each get their own key.
    if (trans && (trans != text || (!transKey.isEmpty() && textKey.isEmpty())) && trans->NeedsAPIKey())
        trans->SetAPIKey(transKey);
    if (text && (text != trans || (!textKey.isEmpty() && transKey.isEmpty())) && text->NeedsAPIKey())
        text->SetAPIKey(textKey);

    TSettings &s = Form.Settings();
    TAITextSettings &t = AITextSettings();
    t.TextInfoInstruction = InfoInstMemo->toPlainText();
    t.AnswerInstruction = AnswInstMemo->toPlainText();
    s.SetValue(kAI, QStringLiteral("DefAITextEngine"), t.DefAITextEngine);
    s.SetValue(kAI, QStringLiteral("TextInfoInstruction"), t.TextInfoInstruction);
    s.SetValue(kAI, QStringLiteral(" AnswerInstruction"), t.AnswerInstruction);
    // Lines are trimmed and blank ones dropped, so " one ", an empty line and "two" give the two
    // words "one" and "two".
    QStringList words;
    for (const QString &w : TransIgnoreMemo->toPlainText().split(u'\n'))
        if (!w.trimmed().isEmpty())
            words << w.trimmed();
    TranslationSettings().IgnoreWordList = words;
    s.SetValue(kTranslation, QStringLiteral("DefTranslationEngine"), TranslationSettings().DefTranslationEngine);
    s.SetValue(kTranslation, QStringLiteral("IgnoreWords"), words.join(u','));
    // GlossarySelected has already stored the edits of glossaries the user moved away from, so
    // only the one selected now can still have unsaved pairs.
    if (GlosPairsChanged && GlosCombo->currentIndex() >= 0)
        StoreGlossaryPairs(GlosCombo->currentText());
}

void TAIPages::Reset(TSettingsForm &Form, int Page)
{
    (void)Form;
    if (Page != spAICustom)
        return;
    // Every built-in preset is offered again; the instructions stay.
    for (const AITextPreset &p : BuiltInAITextPresets())
        SetBuiltInPresetVisible(p.NameTag, true);
    // The rows and BuildinPresetsVis have to follow the changed visibility; with the old count,
    // rows would lead to the wrong user presets.
    FillPresetList();
}

// Each time a service page is shown its connection is checked again. A page whose key is too short
// stays quiet, because its button is disabled.
void TAIPages::PageShown(TSettingsForm &Form, int Page)
{
    (void)Form;
    if (Page == spAIText)
        CheckConnection(Text);
    else if (Page == spTranslate)
        CheckConnection(Trans);
}

// Lists the visible built-in presets first and the user's own after them. The other preset methods
// rely on this order: rows below BuildinPresetsVis are built-in, and the rest index the user list.
// With 3 built-in rows, row 4 is user preset 1.
void TAIPages::FillPresetList()
{
    const QSignalBlocker block(PresetList);
    PresetList->clear();
    const auto &builtIn = BuiltInAITextPresets();
    BuildinPresetsVis = 0;
    for (size_t i = 0; i < builtIn.size(); ++i) {
        if (!BuiltInAITextPresetVisible()[i])
            continue;
        // A built-in preset is named by its instruction in the interface language.
        const QByteArray instruction = builtIn[i].Instruction.toUtf8();
        auto *item = new QListWidgetItem(AppTextOr(builtIn[i].NameTag, instruction.constData()), PresetList);
        // Hidden presets leave no gap in the list, so a row number says nothing about the place in
        // the built-in table. The tag stored here identifies the preset for editing and deleting.
        item->setData(Qt::UserRole, builtIn[i].NameTag);
        ++BuildinPresetsVis;
    }
    for (const AITextPreset &p : AITextSettings().UserAITextPresets)
        new QListWidgetItem(p.Description, PresetList);
    if (PresetList->currentRow() < 0 && PresetList->count() > 0)
        PresetList->setCurrentRow(0);
    // The blocked signal did not report the new selection, so the buttons are updated by hand.
    PresetClick();
}

void TAIPages::PresetClick()
{
    EditPresetBtn->setVisible(PresetList->currentRow() >= 0);
    DelPresetBtn->setEnabled(PresetList->currentRow() >= 0);
}

void TAIPages::AddPresetClick()
{
    TEditOAIPresetDlg dlg(fForm);
    AITextPreset fresh;
    fresh.SetDefaults();
    dlg.SetPreset(fresh);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    // The preset goes to the end of the user list and its item to the end of the rows, which keeps
    // both in step.
    AITextSettings().UserAITextPresets << dlg.Preset();
    new QListWidgetItem(dlg.Preset().Description, PresetList);
    PresetList->setCurrentRow(PresetList->count() - 1);
    PresetClick();
}

void TAIPages::EditPresetClick()
{
    const int row = PresetList->currentRow();
    if (row < 0)
        return;
    QList<AITextPreset> &user = AITextSettings().UserAITextPresets;
    const bool builtIn = row < BuildinPresetsVis;
    AITextPreset preset;
    if (builtIn) {
        const int tag = PresetList->item(row)->data(Qt::UserRole).toInt();
        for (const AITextPreset &p : BuiltInAITextPresets())
            if (p.NameTag == tag)
                preset = p;
        preset.Description = PresetList->item(row)->text();
    } else if (row - BuildinPresetsVis < user.size()) {
        preset = user[row - BuildinPresetsVis];
    } else {
        return;
    }
    TEditOAIPresetDlg dlg(fForm);
    dlg.SetPreset(preset);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    AITextPreset edited = dlg.Preset();
    if (builtIn) {
        // An edited built-in preset becomes the user's own, at the end.
        SetBuiltInPresetVisible(preset.NameTag, false);
        // The count has to drop together with the removed row. With 3 built-in and 2 user presets,
        // editing row 1 leaves 2 built-in rows and puts the edited preset in row 4; 4 - 2 = 2 is
        // its index in the user list.
        --BuildinPresetsVis;
        edited.NameTag = 0;
        user << edited;
        const QSignalBlocker block(PresetList);
        delete PresetList->takeItem(row);
        new QListWidgetItem(edited.Description, PresetList);
        PresetList->setCurrentRow(PresetList->count() - 1);
    } else {
        user[row - BuildinPresetsVis] = edited;
        PresetList->item(row)->setText(edited.Description);
    }
    PresetClick();
}

void TAIPages::DeletePresetClick()
{
    const int row = PresetList->currentRow();
    if (row < 0 || !DelPresetBtn->isEnabled())
        return;
    // A built-in preset is only hidden, so Reset can offer it again. One of the user's own is
    // removed from the list.
    if (row < BuildinPresetsVis) {
        SetBuiltInPresetVisible(PresetList->item(row)->data(Qt::UserRole).toInt(), false);
        --BuildinPresetsVis;
    } else {
        QList<AITextPreset> &user = AITextSettings().UserAITextPresets;
        if (row - BuildinPresetsVis < user.size())
            user.removeAt(row - BuildinPresetsVis);
    }
    {
        const QSignalBlocker block(PresetList);
        delete PresetList->takeItem(row);
        // The selection stays at the same row, which now holds the next preset. After deleting row
        // 4 of 5 rows counted from 0, it moves to row 3; after deleting the only row it becomes
        // -1, which clears it.
        PresetList->setCurrentRow(row < PresetList->count() ? row : row - 1);
    }
    PresetClick();
}

void TAIPages::FillGlossaryCombo()
{
    {
        const QSignalBlocker block(GlosCombo);
        GlosCombo->clear();
        for (const auto &g : TranslationSettings().GlossaryList)
            GlosCombo->addItem(g->Name);
        GlosCombo->setCurrentIndex(GlosCombo->count() > 0 ? 0 : -1);
    }
    // Drops pair edits left from before the reload. Otherwise GlossarySelected would write the old
    // memo text into a glossary that has just been loaded.
    GlosPairsChanged = false;
    LoadedGlossaryName.clear();
    GlossarySelected();
}

// Runs when another glossary is selected, and directly after the combo was changed with its
// signals blocked. It stores the pairs of the glossary being left, then loads those of the new
// one.
void TAIPages::GlossarySelected()
{
    // By now the combo already shows the new glossary while the memo still holds the old pairs, so
    // they are stored under LoadedGlossaryName and not under the current combo text.
    if (GlosPairsChanged && !LoadedGlossaryName.isEmpty())
        StoreGlossaryPairs(LoadedGlossaryName);
    {
        // Clearing the memo would otherwise count as an edit by the user and set GlosPairsChanged.
        const QSignalBlocker block(PairList);
        PairList->clear();
    }
    GlosPairsChanged = false;
    const bool selected = GlosCombo->currentIndex() >= 0;
    DelGlosBtn->setEnabled(selected);
    EditGlosBtn->setEnabled(selected);
    if (!selected)
        return;
    TGlossary *g = FindGlossary(GlosCombo->currentText(), false);
    if (!g)
        return;
    LoadedGlossaryName = g->Name;
    const QSignalBlocker block(PairList);
    QStringList lines;
    for (const std::u16string &pair : g->Dict)
        lines << QString::fromStdU16String(pair);
    PairList->setPlainText(lines.join(u'\n'));
}

void TAIPages::StoreGlossaryPairs(const QString &Name)
{
    if (!GlosPairsChanged)
        return;
    TGlossary *g = FindGlossary(Name, true);
    GlosPairsChanged = false;
    if (!g)
        return;
    // One pair a line, taken as typed (a quote or an equals sign stays text).
    g->Dict.clear();
    for (const QString &line : PairList->toPlainText().split(u'\n'))
        if (!line.isEmpty())
            g->Dict.push_back(line.toStdU16String());
    if (auto engine = GetTranslateEngine(TranslationSettings().DefTranslationEngine))
        engine->UpdateGlosaary(g->Name, g->FromLang, g->ToLang, g->DictionaryText());
}

void TAIPages::DeleteGlossaryClick()
{
    if (GlosCombo->currentIndex() < 0)
        return;
    if (Ask(AppTextOr(4118, "Delete the selected glossary?"), AppTextOr(840, "Note"),
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // With the name and the flag cleared, GlossarySelected below stores nothing, so the memo's
    // text is not written back under the name of the deleted glossary.
    LoadedGlossaryName.clear();
    GlosPairsChanged = false;
    // Has to come before removeItem, since the name is taken from the entry that is about to go.
    DeleteGlossary(GlosCombo->currentText());
    {
        const QSignalBlocker block(GlosCombo);
        GlosCombo->removeItem(GlosCombo->currentIndex());
        if (GlosCombo->currentIndex() < 0 && GlosCombo->count() > 0)
            GlosCombo->setCurrentIndex(0);
    }
    GlossarySelected();
}

namespace
{

// A glossary of that name in any case (also beyond ASCII).
bool GlossaryNamed(const QString &Name)
{
    for (const auto &g : TranslationSettings().GlossaryList)
        if (g->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void TAIPages::AddGlossaryClick()
{
    TNewGlosDlg dlg(fForm);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    const QString name = dlg.DescEdit->text().trimmed();
    // An empty name or one already in use ends the method without adding anything; "LEGAL" counts
    // as a duplicate of "Legal".
    if (name.isEmpty() || GlossaryNamed(name))
        return;
    // Adding moves the selection to the new glossary, so the pairs typed for the old one are
    // stored first.
    if (GlosPairsChanged && !LoadedGlossaryName.isEmpty())
        StoreGlossaryPairs(LoadedGlossaryName);
    GlosPairsChanged = false;
    AddGlossary(name, dlg.SelectedSourceLang(), dlg.SelectedLang());
    {
        const QSignalBlocker block(GlosCombo);
        GlosCombo->addItem(name);
        GlosCombo->setCurrentIndex(GlosCombo->count() - 1);
    }
    // The old glossary's pairs are already stored. GlossarySelected is called by hand because the
    // combo's signal was blocked, and it loads the new entry.
    LoadedGlossaryName.clear();
    GlossarySelected();
}

void TAIPages::EditGlossaryClick()
{
    if (GlosCombo->currentIndex() < 0)
        return;
    TGlossary *g = FindGlossary(GlosCombo->currentText(), false);
    if (!g)
        return;
    TNewGlosDlg dlg(fForm);
    dlg.setWindowTitle(AppTextOr(3814, "Change Glossary"));
    dlg.DescEdit->setText(g->Name);
    dlg.SetSelectedSourceLang(g->FromLang);
    dlg.SetSelectedLang(g->ToLang);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    // Pairs typed before are kept under the glossary's name as it was.
    if (GlosPairsChanged)
        StoreGlossaryPairs(g->Name);
    const QString name = dlg.DescEdit->text().trimmed();
    bool changed = false;
    // An empty name, or one that is taken, keeps the glossary's present name, but a change of
    // languages is still applied below.
    if (!name.isEmpty() && name != g->Name && !GlossaryNamed(name)) {
        g->Name = name;
        changed = true;
    }
    if (dlg.SelectedSourceLang() != g->FromLang || dlg.SelectedLang() != g->ToLang) {
        g->FromLang = dlg.SelectedSourceLang();
        g->ToLang = dlg.SelectedLang();
        changed = true;
    }
    if (!changed)
        return;
    GlosCombo->setItemText(GlosCombo->currentIndex(), g->Name);
    // Later edits are stored under this name; with the old one they would not reach the renamed
    // glossary.
    LoadedGlossaryName = g->Name;
    if (auto engine = GetTranslateEngine(TranslationSettings().DefTranslationEngine))
        engine->UpdateGlosaary(g->Name, g->FromLang, g->ToLang, g->DictionaryText());
}

// The caller owns the group. The constructor creates no controls, so the pages are empty until
// Build is called.
std::unique_ptr<TSettingsPageGroup> MakeAIPageGroup() { return std::make_unique<TAIPages>(); }

} // namespace bvx
