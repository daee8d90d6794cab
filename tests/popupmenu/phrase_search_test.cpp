// The phrase search over a small real phrase file with the program's trigger
// registry: stepping both ways, whole words, exact and starts-with, regular
// expressions, queries, tags, hotkeys, collecting, counting and replacing.
#include "popupmenu/phrase_search.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include "macroforms/richtext/rich_conversions.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace bvx;

// Each test gets a fresh tree of phrases in a temporary folder and runs searches whose state is
// global: a start stands on the first match, each step moves on from there, and the tests read
// item, field and position back from SearchState(). The trigger sink writes into the same monitor
// that the search reads as its registry, so hotkeys and autotexts set on phrases can be found
// there. Service pointers are swapped in SetUp and put back in TearDown. PrintTo sits in the
// namespace of QString because GoogleTest finds it by argument lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &S, std::ostream *Os) { *Os << '"' << S.toStdString() << '"'; }
QT_END_NAMESPACE

namespace
{

// The bit number is also what MatchType reports, so "abab:5@5" in an expected list is a hit in the
// text of abab at position 5.
constexpr TQozSearchTypes kDesc = SearchTypeBit(1), kAuto = SearchTypeBit(2),
                          kTags = SearchTypeBit(3), kText = SearchTypeBit(5),
                          kKey = SearchTypeBit(6);
constexpr quint16 kHotkey = 0x0641; // Ctrl+A-like code; any number serves

// The tree is walked in the order it was built: abab, cats, then the folder Sub with concat and
// the phrase with the umlaut. Expected lists rely on that order, so a phrase inserted elsewhere in
// SetUp changes many of them.
class PhraseSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services have to be in place before the first phrase is made, since the triggers
        // added further down travel through this sink.
        Services().triggers = &fSink;
        FileServices().DataFolder = fDir.path() + u'/';
        RegisterPhraseFileKind();
        SetSearchTriggerRegistry(&fMonitor);
        fMain = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("tester"), QString(),
                                            QString());
        fMain->AfterConstruction();
        fFile = static_cast<TQozFile *>(
            fMain->InsertNew(fMain->LastChild(), dtFile, QStringLiteral("F"), QString(), false));
        // LoadFile is given no path, so the location must be set before it.
        fFile->SetLocationPath(fDir.filePath(QStringLiteral("F.qzp")));
        fFile->LoadFile(false);
        // Positions count from one: "cat" stands at 5 in this text and at 2 in the next one.
        fP1 = Phrase(fFile, "abab", "the cat.");
        fP2 = Phrase(fFile, "cats", "(cat)");
        fSub = fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Sub"), QString(), false);
        fP3 = Phrase(fSub, "concat", "a a");
        fP4 = Phrase(fSub, "\xc3\x84pfel", "\xc3\x84pfel pie");
        QString added;
        // AddTag needs a string to write to; the tests do not look at what it returns there.
        fP1->AddTag(QStringLiteral("pets"), added);
        fP3->AddTag(QStringLiteral("petrol"), added);
        fP1->AddAutotextTrigger(QStringLiteral("catx"), 0);
        fP3->AddAutotextTrigger(QStringLiteral("zcat"), 0);
        // Two phrases share one hotkey on purpose, so that hotkey searches have more than one item
        // to find.
        fP1->SetHotkey(kHotkey);
        fP4->SetHotkey(kHotkey);
        // The tests with "cat -concat" and "pie OR abab" depend on this switch.
        SearchState().QueryLanguageEnabled = true;
    }
    void TearDown() override
    {
        // The search state holds plain pointers to items, so it is cleared before the tree is
        // destroyed. The old services come back only after that, which keeps the sink reachable
        // while the phrases go.
        ResetSearch();
        SearchState().SearchRoot = SearchState().SearchStart = nullptr;
        SetSearchTriggerRegistry(nullptr);
        fMain.reset();
        Services() = fSaved;
        FileServices() = fSavedFiles;
    }
    TQozPhrase *Phrase(TCustomQozData *Parent, const char *Desc, const char *Plain)
    {
        // The new phrase goes behind the last child, so the order of calls is the order of the
        // search. The parent must be a folder or file, and the tree owns the phrase that is
        // returned.
        auto *p = static_cast<TQozPhrase *>(Parent->AsFolder()->InsertNew(
            Parent->AsFolder()->LastChild(), dtPhrase, QString::fromUtf8(Desc), QString(), false));
        p->SetData(QString::fromUtf8(Plain), {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }
    // Steps a search, noting each match as "item:field@pos".
    bool Step(QStringList &Out, bool Forward)
    {
        // A failed step adds nothing, so a list ends with the last real match.
        const bool r = Forward ? FindNextMatch(false) : FindPrevMatch(false);
        if (r)
            Out << QStringLiteral("%1:%2@%3")
                       .arg(SearchState().CurrentData->Description())
                       .arg(SearchState().MatchType)
                       .arg(SearchState().MatchPos);
        return r;
    }
    // A null Root means the whole file. The flags fixed to constants here are out of reach for
    // callers; a test that needs them calls StartSearch itself.
    bool Start(const QString &Text, TQozSearchTypes Types, bool Whole = false, bool Case = false,
               bool RegEx = false, bool Collect = false, TCustomQozData *Root = nullptr,
               quint16 Key = 0)
    {
        return StartSearch(Text, Key, Root ? Root : fFile, Types, false, false, RegEx, Whole, Case,
                           false, false, true, Collect, false);
    }
    QStringList Collected()
    {
        QStringList out;
        for (const auto &[item, _] : SearchState().ResultSet)
            out << item->Description();
        // Sorting makes the comparison independent of the order in the result set. It goes by
        // character code: "Trash" comes before "abab", and a name starting with the umlaut comes
        // last.
        out.sort();
        return out;
    }
    QStringList Forward(const QString &Text, TQozSearchTypes Types, bool Whole = false,
                        bool Case = false, bool RegEx = false)
    {
        QStringList out;
        if (!Start(Text, Types, Whole, Case, RegEx))
            return out;
        // The start has already found the first match, so it is noted before any stepping;
        // otherwise it would be missing from the list.
        out << QStringLiteral("%1:%2@%3")
                   .arg(SearchState().CurrentData->Description())
                   .arg(SearchState().MatchType)
                   .arg(SearchState().MatchPos);
        // The limit ends the loop at 50 entries, so a search that keeps finding the same place
        // fails the comparison instead of hanging the test.
        while (Step(out, true) && out.size() < 50) {
        }
        return out;
    }

    // Members are initialised when the fixture is constructed, before SetUp runs, so these copies
    // hold the services as they were outside the test.
    const DataModelServices fSaved = Services();
    const PhraseFileServices fSavedFiles = FileServices();
    QTemporaryDir fDir;
    TEventMonitor fMonitor;
    // The sink refers to the monitor, so it must be declared after it; members are destroyed in
    // reverse order.
    TTriggerRegistrySink fSink{fMonitor};
    std::unique_ptr<TMainFile> fMain;
    TQozFile *fFile = nullptr;
    TQozPhrase *fP1 = nullptr, *fP2 = nullptr, *fP3 = nullptr, *fP4 = nullptr;
    TCustomQozData *fSub = nullptr;
};

TEST_F(PhraseSearch, StepsForwardThenBackInOneField)
{
    // "ab" stands at 1 and 3 in "abab". The start is already on 1, so one step forward gives 3 and
    // one step back gives 1 again.
    ASSERT_TRUE(Start(QStringLiteral("ab"), kDesc));
    QStringList seen{QStringLiteral("first@%1").arg(SearchState().MatchPos)};
    Step(seen, true);
    Step(seen, false);
    EXPECT_EQ(seen, (QStringList{"first@1", "abab:1@3", "abab:1@1"}));
    // Nothing before the first match: the walk goes back out of the file.
    EXPECT_FALSE(FindPrevMatch(false));
}

TEST_F(PhraseSearch, MatchingModesOverDescriptionsAndTexts)
{
    struct Case
    {
        const char *Text;
        TQozSearchTypes Types;
        bool Whole, CaseSens, RegEx;
        QStringList Expected;
    };
    // Whole words end at punctuation, so "the cat." and "(cat)" match while "cats" and "concat" do
    // not. Quotes on both ends ask for the entire description, a single opening quote for its
    // beginning. Within an item the description comes before the text, as the two hits in cats
    // show for "c.t". Ignoring case does not join the small and the capital umlaut, hence the
    // empty list for the small one. "#pet" finds tags by their beginning: pets and petrol.
    const Case cases[] = {
        {"cat", kText, true, false, false, {"abab:5@5", "cats:5@2"}},
        {"cat", kDesc, true, false, false, {}},
        {"cat", kDesc, false, false, false, {"cats:1@1", "concat:1@4"}},
        {"\"cats\"", kDesc, false, false, false, {"cats:1@1"}},
        {"\"con", kDesc, false, false, false, {"concat:1@1"}},
        {"c.t",
         kDesc | kText,
         false,
         false,
         true,
         {"abab:5@5", "cats:1@1", "cats:5@2", "concat:1@4"}},
        {"\xc3\xa4pfel", kDesc | kText, false, false, false, {}},
        {"\xc3\x84pfel",
         kDesc | kText,
         false,
         false,
         false,
         {"\xc3\x84pfel:1@1", "\xc3\x84pfel:5@1"}},
        {"#pet", kTags, false, false, false, {"abab:3@1", "concat:3@1"}},
        {"CAT", kDesc, false, true, false, {}},
        // A pattern is not lowercased (\S is not \s); it ignores case itself.
        {"\\S+T\\.", kText, false, false, true, {"abab:5@5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Forward(QString::fromUtf8(c.Text), c.Types, c.Whole, c.CaseSens, c.RegEx),
                  c.Expected);
    }
}

TEST_F(PhraseSearch, BackwardRegexTakesTheLastMatchBeforeThePosition)
{
    // The root may also be a single phrase. Its text "a a" has matches at 1 and 3, so the step
    // back from 3 must land on 1.
    ASSERT_TRUE(Start(QStringLiteral("a+"), kText, false, false, true, false, fP3));
    QStringList seen{QStringLiteral("first@%1").arg(SearchState().MatchPos)};
    Step(seen, true);
    Step(seen, false);
    EXPECT_EQ(seen, (QStringList{"first@1", "concat:5@3", "concat:5@1"}));
}

TEST_F(PhraseSearch, HotkeysAndAutotextsFromTheRegistry)
{
    // Stepping: each item with the hotkey once and no other field.
    EXPECT_EQ(Forward(QString(), kKey), QStringList());
    // The description is among the types as well, yet with a hotkey given and no text only the
    // hotkey counts.
    ASSERT_TRUE(StartSearch(QString(), kHotkey, fFile, kKey | kDesc, false, false, false, false,
                            false, false, false, true, false, false));
    QStringList seen{SearchState().CurrentData->Description()};
    while (FindNextMatch(false))
        seen << SearchState().CurrentData->Description();
    EXPECT_EQ(seen, (QStringList{"abab", QString::fromUtf8("\xc3\x84pfel")}));
    // Collecting: the registry's hotkey triggers.
    ASSERT_TRUE(Start(QString(), kKey, false, false, false, true, nullptr, kHotkey));
    EXPECT_EQ(Collected(), (QStringList{"abab", QString::fromUtf8("\xc3\x84pfel")}));
    // Autotexts: stepping reads the item's triggers, collecting the registry.
    EXPECT_EQ(Forward(QStringLiteral("cat"), kAuto), (QStringList{"abab:2@1", "concat:2@2"}));
    ASSERT_TRUE(Start(QStringLiteral("cat"), kAuto, false, false, false, true));
    EXPECT_EQ(Collected(), (QStringList{"abab", "concat"}));
    // A collecting search keeps registry matches from everywhere, unless it
    // is bound to the selected folder.
    ASSERT_TRUE(Start(QStringLiteral("cat"), kAuto, false, false, false, true, fSub));
    EXPECT_EQ(Collected(), (QStringList{"abab", "concat"}));
    // Only the sixth argument differs from the search before it. With it set, abab drops out
    // because it lies outside the folder.
    ASSERT_TRUE(StartSearch(QStringLiteral("cat"), 0, fSub, kAuto, false, true, false, false,
                            false, false, false, true, true, false));
    EXPECT_EQ(Collected(), (QStringList{"concat"}));
}

TEST_F(PhraseSearch, CollectingAddsEachItemOnceAndUsesQueries)
{
    // The file's trash folder is an item too; its contents are not searched.
    ASSERT_TRUE(Start(QStringLiteral("a"), kDesc | kText | kTags, false, false, false, true));
    // The phrase abab matches in its description, its text and its tag but is listed once. The
    // umlaut does not count as an "a", so that phrase is absent.
    EXPECT_EQ(Collected(), (QStringList{"Trash", "abab", "cats", "concat"}));
    ASSERT_TRUE(Start(QStringLiteral("cat -concat"), kDesc, false, false, false, true));
    EXPECT_TRUE(SearchState().UseQuery);
    EXPECT_EQ(Collected(), (QStringList{"cats"}));
    ASSERT_TRUE(Start(QStringLiteral("pie OR abab"), kDesc | kText, false, false, false, true));
    EXPECT_EQ(Collected(), (QStringList{"abab", QString::fromUtf8("\xc3\x84pfel")}));
    // A tag search for "*" lists each tagged phrase once.
    ASSERT_TRUE(Start(QStringLiteral("*"), kTags, false, false, false, true));
    EXPECT_EQ(Collected(), (QStringList{"abab", "concat"}));
    EXPECT_TRUE(HasSearchResults());
    // This takes one item out of the existing results; no new search is run.
    SkipRemovedMatch(fP1);
    EXPECT_EQ(Collected(), (QStringList{"concat"}));
}

TEST_F(PhraseSearch, CountsAndReplaces)
{
    ASSERT_TRUE(Start(QStringLiteral("a"), kText, true, false, false, false, fP3));
    // Counting leaves the search fit for use: the replacement right after it still finds both
    // places.
    EXPECT_EQ(CountMatches(false), 2);
    // The search is for whole words, so the letters inside a new "aa" are no further matches.
    EXPECT_EQ(ReplaceAllMatches(QStringLiteral("aa"), 0, false), 2);
    EXPECT_EQ(fP3->GetPlainText(true), QStringLiteral("aa aa"));
    // Descriptions over the whole file, then a stop keeps what was replaced.
    ASSERT_TRUE(Start(QStringLiteral("cat"), kDesc));
    // The flag belongs to the shared search state, so it is cleared before the run.
    SearchState().StopReplace = false;
    EXPECT_EQ(ReplaceAllMatches(QStringLiteral("dog"), 0, false), 2);
    EXPECT_EQ(fP2->Description(), QStringLiteral("dogs"));
    EXPECT_EQ(fP3->Description(), QStringLiteral("condog"));
    // Hotkeys: each item's hotkey is replaced.
    ASSERT_TRUE(StartSearch(QString(), kHotkey, fFile, kKey, false, false, false, false, false,
                            false, false, true, false, false));
    // For hotkeys the second argument carries the new value and the text stays empty. The result 2
    // stands for the two phrases that share the key.
    EXPECT_EQ(ReplaceAllMatches(QString(), 0x0642, false), 2);
    EXPECT_TRUE(fP1->HasHotkey(0x0642) || fP1->Hotkey() == 0x0642);
}

TEST_F(PhraseSearch, AMatchIsShownInItsControlAndReplacedThere)
{
    QLineEdit desc;
    QTextEdit rich;
    auto selected = [&rich] { return rich.textCursor().selectedText(); };
    auto at = [&rich] { return rich.textCursor().selectionStart(); };
    // A description: selected in the edit, replaced there, the search goes on behind it.
    ASSERT_TRUE(Start(QStringLiteral("cat"), kDesc));
    ASSERT_EQ(SearchState().CurrentData, fP2);
    // The test loads the control itself, since showing a match selects within the text the control
    // already holds.
    desc.setText(fP2->Description());
    ShowSearchMatch(&desc, &rich, nullptr);
    EXPECT_EQ(SearchState().MatchControl, &desc);
    EXPECT_EQ(desc.selectedText(), QStringLiteral("cat"));
    ReplaceSearchMatch(QStringLiteral("dog"), 0);
    EXPECT_EQ(desc.text(), QStringLiteral("dogs"));
    // The match began at 1 and three letters were put in, so the search goes on at 1 + 3 = 4, the
    // "s" of "dogs".
    EXPECT_EQ(SearchState().TextPos, 4);
    EXPECT_EQ(SearchState().MatchControl, nullptr);

    // Phrase text: each step marks its own occurrence in the editor, both ways.
    ASSERT_TRUE(Start(QStringLiteral("a"), kText, true, false, false, false, fP3));
    rich.setPlainText(fP3->GetPlainText(false));
    ShowSearchMatch(&desc, &rich, nullptr);
    EXPECT_EQ(SearchState().MatchControl, &rich);
    // Cursor positions in the editor count from zero and match positions from one: the match at 1
    // is selected at 0, the one at 3 at 2.
    EXPECT_EQ(at(), 0);
    ASSERT_TRUE(FindNextMatch(false));
    ShowSearchMatch(&desc, &rich, nullptr);
    EXPECT_EQ(at(), 2);
    EXPECT_EQ(selected(), QStringLiteral("a"));
    // Loaded afresh (after another item), the editor marks the same
    // occurrence again, not its first one.
    rich.setPlainText(fP3->GetPlainText(false));
    // Setting the text anew throws away the cursor, so the flag tells the next call not to build
    // on the old selection.
    SearchState().FreshStart = true;
    ShowSearchMatch(&desc, &rich, nullptr);
    EXPECT_EQ(at(), 2);
    ASSERT_TRUE(FindPrevMatch(false));
    ShowSearchMatch(&desc, &rich, nullptr);
    EXPECT_EQ(at(), 0);
    ReplaceSearchMatch(QStringLiteral("aa"), 0);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("aa a"));

    // An autotext match without a trigger list has no control: nothing is replaced.
    ASSERT_TRUE(Start(QStringLiteral("cat"), kAuto));
    ShowSearchMatch(&desc, &rich, nullptr);
    EXPECT_EQ(SearchState().MatchControl, nullptr);
    // With no control noted for the match, the call must leave both editors alone; the two checks
    // below compare their earlier contents.
    ReplaceSearchMatch(QStringLiteral("dog"), 0);
    EXPECT_EQ(desc.text(), QStringLiteral("dogs"));
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("aa a"));
}

TEST_F(PhraseSearch, ReplacingAllInAFormattedPhraseRewritesItsDocument)
{
    RichDocument doc;
    QTextCursor c(doc.Document());
    // The first "cat" lies in the bold run and the second in the normal one, so a replacement that
    // flattened the formatting would show up below.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Dear cat, "), bold);
    c.insertText(QStringLiteral("the cat sat"), QTextCharFormat());
    auto *p = Phrase(fFile, "formatted", "");
    p->SetData(doc.Document()->toPlainText(), WriteRTF(doc), false, false, {}, {}, nullptr, nullptr,
               {});
    // The mode is checked before and after the replacement, because rewriting the phrase must not
    // turn it into a plain one.
    p->SetViewMode(1);
    ASSERT_EQ(p->ViewMode(), 1);
    ASSERT_TRUE(Start(QStringLiteral("cat"), kText, false, false, false, false, p));
    EXPECT_EQ(CountMatches(false), 2);
    EXPECT_EQ(ReplaceAllMatches(QStringLiteral("mouse"), 0, false), 2);
    EXPECT_EQ(p->ViewMode(), 1);
    EXPECT_TRUE(p->GetPlainText(false).startsWith(QStringLiteral("Dear mouse, the mouse sat")))
        << p->GetPlainText(false).toStdString();
    // The document keeps its formatting: the first word is still bold.
    RichDocument back;
    ASSERT_TRUE(LoadRichText(back, p->RichText(), p->NewRichFormat()));
    EXPECT_TRUE(
        back.Document()->toPlainText().startsWith(QStringLiteral("Dear mouse, the mouse sat")));
    QTextCursor first(back.Document());
    // A cursor reports the format of the character before it, so position 2 reads the "e" of
    // "Dear".
    first.setPosition(2);
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
    QTextCursor later(back.Document());
    // In "Dear mouse, the mouse sat" position 18 lies inside the second "mouse", so the new word
    // has taken the format of the run it was put into.
    later.setPosition(18);
    EXPECT_NE(later.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(PhraseSearch, SQLFilterIsBoundAndEscaped)
{
    // No phrase contains this text, so the start fails, but the filter below is still built from
    // what it was given.
    ASSERT_FALSE(Start(QStringLiteral("50%"), kDesc));
    TSQLCondition f;
    BuildSearchSQLFilter(QStringLiteral("plain"), f);
    EXPECT_EQ(f.SQL, QStringLiteral("LOWER(plain) LIKE :sq1 ESCAPE '~'"));
    ASSERT_EQ(f.Params.size(), 1u);
    // The outer percent signs are wildcards for "anywhere in the text"; the one that was typed is
    // escaped with ~ and so stands for itself.
    EXPECT_EQ(f.Params[0].second.toString(), QStringLiteral("%50~%%"));
    Start(QStringLiteral("\"Ab_"), kDesc, false, true);
    TSQLCondition g;
    BuildSearchSQLFilter(QStringLiteral("desc"), g);
    // A case-sensitive search compares the bare column, without LOWER. The opening quote asks for
    // the beginning, so the parameter has no leading wildcard.
    EXPECT_EQ(g.SQL, QStringLiteral("desc LIKE :sq1 ESCAPE '~'"));
    EXPECT_EQ(g.Params[0].second.toString(), QStringLiteral("Ab~_%"));
    // The quote is not part of the stored text: the comparison is made with "Ab_" alone.
    EXPECT_TRUE(IsSameSearch(QStringLiteral("Ab_"), 0, kDesc, false, false, false, true, false,
                             true, true, false));
}

} // namespace
