// Hints and menu descriptions of nodes.

#include "phrasedata/menu_hints.h"
#include "test_doubles.h"

#include <gtest/gtest.h>

namespace bvx {
namespace {

using test::TreeFixture;

// The rich-text form's preview marks what it was given.
class PreviewRichText : public test::IdentityRichText {
public:
    QByteArray HintPreview(const QString &plain, const QByteArray &rich) const override
    {
        return "preview(" + plain.toUtf8() + "|" + rich + ")";
    }
    QByteArray RTFToRVF(const QByteArray &rtf, TCustomQozData *) const override
    {
        return "rvf:" + rtf;
    }
};

TEST(MenuHint, Phrases)
{
    struct Case {
        const char *name;
        QString desc, plain, ownHint;
        QByteArray rtf;
        int viewMode; // -1: as the content gives it
        THintFormat format;
        QByteArray text;
        bool preview = true; // the rich-text form makes previews
    } cases[] = {
        {"own hint whatever the view", "d", "long text", "my hint", "{\\rtf1 x}", 1,
         hfCustomPlain, "my hint"},
        {"plain text equal to the description", "Hello", "hello", "", "", 0, hfNone,
         "hello+handler"},
        {"empty plain text", "Hello", "", "", "", 0, hfNone, "+handler"},
        {"longer plain text gets the preview", "Hello", "Hello world", "", "", 0, hfRV,
         "preview(Hello world|)"},
        {"old RTF converted for the preview", "d", "x", "", "{\\rtf1 x}", 1, hfRV,
         "preview(x|rvf:{\\rtf1 x})"},
        // No formatted preview of a plain text: the text itself, not an empty preview.
        {"longer plain text without a preview", "Hello", "Hello world", "", "", 0, hfPlain,
         "Hello world", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture t;
        PreviewRichText rich;
        test::IdentityRichText identity;
        Services().richText = c.preview ? static_cast<RichTextServices *>(&rich) : &identity;
        TQozFolder *f = t.Folder(t.file, QStringLiteral("Folder"));
        TQozPhrase *p = t.Phrase(f, c.desc);
        p->SetDataStream(c.plain, c.rtf, false, false, {}, {}, nullptr, nullptr, {});
        if (c.viewMode >= 0)
            p->SetViewMode(c.viewMode);
        p->SetHint(c.ownHint);
        TQozData *seen = nullptr;
        t.main->MenuEvents.OnPopupItemHint = [&](TCustomQozData *n, QString &text) {
            seen = n->AsData();
            text += QStringLiteral("+handler");
        };
        TMenuHint hint;
        p->GetMenuHint(nullptr, hint);
        EXPECT_EQ(hint.Format, c.format);
        EXPECT_EQ(hint.Text, c.text);
        EXPECT_EQ(hint.BottomText, p->GetHTMLDataPath(QStringLiteral(" \u00BB ")));
        EXPECT_TRUE(hint.BottomText.contains(QStringLiteral(">Folder</a>")))
            << hint.BottomText.toStdString();
        EXPECT_EQ(seen != nullptr, c.text.endsWith("+handler"));
    }
}

TEST(MenuHint, EmbeddedFileViewGivesThePath)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("doc"));
    const QString src = t.temp.path() + QStringLiteral("/report.txt");
    ASSERT_TRUE(WriteFileNoFollow(src, "data"));
    p->AddEmbFile(src);
    p->SetViewMode(6);
    t.main->MenuEvents.OnPopupItemHint = [](TCustomQozData *, QString &) {};
    QByteArray text;
    THintFormat format = hfNone;
    p->GetHintText(text, format);
    EXPECT_EQ(format, hfFile);
    EXPECT_EQ(QString::fromUtf8(text), p->EmbeddedFile());
    EXPECT_TRUE(text.endsWith("report.txt"));
}

TEST(MenuHint, NothingWithoutHintHandler)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"), QStringLiteral("text"));
    p->SetHint(QStringLiteral("own"));
    TMenuHint hint;
    hint.Format = hfPlain;
    p->GetMenuHint(nullptr, hint);
    EXPECT_EQ(hint.Format, hfPlain);
    EXPECT_TRUE(hint.Text.isEmpty());
    EXPECT_TRUE(hint.BottomText.isEmpty());
}

TEST(MenuHint, OtherNodes)
{
    TreeFixture t;
    auto *v = static_cast<TQozVariable *>(
        t.file->InsertNew(nullptr, dtVariable, QStringLiteral("n"), QString(), true));
    v->SetValue(42);
    TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
    auto *s = t.file->InsertNew(t.file->LastChild(), dtSeparator, QString(), QString(), true);
    struct Case {
        const char *name;
        TCustomQozData *node;
        THintFormat format;
        QByteArray text;
    } cases[] = {{"variable", v, hfPlain, "42"}, {"folder", f, hfNone, ""}, {"separator", s, hfNone, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMenuHint hint;
        hint.Format = hfRV;
        auto item = c.node->GenMenuItem(false);
        ASSERT_TRUE(item->IsSplitter() || item->OnItemHint) ;
        c.node->MenuHintProc()(item.get(), hint);
        EXPECT_EQ(hint.Format, c.format);
        EXPECT_EQ(hint.Text, c.text);
    }
}

TEST(MenuHint, DescriptionContentsToken)
{
    struct Case {
        QString text, expected;
    } cases[] = {
        {"Say {#Contents} now", "Say body text now+"},
        {"{#CONTENTS}/{#contents}", "body text/body text+"},
        {"no token", "no token+"},
        {"escaped \\\\\\{#contents}", "escaped \\\\\\{#contents}+"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TreeFixture t;
        TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"), QStringLiteral("body text"));
        QString seen;
        t.main->MenuEvents.OnPopupItemDesc = [&](TCustomQozData *, QString &text) {
            seen = text;
            text += u'+';
        };
        QString text = c.text;
        auto item = p->GenMenuItem(false);
        item->OnItemDesc(item.get(), text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(seen + u'+', c.expected);
    }
}

TEST(MenuHint, ExecLevel)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    p->SetExecLevel(3);
    EXPECT_EQ(p->ExecLevelID(), 3);
    TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
    f->SetExecLevel(4); // nothing in other nodes
    EXPECT_EQ(p->ExecLevelID(), 3);
}

} // namespace
} // namespace bvx
