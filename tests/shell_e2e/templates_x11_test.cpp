// A new user makes a phrase from a template in the real program on the
// display: the New group's "More" offers "From template" with the phrases of
// the template folder, and the chosen one becomes a new phrase without the
// template's content placeholder.
#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"

#include "phrasedata/phrase.h"

#include <QDir>
#include <QRegularExpression>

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
    // "From template" in the New group's More menu, its sub-menu opened by
    // the pointer resting on it, the template clicked there (beside it, on
    // the same line).
    const QPoint entry =
        MenuEntryAt(run, window, QStringLiteral("InsertRecordBarMore"), QStringLiteral("FromTemplateItem"));
    ASSERT_FALSE(entry.isNull()) << run.LogText().right(3000).toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("\\bFromTemplateItem -?\\d+,-?\\d+ (\\d+)x(\\d+)"))
            .match(LastLogLine(run, QStringLiteral("Ribbon menu InsertRecordBarMore: ")));
    ASSERT_TRUE(size.hasMatch());
    QThread::msleep(300);
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(entry.x()),
             QString::number(entry.y())});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Menu entry: FromTemplateItem"), 5000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(1200);
    SaveScreen(QStringLiteral("brevantix_from_template_menu.png"));
    Click(window, QPoint(entry.x() + size.captured(1).toInt() / 2 + 40, entry.y()));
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
