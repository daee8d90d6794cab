// Imported items keep their references: ids of the file they came from
// ("<guid>|<id>") and UUIDs after the id parameters of phrase macros point at
// the items the import made.

#include "file_fixture.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

const QString Source = QStringLiteral("5A7C0D11");
const QString OldUUID = QStringLiteral("0B1D6F0E-9C4A-4E55-8B7D-2F1A6C3E9D10");
const QString OtherUUID = QStringLiteral("7E2B4C9A-1D3F-4A6B-9C8E-5F0A1B2C3D4E");

struct Imported {
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    TQozPhrase *target = FileFixture::AddPhrase(f, QStringLiteral("target"), QStringLiteral("t"));
    Imported()
    {
        f->StartImport(true);
        f->SetImportGUID(Source);
        f->AddImportID(5, target);
        f->AddImportUID(OldUUID, target);
    }
    QString Path() { return target->GetUniqueDataPath(); }
};

} // namespace

TEST(ImportRemap, GUIDReferences)
{
    struct Case {
        const char *text;
        const char *expected; // %P: the new item's path
        bool changed;
    };
    const std::vector<Case> cases = {
        {"{#insert -id %S|5}", "{#insert -id %P}", true},
        {"{#insert -id %S|abc}", "{#insert -id %S|abc}", false},   // not a number: stays
        {"{#insert -id %S|99}", "{#insert -id }", true},           // not imported: removed
        {"a %S|5 %S|5}", "a %P %P}", true},                        // close behind each other
        {"%S|5", "%S|5", false},                                   // no end: left
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Imported t;
        QString text = QString::fromLatin1(c.text).replace(QStringLiteral("%S"), Source);
        const QString expected =
            QString::fromLatin1(c.expected).replace(QStringLiteral("%S"), Source).replace(QStringLiteral("%P"), t.Path());
        EXPECT_EQ(t.f->RemapImportGUIDRefs(text), c.changed);
        EXPECT_EQ(text, expected);
    }
}

TEST(ImportRemap, UUIDReferencesInsidePhraseMacros)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"{#insert -id %U}", "{#insert -id %P}"},
        {"{#MsgBox -text x -yesid %U}", "{#MsgBox -text x -yesid %P}"},
        {"{#clipboard -id %U}", "{#clipboard -id %U}"},              // not a phrase macro
        {"{#insert -id %O}", "{#insert -id %O}"},                    // not imported
        {"{#if {#insert -id %U} -id %U}", "{#if {#insert -id %P} -id %U}"}, // the inner name decides
        {"{#insert -id %U} {#embed -id %U}", "{#insert -id %P} {#embed -id %P}"},
        {"-id %U", "-id %U"},                                        // outside macros
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Imported t;
        auto fill = [&](const char *s) {
            return QString::fromLatin1(s)
                .replace(QStringLiteral("%U"), OldUUID)
                .replace(QStringLiteral("%O"), OtherUUID)
                .replace(QStringLiteral("%P"), t.Path());
        };
        QString text = fill(c.text);
        const QString expected = fill(c.expected);
        EXPECT_EQ(t.f->RemapImportUIDRefs(text), text != fill(c.text) || expected != fill(c.text));
        EXPECT_EQ(text, expected);
    }
}

TEST(ImportRemap, StopImportRelinksAndRewritesImportedItems)
{
    Imported t;
    TCustomQozData *link = t.f->InsertNew(t.f->LastChild(), dtPhrase, QStringLiteral("link"), QString(), false);
    link->LinkTo(t.target);
    link->UpdateLinkPath(Source + QStringLiteral("|5"));
    TCustomQozData *lost = t.f->InsertNew(t.f->LastChild(), dtPhrase, QStringLiteral("lost"), QString(), false);
    lost->LinkTo(t.target);
    lost->UpdateLinkPath(Source + QStringLiteral("|77"));
    TQozPhrase *user = FileFixture::AddPhrase(t.f, QStringLiteral("user"),
                                              QStringLiteral("{#insert -id %1|5} and {#insert -id %2}")
                                                  .arg(Source, OldUUID));
    t.f->AddImportID(6, link);
    t.f->AddImportID(7, lost);
    t.f->AddImportID(8, user);
    t.f->AddImportUID(OtherUUID, user); // every read item reports its old UUID too
    t.f->StopImport();
    EXPECT_EQ(link->GetLinkPath(), t.Path());
    EXPECT_EQ(lost->GetLinkPath(), QString()); // its item did not come along
    EXPECT_EQ(user->GetPlainText(false),
              QStringLiteral("{#insert -id %1} and {#insert -id %1}").arg(t.Path()))
        << user->GetPlainText(false).toStdString();
    // The maps are gone: a later rewrite changes nothing.
    QString again = Source + QStringLiteral("|5}");
    EXPECT_TRUE(t.f->RemapImportGUIDRefs(again)); // the GUID stays set, the id is no longer known
    EXPECT_EQ(again, QStringLiteral("}"));
}
