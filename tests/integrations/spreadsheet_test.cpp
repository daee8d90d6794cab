// Spreadsheets written by the writer and read back by the reader: cells,
// columns and rows, the find, the headers, the open sheet kept until it
// is closed, and saves that replace the target or leave it as it was.
#include "foundation/table_reader.h"
#include "integrations/spreadsheet_reader.h"
#include "integrations/spreadsheet_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>
#include <zip.h>

#include <vector>

using namespace bvx;

namespace
{

// Row and Col count from 1; Text is UTF-8.
struct TCell {
    int Row, Col;
    const char *Text;
};

// The writer works on one current sheet that it keeps itself, so the order is fixed: start a
// sheet, fill cells, then save. Returns false at the first step that fails;
// LastSpreadsheetWriteError then holds the reason.
bool WriteSheet(const QString &FileName, const std::vector<TCell> &Cells)
{
    if (!NewExcelSheet())
        return false;
    for (const TCell &c : Cells)
        if (!SetExcelCellText(c.Row, c.Col, QString::fromUtf8(c.Text)))
            return false;
    SetExcelRangeBold(1, 1, 1, 3);
    return SaveExcelSheetAs(FileName);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Bytes(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook written member by member, as another program would.
bool WriteWorkbook(const QString &FileName, const QByteArray &SheetData, const QByteArray &Styles = {})
{
    // The reader finds the cells in steps: the workbook names the sheet's relationship rId1, and
    // the relationships part maps rId1 to worksheets/sheet1.xml, relative to xl/.
    const QByteArray book =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // SheetData is pasted in as it is, so callers must pass complete row elements in valid XML.
    const QByteArray sheet = "<?xml version=\"1.0\"?><worksheet "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                             SheetData + "</sheetData></worksheet>";
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // This list must live until zip_close. The sources made below only point into its byte arrays,
    // and libzip reads them when it writes the archive.
    const QList<QPair<const char *, QByteArray>> members = {
        {"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", rels}, {"xl/worksheets/sheet1.xml", sheet},
        {"xl/styles.xml", Styles}};
    for (const auto &m : members) {
        // Without Styles the workbook simply has no styles part.
        if (m.second.isEmpty())
            continue;
        zip_source_t *src = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        // On success the archive takes over the source; on failure it still belongs to the caller
        // and has to be freed here. Discarding then drops the archive without writing a file.
        if (zip_file_add(z, m.first, src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // The archive is written here, so errors on disk show up only now.
    return zip_close(z) == 0;
}

// Gives each test a small known sheet, written and already open. The reader holds the open sheet
// outside the fixture, so TearDown closes it to keep it from reaching the next test.
class Spreadsheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFile = fDir.filePath(QStringLiteral("book.xlsx"));
        // Column B: empty, empty, "v"; column C: "a", empty, "b"; headers in row 1.
        ASSERT_TRUE(WriteSheet(fFile, {{1, 1, "Name"},
                                       {1, 2, "Mail"},
                                       {1, 3, "City"},
                                       {2, 1, "Ann"},
                                       {4, 2, "v"},
                                       {2, 3, "a"},
                                       {4, 3, "b"},
                                       {3, 1, "Bob"}}))
            << LastSpreadsheetWriteError().toStdString();
        ASSERT_TRUE(OpenExcelSheet(fFile, 1)) << LastSpreadsheetError().toStdString();
    }
    void TearDown() override { CloseExcel(); }
    // Removes the folder and the workbook when the fixture is destroyed, which comes after
    // TearDown.
    QTemporaryDir fDir;
    QString fFile;
};

TEST(SpreadsheetColumns, ColumnTextsAsNumbersOrLetters)
{
    // Letters count in base 26 with A as 1: AA is 26 + 1 = 27 and AAA is 676 + 26 + 1 = 703.
    // Blanks around a number are ignored. Empty text and a mix such as A1 give the fallback, 42
    // here.
    struct TCase {
        const char *Text;
        int Want;
    } cases[] = {{"3", 3}, {"c", 3}, {"C", 3}, {"AA", 27}, {"AAA", 703}, {"", 42}, {" 7 ", 7}, {"A1", 42}};
    for (const TCase &c : cases)
        EXPECT_EQ(ColumnIndexFromText(QString::fromLatin1(c.Text), 42), c.Want) << c.Text;
}

TEST_F(Spreadsheet, CellsColumnsAndRowsReadBack)
{
    EXPECT_EQ(GetExcelCellText(1, 1), QStringLiteral("Name"));
    EXPECT_EQ(GetExcelCellText(0, 1), QString()) << "row 0 reads nothing";
    EXPECT_EQ(GetExcelCellText(1, 0), QString());
    // Data rows start below the headers, so data row 1 is sheet row 2.
    EXPECT_EQ(GetExcelDataCellText(1, 1), QStringLiteral("Ann"));
    // The last row and column come from the furthest filled cells, here C4, despite the gaps
    // before it.
    EXPECT_EQ(GetExcelLastRow(), 4);
    EXPECT_EQ(GetExcelLastColumn(), 3);
    struct TCase {
        int Col, From, To;
        const char *Want;
    } cases[] = {
        // Empty cells before the first text add no separator; later ones do.
        {2, 2, 4, "v"},
        {3, 2, 4, "a;;b"},
        {3, 2, 0, "a;;b"},
        {0, 1, 4, ""},
    };
    // In column 3 the rows 2 to 4 hold a, nothing and b, which gives "a;;b". A To of 0 reads on to
    // the last row, so the third case gives the same. Column 0 does not exist and gives an empty
    // text.
    for (const TCase &c : cases)
        EXPECT_EQ(GetExcelColumnText(c.Col, c.From, c.To, QStringLiteral(";")), QLatin1String(c.Want))
            << c.Col << " " << c.From << " " << c.To;
    // B2 is empty but keeps its place between A2 and C2, hence two separators in a row.
    EXPECT_EQ(GetExcelRowText(1, 2, 0, QStringLiteral("|")), QStringLiteral("Ann||a"));
}

TEST_F(Spreadsheet, FindAndHeaders)
{
    // The flag chooses what is returned: false gives the row and true the column. Bob stands in
    // row 3, column 1, and is found in any case. Without a match both give 0.
    EXPECT_EQ(FindExcelCell(QStringLiteral("bob"), false), 3);
    EXPECT_EQ(FindExcelCell(QStringLiteral("bob"), true), 1);
    EXPECT_EQ(FindExcelCell(QStringLiteral("nobody"), false), 0);
    EXPECT_EQ(FindExcelCell(QStringLiteral("nobody"), true), 0);
    // Reads the header row that the lookups by name below depend on.
    LoadExcelHeaders();
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("mail")), 2);
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("CITY")), 3);
    // Headers are tried first, and only a text that matches none is read as column letters.
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("b")), 2) << "no header: column letters";
    // Neither a header nor letters: -1, unlike the 0 of a failed find.
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("no such")), -1);
}

TEST_F(Spreadsheet, TheOpenSheetStaysUntilClosed)
{
    // The file changes on disk: the open sheet is not read again ...
    ASSERT_TRUE(WriteSheet(fFile, {{1, 1, "Changed"}}));
    // Opening the same file and sheet again succeeds but keeps the cells already in memory.
    ASSERT_TRUE(OpenExcelSheet(fFile, 1));
    EXPECT_EQ(GetExcelCellText(1, 1), QStringLiteral("Name"));
    // ... until it is closed.
    CloseExcel();
    // After closing, the same call has to read the file from disk.
    ASSERT_TRUE(OpenExcelSheet(fFile, 1));
    EXPECT_EQ(GetExcelCellText(1, 1), QStringLiteral("Changed"));
}

TEST(SpreadsheetSave, FailedSavesLeaveTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kept.xlsx"));
    // The save inside this helper also uses up the writer's current sheet, so the plain save below
    // has nothing to write and must fail.
    ASSERT_TRUE(WriteSheet(target, {{1, 1, "old"}}));
    const QByteArray before = Bytes(target);
    // Without a new sheet, and into a folder that does not exist.
    EXPECT_FALSE(SaveExcelSheetAs(target));
    EXPECT_FALSE(LastSpreadsheetWriteError().isEmpty());
    ASSERT_TRUE(NewExcelSheet());
    // Rows count from 1, so row 0 is refused; the sheet stays usable for the next cell.
    EXPECT_FALSE(SetExcelCellText(0, 1, QStringLiteral("x")));
    ASSERT_TRUE(SetExcelCellText(1, 1, QStringLiteral("new")));
    EXPECT_FALSE(SaveExcelSheetAs(dir.filePath(QStringLiteral("missing/out.xlsx"))));
    // Compared byte by byte, since even a rewrite with the same cells would count as a change.
    EXPECT_EQ(Bytes(target), before);
    // Hidden files are listed too, because a temporary file may have a name starting with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.xlsx")})
        << "no temporary file stays behind";
}

TEST(SpreadsheetSave, DamagedFilesGiveTheReadersError)
{
    QTemporaryDir dir;
    // The first file has the opening bytes of a zip archive with no archive behind them; the
    // second has the older extension and plain text. Both must end in an error text.
    struct TCase {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {{"damaged.xlsx", "PK\x03\x04 not really a workbook"}, {"damaged.xls", "not a workbook"}};
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QLatin1String(c.Name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        f.close();
        EXPECT_FALSE(OpenExcelSheet(file, 1)) << c.Name;
        EXPECT_FALSE(LastSpreadsheetError().isEmpty()) << c.Name;
        // After a failed open there is no sheet, so cells read as empty.
        EXPECT_EQ(GetExcelCellText(1, 1), QString()) << c.Name;
    }
}

TEST(SpreadsheetValues, NumbersDatesAndBooleansAsTheSheetShowsThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("values.xlsx"));
    // Styles: 0 general, 1 a built-in date, 2 a custom date, 3 a custom
    // format whose only letters are quoted or bracketed (no date).
    const QByteArray styles =
        "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00&quot; d&quot;\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>"
        "</styleSheet>";
    ASSERT_TRUE(WriteWorkbook(file,
                              "<row r=\"1\"><c r=\"A1\"><v>0.1</v></c><c r=\"B1\"><v>3.0</v></c>"
                              "<c r=\"C1\"><v>0.30000000000000004</v></c><c r=\"D1\"><v>1234567.125</v></c></row>"
                              "<row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c><c r=\"B2\" t=\"b\"><v>0</v></c>"
                              "<c r=\"C2\" t=\"inlineStr\"><is><t>inline</t></is></c></row>"
                              "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45292</v></c><c r=\"B3\" s=\"2\"><v>45292.75</v></c>"
                              "<c r=\"C3\" s=\"3\"><v>2.5</v></c></row>",
                              styles));
    ASSERT_TRUE(OpenExcelSheet(file, 1)) << LastSpreadsheetError().toStdString();
    // Dates are shown in the locale's short format, so the expected text is built the same way and
    // holds on any machine. 45292 is the day number of 1 January 2024; the .75 in B3 adds a time
    // of 18:00, which the date format leaves out.
    const QString newYear = QLocale().toString(QDate(2024, 1, 1), QLocale::ShortFormat);
    struct TCase {
        int Row, Col;
        QString Want;
    } cases[] = {
        {1, 1, QStringLiteral("0.1")},
        {1, 2, QStringLiteral("3")},
        {1, 3, QStringLiteral("0.30000000000000004")},
        {1, 4, QStringLiteral("1234567.125")},
        {2, 1, QStringLiteral("True")},
        {2, 2, QStringLiteral("False")},
        {2, 3, QStringLiteral("inline")},
        {3, 1, newYear},
        {3, 2, newYear},
        {3, 3, QStringLiteral("2.5")},
    };
    // Numbers appear as the shortest text that gives the same value back: 3.0 becomes 3, and
    // 0.30000000000000004 keeps all its digits. C3 stays 2.5 because the d in its format is quoted
    // and Red is in brackets.
    for (const TCase &c : cases)
        EXPECT_EQ(GetExcelCellText(c.Row, c.Col), c.Want) << c.Row << "," << c.Col;
    // This test has no fixture to close the sheet for it.
    CloseExcel();
}

TEST(SpreadsheetSave, HostileWorkbooksAreRefused)
{
    QTemporaryDir dir;
    struct TCase {
        const char *Name;
        QByteArray SheetData;
    } cases[] = {
        // Unpacks to far more than 200 times its packed size.
        {"bomb.xlsx", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(40 << 20, 'a') +
                          "</t></is></c></row>"},
    };
    // 40 << 20 is 41943040 bytes of one letter. Deflate shrinks such a run about a thousandfold,
    // far past the ratio of 200, so the open must be refused although the file on disk is small.
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(WriteWorkbook(file, c.SheetData));
        EXPECT_FALSE(OpenExcelSheet(file, 1)) << c.Name;
        EXPECT_FALSE(LastSpreadsheetError().isEmpty()) << c.Name;
        // A refused workbook leaves no rows behind.
        EXPECT_EQ(GetExcelLastRow(), 0) << c.Name;
    }
    // A sheet with a document type declaration (entities) is not read.
    const QString dtd = dir.filePath(QStringLiteral("entities.xlsx"));
    {
        int err = 0;
        zip_t *z = zip_open(QFile::encodeName(dtd).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_TRUE(z);
        // Static, so that the bytes outlive the zip sources that point to them; they are read only
        // in zip_close.
        static const QByteArray book = "<workbook xmlns:r=\"r\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>";
        // The entity a stands for eight letters, so a reader that expanded it would show sixteen
        // in A1.
        static const QByteArray sheet = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaa\">]>"
                                        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                                        "<is><t>&a;&a;</t></is></c></row></sheetData></worksheet>";
        zip_file_add(z, "xl/workbook.xml", zip_source_buffer(z, book.constData(), zip_uint64_t(book.size()), 0), 0);
        zip_file_add(z, "xl/worksheets/sheet1.xml", zip_source_buffer(z, sheet.constData(), zip_uint64_t(sheet.size()), 0), 0);
        // Nothing is on disk until this succeeds, so it has to come before the open below.
        ASSERT_EQ(zip_close(z), 0);
    }
    EXPECT_FALSE(OpenExcelSheet(dtd, 1));
    EXPECT_EQ(GetExcelCellText(1, 1), QString());
}

} // namespace
