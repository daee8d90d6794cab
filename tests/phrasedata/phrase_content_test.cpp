/*
 * Checks how a phrase stores its plain, rich, HTML and graphic content and what it derives from
 * it: view mode, paste type, icon, addresses and text for execution. Most tests load the phrase of
 * the Content fixture with SetDataStream and then read the derived values back. SetData is the
 * variant that reports whether something changed and marks phrase and file as modified. The last
 * test builds its own tree, because it needs a special file whose texts are taken literally.
 */
#include "test_doubles.h"

#include "foundation/ciphers.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Gives each test a fresh tree with one empty phrase. The tree must stay declared before the
// phrase, since members are initialised in that order and p is created through t.
class Content : public ::testing::Test {
protected:
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
};

TEST_F(Content, DerivedViewModePrefersHtml)
{
    p->SetDataStream(QStringLiteral("x"), QByteArray("{\\rtf1 x}"), false, false, {}, {}, nullptr,
                     nullptr, QStringLiteral("<b>x</b>"));
    // The value -1 asks the phrase to work out the mode from its content. Plain, rich and HTML
    // text are all present, and HTML wins with mode 3.
    p->SetViewMode(-1);
    EXPECT_EQ(p->ViewMode(), 3);
}

TEST_F(Content, SettingGraphicModeDropsTexts)
{
    p->SetDataStream(QStringLiteral("plain"), QByteArray("{\\rtf1 r}"), false, false, {}, {},
                     nullptr, nullptr, QStringLiteral("<i>h</i>"));
    // Leaving for mode 0 drops the HTML but keeps the rich text. Mode 2, the graphic mode, then
    // drops the plain and rich text as well, so switching modes loses data.
    p->SetViewMode(0);
    EXPECT_EQ(p->StoredRichText(), QByteArray("{\\rtf1 r}"));
    EXPECT_TRUE(p->StoredHTML().isEmpty());
    p->SetViewMode(2);
    EXPECT_TRUE(p->GetPlainText(false).isEmpty());
    EXPECT_TRUE(p->StoredRichText().isEmpty());
    EXPECT_EQ(p->IconIndex(), 85);
}

TEST_F(Content, UnchangedSetDataReportsNothing)
{
    p->SetDataStream(QStringLiteral("same"), {}, false, false, {}, {}, nullptr, nullptr, {});
    // Loading the phrase may have set both flags, so they are cleared to let the checks below see
    // the effect of SetData alone.
    t.file->modified = false;
    p->ContentModified = false;
    EXPECT_FALSE(p->SetData(QStringLiteral("same"), {}, false, false, {}, {}, nullptr, nullptr, {}));
    EXPECT_FALSE(t.file->modified);
    // Even with the comparison switched off, storing the same text must not mark the content as
    // modified.
    p->SkipDataCheck = true;
    p->SetData(QStringLiteral("same"), {}, false, false, {}, {}, nullptr, nullptr, {});
    EXPECT_FALSE(p->ContentModified);
    EXPECT_TRUE(p->SetData(QStringLiteral("new"), {}, false, false, {}, {}, nullptr, nullptr, {}));
    EXPECT_TRUE(p->ContentModified);
    EXPECT_TRUE(t.file->modified);
}

TEST_F(Content, PasteTypeFollowsClipboardThreshold)
{
    // The fixture sets UseClbFrom to 100. A text of 101 characters is over it and gives type 0,
    // while one of exactly 100 still gives type 1.
    p->SetDataStream(QString(101, u'a'), {}, false, false, {}, {}, nullptr, nullptr, {});
    EXPECT_EQ(p->PasteType(), 0);
    p->SetDataStream(QString(100, u'a'), {}, false, false, {}, {}, nullptr, nullptr, {});
    EXPECT_EQ(p->PasteType(), 1);
    // The value 1 does not follow the "longer than" rule: a text of one character already gives
    // type 0. The fixture puts the old settings back when the test ends.
    Services().settings.UseClbFrom = 1;
    p->SetDataStream(QStringLiteral("b"), {}, false, false, {}, {}, nullptr, nullptr, {});
    EXPECT_EQ(p->PasteType(), 0);
}

TEST_F(Content, EmbedParamsOfTheNearestFolder)
{
    TQozFolder *outer = t.Folder(t.file, QStringLiteral("outer"));
    TQozFolder *inner = t.Folder(outer, QStringLiteral("inner"));
    // The parameters sit on the outer folder and the phrase in the inner one, which has none, so
    // the search has to climb. The value mark is replaced by the phrase's text, but just when
    // GetPlainText is asked to apply the parameters.
    outer->SetEmbedParams(QStringLiteral("%[%QOZ_EMBED_PARAMS%]%<b>%[%value%]%</b>"));
    TQozPhrase *q = t.Phrase(inner, QStringLiteral("q"), QStringLiteral("text"));
    EXPECT_EQ(q->GetPlainText(true), QStringLiteral("<b>text</b>"));
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("text"));
}

TEST_F(Content, RichFormatDetection)
{
    p->SetDataStream(QStringLiteral("x"), QByteArray("{\\RTF1 x}"), true, false, {}, {}, nullptr,
                     nullptr, {});
    EXPECT_FALSE(p->NewRichFormat() && p->StoredRichText().startsWith("{\\RTF") == false);
    // Content that starts with "-8" instead of an RTF header is taken as the new rich format.
    p->SetDataStream(QStringLiteral("x"), QByteArray("-8 native"), false, false, {}, {}, nullptr,
                     nullptr, {});
    EXPECT_TRUE(p->NewRichFormat());
}

TEST_F(Content, HtmlPlaceholdersBecomeFileAddresses)
{
    TQozPhrase *h = t.Phrase(t.file, QStringLiteral("h"));
    // The image list has one entry, one.png. Placeholder 0 therefore becomes that name, while 7 is
    // beyond the list and stays as the file name "7" in the phrase's folder.
    h->OnDataTag(QStringLiteral("htmlimages"), Base64Text(QStringLiteral("one.png").toUtf8(), true));
    h->OnDataTag(QStringLiteral("html"),
                 Base64Text(QStringLiteral("<img src=\"[QOZ_IMAGE/0]\"><img src=\"[QOZ_IMAGE/7]\">").toUtf8(), true));
    const QString folder = h->FilesFolder();
    EXPECT_EQ(h->HTMLText(), QStringLiteral("<img src=\"file://") + folder +
                                 QStringLiteral("one.png\"><img src=\"file://") + folder +
                                 QStringLiteral("7\">"));
}

TEST_F(Content, UrlPatternsCompileAndFindDisguisedMail)
{
    EXPECT_TRUE(URLPatternsValid());
    // The text holds two addresses, but the one inside the macro must not be found, so the count
    // is 1. The other is written with [at] and [dot] and comes back in its normal form.
    p->SetDataStream(QStringLiteral("write to anna [at] example [dot] com {#insert x@y.org} now"),
                     {}, false, false, {}, {}, nullptr, nullptr, {});
    QStringList found;
    QList<int> kinds;
    EXPECT_EQ(p->FindURLs(found, kinds), 1);
    EXPECT_EQ(found, QStringList{QStringLiteral("anna@example.com")});
    int type = -1;
    EXPECT_EQ(p->FindURL(type), QStringLiteral("anna@example.com"));
    EXPECT_EQ(type, 0);
}

TEST_F(Content, AddressesAreFoundByKindInTheTextAsItStands)
{
    // A row gives a text, the addresses expected in text order and their kinds: 0 for mail, 1 for
    // web, 2 for a file path and 3 for a path such as /usr/share/doc that has no extension.
    struct Case {
        const char *text;
        QStringList found;
        QList<int> kinds;
    } cases[] = {
        // A plain "at" before a web address is not a disguised mail address.
        {"More at https://example.org/docs", {"https://example.org/docs"}, {1}},
        {"write to anna [at] example [dot] com now", {"anna@example.com"}, {0}},
        // A mail address is not offered again as a web address.
        {"anna@example.com or www.example.org", {"anna@example.com", "www.example.org"}, {0, 1}},
        {"see /home/ann/notes.txt today", {"/home/ann/notes.txt"}, {2}},
        {"~/notes/todo.md", {"~/notes/todo.md"}, {2}},
        {"C:\\Users\\ann\\notes.txt", {"C:\\Users\\ann\\notes.txt"}, {2}},
        // The path inside a web address belongs to the address.
        {"https://example.org/docs/a.html", {"https://example.org/docs/a.html"}, {1}},
        {"/usr/share/doc", {"/usr/share/doc"}, {3}},
        {"nothing here", {}, {}},
    };
    for (const Case &c : cases) {
        p->SetDataStream(QString::fromUtf8(c.text), {}, false, false, {}, {}, nullptr, nullptr, {});
        QStringList found;
        QList<int> kinds;
        p->FindURLs(found, kinds);
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(kinds, c.kinds) << c.text;
        int type = -1;
        // FindURL must agree with the first entry of FindURLs. For a text without addresses,
        // value(0) gives an empty string instead of reading past the end.
        EXPECT_EQ(p->FindURL(type), c.found.value(0)) << c.text;
    }
}

TEST_F(Content, GraphicsByExtension)
{
    // A real PNG of two by two pixels is encoded in memory, so LoadGraphic has something it can
    // decode and a size that can be compared.
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    p->SetDataStream(QString(), {}, false, false, QStringLiteral("pic.png"), QStringLiteral(".png"),
                     nullptr, &png, {});
    EXPECT_EQ(p->ViewMode(), 2);
    EXPECT_EQ(p->PasteType(), 0);
    QImage loaded;
    EXPECT_TRUE(p->LoadGraphic(loaded));
    EXPECT_EQ(loaded.size(), QSize(2, 2));
    EXPECT_TRUE(p->GraphicFileName().endsWith(QStringLiteral(".png")));
    // The bytes are still a valid PNG; just the extension has changed. Loading is refused because
    // of it, yet the stored bytes stay as they were.
    p->SetDataStream(QString(), {}, false, false, {}, QStringLiteral(".wmf"), nullptr, &png, {});
    EXPECT_FALSE(p->LoadGraphic(loaded));
    EXPECT_EQ(p->GraphicStream(), png);
}

TEST(LiteralPhrase, MacrosAreEscapedForExecution)
{
    TreeFixture t;
    // A special file of kind 0 holds texts pasted without macro processing.
    RegisterSpecialFileKind(0);
    auto *special = t.main->Add(dtExtendedFile, QStringLiteral("clips"), QString(), false);
    ASSERT_NE(special, nullptr);
    auto *sf = static_cast<TCustomQozFolder *>(special);
    auto *p = static_cast<TQozPhrase *>(sf->InsertNew(nullptr, dtPhrase, QStringLiteral("c"), QString(), true));
    ASSERT_NE(p, nullptr);
    p->SetDataStream(QStringLiteral("a {#date} b"), {}, false, false, {}, {}, nullptr, nullptr, {});
    EXPECT_TRUE(p->LiteralTextBody());
    // Three backslashes go before "{#" and before "}", so the date macro is pasted as text and not
    // run.
    EXPECT_EQ(p->PlainTextForExecution(), QStringLiteral("a \\\\\\{#date\\\\\\} b"));
    // The node is taken out of the main file before it is deleted, because the destructor of the
    // main file deletes the children it still has.
    t.main->Remove(special);
    delete special;
}

} // namespace
