// A counter variable set in its detail panel on the display: the value typed
// into the panel and an abbreviation into its trigger list are stored; typed
// in another application, the abbreviation writes the value, and the next
// time the value counted on.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "e2e_xdotool.h"
#include "tools/text_target_client.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Where the window's last "Editor fields" line puts the field Name.
QPoint LoggedField(const QString &Log, const QString &Name)
{
    // A null point stands for "not found" and comes back while the line or the name is not there
    // yet, so callers can test isNull and ask again. A field logged at exactly 0,0 would look the
    // same.
    const qsizetype at = Log.lastIndexOf(QStringLiteral("Editor fields: "));
    if (at < 0)
        return {};
    // The search stays within that one line, up to its line break. With "ValueEdit 640,300" in it
    // the result is QPoint(640, 300); a minus sign is accepted too, and \b keeps the name from
    // matching the tail of a longer word.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1 (-?\\d+),(-?\\d+)").arg(Name))
            .match(Log.mid(at, Log.indexOf(u'\n', at) - at));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

void ClickAt(QPoint At)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y())});
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // The keys that follow a click go to whatever has the focus, so the field gets a moment to
    // take it.
    QThread::msleep(200);
}

} // namespace

TEST(CounterPanelOnDisplay, AValueSetInThePanelIsWrittenAndCountedOn)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("counter.qzp"));
    QString id;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        // The cast is unchecked: it relies on dtVariable being the type asked for, so the two must
        // be changed together.
        auto *var = static_cast<TQozVariable *>(
            file->InsertNew(file->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), false));
        // The stored value differs from the 41 typed later, so a 41 in the target can only come
        // from the panel. The step of 1 makes the second writing 42.
        var->SetValue(0);
        var->SetIncrement(1);
        id = QString::number(var->ID());
    });
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready"))) << session.LogText().toStdString();
        // The second start only hands the id over. That the panel really opened is seen in the log
        // of the session already running, hence the wait after it.
        EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + id}), 0);
        ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Counter"), 10000))
            << session.LogText().toStdString();
        const QString window = FocusProgramWindow(session.Process().processId());
        ASSERT_FALSE(window.isEmpty());
        QPoint value, abbrev;
        ASSERT_TRUE(WaitFor([&] {
            const QString log = session.LogText();
            // A fields line older than the last LoadFrame line belongs to a frame shown before,
            // and its positions would send the clicks astray. The wait goes on until the fields
            // are logged after the load.
            if (log.lastIndexOf(QStringLiteral("Editor fields: ")) < log.lastIndexOf(QStringLiteral("LoadFrame: ")))
                return false;
            value = LoggedField(log, QStringLiteral("ValueEdit"));
            abbrev = LoggedField(log, QStringLiteral("Autotext"));
            return !value.isNull() && !abbrev.isNull();
        }, 10000)) << session.LogText().right(3000).toStdString();
        ClickAt(value);
        // Selecting everything first lets the typed digits replace the 0 in the field instead of
        // joining it.
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        // The 40 is the delay between keys in milliseconds; the 41 is the text.
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("41")});
        ClickAt(abbrev);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("cnq")});
        QThread::msleep(800);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                                 QStringLiteral("/brevantix_counter_panel.png"));
        // The log is read after the stop, so lines written while the program closes count too. The
        // second session below starts from the same list once this one has ended.
        session.Stop();
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Triggers saved: Counter (1)")))
            << session.LogText().right(3000).toStdString();
    }
    TProgramSession again(list, QString());
    ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready"))) << again.LogText().toStdString();
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    // Only the first two letters are waited for. The q completes the abbreviation, and "cnq" may
    // be replaced before it could be seen in the target.
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("cn")));
    keys.Type('q');
    EXPECT_TRUE(target.WaitLine(QStringLiteral("41")))
        << target.Line().toStdString() << "\n" << again.LogText().right(3000).toStdString();
    // The blank parts the first value from the next abbreviation, which would otherwise follow the
    // digits directly as "41cn".
    keys.Type(' ');
    ASSERT_TRUE(target.WaitLine(QStringLiteral("41 "))) << target.Line().toStdString();
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("cn")));
    keys.Type('q');
    EXPECT_TRUE(target.WaitLine(QStringLiteral("41 42")))
        << target.Line().toStdString() << "\n" << again.LogText().right(3000).toStdString();
}
