// Data-fed folders over real files: delimited text, spreadsheets written by
// the program's own writer and SQLite databases.

#include "file_fixture.h"
#include "file_queries.h"

#include "database/outside_sql.h"
#include "foundation/hotkey_codes.h"
#include "foundation/table_reader.h"
#include "integrations/spreadsheet_reader.h"
#include "integrations/spreadsheet_writer.h"
#include "phrasedata/node_xml.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/dynamic_folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// The sheet reader, the consent callback and the table format are shared by the whole process.
// SetUp fills in what the tests need and TearDown puts all of it back, so that no test depends on
// the one before.
class DynFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the registration InsertNew has no constructor for dtDynamicFolder and NewFolder
        // would return null.
        RegisterDynamicFolderKind();
        TDynSheetReader &r = DynamicSheetReader();
        // The folder code reaches spreadsheets through these functions alone. None of them passes
        // a handle: they work on the one sheet opened last, so Open comes before Cell and Close
        // ends it.
        r.Open = [](const QString &f, int s) { return OpenExcelSheet(f, s); };
        r.Close = [] { CloseExcel(); };
        r.LastError = [] { return LastSpreadsheetError(); };
        r.Cell = [](int row, int col) { return GetExcelCellText(row, col); };
        r.LastRow = [] { return GetExcelLastRow(); };
        r.LastColumn = [] { return GetExcelLastColumn(); };
        file = fx.NewFile();
        ASSERT_TRUE(file);
    }
    void TearDown() override
    {
        DynamicSheetReader() = {};
        // Tests install callbacks that refer to their own local variables, so none may stay behind
        // after a test.
        DynamicSourceConsent() = {};
        // Separator, row end and quote go back to comma, line break and double quote, as
        // SettingsForms expects a comma from a folder without a separator of its own.
        SetTableFileFormat(QStringLiteral(","), QStringLiteral("\r\n"), u'"');
        // Tables kept in memory from this test's files must not be served to the next one.
        ClearTableFileCache();
    }

    // Appends the folder as last child of the parent, or of the file when none is given. The
    // result is null if a node of another class was made, which callers may check.
    TQozDynamicFolder *NewFolder(TCustomQozFolder *parent = nullptr)
    {
        parent = parent ? parent : file;
        return dynamic_cast<TQozDynamicFolder *>(
            parent->InsertNew(parent->LastChild(), dtDynamicFolder, QStringLiteral("Dyn"), QString(), false));
    }

    QString WriteCsv(const QString &name, const QByteArray &bytes)
    {
        const QString p = fx.Path(name);
        FileFixture::WriteAll(p, bytes);
        return p;
    }

    // Lists the direct children in order, folders included, and does not go into subfolders.
    static QStringList Descriptions(TCustomQozFolder *f)
    {
        QStringList d;
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            d << c->Description();
        return d;
    }

    // Counts from 0. The result is null when the index is past the end and also when the child
    // there is a folder.
    static TQozPhrase *Child(TCustomQozFolder *f, int i)
    {
        TCustomQozData *c = f->FirstChild();
        for (; c && i > 0; --i)
            c = c->NextData();
        return dynamic_cast<TQozPhrase *>(c);
    }

    FileFixture fx;
    TQozFile *file = nullptr;
};

TEST_F(DynFolderTest, KindTenIsRegisteredAndMapsRowsToPhrases)
{
    // Longer than the 128 characters a description made from it may have.
    const QString longText(300, u'x');
    const QString csv = WriteCsv(QStringLiteral("rows.csv"),
                                 "Desc,Text,Abbr,Key\r\n"
                                 "Greeting,Hello there,hth,Ctrl-Alt-K\r\n"
                                 "," + longText.toLatin1() + ",,0\r\n"
                                 ",,,\r\n"
                                 "Only description,,od,123\r\n");
    TQozDynamicFolder *d = NewFolder();
    ASSERT_TRUE(d) << "kind 10 is made by the registered constructor";
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,;HasHeader=YES").arg(csv));
    // A column can be named by its header, ignoring case ("text" finds "Text"), or by its number
    // counted from 1, as Hotkey=4 does.
    d->SetFieldDefinitions(QStringLiteral("Description=Desc|Text=text|Autotext=Abbr|Hotkey=4"));
    // Changing the settings sets this mark and a successful load clears it.
    EXPECT_TRUE(d->ConnectionModified());
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    EXPECT_FALSE(d->ConnectionModified());
    EXPECT_FALSE(d->Updating());

    // Four rows follow the header, and the one with nothing but commas is left out.
    ASSERT_EQ(d->Count(), 3) << "a row without description and text gives no phrase";
    TQozPhrase *greeting = Child(d, 0);
    EXPECT_EQ(greeting->Description(), QStringLiteral("Greeting"));
    EXPECT_EQ(greeting->GetPlainText(false), QStringLiteral("Hello there"));
    EXPECT_EQ(greeting->FirstAutotext(), QStringLiteral("hth"));
    EXPECT_EQ(greeting->Hotkey(), TextToHotkeyCode(QStringLiteral("Ctrl-Alt-K")));
    EXPECT_NE(greeting->Hotkey(), 0);

    TQozPhrase *untitled = Child(d, 1);
    // Without a description cell the text supplies it, cut from 300 to 128 characters, while the
    // text itself stays whole.
    EXPECT_EQ(untitled->Description(), longText.left(128));
    EXPECT_EQ(untitled->GetPlainText(false), longText);
    EXPECT_EQ(untitled->Hotkey(), 0) << "a hotkey cell of 0 is none";

    TQozPhrase *descOnly = Child(d, 2);
    // The other way round, a row without text uses its description as the text.
    EXPECT_EQ(descOnly->GetPlainText(false), QStringLiteral("Only description"));
    // A plain number in the cell is taken as the code itself.
    EXPECT_EQ(descOnly->Hotkey(), 123);
    EXPECT_TRUE(d->IsInDynFolder() == nullptr || d->IsInDynFolder() == d);
    // The phrase answers with the folder that made it.
    EXPECT_EQ(greeting->IsInDynFolder(), d);
}

TEST_F(DynFolderTest, HotkeyCells)
{
    struct Case {
        const char *cell;
        quint16 code;
    };
    // A number must fit 16 bits. 70000 gives no hotkey instead of wrapping around to 70000 - 65536
    // = 4464, while 65535 is still taken.
    const std::vector<Case> cases = {
        {"", 0},
        {"0", 0},
        {" 0 ", 0},
        {"70000", 0},
        {"65535", 65535},
        {"17", 17},
        {"Ctrl-Alt-K", TextToHotkeyCode(QStringLiteral("Ctrl-Alt-K"))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DynamicHotkeyFromText(QString::fromUtf8(c.cell)), c.code) << c.cell;
}

TEST_F(DynFolderTest, RewrittenSourceIsReadAgainAndCacheKeepsUnchangedOnes)
{
    const QString csv = WriteCsv(QStringLiteral("a.csv"), "One,1\r\nTwo,2\r\n");
    TQozDynamicFolder *d = NewFolder();
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
    // With no header the first line is data as well, and columns go by number.
    d->SetFieldDefinitions(QStringLiteral("Description=1|Text=2"));
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    EXPECT_EQ(Descriptions(d), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

    // Without caching a rewritten file (same name) is read again.
    FileFixture::WriteAll(csv, "Three,3\r\n");
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    EXPECT_EQ(Descriptions(d), QStringList{QStringLiteral("Three")});

    // With caching and the file's date unchanged the file is not opened: a
    // new content under the old date does not show.
    d->SetCacheDynData(true);
    // Switching caching on leaves a valid date at once, and later refreshes compare the file's
    // date with it.
    EXPECT_TRUE(d->CacheDate().isValid());
    // The date must be read before the file is written again, since writing changes it.
    const QDateTime stamp = QFileInfo(csv).lastModified();
    FileFixture::WriteAll(csv, "Four,4\r\n");
    {
        // The inner block closes the file before the refresh, with the old date in place.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    // "Three" proves that the decision rests on the date alone, as the file already holds "Four".
    EXPECT_EQ(Descriptions(d), QStringList{QStringLiteral("Three")});
    // A new date is read.
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Five seconds are enough to differ even where file dates are kept in whole seconds.
        ASSERT_TRUE(f.setFileTime(stamp.addSecs(5), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    EXPECT_EQ(Descriptions(d), QStringList{QStringLiteral("Four")});
    // OnlyIfNeeded does nothing without a settings change.
    EXPECT_EQ(d->Refresh(true, false, false, nullptr), dfNothing);
}

TEST_F(DynFolderTest, MissingFileKeepsChildrenSettingsChangeRemovesThem)
{
    const QString csv = WriteCsv(QStringLiteral("m.csv"), "One,1\r\n");
    TQozDynamicFolder *d = NewFolder();
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
    d->SetFieldDefinitions(QStringLiteral("Description=1|Text=2"));
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    ASSERT_TRUE(QFile::remove(csv));
    // The settings are the same, so the phrase read before is still a valid answer and stays while
    // the source is away.
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfNoSource);
    EXPECT_EQ(d->LastLoadResult(), dfNoSource);
    EXPECT_EQ(d->Count(), 1) << "the children stay";
    EXPECT_TRUE(d->LastLoadError().contains(csv));

    // The new file does not exist either, but the old phrase came from other settings and would
    // now be wrong, so it goes even though nothing replaces it.
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(fx.Path("gone.csv")));
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfNoSource);
    EXPECT_EQ(d->Count(), 0) << "a settings change removes the children";
}

TEST_F(DynFolderTest, BadSourcesAreNamedAndLoseNothing)
{
    // A source that goes bad under the same settings: the folder keeps the
    // phrases it had and the error names the problem.
    const QString csv = WriteCsv(QStringLiteral("good.csv"), "One,1\r\nTwo,2\r\n");
    // The cells go into the one sheet being written, addressed by row and column from 1.
    // SaveExcelSheetAs then makes a real file of it.
    ASSERT_TRUE(NewExcelSheet());
    SetExcelCellText(1, 1, QStringLiteral("One"));
    SetExcelCellText(2, 1, QStringLiteral("Two"));
    const QString xlsx = fx.Path(QStringLiteral("good.xlsx"));
    ASSERT_TRUE(SaveExcelSheetAs(xlsx));
    struct Case {
        const char *name;
        QString file;
        QByteArray badContent;
        QString inError;
    };
    // The first case has two fields in its first row and three in the third, and the message has
    // to give that row number along with the path.
    const std::vector<Case> cases = {
        {"row longer than the first", csv, "One,1\r\nTwo,2\r\nThree,3,extra\r\n",
         QStringLiteral("Row 3 of ") + csv},
        {"no spreadsheet", xlsx, "this is no spreadsheet", xlsx},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQozDynamicFolder *d = NewFolder();
        // The spreadsheet runs under DriverID=CSV as well and still loads its two rows, so the
        // driver name alone does not decide how a file is read.
        d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(c.file));
        d->SetFieldDefinitions(QStringLiteral("Description=1"));
        ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded) << d->LastLoadError().toStdString();
        ASSERT_EQ(Descriptions(d), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        // Overwritten under the same path, so the settings stay unchanged and the old phrases may
        // be kept.
        FileFixture::WriteAll(c.file, c.badContent);
        // The file is there but cannot be used, which is dfReadFailed; dfNoSource is for a missing
        // one.
        EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfReadFailed);
        EXPECT_TRUE(d->LastLoadError().contains(c.inError)) << d->LastLoadError().toStdString();
        EXPECT_EQ(Descriptions(d), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    }

    // A source that is no regular file is refused.
    QDir(fx.dir.path()).mkdir(QStringLiteral("folder.csv"));
    for (const QString &path : {fx.Path(QStringLiteral("folder.csv")), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        TQozDynamicFolder *d = NewFolder();
        d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1").arg(path));
        d->SetFieldDefinitions(QStringLiteral("Description=1"));
        // Both paths exist, so the answer is a failed read with its own message and not a missing
        // source.
        EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfReadFailed);
        EXPECT_TRUE(d->LastLoadError().contains(path));
        EXPECT_TRUE(d->LastLoadError().contains(QStringLiteral("not a regular file")));
    }
}

TEST_F(DynFolderTest, SettingsForms)
{
    TQozDynamicFolder *d = NewFolder();
    EXPECT_TRUE(d->IsUndefined());
    EXPECT_EQ(d->Delim(), QStringLiteral(",")) << "without the setting, the table reader's";
    // Without settings there is nothing to load, and that is no error.
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfNothing);
    // A semicolon separates the settings, so it cannot stand in a value itself. "§§" is written in
    // its place: Delim() turns it back, ConnectionString() keeps it as stored.
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=$HOME/x.csv;Delim=§§"));
    EXPECT_EQ(d->Delim(), QStringLiteral(";"));
    EXPECT_TRUE(d->ConnectionString().contains(QStringLiteral("Delim=§§")));
    EXPECT_TRUE(d->IsFile());
    EXPECT_FALSE(d->IsDatabase());
    // Source() gives the path as written, with $HOME left in place.
    EXPECT_EQ(d->Source(), QStringLiteral("$HOME/x.csv"));
    d->SetConnectionString(QStringLiteral("DriverID=SQLite;Database=/tmp/a.db"));
    EXPECT_TRUE(d->IsDatabase());
    EXPECT_FALSE(d->IsFile());
    EXPECT_EQ(d->Source(), QStringLiteral("/tmp/a.db"));
    // The text is split at "|" and each piece at its first "=". So "Text=a=b" maps Text to "a=b",
    // while the empty piece and "=z", which has no name, are dropped.
    d->SetFieldDefinitions(QStringLiteral("Description=A|x=y||=z|Text=a=b"));
    EXPECT_EQ(d->FieldDefinitions(), QStringLiteral("Description=A|x=y|Text=a=b"));

    QString built, bad;
    EXPECT_TRUE(BuildConnectionString({QStringLiteral("DriverID=MySQL"), QStringLiteral("Server=h")}, built, &bad));
    EXPECT_EQ(built, QStringLiteral("DriverID=MySQL;Server=h"));
    // A semicolon inside the password would start a setting "Database=x" of its own. The build is
    // refused, and the name of the setting at fault is handed back.
    EXPECT_FALSE(BuildConnectionString({QStringLiteral("DriverID=MySQL"), QStringLiteral("Password=a;Database=x")},
                                       built, &bad));
    EXPECT_EQ(bad, QStringLiteral("Password"));
    // Only the password's value is replaced; the settings around it stay readable.
    EXPECT_EQ(MaskConnectionPassword(QStringLiteral("DriverID=MySQL;Password=secret;User_Name=u")),
              QStringLiteral("DriverID=MySQL;Password=***;User_Name=u"));
}

TEST_F(DynFolderTest, XmlHoldsEncryptedSettingsAndChildrenOnlyWhileCaching)
{
    const QString csv = WriteCsv(QStringLiteral("x.csv"), "One;1\r\nTwo;2\r\n");
    TQozDynamicFolder *d = NewFolder();
    // The file uses semicolons, so the separator has to be written as "§§".
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=§§").arg(csv));
    d->SetFieldDefinitions(QStringLiteral("Description=1|Text=2"));
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    ASSERT_EQ(d->Count(), 2);
    // The folder holds its two phrases in both rounds, so a difference in the text can only come
    // from the caching switch.
    for (bool caching : {false, true}) {
        SCOPED_TRACE(caching);
        d->SetCacheDynData(caching);
        const QString xml = d->GenXMLNode(true);
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<dynfolder>")));
        EXPECT_FALSE(xml.contains(csv)) << "the settings are stored enciphered";
        // Without caching the phrases are left out, as they can be read again from the source.
        EXPECT_EQ(xml.contains(QStringLiteral("<phrase>")), caching);

        TQozFile *other = fx.NewFile(QStringLiteral("Other"));
        // Reading also refreshes a folder with a local source, so the phrases appear in the copy
        // even when the text held none. No import is running, so no consent is asked.
        ParseFolderXML(xml, other);
        auto *read = dynamic_cast<TQozDynamicFolder *>(other->FirstChild());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->ConnectionString(), d->ConnectionString());
        EXPECT_EQ(read->FieldDefinitions(), d->FieldDefinitions());
        EXPECT_EQ(read->CacheDynData(), caching);
        EXPECT_EQ(Descriptions(read), Descriptions(d)) << "a local file refreshes on reading";
        EXPECT_FALSE(read->ConnectionModified());
        // Each round reads into a file of its own and removes it again.
        other->Delete(true);
    }
}

TEST_F(DynFolderTest, SpreadsheetColumnsByLetterAndHeader)
{
    ASSERT_TRUE(NewExcelSheet());
    SetExcelCellText(1, 1, QStringLiteral("Name"));
    SetExcelCellText(1, 2, QStringLiteral("Body"));
    SetExcelCellText(2, 1, QStringLiteral("Alpha"));
    SetExcelCellText(2, 2, QStringLiteral("First body"));
    SetExcelCellText(3, 1, QStringLiteral("Beta"));
    SetExcelCellText(3, 2, QStringLiteral("Second body"));
    const QString xlsx = fx.Path(QStringLiteral("sheet.xlsx"));
    ASSERT_TRUE(SaveExcelSheetAs(xlsx)) << LastSpreadsheetWriteError().toStdString();
    struct Case {
        const char *settings;
        const char *map;
        QStringList descs;
    };
    // With a header, "name" is found in the first row and B is a column letter. Without one the
    // first row is data too, which gives three phrases, and the number 2 means the same column as
    // B.
    const std::vector<Case> cases = {
        {"DriverID=MSExcel;Sheet=1;HasHeader=YES", "Description=name|Text=B",
         {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {"DriverID=MSExcel;Sheet=1", "Description=A|Text=2",
         {QStringLiteral("Name"), QStringLiteral("Alpha"), QStringLiteral("Beta")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        TQozDynamicFolder *d = NewFolder();
        // The file name is put last here, so the settings may come in any order.
        d->SetConnectionString(QString::fromUtf8(c.settings) + QStringLiteral(";FileName=") + xlsx);
        d->SetFieldDefinitions(QString::fromUtf8(c.map));
        ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded) << d->LastLoadError().toStdString();
        EXPECT_EQ(Descriptions(d), c.descs);
        // The third argument makes it a preview, which fills the column headers read on the next
        // line.
        ASSERT_EQ(d->Refresh(false, false, true, nullptr), dfLoaded);
        // A spreadsheet's columns are listed by their letters, even when the sheet has a header
        // row.
        EXPECT_EQ(d->GetColumnHeaders(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }
}

TEST_F(DynFolderTest, SQLiteQueryRowsAndPreviewBounds)
{
    const QString db = fx.Path(QStringLiteral("src.db"));
    {
        // The block ends the writing connection before the folder opens the same file.
        TSQL w;
        ASSERT_TRUE(w.Connect(QStringLiteral("DriverID=SQLite;Database=%1").arg(db))) << w.LastError().toStdString();
        QStringList cols;
        // 50 columns and 100 rows are both more than a preview takes, so each limit shows on its
        // own.
        for (int c = 1; c <= 50; ++c)
            cols << QStringLiteral("f%1 TEXT").arg(c);
        w.Query.ExecSQL(QStringLiteral("CREATE TABLE t (%1)").arg(cols.join(u',')));
        // One transaction around the inserts spares a separate commit for every row.
        w.Transaction.StartTransaction();
        for (int r = 1; r <= 100; ++r) {
            QStringList vals;
            for (int c = 1; c <= 50; ++c)
                vals << QStringLiteral("'r%1c%2'").arg(r).arg(c);
            w.Query.ExecSQL(QStringLiteral("INSERT INTO t VALUES (%1)").arg(vals.join(u',')));
        }
        w.Transaction.Commit();
    }
    TQozDynamicFolder *d = NewFolder();
    d->SetConnectionString(QStringLiteral("DriverID=SQLite;Database=%1").arg(db));
    d->SetQueryString(QStringLiteral("SELECT * FROM t"));
    // Column names of a query are matched ignoring case, so F1 finds f1.
    d->SetFieldDefinitions(QStringLiteral("Description=F1|Text=f2"));
    EXPECT_EQ(d->Refresh(false, false, true, nullptr), dfLoaded);
    EXPECT_EQ(d->Count(), 0) << "a preview makes no phrases";
    // The preview stops at 32 columns and 20 rows.
    EXPECT_EQ(d->PreviewColCount(), 32);
    EXPECT_EQ(d->PreviewRowCount(), 20);
    EXPECT_EQ(d->GetPreviewColumnId(0), QStringLiteral("f1"));
    // Indexes count from 0, so column f32 is 31. f33 exists in the table but lies past the limit
    // and is reported as not found.
    EXPECT_EQ(d->GetPreviewColIndex(QStringLiteral("F32")), 31);
    EXPECT_EQ(d->GetPreviewColIndex(QStringLiteral("f33")), -1);
    // Row 19 and column 31 from 0 are the last cell inside both limits, holding "r20c32".
    EXPECT_EQ(d->GetPreviewData(19, 31), QStringLiteral("r20c32"));

    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    // The limits hold for the preview alone; a real load takes all 100 rows.
    ASSERT_EQ(d->Count(), 100);
    EXPECT_EQ(Child(d, 99)->GetPlainText(false), QStringLiteral("r100c2"));

    // The source is opened read-only: a query that writes fails and is shown.
    d->SetQueryString(QStringLiteral("DELETE FROM t"));
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfReadFailed);
    EXPECT_FALSE(d->LastLoadError().isEmpty());
    // A connection of its own counts the rows, so the result does not rest on what the folder
    // reports.
    TSQL check;
    ASSERT_TRUE(check.Connect(QStringLiteral("DriverID=SQLite;Database=%1").arg(db)));
    check.Query.Open(QStringLiteral("SELECT COUNT(*) FROM t"));
    EXPECT_EQ(check.Query.AsInteger(0), 100);

    d->SetQueryString(QStringLiteral("SELECT nothing FROM nowhere"));
    EXPECT_EQ(d->Refresh(false, false, false, nullptr), dfReadFailed);
    EXPECT_TRUE(d->LastLoadError().contains(QStringLiteral("nowhere"))) << d->LastLoadError().toStdString();
}

TEST_F(DynFolderTest, OutsideFilesWaitForConsent)
{
    const QString csv = WriteCsv(QStringLiteral("c.csv"), "One,1\r\n");
    TQozDynamicFolder *d = NewFolder();
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
    d->SetFieldDefinitions(QStringLiteral("Description=1|Text=2"));
    // Written before any refresh, so the text carries the settings but no phrases. A phrase seen
    // after the import must come from the source.
    const QString xml = d->GenXMLNode(true);
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        int asked = 0;
        // The callback refers to variables of this round, and the next round or TearDown replaces
        // it. The hash it gets equals that of the original folder, so an answer can be tied to the
        // settings and not to one folder object.
        DynamicSourceConsent() = [&](TCustomQozFolder *, const QString &hash) {
            ++asked;
            EXPECT_EQ(hash, d->SettingsHash());
            return agree;
        };
        TQozFile *other = fx.NewFile(QStringLiteral("Imported"));
        // The flag is what makes the reader ask; the same kind of text read without it loads at
        // once in the caching test above.
        Flags().DataImporting = true;
        ParseFolderXML(xml, other);
        Flags().DataImporting = false;
        auto *read = dynamic_cast<TQozDynamicFolder *>(other->FirstChild());
        ASSERT_TRUE(read);
        // One question per folder, also when the answer is no.
        EXPECT_EQ(asked, 1);
        // A refusal leaves the folder in place but empty.
        EXPECT_EQ(read->Count(), agree ? 1 : 0);
        other->Delete(true);
    }
}

TEST_F(DynFolderTest, FolderColumnPlacesRowsInSubfolders)
{
    // The paths cover both separators, another case, a trailing separator, an empty cell and one
    // made only of separators and a blank.
    const QString csv = WriteCsv(QStringLiteral("tree.csv"),
                                 "Dear,Dear Sir,Letters\\Formal\r\n"
                                 "Top,top text,\r\n"
                                 "Hi,Hi there,Letters\r\n"
                                 "Yours,Yours sincerely,letters/Formal/\r\n"
                                 "Call,Call me,Phone\r\n"
                                 "Blank,blank path,\\ \\\r\n");
    TQozDynamicFolder *d = NewFolder();
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
    d->SetFieldDefinitions(QStringLiteral("Description=1|Text=2|Folder=3"));
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    // Rows of one path share its folders wherever they stand; the names are
    // compared ignoring case and "/" separates like "\\".
    EXPECT_EQ(Descriptions(d), (QStringList{QStringLiteral("Letters"), QStringLiteral("Top"),
                                            QStringLiteral("Phone"), QStringLiteral("Blank")}));
    TCustomQozFolder *letters = nullptr;
    // Found by name, so the check does not rest on the position tested above.
    for (TCustomQozData *c = d->FirstChild(); c; c = c->NextData())
        if (c->Description() == u"Letters")
            letters = c->AsFolder();
    ASSERT_TRUE(letters);
    // "Formal" was made by the first row and "Hi" came later, hence this order.
    EXPECT_EQ(Descriptions(letters), (QStringList{QStringLiteral("Formal"), QStringLiteral("Hi")}));
    TCustomQozFolder *formal = letters->FirstChild()->AsFolder();
    ASSERT_TRUE(formal);
    // "Yours" came with "letters/Formal/" and still joined the folder made for "Letters\\Formal".
    EXPECT_EQ(Descriptions(formal), (QStringList{QStringLiteral("Dear"), QStringLiteral("Yours")}));
    EXPECT_EQ(Child(formal, 1)->GetPlainText(false), QStringLiteral("Yours sincerely"));
    EXPECT_EQ(Child(formal, 0)->IsInDynFolder(), d) << "a phrase of a subfolder belongs to the folder";

    // The next reading makes the tree again, nothing twice.
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    EXPECT_EQ(d->Count(), 4);
    // Three folders and six phrases. A second tree left over from the first reading would give a
    // higher number.
    EXPECT_EQ(d->TotalCount(), 9);
}

TEST_F(DynFolderTest, ConsentDuringAnImportIntoADatabaseFillsTheFolder)
{
    const QString csv = WriteCsv(QStringLiteral("imp.csv"), "One,1\r\nTwo,2\r\n");
    TDatabaseFileStore store;
    // The store is a local object, so the pointer is taken back at the end of the test.
    FileServices().database = &store;
    for (bool caching : {false, true}) {
        SCOPED_TRACE(caching);
        TQozDynamicFolder *d = NewFolder();
        d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
        d->SetFieldDefinitions(QStringLiteral("Description=1|Text=2"));
        d->SetCacheDynData(caching);
        // The folder is filled in an ordinary file first, so that with caching on the written text
        // also carries its phrases.
        ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
        ASSERT_EQ(d->Count(), 2);
        const QString xml = d->GenXMLNode(true);
        d->Delete(true);

        // One database per round. The same text is used again below to open what the import has
        // stored.
        const QString location =
            QStringLiteral("12|") + fx.Path(QStringLiteral("into%1.qozdb").arg(int(caching)));
        TQozFile *db = fx.NewFile(QStringLiteral("Database"));
        db->SetLocation(location, ftSQL, true, false);
        ASSERT_TRUE(db->SQLConnected()) << db->LastDBError().toStdString();
        int asked = 0;
        DynamicSourceConsent() = [&](TCustomQozFolder *, const QString &) {
            ++asked;
            return true;
        };
        Flags().DataImporting = true;
        ParseFolderXML(xml, db);
        Flags().DataImporting = false;
        // Runs work that was posted to the event loop, so the folder is complete before it is
        // checked.
        QCoreApplication::processEvents();
        auto *read = dynamic_cast<TQozDynamicFolder *>(db->FirstChild());
        ASSERT_TRUE(read);
        // Even when the text already brought the phrases along, the source is asked for once.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(read->ConnectionString(), QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
        EXPECT_EQ(Descriptions(read), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}))
            << "the agreed source fills the imported folder";

        // The database opened again holds the folder's settings; a local
        // database runs the source without asking.
        db->Delete(true);
        // The callback is still installed, so a question asked while opening would be counted.
        asked = 0;
        TQozFile *again = fx.NewFile(QStringLiteral("Again"));
        again->SetLocation(location, ftSQL, true, false);
        ASSERT_TRUE(again->SQLConnected()) << again->LastDBError().toStdString();
        QCoreApplication::processEvents();
        auto *reopened = dynamic_cast<TQozDynamicFolder *>(again->FirstChild());
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->FieldDefinitions(), QStringLiteral("Description=1|Text=2"));
        EXPECT_EQ(reopened->CacheDynData(), caching);
        QStringList shown = Descriptions(reopened);
        // Sorted before comparing, as only the content matters here and not the order.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        EXPECT_EQ(asked, 0);
        again->Delete(true);
    }
    // Taken back before store goes out of scope, or the pointer would lead to a destroyed object.
    FileServices().database = nullptr;
}

TEST_F(DynFolderTest, CachedPhrasesOfADatabaseFolderAreItsOnlyRows)
{
    TDatabaseFileStore store;
    FileServices().database = &store;
    const QString location = QStringLiteral("12|") + fx.Path(QStringLiteral("cache.qozdb"));
    const QString csv = WriteCsv(QStringLiteral("cached.csv"), "One,1\r\nTwo,2\r\n");
    // Change times with a part of a second, as files have them.
    const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-1000);
    // Gives the file a fixed time, ten seconds later per step. Calling it twice with the same step
    // gives the same time again, which makes a rewritten file look unchanged.
    const auto stamp = [&](int Step) {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(10 * Step), QFileDevice::FileModificationTime));
    };
    stamp(0);
    TQozFile *db = fx.NewFile(QStringLiteral("Database"));
    db->SetLocation(location, ftSQL, true, false);
    ASSERT_TRUE(db->SQLConnected()) << db->LastDBError().toStdString();
    TQozDynamicFolder *d = NewFolder(db);
    ASSERT_TRUE(d);
    // The folder gets its own row first; the second call, after the settings, stores what they
    // brought in.
    d->SaveAllSQL(true);
    d->SetConnectionString(QStringLiteral("DriverID=CSV;FileName=%1;Delim=,").arg(csv));
    d->SetFieldDefinitions(QStringLiteral("Description=1|Text=2"));
    d->SetCacheDynData(true);
    d->SaveAllSQL(true);
    const QString id = d->GetIDStrNoReg();
    // Counts the rows of data whose parent is the folder. This sees what is really stored,
    // whatever the objects in memory show.
    const auto rows = [&](TQozFile *f) {
        return OneOn(f, QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :p"), {{QStringLiteral("p"), id}})
            .toInt();
    };
    ASSERT_EQ(Descriptions(d), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(rows(db), 2) << "a caching folder stores its phrases";

    // A rewritten file: the stored phrases are those of the new rows only.
    WriteCsv(QStringLiteral("cached.csv"), "Three,3\r\nFour,4\r\nFive,5\r\n");
    // A later time than the cached one, so the refresh has to read the file.
    stamp(1);
    ASSERT_EQ(d->Refresh(false, false, false, nullptr), dfLoaded);
    EXPECT_EQ(Descriptions(d), (QStringList{QStringLiteral("Three"), QStringLiteral("Four"), QStringLiteral("Five")}));
    // Three and not five: the two rows of the earlier phrases were removed when the new ones came.
    EXPECT_EQ(rows(db), 3);
    const QDateTime cached = d->CacheDate();
    ASSERT_TRUE(cached.isValid());

    // Opened again with the file changed but its time kept: the stored
    // phrases and their date are taken, the file is not read.
    db->Delete(true);
    WriteCsv(QStringLiteral("cached.csv"), "Six,6\r\n");
    // The same step as before, so the time equals the cached one although the file now holds
    // "Six".
    stamp(1);
    TQozFile *again = fx.NewFile(QStringLiteral("Again"));
    again->SetLocation(location, ftSQL, true, false);
    ASSERT_TRUE(again->SQLConnected()) << again->LastDBError().toStdString();
    QCoreApplication::processEvents();
    auto *reopened = dynamic_cast<TQozDynamicFolder *>(again->FirstChild());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->CacheDynData());
    // Compared in whole seconds, so a fraction lost in storing does not matter.
    EXPECT_EQ(reopened->CacheDate().toSecsSinceEpoch(), cached.toSecsSinceEpoch());
    // The stored phrases come in the folder's sort order.
    QStringList kept = Descriptions(reopened);
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("Five"), QStringLiteral("Four"), QStringLiteral("Three")}));
    // Opening took over the stored rows and wrote none a second time.
    EXPECT_EQ(rows(again), 3);

    // Caching switched off: the stored phrases go, the file's rows show.
    reopened->SetCacheDynData(false);
    EXPECT_EQ(rows(again), 0);
    EXPECT_EQ(Descriptions(reopened), (QStringList{QStringLiteral("Six")}));
    // The file is closed while its store is still registered; the pointer is cleared after that.
    again->Delete(true);
    FileServices().database = nullptr;
}

} // namespace
