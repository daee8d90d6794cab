// The real program's tray pop-up, opened with its hotkey (Alt+Space), lists
// its entries in the order the user chose in the settings: a new user's
// stored order, or by text with sub-menus first and case ignored.
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Stored order and sorted order differ at both levels: "zebra, Letters (dear, Bye), Apple" as
// stored, "Letters (Bye, dear), Apple, zebra" when sorted. Keep that difference when changing the
// names, or the two cases can no longer be told apart.
QString WriteListFile(const QString &Path, const QString &DataFolder)
{
    return WritePhraseFileWith(Path, DataFolder, [](TTriggerRegistrySink &, TQozFile *file) {
        // Appends to the folder it is given; the file itself serves as the top folder.
        const auto phrase = [](TCustomQozFolder *In, const char *Name) {
            auto *p = static_cast<TQozPhrase *>(
                In->InsertNew(In->LastChild(), dtPhrase, QLatin1String(Name), QString(), false));
            p->SetData(QStringLiteral("Text of ") + QLatin1String(Name), {}, false, false, {}, {}, nullptr, nullptr,
                       {});
        };
        phrase(file, "zebra");
        TCustomQozFolder *letters =
            file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)->AsFolder();
        phrase(letters, "dear");
        phrase(letters, "Bye");
        phrase(file, "Apple");
    });
}

// The picture is an extra for people to look at: no screen or a failed save leaves the test's
// result alone.
void Shot(const QString &Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' + Name);
}

} // namespace

// The parameter is the settings text to write before the start.
class TrayPopupOrderOnDisplay : public ::testing::TestWithParam<const char *>
{
};

TEST_P(TrayPopupOrderOnDisplay, TheHotkeysPopupListsTheEntriesInTheChosenOrder)
{
    QTemporaryDir data;
    const QString list = WriteListFile(data.filePath(QStringLiteral("list.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    // Any text in the parameter means the sorted case, which decides both the settings and the
    // expectations below.
    const bool sorted = *GetParam() != 0;
    // The settings must be in place before the program starts.
    if (sorted)
        ASSERT_TRUE(session.WriteSettings(QLatin1String(GetParam()), list));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM))) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready"))) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Hook Ready"), 30000)) << session.LogText().toStdString();
    // The press may come before the hook's table reached it: pressed again
    // until the pop-up shows.
    for (int attempt = 0; attempt < 5 && !session.LogText().contains(QStringLiteral("Tray pop-up: ")); ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("alt+space")});
        // Waiting after each press keeps a slow pop-up from getting a second Alt+Space. Five
        // rounds of 3 seconds and the 5 below give it about 20 seconds.
        WaitFor([&] { return session.LogText().contains(QStringLiteral("Tray pop-up: ")); }, 3000);
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tray pop-up: "), 5000)) << session.LogText().toStdString();
    const QString log = session.LogText();
    // Takes the first pop-up line and cuts it at its newline, so that names elsewhere in the log
    // cannot match.
    const qsizetype at = log.indexOf(QStringLiteral("Tray pop-up: "));
    const QString line = log.mid(at, log.indexOf(u'\n', at) - at);
    if (sorted) {
        // The sub-menu first and sorted inside, then the phrases, case ignored.
        EXPECT_TRUE(line.contains(QStringLiteral("Letters (Bye, dear)"))) << line.toStdString();
        // indexOf gives -1 for a missing name, so a missing "Apple" fails here and a missing
        // "zebra" fails in the next check.
        EXPECT_LT(line.indexOf(QStringLiteral("Letters")), line.indexOf(QStringLiteral("Apple"))) << line.toStdString();
        EXPECT_LT(line.indexOf(QStringLiteral("Apple")), line.indexOf(QStringLiteral("zebra"))) << line.toStdString();
    } else {
        // One text covers the order at both levels.
        EXPECT_TRUE(line.contains(QStringLiteral("zebra, Letters (dear, Bye), Apple"))) << line.toStdString();
    }
    QThread::msleep(500);
    // Separate names keep one case from overwriting the other's picture.
    Shot(sorted ? QStringLiteral("brevantix_tray_popup_sorted.png") : QStringLiteral("brevantix_tray_popup.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}

// Runs the test once for each value; the one with SortPopupMode 1 takes the sorted branch.
INSTANTIATE_TEST_SUITE_P(Settings, TrayPopupOrderOnDisplay,
                         ::testing::Values("", "<Popup><SortPopupMode>1</SortPopupMode></Popup>"));
