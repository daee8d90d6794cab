// The trigger list under the phrase editor of the running program: a phrase
// without triggers shows one empty autotext row; the user types an
// abbreviation into it, the program stores it with the phrase, and the next
// run expands the abbreviation in another application as soon as its last letter is typed.
#include "e2e_keyboard.h"
#include "e2e_xdotool.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(TriggerListOnDisplay, AnAutotextTypedIntoTheEmptyRowIsStoredAndExpands)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("triggers.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Signature"),
                                            QStringLiteral("Kind regards"), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready"))) << session.LogText().toStdString();
        EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + id}), 0);
        ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Signature"), 10000))
            << session.LogText().toStdString();
        const QString window = FocusProgramWindow(session.Process().processId());
        ASSERT_FALSE(window.isEmpty());
        // The trigger list closes the detail area at the window's bottom
        // right, over the search box and the status bar: a click into the
        // row's autotext edit.
        QMap<QString, int> geometry;
        for (const QString &line : Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                                       .split(u'\n'))
            geometry.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        const int right = geometry.value(QStringLiteral("X")) + geometry.value(QStringLiteral("WIDTH"));
        const int bottom = geometry.value(QStringLiteral("Y")) + geometry.value(QStringLiteral("HEIGHT"));
        Xdotool({QStringLiteral("mousemove"), QString::number(right - 120), QString::number(bottom - 75)});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(200);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("kdr")});
        QThread::msleep(800);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QImage shot = screen->grabWindow(0).toImage();
            const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
            shot.save(dir + QStringLiteral("/brevantix_trigger_list.png"));
        }
        session.Stop();
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Triggers saved: Signature (1)")))
            << session.LogText().right(3000).toStdString();
    }
    TProgramSession again(list, QString());
    ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Phrase files loaded: 1 files, 1 autotexts")))
        << again.LogText().toStdString();
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready")));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    // A new autotext needs nothing after it: the last letter expands it.
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("kd")));
    keys.Type('r');
    EXPECT_TRUE(target.WaitLine(QStringLiteral("Kind regards")))
        << target.Line().toStdString() << "\n" << again.LogText().right(3000).toStdString();
}

// A folder's triggers in the same list: the folder shown in the detail area
// gets an abbreviation there; typed in another application, it offers the
// folder's phrases, and a click on one writes it.
TEST(TriggerListOnDisplay, AFoldersAutotextIsEditedInItsListAndOffersItsPhrases)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("folders.qzp"));
    QString folderId;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        TCustomQozData *folder =
            file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Greetings"), QString(), false);
        auto *f = static_cast<TCustomQozFolder *>(folder);
        auto *p = static_cast<TQozPhrase *>(f->InsertNew(f->LastChild(), dtPhrase, QStringLiteral("Hello"), QString(), false));
        p->SetData(QStringLiteral("Hello there"), {}, false, false, {}, {}, nullptr, nullptr, {});
        folderId = QString::number(folder->ID());
    });
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready"))) << session.LogText().toStdString();
        EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + folderId}), 0);
        ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Greetings"), 10000))
            << session.LogText().toStdString();
        const QString window = FocusProgramWindow(session.Process().processId());
        ASSERT_FALSE(window.isEmpty());
        // Without the editor the list stands at the top of the detail area:
        // a click into its empty row's autotext edit.
        const QPoint row = DetailTopRow(window, session.LogText());
        Xdotool({QStringLiteral("mousemove"), QString::number(row.x()), QString::number(row.y())});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(200);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("grx")});
        QThread::msleep(800);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
            screen->grabWindow(0).toImage().save(dir + QStringLiteral("/brevantix_folder_triggers_typed.png"));
        }
        session.Stop();
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Triggers saved: Greetings (1)")))
            << session.LogText().right(3000).toStdString();
    }
    TProgramSession again(list, QString());
    ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Phrase files loaded: 1 files, 1 autotexts")))
        << again.LogText().toStdString();
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready")));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    // The program's windows on the display: its main window, then the offer too.
    const auto programWindows = [&] {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(again.Process().processId())})
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    };
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("gr")));
    const qsizetype before = programWindows();
    // Where no caret is known the offer opens at the pointer.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("500")});
    keys.Type('x');
    // The folder's phrases are offered; a click on the first writes it.
    ASSERT_TRUE(WaitFor([&] { return programWindows() > before; }, 10000))
        << again.LogText().right(3000).toStdString();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
        screen->grabWindow(0).toImage().save(dir + QStringLiteral("/brevantix_folder_popup.png"));
    }
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("330"), QStringLiteral("510")});
    QThread::msleep(200);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // The phrase takes the place of the folder's abbreviation.
    EXPECT_TRUE(target.WaitLine(QStringLiteral("Hello there")))
        << target.Line().toStdString() << "\n" << again.LogText().right(3000).toStdString();
}
