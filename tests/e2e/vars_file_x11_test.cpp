// The macro-variables file named on the command line: read before the next
// phrase runs, written back after it, then forgotten.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "macrodialogs/macro_vars_file.h"
#include "tools/text_target_client.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{
using TPairs = QList<std::pair<QString, QString>>;

// Keeps the pairs in the order the loader hands them over, so comparing two results checks the
// order of the entries as well as their values.
TPairs ReadVars(const QString &File)
{
    TPairs r;
    LoadMacroVarsFile(File, [&](const QString &N, const QString &V) { r.append({N, V}); });
    return r;
}
} // namespace

TEST(VarsFileOnDisplay, NextPhraseReadsAndWritesTheFileOnce)
{
    QTemporaryDir data;
    const QString vars = data.filePath(QStringLiteral("vars.dat"));
    // Written out of order: the program writes its values sorted by name.
    ASSERT_TRUE(SaveMacroVarsFile(vars, {{QStringLiteral("b"), QStringLiteral("2")},
                                         {QStringLiteral("a"), QStringLiteral("1")}}));
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("vars.qzp")),
                                         {{QStringLiteral("vf"), QStringLiteral("done")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"));
    // The file has to be on disk before this start, since its path goes to the program as an
    // argument.
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-varsfile=") + vars}));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(keys.Open());
    ASSERT_TRUE(target.Focus(false));
    keys.SetActiveWindow(target.Window());
    // Types the abbreviation with the blank that ends it and waits for the whole line, not only
    // the new part. The target is not cleared between calls, so the second call expects "done done
    // ".
    const auto expand = [&](const QString &Shown) {
        for (const char c : {'v', 'f', ' '})
            keys.Type(c);
        return target.WaitLine(Shown);
    };

    ASSERT_TRUE(expand(QStringLiteral("done "))) << target.Line().toStdString();
    // The file began with b, so a in first place shows that the program has rewritten it. The wait
    // is needed because the text may reach the target before the file is written. While the list
    // is empty, value(0) gives an empty pair and the wait goes on.
    EXPECT_TRUE(WaitFor([&] { return ReadVars(vars).value(0).first == QLatin1String("a"); }, 15000));
    EXPECT_EQ(ReadVars(vars), (TPairs{{QStringLiteral("a"), QStringLiteral("1")},
                                      {QStringLiteral("b"), QStringLiteral("2")}}));

    // The next phrase leaves the file alone.
    ASSERT_TRUE(QFile::remove(vars));
    ASSERT_TRUE(expand(QStringLiteral("done done "))) << target.Line().toStdString();
    // Both runs must be logged as finished before the file is looked for; otherwise a late write
    // could come after the check and go unnoticed.
    EXPECT_TRUE(WaitFor([&] { return session.LogText().count(QLatin1String("Paste finished in")) == 2; },
                        15000));
    EXPECT_FALSE(QFile::exists(vars));
}
