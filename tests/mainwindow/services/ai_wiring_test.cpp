// What the window hands the AI engines beyond the settings: the usage text
// of the translation service in the interface language, also after the
// user switches the language while the program runs; and the question an AI
// macro of the ribbon asks before its dialog when its service is not ready.
#include "mainwindow/window_home.h"

#include "ai/ai_registry.h"
#include "ai/deepl_engine.h"
#include "ai/openai_engine.h"
#include "editors/phrase_frame.h"
#include "macros/qstring_print.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(AIWiring, UsageTextFollowsTheInterfaceLanguage)
{
    TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    {
        QFile data(home.Home.path() + QStringLiteral("/program/qozlang.dat"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("0\tEnglish|10000:9;Deutsch|20000:7;\n"
                   "13792\t%d characters left\n"
                   "23792\t%d Zeichen frei\n");
    }
    const auto window = home.StartWindow();
    const auto deepl = BuiltInDeeplEngine();
    ASSERT_TRUE(deepl);
    EXPECT_EQ(deepl->UsageFormat(), u"%d characters left"_qs);
    // Language n is stored as n + 1; 0 follows the desktop.
    window->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("Language"), 2);
    EXPECT_EQ(deepl->UsageFormat(), u"%d Zeichen frei"_qs);
    window->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("Language"), 1);
    EXPECT_EQ(deepl->UsageFormat(), u"%d characters left"_qs);
}

namespace
{

// The entry of an AI macro in the ribbon's macro menus.
QAction *RibbonMacroEntry(TqozMWnd4 &W, int Row, QMenu *&Menu)
{
    TRibbonGroup *group = W.Ribbon() ? W.Ribbon()->Group(QStringLiteral("MacrosBar")) : nullptr;
    if (!group)
        return nullptr;
    for (QMenu *m : group->Bar()->findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (SplitRibbonMacroTag(ObjectTag(a)) ==
                TRibbonMacroTag{TRibbonMacroTag::rmMacro, 0, Row, 0}) {
                Menu = m;
                return a;
            }
    return nullptr;
}

// What the user met after a click on the entry: the question's text (answered
// with Answer), and whether the macro went on, to its dialog (cancelled at
// once) or, for a macro without parameter dialog, into the phrase.
struct TMet {
    QString Question;
    QString Dialog;
    bool Inserted = false;
    bool WentOn() const { return !Dialog.isEmpty() || Inserted; }
};

TMet ClickRibbonMacro(TqozMWnd4 &W, int Row, QMessageBox::StandardButton Answer,
                      const char *Shot = nullptr)
{
    TMet met;
    QMenu *menu = nullptr;
    QAction *entry = RibbonMacroEntry(W, Row, menu);
    EXPECT_TRUE(entry) << "no ribbon entry for row " << Row;
    if (!entry)
        return met;
    const QString macro = u"{#"_qs + (Row == 81 ? u"translate"_qs : u"openai"_qs);
    QTextEdit *memo = W.EditorFrames()->PhraseFrame()->RichMemo;
    const qsizetype before = memo->toPlainText().count(macro);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (!met.Question.isEmpty())
                return;
            met.Question = box->text();
            if (Shot)
                box->grab().save(
                    qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) + u'/' +
                    QLatin1String(Shot));
            box->button(Answer)->click();
        }
    });
    SetModalRunner([&](QDialog &Dialog) {
        // The settings window the question offers is no macro dialog.
        if (!Dialog.inherits("bvx::TSettingsForm"))
            met.Dialog = Dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    answer.start(50);
    menu->popup(W.mapToGlobal(QPoint(200, 60)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    test::SettleEvents();
    SetModalRunner({});
    met.Inserted = memo->toPlainText().count(macro) > before;
    return met;
}

// Whether the editor's context menu offers the macro of Row under "Insert Macro".
bool ContextMenuOffers(TPhraseFrame &Frame, int Row)
{
    QMenu *menu = Frame.PhrasePopupPopup(QPoint(5, 5));
    if (!menu)
        return false;
    QAction *insert = nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == u"MacroItem")
            insert = a;
    bool found = false;
    const std::function<void(QMenu *)> walk = [&](QMenu *M) {
        for (QAction *a : M->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (ObjectTag(a) == Row)
                found = true;
        }
    };
    if (insert && insert->menu())
        walk(insert->menu());
    menu->deleteLater();
    return found;
}

} // namespace

// A new user inserts the translate or the openai macro from the ribbon into a
// phrase: the program asks first whether to set the service up. Yes opens the
// service's settings and the macro stops; No goes on with the macro; once the
// service has its key the macro goes on without a question, and the editor's
// context menu offers both macros (before, it left them out).
TEST(AIWiring, AnAIMacroFromTheRibbonAsksForItsServiceFirst)
{
    TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    const auto window = home.StartWindow();
    window->AskUser = nullptr; // the real question box
    window->show();
    TQozFile *file = window->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file);
    TCustomQozData *phrase = AddItem(file, dtPhrase, "Letter");
    test::SettleEvents();
    window->PhraseViews()->DirModel().Flush();
    ASSERT_GE(window->PhraseViews()->SelectDataNode(phrase, true, true, false), 0);
    test::SettleEvents();
    ASSERT_EQ(window->EditorFrames()->PhraseFrame()->curData, phrase);
    const auto opened = [&](const QString &Line) {
        return int(window->ForwardedActions().count(Line));
    };
    TPhraseFrame &frame = *window->EditorFrames()->PhraseFrame();
    // The context menu offers the AI macros only with their service ready;
    // the ribbon always has them.
    EXPECT_FALSE(ContextMenuOffers(frame, 81));
    EXPECT_FALSE(ContextMenuOffers(frame, 147));
    EXPECT_TRUE(ContextMenuOffers(frame, 78)) << "insert file, beside them";

    struct Case {
        int Row;
        QString Question, Settings;
    };
    const Case cases[] = {
        {81, u"No translation service is set up yet. Open the translation settings now?"_qs,
         u"OpenSettings: -1, 5"_qs},
        {147, u"No AI text service is set up yet. Open the AI settings now?"_qs,
         u"OpenSettings: -1, 16"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Row);
        const int before = opened(c.Settings);
        TMet met = ClickRibbonMacro(*window, c.Row, QMessageBox::Yes,
                                    c.Row == 81 ? "brevantix_ai_macro_question.png" : nullptr);
        EXPECT_EQ(met.Question, c.Question);
        EXPECT_FALSE(met.WentOn()) << met.Dialog.toStdString();
        EXPECT_EQ(opened(c.Settings), before + 1);
        met = ClickRibbonMacro(*window, c.Row, QMessageBox::No);
        EXPECT_EQ(met.Question, c.Question);
        EXPECT_TRUE(met.WentOn()) << "No goes on with the macro";
        EXPECT_EQ(opened(c.Settings), before + 1);
    }
    // With their keys both services are ready: straight to the dialog.
    BuiltInDeeplEngine()->SetAPIKey(u"dk-test"_qs);
    BuiltInOpenAIEngine()->SetAPIKey(u"sk-test"_qs);
    EXPECT_TRUE(ContextMenuOffers(frame, 81));
    EXPECT_TRUE(ContextMenuOffers(frame, 147));
    for (const Case &c : cases) {
        const TMet met = ClickRibbonMacro(*window, c.Row, QMessageBox::Yes);
        EXPECT_TRUE(met.Question.isEmpty()) << met.Question.toStdString();
        EXPECT_TRUE(met.WentOn()) << c.Row;
    }
    BuiltInDeeplEngine()->SetAPIKey(QString());
    BuiltInOpenAIEngine()->SetAPIKey(QString());
}
