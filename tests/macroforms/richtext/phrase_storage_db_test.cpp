// Formatted phrases stored in a real SQLite phrase database and in a .qzp
// file come back with the same items.

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_text_services.h"
#include "macros/macro_table.h"
#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QByteArray FormattedContent()
{
    RichDocument d;
    QTextCharFormat bold = d.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    d.SetCurTextStyleNo(d.FindOrAddTextStyle(bold));
    d.InsertText(QStringLiteral("Dear"));
    d.SetCurTextStyleNo(0);
    InsertPhraseText(d, QStringLiteral(" {{Customer}} (* note *){#msgbox one\ntwo} \u20ac"), -1, true);
    return GetRichViewRVF(d);
}

QString DumpOf(const QByteArray &rich)
{
    RichDocument d;
    EXPECT_TRUE(LoadRichText(d, rich, true));
    return RichItemDump(d.Document());
}

class FormattedStorage : public DBFixture
{
protected:
    void SetUp() override
    {
        FindMacroVariableHook = [](const QString &n) { return n == u"Customer"; };
        DBFixture::SetUp();
    }
    void TearDown() override { FindMacroVariableHook = nullptr; }
    TRichTextServices fServices;
};

} // namespace

TEST_P(FormattedStorage, DatabaseRowKeepsTheItems)
{
    const QByteArray rich = FormattedContent();
    const QString dump = DumpOf(rich);
    ASSERT_TRUE(dump.contains(QLatin1String("label -220 caption=Customer")));
    QString key;
    {
        TreeFixture t;
        Services().richText = &fServices;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *p = t.Phrase(f, QStringLiteral("Letter"));
        p->SetDataStream(QStringLiteral("Dear {{Customer}}"), rich, true, false, {}, {}, nullptr,
                         nullptr, {});
        p->SaveAllSQL(false);
        key = p->GetIDStrNoReg();
    }
    TreeFixture t;
    Services().richText = &fServices;
    SQLFile *g = NewFile(t, fDB);
    g->loading = true;
    g->LoadSQLChildren(false);
    g->loading = false;
    auto *rp = dynamic_cast<TQozPhrase *>(g->FirstChild());
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(rp->GetIDStrNoReg(), key);
    rp->GetPlainText(false);
    // Rows hold RTF; the program's own comes through the RTF conversion unchanged.
    EXPECT_FALSE(rp->NewRichFormat());
    const QByteArray back = rp->RichTextForExecution(nullptr);
    EXPECT_EQ(DumpOf(back).toStdString(), dump.toStdString());
}

INSTANTIATE_TEST_SUITE_P(SQLite, FormattedStorage, ::testing::Values(dtSQLite));

TEST(FormattedPhraseFile, QzpKeepsTheItems)
{
    FindMacroVariableHook = [](const QString &n) { return n == u"Customer"; };
    const QByteArray rich = FormattedContent();
    const QString dump = DumpOf(rich);
    QTemporaryDir dir;
    TreeFixture t;
    TRichTextServices services;
    Services().richText = &services;
    FileServices().DataFolder = dir.path() + u'/';
    RegisterPhraseFileKind();
    QString list;
    {
        TMainFile main(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
        main.AfterConstruction();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Test"), QString(), false));
        file->SetLocationPath(dir.filePath(QStringLiteral("f.qzp")));
        file->LoadFile(false);
        auto *p = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Letter"), QString(), false));
        p->SetData(QStringLiteral("Dear {{Customer}}"), rich, true, false, {}, {}, nullptr, nullptr, {});
        ASSERT_TRUE(file->SaveFile());
        list = QStringLiteral("<phrases>") + QString::fromUtf8(main.SaveFileList()) + QStringLiteral("</phrases>");
    }
    TMainFile main(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
    main.AfterConstruction();
    main.LoadFromXML(list);
    TCustomQozData *node = main.FindDataByPath(QStringLiteral("Test\\Letter"), true);
    TQozPhrase *p = nullptr;
    for (TCustomQozFile *f : main.Files())
        for (TCustomQozData *n = f->FirstChild(); n && !p; n = n->NextData())
            p = dynamic_cast<TQozPhrase *>(n);
    if (!p)
        p = dynamic_cast<TQozPhrase *>(node);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ViewMode(), 1);
    EXPECT_EQ(DumpOf(p->RichTextForExecution(nullptr)).toStdString(), dump.toStdString());
    FindMacroVariableHook = nullptr;
}
