// "From template" in the real main window (offscreen) over a new user's
// phrase database: which template phrases its menu offers and where, and the
// phrase a chosen template makes.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Each test gets a real main window over a fresh home, with an ordinary folder "Letters" holding
// the phrase "Greeting". A test adds template folders and phrases through the helpers, makes one
// item current with Focus, and then reads the visibility or the menu of the command's action.
// Focus has to come before those reads, because the command depends on the current item. The item
// pointers are borrowed from the window's phrase file and are dead once TearDown has reset the
// window.
class TemplatesMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        // Questions are answered with no and messages dropped, so no dialog can stop an unattended
        // run.
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fHome.TwoTrees(*fWnd);
        fWnd->resize(1200, 760);
        fWnd->show();
        // A failed assertion here skips the test body but still runs TearDown, which copes with a
        // window that was never made.
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        fLetters = test::AddItem(fFile, dtFolder, "Letters");
        fGreeting = Phrase(fLetters, "Greeting", QStringLiteral("Hello"));
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    TQozPhrase *Phrase(TCustomQozData *Folder, const char *Name, const QString &Text)
    {
        auto *p = static_cast<TQozPhrase *>(test::AddItem(Folder, dtPhrase, Name));
        p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        return p;
    }
    TCustomQozData *TemplateFolder(const char *Name)
    {
        TCustomQozData *f = test::AddItem(fFile, dtFolder, Name);
        f->AsFolder()->SetTemplate(true);
        f->SaveAllSQL(true);
        return f;
    }
    void Focus(TCustomQozData *Item)
    {
        test::SettleEvents();
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        const int tree = v->SelectDataNode(Item, true, true, Item->IsFolder());
        // A failure returns from this helper only; the calling test goes on with whatever item was
        // current before.
        ASSERT_GE(tree, 0);
        (tree == TPhraseViews::ttDirTree ? v->DirTree() : v->PhrasesTree())->setFocus();
        // Qt holds setFocus back while a window is inactive, as an offscreen one may be, so the
        // tree is also recorded directly.
        v->LastFocusTree = TPhraseViews::TTree(tree);
        test::SettleEvents();
    }
    QAction *Command() { return fWnd->NamedAction(QStringLiteral("FromTemplateItem")); }
    // The menu's entries as it opens.
    QStringList Offered()
    {
        QMenu *m = Command()->menu();
        if (!m)
            return {};
        // QMenu emits this only when it really opens. Emitting it by hand lets the entries be
        // brought up to date before they are read.
        emit m->aboutToShow();
        QStringList names;
        for (QAction *a : m->actions())
            names << a->text();
        return names;
    }

    // Declared before the window, so the home outlives it when the members are destroyed.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TCustomQozData *fLetters = nullptr;
    TQozPhrase *fGreeting = nullptr;
};

} // namespace

TEST_F(TemplatesMenu, OffersTheTemplatePhrasesOutsideTheTemplateFolders)
{
    Focus(fGreeting);
    EXPECT_FALSE(Command()->isVisible()) << "no template folder: nothing to offer";

    TCustomQozData *templates = TemplateFolder("Templates");
    Phrase(templates, "Letter", QStringLiteral("Dear Sir,"));
    Phrase(templates, "Memo", QStringLiteral("To all:"));

    const struct {
        const char *Name;
        TCustomQozData *Current;
        bool Shown;
    } cases[] = {
        {"a phrase of an ordinary folder", fGreeting, true},
        {"an ordinary folder", fLetters, true},
        {"the template folder", templates, false},
        {"a template phrase", templates->AsFolder()->FirstChild(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Focus(c.Current);
        // Updated explicitly, so the visibility read next belongs to this case's item and not to
        // the previous one.
        fWnd->ActionStates().UpdateMenuStatesFocused();
        EXPECT_EQ(Command()->isVisible(), c.Shown);
    }
    // The last case left a template phrase current: the command is hidden there, yet its menu
    // still lists both templates.
    EXPECT_EQ(Offered(), (QStringList{"Letter", "Memo"})) << "the phrases right inside, in order";
}

TEST_F(TemplatesMenu, AChosenTemplateMakesAPhraseAfterTheCurrentItemWithoutItsPlaceholders)
{
    TCustomQozData *templates = TemplateFolder("Templates");
    TQozPhrase *letter = Phrase(templates, "Letter", QStringLiteral("Dear Sir,{#content} Yours"));
    Focus(fGreeting);
    // Offered also fills the menu; the next line takes its first action, which must exist.
    ASSERT_EQ(Offered(), QStringList{"Letter"});
    Command()->menu()->actions().first()->trigger();
    test::SettleEvents();

    // "Greeting" was the last item in "Letters", so anything following it now was made by the
    // click.
    TCustomQozData *made = fGreeting->NextData();
    ASSERT_NE(made, nullptr) << "the new phrase comes right after the current one";
    ASSERT_NE(made, letter);
    auto *p = dynamic_cast<TQozPhrase *>(made);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), made) << "and is selected";
    // The stored text is compared only up to where the placeholder stood; the editor check below
    // covers the whole text.
    EXPECT_TRUE(p->GetPlainTextEx(false, false).startsWith(QLatin1String("Dear Sir,")));
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->RichMemo->toPlainText(), QStringLiteral("Dear Sir, Yours"))
        << "the editor drops the content placeholder";
    EXPECT_EQ(letter->GetPlainTextEx(false, false), QStringLiteral("Dear Sir,{#content} Yours"))
        << "the template stays as it is";
    // Still in its own folder: the template was copied, not moved.
    EXPECT_EQ(letter->ParentData(), templates->AsFolder());
}
