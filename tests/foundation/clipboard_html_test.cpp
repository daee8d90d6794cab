#include "foundation/clipboard.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(ClipboardHtml, BuildLayoutOffsets)
{
    QString h = "ab";
    BuildClipboardHTML(h);
    EXPECT_EQ(h, "Version:1.0\r\nStartHTML:00000097\r\nEndHTML:00000163\r\nStartFragment:00000129\r\n"
                 "EndFragment:00000131\r\n<html><body><!--StartFragment-->ab<!--EndFragment--></body></html>");
    // The offsets point at the fragment and the end of the document.
    EXPECT_EQ(h.mid(129, 2), "ab");
    EXPECT_EQ(h.size(), 163);
    EXPECT_EQ(h.indexOf("<html>"), 97);
}

TEST(ClipboardHtml, ExtractFragment)
{
    struct Case { QString html; QString fragment; };
    const Case cases[] = {
        {"x<!--StartFragment-->frag<!--EndFragment-->y", "frag"},
        {"<!--startfragment--><b>B</b><!--ENDFRAGMENT-->", "<b>B</b>"},
        {"<html><body>no markers</body></html>", ""},
        {"<!--StartFragment-->open only", ""},
        // Word HTML: from "<html" to the end marker, the start marker taken out.
        {"Version:1.0\r\n<html><head><meta name=Generator content=Word.Document></head>"
         "<body><!--StartFragment-->W<!--EndFragment--></body></html>",
         "<html><head><meta name=Generator content=Word.Document></head><body>W"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractHTMLFragment(c.html), c.fragment) << c.html.toStdString();
}

TEST(ClipboardHtml, ExtractBodyDecodesUtf8)
{
    QString h = QString::fromLatin1(QByteArray("<html><BODY>gr\xC3\xBC\xC3\x9F</BODY></html>"));
    ExtractHTMLBody(h);
    EXPECT_EQ(h, QString::fromUtf8("grüß"));

    QString lower = "<body>plain</body>";
    ExtractHTMLBody(lower);
    EXPECT_EQ(lower, "plain");

    // Not UTF-8: the cut text stays as it is.
    QString latin = QString::fromLatin1(QByteArray("<body>caf\xE9</body>"));
    ExtractHTMLBody(latin);
    EXPECT_EQ(latin, QString::fromLatin1("caf\xE9"));

    // Already decoded text is not decoded twice.
    QString wide = QString::fromUtf8("<body>€ ü</body>");
    ExtractHTMLBody(wide);
    EXPECT_EQ(wide, QString::fromUtf8("€ ü"));
}

TEST(ClipboardHtml, DropFilesBlock)
{
    const QByteArray block = AllocClipboardText("C:\\a");
    const QByteArray want("\x14\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\x01\0\0\0"
                          "C\0:\0\\\0a\0" "\0\0" "\0\0", 32);
    EXPECT_EQ(block, want);
    const QByteArray two = BuildDropFilesBlock({"a", "b"});
    EXPECT_EQ(two.mid(20), QByteArray("a\0\0\0b\0\0\0\0\0", 10));
    EXPECT_EQ(AllocClipboardAnsi("hi"), QByteArray("h\0i\0\0\0", 6));
}

TEST(ClipboardLevels, ClearingLevels)
{
    SavedClipboard.assign(2, TClipboardBuffer(1));
    ClearSavedClipboardLevel(1);
    ASSERT_EQ(SavedClipboard.size(), 2u);
    EXPECT_TRUE(SavedClipboard[1].empty());
    EXPECT_EQ(SavedClipboard[0].size(), 1u);
    ClearSavedClipboardLevel(5);
    ClearSavedClipboard();
    EXPECT_TRUE(SavedClipboard.empty());
}
