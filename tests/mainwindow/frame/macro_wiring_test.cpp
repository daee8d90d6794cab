// The macro engine's hooks as the started window installs them: phrase
// references checked against the open phrase files, the desktop's browsers
// for the url macro, the typed text of the current window; none of them
// outlives the window.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "macros/launch_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/phrase_choice.h"
#include "macros/static_expander.h"
#include "phrasedata/phrase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;

TEST(MacroWiring, TheStartedWindowInstallsTheMacroHooks)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    // One browser among the desktop's applications.
    const QString apps = home.Home.filePath(QStringLiteral("share/applications"));
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + QStringLiteral("/quill.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Quill\nExec=/opt/quill/quill %u\n"
                "MimeType=x-scheme-handler/http;\n");
    entry.close();
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.Home.filePath(QStringLiteral("share"))));
    {
        std::unique_ptr<TqozMWnd4> w = home.StartWindow();
        TQozFile *file = home.AddFile(*w, QStringLiteral("Wiring"), QStringLiteral("wiring.qzp"));
        ASSERT_NE(file, nullptr);
        auto *phrase =
            static_cast<TQozPhrase *>(file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("a"), QString(), false));
        ASSERT_NE(phrase, nullptr);
        const QString id = phrase->GetUUID();
        EXPECT_FALSE(HasUnresolvedPhraseRefs(QStringLiteral("{#insert -id %1}").arg(id)));
        EXPECT_TRUE(HasUnresolvedPhraseRefs(QStringLiteral("{#insert -id %1}").arg(QString(36, u'0'))));
        // The phrases a text refers to, by id and by autotext (the editor's
        // "Open all in tabs").
        auto *other = static_cast<TQozPhrase *>(
            file->InsertNew(phrase, dtPhrase, QStringLiteral("b"), QString(), false));
        ASSERT_NE(other, nullptr);
        other->AddAutotextTrigger(QStringLiteral("wbx"), 0);
        QList<TCustomQozData *> linked;
        CollectReferencedPhrases(QStringLiteral("{#insert -id %1} and {#insert wbx}").arg(id),
                                 linked);
        EXPECT_EQ(linked, (QList<TCustomQozData *>{phrase, other}));
        ASSERT_TRUE(InstalledBrowserCommandHook);
        EXPECT_EQ(InstalledBrowserCommandHook(QStringLiteral("quill")), QStringLiteral("/opt/quill/quill"));
        // The typed-text facts have their port: no "not available" error.
        MacroError = 0;
        EXPECT_TRUE(ExecuteMacro(QStringLiteral("getwindowtitle")));
        EXPECT_NE(MacroError, int(kMacroErrUnknown));
    }
    EXPECT_FALSE(PhraseLookupHooks().FindNodeByPath);
    EXPECT_FALSE(InstalledBrowserCommandHook);
    EXPECT_FALSE(HasUnresolvedPhraseRefs(QStringLiteral("{#insert -id %1}").arg(QString(36, u'0'))));
    qputenv("XDG_DATA_HOME", oldData);
}
