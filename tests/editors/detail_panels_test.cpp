// The detail panels of phrase files, folders, the trash, counter variables,
// separators and special files offscreen: real nodes of a phrase file, the
// panels driven by clicks and keys, checked by what the nodes store.
#include "editors/extended_frame.h"
#include "editors/file_frame.h"
#include "editors/folder_frame.h"
#include "editors/var_sep_frames.h"
#include "file_fixture.h"
#include "phrasedata/phrase.h"
#include "ui/spin_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A new installation's texts: every panel shows its own English captions.
class EnglishTexts : public LanguageTexts
{
public:
    QString TranslateStr(int) const override { return {}; }
};

class DetailPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Services().language = &fTexts;
        fFile = fx.NewFile();
    }
    static void Shot(QWidget &W, const char *Name)
    {
        const QString path = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                             QLatin1String(Name) + QStringLiteral(".png");
        W.grab().save(path);
    }
    TCustomQozFolder *AddFolder(TCustomQozFolder *Parent, const QString &Desc)
    {
        return static_cast<TCustomQozFolder *>(
            Parent->InsertNew(Parent->LastChild(), dtFolder, Desc, QString(), false));
    }

    FileFixture fx;
    EnglishTexts fTexts;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_F(DetailPanels, FilePanelShowsInformationOnlyForALocalFileOfFewerThanTwoItems)
{
    const struct {
        int Children;
        bool InfoOnly;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Children);
        TQozFile *file = fx.NewFile(QStringLiteral("Local"));
        for (int i = 0; i < c.Children; ++i)
            FileFixture::AddPhrase(file, QStringLiteral("p%1").arg(i), QStringLiteral("t"));
        TFileFrame frame;
        frame.resize(420, 320);
        frame.show();
        frame.LoadData(file, 0, true, false, false);
        EXPECT_EQ(frame.InfoLabel1->isVisible(), c.InfoOnly);
        EXPECT_EQ(frame.DescEdit->isVisible(), !c.InfoOnly);
        // The information area is there in both modes.
        EXPECT_TRUE(frame.InfoMemo->isVisible());
        if (!c.InfoOnly)
            EXPECT_EQ(frame.DescEdit->text(), QStringLiteral("Local"));
        if (c.Children == 1)
            Shot(frame, "file_panel_info_only");
    }
}

TEST_F(DetailPanels, HiddenInformationIsReadOnlyUnlessInternalTextsAreShown)
{
    FileFixture::AddPhrase(fFile, QStringLiteral("a"), QStringLiteral("a"));
    FileFixture::AddPhrase(fFile, QStringLiteral("b"), QStringLiteral("b"));
    fFile->SetInfo(QStringLiteral("$$$Managed by the team"));
    TFileFrame frame;
    frame.resize(420, 320);
    frame.show();
    frame.LoadData(fFile, 0, true, false, false);
    EXPECT_TRUE(frame.InfoGroup->isVisible());
    EXPECT_FALSE(frame.InfoMemo->isVisible());
    EXPECT_EQ(frame.InfoText->text(), QStringLiteral("Managed by the team"));
    // A save keeps the prefixed text as it is.
    frame.SaveData();
    EXPECT_EQ(fFile->Info(), QStringLiteral("$$$Managed by the team"));

    frame.SetDoHidden(true);
    frame.LoadData(fFile, 0, true, false, false);
    EXPECT_TRUE(frame.InfoMemo->isVisible());
    EXPECT_FALSE(frame.InfoGroup->isVisible());
    EXPECT_EQ(frame.InfoMemo->toPlainText(), QStringLiteral("$$$Managed by the team"));
    frame.InfoMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(frame.InfoMemo, QStringLiteral("!"));
    frame.SaveData();
    EXPECT_EQ(fFile->Info(), QStringLiteral("$$$Managed by the team!"));
}

TEST_F(DetailPanels, SwitchedOffFolderShowsItsButtonWhichSwitchesItOn)
{
    TCustomQozFolder *folder = AddFolder(fFile, QStringLiteral("Letters"));
    folder->SetActive(false);
    TFolderFrame frame;
    TCustomQozData *activated = nullptr;
    frame.OnActivated = [&](TCustomQozData *Node) { activated = Node; };
    frame.resize(420, 320);
    frame.show();
    frame.LoadData(folder, 0, true, false, false);
    ASSERT_TRUE(frame.EnDisBtn->isVisible());
    EXPECT_TRUE(frame.EndisLbl->isVisible());
    QTest::mouseClick(frame.EnDisBtn, Qt::LeftButton);
    EXPECT_TRUE(folder->Active());
    EXPECT_EQ(activated, folder);
    EXPECT_FALSE(frame.EnDisBtn->isVisible());
    // Typing the description changes the folder at once.
    frame.DescEdit->selectAll();
    QTest::keyClicks(frame.DescEdit, QStringLiteral("Mail"));
    EXPECT_EQ(folder->Description(), QStringLiteral("Mail"));
}

TEST_F(DetailPanels, TrashShowsItsTwoButtonsEnabledLikeTheCommandsAndTheNextFolderItsDescription)
{
    TCustomQozFolder *trash = AddFolder(fFile, QStringLiteral("Trash"));
    trash->SetTag(TrashFolderTag);
    TCustomQozFolder *folder = AddFolder(fFile, QStringLiteral("Letters"));
    QAction restore, empty;
    int restored = 0, emptied = 0;
    QObject::connect(&restore, &QAction::triggered, [&] { ++restored; });
    QObject::connect(&empty, &QAction::triggered, [&] { ++emptied; });
    TFolderFrame frame;
    frame.RestoreAllAction = [&] { return &restore; };
    frame.EmptyAction = [&] { return &empty; };
    frame.resize(420, 320);
    frame.show();
    const struct {
        bool Restore, Empty;
    } states[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto &s : states) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(s.Restore).arg(s.Empty).toStdString());
        restore.setEnabled(s.Restore);
        empty.setEnabled(s.Empty);
        frame.LoadData(trash, 0, true, false, false);
        EXPECT_EQ(frame.DescLbl->text(), QStringLiteral("Trash"));
        EXPECT_FALSE(frame.DescEdit->isVisible());
        EXPECT_FALSE(frame.InfoMemo->isVisible());
        ASSERT_TRUE(frame.RestoreAllBtn->isVisible());
        ASSERT_TRUE(frame.EmptyBtn->isVisible());
        EXPECT_EQ(frame.RestoreAllBtn->isEnabled(), s.Restore);
        EXPECT_EQ(frame.EmptyBtn->isEnabled(), s.Empty);
    }
    restore.setEnabled(true);
    empty.setEnabled(true);
    frame.LoadData(trash, 0, true, false, false);
    Shot(frame, "trash_panel");
    QTest::mouseClick(frame.EmptyBtn, Qt::LeftButton);
    QTest::mouseClick(frame.RestoreAllBtn, Qt::LeftButton);
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(restored, 1);

    frame.LoadData(folder, 0, true, false, false);
    EXPECT_EQ(frame.DescLbl->text(), QStringLiteral("&Description"));
    EXPECT_TRUE(frame.DescEdit->isVisible());
    EXPECT_FALSE(frame.RestoreAllBtn->isVisible());
    EXPECT_FALSE(frame.EmptyBtn->isVisible());
}

TEST_F(DetailPanels, VariableValuesAtTheEndsOfTheRangeLoadAndSaveUnchanged)
{
    const struct {
        int Value, Increment;
    } cases[] = {{std::numeric_limits<int>::min(), -1},
                 {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
                 {0, std::numeric_limits<int>::max()},
                 {41, 1}};
    auto *var = static_cast<TQozVariable *>(fFile->InsertNew(fFile->LastChild(), dtVariable,
                                                             QStringLiteral("Counter"), QString(), false));
    ASSERT_TRUE(var);
    TVarFrame frame;
    frame.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        var->SetValue(c.Value);
        var->SetIncrement(c.Increment);
        frame.LoadData(var, 0, true, false, false);
        EXPECT_EQ(frame.ValueEdit->Position(), c.Value);
        EXPECT_EQ(frame.IncEdit->Position(), c.Increment);
        // Through the fields as a user types the numbers, then saved.
        var->SetValue(7);
        var->SetIncrement(3);
        frame.ValueEdit->Edit->selectAll();
        QTest::keyClicks(frame.ValueEdit->Edit, QString::number(c.Value));
        frame.IncEdit->Edit->selectAll();
        QTest::keyClicks(frame.IncEdit->Edit, QString::number(c.Increment));
        EXPECT_FALSE(frame.SaveData());
        EXPECT_EQ(var->Value(), c.Value);
        EXPECT_EQ(var->Increment(), c.Increment);
    }
}

TEST_F(DetailPanels, SeparatorSavesNothing)
{
    TCustomQozData *sep = fFile->InsertNew(fFile->LastChild(), dtSeparator, QString(), QString(), false);
    ASSERT_TRUE(sep);
    TSepFrame frame;
    frame.LoadData(sep, 0, true, false, false);
    EXPECT_EQ(frame.curData, sep);
    EXPECT_FALSE(frame.SaveData());
}

namespace
{
class SpecialFilePanel : public DetailPanels
{
protected:
    void SetUp() override
    {
        DetailPanels::SetUp();
        fOptions = {{QStringLiteral("ClipCache/PlainOnly"), true},     {QStringLiteral("ClipCache/TrimSpaces"), true},
                    {QStringLiteral("ClipCache/FilterDups"), true},    {QStringLiteral("ClipCache/AutoCollect"), false},
                    {QStringLiteral("ClipCache/AutoCollectCount"), 5}, {QStringLiteral("LastText/MinLength"), 10}};
        fFrame.ReadOption = [this](const QString &S, const QString &N) { return fOptions.value(S + u'/' + N); };
        fFrame.WriteOption = [this](const QString &S, const QString &N, const QVariant &V) {
            fOptions[S + u'/' + N] = V;
            fWrites << S + u'/' + N;
        };
        fFrame.Translate();
        fFrame.resize(460, 420);
        fFrame.show();
    }
    QMap<QString, QVariant> fOptions;
    QStringList fWrites;
    TExtendedFrame fFrame;
};
} // namespace

TEST_F(SpecialFilePanel, EachKindShowsItsOwnOptions)
{
    TExtendedFile *clip = fx.main->EnsureClipboardCache();
    TExtendedFile *last = fx.main->EnsureLastItemsFolder();
    TExtendedFile *learned = fx.main->EnsureLastSentenceFolder();
    ASSERT_TRUE(clip && last && learned);
    const struct {
        TExtendedFile *File;
        const char *Name;
        bool Items, Clipboard, Learning;
        int Height;
    } cases[] = {{clip, "clipboard", true, true, false, 170},
                 {last, "last_used", true, false, false, 74},
                 {learned, "last_sentences", false, false, true, 145}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        fFrame.LoadData(c.File, 0, true, false, false);
        EXPECT_EQ(fFrame.ClearCheck->isVisible(), c.Items);
        EXPECT_EQ(fFrame.MaxEdit->isVisible(), c.Items);
        for (QWidget *w : {static_cast<QWidget *>(fFrame.DoFormatedCheck), static_cast<QWidget *>(fFrame.TrimCheck),
                           static_cast<QWidget *>(fFrame.DupsCheck), static_cast<QWidget *>(fFrame.AutoColCheck),
                           static_cast<QWidget *>(fFrame.AutoColEdit)})
            EXPECT_EQ(w->isVisible(), c.Clipboard) << w->objectName().toStdString();
        EXPECT_EQ(fFrame.LSLengthEdit->isVisible(), c.Learning);
        EXPECT_EQ(fFrame.OptGroup->height(), c.Height * fFrame.logicalDpiY() / 96);
        Shot(fFrame, (std::string("special_panel_") + c.Name).c_str());
    }
    // Loading writes no option.
    EXPECT_TRUE(fWrites.isEmpty()) << fWrites.join(u',').toStdString();
}

TEST_F(SpecialFilePanel, UntickingPlainTextDisablesTrimAndBothAreStoredAtOnce)
{
    TExtendedFile *clip = fx.main->EnsureClipboardCache();
    fFrame.LoadData(clip, 0, true, false, false);
    ASSERT_TRUE(fFrame.DoFormatedCheck->isChecked());
    EXPECT_TRUE(fFrame.TrimCheck->isEnabled());
    QTest::mouseClick(fFrame.DoFormatedCheck, Qt::LeftButton);
    EXPECT_FALSE(fFrame.TrimCheck->isEnabled());
    EXPECT_EQ(fOptions.value(QStringLiteral("ClipCache/PlainOnly")), QVariant(false));
    EXPECT_EQ(fOptions.value(QStringLiteral("ClipCache/TrimSpaces")), QVariant(true));
    // Shown again from the stored settings: the same state.
    fFrame.LoadData(clip, 0, true, false, false);
    EXPECT_FALSE(fFrame.DoFormatedCheck->isChecked());
    EXPECT_FALSE(fFrame.TrimCheck->isEnabled());
    EXPECT_TRUE(fFrame.TrimCheck->isChecked());
}

TEST_F(SpecialFilePanel, ClickingTheCollectionLabelTogglesCollectionAndItsCount)
{
    TExtendedFile *clip = fx.main->EnsureClipboardCache();
    fFrame.LoadData(clip, 0, true, false, false);
    ASSERT_FALSE(fFrame.AutoColCheck->isChecked());
    EXPECT_FALSE(fFrame.AutoColEdit->isEnabled());
    for (QLabel *label : {fFrame.AutocolLbl2, fFrame.AutocolLbl1}) {
        const bool was = fFrame.AutoColCheck->isChecked();
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_NE(fFrame.AutoColCheck->isChecked(), was);
        EXPECT_EQ(fFrame.AutoColEdit->isEnabled(), !was);
        EXPECT_EQ(fOptions.value(QStringLiteral("ClipCache/AutoCollect")), QVariant(!was));
    }
}

TEST_F(SpecialFilePanel, ItemOptionsAreSavedWithTheFile)
{
    TExtendedFile *last = fx.main->EnsureLastItemsFolder();
    last->SetClearOnExit(false);
    last->SetMaxItemsCount(20);
    fFrame.LoadData(last, 0, true, false, false);
    QTest::mouseClick(fFrame.ClearCheck, Qt::LeftButton);
    EXPECT_TRUE(last->ClearOnExit());
    fFrame.MaxEdit->Edit->selectAll();
    QTest::keyClicks(fFrame.MaxEdit->Edit, QStringLiteral("35"));
    EXPECT_FALSE(fFrame.SaveData());
    EXPECT_EQ(last->MaxItemsCount(), 35);
}

TEST_F(DetailPanels, ChangesMadeElsewhereWhileShownAreNotWrittenBack)
{
    // A counter counted on by a phrase while its panel shows it.
    auto *var = static_cast<TQozVariable *>(fFile->InsertNew(fFile->LastChild(), dtVariable,
                                                             QStringLiteral("Counter"), QString(), false));
    var->SetValue(41);
    var->SetIncrement(1);
    TVarFrame varFrame;
    varFrame.show();
    varFrame.LoadData(var, 0, true, false, false);
    var->UpdateValue();
    ASSERT_EQ(var->Value(), 42);
    varFrame.SaveData();
    EXPECT_EQ(var->Value(), 42);

    // A folder renamed by a replace while its panel shows the old name.
    TCustomQozFolder *folder = AddFolder(fFile, QStringLiteral("cat notes"));
    TFolderFrame folderFrame;
    folderFrame.show();
    folderFrame.LoadData(folder, 0, true, false, false);
    folder->SetDescription(QStringLiteral("dog notes"));
    folder->SetInfo(QStringLiteral("changed"));
    folderFrame.SaveData();
    EXPECT_EQ(folder->Description(), QStringLiteral("dog notes"));
    EXPECT_EQ(folder->Info(), QStringLiteral("changed"));
}
