// The comments list as a user meets it, offscreen, over a phrase of a real
// SQLite phrase database: new comments from the entry field, in-place
// edits, deletions and where the focus goes, and bubbles that wrap again.
#include "mainwindow/detail/comments_list.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Drives a comments list that is bound to one phrase in a temporary SQLite file. SetUp replaces
// the global services, builds the file and the phrase, saves both and then loads the list from the
// phrase. The tests act through keys, the model and the list's own commands, and afterwards check
// two places: the model that is shown, and the database as read by a second list in Stored. Some
// tests replace the model's entries by hand, which changes the display but not the stored
// comments.
class CommentsList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services are global, so they are kept here and put back in TearDown; otherwise later
        // tests would use pointers into a destroyed fixture.
        fSavedServices = Services();
        fSavedFiles = FileServices();
        Services().triggers = &fSink;
        FileServices().DataFolder = fDir.path() + u'/';
        FileServices().database = &fStore;
        RegisterPhraseFileKind();
        fMain = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
        fMain->AfterConstruction();
        fFile = static_cast<TQozFile *>(
            fMain->InsertNew(fMain->LastChild(), dtFile, QStringLiteral("Phrases"), QString(), false));
        fFile->SetLocation(QStringLiteral("12|") + fDir.filePath(QStringLiteral("c.qozdb")), ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected());
        fPhrase = static_cast<TQozPhrase *>(
            fFile->InsertNew(fFile->LastChild(), dtPhrase, QStringLiteral("Greeting"), QString(), false));
        fPhrase->SetData(QStringLiteral("Hello"), {}, false, false, {}, {}, nullptr, nullptr, {});
        // The phrase needs its row before comments can be stored for it and read back.
        fPhrase->SaveAllSQL(true);
        ASSERT_TRUE(fMain->AcceptChanges());
        fList = std::make_unique<TCommentsList>();
        fList->resize(300, 400);
        fList->show();
        fList->LoadComments(fPhrase);
    }
    void TearDown() override
    {
        // The list goes before the tree that owns its phrase, and the tree goes before the
        // services are put back, so that they are still there while it is destroyed.
        fList.reset();
        fMain.reset();
        Services() = fSavedServices;
        FileServices() = fSavedFiles;
    }
    // The comment texts as the database holds them now.
    QStringList Stored()
    {
        // A separate list reads everything anew, so an entry that exists only in the model of
        // fList is not counted. Entries that are no comments, such as versions, are left out.
        TCommentsList again;
        again.LoadComments(fPhrase);
        QStringList out;
        for (int i = 0; i < again.Model().rowCount(); ++i)
            if (again.Model().Entry(i).IsComment)
                out << again.Model().Entry(i).Text;
        return out;
    }
    QString FocusedText() const
    {
        const QModelIndex i = fList->currentIndex();
        // Empty also when no row is current, so a lost focus fails a comparison instead of reading
        // an invalid row.
        return i.isValid() ? fList->Model().Entry(i.row()).Text : QString();
    }

    QTemporaryDir fDir;
    DataModelServices fSavedServices;
    PhraseFileServices fSavedFiles;
    TEventMonitor fMonitor;
    // Refers to fMonitor and therefore has to be declared after it: members are built in the order
    // of their declaration.
    TTriggerRegistrySink fSink{fMonitor};
    TDatabaseFileStore fStore;
    std::unique_ptr<TMainFile> fMain;
    TQozFile *fFile = nullptr;
    TQozPhrase *fPhrase = nullptr;
    std::unique_ptr<TCommentsList> fList;
};

TEST_F(CommentsList, TheEntryFieldStoresTrimmedCommentsOfAtMost512Characters)
{
    TCommentMemo memo;
    // The field is cleared only when the text was stored. A refused text stays in it, as the blank
    // input below shows.
    QObject::connect(&memo, &TCommentMemo::Submitted, [&] {
        if (fList->SaveComBtnClick(memo.toPlainText()))
            memo.clear();
    });
    memo.show();
    QTest::keyClicks(&memo, QStringLiteral("  first one "));
    QTest::keyClick(&memo, Qt::Key_Return);
    // Enter stores and never breaks the line.
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    // 600 characters are typed and 512 are stored. This time the Enter key of the number pad is
    // used, which has to work like Return.
    memo.setPlainText(QString(600, u'x'));
    QTest::keyClick(&memo, Qt::Key_Enter);
    memo.setPlainText(QStringLiteral("   "));
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("   "));
    // Two comments for three attempts: the blanks around the first are gone, the second is cut,
    // and the blank one left no row.
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("first one"), QString(512, u'x')}));
    EXPECT_EQ(fList->Model().Entry(fList->Model().rowCount() - 1).Text, QString(512, u'x'));
}

TEST_F(CommentsList, EditsInPlaceStoreOnlyRealChanges)
{
    // Empties the display, so that the new comment is row 0, the one edited below.
    fList->Model().SetEntries({});
    ASSERT_TRUE(fList->SaveComBtnClick(QStringLiteral("draft")));
    struct Case {
        const char *name;
        QString typed;
        QString stored;
    };
    // The cases build on each other. After "final" is stored, the same word with blanks around it
    // is no change, and blanks alone do not erase it; the last text replaces it, cut from 600 to
    // 512 characters.
    const Case cases[] = {
        {"a new text", QStringLiteral("final"), QStringLiteral("final")},
        {"only blanks around", QStringLiteral("  final  "), QStringLiteral("final")},
        {"blank only", QStringLiteral("   "), QStringLiteral("final")},
        {"cut to 512", QString(600, u'y'), QString(512, u'y')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex row = fList->Model().index(0);
        fList->setCurrentIndex(row);
        fList->edit(row);
        auto *editor = fList->viewport()->findChild<QPlainTextEdit *>();
        ASSERT_TRUE(editor);
        // The old text is selected so that typing replaces it and does not add to it.
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        // Leaving the editor accepts it.
        emit fList->itemDelegate()->commitData(editor);
        emit fList->itemDelegate()->closeEditor(editor);
        // A closed editor is deleted later through a posted event. Handling that event now keeps
        // findChild in the next case from returning the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // Both the row and the display must hold the result, as an edit could reach one without
        // the other.
        EXPECT_EQ(Stored(), QStringList{c.stored});
        EXPECT_EQ(fList->Model().Entry(0).Text, c.stored);
    }
}

// Deleting moves the focus to the entry that follows. From current, one, two, three, others,
// deleting row 2 removes "two" and puts "three" in its place; deleting row 2 again removes "three"
// and leads to the other user's entry.
TEST_F(CommentsList, DeletingMovesTheFocusByTheRules)
{
    for (const char *t : {"one", "two", "three"})
        ASSERT_TRUE(fList->SaveComBtnClick(QLatin1String(t)));
    // Others' entries and the current version stay whatever is selected.
    ComListData current;
    current.HID = -1;
    current.IsCurrentUser = true;
    ComListData others;
    others.IsComment = true;
    others.CID = 999;
    others.Text = QStringLiteral("someone else's");
    std::vector<ComListData> entries;
    for (int i = 0; i < fList->Model().rowCount(); ++i)
        if (fList->Model().Entry(i).IsComment)
            entries.push_back(fList->Model().Entry(i));
    entries.insert(entries.begin(), current);
    entries.push_back(others);
    fList->Model().SetEntries(entries); // current, one, two, three, others
    int asked = 0;
    // Agrees to each question and counts it; the comma expression returns true.
    fList->AskYesNo = [&](const QString &, const QString &) { return ++asked, true; };

    struct Case {
        const char *name;
        int focus;
        QString deleted;
        QString focusedAfter;
    };
    // Row numbers as the list stands before each case.
    const Case cases[] = {
        {"a comment with a next entry", 2, QStringLiteral("two"), QStringLiteral("three")},
        {"the last own comment", 2, QStringLiteral("three"), QStringLiteral("someone else's")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex row = fList->Model().index(c.focus);
        fList->setCurrentIndex(row);
        fList->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(fList.get(), Qt::Key_Delete);
        EXPECT_FALSE(Stored().contains(c.deleted));
        EXPECT_EQ(FocusedText(), c.focusedAfter);
    }
    // Another user's comment and the current version cannot be deleted.
    fList->setCurrentIndex(fList->Model().index(fList->Model().rowCount() - 1));
    EXPECT_FALSE(fList->DelCommentEnabled());
    fList->setCurrentIndex(fList->Model().index(0));
    EXPECT_FALSE(fList->DelCommentEnabled());
    // With the whole list selected only "one" may go, which leaves the version and the other
    // user's comment, 2 rows. The count of 3 is one question for each of the two cases and a
    // single one here, however many rows are selected.
    fList->selectAll();
    fList->DelCommentActExecute();
    EXPECT_TRUE(Stored().isEmpty());
    EXPECT_EQ(fList->Model().rowCount(), 2);
    EXPECT_EQ(asked, 3);
    // The only comment left of one's own goes: the focus returns to the version focused last.
    ASSERT_TRUE(fList->SaveComBtnClick(QStringLiteral("lonely")));
    fList->Model().SetEntries({current, fList->Model().Entry(fList->Model().rowCount() - 1)});
    // Row 0 is focused first, so that it is the version focused last when the comment in row 1 is
    // deleted and no entry follows.
    fList->setCurrentIndex(fList->Model().index(0));
    fList->setCurrentIndex(fList->Model().index(1));
    fList->DelCommentActExecute();
    EXPECT_EQ(fList->currentIndex().row(), 0);
}

// Compares the height of the same row at a list width of 300 and of 140. A row height kept from
// before the resize would make both equal.
TEST_F(CommentsList, BubblesWrapAgainAfterAResize)
{
    fList->SetFullAccess(false);
    fList->Model().SetEntries({});
    ASSERT_TRUE(fList->SaveComBtnClick(QStringLiteral("A comment long enough to wrap into several lines in a narrow list")));
    // A copy of the own entry with the user flag cleared, so the two bubbles differ in owner and
    // text alone.
    ComListData others = fList->Model().Entry(0);
    others.IsCurrentUser = false;
    others.Text = QStringLiteral("Another user's comment");
    fList->Model().Append(others);
    // The layout is brought up to date before the height is read, here and again after the resize.
    QApplication::processEvents();
    const int wide = fList->visualRect(fList->Model().index(0)).height();
    fList->resize(140, 400);
    QApplication::processEvents();
    const int narrow = fList->visualRect(fList->Model().index(0)).height();
    EXPECT_GT(narrow, wide);
    // Own bubbles at the left edge, others' indented.
    auto *bubbles = static_cast<TCommentBubbles *>(fList->itemDelegate());
    const QRect cell(0, 0, 140, 40);
    // The second argument says whether the comment is the user's own. Both calls use the same
    // cell, so the difference comes from the indent alone.
    EXPECT_LT(bubbles->BubbleRect(cell, true).left(), bubbles->BubbleRect(cell, false).left());
    // A selected row could be painted in another colour, and the pixel check below would then
    // fail.
    fList->selectionModel()->clear();
    QApplication::processEvents();
    const QImage shot = fList->grab().toImage();
    shot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/brevantix_comments.png"));
    // The own bubble's orange at the left, where the other one is indented.
    const int y0 = fList->visualRect(fList->Model().index(0)).center().y();
    // The pixel lies 6 from the left at half the height of row 0, close enough to the edge to be
    // inside the own bubble but not inside an indented one.
    EXPECT_EQ(shot.pixelColor(6, y0), QColor(0xFF, 0xE4, 0xB2));
}

} // namespace
