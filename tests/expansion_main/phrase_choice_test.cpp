// The choice among the phrases a reference names, the message box of the
// msgbox macro and the check for references that no longer resolve, on a
// real phrase tree.
#include "road_fixture.h"

#include "macros/macro_dispatch.h"
#include "macros/phrase_choice.h"
#include "macros/static_expander.h"
#include "ui/dialog_windows.h"

#include <gtest/gtest.h>

namespace bvx::test
{
namespace
{

class Choice : public RoadFixture
{
protected:
    Choice()
    {
        folder = tree.Folder(tree.file, QStringLiteral("Greetings"));
        a = tree.Phrase(folder, QStringLiteral("a"), QStringLiteral("Alpha"));
        b = tree.Phrase(folder, QStringLiteral("b"), QStringLiteral("Beta"));
        single = tree.Phrase(tree.file, QStringLiteral("one"), QStringLiteral("Only {#date}"));
    }
    ~Choice() override
    {
        SetMessageSink({});
        PhraseLookupHooks() = TPhraseLookupHooks();
    }

    TCustomQozData *Select(const QList<TCustomQozData *> &C, int Item, bool WithMenu)
    {
        int wait = 50;
        menuShown.clear();
        TPhraseChoiceMenu menu;
        if (WithMenu)
            menu = [this](const QList<TCustomQozData *> &Entries, bool &Cancelled) {
                menuShown = Entries;
                Cancelled = cancelMenu;
                return cancelMenu || Entries.isEmpty() ? nullptr : Entries.last();
            };
        return SelectPhraseToInsert(wait, C, 0, QString(), QString(), menu, false, Item);
    }

    TQozFolder *folder = nullptr;
    TQozPhrase *a = nullptr, *b = nullptr, *single = nullptr;
    QList<TCustomQozData *> menuShown;
    bool cancelMenu = false;
};

TEST_F(Choice, ByNumberMenuOrSinglePhrase)
{
    const QList<TCustomQozData *> both{a, b}, inFolder{folder}, one{single};
    // One folder, no number: a menu of its children; no menu allowed: none.
    EXPECT_EQ(Select(inFolder, 0, true), b);
    EXPECT_EQ(menuShown, (QList<TCustomQozData *>{a, b}));
    EXPECT_EQ(MacroResult, QStringLiteral("Beta"));
    EXPECT_EQ(Select(inFolder, 0, false), nullptr);
    // By number among candidates and in a folder.
    EXPECT_EQ(Select(both, 2, true), b);
    EXPECT_TRUE(menuShown.isEmpty());
    EXPECT_EQ(MacroResult, QString()); // the caller takes the text itself
    EXPECT_EQ(Select(inFolder, 1, true), a);
    EXPECT_EQ(Select(both, 3, true), nullptr);
    EXPECT_EQ(Select(inFolder, 3, true), nullptr);
    // Random among one phrase: no selection by number applies, so it is
    // taken with its text.
    EXPECT_EQ(Select(one, -2, true), single);
    EXPECT_EQ(MacroResult, single->PlainTextForExecution());
    for (int i = 0; i < 20; ++i) {
        TCustomQozData *r = Select(both, -2, false);
        EXPECT_TRUE(r == a || r == b);
    }
    // Nothing to choose from; an empty folder's menu; a cancelled menu.
    EXPECT_EQ(Select({}, 0, true), nullptr);
    EXPECT_EQ(MacroError, kMacroErrUnknown);
    TQozFolder *empty = tree.Folder(tree.file, QStringLiteral("Empty"));
    MacroError = 0;
    EXPECT_EQ(Select({empty}, 0, true), nullptr);
    EXPECT_EQ(MacroError, kMacroErrEmptyMenu);
    cancelMenu = true;
    EXPECT_EQ(Select(both, 0, true), nullptr);
    EXPECT_EQ(MacroError, kMacroErrCancelled);
}

TEST_F(Choice, MessageBoxButtonsGiveTheirTextOrPhrase)
{
    struct Case {
        const char *params;
        int flags;   // buttons and default the box is shown with
        int pressed; // what the user presses
        QString result;
        int error;
    } cases[] = {
        {"-text x", MB_OK, IDOK, QString(), 0},
        {"-head Q -text Go? -yes Ja -no Nein", MB_YESNO, IDYES, QStringLiteral("Ja"), 0},
        {"-text Go? -yes Ja -no Nein -defaultno", MB_YESNO | MB_DEFBUTTON2, IDNO, QStringLiteral("Nein"), 0},
        {"-text Go? -yesid 1234 -no Nein -cancel", MB_YESNOCANCEL, IDYES, QStringLiteral("-id 1234"), 0},
        // Cancel without a value for it: nothing and cancelled.
        {"-text Go? -yes Ja -cancel", MB_YESNOCANCEL, IDCANCEL, QString(), kMacroErrCancelled},
        {"-text Sure? -okid abc -cancel Stop -defaultcancel", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL,
         QStringLiteral("Stop"), 0},
        // The form nearer the start wins for one button.
        {"-text t -yes Text -yesid id1", MB_YESNO, IDYES, QStringLiteral("Text"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.params);
        int flags = -1;
        QString caption, text;
        SetMessageSink([&](QWidget *, const QString &T, const QString &Cap, int F) {
            flags = F;
            caption = Cap;
            text = T;
            return c.pressed;
        });
        EXPECT_EQ(ConvertRefMacroParams(QStringLiteral("msgbox"), QString::fromUtf8(c.params)), c.result);
        EXPECT_EQ(MacroError, c.error);
        EXPECT_EQ(flags & 0x30F, c.flags);
    }
    EXPECT_EQ(ConvertRefMacroParams(QStringLiteral("insert"), QStringLiteral("-id x")), QStringLiteral("-id x"));
    EXPECT_EQ(ConvertRefMacroParams(QStringLiteral("insert"), QString()), QString());
}

TEST_F(Choice, MessageBoxInAPhrase)
{
    SetMessageSink([](QWidget *, const QString &, const QString &, int) { return int(IDYES); });
    QString r;
    exp.InsertPhrase(tree.file, 1, QStringLiteral("<{#msgbox -text Go? -yes Ja -no Nein}>"), -1, nullptr, {},
                     false, false, {}, {}, false, true, r);
    EXPECT_EQ(r, QStringLiteral("<Ja>"));
    // A button with a phrase inserts that phrase.
    r.clear();
    exp.InsertPhrase(tree.file, 1,
                     QStringLiteral("<{#msgbox -text Go? -yesid %1 -no Nein}>").arg(a->GetUUID()), -1,
                     nullptr, {}, false, false, {}, {}, false, true, r);
    EXPECT_EQ(r, QStringLiteral("<Alpha>"));
}

TEST_F(Choice, InsertOfSeveralPhrasesOnTheRoad)
{
    for (const char *text : {"One", "Two"})
        AddPhrase(QStringLiteral("dup"), QString::fromUtf8(text))->SetAutotext(QStringLiteral("dup"));
    struct Case {
        const char *Text;
        int Item; // what the choice is asked with
        QStringList Results;
    } cases[] = {
        {"<{#insert dup}>", 0, {u"<One>"_qs}},
        {"<{#insert dup -item 2}>", 2, {u"<Two>"_qs}},
        {"<{#insert dup -item 3}>", 3, {u"<>"_qs}},
        {"<{#insert dup -random}>", -2, {u"<One>"_qs, u"<Two>"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        QString r;
        exp.InsertPhrase(tree.file, 1, QString::fromUtf8(c.Text), -1, nullptr, {}, false, false, {}, {}, false,
                         true, r);
        EXPECT_EQ(views.ChoiceItem, c.Item);
        EXPECT_TRUE(c.Results.contains(r)) << r.toStdString();
    }
    // Typed output before a choice is given time to reach the target: the
    // typed characters and the focus delay; pasted output needs none.
    exp.RoadSettings.FocusDelay = 200;
    const struct {
        int Mode;
        int Wait;
    } waits[] = {{1, 2 + 200}, {0, 0}};
    for (const auto &w : waits) {
        SCOPED_TRACE(w.Mode);
        QString r;
        exp.InsertPhrase(tree.file, 1, QStringLiteral("ab{#insert dup}"), w.Mode, nullptr, {}, false, false, {}, {},
                         false, true, r);
        EXPECT_EQ(views.ChoiceWait, w.Wait);
    }
    // The user closes the choice: the rest of the phrase is not given.
    views.CancelChoice = true;
    QString r;
    exp.InsertPhrase(tree.file, 1, QStringLiteral("<{#insert dup}> and more"), -1, nullptr, {}, false, false, {},
                     {}, false, true, r);
    EXPECT_FALSE(r.contains(u"more"_qs)) << r.toStdString();
    EXPECT_TRUE(exp.Road().PasteCanceled);
}

// A phrase referred to by its id, inserted or embedded (as a global variable
// turned into a phrase is referred to), gives its text in place.
TEST_F(Choice, APhraseReferredToByItsIdGivesItsText)
{
    const QString id = AddPhrase(QStringLiteral("city"), QStringLiteral("Rome"))->GetUUID();
    for (const QString &text : {QStringLiteral("in {#insert -id %1}!").arg(id),
                                QStringLiteral("in {#embed -id %1 -variablename city}!").arg(id)}) {
        SCOPED_TRACE(text.toStdString());
        QString r;
        exp.InsertPhrase(tree.file, 1, text, -1, nullptr, {}, false, false, {}, {}, false, true, r);
        EXPECT_EQ(r, QStringLiteral("in Rome!"));
    }
}

TEST_F(Choice, UnresolvedReferences)
{
    const QString id = a->GetUUID();
    PhraseLookupHooks().FindNodeByPath = [&](const QString &Path, bool) -> TCustomQozData * {
        return Path == id ? a : nullptr;
    };
    const QString gone(36, u'0');
    EXPECT_FALSE(HasUnresolvedPhraseRefs(QStringLiteral("{#insert -id %1}").arg(id)));
    EXPECT_TRUE(HasUnresolvedPhraseRefs(QStringLiteral("x {#insert -id %1} y").arg(gone)));
    EXPECT_TRUE(HasUnresolvedPhraseRefs(QStringLiteral("{#msgbox -text a -yesid %1}").arg(gone)));
    // Outside a reference macro an id-like option means nothing; a short id
    // at the end is looked up as it stands.
    EXPECT_FALSE(HasUnresolvedPhraseRefs(QStringLiteral("{#run -id %1}").arg(gone)));
    EXPECT_TRUE(HasUnresolvedPhraseRefs(QStringLiteral("{#insert -id short}")));
    PhraseLookupHooks().FindNodeByPath = nullptr;
    EXPECT_FALSE(HasUnresolvedPhraseRefs(QStringLiteral("{#insert -id %1}").arg(gone)));
}

} // namespace
} // namespace bvx::test
