// Two runs of the program, each with its own home folder, have one phrase
// file of a shared folder open. B adds a phrase and saves; A adds another
// and saves: A's save takes B's phrase in first, so nothing is lost, and B
// reads the merged file when it refreshes.
#include "e2e/e2e_session.h"
#include "phrasefiles/file_fixture.h"
#include "shell_e2e/program_window.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The phrases of the file's root, as this program reads the file.
QStringList PhrasesIn(const QString &Path)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile(QStringLiteral("check"));
    QStringList out;
    if (f->LoadFromArchiveBytes(ReadAll(Path), true))
        for (TCustomQozData *d = f->FirstChild(); d; d = d->NextData())
            if (!d->IsTrashFolder())
                out << d->Description();
    f->Delete(true);
    return out;
}

void Type(const QString &Text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), Text});
    QThread::msleep(200);
}

// The window comes to the front (there is no window manager to raise it).
void Activate(const QString &Window)
{
    Xdotool({QStringLiteral("windowraise"), Window});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), Window});
    QThread::msleep(300);
}

// Adds a phrase named Name through the ribbon and saves the file.
bool AddAndSave(TProgramSession &Run, const QString &Window, const QString &Name)
{
    Activate(Window);
    const qsizetype added = Run.LogText().count(QStringLiteral("New item: "));
    if (!ClickRibbonCommand(Run, Window, QStringLiteral("NewPhraseAct")) ||
        !WaitFor([&] { return Run.LogText().count(QStringLiteral("New item: ")) > added; }, 10000))
        return false;
    QThread::msleep(400);
    Type(Name);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(500);
    const qsizetype saved = Run.LogText().count(QStringLiteral("Saving file: "));
    return ClickRibbonCommand(Run, Window, QStringLiteral("SaveAct")) &&
           WaitFor([&] { return Run.LogText().count(QStringLiteral("Saving file: ")) > saved; }, 10000);
}

// Renames the third phrase of the list ("hello") to Name and saves the file.
// (Name holds no abbreviation of the file: the program would expand it.)
bool RenameHelloAndSave(TProgramSession &Run, const QString &Window, const QString &Name)
{
    Activate(Window);
    const int ribbon = RibbonHeight(Run);
    Click(Window, QPoint(270, ribbon + 39));
    QThread::msleep(400);
    const qsizetype shown = Run.LogText().count(QStringLiteral("LoadFrame: Test phrases/hello"));
    PressKeys(Window, {"Down", "Down"});
    if (!WaitFor([&] { return Run.LogText().count(QStringLiteral("LoadFrame: Test phrases/hello")) > shown; },
                 10000))
        return false;
    if (!ClickRibbonCommand(Run, Window, QStringLiteral("RenameAct")))
        return false;
    QThread::msleep(400);
    for (const char *k : {"End", "shift+Home", "BackSpace"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(150);
    }
    Type(Name);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(500);
    const qsizetype saved = Run.LogText().count(QStringLiteral("Saving file: "));
    return ClickRibbonCommand(Run, Window, QStringLiteral("SaveAct")) &&
           WaitFor([&] { return Run.LogText().count(QStringLiteral("Saving file: ")) > saved; }, 10000);
}

} // namespace

TEST(SharedFileOnDisplay, TwoProgramsSavingOneFileKeepBothPhrases)
{
    QTemporaryDir shared;
    const QString path = shared.filePath(QStringLiteral("shared.qzp"));
    const QString list = WritePhraseFile(path, {{QStringLiteral("hello"), QStringLiteral("Hello there")}},
                                         shared.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession a(list, QString()), b(list, QString());
    const QString windowA = OpenProgramWindow(a);
    ASSERT_FALSE(windowA.isEmpty()) << a.LogText().right(3000).toStdString();
    const QString windowB = OpenProgramWindow(b);
    ASSERT_FALSE(windowB.isEmpty()) << b.LogText().right(3000).toStdString();

    ASSERT_TRUE(AddAndSave(b, windowB, QStringLiteral("from B"))) << b.LogText().right(3000).toStdString();
    ASSERT_TRUE(WaitFor([&] { return PhrasesIn(path).contains(QStringLiteral("from B")); }, 10000));
    SaveScreen(QStringLiteral("brevantix_shared_b_saved.png"));

    ASSERT_TRUE(AddAndSave(a, windowA, QStringLiteral("from A")))
        << a.LogText().split(u'\n').filter(QRegularExpression(QStringLiteral("Sav|Merge|menu|New item|Click|Load"))).join(u'\n').right(4000).toStdString();
    // A's save brought B's phrase into A's tree before it wrote the file.
    EXPECT_TRUE(a.WaitLog(QStringLiteral("Merge: New item added: from B"), 10000))
        << a.LogText().right(3000).toStdString();
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList held = PhrasesIn(path);
            return held.contains(QStringLiteral("from A")) && held.contains(QStringLiteral("from B"));
        },
        10000))
        << PhrasesIn(path).join(u',').toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_shared_a_merged.png"));

    // B refreshes (F5) and reads the merged file.
    Activate(windowB);
    const qsizetype loads = b.LogText().count(QStringLiteral("Loading Local file: "));
    // The list's first phrase row is clicked (the refresh reads the file of
    // the current item), then F5.
    const int ribbon = RibbonHeight(b);
    ASSERT_GT(ribbon, 0);
    Click(windowB, QPoint(270, ribbon + 39));
    QThread::msleep(500);
    Xdotool({QStringLiteral("key"), QStringLiteral("F5")});
    EXPECT_TRUE(b.WaitLog(QStringLiteral("Refresh: "), 10000))
        << b.LogText().split(u'\n').filter(QRegularExpression(QStringLiteral("Refresh|Load|Key|key"))).join(u'\n').right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&] { return b.LogText().count(QStringLiteral("Loading Local file: ")) > loads; }, 10000));
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_shared_b_refreshed.png"));
    EXPECT_EQ(PhrasesIn(path).count(QStringLiteral("from B")), 1);
    EXPECT_EQ(PhrasesIn(path).count(QStringLiteral("hello")), 1);

    // Both change the same phrase, B first: A's version stays and B's comes
    // beside it under its name, B's editor and the date.
    ASSERT_TRUE(RenameHelloAndSave(b, windowB, QStringLiteral("Greet B")))
        << b.LogText().right(3000).toStdString();
    SaveScreen(QStringLiteral("brevantix_shared_b_renamed.png"));
    ASSERT_TRUE(WaitFor([&] { return PhrasesIn(path).contains(QStringLiteral("Greet B")); }, 10000))
        << PhrasesIn(path).join(u',').toStdString() << "\n"
        << b.LogText().split(u'\n').filter(QRegularExpression(QStringLiteral("Sav|Rename|LoadFrame|New|Ribbon menu"))).join(u'\n').right(2000).toStdString();
    QThread::msleep(1100); // the two changes lie more than a second apart
    ASSERT_TRUE(RenameHelloAndSave(a, windowA, QStringLiteral("Greet A")))
        << a.LogText().right(3000).toStdString();
    EXPECT_TRUE(a.WaitLog(QStringLiteral("Merge: both versions kept: Greet B_"), 10000))
        << a.LogText().split(u'\n').filter(QStringLiteral("Merge")).join(u'\n').toStdString();
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList held = PhrasesIn(path);
            return held.contains(QStringLiteral("Greet A")) &&
                   !held.filter(QRegularExpression(QStringLiteral("^Greet B_.+_.+"))).isEmpty();
        },
        10000))
        << PhrasesIn(path).join(u',').toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_shared_conflict_kept.png"));
}
