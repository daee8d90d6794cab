// The translate-phrases dialog as the user meets it: shown on the screen, the
// translation engine (a scripted one, registered as the real ones are) is
// asked on a pool thread, and the languages, glossaries and models it gives
// fill the combos; the choices are read back as the bulk translation does.
#include "dialogs/translate_dialog.h"

#include "ai/ai_translation.h"
#include "ai/recording_engine.h"
#include "phrasefiles/levels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class TTranslatingEngine : public test::TRecordingEngine, public IAIModelSelection
{
public:
    TTranslatingEngine() : TRecordingEngine(QStringLiteral("Translator")) {}
    QString Ids = QStringLiteral("DE,EN,FR");
    QString Names = QStringLiteral("German,English,French");
    QString Usage = QStringLiteral("100 of 500000 characters used");
    QString ModelIds, ModelNames;
    bool Connects = true;
    int DelayMs = 0;
    std::atomic<bool> AskedOnMainThread{false};
    std::atomic<int> Checks{0};

    QString SupportedLanguageIDs() override { return Ids; }
    QString SupportedLanguageNames() override { return Names; }
    bool SupportsTranslationModelSelection() override { return !ModelIds.isEmpty(); }
    QString EngineUsageStats(int) override
    {
        if (QThread::currentThread() == qApp->thread())
            AskedOnMainThread = true;
        if (DelayMs)
            QThread::msleep(DelayMs);
        return Usage;
    }
    bool CheckConnection() override
    {
        ++Checks;
        return Connects;
    }
    QString SupportedModelIDs() override { return ModelIds; }
    QString SupportedModelNames() override { return ModelNames; }
    QString SupportedSettings(const QString &) override { return QStringLiteral("Model"); }
};

struct TranslateSetUp {
    std::vector<std::shared_ptr<TAIEngine>> Saved = RegisteredAIEngines();
    std::shared_ptr<TTranslatingEngine> Engine = std::make_shared<TTranslatingEngine>();
    TQozLevel German{QStringLiteral("Deutsch"), QStringLiteral("de"), 1, 0, nullptr};
    TQozLevel English{QStringLiteral("English texts"), QStringLiteral("EN"), 2, 0, nullptr};
    TQozLevel Klingon{QStringLiteral("Klingon"), QStringLiteral("tlh"), 3, 0, nullptr};

    TranslateSetUp()
    {
        RegisteredAIEngines() = {Engine};
        TranslationSettings().GlossaryList.clear();
        TranslationSettings().DefTranslationEngine.clear();
    }
    ~TranslateSetUp()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        RegisteredAIEngines() = Saved;
        TranslationSettings().GlossaryList.clear();
    }
    // Shows the dialog and waits for the engine's answer to be filled in.
    static void ShowAndWait(TTranslateDlg &D)
    {
        QSignalSpy ready(&D, &TTranslateDlg::EngineReady);
        D.show();
        ASSERT_TRUE(ready.wait(5000));
    }
};

void Shot(QWidget &W, const char *Name)
{
    W.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' + QLatin1String(Name) +
                  QStringLiteral(".png"));
}

} // namespace

// The levels fix the languages: a level's abbreviation is looked up in the
// engine's codes in any case; a level whose language the engine lacks
// leaves the combo free.
TEST(TranslateDlg, LevelsFixTheirLanguages)
{
    struct Case {
        const char *Name;
        int Source; // index in LevelCombo
        int Target; // 0 German, 1 English, 2 Klingon
        QString Lang, SourceLang;
        bool ToLocked, FromLocked, OkEnabled;
        int LevelID;
    };
    const Case cases[] = {
        {"de target, EN source", 2, 0, "DE", "EN", true, true, true, 2},
        {"no source level: automatic", 0, 0, "DE", "", true, false, true, -1},
        {"same language on both sides", 1, 0, "DE", "DE", true, true, false, 1},
        {"target the engine lacks", 2, 2, "EN", "EN", false, true, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TranslateSetUp s;
        TTranslateDlg d;
        d.FillLevels({&s.German, &s.English, &s.Klingon});
        TQozLevel *targets[] = {&s.German, &s.English, &s.Klingon};
        d.SetTargetLevel(targets[c.Target]);
        d.LevelCombo->setCurrentIndex(c.Source);
        TranslateSetUp::ShowAndWait(d);
        EXPECT_FALSE(s.Engine->AskedOnMainThread.load());
        EXPECT_EQ(d.StatusLbl->text(), s.Engine->Usage);
        EXPECT_TRUE(d.APIOK);
        EXPECT_EQ(d.ToLangCombo->count(), 3);
        EXPECT_EQ(d.FromLangCombo->count(), 4);
        EXPECT_EQ(d.SelectedLang(), c.Lang);
        EXPECT_EQ(d.SelectedSourceLang(), c.SourceLang);
        EXPECT_EQ(d.ToLangCombo->isEnabled(), !c.ToLocked);
        EXPECT_EQ(d.FromLangCombo->isEnabled(), !c.FromLocked);
        EXPECT_EQ(d.OKBtn->isEnabled(), c.OkEnabled);
        EXPECT_EQ(d.SelectedLevelID(), c.LevelID);
        EXPECT_GE(d.width(), 620);
        if (c.Target == 0 && c.Source == 2)
            Shot(d, "translate_dialog");
    }
}

// The OK button needs an answering engine, a part to translate and two
// different languages, whichever of them changed last.
TEST(TranslateDlg, OkNeedsEngineAPartAndTwoLanguages)
{
    TranslateSetUp s;
    TTranslateDlg d;
    TranslateSetUp::ShowAndWait(d);
    // No levels: the combo is off; the target defaults to English.
    EXPECT_FALSE(d.LevelCombo->isEnabled());
    EXPECT_EQ(d.ToLangCombo->currentText(), QStringLiteral("English"));
    EXPECT_TRUE(d.OKBtn->isEnabled());
    EXPECT_FALSE(d.TranslateNonEmpty());
    EXPECT_TRUE(d.SelectedSourceLang().isEmpty());

    d.DescCheck->click();
    EXPECT_TRUE(d.OKBtn->isEnabled());
    d.ContentCheck->click();
    EXPECT_FALSE(d.OKBtn->isEnabled());
    // Changing the language does not bring OK back without a part.
    d.FromLangCombo->setCurrentIndex(1);
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.ContentCheck->click();
    EXPECT_TRUE(d.OKBtn->isEnabled());
    d.ToLangCombo->setCurrentIndex(0); // German to German
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.ToLangCombo->setCurrentIndex(2);
    EXPECT_TRUE(d.OKBtn->isEnabled());
    d.EmptyCheck->click();
    EXPECT_TRUE(d.TranslateNonEmpty());

    const TTranslateChoice c = d.Choice();
    EXPECT_EQ(c.Lang, QStringLiteral("FR"));
    EXPECT_EQ(c.SourceLang, QStringLiteral("DE"));
    EXPECT_FALSE(c.Description);
    EXPECT_TRUE(c.Content);
    EXPECT_TRUE(c.NonEmpty);

    // The target chosen stays across the next show.
    d.hide();
    TranslateSetUp::ShowAndWait(d);
    EXPECT_EQ(d.SelectedLang(), QStringLiteral("FR"));

    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    d.show();
    QTest::mouseClick(d.OptsBtn, Qt::LeftButton);
    EXPECT_EQ(d.result(), TTranslateDlg::SettingsResult);
}

// Without an engine, or with one that does not answer, nothing can be
// translated; the window still opens and shows why.
TEST(TranslateDlg, EngineMissingOrSilent)
{
    {
        TranslateSetUp s;
        TranslationSettings().DefTranslationEngine = QStringLiteral("Nobody");
        TTranslateDlg d;
        TranslateSetUp::ShowAndWait(d);
        EXPECT_EQ(d.StatusLbl->text(), QStringLiteral("No connection: check the API key."));
        EXPECT_TRUE(d.StatusLbl->styleSheet().contains(QStringLiteral("red")));
        EXPECT_EQ(d.ToLangCombo->count(), 0);
        EXPECT_FALSE(d.OKBtn->isEnabled());
        d.DescCheck->click();
        d.DescCheck->click();
        EXPECT_FALSE(d.OKBtn->isEnabled());
        EXPECT_TRUE(d.SelectedLang().isEmpty());
        EXPECT_TRUE(d.SelectedModel().isEmpty());
    }
    {
        TranslateSetUp s;
        s.Engine->Usage.clear();
        s.Engine->Connects = false;
        TTranslateDlg d;
        TranslateSetUp::ShowAndWait(d);
        EXPECT_EQ(s.Engine->Checks.load(), 1);
        EXPECT_FALSE(d.APIOK);
        EXPECT_EQ(d.ToLangCombo->count(), 3);
        EXPECT_FALSE(d.OKBtn->isEnabled());
    }
    {
        // No usage text but a working connection counts as answering.
        TranslateSetUp s;
        s.Engine->Usage.clear();
        TTranslateDlg d;
        TranslateSetUp::ShowAndWait(d);
        EXPECT_TRUE(d.APIOK);
        EXPECT_TRUE(d.OKBtn->isEnabled());
    }
}

// Glossaries: the row is only there when there is one; the first is shown.
TEST(TranslateDlg, GlossaryRow)
{
    TranslateSetUp s;
    {
        TTranslateDlg d;
        TranslateSetUp::ShowAndWait(d);
        EXPECT_TRUE(d.GlosCombo->isHidden());
        EXPECT_TRUE(d.GlosLbl->isHidden());
        EXPECT_TRUE(d.SelectedGlossary().isEmpty());
    }
    AddGlossary(QStringLiteral("Legal"), QStringLiteral("EN"), QStringLiteral("DE"));
    AddGlossary(QStringLiteral("Medical"), QStringLiteral("EN"), QStringLiteral("DE"));
    TTranslateDlg d;
    TranslateSetUp::ShowAndWait(d);
    EXPECT_FALSE(d.GlosCombo->isHidden());
    EXPECT_EQ(d.GlosCombo->count(), 2);
    EXPECT_EQ(d.SelectedGlossary(), QStringLiteral("Legal"));
    d.GlosCombo->setCurrentIndex(1);
    d.accept();
    // Read after the dialog closed, as the caller does.
    EXPECT_EQ(d.SelectedGlossary(), QStringLiteral("Medical"));
}

// Models: one model hides the row; many make the combo a filter in which
// typing narrows the list in any case and Escape gives it back.
TEST(TranslateDlg, ModelListFilters)
{
    TranslateSetUp s;
    s.Engine->ModelIds = QStringLiteral("only");
    s.Engine->ModelNames = QStringLiteral("Only model");
    {
        TTranslateDlg d;
        TranslateSetUp::ShowAndWait(d);
        EXPECT_TRUE(d.ModelCombo->isHidden());
        EXPECT_TRUE(d.SelectedModel().isEmpty());
    }
    QStringList ids, names;
    for (int i = 0; i < 30; ++i) {
        ids << QStringLiteral("id-%1").arg(i);
        names << (i % 3 == 0 ? QStringLiteral("GPT model %1").arg(i) : QStringLiteral("Other %1").arg(i));
    }
    names[4] = QStringLiteral("tiny-gpt");
    s.Engine->ModelIds = ids.join(u',');
    s.Engine->ModelNames = names.join(u',');
    TTranslateDlg d;
    d.SetSelModel(QStringLiteral("ID-6"));
    TranslateSetUp::ShowAndWait(d);
    ASSERT_FALSE(d.ModelCombo->isHidden());
    ASSERT_TRUE(d.ModelCombo->isEditable());
    EXPECT_EQ(d.ModelCombo->count(), 30);
    EXPECT_EQ(d.ModelCombo->currentText(), QStringLiteral("GPT model 6"));
    EXPECT_EQ(d.SelectedModel(), QStringLiteral("id-6"));
    EXPECT_TRUE(d.SelModel.isEmpty());

    QLineEdit *edit = d.ModelCombo->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("gpt"));
    EXPECT_EQ(d.ModelFilter, QStringLiteral("gpt"));
    EXPECT_EQ(edit->text(), QStringLiteral("gpt"));
    EXPECT_EQ(d.ModelCombo->count(), 11);
    for (int i = 0; i < d.ModelCombo->count(); ++i)
        EXPECT_TRUE(d.ModelCombo->itemText(i).contains(QStringLiteral("gpt"), Qt::CaseInsensitive));
    Shot(d, "translate_dialog_models");
    // The third filtered name is "tiny-gpt" (index 4 of the full list).
    d.ModelCombo->hidePopup();
    EXPECT_EQ(d.ModelCombo->itemText(2), QStringLiteral("tiny-gpt"));
    d.ModelCombo->setCurrentIndex(2);
    EXPECT_EQ(d.SelectedModel(), QStringLiteral("id-4"));

    // Typed text equal to a listed name is taken as the choice.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("GPT model 9"));
    d.ModelCombo->hidePopup();
    EXPECT_EQ(d.SelectedModel(), QStringLiteral("id-9"));

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.ModelFilter.isEmpty());
    EXPECT_EQ(d.ModelCombo->count(), 30);
}

// Late answers: a dialog closed and destroyed before its engine answered
// takes no answer; a dialog shown again takes only the answer of the last
// show.
TEST(TranslateDlg, LateAnswersAreDropped)
{
    TranslateSetUp s;
    s.Engine->DelayMs = 300;
    {
        auto d = std::make_unique<TTranslateDlg>();
        d->show();
        d.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    TTranslateDlg d;
    QSignalSpy ready(&d, &TTranslateDlg::EngineReady);
    d.show();
    d.hide();
    d.show();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(d.ToLangCombo->count(), 3);
}
