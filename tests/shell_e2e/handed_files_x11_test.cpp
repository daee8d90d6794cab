// A file handed to the running program by a second start ("-addrun=", as a
// file manager's "send to" does) becomes a phrase in the real program on the
// display, once the user said Yes to the question that names the file.
#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"

#include "macros/macro_cipher.h"
#include "phrasedata/phrase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(HandedFilesOnDisplay, ASecondStartWithAddrunAddsAPhraseThatOpensTheFile)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    const QString report = run.Folder(QStringLiteral("report.txt"));
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("The quarterly report\n");
    }
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    // The second start returns at once; the program asks.
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-addrun=") + report}),
              0);
    QThread::msleep(1200);
    SaveScreen(QStringLiteral("brevantix_handed_file_question.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    // The new phrase's description dialog, taken as it comes.
    if (run.WaitLog(QStringLiteral("New phrase dialog"), 5000)) {
        QThread::msleep(600);
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New phrase: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_handed_file_added.png"));
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QString text;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(n);
                p && n->Description() == QLatin1String("report.txt")) {
                p->CheckSQLLoaded(true);
                text = p->GetPlainText(false);
            }
    }));
    // The database keeps the macro's parameter enciphered.
    EXPECT_EQ(DecryptMacroParams(text), QStringLiteral("{#open ") + report + u'}');
}
