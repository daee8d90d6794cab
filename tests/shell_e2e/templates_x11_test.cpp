// A new user makes a phrase from a template in the real program on the
// display: the New group's "More" offers "From template" with the phrases of
// the template folder, and the chosen one becomes a new phrase without the
// template's content placeholder.
#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"

#include "phrasedata/phrase.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace bvx;
using namespace bvx::test;

namespace
{

TQozPhrase *AddPhrase(TCustomQozFolder *Folder, const QString &Description, const QString &Text)
{
    auto *p = static_cast<TQozPhrase *>(
        Folder->InsertNew(Folder->LastChild(), dtPhrase, Description, QString(), false));
    p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SaveAllSQL(true);
    return p;
}

// A first start makes a new user's files; the program ends and Fill adds to
// its phrase database.
::testing::AssertionResult FirstStartThenAdd(TProgramRun &Run, const QString &Data,
                                             const std::function<void(TQozFile *)> &Fill)
{
    if (!Run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}) ||
        !Run.WaitLog(QStringLiteral("Main window ready")) ||
        !WaitFor([&] { return Run.LogText().count(QLatin1String("File loaded in")) >= 2; }))
        return ::testing::AssertionFailure()
               << "first start: " << Run.LogText().right(2000).toStdString();
    if (Run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}) != 0 ||
        !Run.Process().waitForFinished(30000))
        return ::testing::AssertionFailure() << "the first start did not end";
    if (!WriteDatabaseWith(Data + QStringLiteral("phrases.qozdb"), Data, Fill))
        return ::testing::AssertionFailure() << "the phrase database was not written";
    return ::testing::AssertionSuccess();
}

// The program again on the same files; its window once a second start asked
// for it, with two trees (empty: a step failed).
QString RestartWithWindow(TProgramRun &Run)
{
    QDir logs(Run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(f);
    if (!Run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}) ||
        !Run.WaitLog(QStringLiteral("Application is ready")) ||
        !WaitFor([&] { return Run.LogText().count(QLatin1String("File loaded in")) >= 2; }) ||
        Run.StartAgain(QStringLiteral(BVX_PROGRAM), {}) != 0)
        return {};
    // The phrase list beside the folder tree.
    const QString window = ProgramWindow(Run);
    if (window.isEmpty() || !Run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        return {};
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    return SwitchToTwoTrees(Run, window) ? window : QString();
}

} // namespace

TEST(TemplatesOnDisplay, FromTemplateInTheNewGroupMakesAPhraseOfTheChosenTemplate)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(FirstStartThenAdd(run, data, [](TQozFile *f) {
        AddPhrase(f, QStringLiteral("Greeting"), QStringLiteral("Hello"));
        TCustomQozFolder *templates =
            f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Templates"), QString(), false)
                ->AsFolder();
        templates->SetTemplate(true);
        templates->SaveAllSQL(true);
        AddPhrase(templates, QStringLiteral("Letter"), QStringLiteral("Dear Sir,{#content} Yours"));
    }));
    const QString window = RestartWithWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // The phrase in the phrase list.
    PressKeys(window, {"Tab", "Home"});
    bool shown = run.LogText().contains(QStringLiteral("LoadFrame: phrases/Greeting "));
    for (int i = 0; i < 10 && !shown; ++i) {
        PressKeys(window, {"Down"});
        shown = run.WaitLog(QStringLiteral("LoadFrame: phrases/Greeting "), 1200);
    }
    ASSERT_TRUE(shown) << run.LogText().right(3000).toStdString();
    // Another tab and back: the log tells where the Phrases tab's buttons are.
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit")))
        << run.LogText().right(2000).toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases")))
        << run.LogText().right(2000).toStdString();
    const QPoint more = ButtonAt(run, QStringLiteral("InsertRecordBarMore"));
    ASSERT_FALSE(more.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, more);
    QThread::msleep(400);
    bool reached = false;
    for (int i = 0; i < 10 && !reached; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        reached = run.WaitLog(QStringLiteral("Menu entry: FromTemplateItem"), 800);
    }
    ASSERT_TRUE(reached) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("Right")});
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_from_template_menu.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Phrase from template: Letter"), 10000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/New phrase "), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(600);
    SaveScreen(QStringLiteral("brevantix_from_template_made.png"));

    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    // Stored after the phrase it was made at, with the template's text.
    QStringList order;
    QString text;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData()) {
            order << n->Description();
            if (auto *p = dynamic_cast<TQozPhrase *>(n);
                p && n->Description() == QLatin1String("New phrase")) {
                p->CheckSQLLoaded(true);
                text = p->GetPlainText(false);
            }
        }
    }));
    const qsizetype at = order.indexOf(QStringLiteral("Greeting"));
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, order.size());
    EXPECT_EQ(order.at(at + 1), QStringLiteral("New phrase"));
    EXPECT_TRUE(text.startsWith(QLatin1String("Dear Sir,"))) << text.toStdString();
}
