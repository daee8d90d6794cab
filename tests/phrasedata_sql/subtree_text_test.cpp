// Subtree work handed to the phrase file: descriptions and contents read again
// for the subtree's condition, and the plain texts of a subtree.

#include "phrasedata/test_doubles.h"

#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Stands in for a database file and writes down what it is asked to read. One list keeps both
// kinds of call in order, so a test can compare it whole.
class ReloadingFile : public TestFile {
public:
    using TestFile::TestFile;
    QStringList calls;
    void ReLoadDescriptions(const QString &cond) override { calls << QStringLiteral("desc ") + cond; }
    void LoadPhraseContent(const QString &cond, const QString &where, bool caseSensitive) override
    {
        calls << QStringLiteral("content %1 | %2 | %3").arg(cond, where).arg(caseSensitive);
    }
};

// The texts are added to what s already holds, with a carriage return before each, and f's phrases
// come before the later e. "{#date}" is left out as a macro, "{# only" has no closing brace and
// stays, and the variable adds nothing.
TEST(SubtreeText, PlainTextsDepthFirstWithoutMacroTexts)
{
    TreeFixture t;
    t.Phrase(t.file, QStringLiteral("a"), QStringLiteral("one"));
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    t.Phrase(f, QStringLiteral("b"), QStringLiteral("two"));
    t.Phrase(f, QStringLiteral("c"), QStringLiteral("{#date}"));
    t.Phrase(f, QStringLiteral("d"), QStringLiteral("{# only"));
    f->InsertNew(f->LastChild(), dtVariable, QStringLiteral("n"), QString(), true);
    t.Phrase(t.file, QStringLiteral("e"), QStringLiteral("three"));
    QString s = QStringLiteral("x");
    t.file->GetAllPhraseText(s, true);
    EXPECT_EQ(s, QStringLiteral("x\rone\rtwo\r{# only\rthree"));
}

TEST(SubtreeText, ReloadsGoToTheFileWithTheSubtreeCondition)
{
    TreeFixture t;
    // Add builds the node with the kind registered at that moment, so this has to come before it.
    RegisterNodeKind(dtFile, [](TCustomQozData *m, TCustomQozData *f, TCustomQozData *p,
                                const QString &d, const QString &o) {
        return std::make_unique<ReloadingFile>(m, f, p, d, o);
    });
    auto *file = static_cast<ReloadingFile *>(t.main->Add(dtFile, QStringLiteral("R"), QString(), false));
    TQozFolder *a = t.Folder(file, QStringLiteral("a"));
    TQozFolder *b = t.Folder(a, QStringLiteral("b"));
    // Keys are given on first use.
    a->ID();
    b->ID();
    a->IDStr();
    b->IDStr();
    // Rows are found by their parent, so a list of folder keys covers the phrases too: a alone, or
    // a and b when recursing.
    const QString own = QStringLiteral("pid = '%1'").arg(a->GetIDStrNoReg());
    const QString tree = own + QStringLiteral(" OR pid = '%1'").arg(b->GetIDStrNoReg());
    ASSERT_NE(own, QStringLiteral("pid = ''"));
    // Contents are asked for only if neither setting is on; descriptions are asked for in all four
    // cases.
    const struct {
        bool loadAll, sizeShown, recurse;
        QStringList calls;
    } cases[] = {
        {false, false, false, {QStringLiteral("desc ") + own, QStringLiteral("content %1 | plain LIKE :t | 1").arg(own)}},
        {false, false, true, {QStringLiteral("desc ") + tree, QStringLiteral("content %1 | plain LIKE :t | 1").arg(tree)}},
        // Contents are all loaded already: only descriptions are read.
        {true, false, true, {QStringLiteral("desc ") + tree}},
        {false, true, false, {QStringLiteral("desc ") + own}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.calls.join(u';').toStdString());
        Services().settings.LoadAllSQLData = c.loadAll;
        Services().settings.SizeColumnShown = c.sizeShown;
        // The file serves all the cases, so calls of the previous one have to go first.
        file->calls.clear();
        a->ChildrenReloadDesc(c.recurse);
        a->LoadPhrasesContainingText(QStringLiteral("plain LIKE :t"), true, c.recurse);
        EXPECT_EQ(file->calls, c.calls);
    }
}

} // namespace
