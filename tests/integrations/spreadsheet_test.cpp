// Spreadsheets written by the writer and read back by the reader: cells,
// columns and rows, the find, the headers, the open sheet kept until it
// is closed, and saves that replace the target or leave it as it was.
#include "foundation/table_reader.h"
#include "integrations/spreadsheet_reader.h"
#include "integrations/spreadsheet_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace bvx;

namespace
{

struct TCell {
    int Row, Col;
    const char *Text;
};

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

QByteArray Bytes(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    QTemporaryDir fDir;
    QString fFile;
};

TEST(SpreadsheetColumns, ColumnTextsAsNumbersOrLetters)
{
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
    EXPECT_EQ(GetExcelDataCellText(1, 1), QStringLiteral("Ann"));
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
    for (const TCase &c : cases)
        EXPECT_EQ(GetExcelColumnText(c.Col, c.From, c.To, QStringLiteral(";")), QLatin1String(c.Want))
            << c.Col << " " << c.From << " " << c.To;
    EXPECT_EQ(GetExcelRowText(1, 2, 0, QStringLiteral("|")), QStringLiteral("Ann||a"));
}

TEST_F(Spreadsheet, FindAndHeaders)
{
    EXPECT_EQ(FindExcelCell(QStringLiteral("bob"), false), 3);
    EXPECT_EQ(FindExcelCell(QStringLiteral("bob"), true), 1);
    EXPECT_EQ(FindExcelCell(QStringLiteral("nobody"), false), 0);
    EXPECT_EQ(FindExcelCell(QStringLiteral("nobody"), true), 0);
    LoadExcelHeaders();
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("mail")), 2);
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("CITY")), 3);
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("b")), 2) << "no header: column letters";
    EXPECT_EQ(GetExcelColumnIndex(QStringLiteral("no such")), -1);
}

TEST_F(Spreadsheet, TheOpenSheetStaysUntilClosed)
{
    // The file changes on disk: the open sheet is not read again ...
    ASSERT_TRUE(WriteSheet(fFile, {{1, 1, "Changed"}}));
    ASSERT_TRUE(OpenExcelSheet(fFile, 1));
    EXPECT_EQ(GetExcelCellText(1, 1), QStringLiteral("Name"));
    // ... until it is closed.
    CloseExcel();
    ASSERT_TRUE(OpenExcelSheet(fFile, 1));
    EXPECT_EQ(GetExcelCellText(1, 1), QStringLiteral("Changed"));
}

TEST(SpreadsheetSave, FailedSavesLeaveTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kept.xlsx"));
    ASSERT_TRUE(WriteSheet(target, {{1, 1, "old"}}));
    const QByteArray before = Bytes(target);
    // Without a new sheet, and into a folder that does not exist.
    EXPECT_FALSE(SaveExcelSheetAs(target));
    EXPECT_FALSE(LastSpreadsheetWriteError().isEmpty());
    ASSERT_TRUE(NewExcelSheet());
    EXPECT_FALSE(SetExcelCellText(0, 1, QStringLiteral("x")));
    ASSERT_TRUE(SetExcelCellText(1, 1, QStringLiteral("new")));
    EXPECT_FALSE(SaveExcelSheetAs(dir.filePath(QStringLiteral("missing/out.xlsx"))));
    EXPECT_EQ(Bytes(target), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.xlsx")})
        << "no temporary file stays behind";
}

TEST(SpreadsheetSave, DamagedFilesGiveTheReadersError)
{
    QTemporaryDir dir;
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
        EXPECT_EQ(GetExcelCellText(1, 1), QString()) << c.Name;
    }
}

} // namespace
