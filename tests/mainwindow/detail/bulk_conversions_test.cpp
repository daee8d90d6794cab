// The bulk conversions of the Format menu in the real main window
// (offscreen, a new user's phrase database and a local phrase file beside
// it): which phrases change and what they hold afterwards; and the text
// rewriters of exports and converted files.
#include "mainwindow/detail/bulk_conversions.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/window_home.h"

#include "database/sql_template.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "platform/archive/zip_archive.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Checks the bulk conversions on two levels. The first tests call the text functions and the SQL
// builder directly with tables of input and expected output. The BulkConversions tests build
// folders and phrases in a database and in a local file, select a folder, trigger a command and
// then compare the phrases, the questions asked and the log. Callbacks in the fixture answer the
// questions from fAnswer and fTick, so both have to be set before a command is triggered.
TEST(StripMacrosFilter, PlainTextLosesClosedMacrosAndVariablesOnly)
{
    const struct {
        const char *Text, *Expected;
    } cases[] = {
        {"a{#date}b{{name}}c", "abc"},
        {"no macros here", "no macros here"},
        // The only start is never closed: the text comes back as it was.
        {"keep {#open and go on", "keep {#open and go on"},
        {"{#a}{#b}", ""},
        {"x{#outer {#inner}}y", "xy"},
        // An unclosed start before a closed macro stays; the macro goes.
        {"{#open then {{v}} end", "{#open then  end"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // The result must replace what the output argument held. With an empty input, leftover
        // text would show up here as "stale".
        QString out = QStringLiteral("stale");
        StripMacrosFilter(QString::fromUtf8(c.Text), false, out, false);
        EXPECT_EQ(out.toStdString(), std::string(c.Expected));
    }
}

TEST(StripMacrosFilter, FormattedTextLosesItsMacrosAndKeepsItsWords)
{
    RichDocument doc;
    // The text goes in the way a phrase does and through WriteRTF, so the filter meets the macro
    // as RTF writes it, where braces are escaped, and not as the plain characters "{#date}".
    InsertPhraseText(doc, QStringLiteral("Hello {#date} world"), -1, false);
    const QString rtf = QString::fromLatin1(WriteRTF(doc));
    QString out;
    StripMacrosFilter(rtf, true, out, false);
    RichDocument back;
    // Reading the result back proves that it is still valid RTF. The words are then compared in
    // the plain text, where control words cannot hide or imitate them.
    ASSERT_TRUE(ReadRTF(back, out.toLatin1()).Ok);
    const QString text = back.Document()->toPlainText();
    EXPECT_TRUE(text.contains(QLatin1String("Hello"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("world"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("{#"))) << text.toStdString() << "\n" << out.toStdString();
}

// The return value tells whether at least one identifier was replaced. In the last case 17 becomes
// a path and 99 stays, and the result is still true. Macro name and option match in either case
// and keep their spelling, a nested insert macro is found inside another macro, and "insertx" does
// not pass for "insert".
TEST(ReplaceInsertIdsWithPaths, OnlyKnownIdentifiersInsideInsertMacrosBecomePaths)
{
    // An empty path means that the identifier is unknown; the text then has to keep the number.
    const auto pathOf = [](const QString &Id) {
        return Id == QLatin1String("17") ? QStringLiteral("GUID-A|Letters/Dear") : QString();
    };
    const struct {
        const char *Text, *Expected;
        bool Replaced;
    } cases[] = {
        {"{#insert -id 17}", "{#insert -id GUID-A|Letters/Dear}", true},
        {"{#INSERT -ID 17 -plain}", "{#INSERT -ID GUID-A|Letters/Dear -plain}", true},
        {"before {#if x {#insert -id 17}} after", "before {#if x {#insert -id GUID-A|Letters/Dear}} after",
         true},
        // Outside insert macros, and identifiers the table does not know.
        {"plain -id 17 text", "plain -id 17 text", false},
        {"{#other -id 17}", "{#other -id 17}", false},
        {"{#insert -id 99}", "{#insert -id 99}", false},
        {"{#insertx -id 17}", "{#insertx -id 17}", false},
        {"{#insert -id 17}{#insert -id 99}", "{#insert -id GUID-A|Letters/Dear}{#insert -id 99}", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(ReplaceInsertIdsWithPaths(text, pathOf), c.Replaced);
        EXPECT_EQ(text.toStdString(), std::string(c.Expected));
    }
}

TEST(BulkConversionTexts, WordDocumentsAreKnownByTheirSignatureAndTheStatementsTakeTheClause)
{
    // A real archive is needed for this case: what tells an office document from another zip is
    // its content, here the entry word/document.xml, and not the leading PK bytes that both share.
    TZipWriter zip;
    zip.Add(QStringLiteral("word/document.xml"), "<w:document/>", {});
    const struct {
        const char *Name;
        // The binary samples are given with their length, 8 signature bytes and 4 of "rest" making
        // 12 for the first, so the array does not depend on a terminating zero.
        QByteArray Stream;
        const char *Ext;
    } cases[] = {
        {"compound file", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12), ".doc"},
        {"office zip", zip.Save({}), ".docx"},
        {"other zip", QByteArray("PK\x03\x04plain.txt", 13), ""},
        {"picture", QByteArray("\x89PNG\r\n", 6), ""},
        {"empty", QByteArray(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WordDocumentExtension(c.Stream).toStdString(), std::string(c.Ext)) << c.Name;
    // A blank clause gives no statements at all. Otherwise an empty condition could reach the
    // database and touch more rows than were chosen.
    EXPECT_TRUE(BuildRemoveFormatSQL(QStringLiteral("  ")).isEmpty());
    const QStringList sql = BuildRemoveFormatSQL(QStringLiteral("pid IN (4)"));
    ASSERT_EQ(sql.size(), 2);
    // The clause stands in its own brackets in both statements. A clause with OR in it would
    // otherwise bind differently to the AND before it and widen the selection.
    for (const QString &s : sql)
        EXPECT_TRUE(s.contains(QLatin1String("(pid IN (4))"))) << s.toStdString();
    EXPECT_TRUE(sql.at(1).contains(QLatin1String("viewmode = 0")));
}

// Whole groups are cut, nested ones included, and the bytes around them are left alone. In the
// binary case \bin6 announces six raw bytes, which are exactly "{\inf}"; the next brace closes the
// picture, and the info group after it is dropped. In the case with escaped braces \info is no
// group, because "\{" is a literal character, so nothing is cut.
TEST(BulkConversionTexts, MetadataLeavesTheRtfAndEverythingElseStaysByteForByte)
{
    const struct {
        const char *Name, *Rtf, *Expected;
    } cases[] = {
        {"document information", "{\\rtf1{\\info{\\author A}{\\company B}}\\f0 Text\\par}",
         "{\\rtf1\\f0 Text\\par}"},
        {"generator and user properties",
         "{\\rtf1{\\*\\generator Writer 7;}{\\*\\userprops{\\propname x}}Text}", "{\\rtf1Text}"},
        // A control word that only begins like one of them stays.
        {"similar words", "{\\rtf1{\\infox keep}Text}", "{\\rtf1{\\infox keep}Text}"},
        {"escaped braces", "{\\rtf1 \\{\\info\\} text}", "{\\rtf1 \\{\\info\\} text}"},
        // Raw bytes of a picture are not read as groups.
        {"binary data", "{\\rtf1{\\pict\\bin6 {\\inf}}{\\info{\\title T}}x}",
         "{\\rtf1{\\pict\\bin6 {\\inf}}x}"},
        {"nothing to drop", "{\\rtf1 plain}", "{\\rtf1 plain}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripRTFMetadata(QByteArray(c.Rtf)).toStdString(), std::string(c.Expected)) << c.Name;
}

// The builder returns templates, and ExpandSQLTemplate turns them into the words of one server.
// The differences to keep are the length function (LENGTH, OCTET_LENGTH or DATALENGTH), the way to
// stop at one row (LIMIT 1, FIRST 1 or TOP 1) and moddate, which is set in the statement for
// SQLite alone. The second statement skips phrases without formatting: view mode 0 and four empty
// or NULL columns make its condition fail, since a comparison with NULL is not true.
TEST(BulkConversionTexts, TheStatementsOfRemoveFormattingInEveryDialect)
{
    const QStringList sql = BuildRemoveFormatSQL(QStringLiteral("pid IN (7)"));
    ASSERT_EQ(sql.size(), 2);
    const struct {
        TDriverType Driver;
        const char *Data, *Phrases;
    } cases[] = {
        {dtSQLite,
         "UPDATE data SET moddate = DATETIME('now'), icon = -1 WHERE datatype = 4 AND (pid IN (7))",
         "UPDATE phrases SET viewmode = 0, rtf = NULL, rtf1 = NULL, rtfd = NULL, html = NULL WHERE "
         "(viewmode <> 0 OR LENGTH(rtf) > 0 OR LENGTH(rtf1) > 0 OR LENGTH(rtfd) > 0 OR LENGTH(html) > 0) "
         "AND EXISTS (SELECT 1 FROM data WHERE data.id = phrases.id AND (pid IN (7)) LIMIT 1)"},
        {dtMySQL, "UPDATE data SET icon = -1 WHERE datatype = 4 AND (pid IN (7))",
         "UPDATE phrases SET viewmode = 0, rtf = NULL, rtf1 = NULL, rtfd = NULL, html = NULL WHERE "
         "(viewmode <> 0 OR LENGTH(rtf) > 0 OR LENGTH(rtf1) > 0 OR LENGTH(rtfd) > 0 OR LENGTH(html) > 0) "
         "AND EXISTS (SELECT 1 FROM data WHERE data.id = phrases.id AND (pid IN (7)) LIMIT 1)"},
        {dtFirebird, "UPDATE data SET icon = -1 WHERE datatype = 4 AND (pid IN (7))",
         "UPDATE phrases SET viewmode = 0, rtf = NULL, rtf1 = NULL, rtfd = NULL, html = NULL WHERE "
         "(viewmode <> 0 OR OCTET_LENGTH(rtf) > 0 OR OCTET_LENGTH(rtf1) > 0 OR OCTET_LENGTH(rtfd) > 0 OR "
         "OCTET_LENGTH(html) > 0) AND EXISTS (SELECT FIRST 1 1 FROM data WHERE data.id = phrases.id AND "
         "(pid IN (7)))"},
        {dtMSSQL, "UPDATE data SET icon = -1 WHERE datatype = 4 AND (pid IN (7))",
         "UPDATE phrases SET viewmode = 0, rtf = NULL, rtf1 = NULL, rtfd = NULL, html = NULL WHERE "
         "(viewmode <> 0 OR DATALENGTH(rtf) > 0 OR DATALENGTH(rtf1) > 0 OR DATALENGTH(rtfd) > 0 OR "
         "DATALENGTH(html) > 0) AND EXISTS (SELECT TOP 1 1 FROM data WHERE data.id = phrases.id AND "
         "(pid IN (7)))"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Driver);
        EXPECT_EQ(ExpandSQLTemplate(sql.at(0), c.Driver).toStdString(), std::string(c.Data));
        EXPECT_EQ(ExpandSQLTemplate(sql.at(1), c.Driver).toStdString(), std::string(c.Phrases));
    }
}

// Holds one window with two files, fDatabase on SQL and fLocal on disk, so that a test can run the
// same steps on both. fAsked collects the class names of dialogs and the texts of messages in the
// order they came up; a test clears it before the command whose questions it wants to see.
class BulkConversions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // The dialog is recorded before it is answered, so a test can tell that a question was
        // asked even when the answer was No.
        SetModalRunner([this](QDialog &D) {
            fAsked << QString::fromLatin1(D.metaObject()->className());
            if (auto *box = qobject_cast<TCheckBoxDlg *>(&D); box && box->CheckBox)
                box->CheckBox->setChecked(fTick);
            return fAnswer;
        });
        // Message boxes use other result codes than dialogs. Any fAnswer except mrYes becomes IDNO
        // here.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fAsked << Text;
            return fAnswer == mrYes ? IDYES : IDNO;
        });
        fWnd = fHome.StartWindow(true);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fDatabase = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        // The tests rely on one file being a database and the other not; if both were of one kind,
        // half of the cases would check nothing new.
        ASSERT_TRUE(fDatabase && fDatabase->IsSQL());
        fLocal = fHome.AddFile(*fWnd, QStringLiteral("Local"), QStringLiteral("local.qzp"));
        ASSERT_TRUE(fLocal && !fLocal->IsSQL());
        test::SettleEvents();
    }
    void TearDown() override
    {
        // The window is destroyed while the callbacks are still installed, then they are removed
        // because they capture this fixture.
        fWnd.reset();
        SetModalRunner({});
        SetMessageSink({});
        Log.SetActive(false);
    }
    static QByteArray BoldRtf(const QString &Text)
    {
        RichDocument doc;
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        // The bold style has to be current before the text goes in, as the inserted text takes the
        // current style.
        doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(f));
        doc.InsertText(Text);
        return WriteRTF(doc);
    }
    // Makes a phrase below Folder and saves it. Mode -1 leaves the view mode as SetDataStream set
    // it, which the phrases with an embedded document use; 0 and 1 are set explicitly. An empty
    // Ole is handed on as a null pointer, so the phrase gets no embedded object rather than an
    // empty one.
    TQozPhrase *Phrase(TCustomQozData *Folder, const char *Name, const QString &Text,
                       const QByteArray &Rtf, int Mode, const QByteArray &Ole = {})
    {
        auto *p = static_cast<TQozPhrase *>(test::AddItem(Folder, dtPhrase, Name));
        p->SetDataStream(Text, Rtf, false, false, {}, {}, Ole.isEmpty() ? nullptr : &Ole, nullptr,
                         {});
        if (Mode >= 0)
            p->SetViewMode(Mode);
        p->SaveAllSQL(false);
        return p;
    }
    // Makes Folder the target of the next command. The model is flushed first so that newly added
    // items are in the tree when the node is looked up, and the waiting events are handled before
    // the command is triggered.
    void SelectFolder(TCustomQozData *Folder)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        v->SelectDataNode(Folder, true, true, true);
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
    }
    // Returns the log lines written since fLogMark. A test sets the mark to the current number of
    // lines before a command; without it, a line of an earlier case could satisfy the check.
    QString LogText() const { return Log.LogStrings().mid(fLogMark).join(u'\n'); }
    static QString TextOf(TQozPhrase *P)
    {
        // Line ends are made uniform, so the comparison does not depend on whether the text was
        // stored with CR LF or LF.
        return P->GetPlainText(false).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fDatabase = nullptr, *fLocal = nullptr;
    QStringList fAsked;
    int fAnswer = mrYes;
    bool fTick = false;
    int fLogMark = 0;
};

// Both kinds of file must give the same result, although one is changed by SQL statements and the
// other is not. The folder holds "rich" and "plain", the subfolder "deep": 1 phrase changes
// without the tick and 2 with it. After No nothing changes, even though the box is ticked.
TEST_F(BulkConversions, RemoveFormattingTakesTheFolderOrItsSubtreeInBothKindsOfFile)
{
    const struct {
        const char *Name;
        bool Database, Tick;
        int Answer;
        bool DeepChanged;
        int Count; // -1: the command did not run
    } cases[] = {
        {"database, direct phrases", true, false, mrYes, false, 1},
        {"database, subtree", true, true, mrYes, true, 2},
        {"local file, direct phrases", false, false, mrYes, false, 1},
        {"local file, subtree", false, true, mrYes, true, 2},
        {"answered No", false, true, mrNo, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TQozFile *file = c.Database ? fDatabase : fLocal;
        // A new folder for each case keeps the phrases changed by the case before out of the
        // selection.
        TCustomQozData *folder = test::AddItem(file, dtFolder, "Letters");
        TQozPhrase *rich = Phrase(folder, "rich", QStringLiteral("Bold words"),
                                  BoldRtf(QStringLiteral("Bold words")), 1);
        TQozPhrase *plain = Phrase(folder, "plain", QStringLiteral("as typed"), {}, 0);
        TCustomQozData *sub = test::AddItem(folder, dtFolder, "deeper");
        TQozPhrase *deep =
            Phrase(sub, "deep", QStringLiteral("Deep words"), BoldRtf(QStringLiteral("Deep words")), 1);
        SelectFolder(folder);
        fTick = c.Tick;
        fAnswer = c.Answer;
        fAsked.clear();
        // Marked before the trigger, so the lines of this run alone are searched below.
        fLogMark = int(Log.LogStrings().size());
        fWnd->NamedAction(QStringLiteral("RemFormatAct"))->trigger();
        test::SettleEvents();
        // The folder has a subfolder: the question carries the box.
        EXPECT_TRUE(fAsked.contains(QStringLiteral("bvx::TCheckBoxDlg"))) << fAsked.join(u',').toStdString();
        // One flag gives the expected state of "rich": with Count 2 its view mode is 0 and its RTF
        // empty, with Count -1 the mode stays 1 and the RTF is kept. The plain text has to be the
        // same either way.
        const bool ran = c.Count >= 0;
        EXPECT_EQ(rich->ViewMode(), ran ? 0 : 1);
        EXPECT_EQ(rich->RichText().isEmpty(), ran);
        EXPECT_EQ(TextOf(rich), QStringLiteral("Bold words"));
        EXPECT_EQ(plain->ViewMode(), 0);
        EXPECT_EQ(TextOf(plain), QStringLiteral("as typed"));
        EXPECT_EQ(deep->ViewMode(), c.DeepChanged ? 0 : 1);
        EXPECT_EQ(deep->RichText().isEmpty(), c.DeepChanged);
        EXPECT_EQ(TextOf(deep), QStringLiteral("Deep words"));
        if (ran) {
            EXPECT_TRUE(LogText().contains(QStringLiteral("Formatting removed: %1 phrases").arg(c.Count)))
                << LogText().toStdString();
            EXPECT_TRUE(LogText().contains(QLatin1String("Remove Formatting Time: ")));
        } else {
            EXPECT_FALSE(LogText().contains(QLatin1String("Formatting removed")));
        }
    }
}

// A read-only file refuses the command with a message, and the formatted phrase keeps its mode and
// its RTF.
TEST_F(BulkConversions, RemoveFormattingOfALockedFileChangesNothing)
{
    TCustomQozData *folder = test::AddItem(fLocal, dtFolder, "Locked");
    TQozPhrase *rich =
        Phrase(folder, "rich", QStringLiteral("Bold"), BoldRtf(QStringLiteral("Bold")), 1);
    SelectFolder(folder);
    // Locked only after the phrase was made and selected, since the setup itself has to change the
    // file.
    fLocal->SetReadOnly(true);
    fAsked.clear();
    fWnd->NamedAction(QStringLiteral("RemFormatAct"))->trigger();
    test::SettleEvents();
    fLocal->SetReadOnly(false);
    EXPECT_EQ(rich->ViewMode(), 1);
    EXPECT_FALSE(rich->RichText().isEmpty());
    EXPECT_TRUE(fAsked.join(u'\n').contains(QLatin1String("may not be changed by you")))
        << fAsked.join(u'\n').toStdString();
}

// Three phrases in one folder show the three outcomes: "word" holds a document and is converted,
// "junk" holds bytes that are no document and fails, "bare" holds no object and is passed over.
// One failure must not stop the run, so the log has to name "junk" and still report 1 converted
// phrase.
TEST_F(BulkConversions, ConvertToRtfTurnsEmbeddedWordDocumentsIntoFormattedPhrasesAndLogsTheOthers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // A minimal word-processor document.
    TZipWriter zip;
    // The package needs three parts to be opened as a document: the content types, the
    // relationship that points to the main part, and the main part itself.
    zip.Add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
            "Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
            "Extension=\"xml\" ContentType=\"application/xml\"/><Override "
            "PartName=\"/word/document.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>",
            {});
    zip.Add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"word/document.xml\"/></Relationships>",
            {});
    // The text is split into a plain and a bold run. The preserve attribute keeps the blank at the
    // end of the first, without which the result would read "DearAnn".
    zip.Add(QStringLiteral("word/document.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
            "<w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Ann"
            "</w:t></w:r></w:p></w:body></w:document>",
            {});
    const QByteArray docx = zip.Save({});
    for (TQozFile *file : {fLocal, fDatabase}) {
        SCOPED_TRACE(file->IsSQL() ? "database" : "local file");
        TCustomQozData *folder = test::AddItem(file, dtFolder, "Documents");
        TQozPhrase *word = Phrase(folder, "word", QStringLiteral("(document)"), {}, -1, docx);
        TQozPhrase *junk =
            Phrase(folder, "junk", QStringLiteral("(junk)"), {}, -1, QByteArray("not a document"));
        TQozPhrase *bare = Phrase(folder, "bare", QStringLiteral("bare text"), {}, 0);
        // Without an embedded object at the start, its absence after the conversion would prove
        // nothing.
        ASSERT_TRUE(word->HasOLE());
        SelectFolder(folder);
        fAnswer = mrYes;
        // The log grows over both rounds. The mark keeps the messages of the local file from
        // passing as those of the database.
        fLogMark = int(Log.LogStrings().size());
        fWnd->NamedAction(QStringLiteral("ConvertToRTFAct"))->trigger();
        test::SettleEvents();
        EXPECT_EQ(word->ViewMode(), 1);
        EXPECT_FALSE(word->HasOLE());
        EXPECT_TRUE(TextOf(word).contains(QLatin1String("Dear Ann"))) << TextOf(word).toStdString();
        EXPECT_TRUE(IsRTF(word->RichText()));
        // What is no word-processor document fails alone, logged; the phrase
        // without one is left as it was.
        EXPECT_TRUE(junk->HasOLE());
        EXPECT_EQ(TextOf(junk), QStringLiteral("(junk)"));
        EXPECT_TRUE(LogText().contains(QLatin1String("RTF Conversion failed for \"junk\": ")))
            << LogText().toStdString();
        EXPECT_EQ(bare->ViewMode(), 0);
        EXPECT_EQ(TextOf(bare), QStringLiteral("bare text"));
        // The converted phrase as the editor shows it.
        fWnd->PhraseViews()->DirModel().Flush();
        fWnd->PhraseViews()->SelectDataNode(word, true, true, false);
        test::SettleEvents();
        // The picture goes to the folder named in the environment, or to the temporary home. The
        // kind of file is part of the name, so the second round does not overwrite the first.
        fWnd->grab().save(QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                              .filePath(QStringLiteral("convert_to_rtf_%1.png")
                                            .arg(file->IsSQL() ? QStringLiteral("database")
                                                               : QStringLiteral("local"))));
        EXPECT_TRUE(bare->RichText().isEmpty());
        EXPECT_TRUE(LogText().contains(QLatin1String("Converted to RTF: 1 phrases")));
        EXPECT_TRUE(LogText().contains(QLatin1String("Convert to RTF Formatting Time: ")));
    }
}

// No folder is selected: the command reaches a phrase in a subfolder of the local file as well as
// one in the database. The metadata has to go while the words, the picture and the view mode stay.
TEST_F(BulkConversions, RemovingMetadataRewritesFormattedPhrasesAndKeepsTheirPictures)
{
    TCustomQozData *folder = test::AddItem(fLocal, dtFolder, "Meta");
    TCustomQozData *sub = test::AddItem(folder, dtFolder, "Inner");
    const QByteArray withInfo = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\author Someone "
                                "Private}{\\company Secret Ltd}}\\f0 Kept words\\par}";
    TQozPhrase *meta = Phrase(sub, "meta", QStringLiteral("Kept words"), withInfo, 1);
    // A formatted phrase that holds a picture.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray picture;
    // Asserted, because with an empty result the phrase would hold no picture to keep.
    ASSERT_TRUE(PictureToRVF(red, 100, 96, picture));
    TQozPhrase *pictured = Phrase(folder, "picture", QString(), picture, 1);
    TQozPhrase *plain = Phrase(folder, "plain", QStringLiteral("plain"), {}, 0);
    // A phrase of the database writes its row at once.
    TCustomQozData *dbFolder = test::AddItem(fDatabase, dtFolder, "Meta");
    TQozPhrase *row = Phrase(dbFolder, "row", QStringLiteral("Kept words"), withInfo, 1);
    // Saving clears the modified mark. Only then do the later checks mean something: still clear
    // after No, set after Yes.
    fLocal->SaveFile();
    // No: nothing changes.
    fAnswer = mrNo;
    EXPECT_EQ(fWnd->ItemCommands().RemoveMetadata(), 0);
    EXPECT_TRUE(meta->RichText().contains("Someone"));
    EXPECT_FALSE(fLocal->Modified());
    fAnswer = mrYes;
    // The number matches the formatted phrases made above, which are "meta", "picture" and "row".
    // "plain" has no formatting to rewrite.
    EXPECT_EQ(fWnd->ItemCommands().RemoveMetadata(), 3);
    // Dropping the loaded data makes the next RichText read the row again, so the check covers
    // what was written to the database and not just the object in memory.
    row->SetExtraDataLoaded(false);
    EXPECT_FALSE(row->RichText().contains("Someone")) << row->RichText().toStdString();
    EXPECT_TRUE(row->RichText().contains("Kept words"));
    EXPECT_FALSE(meta->RichText().contains("Someone"));
    EXPECT_FALSE(meta->RichText().contains("Secret"));
    EXPECT_TRUE(IsRTF(meta->RichText()));
    RichDocument doc;
    // Parsing the result shows that cutting the groups left the braces balanced and the text
    // readable.
    ASSERT_TRUE(ReadRTF(doc, meta->RichText()).Ok);
    EXPECT_TRUE(doc.Document()->toPlainText().contains(QLatin1String("Kept words")));
    EXPECT_FALSE(meta->NewRichFormat());
    EXPECT_EQ(meta->ViewMode(), 1);
    EXPECT_TRUE(pictured->RichText().contains("\\pict")) << pictured->RichText().left(300).toStdString();
    EXPECT_EQ(TextOf(plain), QStringLiteral("plain"));
    EXPECT_TRUE(plain->RichText().isEmpty());
    // Stored with the file when it is saved.
    EXPECT_TRUE(fLocal->Modified());
}

// Looks at the menu in two steps: which actions it contains, by object name, and whether they are
// visible once a folder is selected.
TEST_F(BulkConversions, TheFormatMenuOffersBothCommandsForFoldersAndPhrases)
{
    QMenu *menu = fWnd->TreeMenus()->TreePopup()->findChild<QMenu *>(QStringLiteral("FormatMenu"));
    // The menu is used through this pointer right below, so a missing one has to end the test
    // here.
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->objectName();
    EXPECT_TRUE(entries.contains(QStringLiteral("ConvertToRTFAct")));
    EXPECT_TRUE(entries.contains(QStringLiteral("RemFormatAct")));
    TCustomQozData *folder = test::AddItem(fLocal, dtFolder, "Shown");
    SelectFolder(folder);
    // The state of the actions is brought up to date here for the current selection, which is why
    // the folder is selected first.
    fWnd->TreeMenus()->BeforePopup();
    EXPECT_TRUE(fWnd->NamedAction(QStringLiteral("ConvertToRTFAct"))->isVisible());
    EXPECT_TRUE(fWnd->NamedAction(QStringLiteral("RemFormatAct"))->isVisible());
    EXPECT_EQ(fWnd->NamedAction(QStringLiteral("RemFormatAct"))->text(), QStringLiteral("Remove formatting"));
}

} // namespace
