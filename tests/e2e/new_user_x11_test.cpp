// A new user's program: started once without any settings it writes its own
// config.xml; started again with that file and a phrase file added to it, an
// abbreviation fires after a blank or a full stop, not inside a word.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <QDomDocument>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Puts the phrase-file list into the program's own config.xml, leaving
// everything else as the program wrote it.
bool AddPhraseFileList(const QString &Config, const QString &List)
{
    QFile f(Config);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return false;
    f.close();
    QDomDocument list;
    if (!list.setContent(List))
        return false;
    QDomElement root = doc.documentElement().firstChildElement(QStringLiteral("qozconfig"));
    QDomElement files = root.firstChildElement(QStringLiteral("PhraseFile"));
    if (files.isNull())
        files = root.appendChild(doc.createElement(QStringLiteral("PhraseFile"))).toElement();
    QDomElement data = files.firstChildElement(QStringLiteral("Data"));
    if (!data.isNull())
        files.removeChild(data);
    data = files.appendChild(doc.createElement(QStringLiteral("Data"))).toElement();
    data.appendChild(doc.importNode(list.documentElement(), true));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(doc.toByteArray()) > 0;
}

} // namespace

TEST(NewUserOnDisplay, AbbreviationsFireAfterTheWrittenBoundaries)
{
    TProgramRun run;
    const QString config = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml"));
    ASSERT_FALSE(QFile::exists(config));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    run.Stop();
    ASSERT_TRUE(QFile::exists(config)) << run.LogText().toStdString();
    // The next start's log is the one to follow.
    QDir logs(run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        ASSERT_TRUE(logs.remove(f));

    QTemporaryDir data;
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("new.qzp")),
                                         {{QStringLiteral("btw"), QStringLiteral("by the way")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    ASSERT_TRUE(AddPhraseFileList(config, list));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Phrase files loaded: 1 files, 1 autotexts")))
        << run.LogText().toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready")));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Hook Ready")));

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    ASSERT_TRUE(keys.Open());
    ASSERT_TRUE(target.Focus(false));
    keys.SetActiveWindow(target.Window());
    const auto count = [&](const char *Line) { return run.LogText().count(QLatin1String(Line)); };

    // Word by word: each word typed once the target shows the one before as
    // the program leaves it.
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> steps; // typed, then shown
    };
    const std::vector<Case> cases = {
        {"after a blank", {{"a ", "a "}, {"btw ", "a by the way "}}},
        {"after a full stop", {{"x.btw ", "x.by the way "}}},
        {"one right after another", {{"btw ", "by the way "}, {"btw ", "by the way by the way "}}},
        {"inside a word", {{"xbtw ", "xbtw "}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(target.Clear());
        for (const auto &[typed, shown] : c.steps) {
            const qsizetype chars = count("End char processing");
            ASSERT_TRUE(TypeSeen(keys, target, QString::fromLatin1(typed))) << target.Line().toStdString();
            EXPECT_TRUE(target.WaitLine(QString::fromLatin1(shown)))
                << target.Line().toStdString() << "\n" << run.LogText().right(3000).toStdString();
            // Every key has been through the program before the next word.
            ASSERT_TRUE(WaitFor([&] { return count("End char processing") >= chars + qsizetype(strlen(typed)); },
                                15000));
        }
        EXPECT_EQ(target.Line(), QString::fromLatin1(c.steps.back().second));
    }
    EXPECT_EQ(count("Paste finished in"), 4);
}
