// "Translate" in the real main window (offscreen) of a new user: the tree
// menu's command opens the translation dialog, the translation engine (the
// real client of a translation service, talking to a local web service that
// answers as the service does) is asked, and after OK the chosen phrase's
// description and text are translated in place; a failed request asks to try
// again, and a phrase whose level already holds text is left alone when so
// chosen.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "mainwindow/window_home.h"

#include "ai/ai_engine.h"
#include "ai/ai_mock_server.h"
#include "ai/ai_translation.h"
#include "ai/deepl_engine.h"
#include "dialogs/translate_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class ItemTranslation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fSaved = RegisteredAIEngines();
        fEngine = std::make_shared<TDeeplAIEngine>();
        fEngine->SetRoots(fServer.Root(), fServer.Root());
        fEngine->SetAPIKey(QStringLiteral("0123456789abcdef:fx"));
        fServer.Answer("/v2/usage", 200, "{\"character_count\":1000,\"character_limit\":500000}");
        fServer.Answer("/v2/languages", 200,
                       "[{\"language\":\"DE\",\"name\":\"German\"},{\"language\":\"EN\",\"name\":\"English\"}]");
        fServer.Answer("/v2/glossaries", 200, "{\"glossaries\":[]}");
        fWnd = fHome.StartWindow();
        // The window registers the program's engines at its start; this one
        // replaces them.
        RegisteredAIEngines() = {fEngine};
        TranslationSettings().DefTranslationEngine.clear();
        TranslationSettings().GlossaryList.clear();
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->resize(1200, 800);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
    }
    void TearDown() override
    {
        fWnd.reset();
        RegisteredAIEngines() = fSaved;
        Log.SetActive(false);
    }
    TQozPhrase *Phrase(const char *Desc, const char *Text)
    {
        auto *p = static_cast<TQozPhrase *>(test::AddItem(fFile, dtPhrase, Desc));
        p->SetData(QString::fromUtf8(Text), {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }
    // The item chosen in the phrase list, as a click there does.
    void Choose(TCustomQozData *Item)
    {
        test::SettleEvents();
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(Item, true, true, false), 0);
        v->PhrasesTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
        ASSERT_EQ(v->SelectedItems(v->ActiveTree()), QList<TCustomQozData *>{Item})
            << "the chosen item is not the selection of the active tree";
    }
    // The tree menu's command; in the dialog German is chosen, the
    // "only if empty" box set to OnlyEmpty, and OK clicked once the engine
    // has answered.
    void Translate(bool OnlyEmpty)
    {
        bool done = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<TTranslateDlg *>(QApplication::activeModalWidget());
            if (!dlg || done)
                return;
            const int german = dlg->ToLangCombo->findText(QStringLiteral("German"));
            if (german < 0)
                return; // the engine's languages are not in yet
            dlg->ToLangCombo->setCurrentIndex(german);
            dlg->EmptyCheck->setChecked(OnlyEmpty);
            if (!dlg->OKBtn->isEnabled())
                return;
            done = true;
            fShot = dlg->grab();
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        });
        watch.start();
        QAction *command = fWnd->NamedAction(QStringLiteral("TranslateItem"));
        ASSERT_TRUE(command);
        ASSERT_TRUE(command->isVisible()) << "Translate is not offered for the chosen phrase";
        command->trigger();
        watch.stop();
        EXPECT_TRUE(done) << "the translation dialog did not become ready";
    }
    int Translations() const
    {
        int n = 0;
        for (const auto &r : fServer.Requests())
            n += r.Path == "/v2/translate";
        return n;
    }

    test::TWindowHome fHome;
    test::TAIMockServer fServer;
    std::shared_ptr<TDeeplAIEngine> fEngine;
    std::vector<std::shared_ptr<TAIEngine>> fSaved;
    std::unique_ptr<TqozMWnd4> fWnd;
    TCustomQozData *fFile = nullptr;
    QPixmap fShot;
};

// The description, then the text with its macro kept out of the
// translation; a phrase whose text is its description is sent once.
TEST_F(ItemTranslation, ThePhrasesDescriptionAndTextAreTranslatedInPlace)
{
    TQozPhrase *p = Phrase("Good morning", "Have a nice day {#date -format dd}");
    Choose(p);
    fServer.Answer("/v2/translate",
                   {{200, "{\"translations\":[{\"text\":\"Guten Morgen\"}]}"},
                    {200, "{\"translations\":[{\"text\":\"<text>Einen schoenen Tag </text><macro>{#date -format "
                          "</macro><text>dd</text><macro>}</macro>\"}]}"}});
    Translate(false);
    EXPECT_EQ(p->Description(), QStringLiteral("Guten Morgen"));
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("Einen schoenen Tag {#date -format dd}"));
    ASSERT_EQ(Translations(), 2);
    const auto requests = fServer.Requests();
    std::vector<std::string> bodies;
    for (const auto &r : requests)
        if (r.Path == "/v2/translate")
            bodies.push_back(r.Body);
    EXPECT_NE(bodies[0].find("text=Good%20morning"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find("target_lang=DE"), std::string::npos) << bodies[0];
    // The text goes as text and macro parts; the macro parts are not translated.
    EXPECT_NE(bodies[1].find("%3Cmacro%3E"), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[1].find("ignore_tags="), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[1].find("macro"), std::string::npos) << bodies[1];
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Translated items: 1")));
    if (!fShot.isNull())
        fShot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/translate.png"));

    // Text equal to the description: one request, the text follows.
    TQozPhrase *same = Phrase("Thank you", "Thank you");
    Choose(same);
    fServer.Answer("/v2/translate", 200, "{\"translations\":[{\"text\":\"Danke\"}]}");
    Translate(false);
    EXPECT_EQ(Translations(), 3);
    EXPECT_EQ(same->Description(), QStringLiteral("Danke"));
    EXPECT_EQ(same->GetPlainText(false), QStringLiteral("Danke"));
}

TEST(TranslationXML, TheDocumentElementsContentIsSplitOut)
{
    struct TCase {
        const char *XML, *Outer, *Inner;
        int Pos;
    } cases[] = {
        {"<document a=\"1\"><p>Hi</p></document>", "<document a=\"1\"></document>", "<p>Hi</p>", 17},
        {"<p>no document</p>", "", "<p>no document</p>", 0},
        {"<document a=\"1\"><p>open", "", "<document a=\"1\"><p>open", 0},
        {"<documentary/>", "", "<documentary/>", 0},
    };
    for (const TCase &c : cases) {
        QString outer, inner;
        EXPECT_EQ(SplitDocumentElement(QString::fromUtf8(c.XML), outer, inner), c.Pos) << c.XML;
        EXPECT_EQ(outer, QString::fromUtf8(c.Outer)) << c.XML;
        EXPECT_EQ(inner, QString::fromUtf8(c.Inner)) << c.XML;
        // Put back at its place, the content makes the whole text again.
        if (c.Pos > 0)
            EXPECT_EQ(outer.left(c.Pos - 1) + inner + outer.mid(c.Pos - 1), QString::fromUtf8(c.XML));
    }
}

TEST_F(ItemTranslation, AFailedRequestAsksToTryAgainAndAFilledLevelIsLeftWhenSoChosen)
{
    TQozPhrase *p = Phrase("Thanks", "Thank you");
    Choose(p);
    // The service fails once: the question names the phrase and the reason;
    // Retry translates it.
    QStringList asked;
    fWnd->ItemCommands().AskTranslateRetry = [&](const QString &Q) {
        asked << Q;
        return true;
    };
    fServer.Answer("/v2/translate", {{456, "{\"message\":\"Quota exceeded\"}"},
                                     {200, "{\"translations\":[{\"text\":\"Danke\"}]}"}});
    Translate(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("Thanks"))) << asked.first().toStdString();
    EXPECT_EQ(p->Description(), QStringLiteral("Danke"));
    // Cancel after a failure: the phrase stays as it was.
    TQozPhrase *q = Phrase("Goodbye", "See you");
    Choose(q);
    fWnd->ItemCommands().AskTranslateRetry = [&](const QString &) { return false; };
    fServer.Answer("/v2/translate", 456, "{\"message\":\"Quota exceeded\"}");
    Translate(false);
    EXPECT_EQ(q->Description(), QStringLiteral("Goodbye"));
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("See you"));
    // "Only if the target level is empty": the phrase's level holds its
    // text, so nothing is sent.
    const int before = Translations();
    fServer.Answer("/v2/translate", 200, "{\"translations\":[{\"text\":\"Tschuess\"}]}");
    Translate(true);
    EXPECT_EQ(Translations(), before);
    EXPECT_EQ(q->Description(), QStringLiteral("Goodbye"));
}

} // namespace
