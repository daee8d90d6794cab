// Typing an abbreviation into another application with the real program
// running: the hook library sees the keys, the program finds the phrase of
// its phrase file and types or pastes it into the application.
#include "e2e_keyboard.h"
#include "e2e_program_suite.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "tools/text_target_client.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{

const QString kLong = QString(800, u'x').replace(400, 1, QStringLiteral("-middle-"));

// A formatted phrase as the phrase editor stores it: a bold word and a
// macro run in the program's RTF, with no plain text beside it.
QByteArray FormattedPhrase()
{
    RichDocument doc;
    QTextCharFormat bold = doc.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
    doc.InsertText(QStringLiteral("Formatted"));
    doc.SetCurTextStyleNo(0);
    InsertPhraseText(doc, QStringLiteral(" {#date -f yyyy} text"), -1, true);
    return GetRichViewRVF(doc);
}

class ExpansionOnDisplay : public TProgramSuite<ExpansionOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("e2e.qzp")),
            {{QStringLiteral("mfg"), QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen")},
             {QStringLiteral("lng"), kLong},
             {QStringLiteral("jahr"), QStringLiteral("{#date -f yyyy}")},
             {QStringLiteral("frm"), QString(), 0, {}, FormattedPhrase()}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // Abbreviations count after tab, blank and line end; the target is
        // cleared behind the program's back, so its text runs on there.
        StartProgram(list, QStringLiteral("<UseClbFrom>750</UseClbFrom><CharsBefore>#9 #13</CharsBefore>"),
                     {QStringLiteral("Phrase files loaded: 1 files, 4 autotexts"), QStringLiteral("Main window ready")});
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FocusTarget());
        ASSERT_TRUE(fTarget->Clear());
    }
};

} // namespace

TEST_F(ExpansionOnDisplay, AbbreviationAndBlankBecomeThePhrase)
{
    struct Case {
        const char *name;
        QString typed;
        QString shown;
        bool pasted; // one insert, not a key per character
    };
    const std::vector<Case> cases = {
        // Typed by keys; the two letters beyond the layout go through the remap.
        {"typed", QStringLiteral("mfg "), QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen "), false},
        // Above UseClbFrom: pasted through the clipboard.
        {"pasted", QStringLiteral("lng "), kLong + u' ', true},
        // The date macro gives the current year.
        {"macro", QStringLiteral("jahr "), QString::number(QDate::currentDate().year()) + u' ', false},
        // A formatted phrase runs from its formatted document, its macro run evaluated.
        {"formatted", QStringLiteral("frm "),
         QStringLiteral("Formatted %1 text ").arg(QDate::currentDate().year()), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fTarget->Clear());
        ASSERT_TRUE(TypeSeen(c.typed.chopped(1))) << fTarget->Line().toStdString();
        const int before = fTarget->LineChanges();
        ASSERT_TRUE(TypeSeen(QStringLiteral(" ")));
        EXPECT_TRUE(fTarget->WaitLine(c.shown))
            << fTarget->Line().left(80).toStdString() << "\n"
            << fSession->LogText().right(3000).toStdString();
        // Backspaces, the phrase, the blank: by keys a change per character.
        const int changes = fTarget->LineChanges() - before;
        if (c.pasted)
            EXPECT_LT(changes, 12);
        else
            EXPECT_GE(changes, int(c.shown.size()) - int(c.typed.size()) + 1);
    }
}

TEST_F(ExpansionOnDisplay, AbbreviationInsideAWordStaysAsTyped)
{
    const auto count = [this](const char *Line) { return fSession->LogText().count(QLatin1String(Line)); };
    const qsizetype chars = count("End char processing"), runs = count("Checking phrases to paste");
    ASSERT_TRUE(TypeSeen(QStringLiteral("xmfg ")));
    ASSERT_TRUE(fTarget->WaitLine(QStringLiteral("xmfg ")));
    // Every key has been through the program, and none found a phrase.
    ASSERT_TRUE(WaitFor([&] { return count("End char processing") >= chars + 5; }, 15000));
    EXPECT_EQ(count("Checking phrases to paste"), runs);
    EXPECT_EQ(fTarget->Line(), QStringLiteral("xmfg "));
}
