// Blanks and line ends taken off the edges of the document text of RTF
// texts as word processors and editors write them.
#include "foundation/rtf_blanks.h"
#include "support/test_paths.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace Qt::StringLiterals;

namespace {

QString ReadFixture(const char *Name)
{
    QFile f(test::FixturePath(QString::fromLatin1(Name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
    return QString::fromLatin1(f.readAll());
}

} // namespace

TEST(RtfEdgeBlanks, LetterWithHeaderTablesLosesTheBlanksOfItsPlainText)
{
    // Its plain text is "  Dear team,\r\nSee you. \r\n": two leading blanks,
    // one trailing blank, one trailing line end. The font table's blank stays.
    const QString rtf = ReadFixture("rtf/letter.rtf");
    EXPECT_EQ(RemoveRtfEdgeBlanks(rtf, 2, 1, 1), ReadFixture("rtf/letter_trimmed.rtf"));
    EXPECT_EQ(RemoveRtfEdgeBlanks(rtf, 0, 0, 0), rtf);
}

TEST(RtfEdgeBlanks, OnlyShownBlanksAndBreaksAtTheEdgesGo)
{
    struct Case {
        const char *Note;
        int Lead, Blanks, Breaks;
        QString In, Out;
    };
    const Case cases[] = {
        {"a control word's delimiter is no blank", 1, 1, 0, uR"({\rtf1\ansi\f0 \fs20  x \par})"_s,
         uR"({\rtf1\ansi\f0 \fs20 x\par})"_s},
        {"header tables and {\\*} groups are no text", 1, 0, 0,
         uR"({\rtf1{\fonttbl{\f0\fnil  Arial;}}{\colortbl;\red0\green0\blue0;}{\*\expandedcolortbl;;} Hi})"_s,
         uR"({\rtf1{\fonttbl{\f0\fnil  Arial;}}{\colortbl;\red0\green0\blue0;}{\*\expandedcolortbl;;}Hi})"_s},
        {"a blank inside a formatting group", 0, 1, 0, uR"({\rtf1 end.{\b  }\par})"_s,
         uR"({\rtf1 end.{\b }\par})"_s},
        {"the mark that closes the last paragraph is no line end", 0, 0, 2,
         uR"({\rtf1 a\par\par\par})"_s, uR"({\rtf1 a\par})"_s},
        {"a line break is a line end", 0, 0, 1, uR"({\rtf1 a\line\par})"_s, uR"({\rtf1 a\par})"_s},
        {"only a paragraph mark closes", 0, 0, 1, uR"({\rtf1 a\line})"_s, uR"({\rtf1 a})"_s},
        {"blanks before the line ends", 0, 2, 1, u"{\\rtf1 a  \\par\r\n\\par\r\n}"_s,
         u"{\\rtf1 a\r\n\\par\r\n}"_s},
        {"backslash and line end is a paragraph mark", 0, 0, 1, u"{\\rtf1 a\\\r\n\\par}"_s,
         uR"({\rtf1 a\par})"_s},
        {"fewer blanks than asked", 3, 0, 0, uR"({\rtf1  a})"_s, uR"({\rtf1 a})"_s},
        {"a tab stops the leading blanks", 2, 0, 0, uR"({\rtf1 \tab  a})"_s,
         uR"({\rtf1 \tab  a})"_s},
        {"a hex blank is a blank, a non-breaking space is not", 0, 2, 0,
         uR"({\rtf1 a\~\'20\par})"_s, uR"({\rtf1 a\~\par})"_s},
        {"a Unicode character's fallback is part of it", 0, 1, 0,
         uR"({\rtf1 x\u8364\'80 \par})"_s, uR"({\rtf1 x\u8364\'80\par})"_s},
        {"a fallback blank is not shown", 0, 1, 0, uR"({\rtf1 x\u8364  \par})"_s,
         uR"({\rtf1 x\u8364  \par})"_s},
        {"escaped backslash is text", 0, 1, 0, uR"({\rtf1 a\\ \par})"_s,
         uR"({\rtf1 a\\\par})"_s},
        {"bookmark between text and blank", 0, 1, 0, uR"({\rtf1 a {\*\bkmkstart x}\par})"_s,
         uR"({\rtf1 a{\*\bkmkstart x}\par})"_s},
        {"field instruction hidden, result shown", 1, 0, 0,
         uR"({\rtf1 {\field{\*\fldinst HYPERLINK "u"}{\fldrslt  go}}})"_s,
         uR"({\rtf1 {\field{\*\fldinst HYPERLINK "u"}{\fldrslt go}}})"_s},
        {"binary data is skipped", 1, 0, 0, uR"({\rtf1 \bin2  x y\par})"_s,
         uR"({\rtf1 \bin2  xy\par})"_s},
        {"a picture is no text", 1, 0, 0, uR"({\rtf1 {\pict\pngblip 89504e47} x})"_s,
         uR"({\rtf1 {\pict\pngblip 89504e47}x})"_s},
        {"only blanks", 2, 2, 0, uR"({\rtf1 \f0   \par})"_s, uR"({\rtf1 \f0 \par})"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemoveRtfEdgeBlanks(c.In, c.Lead, c.Blanks, c.Breaks), c.Out) << c.Note;
}

TEST(RtfEdgeBlanks, LastParagraphMarkBeforeTheClosingBrace)
{
    const struct {
        QString In, Out;
    } cases[] = {
        {uR"({\rtf1 x\par })"_s, uR"({\rtf1 x})"_s},
        {u"{\\rtf1 x\\par\r\n}\r\n"_s, u"{\\rtf1 x}\r\n"_s},
        {uR"({\rtf1 x\\par})"_s, uR"({\rtf1 x\\par})"_s},
        {uR"({\rtf1 x\\\par})"_s, uR"({\rtf1 x\\})"_s},
        {uR"({\rtf1 x\pard})"_s, uR"({\rtf1 x\pard})"_s},
        {uR"({\rtf1 x\par  })"_s, uR"({\rtf1 x\par  })"_s},
        {uR"({\rtf1 x\par}y)"_s, uR"({\rtf1 x\par}y)"_s},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrimRtfLastPar(c.In), c.Out) << c.In.toStdString();
}
