// The global-variable panel offscreen: a real variable of a phrase file, the
// content and comment fields typed into with keys, checked by what the
// variable holds afterwards.
#include "editors/gvar_frame.h"
#include "file_fixture.h"
#include "macrodialogs/macro_edit_frame.h"
#include "phrasefiles/global_variables.h"
#include "phrasedata/services.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A new installation's texts: the panel shows its own English captions.
class EnglishTexts : public LanguageTexts
{
public:
    QString TranslateStr(int) const override { return {}; }
};

// The language service is a global pointer, and fTexts lives only as long as the fixture. SetUp()
// therefore keeps the old pointer and TearDown() puts it back before fTexts is destroyed.
class GlobalVarPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSavedTexts = Services().language;
        Services().language = &fTexts;
        fFile = fx.NewFile();
    }
    void TearDown() override { Services().language = fSavedTexts; }
    // DataModified is cleared last, after the setters, so that a true flag later can come only
    // from the panel under test.
    TGlobalVariable *Var(const QString &Name, const QString &Plain, const QString &SingleMacro = {})
    {
        TGlobalVariable *v = fFile->GetOrAddVar(Name, nullptr);
        v->SetSingleMacroName(SingleMacro);
        v->SetData(Plain, {}, false);
        v->SetComment(QStringLiteral("a note"));
        v->DataModified = false;
        return v;
    }
    FileFixture fx;
    EnglishTexts fTexts;
    LanguageTexts *fSavedTexts = nullptr;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_F(GlobalVarPanel, ShowsTheVariableAndWritesBackOnlyWhatWasEdited)
{
    struct TCase {
        const char *Name;
        QString Plain, SingleMacro;
        QString Shown;        // the field's text after the load
        QString TypedContent; // typed at the start of the content
        QString TypedComment; // typed at the start of the comment
        QString Stored, StoredComment;
    } cases[] = {
        {"plain text with a macro, unchanged", QStringLiteral("Dear {#date}"), {},
         QStringLiteral("Dear {#date}"), {}, {}, QStringLiteral("Dear {#date}"), QStringLiteral("a note")},
        {"plain text typed into", QStringLiteral("Dear {#date}"), {}, QStringLiteral("Dear {#date}"),
         QStringLiteral("My "), {}, QStringLiteral("My Dear {#date}"), QStringLiteral("a note")},
        {"the comment alone", QStringLiteral("Sales"), {}, QStringLiteral("Sales"), {}, QStringLiteral("old "),
         QStringLiteral("Sales"), QStringLiteral("old a note")},
        {"a single macro with its embedded part", QStringLiteral("{#date}%[%QOZ_EMBED_PARAMS%]%x"),
         QStringLiteral("date"), QString(), {}, {}, QStringLiteral("{#date}%[%QOZ_EMBED_PARAMS%]%x"),
         QStringLiteral("a note")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TGlobalVariable *v = Var(QStringLiteral("Greeting"), c.Plain, c.SingleMacro);
        // An empty Shown marks the single-macro row: its text is asked from the variable, since
        // the stored form with the embedded part is not what the field displays. The Stored column
        // then checks that the embedded part survives a save.
        const QString expectShown = c.Shown.isEmpty() ? v->SingleMacroTextWithEmbedAsParam() : c.Shown;
        TGVarFrame f;
        f.resize(500, 360);
        f.show();
        f.LoadVariable(v);
        EXPECT_TRUE(f.ContentLbl->text().contains(QStringLiteral("Greeting"))) << f.ContentLbl->text().toStdString();
        EXPECT_EQ(f.GlobalVarEdit->Text(), expectShown);
        EXPECT_EQ(f.CommentMemo->toPlainText(), QStringLiteral("a note"));
        EXPECT_FALSE(f.Edited());
        // The content keys go in without moving the caret first. "My " ending up before "Dear"
        // shows that a load leaves the caret at the start. The comment memo gets its caret placed
        // explicitly.
        if (!c.TypedContent.isEmpty())
            QTest::keyClicks(f.GlobalVarEdit->Editor(), c.TypedContent);
        if (!c.TypedComment.isEmpty()) {
            f.CommentMemo->moveCursor(QTextCursor::Start);
            QTest::keyClicks(f.CommentMemo, c.TypedComment);
        }
        // The result says something about the output target, not about whether text was written;
        // that is read from the variable in the lines below.
        EXPECT_FALSE(f.SaveData()) << "the panel has no output target";
        EXPECT_EQ(v->PlainText(), c.Stored);
        EXPECT_FALSE(v->IsRich()) << "plain text is saved without a formatted part";
        EXPECT_EQ(v->Comment(), c.StoredComment);
        // Each round asks for the name "Greeting" again. Without the deletion GetOrAddVar() would
        // hand back the variable of the round before, with its old state.
        fFile->DeleteVar(v);
    }
}

TEST_F(GlobalVarPanel, WithoutAVariableNothingIsWritten)
{
    TGlobalVariable *v = Var(QStringLiteral("Counter"), QStringLiteral("41"));
    TGVarFrame f;
    f.show();
    f.LoadVariable(v);
    // If the edit leaked through, the variable would read "941" instead of "41".
    QTest::keyClicks(f.GlobalVarEdit->Editor(), QStringLiteral("9"));
    ASSERT_TRUE(f.Edited());
    // A load without a node forgets the variable: the edit is not written.
    f.LoadData(nullptr, 0, false, false, false);
    EXPECT_EQ(f.Variable(), nullptr);
    EXPECT_FALSE(f.SaveData());
    EXPECT_EQ(v->PlainText(), QStringLiteral("41"));
    EXPECT_FALSE(v->DataModified);
    // The picture is for looking at only; its saving is not checked. It goes to
    // BVX_SCREENSHOT_DIR, or to the temporary folder when that is not set.
    const QString path = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                         QStringLiteral("/brevantix_global_variable_panel.png");
    f.LoadVariable(v);
    f.resize(520, 360);
    f.grab().save(path);
}
