// Formatted phrases output by the real engine through their formatted
// document: the text before a key macro is pasted first with its
// formatting, the key goes to the target, the rest is pasted last; empty
// variables follow the empty-variables setting.
#include "road_fixture.h"

#include "expansion/formatted_output.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_text_services.h"
#include "macros/macro_state.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/phrase_file.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace bvx::test
{
namespace
{

class FormattedRun : public RoadFixture
{
protected:
    FormattedRun()
    {
        RegisterPhraseFileKind();
        savedRich = std::exchange(Services().richText, &richText);
        RichFormRunner() = &ExecuteRichForm;
        file = dynamic_cast<TQozFile *>(tree.main->Add(dtFile, QStringLiteral("Rich"), QString(), false));
    }
    ~FormattedRun() override
    {
        RichFormRunner() = nullptr;
        Services().richText = savedRich;
    }
    // A formatted phrase: a bold word, then Rest as phrase text.
    TQozPhrase *Formatted(const QString &Rest)
    {
        RichDocument doc;
        // A variable reference is a label, as the editor stores it.
        const qsizetype var = Rest.indexOf(u"{{");
        if (var >= 0) {
            const qsizetype end = Rest.indexOf(u"}}", var) + 2;
            InsertPhraseText(doc, Rest.left(var), 0, true);
            const QString ref = Rest.mid(var, end - var);
            doc.InsertLabel(rvsMacroLabel, ref.mid(2, ref.size() - 4), ref, QColor(Qt::yellow));
            InsertPhraseText(doc, Rest.mid(end), 0, true);
        } else {
            InsertPhraseText(doc, Rest, 0, true);
        }
        QTextCharFormat bold = doc.TextStyle(0);
        bold.setFontWeight(QFont::Bold);
        doc.Caret().setPosition(0);
        doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
        doc.InsertText(QStringLiteral("Bold"));
        TQozPhrase *p = AddPhrase(QStringLiteral("fr"), QString(), 0, nullptr, file);
        p->SetData(QString(), GetRichViewRVF(doc), false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }

    TRichTextServices richText;
    RichTextServices *savedRich = nullptr;
    TQozFile *file = nullptr;
};

TEST_F(FormattedRun, AKeyMacroSplitsThePasteAndTheKeyGoesBetween)
{
    TQozPhrase *p = Formatted(QStringLiteral(" word {#ENTER} word2"));
    ASSERT_EQ(p->ViewMode(), 1);
    exp.OutputPhrase(p, false, true, {}, {}, false);
    // Two pastes: "Bold word " formatted, then the rest.
    EXPECT_EQ(clipboard.Fills, 2);
    EXPECT_EQ(clipboard.Text, QStringLiteral(" word2"));
    EXPECT_TRUE(keys.Events.contains(QStringLiteral("Enter")) ||
                keys.Events.contains(QStringLiteral("vk13")))
        << keys.Text().toStdString();
    EXPECT_FALSE(clipboard.Text.contains(u"{#"));
}

TEST_F(FormattedRun, EmptyVariablesFollowTheSetting)
{
    file->GetOrAddVar(QStringLiteral("empty"), nullptr);
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "empty variables allowed" : "empty variables kept as written");
        exp.RoadSettings.AllowEmptyVars = allow;
        clipboard = TFakeClipboard();
        TQozPhrase *p = Formatted(QStringLiteral(" [{{empty}}] end"));

        exp.OutputPhrase(p, false, true, {}, {}, false);
        EXPECT_EQ(clipboard.Fills, 1);
        EXPECT_EQ(clipboard.Text.trimmed(),
                  allow ? QStringLiteral("Bold [] end") : QStringLiteral("Bold [{{empty}}] end"));
        QTextDocument html;
        html.setHtml(clipboard.HTML);
        EXPECT_EQ(html.toPlainText().trimmed(), clipboard.Text.trimmed());
    }
    exp.RoadSettings.AllowEmptyVars = false;
}

} // namespace
} // namespace bvx::test
