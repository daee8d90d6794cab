// The data macros against real files, a real SQLite database and a local web
// server: the table reader, the spreadsheet reader, the file macros, XML,
// SQL, the names taken from a received mail and web requests.
#include "database/db_connection.h"
#include "database/outside_sql.h"
#include "integrations/office_convert.h"
#include "integrations/spreadsheet_writer.h"
#include "foundation/logger.h"
#include "foundation/table_reader.h"
#include "integrations/mail_config.h"
#include "integrations/spreadsheet_reader.h"
#include "macros/data/data_macros.h"
#include "macros/data/mail_names.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <httplib.h>
#include <sqlite3.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace bvx;

namespace
{

// One macro run as the tests see it. Exec copies the global result and error variables into it, so
// a later run can't overwrite them before the checks, and a test can hold several runs side by
// side, as the SQL test does with rows, two and bad.
struct Outcome {
    bool Ok = false;
    QString Result;
    int Error = 0;
    QString Detail;
};

Outcome Exec(const QString &Text)
{
    // MacroResult is global and outlives a call. Emptied first, it can't show the text of the run
    // before, so an empty result after a failure really belongs to this run. The error code and
    // detail are not emptied here: the XML test expects code 0 right after a run that gave
    // kMacroErrFileNotFound, so ExecuteMacro itself has to replace an old code.
    MacroResult.clear();
    Outcome o;
    o.Ok = ExecuteMacro(Text);
    o.Result = MacroResult;
    o.Error = MacroError;
    o.Detail = MacroErrorDetail;
    return o;
}

// Gives each test a fresh start for state that is shared by the whole process: the loaded table,
// the open workbook, the values handed to macros, the ports and the mail lists. gtest builds a new
// fixture object per test, so fDir is a new directory each time and is removed with the object.
class DataMacros : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest leave out the test body, so no test runs without a
        // directory to write to. TearDown still runs after it.
        ASSERT_TRUE(fDir.isValid());
        InstallDataMacros();
        // Tables and workbooks stay loaded between macro calls. Dropping both here keeps a test
        // from reading cells that an earlier one loaded.
        ClearTableFileCache();
        CloseExcel();
        MacroState().BoundMacroValues.clear();
        MacroState().TempMacroValues.clear();
        // 0 stands for a local file, which runs SQL and web requests without the user's answer.
        // The kinds 1 and 2 are set by the test of shared phrase files.
        MacroState().ExecFileType = 0;
    }
    void TearDown() override
    {
        // Tests put lambdas into the ports that refer to their own local variables, which are gone
        // once the test body ends; a new default object drops them. The hooks of MacroStateHooks
        // and MacroDispatchHooks are not covered by this, so a test that sets one has to reset it
        // itself.
        DataMacroPorts() = TDataMacroPorts();
        ClearMailItemData();
        ClearMailConfig();
        ClearTableFileCache();
    }
    // Creates or replaces a file in the test's directory and gives back its full path. The file is
    // closed when f leaves scope, so the caller can have a macro read it at once. Bytes made from
    // a plain literal end at the first zero byte. The failure check is an EXPECT because ASSERT
    // can't be used in a function that returns a value.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = fDir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    QTemporaryDir fDir;
};

} // namespace

TEST_F(DataMacros, SeparatorsAreDetectedFromTheLines)
{
    // In the two mixed cases the commas are more numerous both times: 2 semicolons against 3
    // commas a line gives the semicolon, 1 against 2 gives the comma. Lines with neither give an
    // empty separator, not a default one.
    struct Case {
        const char *Lines;
        const char *Sep;
    } cases[] = {
        {"a;b\nc;d\ne;f\ng;h\n", ";"},
        {"a,b\nc,d\ne,f\ng,h\n", ","},
        {"alpha\nbeta\ngamma\n", ""},
        // Two semicolons a line win over more commas; one a line does not.
        {"a;b;c,d,e,f\ng;h;i,j,k,l\nm;n;o,p,q,r\n", ";"},
        {"a;b,c,d\ne;f,g,h\ni;j,k,l\n", ","},
    };
    // The last line break would leave an empty string at the end of the list, a line without any
    // separator. SkipEmptyParts drops it, so the first case hands over four lines and not five.
    for (const Case &c : cases)
        EXPECT_EQ(DetectSeparator(QString::fromLatin1(c.Lines).split(u'\n', Qt::SkipEmptyParts)),
                  QString::fromLatin1(c.Sep))
            << c.Lines;
}

TEST_F(DataMacros, TableFilesReadQuotedCellsAndStopAtALongerRow)
{
    const QString quoted =
        Write(u"quoted.csv"_qs, "a,\"b,c\",d\r\n\"line\r\nbreak\",x,\"say \"\"hi\"\" now\"\r\n");
    // The file has three line ends but two rows, because the one between "line" and "break" is
    // quoted. In the same way the comma in "b,c" neither splits the cell nor disturbs the
    // detection of the separator.
    ASSERT_TRUE(LoadTableFile(quoted, true));
    EXPECT_EQ(TableReader().ColSeparator, u","_qs);
    EXPECT_EQ(TableRowCount(), 2);
    EXPECT_EQ(GetTableFileCell(0, 0), u"a"_qs);
    EXPECT_EQ(GetTableFileCell(0, 1), u"b,c"_qs);
    EXPECT_EQ(GetTableFileCell(0, 2), u"d"_qs);
    // A quoted line break stays in its cell, a doubled quote is one quote.
    EXPECT_EQ(GetTableFileCell(1, 0), u"line\r\nbreak"_qs);
    EXPECT_EQ(GetTableFileCell(1, 2), u"say \"hi\" now"_qs);
    EXPECT_FALSE(TableReader().WrongFormat);

    const QString longer = Write(u"longer.csv"_qs, "a;b\nc;d\ne;f;g\nh;i\n");
    // The rows have 2, 2, 3 and 2 cells. Loading still succeeds, but reading stops before the
    // third row and sets WrongFormat, so a caller that looks just at the return value gets a
    // shortened table. The fourth row is lost too, although its width would fit.
    ASSERT_TRUE(LoadTableFile(longer, true));
    EXPECT_TRUE(TableReader().WrongFormat);
    EXPECT_EQ(TableRowCount(), 2);
    EXPECT_EQ(GetTableFileCell(1, 1), u"d"_qs);

    // Another row separator: a quoted cell over a line end still gets CR LF
    // inside, a shorter row is padded with empty cells.
    ASSERT_TRUE(LoadTableText(u"x|\"q1\nq2 \"\"ok\"\"\"|z\ny|w\n"_qs, false));
    // The format is given after the text is loaded, and the rows below are expected to be cut by
    // it. The text has three line feeds and two rows, since the one between q1 and q2 is inside
    // quotes.
    SetTableFileFormat(u"|"_qs, u"\n"_qs, u'"');
    EXPECT_EQ(TableRowCount(), 2);
    // The second row has two cells, so (1, 2) is a padded one. (2, 0) lies below the last row and
    // (0, 3) right of the last column; they give an empty string as well, so a caller can't tell
    // an empty cell from one outside the table.
    const struct Cell {
        int Row, Col;
        QString Text;
    } cells[] = {{0, 0, u"x"_qs}, {0, 1, u"q1\r\nq2 \"ok\""_qs}, {0, 2, u"z"_qs},
                 {1, 0, u"y"_qs}, {1, 1, u"w"_qs},  {1, 2, QString()},
                 {2, 0, QString()}, {0, 3, QString()}};
    for (const Cell &c : cells)
        EXPECT_EQ(GetTableFileCell(c.Row, c.Col), c.Text) << c.Row << "/" << c.Col;
    // The format belongs to the one shared reader, so it is set back to comma, CR LF and the
    // double quote before the next file is loaded.
    SetTableFileFormat(u","_qs, u"\r\n"_qs, u'"');

    // Windows-1252 text without a byte-order mark reads as that code page.
    const QString ansi = Write(u"ansi.csv"_qs, "M\xFC"
                                               "ller;K\xF6ln\n");
    // The bytes FC and F6 can't stand like this in UTF-8, so the file can't be taken for it. Read
    // as Windows-1252 they are ü and ö.
    ASSERT_TRUE(LoadTableFile(ansi, true));
    EXPECT_EQ(GetTableFileCell(0, 0), u"Müller"_qs);
    EXPECT_EQ(GetTableFileCell(0, 1), u"Köln"_qs);
}

TEST_F(DataMacros, CsvAndExtractCellGiveTheCellsOfATable)
{
    Write(u"prices.csv"_qs, "A1;B1;C1\nA2;B2;C2\nA3;B3;C3\n");
    // The macros get the directory through an environment variable, so these cases also check that
    // -file expands a name between percent signs.
    qputenv("BVX_DATA_DIR", fDir.path().toUtf8());
    // The macros count rows and columns from 1 and take a column as letter or number: -row 1 -col
    // 1 is the cell that GetTableFileCell calls (0, 0), and C is column 3. The first case covers a
    // block of two rows and three columns. For a missing file the codes differ: csv reports an
    // invalid value, extractcell a file that was not found.
    const struct Case {
        QString Macro;
        QString Result;
        int Error;
    } cases[] = {
        {u"csv -file %BVX_DATA_DIR%/prices.csv -col A -row 2 -endcol C -endrow 3 -colseparator ; -rowseparator |"_qs,
         u"A2;B2;C2|A3;B3;C3"_qs, 0},
        {u"csv -file %BVX_DATA_DIR%/prices.csv -col B -row 3"_qs, u"B3"_qs, 0},
        {u"extractcell -row 1 -col 1 -file %BVX_DATA_DIR%/prices.csv"_qs, u"A1"_qs, 0},
        {u"extractcell -row 2 -col C -file %BVX_DATA_DIR%/prices.csv"_qs, u"C2"_qs, 0},
        // An end before the start, and a missing file.
        {u"csv -file %BVX_DATA_DIR%/prices.csv -col C -row 2 -endcol A"_qs, QString(),
         kMacroErrInvalidValue},
        {u"csv -file %BVX_DATA_DIR%/none.csv -col A -row 1"_qs, QString(), kMacroErrInvalidValue},
        {u"extractcell -row 1 -col 1 -file %BVX_DATA_DIR%/none.csv"_qs, QString(),
         kMacroErrFileNotFound},
    };
    for (const Case &c : cases) {
        const Outcome o = Exec(c.Macro);
        // For these two macros success and code 0 go together. That is no general rule: extractxml
        // and wordfile can fail with code 0 and leave the reason in the detail.
        EXPECT_EQ(o.Ok, c.Error == 0) << c.Macro.toStdString();
        EXPECT_EQ(o.Result, c.Result) << c.Macro.toStdString();
        EXPECT_EQ(o.Error, c.Error) << c.Macro.toStdString();
    }
    // The missing file is named with its variable expanded.
    EXPECT_EQ(Exec(u"extractcell -row 1 -col 1 -file %BVX_DATA_DIR%/none.csv"_qs).Detail,
              fDir.filePath(u"none.csv"_qs));
}

namespace
{

// A workbook of one sheet with shared strings and a number.
bool WriteXlsx(const QString &Path)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // The last argument 0 tells libzip not to free the text. It keeps the pointer and reads the
    // bytes at zip_close, so the text must live until then; the string literals passed here live
    // as long as the program.
    auto add = [z](const char *Name, const char *Text) {
        zip_source_t *s = zip_source_buffer(z, Text, strlen(Text), 0);
        return s && zip_file_add(z, Name, s, ZIP_FL_OVERWRITE) >= 0;
    };
    // The parts lead to each other: the workbook names the sheet Prices with rId1, the
    // relationships turn rId1 into worksheets/sheet1.xml, and cells marked t="s" hold an index
    // into the shared strings, counted from 0. A3 holds 3, the entry made of the two runs Ink and
    // well, and must read as Inkwell. B2 and B3 hold plain numbers.
    bool ok =
        add("xl/workbook.xml",
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets><sheet name=\"Prices\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>") &&
        add("xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/></Relationships>") &&
        add("xl/sharedStrings.xml",
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>Item</t></si><si><t>Price</t></si><si><t>Pen</t></si><si><r><t>Ink</t></"
            "r><r><t>well</t></r></si></sst>") &&
        add("xl/worksheets/sheet1.xml",
            "<worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>2.50</v></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c><c r=\"B3\"><v>7</v></c></row>"
            "</sheetData></worksheet>");
    // zip_close is what writes the archive, and it stands first so that it also runs when a part
    // could not be added. With ok in front, a failed part would leave the archive open.
    return zip_close(z) == 0 && ok;
}

} // namespace

TEST_F(DataMacros, SpreadsheetMacrosReadTheCellsOfAWorkbook)
{
    const QString book = fDir.filePath(u"prices.xlsx"_qs);
    ASSERT_TRUE(WriteXlsx(book));
    // The stored number 2.50 comes back as 2.5, so numeric cells are read as numbers and not as
    // their text. The search finds Inkwell for inkwell and gives a row or column counted from 1; 0
    // means not found and is still a success. extractxlscol and extractxlsrow run from the given
    // cell to the end of the data, which is why the heading Item is missing from the column.
    const struct Case {
        QString Macro;
        QString Result;
    } cases[] = {
        {u"extractcell -row 1 -col 1 -file "_qs + book, u"Item"_qs},
        {u"extractcell -row 2 -col 2 -file "_qs + book, u"2.5"_qs},
        {u"getxlsrow -search inkwell -file "_qs + book, u"3"_qs},
        {u"getxlscol -search Price -file "_qs + book, u"2"_qs},
        {u"getxlsrow -search Paper -file "_qs + book, u"0"_qs},
        {u"extractxlscol -col A -row 2 -file "_qs + book + u" -separator ,"_qs, u"Pen,Inkwell"_qs},
        {u"extractxlsrow -col 1 -row 3 -file "_qs + book + u" -separator ="_qs, u"Inkwell=7"_qs},
        {u"xls -col A -row 2 -endcol B -endrow 3 -file "_qs + book +
             u" -colseparator : -rowseparator /"_qs,
         u"Pen:2.5/Inkwell:7"_qs},
    };
    for (const Case &c : cases) {
        const Outcome o = Exec(c.Macro);
        EXPECT_TRUE(o.Ok) << c.Macro.toStdString() << " " << o.Detail.toStdString();
        EXPECT_EQ(o.Result, c.Result) << c.Macro.toStdString();
    }
    // A damaged workbook names itself and is not kept as an empty sheet.
    const QString broken = Write(u"broken.xlsx"_qs, "PK\x03\x04 not really a workbook");
    // The file carries the ending of a workbook and the first bytes of a zip archive, but nothing
    // that can be read as one. The detail has to hold the path, so that the user learns which file
    // is meant.
    const Outcome o = Exec(u"extractcell -row 1 -col 1 -file "_qs + broken);
    EXPECT_FALSE(o.Ok);
    EXPECT_EQ(o.Error, kMacroErrLaunch);
    EXPECT_TRUE(o.Detail.contains(broken)) << o.Detail.toStdString();
    // The same call once more: had the failed load been kept as an empty sheet, this one would
    // succeed with an empty cell.
    EXPECT_FALSE(Exec(u"extractcell -row 1 -col 1 -file "_qs + broken).Ok);
    // The end of an execution closes the workbook: a changed file is read again.
    ASSERT_TRUE(Exec(u"extractcell -row 1 -col 1 -file "_qs + book).Ok);
    // Writes a new workbook over the one the macros still hold open. The cell is addressed from 1,
    // so (1, 1) is A1, the cell that held Item.
    ASSERT_TRUE(NewExcelSheet());
    ASSERT_TRUE(SetExcelCellText(1, 1, u"Changed"_qs));
    ASSERT_TRUE(SaveExcelSheetAs(book));
    EXPECT_EQ(Exec(u"extractcell -row 1 -col 1 -file "_qs + book).Result, u"Item"_qs)
        << "the open workbook stays for the whole execution";
    FinishMacroExecution();
    // Last row 0 shows that no workbook is open any more. The next execution has to load the file
    // again, and finds Changed in A1.
    EXPECT_EQ(GetExcelLastRow(), 0);
    InitMacroExecution(nullptr);
    EXPECT_EQ(Exec(u"extractcell -row 1 -col 1 -file "_qs + book).Result, u"Changed"_qs);
}

TEST_F(DataMacros, EmbedFileKeepsTheTextLiteralAndHandsOtherFilesOn)
{
    const QString notes = Write(u"notes.txt"_qs, "Total: {#x} done");
    Write(u"report.pdf"_qs, "%PDF-1.4");
    const Outcome text = Exec(u"embedfile "_qs + notes);
    ASSERT_TRUE(text.Ok);
    // Escaping must lose nothing: taking it back gives the file's text character for character.
    EXPECT_EQ(UnescapeMacroTextAll(text.Result), u"Total: {#x} done"_qs);
    // The macro inside is escaped: the interpreter finds no macro in it.
    bool isVar = false;
    // Positions are counted from 1, so 0 means that no macro start was found.
    EXPECT_EQ(FindNextMacroStart(text.Result, 1, isVar), 0) << text.Result.toStdString();

    const QString pdf = fDir.filePath(u"report.pdf"_qs);
    const Outcome other = Exec(u"embedfile "_qs + pdf);
    ASSERT_TRUE(other.Ok);
    // For a file that is not text the result is itself a macro, left unescaped on purpose for a
    // later pass to run. embedfile therefore succeeds here without having pasted anything.
    EXPECT_EQ(other.Result, u"{#insertfile "_qs + pdf + u'}');

    const struct Case {
        QString Macro;
        int Error;
        QString Detail;
    } failures[] = {
        {u"embedfile "_qs + fDir.filePath(u"gone.txt"_qs), kMacroErrFileNotFound,
         fDir.filePath(u"gone.txt"_qs)},
        {u"insertfile "_qs + fDir.filePath(u"gone.txt"_qs), kMacroErrFileNotFound,
         fDir.filePath(u"gone.txt"_qs)},
        {u"insertfile \""_qs + fDir.filePath(u"gone 2.txt"_qs) + u'"', kMacroErrFileNotFound,
         fDir.filePath(u"gone 2.txt"_qs)},
    };
    // The detail is the bare path. In the last case the quotes that hold a path with a blank
    // together are taken off before the file is looked for and named.
    for (const Case &c : failures) {
        const Outcome o = Exec(c.Macro);
        EXPECT_FALSE(o.Ok) << c.Macro.toStdString();
        EXPECT_EQ(o.Error, c.Error) << c.Macro.toStdString();
        EXPECT_EQ(o.Detail, c.Detail) << c.Macro.toStdString();
    }
    // A picture kind that cannot be pasted fails with its reason.
    const QString tiff = Write(u"scan.tiff"_qs, "II*\0");
    const Outcome t = Exec(u"insertfile "_qs + tiff);
    EXPECT_FALSE(t.Ok);
    EXPECT_TRUE(t.Detail.contains(tiff)) << t.Detail.toStdString();
    // docgen is not part of this build: it fails with its error.
    const Outcome d = Exec(u"docgen -head Offer"_qs);
    // No DocumentGenerator is set in the ports at this point, and the macro answers that with
    // kMacroErrUnknown.
    EXPECT_FALSE(d.Ok);
    EXPECT_EQ(d.Error, kMacroErrUnknown);
}

TEST_F(DataMacros, ExtractXmlReadsTextFilesAndWebDocumentsWithoutEntities)
{
    const QString file = Write(u"order.xml"_qs, "<order><item><name>Pen</name></item></order>");
    httplib::Server server;
    server.Get("/order.xml", [](const httplib::Request &, httplib::Response &r) {
        r.set_content("<order><item><name>Ink</name></item></order>", "text/xml");
    });
    // The system picks a free port, so tests can't collide on a fixed one. Binding here, before
    // the thread starts, makes the number known and lets the first request connect even if the
    // thread is not yet serving.
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop is called, hence the thread. From here to the join the
    // test uses EXPECT and no ASSERT: an ASSERT would return early, and destroying a thread that
    // was not joined ends the program.
    std::thread run([&server] { server.listen_after_bind(); });
    const QString secret = Write(u"secret.txt"_qs, "top secret");
    // -source takes either the XML text itself or a web address. The last document declares an
    // entity that points to secret.txt; expanding it would put the file's text into the result, so
    // the macro must fail and return nothing.
    const struct Case {
        QString Macro;
        bool Ok;
        QString Result;
    } cases[] = {
        {u"extractxml -xpath /order/item/name -source <order><item><name>Cup</name></item></order>"_qs,
         true, u"Cup"_qs},
        {u"extractxml -xpath /order/item/name -file "_qs + file, true, u"Pen"_qs},
        {u"extractxml -xpath /order/item/name -source http://127.0.0.1:%1/order.xml"_qs.arg(port),
         true, u"Ink"_qs},
        {u"extractxml -xpath /r -source <!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]><r>&x;</r>"_qs
             .arg(secret),
         false, QString()},
    };
    for (const Case &c : cases) {
        const Outcome o = Exec(c.Macro);
        EXPECT_EQ(o.Ok, c.Ok) << c.Macro.toStdString() << " " << o.Detail.toStdString();
        EXPECT_EQ(o.Result, c.Result) << c.Macro.toStdString();
        EXPECT_FALSE(o.Result.contains(u"top secret"_qs));
    }
    // The two blanks leave -xpath without a value. That is reported as an invalid value, although
    // the file exists and is well formed.
    const Outcome empty = Exec(u"extractxml -xpath  -file "_qs + file);
    EXPECT_FALSE(empty.Ok);
    EXPECT_EQ(empty.Error, kMacroErrInvalidValue);
    // A missing file and damaged XML are errors that name their source.
    const QString broken = Write(u"broken.xml"_qs, "<order><item></order>");
    const struct Fault {
        QString Macro;
        int Error;
        QString Detail; // part of the detail
    } faults[] = {
        {u"extractxml -xpath /order -file "_qs + fDir.filePath(u"none.xml"_qs),
         kMacroErrFileNotFound, fDir.filePath(u"none.xml"_qs)},
        {u"extractxml -xpath /order -file "_qs + broken, 0, broken},
        {u"extractxml -xpath /order -source <order><item></order>"_qs, 0, u"line 1"_qs},
    };
    for (const Fault &f : faults) {
        const Outcome o = Exec(f.Macro);
        EXPECT_FALSE(o.Ok) << f.Macro.toStdString();
        EXPECT_EQ(o.Error, f.Error) << f.Macro.toStdString();
        EXPECT_TRUE(o.Detail.contains(f.Detail)) << o.Detail.toStdString();
        EXPECT_TRUE(o.Result.isEmpty());
    }

    // httprequest: without options the whole text is the address.
    const Outcome web = Exec(u"httprequest http://127.0.0.1:%1/order.xml"_qs.arg(port));
    EXPECT_TRUE(web.Ok) << web.Detail.toStdString();
    // A web answer comes back escaped like the text of embedfile, so macros in a foreign document
    // are not run. It has to be unescaped before it can be compared with what the server sent.
    EXPECT_EQ(UnescapeMacroTextAll(web.Result), u"<order><item><name>Ink</name></item></order>"_qs);
    // The server has no handler for this path and answers with status 404. A completed request
    // with an error status must therefore count as a failure with a reason.
    const Outcome missing = Exec(u"httprequest -url http://127.0.0.1:%1/none"_qs.arg(port));
    EXPECT_FALSE(missing.Ok);
    EXPECT_FALSE(missing.Detail.isEmpty());
    // The order matters: stop makes listen_after_bind return, and join would wait forever without
    // it.
    server.stop();
    run.join();
}

namespace
{

// Fills the table through sqlite3 directly, so the data don't depend on the code under test. The
// key x has one row, y has two, and one of these has an empty value. The returned connection
// string can be put straight into an sql macro.
QString MakeDatabase(const QString &Path)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(Path).constData(), &db), SQLITE_OK);
    char *err = nullptr;
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t(k TEXT, a TEXT, b TEXT);"
                           "INSERT INTO t VALUES('x', 'Ann', 'Lee');"
                           "INSERT INTO t VALUES('y', 'Bob', '');"
                           "INSERT INTO t VALUES('y', 'Cid', 'Ray');",
                           nullptr, nullptr, &err),
              SQLITE_OK);
    sqlite3_close(db);
    return u"DriverID=SQLite;Database="_qs + Path;
}

} // namespace

TEST_F(DataMacros, SqlJoinsRowsAndBindsNestedResults)
{
    const QString con = MakeDatabase(fDir.filePath(u"people.db"_qs));
    const QString base =
        u"sql -query SELECT a, b FROM t WHERE k='%1' ORDER BY a -connectionstring "_qs + con +
        u" -fieldseparator , -rowseparator |"_qs;
    // For y the rows are Bob with an empty value and Cid with Ray. The empty value adds no
    // separator either, so the first row is Bob and not "Bob," and the result is "Bob|Cid,Ray".
    const Outcome rows = Exec(base.arg(u"y"_qs));
    ASSERT_TRUE(rows.Ok) << rows.Detail.toStdString();
    // The empty value of Bob's row is skipped.
    EXPECT_EQ(rows.Result, u"Bob|Cid,Ray"_qs);

    // A nested result is a bound value: quotes in it change nothing.
    const struct Case {
        QString Value;
        QString Query;
        QString Result;
    } cases[] = {
        {u"x' OR '1'='1"_qs, u"SELECT a FROM t WHERE k='%1'"_qs, QString()},
        {u"x"_qs, u"SELECT a FROM t WHERE k='%1'"_qs, u"Ann"_qs},
        // Inside a longer literal the value is joined to the rest of it.
        {u"n"_qs, u"SELECT a FROM t WHERE a LIKE 'A%1%'"_qs, u"Ann"_qs},
        {u"'); DROP TABLE t; --"_qs, u"SELECT a FROM t WHERE b='%1'"_qs, QString()},
    };
    // The query holds the placeholder BoundValueName(0), and the value waits in BoundMacroValues.
    // Spliced in as text, the first value would make the condition true for every row; bound, it
    // is compared with k as a whole and matches none. In the third case A, n and the percent sign
    // join to the pattern An%, which finds Ann. A query without rows is a success with an empty
    // result.
    for (const Case &c : cases) {
        MacroState().BoundMacroValues = QStringList{c.Value};
        const Outcome o = Exec(u"sql -query "_qs + c.Query.arg(BoundValueName(0)) +
                               u" -connectionstring "_qs + con);
        // The runs that follow carry no bound values, so the list is emptied before the checks.
        MacroState().BoundMacroValues.clear();
        EXPECT_TRUE(o.Ok) << c.Query.toStdString() << " " << o.Detail.toStdString();
        EXPECT_EQ(o.Result, c.Result) << c.Value.toStdString();
    }
    // The value with DROP TABLE was compared as text. Reading the row for x again shows that the
    // table and its content survived.
    EXPECT_EQ(Exec(base.arg(u"x"_qs)).Result, u"Ann,Lee"_qs) << "the table is still there";

    // A nested result in the connection string names the file, but cannot add
    // entries to the string.
    MakeDatabase(fDir.filePath(u"other.db"_qs));
    const struct ConCase {
        QString Value;
        bool Ok;
    } conCases[] = {
        {fDir.filePath(u"people.db"_qs), true},
        {fDir.filePath(u"people.db"_qs) + u";Database="_qs + fDir.filePath(u"other.db"_qs), false},
        {fDir.filePath(u"people.db"_qs) + u"\nPassword=x"_qs, false},
    };
    // other.db exists and has the same table and rows. If the added Database entry were accepted,
    // the query would succeed with Ann, so a failure here can't come from a missing file. The last
    // value tries the same with a line break in place of the semicolon.
    for (const ConCase &c : conCases) {
        MacroState().BoundMacroValues = QStringList{c.Value};
        const Outcome o = Exec(u"sql -query SELECT a FROM t WHERE k='x' -connectionstring DriverID=SQLite;Database="_qs +
                               BoundValueName(0));
        MacroState().BoundMacroValues.clear();
        EXPECT_EQ(o.Ok, c.Ok) << c.Value.toStdString() << " " << o.Detail.toStdString();
        EXPECT_EQ(o.Result, c.Ok ? u"Ann"_qs : QString());
        if (!c.Ok) {
            EXPECT_EQ(o.Error, kMacroErrInvalidValue);
        }
    }

    // A second statement is refused, a bad connection names its error.
    const Outcome two = Exec(u"sql -query SELECT 1; DELETE FROM t -connectionstring "_qs + con);
    EXPECT_FALSE(two.Ok);
    EXPECT_FALSE(two.Detail.isEmpty());
    // The refusal has to cover the whole text: had the DELETE been run before the error, this row
    // would be gone.
    EXPECT_EQ(Exec(base.arg(u"x"_qs)).Result, u"Ann,Lee"_qs);
    const Outcome bad =
        Exec(u"sql -query SELECT 1 -connectionstring DriverID=Nothing;Database=x"_qs);
    EXPECT_FALSE(bad.Ok);
    EXPECT_FALSE(bad.Detail.isEmpty());
    const Outcome badQuery = Exec(u"sql -query SELECT nope FROM t -connectionstring "_qs + con);
    EXPECT_FALSE(badQuery.Ok);
    // The database's own message has to reach the user, so that the wrong column can be found in
    // the query.
    EXPECT_TRUE(badQuery.Detail.contains(u"nope"_qs)) << badQuery.Detail.toStdString();
}

namespace
{

// The lists that the mail tests rely on. Closings under official count as formal, those under
// unofficial as not formal, and the language around them becomes the result's language. Exclusions
// and names are one entry a line, so the line breaks in the raw string matter. Maria stands under
// female and male, which makes her gender undecided.
const char kMailConfig[] = R"(<mailconfig>
<languages>
 <lang id="de"><official><phrases><p><value>Mit freundlichen Grüßen</value></p></phrases></official>
  <words>\bund\b</words></lang>
 <lang id="en"><unofficial><phrases><p><value>Best regards</value></p></phrases></unofficial>
  <words>\bthe\b</words></lang>
</languages>
<exclusions>info
noreply</exclusions>
<firms><f><value>GmbH</value></f></firms>
<names><female>Anna
Maria</female><male>Hans
Ludwig
Maria</male></names>
</mailconfig>)";

} // namespace

TEST_F(DataMacros, SenderNamesComeFromTheDisplayNameTheAddressAndTheBody)
{
    LoadMailConfigXml(kMailConfig);
    // A comma means the last name comes first, and the bracket is dropped. Without a display name
    // the part before the @ is split at the dot and capitalised. SCHMIDT ANNA has no comma; Anna
    // is in the name list, which decides the order. "Dr." is kept as a title, while "i.A." is
    // removed without becoming one.
    const struct Case {
        const char *Text;
        const char *First;
        const char *Last;
        const char *Title;
    } cases[] = {
        {"Mueller, Hans (IT)", "Hans", "Mueller", ""},
        {"hans.mueller@x.de", "Hans", "Mueller", ""},
        {"Ludwig van Beethoven", "Ludwig", "Van Beethoven", ""},
        {"Dr. Anna Schmidt", "Anna", "Schmidt", "Dr."},
        {"SCHMIDT ANNA", "Anna", "Schmidt", ""},
        {"i.A. Maria Huber", "Maria", "Huber", ""},
    };
    for (const Case &c : cases) {
        const TSenderName n = ParseSenderName(QString::fromUtf8(c.Text), false);
        EXPECT_EQ(n.First, QString::fromUtf8(c.First)) << c.Text;
        EXPECT_EQ(n.Last, QString::fromUtf8(c.Last)) << c.Text;
        EXPECT_EQ(n.Title, QString::fromUtf8(c.Title)) << c.Text;
    }
    // 1 is female, 2 male, 3 a name found in both lists and 0 an unknown one. Blanks around the
    // name and its case don't matter.
    EXPECT_EQ(GuessGender(u" Anna "_qs), 1);
    EXPECT_EQ(GuessGender(u"hans"_qs), 2);
    EXPECT_EQ(GuessGender(u"Maria"_qs), 3);
    EXPECT_EQ(GuessGender(u"Zed"_qs), 0);
    EXPECT_FALSE(IsValidNameCandidate(u"info@firm.de"_qs));

    // A firm line after the closing: the name is on the next line, the firm
    // becomes the company.
    TMailItemFields mail;
    // Neither the display name nor the address gives a person here, since info is in the list of
    // exclusions. The names must therefore come from the body.
    mail.FromName = u"Sales"_qs;
    mail.FromMail = u"info@firm.de"_qs;
    mail.Body =
        u"Hello,\r\nthe order is ready.\r\nMit freundlichen Grüßen\r\nSchmidt Werke GmbH\r\nAnna Schmidt\r\n"_qs;
    // The lambda refers to the variable mail and doesn't copy it. Changing that variable further
    // down is enough to hand the macros another mail, with no need to set the port again.
    DataMacroPorts().ReadMailItem = [&mail](TMailItemFields &Item) {
        Item = mail;
        return true;
    };
    // The closing is the official German one, which gives formal 1 and lang de. The line after it
    // holds GmbH, an entry of the firms list, so it becomes the company and the name is taken from
    // the line below. Gender 1 follows from Anna.
    const struct Field {
        const char *Name;
        QString Value;
    } fields[] = {
        {"fromfirstname", u"Anna"_qs},
        {"fromlastname", u"Schmidt"_qs},
        {"company", u"Schmidt Werke GmbH"_qs},
        {"formal", u"1"_qs},
        {"lang", u"de"_qs},
        {"gender", u"1"_qs},
    };
    for (const Field &f : fields) {
        const Outcome o = Exec(u"olmaildata "_qs + QString::fromLatin1(f.Name));
        EXPECT_TRUE(o.Ok) << f.Name;
        EXPECT_EQ(o.Result, f.Value) << f.Name;
    }
    EXPECT_FALSE(Exec(u"olmaildata nosuchfield"_qs).Ok);

    // A new mail item is analysed again; its display name's macros are
    // escaped unless -exec is given.
    mail = TMailItemFields();
    mail.FromName = u"Mueller, Hans (IT) {#date}"_qs;
    mail.FromMail = u"hans.mueller@x.de"_qs;
    EXPECT_EQ(Exec(u"olmaildata fromfirstname"_qs).Result + u' ' +
                  Exec(u"olmaildata fromlastname"_qs).Result,
              u"Hans Mueller"_qs);
    const QString escaped = Exec(u"olmaildata fromname"_qs).Result;
    // The display name is written by the sender. Returned as it stands, its {#date} would be run
    // by the interpreter, so the text must differ from the original and still unescape to exactly
    // the same name.
    EXPECT_NE(escaped, mail.FromName);
    EXPECT_EQ(UnescapeMacroTextAll(escaped), mail.FromName);
    EXPECT_EQ(Exec(u"olmaildata fromname -exec"_qs).Result, mail.FromName);

    // findname works on the text it is given, not on the mail item, which at this point still
    // belongs to Hans Mueller.
    EXPECT_EQ(Exec(u"findname Hi,\r\nsee you.\r\nBest regards\r\nLudwig Brandt"_qs).Result,
              u"Ludwig Brandt"_qs);
    EXPECT_EQ(Exec(u"detectgender Ludwig"_qs).Result, u"2"_qs);
}

TEST_F(DataMacros, GenderSwitchPicksThePartOfTheStoredGender)
{
    // The stored value picks the part by number: 1 the first, 2 the second. No value, a text that
    // is no number, and 0 fall back to the third. 4 is a number past the last part and gives
    // nothing, not the neutral text.
    const struct Case {
        const char *Stored;
        const char *Result;
    } cases[] = {{nullptr, "neutral"}, {"1", "female"},  {"2", "male"},
                 {"x", "neutral"},     {"0", "neutral"}, {"4", ""}};
    for (const Case &c : cases) {
        MacroState().TempMacroValues.clear();
        // A null pointer leaves the variable unset, which is a different case from storing a value
        // that can't be used.
        if (c.Stored)
            MacroState().TempMacroValues.insert(u"salutasense"_qs, QString::fromLatin1(c.Stored));
        EXPECT_EQ(Exec(u"mtgenderswitch female|male|neutral"_qs).Result,
                  QString::fromLatin1(c.Result))
            << (c.Stored ? c.Stored : "none");
    }
}

TEST_F(DataMacros, WebRequestsCheckTheServersCertificate)
{
    const QString cert = fDir.filePath(u"c.pem"_qs), key = fDir.filePath(u"k.pem"_qs);
    QProcess p;
    p.start(u"openssl"_qs,
            {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-keyout"_qs,
             key, u"-out"_qs, cert, u"-days"_qs, u"1"_qs, u"-subj"_qs, u"/CN=127.0.0.1"_qs});
    // start returns at once, and the files are complete only when the process has ended. The wait
    // also fails if openssl could not be started, so the test stops here with a clear cause.
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    httplib::SSLServer tls(QFile::encodeName(cert).constData(), QFile::encodeName(key).constData());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/x", [](const httplib::Request &, httplib::Response &r) {
        r.set_content("<a>secret</a>", "text/xml");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread run([&tls] { tls.listen_after_bind(); });
    const QString url = u"https://127.0.0.1:%1/x"_qs.arg(port);
    // A certificate nobody vouches for: the request fails with the error text.
    const Outcome web = Exec(u"httprequest "_qs + url);
    EXPECT_FALSE(web.Ok);
    EXPECT_TRUE(web.Result.isEmpty());
    // The detail begins with the address, then a colon and the error text, so a user with several
    // requests can see which one failed.
    EXPECT_TRUE(web.Detail.startsWith(url + u": "_qs)) << web.Detail.toStdString();
    // extractxml loads web documents too and must refuse the same server. Otherwise it would be a
    // way round the check.
    const Outcome xml = Exec(u"extractxml -xpath /a -source "_qs + url);
    EXPECT_FALSE(xml.Ok);
    EXPECT_FALSE(xml.Detail.isEmpty());
    tls.stop();
    run.join();
}

TEST_F(DataMacros, FileDialogsOfferTheExtensionsFilterAndCancelGivesNothing)
{
    Write(u"offer.docx"_qs, "x");
    // The filter option alternates names and patterns with a bar between them. Qt wants the
    // patterns in brackets behind the name and blanks for semicolons, so Texts|*.txt;*.md becomes
    // "Texts (*.txt *.md)". Several filters are compared after joining them with two semicolons.
    const struct Case {
        QString Macro;
        bool Accept;
        QString Filter; // a pattern the dialog offers
        QString Result;
    } cases[] = {
        {u"opendlg -defext docx -initdir "_qs + fDir.path(), false, u"*.docx"_qs, QString()},
        {u"opendlg -title Pick -filter Texts|*.txt;*.md -initdir "_qs + fDir.path(), false,
         u"Texts (*.txt *.md)"_qs, QString()},
        // A name that shows its patterns already keeps them once; one whose
        // brackets say something else gets them.
        {u"opendlg -filter All files (*.*)|*.*|Docs (Word)|*.docx -initdir "_qs + fDir.path(),
         false, u"All files (*.*);;Docs (Word) (*.docx)"_qs, QString()},
        {u"savedlg -defext docx -initdir "_qs + fDir.path() + u" -deffilename new.docx"_qs, true,
         u"*.docx"_qs, QDir::toNativeSeparators(fDir.filePath(u"new.docx"_qs))},
    };
    for (const Case &c : cases) {
        QStringList filters;
        // The macro shows a modal dialog and doesn't return until it is closed. The timer is set
        // first and fires inside the dialog's own event loop, where it notes the filters and
        // closes it. The ASSERT leaves just the lambda, not the test.
        QTimer::singleShot(300, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            filters = dlg->nameFilters();
            // QFileDialog declares accept as protected, QDialog as public. The call through the
            // base class still reaches the file dialog's own version, because accept is virtual.
            if (c.Accept)
                static_cast<QDialog *>(dlg)->accept();
            else
                dlg->reject();
        });
        const Outcome o = Exec(c.Macro);
        // Cancelling is no error: the macro succeeds with an empty result.
        EXPECT_TRUE(o.Ok) << c.Macro.toStdString();
        EXPECT_EQ(o.Result, c.Result) << c.Macro.toStdString();
        EXPECT_TRUE(filters.join(u";;"_qs).contains(c.Filter))
            << filters.join(u";;"_qs).toStdString();
    }
}

TEST_F(DataMacros, InsertFilePastesEachKindAndRefusesWhatItCannotPaste)
{
    struct Pasted {
        QString Text, Rtf, Html;
    };
    std::vector<Pasted> pasted;
    // Stands in for the real paste and records what would be pasted; true reports success. It
    // refers to the local vector, so it has to be removed before the test returns.
    MacroStateHooks().PasteData = [&pasted](const QString &Text, const QString &Rtf,
                                            const QString &Html) {
        pasted.push_back({Text, Rtf, Html});
        return true;
    };
    const QString rtf = Write(u"memo.rtf"_qs, "{\\rtf1\\ansi Dear {\\b Ann}\\par}");
    // The HTML case has an empty Text. Any string contains the empty one, so this case demands
    // nothing of the plain text beside the HTML.
    const struct Case {
        QString File;
        QByteArray Bytes;
        QString Text; // part of the pasted text
        bool Rtf, Html;
    } cases[] = {
        {u"prices.csv"_qs, "Item;Price\r\nPen;2.50\r\n", u"Pen;2.50"_qs, false, false},
        {u"notes.txt"_qs, "Grüße {#x}", u"Grüße {#x}"_qs, false, false},
        {u"page.html"_qs, "<html><body><p>Hello <b>World</b></p></body></html>", QString(), false,
         true},
    };
    for (const Case &c : cases) {
        pasted.clear();
        const QString file = Write(c.File, c.Bytes);
        const Outcome o = Exec(u"insertfile "_qs + file);
        EXPECT_TRUE(o.Ok) << c.File.toStdString() << " " << o.Detail.toStdString();
        // The content goes through the paste hook. If it were in the result as well, it would be
        // inserted twice.
        EXPECT_TRUE(o.Result.isEmpty()) << c.File.toStdString();
        // Has to be an ASSERT, because the next lines read the first entry. Exactly one entry also
        // shows that the file was not pasted twice.
        ASSERT_EQ(pasted.size(), 1u) << c.File.toStdString();
        EXPECT_TRUE(pasted[0].Text.contains(c.Text)) << pasted[0].Text.toStdString();
        EXPECT_EQ(!pasted[0].Rtf.isEmpty(), c.Rtf) << c.File.toStdString();
        EXPECT_EQ(!pasted[0].Html.isEmpty(), c.Html) << c.File.toStdString();
    }
    pasted.clear();
    ASSERT_TRUE(Exec(u"rtffile "_qs + rtf).Ok);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_TRUE(pasted[0].Rtf.contains(u"{\\b Ann}"_qs)) << pasted[0].Rtf.toStdString();
    // Its text and HTML go beside it, the bold word bold.
    EXPECT_TRUE(pasted[0].Text.contains(u"Dear Ann"_qs)) << pasted[0].Text.toStdString();
    EXPECT_TRUE(pasted[0].Html.contains(u"Ann"_qs)) << pasted[0].Html.toStdString();
    // Bold may be written as a style or as a tag; either spelling is accepted.
    EXPECT_TRUE(pasted[0].Html.contains(u"font-weight"_qs) || pasted[0].Html.contains(u"<b>"_qs))
        << pasted[0].Html.toStdString();

    // Nothing is pasted for a file that is missing or of a kind that cannot
    // be pasted; the error names the file.
    pasted.clear();
    const QString tiff = Write(u"scan.tif"_qs, "II*\0");
    const QString gone = fDir.filePath(u"gone.csv"_qs);
    for (const QString &f : {tiff, gone}) {
        const Outcome o = Exec(u"insertfile "_qs + f);
        EXPECT_FALSE(o.Ok) << f.toStdString();
        EXPECT_TRUE(o.Detail.contains(f)) << o.Detail.toStdString();
    }
    EXPECT_TRUE(pasted.empty());
    // TearDown doesn't reset this hook, and the vector it refers to ends with the test.
    MacroStateHooks().PasteData = nullptr;
}

TEST_F(DataMacros, DocumentGeneratorIsAskedOncePerHeadAndCancelStops)
{
    // The answers of the generator are remembered for one execution, so the test opens one of its
    // own.
    InitMacroExecution(nullptr);
    // Without the generator the macro fails with its error and a log line.
    LoggerMemoryMode = true;
    Log.SetActive(true);
    const Outcome none = Exec(u"docgen -head Offer"_qs);
    EXPECT_FALSE(none.Ok);
    EXPECT_EQ(none.Error, kMacroErrUnknown);
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(u"docgen"_qs));
    Log.SetActive(false);

    QStringList asked;
    bool answer = true;
    DataMacroPorts().DocumentGenerator = [&](const QString &, const QString &Head,
                                             QString &Result) {
        asked << Head;
        Result = u"document of "_qs + Head;
        return answer;
    };
    // The list of heads grows over the cases: 1, 1, 2 and 3 entries. In the second case the macro
    // says offer but gets "document of Offer", so the stored answer is reused and heads are
    // compared without regard to case. The cancelled Invoice is not stored, which is why it
    // appears twice.
    const struct Case {
        QString Macro;
        bool Answer;
        bool Ok;
        QString Result;
        int Error;
        QStringList Asked; // the heads the window was shown for so far
    } cases[] = {
        {u"docgen -head Offer -open"_qs, true, true, u"document of Offer"_qs, 0, {u"Offer"_qs}},
        // The same head again in this execution: the window stays away.
        {u"docgen -head offer -open"_qs, true, true, u"document of Offer"_qs, 0, {u"Offer"_qs}},
        {u"docgen -head Invoice"_qs, false, false, QString(), kMacroErrCancelled,
         {u"Offer"_qs, u"Invoice"_qs}},
        // A cancelled head is asked again.
        {u"docgen -head Invoice"_qs, true, true, u"document of Invoice"_qs, 0,
         {u"Offer"_qs, u"Invoice"_qs, u"Invoice"_qs}},
    };
    for (const Case &c : cases) {
        answer = c.Answer;
        const Outcome o = Exec(c.Macro);
        EXPECT_EQ(o.Ok, c.Ok) << c.Macro.toStdString();
        EXPECT_EQ(o.Result, c.Result) << c.Macro.toStdString();
        EXPECT_EQ(o.Error, c.Error) << c.Macro.toStdString();
        EXPECT_EQ(asked, c.Asked) << c.Macro.toStdString();
    }
    // A new execution shows the window again.
    FinishMacroExecution();
    InitMacroExecution(nullptr);
    ASSERT_TRUE(Exec(u"docgen -head Offer"_qs).Ok);
    // Three questions from the cases and one more for Offer: had its answer outlived the
    // execution, the count would still be 3.
    EXPECT_EQ(asked.size(), 4);
}

TEST_F(DataMacros, SqlAsksForTheKeyOfAnEncryptedDatabaseFile)
{
    const QString path = fDir.filePath(u"locked.db"_qs);
    const QString pwd = u"key of the file"_qs;
    {
        // The inner block ends the life of this connection before the macro opens the same file.
        // The macro's connection string below carries no key, so the key has to come from the
        // dialog.
        TSQL maker;
        ASSERT_TRUE(maker.Connect(u"DriverID=SQLite;Database=%1;Encrypt=Yes;Password=%2"_qs.arg(
            path, pwd)))
            << maker.LastError().toStdString();
        maker.Query.ExecSQL(u"CREATE TABLE t(a TEXT)"_qs);
        maker.Query.ExecSQL(u"INSERT INTO t VALUES('Ann')"_qs);
    }
    // Gives the number of a text in place of the text. The checks of caption and prompt thus name
    // the text that was asked for and don't depend on a language.
    MacroDispatchHooks().TranslateStr = [](int Id) { return u"text %1"_qs.arg(Id); };
    WindowFactory().Register<TPassDlg>([] { return std::make_unique<TPassDlg>(); });
    LoggerMemoryMode = true;
    Log.SetActive(true);
    const struct Case {
        QString Typed; // empty: the user cancels
        bool Ok;
        QString Result;
    } cases[] = {{pwd, true, u"Ann"_qs}, {QString(), false, QString()}};
    // Caption and prompt are checked in both cases, so the dialog has to appear again in the
    // second one: the key typed in the first is not reused.
    for (const Case &c : cases) {
        QString caption, prompt;
        QTimer::singleShot(200, [&] {
            auto *dlg = qobject_cast<TPassDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            caption = dlg->windowTitle();
            prompt = dlg->PassLbl->text();
            // Without the return the dialog would be accepted right after it was rejected.
            if (c.Typed.isEmpty()) {
                dlg->reject();
                return;
            }
            dlg->PassEdit->setText(c.Typed);
            dlg->accept();
        });
        const Outcome o =
            Exec(u"sql -query SELECT a FROM t -connectionstring DriverID=SQLite;Database="_qs + path);
        EXPECT_EQ(o.Ok, c.Ok) << o.Detail.toStdString();
        EXPECT_EQ(o.Result, c.Result);
        EXPECT_EQ(caption, u"text 3890"_qs);
        EXPECT_EQ(prompt, u"text 3887"_qs);
    }
    // Logging has been active since before the first case, so this covers the run with the right
    // key and the cancelled one.
    EXPECT_FALSE(Log.LogStrings().join(u'\n').contains(pwd)) << "the key is never logged";
    Log.SetActive(false);
    WindowFactory().Unregister<TPassDlg>();
    MacroDispatchHooks().TranslateStr = nullptr;
}

TEST_F(DataMacros, DirectoryValuesFailWithTheDirectorysError)
{
    // A directory address where nothing listens (the client library reads it
    // at its first call); no sign-in exists.
    QTcpServer closed;
    // Listening for a moment yields a port number that was free. After the close nothing answers
    // there, so the connection is refused on this machine and no real directory is asked.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    setenv("LDAPURI", QStringLiteral("ldap://127.0.0.1:%1").arg(port).toUtf8().constData(), 1);
    setenv("LDAPSASL_MECH", "EXTERNAL", 1);
    const struct Case {
        QString Macro;
        bool Ok;
        int Error;
    } cases[] = {
        {u"adldap cn"_qs, false, kMacroErrDirectory},
        {u"adldap mail -user cn=someone,dc=x"_qs, false, kMacroErrDirectory},
        // No attribute asks nothing.
        {u"adldap  "_qs, true, 0},
    };
    // The last case runs against the same dead address. It can succeed only because a macro
    // without an attribute never connects.
    for (const Case &c : cases) {
        const Outcome o = Exec(c.Macro);
        EXPECT_EQ(o.Ok, c.Ok) << c.Macro.toStdString();
        EXPECT_EQ(o.Error, c.Error) << c.Macro.toStdString();
        EXPECT_TRUE(o.Result.isEmpty()) << c.Macro.toStdString();
        if (!c.Ok) {
            EXPECT_FALSE(o.Detail.isEmpty()) << c.Macro.toStdString();
        }
    }
    // Environment variables belong to the whole process, so they are removed before other tests
    // run.
    unsetenv("LDAPURI");
    unsetenv("LDAPSASL_MECH");
}

TEST_F(DataMacros, SqlAndWebRequestsOfSharedPhraseFilesNeedTheUsersYes)
{
    const QString con = MakeDatabase(fDir.filePath(u"people.db"_qs));
    httplib::Server server;
    // The handler counts on the server's thread while the test reads on its own, hence the atomic
    // type.
    std::atomic<int> requests{0};
    server.Get("/v", [&requests](const httplib::Request &, httplib::Response &r) {
        ++requests;
        r.set_content("value", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread run([&server] { server.listen_after_bind(); });
    const QString sql = u"sql -query SELECT a FROM t WHERE k='x' -connectionstring "_qs + con;
    const QString web = u"httprequest http://127.0.0.1:%1/v"_qs.arg(port);
    const struct Case {
        int FileType;  // 0 a local file, 1 and 2 the shared kinds
        int Answer;    // the user's answer in this execution: 1 yes, 2 no
        bool Runs;
    } cases[] = {{0, 0, true}, {1, 1, true}, {2, 1, true}, {1, 2, false}, {2, 2, false}};
    for (const Case &c : cases) {
        // The answer is put in place as if the user had already given it in this execution, so no
        // question is shown. A local file runs with no answer at all, while both shared kinds run
        // with 1 and are refused with 2.
        MacroState().ExecFileType = c.FileType;
        MacroState().OutsideActionAnswer = c.Answer;
        const int before = requests;
        const Outcome q = Exec(sql);
        const Outcome w = Exec(web);
        EXPECT_EQ(q.Ok, c.Runs) << c.FileType << "/" << c.Answer;
        EXPECT_EQ(q.Result, c.Runs ? u"Ann"_qs : QString());
        EXPECT_EQ(w.Ok, c.Runs) << c.FileType << "/" << c.Answer;
        EXPECT_EQ(UnescapeMacroTextAll(w.Result), c.Runs ? u"value"_qs : QString());
        // Counting on the server shows that a refused request was never sent. An empty result
        // alone would also fit a request whose answer was thrown away.
        EXPECT_EQ(requests - before, c.Runs ? 1 : 0);
        if (!c.Runs) {
            EXPECT_EQ(q.Error, kMacroErrCancelled);
            EXPECT_EQ(w.Error, kMacroErrCancelled);
        }
    }
    MacroState().ExecFileType = 0;
    // SetUp resets the file type but not this answer, so a refusal left here would reach later
    // tests.
    MacroState().OutsideActionAnswer = 0;
    server.stop();
    run.join();
}

namespace
{

// A word-processor document with the given body.
bool WriteDocx(const QString &Path, const QByteArray &Body)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // libzip reads the parts at zip_close and doesn't copy them before. The document part is put
    // together at run time and would be gone by then, so the list keeps it alive. WriteXlsx passes
    // literals and needs no such list.
    std::vector<QByteArray> keep;
    auto add = [&](const char *Name, const QByteArray &Text) {
        keep.push_back(Text);
        zip_source_t *s = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
        return s && zip_file_add(z, Name, s, ZIP_FL_OVERWRITE) >= 0;
    };
    // Room for the three parts below, so that adding one doesn't move the entries before it. A
    // fourth part needs a larger number.
    keep.reserve(3);
    // The smallest set that makes a word-processor document: the content types, the relationship
    // that names word/document.xml as the main part, and that part with the given body.
    const bool ok =
        add("[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
            "Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
            "Extension=\"xml\" ContentType=\"application/xml\"/><Override "
            "PartName=\"/word/document.xml\" "
            "ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>") &&
        add("_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"word/document.xml\"/></Relationships>") &&
        add("word/document.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                Body + "</w:body></w:document>");
    return zip_close(z) == 0 && ok;
}

// One table cell with a single paragraph. Text goes into the XML as it is, so it must not contain
// < or &.
QByteArray DocCell(const char *Text)
{
    return QByteArray("<w:tc><w:p><w:r><w:t>") + Text + "</w:t></w:r></w:p></w:tc>";
}

} // namespace

TEST_F(DataMacros, WordDocumentsAreConvertedOrFailWithTheirReason)
{
    const QString memo = fDir.filePath(u"memo.docx"_qs);
    // Two runs, the second one bold. xml:space keeps the blank at the end of the first, without
    // which the words could run together as DearAnn.
    ASSERT_TRUE(WriteDocx(memo, "<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r><w:r>"
                                "<w:rPr><w:b/></w:rPr><w:t>Ann</w:t></w:r></w:p>"));
    const QString table = fDir.filePath(u"prices.docx"_qs);
    // Two rows of two cells. "Pen; blue" has a semicolon inside a cell, which shows later that
    // cells come from the table itself and are not split at a separator.
    ASSERT_TRUE(WriteDocx(table, "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol "
                                 "w:w=\"3000\"/></w:tblGrid><w:tr>" +
                                     DocCell("Item") + DocCell("Price") + "</w:tr><w:tr>" +
                                     DocCell("Pen; blue") + DocCell("2.50") +
                                     "</w:tr></w:tbl><w:p/>"));
    DataMacroPorts().WordFileAsRtf = LoadWordFileAsRichText;
    struct Pasted {
        QString Text, Rtf, Html;
    };
    std::vector<Pasted> pasted;
    MacroStateHooks().PasteData = [&pasted](const QString &Text, const QString &Rtf,
                                            const QString &Html) {
        pasted.push_back({Text, Rtf, Html});
        return true;
    };
    LoggerMemoryMode = true;
    Log.SetActive(true);

    // Without the office program: the reason, a log line, nothing pasted, and
    // the document is not kept as an empty table.
    const QString office = OfficeProgram();
    // OfficeProgram gives a reference to a global setting, so this assignment changes it for the
    // whole process. The old value is put back before the real conversion is tried.
    OfficeProgram() = fDir.filePath(u"no-office-here"_qs);
    const struct Case {
        QString Macro;
        int Error;
        QString Detail; // part of the detail
    } failures[] = {
        {u"wordfile "_qs + memo, 0, u"LibreOffice"_qs},
        {u"insertfile "_qs + memo, 0, u"LibreOffice"_qs},
        {u"extractcell -row 2 -col 2 -file "_qs + table, kMacroErrLaunch, table},
        {u"csv -col A -row 1 -file "_qs + table, kMacroErrLaunch, table},
    };
    // The macros that paste fail with code 0 and a detail that names LibreOffice. Those that read
    // cells fail with kMacroErrLaunch and name the document.
    for (const Case &c : failures) {
        const Outcome o = Exec(c.Macro);
        EXPECT_FALSE(o.Ok) << c.Macro.toStdString();
        EXPECT_EQ(o.Error, c.Error) << c.Macro.toStdString();
        EXPECT_TRUE(o.Detail.contains(c.Detail)) << o.Detail.toStdString();
    }
    EXPECT_TRUE(pasted.empty());
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(u"LibreOffice"_qs));
    OfficeProgram() = office;

    if (QStandardPaths::findExecutable(office).isEmpty()) {
        // GTEST_SKIP returns from the test, so the lines at its end don't run. Log and paste hook
        // have to be reset here as well, or the hook would keep a reference to a vector that is
        // gone.
        Log.SetActive(false);
        MacroStateHooks().PasteData = nullptr;
        GTEST_SKIP() << "LibreOffice is not installed (scripts/packages.txt)";
    }
    // The same files with the office program.
    const struct Read {
        QString Macro;
        QString Result;
    } reads[] = {
        {u"extractcell -row 2 -col 2 -file "_qs + table, u"2.50"_qs},
        {u"extractcell -row 2 -col 1 -file "_qs + table, u"Pen; blue"_qs},
        {u"csv -col A -row 1 -endcol B -file "_qs + table + u" -colseparator ="_qs,
         u"Item=Price"_qs},
    };
    // These read the document that failed above. Had the failure been stored as an empty table,
    // the cells would come back empty now.
    for (const Read &r : reads) {
        const Outcome o = Exec(r.Macro);
        EXPECT_TRUE(o.Ok) << r.Macro.toStdString() << " " << o.Detail.toStdString();
        EXPECT_EQ(o.Result, r.Result) << r.Macro.toStdString();
    }
    pasted.clear();
    const Outcome w = Exec(u"wordfile "_qs + memo);
    ASSERT_TRUE(w.Ok) << w.Detail.toStdString();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_TRUE(pasted[0].Rtf.startsWith(u"{\\rtf"_qs));
    EXPECT_TRUE(pasted[0].Text.contains(u"Dear Ann"_qs)) << pasted[0].Text.toStdString();
    QTextDocument html;
    // The HTML is parsed instead of searched, because bold can be written in several ways. The
    // loops visit each fragment of each block and take the weight of the one that holds Ann.
    html.setHtml(pasted[0].Html);
    bool bold = false;
    for (QTextBlock b = html.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(u"Ann"_qs))
                bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
    EXPECT_TRUE(bold) << pasted[0].Html.toStdString();
    Log.SetActive(false);
    MacroStateHooks().PasteData = nullptr;
}

TEST_F(DataMacros, ClosingsAreFoundWhereverAndHoweverTheyStand)
{
    // "Kind regards" comes first in the lists, "regards" (inside it) later.
    LoadMailConfigXml(R"(<mailconfig><languages>
 <lang id="en"><official><phrases><p><value>Kind regards</value></p></phrases></official></lang>
 <lang id="de"><unofficial><phrases><p><value>regards</value></p><p><value>Gruß</value></p>
  </phrases></unofficial></lang>
</languages></mailconfig>)");
    // Language and formality show which closing was taken: the longer one gives en and formal,
    // regards inside it would give de and not formal. KIND REGARDS is found in capitals, but GRUSS
    // is not found for Gruß, since ß is not treated as SS. Without a closing the name and language
    // are empty and formal is false.
    const struct Case {
        const char *Text;
        const char *Name;
        const char *Language;
        bool Formal;
    } cases[] = {
        {"thanks.\r\nKIND REGARDS\r\nAnna Berg", "Anna Berg", "en", true},
        // Inside the longer closing the shorter one is not taken first.
        {"ok then.\r\nKind regards\r\nMaria Weiss", "Maria Weiss", "en", true},
        // A first place that is part of a word does not count; a later one does.
        {"xregards are fine.\r\nregards\r\nHans Vogel", "Hans Vogel", "de", false},
        {"bis bald.\r\nGRUSS\r\nJan Hof", "", "", false},
        {"bis bald.\r\nGruß\r\nJan Hof", "Jan Hof", "de", false},
        {"no closing here at all\r\nJust text", "", "", false},
    };
    for (const Case &c : cases) {
        // Fresh variables for each case, so that the values of the case before can't pass for a
        // result of this one.
        bool formal = false;
        QString language;
        EXPECT_EQ(FindSalutationName(QString::fromUtf8(c.Text), formal, language),
                  QString::fromUtf8(c.Name))
            << c.Text;
        EXPECT_EQ(language, QString::fromUtf8(c.Language)) << c.Text;
        EXPECT_EQ(formal, c.Formal) << c.Text;
    }
    // New lists are searched with their own closings.
    LoadMailConfigXml(R"(<mailconfig><languages><lang id="fr"><official><phrases>
 <p><value>Cordialement</value></p></phrases></official></lang></languages></mailconfig>)");
    bool formal = false;
    QString language;
    // This closing was found with the lists before. Loading new ones must also replace what is
    // searched for, so it no longer leads to a name.
    EXPECT_EQ(FindSalutationName(u"ok.\r\nregards\r\nHans Vogel"_qs, formal, language), QString());
    EXPECT_EQ(FindSalutationName(u"ok.\r\nCordialement\r\nLuc Morel"_qs, formal, language),
              u"Luc Morel"_qs);
    EXPECT_EQ(language, u"fr"_qs);
}
