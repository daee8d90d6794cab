// The debug tools' scan of the phrase files: what it lists and what it
// leaves in the folder of the results.
#include "mainwindow/window_home.h"
#include "mainwindow/files/file_commands.h"

#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

// Runs the scan twice on one file. First it holds a phrase whose link leads nowhere and one whose
// link resolves, then the bad link is removed and the scan must report that it found nothing.
TEST(FormattingScan, OrphanedLinksAloneGiveTheListAndNoFormattedTexts)
{
    TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    auto w = home.StartWindow();
    TQozFile *file = home.AddFile(*w, "Scanned", "scanned.qzp");
    ASSERT_NE(file, nullptr);
    auto *folder = AddItem(file, dtFolder, "Letters");
    auto *orphan = static_cast<TQozPhrase *>(AddItem(folder, dtPhrase, "Greeting"));
    auto *fine = static_cast<TQozPhrase *>(AddItem(file, dtPhrase, "Plain"));
    ASSERT_TRUE(orphan && fine);
    // The id has the 36 characters of a written UUID but belongs to neither phrase, so the link is
    // an orphan.
    orphan->SetDataStream(QStringLiteral("Hi {#insert -id %1}").arg(QString(36, u'0')), {}, false,
                          false, {}, {}, nullptr, nullptr, {});
    // This phrase links to itself, the simplest link sure to resolve.
    fine->SetDataStream(QStringLiteral("{#insert -id %1}").arg(fine->GetUUID()), {}, false, false,
                        {}, {}, nullptr, nullptr, {});
    QStringList boxes;
    SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
        boxes << Text;
        return int(IDOK);
    });
    QString opened;
    w->OpenUrl = [&](const QString &Url) { opened = Url; };
    const QString target = home.Home.filePath("results");
    ASSERT_TRUE(QDir().mkpath(target));
    // Replaces the folder question. The scan makes its own "Scan Results" folder inside the one
    // chosen.
    w->FileCommands().ChooseScanFolder = [&](const QString &) { return target; };
    w->FileCommands().ScanRVFBtnClick();
    SetMessageSink({});
    const QDir results(target + "/Scan Results");
    ASSERT_TRUE(results.exists());
    QFile errors(results.filePath("errors.txt"));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(errors.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[ORPHANED LINK(S)] Scanned » Letters » Greeting")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Plain"))) << "a link that resolves is no finding";
    // Formatted texts are not written for a bad link alone; the list is the whole result.
    EXPECT_TRUE(results.entryList({"*.rvf"}, QDir::Files).isEmpty());
    EXPECT_TRUE(opened.endsWith(QStringLiteral("errors.txt"))) << opened.toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    // Nothing to find: a message and no folder asked for.
    orphan->SetDataStream(QStringLiteral("Hi"), {}, false, false, {}, {}, nullptr, nullptr, {});
    bool asked = false;
    w->FileCommands().ChooseScanFolder = [&](const QString &) {
        asked = true;
        return QString();
    };
    // The list of boxes is not cleared between the scans, so the single entry expected below also
    // confirms that the first one showed none.
    SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
        boxes << Text;
        return int(IDOK);
    });
    w->FileCommands().ScanRVFBtnClick();
    SetMessageSink({});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("No errors found")});
    EXPECT_FALSE(asked);
    w.reset();
    Log.SetActive(false);
}
