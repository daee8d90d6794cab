// The trigger list of an item as the user meets it offscreen: its rows are
// loaded from and saved into a real registry over a real phrase file, and
// driven through their buttons, selectors and edits.
#include "expansion/event_monitor.h"
#include "expansion/expert_dialog.h"
#include "expansion/trigger_app_row.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_list_frame.h"
#include "expansion/trigger_registry_sink.h"
#include "expansion/trigger_simple_rows.h"
#include "fake_clock.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A phrase file on disk with the program's phrase-file code and registry.
struct PhraseFileFixture : ::testing::Test {
    QTemporaryDir Dir;
    DataModelServices SavedServices = Services();
    PhraseFileServices SavedFiles = FileServices();
    TFakeClock Clock;
    std::unique_ptr<TEventMonitor> Monitor = std::make_unique<TEventMonitor>(&Clock);
    std::unique_ptr<TTriggerRegistrySink> Sink = std::make_unique<TTriggerRegistrySink>(*Monitor);
    std::unique_ptr<TMainFile> Main;
    TQozFile *File = nullptr;
    TQozPhrase *Phrase = nullptr, *Other = nullptr;
    std::unique_ptr<TTriggersFrame> List;

    PhraseFileFixture()
    {
        Monitor->SetSchedulerThreaded(false);
        Open();
        Phrase = AddPhrase(QStringLiteral("Signature"), QStringLiteral("Kind regards, Anna"));
        Other = AddPhrase(QStringLiteral("Other"), QStringLiteral("x"));
        List = std::make_unique<TTriggersFrame>(nullptr, Monitor.get());
        List->resize(700, 200);
        List->show();
    }
    ~PhraseFileFixture() override
    {
        List.reset();
        Main.reset();
        Services() = SavedServices;
        FileServices() = SavedFiles;
    }
    QString Path() const { return Dir.filePath(QStringLiteral("t.qzp")); }
    void Open()
    {
        Services().triggers = Sink.get();
        FileServices().DataFolder = Dir.path() + u'/';
        RegisterPhraseFileKind();
        Main = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
        Main->AfterConstruction();
        File = static_cast<TQozFile *>(
            Main->InsertNew(Main->LastChild(), dtFile, QStringLiteral("Test"), QString(), false));
        File->SetLocationPath(Path());
        File->LoadFile(false);
    }
    TQozPhrase *AddPhrase(const QString &Desc, const QString &Text)
    {
        auto *p = static_cast<TQozPhrase *>(File->InsertNew(File->LastChild(), dtPhrase, Desc, QString(), false));
        p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }
    void Load(TQozPhrase *P, int Level = 1) { List->Load(P, P->GetPlainText(false), nullptr, Level, nullptr); }
    bool Save(TQozPhrase *P, int Level = 1)
    {
        bool registered = false;
        const bool changed = List->Save(P, true, registered, Level);
        if (changed)
            P->SetTriggersModified(true);
        return changed;
    }
    // Lets queued row changes run.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    TTriggerAtextSectionFrame *AtextRow(int I) { return qobject_cast<TTriggerAtextSectionFrame *>(List->Section(I)); }
    void TypeAutotext(int Row, const QString &Text)
    {
        QLineEdit *e = AtextRow(Row)->AbbrevEditEx->SimpleEditor();
        e->setFocus();
        QTest::keyClicks(e, Text);
    }
    QStringList Stored(TQozPhrase *P)
    {
        QStringList out;
        for (const TriggerEntry &e : P->GetTriggersForSearch())
            out << QStringLiteral("%1:%2:%3").arg(e.settings.AType).arg(e.settings.Level).arg(e.settings.AValue);
        return out;
    }
};

} // namespace

TEST_F(PhraseFileFixture, AnItemWithoutTriggersShowsOneEmptyAutotextRowAndSavingItDeletesTheEditedKinds)
{
    // The item had a hotkey and a time trigger the user removed elsewhere: an
    // empty list written back removes them.
    Phrase->AddDefaultAutotextTriggerWithText(QStringLiteral("old"));
    Load(Other);
    ASSERT_EQ(List->SectionCount(), 1);
    ASSERT_NE(AtextRow(0), nullptr);
    EXPECT_TRUE(AtextRow(0)->Empty());
    EXPECT_FALSE(Save(Other)); // nothing changed

    Load(Phrase);
    ASSERT_EQ(List->SectionCount(), 1);
    EXPECT_EQ(AtextRow(0)->AbbrevEditEx->Value(), QStringLiteral("old"));
    // Deleting the only row empties it; the list counts as changed.
    List->Section(0)->DelBtn->click();
    Settle();
    ASSERT_EQ(List->SectionCount(), 1);
    EXPECT_TRUE(List->Section(0)->Empty());
    EXPECT_TRUE(List->Modified());
    EXPECT_TRUE(Save(Phrase));
    EXPECT_TRUE(Stored(Phrase).isEmpty());
}

TEST_F(PhraseFileFixture, TypedAndAddedTriggersAreRegisteredAndReachTheFile)
{
    Load(Phrase);
    TypeAutotext(0, QStringLiteral("kr"));
    // With an empty row the add button offers the kinds; no empty row: a new autotext row at once.
    List->AddBtn->click();
    ASSERT_EQ(List->SectionCount(), 2);
    // The new empty row becomes a time row through the menu.
    List->AddBtnClick();
    EXPECT_EQ(List->ReplaceSectionIndex, 1);
    List->TriggerPopup->actions()[5]->trigger();
    List->TriggerPopup->hide();
    Settle();
    ASSERT_EQ(List->SectionCount(), 2);
    auto *time = qobject_cast<TTriggerTimeSectionFrame *>(List->Section(1));
    ASSERT_NE(time, nullptr);
    time->MaskEdit->setFocus();
    time->MaskEdit->setCursorPosition(0);
    QTest::keyClicks(time->MaskEdit, QStringLiteral("0830"));
    EXPECT_NEAR(time->ReadTime(), 8.5 / 24, 1e-9);
    EXPECT_TRUE(Save(Phrase));
    QStringList stored = Stored(Phrase);
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("6:1:"), QStringLiteral("7:1:kr")}));
    EXPECT_FALSE(List->Modified());
    ASSERT_TRUE(File->SaveFile());

    // A new run reads them back from the file.
    List.reset();
    Main.reset();
    Monitor = std::make_unique<TEventMonitor>(&Clock);
    Sink = std::make_unique<TTriggerRegistrySink>(*Monitor);
    Open();
    TQozPhrase *again = nullptr;
    for (TCustomQozData *n = File->FirstChild(); n; n = n->NextData())
        if (n->Description() == QStringLiteral("Signature"))
            again = static_cast<TQozPhrase *>(n);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Stored(again).size(), 2);
    List = std::make_unique<TTriggersFrame>(nullptr, Monitor.get());
    Load(again);
    ASSERT_EQ(List->SectionCount(), 2);
    TTriggerAtextSectionFrame *atext = nullptr;
    TTriggerTimeSectionFrame *timeAgain = nullptr;
    for (int i = 0; i < 2; ++i) {
        atext = atext ? atext : AtextRow(i);
        timeAgain = timeAgain ? timeAgain : qobject_cast<TTriggerTimeSectionFrame *>(List->Section(i));
    }
    ASSERT_NE(atext, nullptr);
    ASSERT_NE(timeAgain, nullptr);
    EXPECT_EQ(atext->AbbrevEditEx->Value(), QStringLiteral("kr"));
    EXPECT_NEAR(timeAgain->ReadTime(), 8.5 / 24, 1e-6);
    EXPECT_TRUE(atext->WasLoaded());
    EXPECT_FALSE(List->Modified());
}

TEST_F(PhraseFileFixture, ChangingALoadedRowsTypeMarksTheListAndTheWheelLeavesTheTypeAlone)
{
    Phrase->AddDefaultAutotextTriggerWithText(QStringLiteral("kr"));
    Load(Phrase);
    for (int i = 0; i < 10; ++i)
        List->AddSection(etClbWildcard, -1, false, -1);
    List->resize(700, 120);
    QCoreApplication::processEvents();
    QScrollBar *bar = List->ScrollBox->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QComboBox *combo = List->Section(0)->TypeCombo;
    const int before = bar->value();
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_GT(bar->value(), before);
    EXPECT_EQ(combo->currentIndex(), 0);

    // The loaded autotext row becomes a hotkey row: changed although still empty.
    Load(Phrase);
    EXPECT_FALSE(List->Modified());
    QComboBox *type = List->Section(0)->TypeCombo;
    type->setCurrentIndex(3);
    emit type->activated(3);
    Settle();
    ASSERT_NE(qobject_cast<TTriggerHkSectionFrame *>(List->Section(0)), nullptr);
    EXPECT_TRUE(List->Modified());
}

TEST_F(PhraseFileFixture, EditingLevelTwoNeitherShowsNorDeletesALevelOneTimeTrigger)
{
    auto time = Monitor->GetTriggerOfType(etTime, Phrase);
    static_cast<TTimeEvent *>(time.get())->AValue = 0.25;
    time->Level = 1;
    Monitor->WaitForTrigger(time.release());
    {
        QList<TTriggerEvent *> before;
        Monitor->EventsForData(Phrase, 1, before);
        ASSERT_EQ(before.size(), 1);
    }
    Load(Phrase, 2);
    ASSERT_EQ(List->SectionCount(), 1);
    ASSERT_NE(AtextRow(0), nullptr);
    TypeAutotext(0, QStringLiteral("lv"));
    EXPECT_TRUE(Save(Phrase, 2));
    QList<TTriggerEvent *> one, two;
    Monitor->EventsForData(Phrase, 1, one);
    Monitor->EventsForData(Phrase, 2, two);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first()->AType, etTime);
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(two.first()->AType, etAutotext);
}

TEST_F(PhraseFileFixture, TheAutotextRowWarnsMarksCaseAndDuplicates)
{
    Other->AddDefaultAutotextTriggerWithText(QStringLiteral("dup"));
    Load(Phrase);
    TTriggerAtextSectionFrame *row = AtextRow(0);
    row->SetAutoPasteOn(true);
    TypeAutotext(0, QStringLiteral("X"));
    // Case: a capital presses the button, deleting it leaves it pressed.
    EXPECT_TRUE(row->CaseAtextBtn->isChecked());
    QTest::keyClick(row->AbbrevEditEx->SimpleEditor(), Qt::Key_Backspace);
    EXPECT_TRUE(row->CaseAtextBtn->isChecked());
    TypeAutotext(0, QStringLiteral("q"));
    EXPECT_TRUE(row->WarnBtn->isHidden());
    QTest::qWait(700);
    EXPECT_FALSE(row->WarnBtn->isHidden());
    // Not in a folder's row.
    row->SetIsFolder(true);
    TypeAutotext(0, QString());
    row->AbbrevEditEx->SetValue(QStringLiteral("z"));
    QTest::qWait(700);
    EXPECT_TRUE(row->WarnBtn->isHidden());
    row->SetIsFolder(false);
    // Another item's autotext shows the duplicate button; its entry searches it quoted.
    QStringList searched;
    AutotextRowHooks().SearchForAutotext = [&](const QString &S) { searched << S; };
    row->AbbrevEditEx->SetValue(QStringLiteral("dup"));
    QTest::qWait(700);
    EXPECT_FALSE(row->DupAtextBtn->isHidden());
    row->SearchAtextItem->trigger();
    EXPECT_EQ(searched, QStringList{QStringLiteral("\"dup\"")});
    AutotextRowHooks().SearchForAutotext = nullptr;
}

TEST_F(PhraseFileFixture, ASmartAutotextShowsThePhraseStartAndStoresBothTexts)
{
    AutotextRowHooks().MinRefineLength = 3;
    Load(Phrase);
    List->Load(Phrase, QStringLiteral("Hello world"), nullptr, 1, nullptr);
    TypeAutotext(0, QStringLiteral("hw"));
    QComboBox *type = List->Section(0)->TypeCombo;
    type->setCurrentIndex(1);
    emit type->activated(1);
    Settle();
    TTriggerAtextSectionFrame *row = AtextRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->SmartState());
    EXPECT_EQ(row->AbbrevEditEx->Value(), QStringLiteral("Hel…"));
    EXPECT_TRUE(row->AbbrevEditEx->isHidden());
    EXPECT_FALSE(row->AbbrevEditEx->SimpleEditor()->isEnabled());
    // "Execute as detected" asks first; No keeps the manual confirmation.
    QStringList asked;
    SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
        asked << Text;
        return int(IDNO);
    });
    row->ChooseExecMode(0);
    SetMessageSink({});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(static_cast<TAutotextEvent *>(row->Trigger())->ExecMode(), 1);
}

TEST_F(PhraseFileFixture, ADefaultsTriggerLoadsAsANewAutotext)
{
    auto defs = Monitor->GetTriggerOfType(etAutotextDefs, Phrase);
    auto *d = static_cast<TAutotextEvent *>(defs.get());
    d->RightAutoCharsMode = 2;
    d->CaseSensitive = true;
    TTriggerAtextSectionFrame row(nullptr, Monitor.get());
    row.SetEvent(defs.get());
    EXPECT_FALSE(row.WasLoaded());
    EXPECT_EQ(row.Trigger()->AType, etAutotext);
    EXPECT_TRUE(row.CaseAtextBtn->isChecked());
    EXPECT_EQ(static_cast<TAutotextEvent *>(row.Trigger())->RightAutoCharsMode, 2);
}

TEST(ExpertDialog, CustomSetsModesWithoutEntriesAndTheDefaults)
{
    TExpertDlg dlg;
    // A custom left set "**" is the "All" entry.
    dlg.LChars = QStringLiteral("**");
    {
        TAutotextEvent t;
        t.LeftAutoCharsMode = 1;
        dlg.LoadTrigger(&t);
    }
    // Right "None" disables the trailing character.
    dlg.RightEdit->setCurrentIndex(0);
    EXPECT_FALSE(dlg.RemCharCheck->isEnabled());
    dlg.RightEdit->setCurrentIndex(2);
    EXPECT_TRUE(dlg.RemCharCheck->isEnabled());
    // Modes the lists have no entry for survive OK when left alone.
    TAutotextEvent odd;
    odd.LeftAutoCharsMode = 13;
    odd.RightAutoCharsMode = 12;
    dlg.LoadTrigger(&odd);
    TAutotextEvent out;
    dlg.StoreInto(&out);
    EXPECT_EQ(out.LeftAutoCharsMode, 13);
    EXPECT_EQ(out.RightAutoCharsMode, 12);
    // The defaults: left Standard, right None, automatic paste, nothing removed, no timing.
    dlg.DefsBtnClick();
    EXPECT_EQ(dlg.LeftEdit->currentIndex(), 1);
    EXPECT_EQ(dlg.RightEdit->currentIndex(), 0);
    EXPECT_FALSE(dlg.AutoPasteCheck->isChecked());
    EXPECT_FALSE(dlg.RemCharCheck->isChecked());
    EXPECT_EQ(dlg.TimingCombo->currentIndex(), 0);
}

TEST(TriggerRows, ValuesAsTheRowsStoreThem)
{
    TFakeClock clock;
    TEventMonitor monitor(&clock);
    // Time: midnight is empty, unreadable text stores 0.
    TTriggerTimeSectionFrame time(nullptr, &monitor);
    for (const auto &[typed, empty] : {std::pair{QStringLiteral("0000"), true}, std::pair{QStringLiteral("99"), true},
                                       std::pair{QStringLiteral("1745"), false}}) {
        time.MaskEdit->clear();
        time.MaskEdit->setCursorPosition(0);
        QTest::keyClicks(time.MaskEdit, typed);
        time.UpdateTrigger();
        EXPECT_EQ(time.Empty(), empty) << typed.toStdString();
        if (empty)
            EXPECT_EQ(static_cast<TTimeEvent *>(time.Trigger())->AValue, 0) << typed.toStdString();
    }
    // Picking "URL" leaves its expression with the caret at the end.
    TTriggerRegExSectionFrame regex(nullptr, &monitor);
    regex.RegExEdit->setCurrentIndex(1);
    emit regex.RegExEdit->activated(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(regex.Text(), QStringLiteral(R"(([Hh][Tt][Tt][Pp][Ss]?|[Ff][Tt][Pp]):\/\/(.+))"));
    EXPECT_EQ(regex.RegExEdit->lineEdit()->cursorPosition(), regex.Text().size());
    regex.UpdateTrigger();
    EXPECT_EQ(regex.Trigger()->TriggerValueString(), regex.Text());
}

TEST(TriggerRows, TheWindowRowStoresWhatTheUserPicksOrTypes)
{
    TFakeClock clock;
    TEventMonitor monitor(&clock);
    TTriggerAppSectionFrame row(nullptr, &monitor);
    // Any application and any title: empty, stores "*".
    TAppWndEvent any;
    any.AValue1 = QStringLiteral("*");
    any.AValue2 = QStringLiteral("*");
    row.SetEvent(&any);
    EXPECT_EQ(row.AppCombo->currentIndex(), 0);
    EXPECT_EQ(row.TitleEdit->currentIndex(), 0);
    EXPECT_TRUE(row.Empty());
    // A program without a window gets its own entry before the last separator.
    TAppWndEvent gone;
    gone.AValue1 = QStringLiteral("notrunning.exe");
    gone.AValue2 = QStringLiteral("Report");
    row.SetEvent(&gone);
    const int sel = row.AppCombo->currentIndex();
    EXPECT_EQ(row.AppCombo->itemData(sel + 1).toInt(), TTriggerAppSectionFrame::kSeparator);
    EXPECT_EQ(row.AppCombo->itemData(sel + 2).toInt(), TTriggerAppSectionFrame::kOtherApp);
    row.UpdateTrigger();
    auto *t = static_cast<TAppWndEvent *>(row.Trigger());
    EXPECT_EQ(t->AValue1, QStringLiteral("notrunning.exe"));
    EXPECT_EQ(t->AValue2, QStringLiteral("Report"));
    // A typed name loses the path and wildcard characters, and only those.
    row.AppCombo->setCurrentIndex(row.AppCombo->count() - 1);
    ASSERT_TRUE(row.AppCombo->isEditable());
    for (const auto &[typed, stored] : {std::pair{QStringLiteral("my:ed*it?.exe"), QStringLiteral("myedit.exe")},
                                        std::pair{QStringLiteral("\\/:*?\"<>|"), QString()}}) {
        row.AppCombo->lineEdit()->setText(typed);
        row.UpdateTrigger();
        EXPECT_EQ(t->AValue1, stored) << typed.toStdString();
    }
    // A separator stores "*".
    row.AppCombo->setCurrentIndex(1);
    row.UpdateTrigger();
    EXPECT_EQ(t->AValue1, QStringLiteral("*"));
}
