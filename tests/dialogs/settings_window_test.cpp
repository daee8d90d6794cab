// The settings window's frame: its pages and tree, the page it opens on, the
// pending help balloon, the defaults of one or all pages, and what OK, Cancel
// and the import leave in the settings.

#include "dialogs/settings_page_group.h"
#include "dialogs/settings_window.h"

#include "settings/settings.h"
#include "ui/balloons.h"
#include "ui/spin_edit.h"
#include "ui/ui_test_support.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A page group of two boxes on two pages: features and network.
class TTwoBoxPages : public TSettingsPageGroup
{
public:
    QCheckBox *Caps = nullptr, *Net = nullptr;
    QLineEdit *Port = nullptr;
    bool Refuse = false;
    bool Owns(int Page) const override { return Page == spFeatures || Page == spNetwork; }
    void Build(TSettingsForm &F) override
    {
        Caps = new QCheckBox(QStringLiteral("Ignore capitals"));
        Caps->setObjectName(QStringLiteral("DoCCCheck"));
        F.PageLayout(spFeatures)->addWidget(Caps);
        auto *g = new QGroupBox(QStringLiteral("Proxy"));
        g->setObjectName(QStringLiteral("ProxyGroup"));
        auto *l = new QVBoxLayout(g);
        Net = new QCheckBox(QStringLiteral("Search the network"), g);
        Net->setObjectName(QStringLiteral("DoNetworkCheck"));
        l->addWidget(Net);
        Port = new QLineEdit(g);
        l->addWidget(Port);
        F.PageLayout(spNetwork)->addWidget(g);
    }
    void Load(TSettingsForm &F) override
    {
        Caps->setChecked(
            F.Settings().Bool(QStringLiteral("General"), QStringLiteral("IgnoreCaps")));
        Net->setChecked(
            F.Settings().Bool(QStringLiteral("General"), QStringLiteral("BroadcastsEnabled")));
    }
    void Save(TSettingsForm &F) override
    {
        F.Settings().SetValue(QStringLiteral("General"), QStringLiteral("IgnoreCaps"),
                              Caps->isChecked());
        F.Settings().SetValue(QStringLiteral("General"), QStringLiteral("BroadcastsEnabled"),
                              Net->isChecked());
    }
    void Reset(TSettingsForm &, int Page) override
    {
        if (Page == spFeatures)
            Caps->setChecked(false);
        else
            Net->setChecked(false);
    }
    bool CanClose(TSettingsForm &) override { return !Refuse; }
};

struct Window {
    TSettings Settings;
    TTwoBoxPages *Group = nullptr;
    std::unique_ptr<TSettingsForm> Form;
    explicit Window(TSettingsHost Host = {})
    {
        Host.Settings = &Settings;
        std::vector<std::unique_ptr<TSettingsPageGroup>> groups;
        auto g = std::make_unique<TTwoBoxPages>();
        Group = g.get();
        groups.push_back(std::move(g));
        Form = std::make_unique<TSettingsForm>(std::move(Host), std::move(groups));
    }
    QString ShownPage() const { return Form->OptPageControl->currentWidget()->objectName(); }
};

} // namespace

TEST(SettingsWindow, EveryPageExistsAndOnlyListedPagesHaveNodes)
{
    Window w;
    for (int i = 0; i < spPageCount; ++i) {
        ASSERT_NE(w.Form->Page(i), nullptr);
        EXPECT_EQ(w.Form->Page(i)->objectName(),
                  QLatin1String(SettingsPageTable()[size_t(i)].Name));
        EXPECT_EQ(w.Form->PageIndex(w.Form->Page(i)), i);
    }
    EXPECT_EQ(w.Form->size(), QSize(775, 451));
    struct Case {
        const char *name;
        bool tallowpen, custom, ignored, glossaries;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"full edition, no engine capabilities",
         false,
         false,
         false,
         false,
         {spFeatures, spHotkeys, spDialogs, spSounds, spSync, spAIText, spAIPresets, spTranslate,
          spNetwork, spPopup, spPopupColors, spPopupHotkeys, spQuickSearch, spAutolearnExpert,
          spExpert, spExpertOutput, spDelays, spExpertMisc}},
        {"engines with every capability",
         false,
         true,
         true,
         true,
         {spFeatures,    spHotkeys,         spDialogs,  spSounds,       spSync,
          spAIText,      spAIPresets,       spAICustom, spTranslate,    spTransIgnore,
          spGlossaries,  spNetwork,         spPopup,    spPopupColors,  spPopupHotkeys,
          spQuickSearch, spAutolearnExpert, spExpert,   spExpertOutput, spDelays,
          spExpertMisc}},
        {"reduced edition",
         true,
         true,
         true,
         true,
         {spFeatures, spHotkeys, spDialogs, spPopup, spPopupHotkeys, spQuickSearch,
          spAutolearnExpert, spExpert, spExpertOutput, spDelays, spExpertMisc}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsHost h;
        h.Tallowpen = c.tallowpen;
        h.TextEngineHasCustomInstructions = [&] { return c.custom; };
        h.TranslateEngineHasIgnoredWords = [&] { return c.ignored; };
        h.TranslateEngineHasGlossaries = [&] { return c.glossaries; };
        Window x(h);
        x.Form->BuildOptionsTree();
        EXPECT_EQ(x.Form->TreePages(), c.pages);
    }
}

TEST(SettingsWindow, OpensOnFeaturesFirstThenOnTheLastPage)
{
    Window w;
    w.Form->show();
    EXPECT_EQ(w.ShownPage(), QLatin1String("FeaturesTab"));
    w.Form->SelectPage(spNetwork);
    EXPECT_EQ(w.ShownPage(), QLatin1String("NetworkTab"));
    w.Form->hide();
    w.Form->show();
    EXPECT_EQ(w.ShownPage(), QLatin1String("NetworkTab"));
    // A click on a tree node shows its page; clicking beside the nodes keeps it.
    QTreeWidgetItem *hotkeys = w.Form->OptionsTree->topLevelItem(1);
    QTest::mouseClick(w.Form->OptionsTree->viewport(), Qt::LeftButton, {},
                      w.Form->OptionsTree->visualItemRect(hotkeys).center());
    EXPECT_EQ(w.ShownPage(), QLatin1String("HotkeysTab"));
    QTest::mouseClick(w.Form->OptionsTree->viewport(), Qt::LeftButton, {},
                      QPoint(5, w.Form->OptionsTree->viewport()->height() - 3));
    EXPECT_EQ(w.ShownPage(), QLatin1String("HotkeysTab"));
    EXPECT_NE(w.Form->OptionsTree->currentItem(), nullptr);
}

TEST(SettingsWindow, SwitchToTabIndexSelectsOnlyListedPages)
{
    const std::pair<int, int> cases[] = {
        {0, spFeatures},
        {5, spTranslate},
        {6, spExpert},
        {11, spAutolearnExpert},
        {12, spAutolearnExpert},
        {15, spAIPresets},
        {16, spAIText},
        {17, spQuickSearch},
        {18, spHidden},
        // Unlisted numbers keep the page chosen before.
        {1, spNetwork},
        {7, spNetwork},
        {-1, spNetwork},
        {99, spNetwork},
    };
    for (auto [number, page] : cases) {
        SCOPED_TRACE(number);
        Window w;
        w.Form->SwitchToTab = spNetwork;
        w.Form->SetSwitchToTabIndex(number);
        EXPECT_EQ(w.Form->SwitchToTab, page);
        w.Form->show();
        EXPECT_EQ(w.Form->ActivePage(), page);
    }
}

TEST(SettingsWindow, RebuiltTreeKeepsThePositionByNumber)
{
    bool ignored = true;
    TSettingsHost h;
    h.TranslateEngineHasIgnoredWords = [&] { return ignored; };
    Window w(h);
    w.Form->show();
    // Node 8 is the ignored-words page while the engine offers it.
    w.Form->SelectPageByIndex(8);
    EXPECT_EQ(w.Form->ActivePage(), spTransIgnore);
    ignored = false;
    w.Form->BuildOptionsTree();
    EXPECT_EQ(w.Form->SelectedNodeIndex(), 8);
    EXPECT_EQ(w.Form->ActivePage(), spNetwork);
    // A page without a node cannot be selected.
    w.Form->SelectPage(spTransIgnore);
    EXPECT_EQ(w.Form->ActivePage(), spNetwork);
}

TEST(SettingsWindow, HelpBalloonPointsAtItsControlsPage)
{
    struct Case {
        int bubble, tab;
        int page, text;
        const char *control;
    };
    const Case cases[] = {
        {7, -1, spFeatures, 2524, "DoCCCheck"},
        {5, -1, spNetwork, 2522, "DoNetworkCheck"},
        {8, -1, spNetwork, 2525, "ProxyGroup"},
        {-1, 16, spAIText, -1, nullptr},
        // A number without a control: no balloon, the tab alone counts.
        {6, 17, spQuickSearch, -1, nullptr},
        {-1, -1, spHotkeys, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bubble);
        Window w;
        w.Form->SwitchToTab = spHotkeys;
        w.Form->PrepareBubbleHelp(c.bubble, c.tab);
        EXPECT_EQ(w.Form->BubbleTextInd, c.text);
        EXPECT_EQ(w.Form->SwitchToTab, c.page);
        if (c.control)
            EXPECT_EQ(w.Form->BubbleCtrl->objectName(), QLatin1String(c.control));
        else
            EXPECT_TRUE(w.Form->BubbleCtrl.isNull());
        w.Form->show();
        EXPECT_EQ(w.Form->ActivePage(), c.page);
    }
    // Shown at once while the window is open: the balloon appears and is no longer pending.
    ScopedLanguage lang(EnglishBlock({{2524, "Keep a history of the clipboard"}}));
    Window w;
    w.Form->show();
    w.Form->PrepareBubbleHelp(7, -1);
    w.Form->ShowHelpHint();
    EXPECT_EQ(w.Form->BubbleTextInd, -1);
    ASSERT_FALSE(CurrentBubble.isNull());
    EXPECT_EQ(CurrentBubble->MsgLbl->text(), QStringLiteral("Keep a history of the clipboard"));
    CloseBubble();
}

TEST(SettingsWindow, DefaultsResetTheVisiblePageOrAllPages)
{
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        Window w;
        w.Settings.SetValue(QStringLiteral("General"), QStringLiteral("IgnoreCaps"), true);
        w.Settings.SetValue(QStringLiteral("General"), QStringLiteral("BroadcastsEnabled"), true);
        w.Form->show();
        w.Form->SelectPage(spNetwork);
        ScriptedModal modal([&](QDialog &d) {
            auto *box = d.findChild<QCheckBox *>();
            if (box && all)
                box->setChecked(true);
            return int(mrYes);
        });
        w.Form->DefItemClick();
        EXPECT_FALSE(w.Group->Net->isChecked());
        EXPECT_EQ(w.Group->Caps->isChecked(), !all);
        // Nothing reached the settings before OK.
        EXPECT_TRUE(
            w.Settings.Bool(QStringLiteral("General"), QStringLiteral("BroadcastsEnabled")));
        EXPECT_FALSE(w.Form->OptsLoading);
    }
    // Answering No resets nothing.
    Window w;
    w.Settings.SetValue(QStringLiteral("General"), QStringLiteral("BroadcastsEnabled"), true);
    w.Form->show();
    w.Form->SelectPage(spNetwork);
    ScriptedModal modal([](QDialog &) { return int(mrNo); });
    w.Form->DefItemClick();
    EXPECT_TRUE(w.Group->Net->isChecked());
}

TEST(SettingsWindow, OkSavesCancelAndRefusalsDoNot)
{
    struct Case {
        const char *name;
        bool admin, global, refuse, cancel;
        int answer31;
        int result;
        bool saved;
    };
    const Case cases[] = {
        {"OK", false, false, false, false, mrYes, IDOK, true},
        {"Cancel", false, false, false, true, mrYes, IDCANCEL, false},
        {"a page refuses", false, false, true, false, mrYes, 0, false},
        {"global configuration confirmed", true, true, false, false, mrYes, IDOK, true},
        {"global configuration declined", true, true, false, false, mrNo, IDCANCEL, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsHost h;
        h.AdminMode = c.admin;
        h.GlobalConfig = c.global;
        Window w(h);
        w.Group->Refuse = c.refuse;
        w.Form->show();
        w.Form->setResult(0);
        w.Group->Caps->setChecked(true);
        ScriptedModal modal([&](QDialog &) { return c.answer31; });
        QTest::mouseClick(c.cancel ? w.Form->CancelBtn : w.Form->OkBtn, Qt::LeftButton);
        EXPECT_EQ(w.Form->result(), c.result);
        EXPECT_EQ(w.Form->isVisible(), c.result == 0);
        EXPECT_EQ(w.Settings.Bool(QStringLiteral("General"), QStringLiteral("IgnoreCaps")),
                  c.saved);
    }
}

TEST(SettingsWindow, ImportLoadsTheFileOrNamesTheProblem)
{
    for (bool parses : {true, false}) {
        SCOPED_TRACE(parses);
        CapturedMessages messages;
        TSettingsHost h;
        QString read;
        Window *self = nullptr;
        h.ImportSettings = [&](const QString &File) {
            read = File;
            if (parses)
                self->Settings.SetValue(QStringLiteral("General"), QStringLiteral("IgnoreCaps"),
                                        true);
            return parses;
        };
        Window w(h);
        self = &w;
        w.Form->ChooseSettingsFile = [](bool Save, const QString &, const QString &) {
            return Save ? QString() : QStringLiteral("/tmp/other-settings.xml");
        };
        w.Form->show();
        w.Form->ImpItemClick();
        EXPECT_EQ(read, QStringLiteral("/tmp/other-settings.xml"));
        EXPECT_EQ(w.Group->Caps->isChecked(), parses);
        EXPECT_EQ(messages.Texts.size(), parses ? 0 : 1);
    }
}

TEST(SettingsWindow, EveryHelpBalloonOfTheProgramsPagesHasItsText)
{
    // The program's own English texts and every page group of the program.
    QFile data(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    ScopedLanguage lang(data.readAll());
    TSettings settings;
    TSettingsHost host;
    host.Settings = &settings;
    TSettingsForm form(std::move(host));
    form.show();
    int shown = 0;
    for (int bubble = 0; bubble <= 41; ++bubble) {
        SCOPED_TRACE(bubble);
        form.PrepareBubbleHelp(bubble, -1);
        // No control, or one the pages keep hidden: no balloon.
        if (!form.BubbleCtrl || form.BubbleCtrl->isHidden())
            continue;
        const QString control = form.BubbleCtrl->objectName();
        form.ShowHelpHint();
        QCoreApplication::processEvents();
        ASSERT_FALSE(CurrentBubble.isNull()) << control.toStdString();
        const QString text = CurrentBubble->MsgLbl->text();
        EXPECT_GT(text.size(), 20) << text.toStdString();
        EXPECT_FALSE(text.startsWith(u'#')) << text.toStdString();
        CloseBubble();
        ++shown;
    }
    EXPECT_GT(shown, 0);
    // A balloon without a text shows nothing rather than an empty shape.
    ScopedLanguage none(EnglishBlock({}));
    form.PrepareBubbleHelp(7, -1);
    ASSERT_FALSE(form.BubbleCtrl.isNull());
    form.ShowHelpHint();
    EXPECT_TRUE(CurrentBubble.isNull());
}

TEST(SettingsWindow, EveryNumberFieldOfThePagesCanBeSeenAndTyped)
{
    // The program's page groups with values that show every field.
    TSettings settings;
    settings.SetValue(QStringLiteral("General"), QStringLiteral("SkipHotkey"), 0x0C53);
    settings.SetValue(QStringLiteral("Popup"), QStringLiteral("PopupHintLength"), 40);
    TSettingsHost host;
    host.Settings = &settings;
    TSettingsForm form(std::move(host));
    form.resize(775, 451);
    form.show();
    int checked = 0;
    for (int page : form.TreePages()) {
        SCOPED_TRACE(SettingsPageTable()[size_t(page)].Name);
        form.SelectPage(page);
        QCoreApplication::processEvents();
        for (TStdSpinEdit *spin : form.Page(page)->findChildren<TStdSpinEdit *>()) {
            if (!spin->isVisibleTo(form.Page(page)))
                continue;
            EXPECT_GE(spin->width(), 40) << spin->objectName().toStdString();
            EXPECT_GE(spin->Edit->width(), 20) << spin->objectName().toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, 7);
}
