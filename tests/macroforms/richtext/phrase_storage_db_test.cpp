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

// A phrase file that still holds global variables: loading it turns each
// variable into a phrase, and what used the variable embeds that phrase.
TEST(FormattedPhraseFile, VariablesBecomePhrasesWhenTheFileLoads)
{
    FindMacroVariableHook = [](const QString &n) { return n.compare(u"Customer", Qt::CaseInsensitive) == 0; };
    QTemporaryDir dir;
    TreeFixture t;
    TRichTextServices services;
    Services().richText = &services;
    FileServices().DataFolder = dir.path() + u'/';
    RegisterPhraseFileKind();
    const auto loadList = [](TMainFile &Main, const QString &List) {
        Main.AfterConstruction();
        Main.LoadFromXML(List);
        return Main.Files().empty() ? nullptr : dynamic_cast<TQozFile *>(Main.Files().front());
    };
    const auto phraseNamed = [](TCustomQozFolder *Folder, const QString &Desc) -> TQozPhrase * {
        for (TCustomQozData *n = Folder ? Folder->FirstChild() : nullptr; n; n = n->NextData())
            if (n->Description() == Desc)
                return dynamic_cast<TQozPhrase *>(n);
        return nullptr;
    };
    QString list;
    {
        TMainFile main(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
        main.AfterConstruction();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Test"), QString(), false));
        file->SetLocationPath(dir.filePath(QStringLiteral("v.qzp")));
        file->LoadFile(false);
        file->NewVar(QStringLiteral("Customer"))->SetData(QStringLiteral("ACME"), {}, false);
        auto *plain = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Plain"), QString(), false));
        plain->SetData(QStringLiteral("Dear {{customer}}, \\{{Customer}} {{Other}}"), {}, false, false, {}, {},
                       nullptr, nullptr, {});
        RichDocument d;
        InsertPhraseText(d, QStringLiteral("Hi {{Customer}}!"), -1);
        auto *rich = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Rich"), QString(), false));
        rich->SetData(QStringLiteral("Hi {{Customer}}!"), GetRichViewRVF(d), true, false, {}, {}, nullptr,
                      nullptr, {});
        ASSERT_TRUE(file->SaveFile());
        ASSERT_EQ(file->VariableCount(), 1);
        list = QStringLiteral("<phrases>") + QString::fromUtf8(main.SaveFileList()) + QStringLiteral("</phrases>");
    }
    {
        TMainFile main(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
        TQozFile *file = loadList(main, list);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->VariableCount(), 0);
        EXPECT_TRUE(file->Modified());
        // The new folder stands before the trash, out of pop-up menus, and
        // holds the variable as a phrase of its name.
        TCustomQozFolder *trash = file->GetTrashFolder();
        ASSERT_NE(trash, nullptr);
        TCustomQozFolder *folder = trash->PrevData() ? trash->PrevData()->AsFolder() : nullptr;
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->Description(), TranslateStrOr(2098, "Global variables"));
        EXPECT_FALSE(folder->ShowInPopup());
        TQozPhrase *held = phraseNamed(folder, QStringLiteral("Customer"));
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->GetPlainText(false), u"ACME");
        const QString embed = QStringLiteral("{#embed -id %1 -variablename Customer}").arg(held->GetUniqueDataPath());
        // Plain text: references in any case; escaped and unknown ones stay.
        TQozPhrase *plain = phraseNamed(file, QStringLiteral("Plain"));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->GetPlainText(false), QStringLiteral("Dear %1, \\{{Customer}} {{Other}}").arg(embed));
        // Formatted: the label became a local macro label of the embed macro.
        TQozPhrase *rich = phraseNamed(file, QStringLiteral("Rich"));
        ASSERT_NE(rich, nullptr);
        ASSERT_EQ(rich->ViewMode(), 1);
        RichDocument back;
        ASSERT_TRUE(LoadRichText(back, rich->RichTextForExecution(nullptr), true));
        QStringList localTags;
        ForEachRichItem(back.Document(), [&](const TRichItem &it) {
            if (it.IsLabel() && it.StyleNo == rvsMacroLabelLocal)
                localTags << it.Tag;
        });
        EXPECT_EQ(localTags, QStringList{embed});
        ASSERT_TRUE(file->SaveFile());
    }
    // Saved once converted, the file loads as it is: no second folder.
    TMainFile main(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
    TQozFile *file = loadList(main, list);
    ASSERT_NE(file, nullptr);
    int folders = 0;
    for (TCustomQozData *n = file->FirstChild(); n; n = n->NextData())
        folders += n->Description() == TranslateStrOr(2098, "Global variables");
    EXPECT_EQ(folders, 1);
    EXPECT_FALSE(file->Modified());
    FindMacroVariableHook = nullptr;
}
