// The two decisions of every expansion: how many typed characters go before
// the phrase, with the case the user typed, and whether it is typed or pasted.
#include "road_fixture.h"

#include "phrasedata/file_services.h"

#include <gtest/gtest.h>

namespace bvx::test
{
namespace
{

using Decisions = RoadFixture;

// An imported snippet: only its plain text matters here.
class TSnippet : public TTEData
{
public:
    explicit TSnippet(const QString &Text)
        : TTEData(dtTEData, nullptr, nullptr, nullptr, QStringLiteral("snippet")), fText(Text)
    {
    }
    QString AsText() override { return fText; }
    QString SnippetPlainText() const override { return fText; }
    QString SnippetRTF() const override { return {}; }
    bool AutoCase() const override { return false; }
    int SnippetViewMode() const override { return 0; }
    QString ExtraXML() const override { return {}; }

private:
    QString fText;
};

TEST_F(Decisions, RemovalCountAndTheCaseTyped)
{
    struct Case {
        const char *Name;
        QString Typed;
        QString Postfix;
        bool Replace = true;
        bool BlockEnter = false;
        bool AutoCaps = false;
        QString Prefix = {};
        int Count;
        bool FirstCap, AllCaps;
    };
    const QString nul(QChar(0));
    const Case cases[] = {
        {"lower case as stored", "xx mfg ", " ", true, false, false, {}, 4, false, false},
        {"a capital first letter", "xx Mfg ", " ", true, false, false, {}, 4, true, false},
        {"two capitals, auto caps off", "xx MFg ", " ", true, false, false, {}, 4, true, false},
        {"two capitals, auto caps on", "xx MFg ", " ", true, false, true, {}, 4, true, true},
        {"a capital after a lower letter", "xx mFg ", " ", true, false, true, {}, 4, false, false},
        {"completed by a blank, Enter blocked", "xx mfg ", " ", true, true, false, {}, 4, false, false},
        {"completed by a blocked Enter", "xx mfg\r", "\r", true, true, false, {}, 3, false, false},
        {"completed by Enter, not blocked", "xx mfg\r", "\r", true, false, false, {}, 4, false, false},
        {"the prefix goes too", "xx ,mfg ", " ", true, false, false, ",", 5, false, false},
        {"a NUL postfix is none", "xx Mfg", nul, true, false, false, {}, 3, true, false},
        {"the autotext stays", "xx mfg ", " ", false, false, false, {}, 0, false, false},
    };
    TQozPhrase *p = AddPhrase(QStringLiteral("mfg"), QStringLiteral("Best regards"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        exp.RoadSettings.BlockEnter = c.BlockEnter;
        exp.RoadSettings.DoAutoCaps = c.AutoCaps;
        exp.RoadSettings.AutoCapsCount = 2;
        exp.RoadSettings.GlobalPrefix = c.Prefix;
        p->fLastExecAutotext = QStringLiteral("mfg");
        p->fLastExecPostfix = c.Postfix;
        p->fLastExecPos = 0;
        p->SetReplaceAutotext(c.Replace);
        p->SetRemoveExecChar(false);
        bool firstCap = !c.FirstCap, allCaps = !c.AllCaps;
        EXPECT_EQ(exp.GetAutotextRemoval(p, c.Typed, 0, firstCap, allCaps), c.Count);
        EXPECT_EQ(firstCap, c.FirstCap);
        EXPECT_EQ(allCaps, c.AllCaps);
        EXPECT_EQ(exp.ExecutionContext.LastAutotext, QStringLiteral("mfg"));
        EXPECT_EQ(exp.ExecutionContext.LastPostfix, c.Postfix == nul ? QString() : c.Postfix);
    }
}

TEST_F(Decisions, ExecutionContextChoosesTheItem)
{
    TQozFolder *folder = tree.Folder(tree.file, QStringLiteral("Letters"));
    TQozPhrase *inside = AddPhrase(QStringLiteral("mfg"), QStringLiteral("Best regards"), 0, nullptr, folder);
    TQozPhrase *outside = AddPhrase(QStringLiteral("sig"), QStringLiteral("Signed"));
    TQozPhrase *fixed = AddPhrase(QStringLiteral("longer"), QStringLiteral("Fixed"));
    for (TQozPhrase *p : {inside, outside, fixed}) {
        p->fLastExecAutotext = p->Description().left(p->Description().indexOf(u' '));
        p->fLastExecPostfix = QStringLiteral(" ");
        p->fLastExecPos = 0;
        p->SetReplaceAutotext(true);
    }
    // A listed folder answers with its own last autotext.
    folder->fLastExecAutotext = QStringLiteral("letters");
    folder->fLastExecPostfix = QStringLiteral(" ");
    folder->SetReplaceAutotext(true);
    struct Case {
        const char *Name;
        uint8_t Mode;
        QList<TCustomQozData *> List;
        TQozPhrase *Item;
        int Count;
    };
    const Case cases[] = {
        {"plain: the item itself", 0, {}, outside, 4},
        {"restricted: a listed folder", 1, {folder}, inside, 8},
        {"restricted: nothing listed above it", 1, {folder}, outside, 0},
        {"one fixed item", 2, {}, outside, 7},
    };
    exp.ExecutionContext.Fixed = fixed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        exp.ExecutionContext.Mode = c.Mode;
        exp.ExecutionContext.List = c.List;
        bool firstCap = true, allCaps = true;
        EXPECT_EQ(exp.GetAutotextRemoval(c.Item, QStringLiteral("xx Abcdef "), 0, firstCap, allCaps),
                  c.Count);
        EXPECT_FALSE(allCaps);
        if (c.Count == 0)
            EXPECT_FALSE(firstCap);
        // The abbreviation that ran for the same item, unless the tray pop-up chose it.
        const QString ran = c.Count == 0 ? QString()
                            : c.Mode == 1 ? folder->fLastExecAutotext
                            : c.Mode == 2 ? fixed->fLastExecAutotext
                                          : c.Item->fLastExecAutotext;
        exp.Road().LastPopup = 1;
        EXPECT_EQ(exp.GetLastExecAutotext(c.Item), ran);
        exp.Road().LastPopup = 2;
        EXPECT_TRUE(exp.GetLastExecAutotext(c.Item).isEmpty());
        exp.Road().LastPopup = 0;
    }
    exp.ExecutionContext = {};
}

TEST_F(Decisions, TypedOrPastedByPhraseAndApplication)
{
    TQozPhrase *shortPhrase = AddPhrase(QStringLiteral("a"), QStringLiteral("Short text"));
    TSnippet shortSnippet(QStringLiteral("Short snippet"));
    TSnippet longSnippet(QString(40, u'x'));
    struct Case {
        const char *Name;
        TQozData *Phrase;
        QString Methods;
        QString Class;
        bool Keys;
        int Method;
    };
    const Case cases[] = {
        {"a short phrase is typed", shortPhrase, {}, "Editor", true, 0},
        {"a snippet within the limit is typed", &shortSnippet, {}, "Editor", true, 0},
        {"a snippet over the limit is pasted", &longSnippet, {}, "Editor", false, 0},
        {"a GTK window types by its layout", shortPhrase, {}, "gdkWindowToplevel", true, 1},
        {"its entry changes that", shortPhrase, "editor|2", "gdkWindowToplevel", true, 0},
        {"entry 0 pastes", shortPhrase, "editor|0", "Editor", false, 0},
        {"entry 1 pastes", &shortSnippet, "editor|1", "Editor", false, 0},
        {"entry 4 types by mode 2", &longSnippet, "editor|4", "Editor", true, 2},
        {"entry 5 types by the configured mode", shortPhrase, "editor|5", "gdkWindowToplevel", true, 0},
    };
    exp.RoadSettings.UseClbFrom = 20;
    exp.RoadSettings.KeyByKeyPasteMethod = 0;
    exp.Road().ForcedMethod = -1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        exp.SetAppMethods(c.Methods);
        outWindows.Class = c.Class;
        int method = -1;
        EXPECT_EQ(exp.GetCurrentPasteMethod(c.Phrase, method, false, 0), c.Keys);
        if (c.Keys)
            EXPECT_EQ(method, c.Method);
    }
}

} // namespace
} // namespace bvx::test
