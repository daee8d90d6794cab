// The find box as a user meets it: the real box, options menu, result list
// and bubble offscreen over a real phrase file, driven by keys.
#include "popupmenu/find_box.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/search_edit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace bvx;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &S, std::ostream *Os) { *Os << '"' << S.toStdString() << '"'; }
QT_END_NAMESPACE

namespace
{

class FindBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Services().triggers = &fSink;
        FileServices().DataFolder = fDir.path() + u'/';
        RegisterPhraseFileKind();
        SetSearchTriggerRegistry(&fMonitor);
        fMain = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("tester"), QString(),
                                            QString());
        fMain->AfterConstruction();
        fFile = AddFile(QStringLiteral("F"));
        fWindow = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(fWindow.get());
        TMainPopups::TPorts p;
        p.MainFile = [this] { return fMain.get(); };
        p.SelectDataNode = [this](TCustomQozData *D) { fSelected << D; };
        p.ShowList = [this](bool On) {
            fBox->ListTree->setVisible(On);
            fListCalls << On;
        };
        p.ShowItem = [this](TCustomQozData *D) { fShown << D; };
        p.MinCharSearch = [this] { return fMinChars; };
        p.SearchThresold = [] { return 100; };
        p.StoreSearchWhere = [this](const QString &S) { fStored = S; };
        fBox = new TMainPopups(fWindow.get(), std::move(p));
        fBox->StartBackgroundCount = [this](TCustomQozData *F, const QString &Id, const QString &,
                                            TQozSearchTypes Fields, bool, bool, bool) {
            fCounts << std::make_pair(F, Fields);
            fLastId = Id;
        };
        fBox->SetQueryLanguageEnabled(true);
        layout->addWidget(fBox->ListTree);
        layout->addWidget(fBox->SearchBar);
        fWindow->resize(500, 300);
        fWindow->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        fWindow.reset();
        fMain.reset();
        SetSearchTriggerRegistry(nullptr);
        Services() = fSaved;
        FileServices() = fSavedFiles;
        TMainPopups::ExtraSearchTypes = TMainPopups::TagSearchFlag = 0;
        TMainPopups::BackgroundFoundTypes = 0;
        TMainPopups::BackgroundFoundCount = 0;
    }
    TQozFile *AddFile(const QString &Name)
    {
        auto *f = static_cast<TQozFile *>(
            fMain->InsertNew(fMain->LastChild(), dtFile, Name, QString(), false));
        f->SetLocationPath(fDir.filePath(Name + QStringLiteral(".qzp")));
        f->LoadFile(false);
        return f;
    }
    TQozPhrase *Phrase(const QString &Desc, TCustomQozData *In = nullptr)
    {
        TCustomQozFolder *f = (In ? In : fFile)->AsFolder();
        return static_cast<TQozPhrase *>(f->InsertNew(f->LastChild(), dtPhrase, Desc, QString(), false));
    }
    // Types into the box and lets the delayed search run.
    void Search(const QString &Text)
    {
        fBox->FindEdit->Edit->selectAll();
        QTest::keyClicks(fBox->FindEdit->Edit, Text);
        if (Text.isEmpty())
            QTest::keyClick(fBox->FindEdit->Edit, Qt::Key_Backspace);
        fBox->SearchDelayTimerTimer();
        QApplication::processEvents();
    }

    const DataModelServices fSaved = Services();
    const PhraseFileServices fSavedFiles = FileServices();
    QTemporaryDir fDir;
    TEventMonitor fMonitor;
    TTriggerRegistrySink fSink{fMonitor};
    std::unique_ptr<TMainFile> fMain;
    TQozFile *fFile = nullptr;
    std::unique_ptr<QWidget> fWindow;
    TMainPopups *fBox = nullptr;
    QList<TCustomQozData *> fSelected, fShown;
    QList<bool> fListCalls;
    QList<std::pair<TCustomQozData *, TQozSearchTypes>> fCounts;
    QString fLastId, fStored;
    int fMinChars = 1;
};

TEST_F(FindBox, ShortTextsSearchOnlySmallFiles)
{
    fMinChars = 3;
    for (int i = 0; i < 80; ++i)
        Phrase(QStringLiteral("ab %1").arg(i));
    Search(QStringLiteral("ab"));
    EXPECT_EQ(SearchState().ResultSet.size(), 80u);
    EXPECT_TRUE(fBox->ListVisible());
    for (int i = 0; i < 70; ++i)
        Phrase(QStringLiteral("ab %1").arg(80 + i));
    Search(QStringLiteral("ab"));
    EXPECT_TRUE(SearchState().ResultSet.empty());
    EXPECT_FALSE(fBox->ListVisible());
    Search(QStringLiteral("ab 14"));
    EXPECT_EQ(SearchState().ResultSet.size(), 11u); // "ab 14" and "ab 140".."ab 149"
}

TEST_F(FindBox, OneMatchIsSelectedTwoAreListedWithTheCount)
{
    TQozPhrase *dear = Phrase(QStringLiteral("dear friend"));
    TQozPhrase *bye = Phrase(QStringLiteral("Bye"));
    TQozPhrase *dear2 = Phrase(QStringLiteral("dear colleague"));
    Search(QStringLiteral("bye"));
    EXPECT_EQ(fSelected, QList<TCustomQozData *>{bye});
    EXPECT_FALSE(fBox->ListVisible());
    Search(QStringLiteral("dear"));
    ASSERT_TRUE(fBox->ListVisible());
    EXPECT_TRUE(fBox->fCurrentFindAll);
    // One folder: in the order found; the first is shown at once.
    EXPECT_EQ(fBox->ListModel->Items(), (QList<TCustomQozData *>{dear, dear2}));
    EXPECT_EQ(fShown, QList<TCustomQozData *>{dear});
    EXPECT_TRUE(fBox->SearchBubble->isVisible());
    EXPECT_TRUE(fBox->SearchBubble->text().startsWith(QLatin1String("2 ")))
        << fBox->SearchBubble->text().toStdString();
    const QImage shot = fWindow->grab().toImage();
    shot.save(QDir::temp().filePath(QStringLiteral("find_box_list.png")));
    // Down and Up in the box walk the list.
    fBox->FindEdit->SetFocus();
    QTest::keyClick(fBox->FindEdit->Edit, Qt::Key_Down);
    QTest::keyClick(fBox->FindEdit->Edit, Qt::Key_Down);
    QTest::keyClick(fBox->FindEdit->Edit, Qt::Key_Up);
    EXPECT_EQ(fShown, (QList<TCustomQozData *>{dear, dear2, dear}));
    EXPECT_EQ(fBox->FindEdit->Text(), QStringLiteral("dear"));
    // A freed phrase leaves the list.
    fBox->NodeFreed(dear2);
    EXPECT_EQ(fBox->ListModel->Items(), QList<TCustomQozData *>{dear});
    // Emptying the box leaves search mode.
    Search(QString());
    EXPECT_FALSE(fBox->ListVisible());
    EXPECT_FALSE(fBox->SearchBubble->isVisible());
}

TEST_F(FindBox, EnterOrADoubleClickInTheListOpensTheItemInTheTrees)
{
    TQozPhrase *dear = Phrase(QStringLiteral("dear friend"));
    TQozPhrase *dear2 = Phrase(QStringLiteral("dear colleague"));
    // Enter in the box opens the list's current row, the first one at first.
    Search(QStringLiteral("dear"));
    ASSERT_TRUE(fBox->ListVisible());
    fBox->FindEdit->SetFocus();
    QTest::keyClick(fBox->FindEdit->Edit, Qt::Key_Return);
    EXPECT_FALSE(fBox->ListVisible());
    EXPECT_FALSE(fBox->SearchBubble->isVisible());
    EXPECT_EQ(fSelected, QList<TCustomQozData *>{dear});
    EXPECT_TRUE(fBox->ListModel->Items().isEmpty());
    // A double click on the second row opens that one.
    Search(QStringLiteral("dear"));
    ASSERT_TRUE(fBox->ListVisible());
    const QModelIndex second = fBox->ListModel->index(1, 0);
    fBox->ListTree->setCurrentIndex(second);
    QWidget *rows = fBox->ListTree->viewport();
    const QPoint at = fBox->ListTree->visualRect(second).center();
    // Press, release, and the second press that the system reports as a double click.
    QTest::mouseClick(rows, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, rows->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(rows, &twice);
    QTest::mouseRelease(rows, Qt::LeftButton, {}, at);
    EXPECT_FALSE(fBox->ListVisible());
    EXPECT_EQ(fSelected.value(1), dear2);
    // Enter in the focused list does the same.
    Search(QStringLiteral("dear"));
    fBox->ListTree->setFocus();
    fBox->ListTree->setCurrentIndex(fBox->ListModel->index(0, 0));
    QTest::keyClick(fBox->ListTree, Qt::Key_Enter);
    EXPECT_FALSE(fBox->ListVisible());
    EXPECT_EQ(fSelected.value(2), dear);
}

TEST_F(FindBox, FieldAndOptionItemsKeepTheirRules)
{
    // Hotkey excludes description, phrase text and autotext, and turns the
    // box into a hotkey box; the matching options then do not apply.
    fBox->TextCheck->setChecked(true);
    fBox->TagsCheck->setChecked(true);
    fBox->ShortCheck->trigger();
    EXPECT_EQ(fBox->SearchWhereText(), QStringLiteral("001001"));
    EXPECT_EQ(fBox->CurrentSearchType, SearchTypeBit(6) | SearchTypeBit(3));
    EXPECT_TRUE(fBox->FindEdit->HotkeyMode());
    EXPECT_TRUE(fBox->SearchOptionsModified);
    fBox->TagsCheck->trigger(); // unchecked: the hotkey alone
    EXPECT_FALSE(fBox->CaseCheck->isEnabled());
    EXPECT_FALSE(fBox->WordCheck->isEnabled());
    // A text field excludes the hotkey again.
    fBox->AutoCheck->trigger();
    EXPECT_EQ(fBox->SearchWhereText(), QStringLiteral("010000"));
    EXPECT_FALSE(fBox->FindEdit->HotkeyMode());
    EXPECT_TRUE(fBox->CaseCheck->isEnabled());
    // No field left: the description is chosen.
    fBox->AutoCheck->trigger();
    EXPECT_EQ(fBox->SearchWhereText(), QStringLiteral("100000"));
    EXPECT_EQ(fStored, QStringLiteral("100000"));
    // RegEx leaves whole words and exact aside.
    fBox->RegExCheck->trigger();
    EXPECT_FALSE(fBox->WordCheck->isEnabled());
    EXPECT_FALSE(fBox->ExactCheck->isEnabled());
    EXPECT_TRUE(fBox->CaseCheck->isEnabled());
    fBox->RegExCheck->trigger();
}

TEST_F(FindBox, SearchForCommandsGiveTheOptionsBackWhenTheListCloses)
{
    Phrase(QStringLiteral("dear friend"));
    Phrase(QStringLiteral("dear colleague"));
    fBox->TextCheck->setChecked(true);
    fBox->CaseCheck->setChecked(true);
    fBox->ExactCheck->setChecked(true);
    fBox->UpdateSearchView();
    fBox->SearchOptionsModified = false;
    // A search for a description: only that field, no case, no exact.
    fBox->SearchForDescription(QStringLiteral("dear"));
    EXPECT_EQ(fBox->SearchWhereText(), QStringLiteral("100000"));
    EXPECT_FALSE(fBox->CaseCheck->isChecked());
    EXPECT_FALSE(fBox->ExactCheck->isChecked());
    EXPECT_FALSE(fBox->SearchOptionsModified);
    fBox->SearchDelayTimerTimer(); // the delayed search
    ASSERT_TRUE(fBox->ListVisible());
    fBox->ListTree->setCurrentIndex(fBox->ListModel->index(0, 0));
    fBox->ListTreeDblClick();
    EXPECT_EQ(fBox->SearchWhereText(), QStringLiteral("100010"));
    EXPECT_TRUE(fBox->CaseCheck->isChecked());
    EXPECT_TRUE(fBox->ExactCheck->isChecked());
    // Options the user changed meanwhile stay.
    fBox->SearchForAutotext(QStringLiteral("dear"));
    EXPECT_TRUE(fBox->WordCheck->isChecked());
    fBox->TagsCheck->trigger();
    fBox->RestorePrevSearchOptions();
    EXPECT_EQ(fBox->SearchWhereText(), QStringLiteral("011000"));
}

TEST_F(FindBox, HashAddsTagsAndQueriesCombineWords)
{
    TQozPhrase *a = Phrase(QStringLiteral("letter"));
    TQozPhrase *b = Phrase(QStringLiteral("memo"));
    QString added;
    b->AddTag(QStringLiteral("letters"), added);
    Search(QStringLiteral("#letter"));
    EXPECT_EQ(fSelected.value(0), b);
    EXPECT_EQ(TMainPopups::TagSearchFlag, SearchTypeBit(3));
    Search(QStringLiteral("letter OR memo"));
    EXPECT_EQ(fBox->ListModel->Items(), (QList<TCustomQozData *>{a, b}));
}

TEST_F(FindBox, BackgroundCountsCoverTheOtherFieldsOfCurrentSearchesOnly)
{
    AddFile(QStringLiteral("G"));
    Phrase(QStringLiteral("dear"));
    Search(QStringLiteral("dear"));
    // Description searched: the other four fields counted, autotext once.
    ASSERT_EQ(fCounts.size(), 2);
    EXPECT_EQ(fCounts[0].second, SearchTypeBit(2) | SearchTypeBit(3) | SearchTypeBit(4) |
                                     SearchTypeBit(5));
    EXPECT_EQ(fCounts[1].second, SearchTypeBit(3) | SearchTypeBit(4) | SearchTypeBit(5));
    const QString oldId = fLastId;
    bool stop = false;
    fBox->BackgroundSearchCallback(fFile, oldId, 5, 3, stop);
    EXPECT_FALSE(stop);
    EXPECT_TRUE(fBox->SearchInfoLbl->isVisibleTo(fWindow.get()));
    EXPECT_TRUE(fBox->SearchInfoLbl->text().contains(QLatin1String("href=\"5\"")));
    // Typing again: the old search's reports are answered Stop and change nothing.
    Search(QStringLiteral("dea"));
    EXPECT_NE(fLastId, oldId);
    stop = false;
    fBox->BackgroundSearchCallback(fFile, oldId, 3, 7, stop);
    EXPECT_TRUE(stop);
    EXPECT_EQ(TMainPopups::BackgroundFoundCount, 0);
    EXPECT_FALSE(fBox->SearchInfoLbl->isVisibleTo(fWindow.get()));
    // All five text fields chosen: nothing left to count.
    fCounts.clear();
    for (QAction *a : {fBox->TextCheck, fBox->AutoCheck, fBox->TagsCheck, fBox->CommentsCheck})
        a->setChecked(true);
    Search(QStringLiteral("dear"));
    EXPECT_TRUE(fCounts.isEmpty());
}

TEST_F(FindBox, InfoLinksWidenOrToggleFields)
{
    Phrase(QStringLiteral("dear"));
    fBox->SelCheck->setChecked(true);
    Search(QStringLiteral("dear"));
    bool stop = false;
    fBox->BackgroundSearchCallback(fFile, fLastId, 5, 2, stop);
    fBox->SearchInfoLblAnchorClick(QStringLiteral("5"), Qt::NoModifier);
    EXPECT_EQ(TMainPopups::ExtraSearchTypes, SearchTypeBit(5));
    EXPECT_FALSE(fBox->SelCheck->isChecked());
    EXPECT_FALSE(fBox->TextCheck->isChecked());
    // With Ctrl the field's item is toggled instead (and stored).
    fBox->SearchInfoLblAnchorClick(QStringLiteral("3"), Qt::ControlModifier);
    EXPECT_TRUE(fBox->TagsCheck->isChecked());
    EXPECT_EQ(fStored, QStringLiteral("101000"));
    fBox->SearchInfoLblAnchorClick(QStringLiteral("x"), Qt::ControlModifier);
    EXPECT_FALSE(fBox->DescCheck->isChecked());
}

TEST_F(FindBox, TheInfoButtonOffersTheFieldsWithHits)
{
    Phrase(QStringLiteral("dear"));
    fBox->SelCheck->setChecked(true);
    Search(QStringLiteral("dear"));
    EXPECT_FALSE(fBox->FindEdit->ShowInfoButton());
    bool stop = false;
    fBox->BackgroundSearchCallback(fFile, fLastId, 5, 2, stop);
    EXPECT_TRUE(fBox->FindEdit->ShowInfoButton());
    auto entries = [this] {
        fBox->ExtraSearchPopupPopup();
        QStringList out;
        for (QAction *a : fBox->ExtraSearchPopup->actions())
            if (a->isVisible())
                out << QStringLiteral("%1%2")
                           .arg(a->data().toInt() - 4380)
                           .arg(a->isChecked() ? "+" : "");
        return out;
    };
    // Only the field with hits, not yet searched.
    EXPECT_EQ(entries(), QStringList{"5"});
    // Chosen: it joins the search (over all files) and carries the mark.
    fBox->ExtraSearchItemClick(5);
    EXPECT_EQ(TMainPopups::ExtraSearchTypes, SearchTypeBit(5));
    EXPECT_FALSE(fBox->SelCheck->isChecked());
    EXPECT_EQ(entries(), QStringList{"5+"});
    // Chosen again, it leaves; a fresh search hides the button.
    fBox->ExtraSearchItemClick(5);
    EXPECT_EQ(TMainPopups::ExtraSearchTypes, 0);
    Search(QStringLiteral("dea"));
    EXPECT_FALSE(fBox->FindEdit->ShowInfoButton());
}

TEST_F(FindBox, StoredFieldChoice)
{
    struct Case
    {
        const char *Stored;
        const char *Fields;
    };
    const Case cases[] = {{"1000", "100000"}, {"0100", "010000"}, {"101011", "101011"},
                          {"0", "100000"},    {"abc", "100000"},  {"000001", "000001"},
                          {"12", "110000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored);
        fBox->ApplySearchWhere(QString::fromLatin1(c.Stored));
        EXPECT_EQ(fBox->SearchWhereText(), QString::fromLatin1(c.Fields));
    }
}

} // namespace
