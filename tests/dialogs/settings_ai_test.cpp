// The AI pages of the settings window as the user meets them: the engine
// combos, the API key with its live connection check on a pool thread, the
// presets, the custom instructions and their defaults, the ignored words and
// the glossaries, with a scripted engine registered as the real ones are.
#include "dialogs/settings_ai.h"
#include "dialogs/ai_preset_dialogs.h"
#include "dialogs/settings_window.h"

#include "ai/ai_presets.h"
#include "ai/ai_translation.h"
#include "ai/recording_engine.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTreeWidget>

#include <atomic>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The recording engine with what the pages ask: the minimum key length, the
// answer of the connection check after a set delay, and the model names.
class TScriptedEngine : public test::TRecordingEngine, public IAIModelSelection
{
public:
    // The name is what the engine combos show and what the settings store as the chosen engine, so
    // the tests select an engine by writing "Alpha" or "Beta".
    explicit TScriptedEngine(QString Name) : TRecordingEngine(std::move(Name)) {}
    // With the default of 0 no key is too short, so even a key like "bad" gets checked.
    int KeyLength = 0;
    bool Connects = true;
    int DelayMs = 0;
    bool WantsKey = true;
    // These two are atomic because the check writes them on a pool thread while the test polls
    // them from the window's thread.
    std::atomic<int> ConnectionChecks{0};
    std::atomic<bool> Checking{false};
    // A plain string written on the pool thread, and overwritten by each check. Read it only after
    // waitForDone(), when no check can be writing.
    QString KeySeenByCheck;

    int APIKeyLength() override { return KeyLength; }
    bool NeedsAPIKey() override { return WantsKey; }
    bool IsConfigured() override { return !WantsKey || !APIKey().isEmpty(); }
    // Checking goes up before the delay and the count only after it. A test can therefore wait for
    // Checking, act while the check runs, and take a count of 0 as proof that the first check has
    // not finished.
    bool CheckConnection() override
    {
        Checking = true;
        if (DelayMs)
            QThread::msleep(DelayMs);
        // The key is read after the delay, so the check judges the key the engine holds at that
        // moment, not the one it held when the check began.
        KeySeenByCheck = APIKey();
        ++ConnectionChecks;
        Checking = false;
        // An engine that wants no key succeeds on Connects alone; otherwise exactly one key is
        // accepted.
        return Connects && (!WantsKey || APIKey() == QLatin1String("good-key-123"));
    }
    QString EngineUsageStats(int) override { return QStringLiteral("12 of 500 characters used"); }
    // The IDs and the names are two comma-separated lists in the same order. The connected state
    // label shows the names, joined with a comma and a blank.
    QString SupportedModelIDs() override { return QStringLiteral("m1,m2,m3"); }
    QString SupportedModelNames() override { return QStringLiteral("Model one,Model two,Model three"); }
    QString SupportedSettings(const QString &) override { return QStringLiteral("Model"); }
};

// A settings window with only the AI pages, fed by two scripted engines. It replaces program-wide
// state: the engine list, the text and translation settings and the preset visibility. Two of
// these objects must not live at once, since they would overwrite each other's state. Settings is
// declared before Form because the form's host keeps a pointer to it.
struct AIWindow {
    TSettings Settings;
    TAIPages *Pages = nullptr;
    std::unique_ptr<TSettingsForm> Form;
    std::vector<std::shared_ptr<TAIEngine>> SavedEngines;
    std::shared_ptr<TScriptedEngine> A = std::make_shared<TScriptedEngine>(QStringLiteral("Alpha"));
    std::shared_ptr<TScriptedEngine> B = std::make_shared<TScriptedEngine>(QStringLiteral("Beta"));
    QStringList Questions;
    int Answer = IDYES;

    AIWindow()
    {
        // The copy is taken before the list is replaced, so the destructor can put the former
        // engines back.
        SavedEngines = RegisteredAIEngines();
        RegisteredAIEngines() = {A, B};
        AITextSettings() = {};
        TranslationSettings().GlossaryList.clear();
        TranslationSettings().IgnoreWordList.clear();
        TranslationSettings().DefTranslationEngine.clear();
        // With every built-in preset visible, the tests can take the size of the built-in table as
        // the number of rows they start with.
        BuiltInAITextPresetVisible().fill(true);
        TSettingsHost host;
        host.Settings = &Settings;
        // These three answer yes whichever engine is chosen, so the instructions, the ignored
        // words and the glossaries do not depend on what a scripted engine supports.
        host.TextEngineHasCustomInstructions = [] { return true; };
        host.TranslateEngineHasIgnoredWords = [] { return true; };
        host.TranslateEngineHasGlossaries = [] { return true; };
        std::vector<std::unique_ptr<TSettingsPageGroup>> groups;
        auto g = std::make_unique<TAIPages>();
        // The raw pointer is taken before the group is moved away. The move hands over ownership
        // and leaves the object in place, so Pages stays usable as long as the form lives.
        Pages = g.get();
        // Stands in for the message box: it records the question and answers at once. Answer is
        // read at the time of the question, so a test can switch between IDNO and IDYES from one
        // click to the next.
        Pages->Ask = [this](const QString &Text, const QString &, int) {
            Questions << Text;
            return Answer;
        };
        groups.push_back(std::move(g));
        Form = std::make_unique<TSettingsForm>(std::move(host), std::move(groups));
    }
    ~AIWindow()
    {
        // The order matters: the form goes first, so that no page takes an answer any more, then
        // the pool runs empty, then the queued events are delivered, and only then do the engines
        // leave the list.
        Form.reset();
        // Checks still running end before the engines go.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // Only the engine list returns to its former content; the other shared settings are left
        // cleared, with all built-in presets visible.
        RegisteredAIEngines() = SavedEngines;
        AITextSettings() = {};
        TranslationSettings().GlossaryList.clear();
        BuiltInAITextPresetVisible().fill(true);
    }
    void Load()
    {
        // The flag is up while stored values are put into the controls and down again before the
        // test acts, so that later changes count as the user's.
        Form->OptsLoading = true;
        Form->LoadSettings();
        Form->OptsLoading = false;
    }
    void Shot(const char *Name)
    {
        Form->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' + QLatin1String(Name) +
                          QStringLiteral(".png"));
    }
    void Type(QLineEdit *Edit, const QString &Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        // The field is emptied first, then every character arrives as a key press of its own. A
        // key of 12 characters thus changes the text 12 times, where setText() would change it
        // once; the tests of the length limit depend on this.
        QTest::keyClick(Edit, Qt::Key_Backspace);
        QTest::keyClicks(Edit, Text);
    }
};

} // namespace

TEST(AIPages, TheKeyStartsACheckOnlyWhenLongEnoughAndTheStateShowsItsAnswer)
{
    struct Case {
        const char *what;
        int keyLength;
        bool connects;
        const char *key;
        bool checks;
        bool refreshEnabled;
        bool stateImage;
        QString stateLabel; // empty: hidden
    };
    // "good-key-123" has 12 characters: too short for a minimum of 20, and just enough for a
    // minimum of 12. "wrong-key" has 9 and passes the minimum of 5, so it is checked and refused
    // by the engine's answer, not by its length.
    const Case cases[] = {
        {"a key shorter than the engine needs", 20, true, "good-key-123", false, false, false, {}},
        {"a key long enough that works", 12, true, "good-key-123", true, true, true,
         QStringLiteral("Connected. Models: Model one, Model two, Model three")},
        {"a wrong key", 5, true, "wrong-key", true, true, true, {}},
        {"the service cannot be reached", 5, false, "good-key-123", true, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIWindow w;
        w.A->KeyLength = c.keyLength;
        w.A->Connects = c.connects;
        // The engine is written to the settings before Load(), so the page opens with it already
        // chosen, and typing is the only thing that can start a check of a key.
        w.Settings.SetValue(QStringLiteral("AI"), QStringLiteral("DefAITextEngine"), QStringLiteral("Alpha"));
        w.Load();
        w.Form->show();
        w.Form->SelectPage(spAIText);
        auto &p = w.Pages->Text;
        ASSERT_TRUE(p.KeyEdit->isVisible());
        w.Type(p.KeyEdit, QString::fromLatin1(c.key));
        // A check per keystroke once the key is long enough; the answer to
        // the last one is what the page shows.
        QTRY_VERIFY(p.ChecksEnded == p.ChecksStarted);
        // LastResult is 1 for a working connection and 0 for a failed one. It is left out where
        // the key was too short, since no answer exists then.
        if (c.checks)
            EXPECT_EQ(p.LastResult, c.connects && QString::fromLatin1(c.key) == QLatin1String("good-key-123") ? 1 : 0);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // Only "none" or "some" is compared, because how many of the keystrokes lead to a check of
        // their own depends on timing.
        EXPECT_EQ(w.A->ConnectionChecks > 0, c.checks);
        EXPECT_EQ(p.RefreshBtn->isEnabled(), c.refreshEnabled);
        // The image appears for a good and for a bad answer alike. The label on this page appears
        // for the good one only.
        EXPECT_EQ(p.StateImg->isVisible(), c.stateImage);
        EXPECT_EQ(p.StateLbl->isVisible(), !c.stateLabel.isEmpty());
        if (!c.stateLabel.isEmpty()) {
            EXPECT_EQ(p.StateLbl->text(), c.stateLabel);
            w.Shot("settings_ai_text_connected");
        }
        // The key is never shown in clear.
        EXPECT_EQ(p.KeyEdit->echoMode(), QLineEdit::Password);
    }
}

TEST(AIPages, TheTranslationPageShowsTheUsageOrTheFailureText)
{
    for (const bool good : {true, false}) {
        SCOPED_TRACE(good ? "working key" : "wrong key");
        AIWindow w;
        w.Settings.SetValue(QStringLiteral("Translation"), QStringLiteral("DefTranslationEngine"), QStringLiteral("Beta"));
        w.Load();
        w.Form->show();
        w.Form->SelectPage(spTranslate);
        auto &p = w.Pages->Trans;
        EXPECT_EQ(p.EngineCombo->currentText(), QStringLiteral("Beta"));
        w.Type(p.KeyEdit, good ? QStringLiteral("good-key-123") : QStringLiteral("bad"));
        // The first condition is needed: before any check both counters are 0 and equal, and the
        // wait would end too early.
        QTRY_VERIFY(p.ChecksStarted > 0 && p.ChecksEnded == p.ChecksStarted);
        // A good answer shows the engine's usage text, a bad one a fixed message. Unlike the text
        // page, this page keeps its label visible in both cases.
        EXPECT_EQ(p.StateLbl->text(),
                  good ? QStringLiteral("12 of 500 characters used") : QStringLiteral("No connection: check the API key."));
        EXPECT_TRUE(p.StateLbl->isVisible());
        w.Shot(good ? "settings_ai_translation_connected" : "settings_ai_translation_failed");
        // The check hands the typed key to the engine at once.
        EXPECT_EQ(w.B->APIKey(), good ? QStringLiteral("good-key-123") : QStringLiteral("bad"));
    }
}

TEST(AIPages, ASlowCheckNeverBlocksTheWindowAndALateAnswerIsDropped)
{
    auto w = std::make_unique<AIWindow>();
    // The delay keeps the check running long enough for the test to type and to close the window
    // meanwhile.
    w->A->DelayMs = 400;
    w->Settings.SetValue(QStringLiteral("AI"), QStringLiteral("DefAITextEngine"), QStringLiteral("Alpha"));
    w->Load();
    w->Form->show();
    w->Form->SelectPage(spAIText);
    w->Type(w->Pages->Text.KeyEdit, QStringLiteral("good-key-123"));
    // While the engine works, the window still takes typing.
    QTRY_VERIFY(w->A->Checking.load());
    QTest::keyClicks(w->Pages->Text.KeyEdit, QStringLiteral("x"));
    EXPECT_TRUE(w->Pages->Text.KeyEdit->text().endsWith(u'x'));
    // The window goes while checks still run: their answers change nothing.
    auto engine = w->A;
    // Only the form goes here; the engine and the pool task live on. The form has to go before the
    // wait, as otherwise the answer would reach a living page and the test would show nothing
    // about late answers. The page pointers are not valid after this line.
    w->Form.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // Only a lower bound is certain, since the extra "x" may or may not have led to another check.
    EXPECT_GE(engine->ConnectionChecks.load(), 1);
}

TEST(AIPages, ChoosingAnEngineActsAtOnceAndTheSameOneChangesNothing)
{
    AIWindow w;
    // Alpha needs no key, while Beta wants 100 characters. After the switch to Beta its empty key
    // is too short, which is why the refresh button is expected to be disabled.
    w.A->WantsKey = false;
    w.B->KeyLength = 100;
    w.Settings.SetValue(QStringLiteral("AI"), QStringLiteral("DefAITextEngine"), QStringLiteral("Alpha"));
    w.Load();
    w.Form->show();
    w.Form->SelectPage(spAIText);
    auto &p = w.Pages->Text;
    EXPECT_EQ(p.EngineCombo->count(), 2);
    // An engine without a key has no key row and checks at once.
    EXPECT_FALSE(p.KeyEdit->isVisible());
    // Nothing was typed or clicked, so this answer can only come from the check the page starts by
    // itself.
    QTRY_COMPARE(p.LastResult, 1);

    // A mark on the tree's first node stays until the tree is built again.
    const int mark = Qt::UserRole + 77;
    // The mark is kept in the tree item. Building the tree again makes new items without it, and
    // the missing value then reads as false.
    w.Form->OptionsTree->topLevelItem(0)->setData(0, mark, true);
    p.EngineCombo->setCurrentIndex(0); // the same engine
    EXPECT_TRUE(w.Form->OptionsTree->topLevelItem(0)->data(0, mark).toBool());

    p.EngineCombo->setCurrentIndex(1);
    // Both the settings in memory and the stored value change with the choice, without a call to
    // SaveSettings().
    EXPECT_EQ(AITextSettings().DefAITextEngine, QStringLiteral("Beta"));
    EXPECT_EQ(w.Settings.Str(QStringLiteral("AI"), QStringLiteral("DefAITextEngine")), QStringLiteral("Beta"));
    EXPECT_TRUE(p.KeyEdit->isVisible());
    EXPECT_FALSE(p.RefreshBtn->isEnabled());
    // The tree was built again for the new engine.
    EXPECT_FALSE(w.Form->OptionsTree->topLevelItem(0)->data(0, mark).toBool());
}

TEST(AIPages, KeysInstructionsAndIgnoredWordsRoundTrip)
{
    AIWindow w;
    w.Settings.SetValue(QStringLiteral("AI"), QStringLiteral("DefAITextEngine"), QStringLiteral("Alpha"));
    w.Settings.SetValue(QStringLiteral("Translation"), QStringLiteral("DefTranslationEngine"), QStringLiteral("Beta"));
    w.Settings.SetValue(QStringLiteral("AI"), QStringLiteral("TextInfoInstruction"), QStringLiteral("I write German letters."));
    TranslationSettings().IgnoreWordList = {QStringLiteral("Brevantix"), QStringLiteral("Qt")};
    w.Load();
    EXPECT_EQ(w.Pages->InfoInstMemo->toPlainText(), QStringLiteral("I write German letters."));
    EXPECT_EQ(w.Pages->TransIgnoreMemo->toPlainText(), QStringLiteral("Brevantix\nQt"));

    w.Pages->AnswInstMemo->setPlainText(QStringLiteral("Answer briefly."));
    // One word per line: the empty line is dropped and the blanks around "Linux" are cut, so the
    // stored list reads "Brevantix,Linux".
    w.Pages->TransIgnoreMemo->setPlainText(QStringLiteral("Brevantix\n\n  Linux  \n"));
    w.Pages->Text.KeyEdit->setText(QStringLiteral("text-key"));
    w.Pages->Trans.KeyEdit->setText(QStringLiteral("trans-key"));
    w.Form->SaveSettings();
    // The stored name begins with a blank. Without it the lookup would ask for a different entry.
    EXPECT_EQ(w.Settings.Str(QStringLiteral("AI"), QStringLiteral(" AnswerInstruction")), QStringLiteral("Answer briefly."));
    EXPECT_EQ(AITextSettings().AnswerInstruction, QStringLiteral("Answer briefly."));
    EXPECT_EQ(w.Settings.Str(QStringLiteral("Translation"), QStringLiteral("IgnoreWords")), QStringLiteral("Brevantix,Linux"));
    // Each page gives its key to its own engine: the text page to Alpha, the translation page to
    // Beta.
    EXPECT_EQ(w.A->APIKey(), QStringLiteral("text-key"));
    EXPECT_EQ(w.B->APIKey(), QStringLiteral("trans-key"));

    // Loading again from the same settings and engines shows that what SaveSettings() wrote is
    // what LoadSettings() reads.
    w.Load();
    EXPECT_EQ(w.Pages->AnswInstMemo->toPlainText(), QStringLiteral("Answer briefly."));
    EXPECT_EQ(w.Pages->Text.KeyEdit->text(), QStringLiteral("text-key"));
    EXPECT_EQ(w.Pages->Trans.KeyEdit->text(), QStringLiteral("trans-key"));
}

TEST(AIPages, DeletingPresetsAndTheDefaultsOfTheCustomPage)
{
    AIWindow w;
    AITextPreset mine;
    mine.Description = QStringLiteral("My letter");
    AITextSettings().UserAITextPresets = {mine};
    w.Load();
    auto *list = w.Pages->PresetList;
    const int builtIns = static_cast<int>(BuiltInAITextPresets().size());
    // The list holds the visible built-in presets first and the user's after them, so the single
    // user preset sits at row builtIns.
    ASSERT_EQ(list->count(), builtIns + 1);
    EXPECT_EQ(w.Pages->BuildinPresetsVis, builtIns);
    // Every entry has a name: a built-in one its instruction.
    for (int i = 0; i < list->count(); ++i)
        EXPECT_FALSE(list->item(i)->text().isEmpty()) << i;
    EXPECT_EQ(list->item(builtIns)->text(), QStringLiteral("My letter"));

    // A built-in preset is hidden, a user preset removed.
    list->setCurrentRow(0);
    // Deleting a built-in preset only clears its visibility flag. The row below moves up, so row 0
    // stays selected with another preset.
    w.Pages->DelPresetBtn->click();
    EXPECT_FALSE(BuiltInAITextPresetVisible()[0]);
    EXPECT_EQ(w.Pages->BuildinPresetsVis, builtIns - 1);
    EXPECT_EQ(list->currentRow(), 0);
    // The list now has builtIns rows, and the last one is the user's preset. Once it is gone
    // builtIns - 1 rows are left, and the selection falls back to the new last row, builtIns - 2.
    list->setCurrentRow(list->count() - 1);
    w.Pages->DelPresetBtn->click();
    EXPECT_TRUE(AITextSettings().UserAITextPresets.isEmpty());
    EXPECT_EQ(list->count(), builtIns - 1);
    EXPECT_EQ(list->currentRow(), builtIns - 2);

    // The defaults bring every built-in back and leave the instructions.
    w.Pages->InfoInstMemo->setPlainText(QStringLiteral("about me"));
    w.Pages->AnswInstMemo->setPlainText(QStringLiteral("how to answer"));
    // The reset fills controls just as loading does, so it runs under the same flag.
    w.Form->OptsLoading = true;
    w.Form->ResetPage(spAICustom);
    w.Form->OptsLoading = false;
    // The count is builtIns and not one more: the reset brings hidden built-in presets back, but
    // not the deleted user preset.
    EXPECT_EQ(list->count(), builtIns);
    EXPECT_EQ(w.Pages->BuildinPresetsVis, builtIns);
    EXPECT_TRUE(BuiltInAITextPresetVisible()[0]);
    EXPECT_EQ(w.Pages->InfoInstMemo->toPlainText(), QStringLiteral("about me"));
    EXPECT_EQ(w.Pages->AnswInstMemo->toPlainText(), QStringLiteral("how to answer"));
}

TEST(AIPages, GlossaryPairsAreStoredOnSwitchingAndTheLastDeleteDisablesTheButtons)
{
    AIWindow w;
    w.Settings.SetValue(QStringLiteral("Translation"), QStringLiteral("DefTranslationEngine"), QStringLiteral("Beta"));
    // Each dictionary entry is one "source=target" string, and the pair list shows one entry per
    // line.
    AddGlossary(QStringLiteral("Legal"), QStringLiteral("EN"), QStringLiteral("DE"))
        ->Dict.push_back(u"court=Gericht");
    AddGlossary(QStringLiteral("Tech"), QStringLiteral("EN"), QStringLiteral("DE"));
    w.Load();
    auto *combo = w.Pages->GlosCombo;
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Legal"));
    EXPECT_EQ(w.Pages->PairList->toPlainText(), QStringLiteral("court=Gericht"));

    // Typing into the pairs and choosing another glossary stores them and tells the engine.
    w.Pages->PairList->setFocus();
    // Return at the end of the text starts a new line, so the typed pair becomes the second entry;
    // typed elsewhere, it would alter "court=Gericht".
    w.Pages->PairList->moveCursor(QTextCursor::End);
    QTest::keyClick(w.Pages->PairList, Qt::Key_Return);
    QTest::keyClicks(w.Pages->PairList, QStringLiteral("\"judge\"=Richter"));
    // The switch itself stores the pairs of the glossary being left; nothing else saves them here.
    // The quotes around "judge" are part of the text and must survive in both directions.
    combo->setCurrentIndex(1);
    const TGlossary *legal = FindGlossary(QStringLiteral("Legal"), false);
    ASSERT_NE(legal, nullptr);
    ASSERT_EQ(legal->Dict.size(), 2u);
    EXPECT_EQ(QString::fromStdU16String(legal->Dict[1]), QStringLiteral("\"judge\"=Richter"));
    // The match stops at the bar after the glossary's name, so the test does not depend on the
    // arguments that follow.
    EXPECT_TRUE(w.B->Calls.join(u' ').contains(QStringLiteral("UpdateGlosaary(Legal|")));
    combo->setCurrentIndex(0);
    EXPECT_EQ(w.Pages->PairList->toPlainText(), QStringLiteral("court=Gericht\n\"judge\"=Richter"));

    // No to the question keeps the glossary; Yes deletes it.
    w.Answer = IDNO;
    w.Pages->DelGlosBtn->click();
    EXPECT_EQ(combo->count(), 2);
    w.Answer = IDYES;
    // The first Yes removes the selected glossary and leaves the other one selected, so the second
    // click removes that too. With the refused click before, this makes three questions.
    w.Pages->DelGlosBtn->click();
    w.Pages->DelGlosBtn->click();
    EXPECT_EQ(w.Questions.size(), 3);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(TranslationSettings().GlossaryList.empty());
    EXPECT_TRUE(w.Pages->PairList->toPlainText().isEmpty());
    EXPECT_FALSE(w.Pages->DelGlosBtn->isEnabled());
}

TEST(AIPages, TheProgramsSettingsWindowCarriesThePages)
{
    TSettings settings;
    TSettingsHost host;
    host.Settings = &settings;
    // No page groups are passed, so the form builds its own set. The controls are looked up by
    // object name, which makes these names part of what the test fixes.
    TSettingsForm form(std::move(host));
    for (const char *name : {"TextEngineCombo", "TextAPIKeyEdit", "TransEngineCombo", "TransAPIEdit", "PresetList",
                             "InfoInstMemo", "AnswInstMemo", "TransIgnoreMemo", "GlosCombo", "PairList"}) {
        SCOPED_TRACE(name);
        QWidget *w = form.findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(w, nullptr);
    }
    // findChild() searches the whole window; this check makes sure that each key field also sits
    // on its own page.
    EXPECT_TRUE(form.Page(spAIText)->isAncestorOf(form.findChild<QWidget *>(QStringLiteral("TextAPIKeyEdit"))));
    EXPECT_TRUE(form.Page(spTranslate)->isAncestorOf(form.findChild<QWidget *>(QStringLiteral("TransAPIEdit"))));
}

TEST(AIPages, TheCustomInstructionsGoWithTheNextGeneration)
{
    AIWindow w;
    w.Settings.SetValue(QStringLiteral("AI"), QStringLiteral("DefAITextEngine"), QStringLiteral("Beta"));
    w.Load();
    w.Pages->InfoInstMemo->setFocus();
    QTest::keyClicks(w.Pages->InfoInstMemo, QStringLiteral("I am a lawyer."));
    QTest::keyClicks(w.Pages->AnswInstMemo, QStringLiteral("Answer in German."));
    w.Form->SaveSettings();
    AITextPreset preset;
    preset.Instruction = QStringLiteral("Shorten:");
    QString out;
    ASSERT_TRUE(AIGenerateText(nullptr, QStringLiteral("the text"), preset, out));
    // The first recorded call is skipped. After it the order is fixed: both custom instructions as
    // system input, then the preset's instruction, then the text, then the run.
    EXPECT_EQ(w.B->Calls.mid(1), (QStringList{QStringLiteral("AddSystemInput(I am a lawyer.)"),
                                              QStringLiteral("AddSystemInput(Answer in German.)"),
                                              QStringLiteral("AddInput(Shorten:)"),
                                              QStringLiteral("AddInput(the text)"), QStringLiteral("Exec")}));
    // Alpha is registered as well but not chosen, so nothing may reach it.
    EXPECT_TRUE(w.A->Calls.isEmpty());
}

TEST(AIPages, AConfiguredServiceThatIsNotThereSelectsNothingAndAPickCounts)
{
    AIWindow w;
    w.Settings.SetValue(QStringLiteral("AI"), QStringLiteral("DefAITextEngine"), QStringLiteral("Gone"));
    w.Load();
    w.Form->show();
    w.Form->SelectPage(spAIText);
    auto &p = w.Pages->Text;
    // With no entry selected, picking the first one later is a real change. Had the page fallen
    // back to index 0, that pick would change nothing and "Gone" would stay the stored engine.
    EXPECT_EQ(p.EngineCombo->currentIndex(), -1);
    EXPECT_FALSE(p.KeyEdit->isVisible());
    EXPECT_FALSE(p.VisitBtn->isVisible());
    EXPECT_TRUE(p.StateLbl->isVisible());
    // The label, which otherwise shows a connection's state, names the configured service that was
    // not found.
    EXPECT_TRUE(p.StateLbl->text().contains(QStringLiteral("Gone")));
    EXPECT_EQ(p.ChecksStarted, 0);
    // Choosing the first entry takes it.
    p.EngineCombo->setCurrentIndex(0);
    EXPECT_EQ(AITextSettings().DefAITextEngine, QStringLiteral("Alpha"));
    EXPECT_TRUE(p.KeyEdit->isVisible());
    EXPECT_FALSE(p.StateLbl->isVisible());
}

TEST(AIPresetDialogs, ThePresetEditorNeedsADescriptionAndAnInstruction)
{
    struct Case {
        const char *what, *description, *instruction;
        bool ok;
    };
    const Case cases[] = {
        {"both filled", "Letter", "Write a letter", true},
        {"a description of blanks only", "   ", "Write a letter", false},
        {"no instruction", "Letter", "", false},
        {"an instruction of blanks and line ends", "Letter", " \n ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case, so that the button's state comes from these two texts alone.
        TEditOAIPresetDlg dlg;
        QTest::keyClicks(dlg.DescEdit, QString::fromUtf8(c.description));
        dlg.InstEdit->setPlainText(QString::fromUtf8(c.instruction));
        EXPECT_EQ(dlg.OkBtn->isEnabled(), c.ok);
    }
    // Read back: trimmed texts, the settings as written.
    TEditOAIPresetDlg dlg;
    AITextPreset p;
    p.Description = QStringLiteral("  Letter");
    p.Instruction = QStringLiteral("  Write a letter  ");
    p.Len = 300;
    p.Model = QStringLiteral("m2");
    // Preset() cuts the blanks at both ends of the two texts; the length and the model pass
    // through unchanged.
    dlg.SetPreset(p);
    const AITextPreset back = dlg.Preset();
    EXPECT_EQ(back.Description, QStringLiteral("Letter"));
    EXPECT_EQ(back.Instruction, QStringLiteral("Write a letter"));
    EXPECT_EQ(back.Len, 300);
    EXPECT_EQ(back.Model, QStringLiteral("m2"));
}

TEST(AIPresetDialogs, TheGlossaryDialogListsTheEnginesLanguagesAndSelectsByExactCode)
{
    AIWindow w; // Alpha and Beta list EN,DE as English,German
    // The glossary dialog takes its languages from the default translation engine, so this is set
    // before the first dialog is built. No Load() is needed, as the dialog does not belong to the
    // settings window.
    TranslationSettings().DefTranslationEngine = QStringLiteral("Beta");
    struct Case {
        const char *what, *code;
        const char *selected;
    };
    const Case cases[] = {
        {"nothing written: the first", nullptr, "English"},
        {"a code in another case keeps the selection", "de", "English"},
        {"the exact code", "DE", "German"},
        {"an unknown code", "FR", "English"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TNewGlosDlg dlg;
        // The null code leaves both setters uncalled and shows the starting choice. A code that
        // matches nothing, "de" or "FR", leaves that choice in place and does not clear it.
        if (c.code) {
            dlg.SetSelectedLang(QLatin1String(c.code));
            dlg.SetSelectedSourceLang(QLatin1String(c.code));
        }
        EXPECT_EQ(dlg.ToLangCombo->currentText(), QLatin1String(c.selected));
        EXPECT_EQ(dlg.FromLangCombo->currentText(), QLatin1String(c.selected));
        EXPECT_EQ(dlg.SelectedLang(), QLatin1String(c.selected) == QLatin1String("German") ? "DE" : "EN");
    }
    // Without a translation engine: empty lists and empty codes.
    RegisteredAIEngines().clear();
    // The emptied engine list does not outlast the test, as the destructor of AIWindow puts the
    // saved one back.
    TNewGlosDlg none;
    EXPECT_EQ(none.ToLangCombo->count(), 0);
    EXPECT_TRUE(none.SelectedLang().isEmpty());
    EXPECT_TRUE(none.SelectedSourceLang().isEmpty());
    EXPECT_FALSE(none.OkBtn->isEnabled());
}

TEST(AIPages, PresetsAreAddedAndEditedAndAnEditedBuiltInMovesToTheEnd)
{
    AIWindow w;
    w.Load();
    auto *list = w.Pages->PresetList;
    const int builtIns = static_cast<int>(BuiltInAITextPresets().size());
    // The handler below holds references to fill and cancel, so each step can set new ones without
    // replacing the handler.
    std::function<void(TEditOAIPresetDlg &)> fill;
    bool cancel = false;
    // Takes the place of running the dialog modally: it fills the fields, clicks OK and returns
    // the result. With cancel set it returns Rejected after the fields were changed, so the page
    // must discard the edit.
    w.Pages->RunDialog = [&](QDialog &D) {
        // The cast to a reference throws if the page opens another kind of dialog, so a mix-up
        // cannot pass unnoticed.
        auto &dlg = dynamic_cast<TEditOAIPresetDlg &>(D);
        fill(dlg);
        if (cancel)
            return int(QDialog::Rejected);
        dlg.OkBtn->click();
        return dlg.result();
    };
    // Add.
    fill = [](TEditOAIPresetDlg &d) {
        QTest::keyClicks(d.DescEdit, QStringLiteral("Polite reply"));
        QTest::keyClicks(d.InstEdit, QStringLiteral("Answer politely:"));
    };
    w.Pages->AddPresetBtn->click();
    ASSERT_EQ(AITextSettings().UserAITextPresets.size(), 1);
    EXPECT_EQ(AITextSettings().UserAITextPresets[0].Instruction, QStringLiteral("Answer politely:"));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Polite reply"));
    EXPECT_EQ(list->currentRow(), builtIns);

    // Edit a built-in: hidden, and the edit is the user's own at the end.
    list->setCurrentRow(0);
    // The tag is read before the edit, because the row it belongs to is gone afterwards.
    const int tag = list->item(0)->data(Qt::UserRole).toInt();
    fill = [](TEditOAIPresetDlg &d) {
        d.DescEdit->setText(QStringLiteral("My summary"));
        d.InstEdit->setPlainText(QStringLiteral("Summarise briefly:"));
    };
    w.Pages->EditPresetBtn->click();
    EXPECT_EQ(w.Pages->BuildinPresetsVis, builtIns - 1);
    EXPECT_FALSE(BuiltInAITextPresetVisible()[0]);
    ASSERT_EQ(AITextSettings().UserAITextPresets.size(), 2);
    EXPECT_EQ(AITextSettings().UserAITextPresets[1].Description, QStringLiteral("My summary"));
    // One built-in row is hidden and one user row added, so the total stays at builtIns + 1 and
    // the last row has the index builtIns.
    EXPECT_EQ(list->count(), builtIns + 1);
    EXPECT_EQ(list->currentRow(), builtIns);
    EXPECT_EQ(list->item(builtIns)->text(), QStringLiteral("My summary"));
    // The built-in presets fill the first BuildinPresetsVis rows. None of them may still carry the
    // tag of the edited one.
    for (int i = 0; i < w.Pages->BuildinPresetsVis; ++i)
        EXPECT_NE(list->item(i)->data(Qt::UserRole).toInt(), tag);

    // Edit a user preset: in place; Cancel changes nothing.
    list->setCurrentRow(builtIns - 1);
    // With one built-in hidden, "Polite reply" has moved up to row builtIns - 1. Only its
    // description is changed here, so the instruction must stay as it was.
    fill = [](TEditOAIPresetDlg &d) { d.DescEdit->setText(QStringLiteral("Polite answer")); };
    w.Pages->EditPresetBtn->click();
    EXPECT_EQ(list->item(builtIns - 1)->text(), QStringLiteral("Polite answer"));
    EXPECT_EQ(AITextSettings().UserAITextPresets[0].Description, QStringLiteral("Polite answer"));
    EXPECT_EQ(AITextSettings().UserAITextPresets[0].Instruction, QStringLiteral("Answer politely:"));
    cancel = true;
    fill = [](TEditOAIPresetDlg &d) { d.DescEdit->setText(QStringLiteral("Never")); };
    w.Pages->EditPresetBtn->click();
    EXPECT_EQ(AITextSettings().UserAITextPresets[0].Description, QStringLiteral("Polite answer"));
}

TEST(AIPages, GlossariesAreAddedOnceInAnyCaseAndARenameToATakenNameKeepsTheOldName)
{
    AIWindow w;
    w.Settings.SetValue(QStringLiteral("Translation"), QStringLiteral("DefTranslationEngine"), QStringLiteral("Beta"));
    AddGlossary(QStringLiteral("Legal"), QStringLiteral("EN"), QStringLiteral("DE"));
    w.Load();
    std::function<void(TNewGlosDlg &)> fill;
    w.Pages->RunDialog = [&](QDialog &D) {
        auto &dlg = dynamic_cast<TNewGlosDlg &>(D);
        fill(dlg);
        dlg.OkBtn->click();
        return dlg.result();
    };
    struct Case {
        const char *name;
        bool added;
    };
    // The cases build on each other in one window. "Legal" exists from the start, so both
    // spellings of it are refused; "Medical" is new, and after that "medical" is taken as well.
    const Case cases[] = {{"legal", false}, {"LEGAL", false}, {"Medical", true}, {"medical", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = TranslationSettings().GlossaryList.size();
        // The lambda refers to the loop's variable, which is valid because the click below runs it
        // within the same pass.
        fill = [&](TNewGlosDlg &d) {
            QTest::keyClicks(d.DescEdit, QLatin1String(c.name));
            d.SetSelectedLang(QStringLiteral("DE"));
        };
        w.Pages->AddGlosBtn->click();
        EXPECT_EQ(TranslationSettings().GlossaryList.size(), before + (c.added ? 1 : 0));
        EXPECT_EQ(w.Pages->GlosCombo->count(), int(TranslationSettings().GlossaryList.size()));
    }
    // The pointer is still used after both edits, so they have to change this glossary in place
    // and not replace it by a new one.
    const TGlossary *medical = FindGlossary(QStringLiteral("Medical"), false);
    ASSERT_NE(medical, nullptr);
    // The source language was never set in the dialog: EN is the first entry, with which it
    // starts.
    EXPECT_EQ(medical->FromLang, QStringLiteral("EN"));
    EXPECT_EQ(medical->ToLang, QStringLiteral("DE"));
    EXPECT_EQ(w.Pages->GlosCombo->currentText(), QStringLiteral("Medical"));

    // Renamed to the other's name with new languages: the languages only.
    fill = [](TNewGlosDlg &d) {
        // These checks run inside the open dialog and show that it starts with the glossary's own
        // values before they are changed.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Change Glossary"));
        EXPECT_EQ(d.DescEdit->text(), QStringLiteral("Medical"));
        // "LEGAL" collides with "Legal" in spite of the case. The new name is dropped, while the
        // languages from the same dialog are kept.
        d.DescEdit->setText(QStringLiteral("LEGAL"));
        d.SetSelectedSourceLang(QStringLiteral("DE"));
        d.SetSelectedLang(QStringLiteral("EN"));
    };
    w.Pages->EditGlosBtn->click();
    EXPECT_EQ(w.Pages->GlosCombo->currentText(), QStringLiteral("Medical"));
    EXPECT_EQ(medical->Name, QStringLiteral("Medical"));
    EXPECT_EQ(medical->FromLang, QStringLiteral("DE"));
    EXPECT_EQ(medical->ToLang, QStringLiteral("EN"));
    EXPECT_TRUE(w.B->Calls.join(u' ').contains(QStringLiteral("UpdateGlosaary(Medical|")));
    // A free name is taken.
    fill = [](TNewGlosDlg &d) { d.DescEdit->setText(QStringLiteral("Clinic")); };
    w.Pages->EditGlosBtn->click();
    EXPECT_EQ(w.Pages->GlosCombo->currentText(), QStringLiteral("Clinic"));
    EXPECT_EQ(medical->Name, QStringLiteral("Clinic"));
}

TEST(AIPages, KeysTypedDuringACheckAreCheckedAfterItAndAShortenedKeyShowsNoOldAnswer)
{
    struct Case {
        const char *what;
        QString typedDuring; // appended (or, with backspaces, cut) while the first check runs
        int backspaces;
        int shown; // -1: no answer shown
        QString lastKeyChecked;
    };
    // "good-key-" has exactly the 9 characters required, so its last keystroke starts the first
    // check. Adding "123" leads to a second check, which succeeds. Six backspaces leave "goo",
    // which is too short: no further check runs, the answer of the first is not shown, and the
    // engine has seen nothing but "good-key-".
    const Case cases[] = {
        {"the key completed while the engine works", QStringLiteral("123"), 0, 1, QStringLiteral("good-key-123")},
        {"the key cut below the length", QString(), 6, -1, QStringLiteral("good-key-")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIWindow w;
        w.A->KeyLength = 9;
        w.A->DelayMs = 300;
        w.Settings.SetValue(QStringLiteral("AI"), QStringLiteral("DefAITextEngine"), QStringLiteral("Alpha"));
        w.Load();
        w.Form->show();
        w.Form->SelectPage(spAIText);
        auto &p = w.Pages->Text;
        w.Type(p.KeyEdit, QStringLiteral("good-key-"));
        // The further keys must fall into the running check, so the test waits until the engine
        // reports being inside it; the delay of 300 ms leaves the time to type.
        QTRY_VERIFY(w.A->Checking.load());
        QTest::keyClicks(p.KeyEdit, c.typedDuring);
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(p.KeyEdit, Qt::Key_Backspace);
        // No second check runs beside the first.
        EXPECT_EQ(w.A->ConnectionChecks.load(), 0);
        // This wait also covers the follow-up check for the keys typed meanwhile, whose answer is
        // the one compared below.
        QTRY_VERIFY(!p.Running && p.ChecksEnded == p.ChecksStarted);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(p.LastResult, c.shown);
        // The image belongs to an answer, good or bad. With -1 there is none to show.
        EXPECT_EQ(p.StateImg->isVisible(), c.shown >= 0);
        EXPECT_EQ(w.A->KeySeenByCheck, c.lastKeyChecked);
    }
}
