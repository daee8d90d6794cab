// The learning commands of the real main window (offscreen) over a new
// user's phrase database: the entry menu of a learned suggestion blocks it or
// switches learning off, and clearing the learned dictionary asks first.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/items/learning_wiring.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/window_home.h"

#include "learning/auto_learn_engine.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

const QString kLearn = QStringLiteral("AutoLearn");

class LearningCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        Open();
    }
    void TearDown() override
    {
        SetMessageSink({});
        fWnd.reset();
        Log.SetActive(false);
    }
    // The window of the home as its settings file has it.
    void Make()
    {
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->show();
    }
    // The window of the home, with learning of sentences and words on.
    void Open()
    {
        Make();
        ASSERT_TRUE(fWnd->PhraseFiles());
        TSettings &s = fWnd->Settings();
        s.SetValue(kLearn, QStringLiteral("LastSentences"), true);
        s.SetValue(kLearn, QStringLiteral("LastWords"), true);
        fWnd->Learning().ApplySettings();
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        if (!main.LastSentenceActive())
            main.SetLastSentenceActive(true);
        ASSERT_TRUE(main.LastSentenceFolder());
        test::SettleEvents();
    }
    void Reopen()
    {
        fWnd->SaveSettings();
        fWnd.reset();
        Open();
    }
    // The message boxes answer Answer and are counted.
    void Answer(int Answer)
    {
        SetMessageSink([this, Answer](QWidget *, const QString &Text, const QString &, int) {
            fAsked << Text;
            return Answer;
        });
    }
    TCustomQozFolder *Learned(int Tag) const
    {
        return fWnd->PhraseFiles()->MainFile().LastSentenceFolder()->FindFolderByTag(Tag);
    }
    QStringList Descriptions(int Tag) const
    {
        QStringList d;
        if (TCustomQozFolder *f = Learned(Tag))
            for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                d << c->Description();
        return d;
    }
    TCustomQozData *Find(int Tag, const QString &Description) const
    {
        if (TCustomQozFolder *f = Learned(Tag))
            for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                if (c->Description() == Description)
                    return c;
        return nullptr;
    }
    // A right click on the tray pop-up's entry of Item: the visible entries
    // of the menu that opens, by name.
    QStringList EntryMenu(TCustomQozData *Item)
    {
        TPopupCommands &p = fWnd->PopupCommands();
        p.PopupItemRightClick(p.TrayPopup(), nullptr, 10, 10, 0, Item);
        QStringList shown;
        if (QMenu *m = p.DataPopup())
            for (QAction *a : m->actions())
                if (a->isVisible() && !a->isSeparator())
                    shown << a->objectName();
        return shown;
    }
    void Click(const char *Name)
    {
        QMenu *m = fWnd->PopupCommands().DataPopup();
        ASSERT_TRUE(m);
        QAction *a = m->findChild<QAction *>(QLatin1String(Name));
        ASSERT_TRUE(a && a->isVisible()) << Name;
        m->close();
        a->trigger();
        test::SettleEvents();
    }
    void AddSentences(const QStringList &Sentences)
    {
        for (const QString &s : Sentences)
            fWnd->NewItems().DoAddLastSentence(s);
        ASSERT_EQ(Descriptions(0).size(), Sentences.size()) << Descriptions(0).join(u'|').toStdString();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fAsked;
};

TEST_F(LearningCommands, OnlyALearnedSuggestionOffersBlockAndTurnOff)
{
    AddSentences({QStringLiteral("The quick brown fox jumps.")});
    TQozFile *own = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(own);
    TCustomQozData *phrase = test::AddItem(own, dtPhrase, "An own phrase");
    const struct {
        const char *Name;
        TCustomQozData *Item;
        bool Offered;
    } cases[] = {{"learned sentence", Learned(0)->FirstChild(), true},
                 {"the learned file's folder", Learned(0), false},
                 {"a phrase of the user's file", phrase, false}};
    for (const auto &c : cases) {
        const QStringList shown = EntryMenu(c.Item);
        EXPECT_EQ(shown.contains(QStringLiteral("BlockItem")), c.Offered) << c.Name;
        EXPECT_EQ(shown.contains(QStringLiteral("NoLearnItem")), c.Offered) << c.Name;
        if (QMenu *m = fWnd->PopupCommands().DataPopup()) {
            if (c.Offered)
                m->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                               QStringLiteral("/brevantix_suggestion_entry_menu.png"));
            m->close();
        }
    }
}

TEST_F(LearningCommands, ABlockedSentenceGoesAndStaysIgnoredAfterARestart)
{
    const QString blocked = QStringLiteral("The quick brown fox jumps.");
    AddSentences({blocked, QStringLiteral("Another sentence is kept.")});
    ASSERT_TRUE(EntryMenu(Find(0, blocked)).contains(QStringLiteral("BlockItem")));
    Click("BlockItem");
    EXPECT_EQ(Descriptions(0), QStringList{QStringLiteral("Another sentence is kept.")});
    EXPECT_TRUE(fWnd->Learning().Engine().IsIgnoredText(blocked));
    EXPECT_TRUE(fWnd->Settings().Str(kLearn, QStringLiteral("IgnoreList")).contains(blocked));
    // The next start reads the blocked list from the settings file.
    Reopen();
    EXPECT_TRUE(fWnd->Learning().Engine().IsIgnoredText(blocked));
    EXPECT_FALSE(fWnd->Learning().Engine().IsIgnoredText(QStringLiteral("Another sentence is kept.")));
}

TEST_F(LearningCommands, ABlockedWordLeavesTheDictionaryWithTheSentencesThatHoldIt)
{
    AddSentences({QStringLiteral("The quick brown fox jumps."), QStringLiteral("BROWN bread is good."),
                  QStringLiteral("Brownies are sweet."), QStringLiteral("A sentence without it.")});
    // Short words are learned too.
    fWnd->Settings().SetValue(QStringLiteral("LastText"), QStringLiteral("MinLength"), 3);
    TAutoLearnEngine &e = fWnd->Learning().Engine();
    for (const char *w : {"brown ", "bread ", "brown "})
        e.LearnWord(QLatin1String(w), 1);
    e.LearnBuffer(1);
    ASSERT_TRUE(e.WordWideStrings().contains(QStringLiteral("brown ")));
    fWnd->NewItems().DoAddLastWords(QStringLiteral("brown"));
    TCustomQozData *word = Find(1, QStringLiteral("brown"));
    ASSERT_TRUE(word) << Descriptions(1).join(u'|').toStdString();
    ASSERT_TRUE(EntryMenu(word).contains(QStringLiteral("BlockItem")));
    Click("BlockItem");
    EXPECT_FALSE(Find(1, QStringLiteral("brown")));
    // Whole words in any case: "Brownies" stays.
    QStringList left = Descriptions(0);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("A sentence without it."), QStringLiteral("Brownies are sweet.")}));
    EXPECT_FALSE(e.WordWideStrings().contains(QStringLiteral("brown ")));
    EXPECT_TRUE(e.WordWideStrings().contains(QStringLiteral("bread ")));
    EXPECT_TRUE(e.IsIgnoredText(QStringLiteral("Brown")));
    // Learned again later, the word is refused.
    e.LearnWord(QStringLiteral("brown "), 1);
    EXPECT_FALSE(e.WordWideStrings().contains(QStringLiteral("brown ")));
}

TEST_F(LearningCommands, TurnOffSuggestionsAsksAndSwitchesLearningOff)
{
    AddSentences({QStringLiteral("The quick brown fox jumps.")});
    // A dictionary on the disk: switching learning off empties it and
    // deletes its file, as the question says.
    TMainLearning &l = fWnd->Learning();
    l.LoadDictionary();
    for (const char *w : {"turn ", "learning ", "off. "})
        l.Engine().LearnWord(QLatin1String(w), 1);
    l.Engine().LearnBuffer(1);
    ASSERT_TRUE(l.SaveDictionary());
    ASSERT_TRUE(QFile::exists(l.DictionaryFile()));
    const struct {
        const char *Name;
        int Answer;
        bool On; // learning stays on, and the dictionary and its file stay
    } cases[] = {{"No keeps learning", IDNO, true}, {"Yes switches it off", IDYES, false}};
    for (const auto &c : cases) {
        fAsked.clear();
        Answer(c.Answer);
        ASSERT_TRUE(EntryMenu(Learned(0)->FirstChild()).contains(QStringLiteral("NoLearnItem"))) << c.Name;
        Click("NoLearnItem");
        EXPECT_EQ(fAsked.size(), 1) << c.Name;
        EXPECT_EQ(fWnd->Settings().Bool(kLearn, QStringLiteral("LastSentences")), c.On) << c.Name;
        EXPECT_EQ(fWnd->Settings().Bool(kLearn, QStringLiteral("LastWords")), c.On) << c.Name;
        EXPECT_EQ(l.Active(), c.On) << c.Name;
        EXPECT_EQ(l.Engine().WordWideStrings().contains(QStringLiteral("learning ")), c.On) << c.Name;
        EXPECT_EQ(QFile::exists(l.DictionaryFile()), c.On) << c.Name;
    }
    // The end writes no dictionary back; the next start reads learning off
    // from the settings file and finds no dictionary.
    EXPECT_TRUE(l.SaveDictionary());
    fWnd->SaveSettings();
    fWnd.reset();
    Make();
    EXPECT_FALSE(fWnd->Settings().Bool(kLearn, QStringLiteral("LastSentences")));
    EXPECT_FALSE(fWnd->Learning().Active());
    EXPECT_FALSE(QFile::exists(fWnd->Learning().DictionaryFile()));
    // Switched on again, learning starts from an empty dictionary.
    fWnd->Settings().SetValue(kLearn, QStringLiteral("LastSentences"), true);
    fWnd->Learning().ApplySettings();
    EXPECT_TRUE(fWnd->Learning().Active());
    EXPECT_TRUE(fWnd->Learning().Engine().WordWideStrings().isEmpty());
}

TEST_F(LearningCommands, ClearingTheDictionaryAsksAndDeletesItsFile)
{
    TMainLearning &l = fWnd->Learning();
    l.LoadDictionary();
    // An empty dictionary: nothing to ask.
    fAsked.clear();
    Answer(IDYES);
    EXPECT_FALSE(l.AskClearDict());
    EXPECT_TRUE(fAsked.isEmpty());
    for (const char *w : {"clear ", "this ", "dictionary. "})
        l.Engine().LearnWord(QLatin1String(w), 1);
    l.Engine().LearnBuffer(1);
    ASSERT_TRUE(l.Engine().SaveToFile());
    ASSERT_TRUE(QFile::exists(l.DictionaryFile()));
    const struct {
        const char *Name;
        int Answer;
        bool Cleared;
    } cases[] = {{"No keeps it", IDNO, false}, {"Yes clears it", IDYES, true}};
    for (const auto &c : cases) {
        fAsked.clear();
        Answer(c.Answer);
        EXPECT_EQ(l.AskClearDict(), c.Cleared) << c.Name;
        EXPECT_EQ(fAsked.size(), 1) << c.Name;
        EXPECT_EQ(l.Engine().WordWideStrings().isEmpty(), c.Cleared) << c.Name;
        EXPECT_EQ(QFile::exists(l.DictionaryFile()), !c.Cleared) << c.Name;
    }
    // Nothing comes back at the end, neither from the save nor when the
    // window and its engine go.
    EXPECT_TRUE(l.SaveDictionary());
    EXPECT_FALSE(QFile::exists(l.DictionaryFile()));
    const QString file = l.DictionaryFile();
    fWnd.reset();
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
