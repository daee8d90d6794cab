#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

TEST(Triggers, ReadRulesOfTheOptions)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    p->SetLeftAutoCharsMode(0);
    EXPECT_EQ(p->LeftAutoCharsMode(), 1);
    EXPECT_EQ(p->LeftChars(), QString());
    p->SetLeftAutoCharsMode(2);
    EXPECT_EQ(p->LeftChars(), Services().settings.CharsBefore);
    p->SetLeftChars(QStringLiteral("xyz")); // mode is not 10
    EXPECT_EQ(p->LeftChars(), Services().settings.CharsBefore);
    p->SetLeftAutoCharsMode(10);
    p->SetLeftChars(QStringLiteral("xyz"));
    EXPECT_EQ(p->LeftChars(), QStringLiteral("xyz"));

    EXPECT_TRUE(p->AutoPaste());
    p->SetRightAutoCharsMode(12);
    EXPECT_FALSE(p->AutoPaste());
    TriggerSettings ts;
    p->ATextToTrigger(ts);
    EXPECT_FALSE(ts.AutoPaste);

    p->SetTimingEnabled(true);
    EXPECT_FALSE(p->TimingEnabled());
    p->SetTimingInterval(5);
    EXPECT_EQ(p->TimingInterval(), 250);
    EXPECT_EQ(p->ExecPasteTarget(), 1);
}

TEST(Triggers, HintAndPasteTargetInheritance)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"));
    t.file->SetHint(QStringLiteral("root hint"));
    EXPECT_EQ(p->Hint(), QStringLiteral("root hint"));
    f->SetHint(QStringLiteral("folder hint"));
    EXPECT_EQ(p->Hint(), QStringLiteral("folder hint"));
    p->SetImune(false);
    p->SetSkipAutotext(true);
    p->SetBadAutotextCount(3);
    p->SetImune(true);
    EXPECT_FALSE(p->SkipAutotext());
    EXPECT_EQ(p->BadAutotextCount(), 0);
}

TEST(Triggers, ApplicationRestrictions)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    p->SetAllowedApps(QStringLiteral("Notepad.exe"));
    EXPECT_EQ(p->AllowedApps(), QStringLiteral("notepad.exe"));
    EXPECT_TRUE(p->CanPasteToApp(QStringLiteral("NOTEPAD.EXE"), QStringLiteral("x")));
    EXPECT_FALSE(p->CanPasteToApp(QStringLiteral("word.exe"), QStringLiteral("x")));
    EXPECT_TRUE(p->CanPasteToApp(QString(), QString()));

    p->SetAllowedApps(QStringLiteral("\"*report*\""));
    EXPECT_TRUE(p->HasOnlyTitleAppRestrictions());
    EXPECT_TRUE(p->CanPasteToApp(QStringLiteral("any.exe"), QStringLiteral("Monthly Report")));
    EXPECT_FALSE(p->CanPasteToApp(QStringLiteral("any.exe"), QStringLiteral("Letter")));

    p->SetAllowedApps(QString());
    p->SetDeclinedApps(QStringLiteral("\"\""));
    p->SetDeclinedApps(QStringLiteral("|\"x\""));
    p->SetDeclinedApps(QStringLiteral("calc.exe \"Calculator\""));
    EXPECT_FALSE(p->CanPasteToApp(QStringLiteral("calc.exe"), QStringLiteral("calculator")));
    EXPECT_TRUE(p->CanPasteToApp(QStringLiteral("calc.exe"), QStringLiteral("other")));
}

TEST(Triggers, RegistrationThroughTheMainFile)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    p->SetAutotext(QStringLiteral("abc|def|abc"));
    EXPECT_TRUE(p->AutotextRegistered);
    EXPECT_EQ(t.monitor.Of(p, 7).size(), 2u);
    EXPECT_EQ(t.monitor.Of(p, 7)[0].s.AValue2, QStringLiteral("p"));
    p->SetRegEx(QStringLiteral("a+b"));
    EXPECT_TRUE(p->Autotext().isEmpty());
    p->SetLeftAutoCharsMode(13);
    p->UnregisterSingleFields();
    p->UpdateAutotext();
    EXPECT_EQ(t.monitor.Of(p, 9).size(), 1u);

    p->SetHotkey(0x441);
    EXPECT_TRUE(p->HotkeyRegistered);
    ASSERT_EQ(t.monitor.Of(p, 10).size(), 1u);
    p->UpdateHotkey();
    EXPECT_FALSE(p->HotkeyRegistered);
    EXPECT_EQ(t.monitor.Of(p, 10).size(), 1u);
    EXPECT_EQ(p->FirstHotkey(), 0x441);

    t.file->DeleteChild(p);
    EXPECT_TRUE(t.monitor.items.empty());
}

TEST(Triggers, ActivityFollowsFolderAndTrash)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"));
    p->SetHotkey(0x441);
    EXPECT_TRUE(p->IsActive(true));
    EXPECT_TRUE(t.monitor.Of(p, 10)[0].s.Active);
    f->SetActive(false);
    EXPECT_FALSE(p->IsActive(true));
    EXPECT_FALSE(p->TriggersActivated);
    EXPECT_FALSE(t.monitor.Of(p, 10)[0].s.Active);
    f->SetActive(true);
    EXPECT_TRUE(t.monitor.Of(p, 10)[0].s.Active);
    f->SetTemplate(true);
    EXPECT_FALSE(f->AutotextActive());
    EXPECT_FALSE(f->HotkeysActive());
}

TEST(Triggers, MergeSkipsSameAndFolderDefaults)
{
    TreeFixture t;
    TQozPhrase *a = t.Phrase(t.file, QStringLiteral("a"));
    TQozPhrase *b = t.Phrase(t.file, QStringLiteral("b"));
    a->SetHotkey(0x441);
    b->SetHotkey(0x441);
    TriggerSettings def;
    def.AType = 8;
    t.monitor.Register(b, def);
    TriggerSettings extra;
    extra.AType = 7;
    extra.AValue = QStringLiteral("xyz");
    t.monitor.Register(b, extra);
    EXPECT_EQ(a->MergeTriggersWithData(b), 1);
    EXPECT_EQ(t.monitor.Of(a, 7).size(), 1u);
    EXPECT_TRUE(t.monitor.Of(a, 8).empty());
    EXPECT_TRUE(a->TriggersModified());
}

TEST(Triggers, NewChildrenInheritFolderOptions)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    f->SetRightAutoCharsMode(7);
    f->SetCaseSensitive(true);
    f->SetAllowedApps(QStringLiteral("a.exe"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"));
    EXPECT_EQ(p->RightAutoCharsMode(), 7);
    EXPECT_TRUE(p->CaseSensitive());
    EXPECT_EQ(p->AllowedApps(), QStringLiteral("a.exe"));
    f->SetRightAutoCharsMode(8);
    f->InheritAutotextOptions(false);
    EXPECT_EQ(p->RightAutoCharsMode(), 8);
    EXPECT_EQ(p->RightChars(), QStringLiteral("."));
}

} // namespace
