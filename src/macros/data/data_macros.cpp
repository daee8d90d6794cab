#include "macros/data/data_macros.h"

#include "foundation/table_reader.h"
#include "integrations/spreadsheet_reader.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"
#include "platform/richtext/rtf_io.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace bvx
{

TDataMacroPorts &DataMacroPorts()
{
    static TDataMacroPorts p;
    return p;
}

namespace
{

// One table cell as the table reader reads it back: quoted when it holds the
// separator, a quote or a line break.
QString CellText(QString Text)
{
    Text.replace(QChar::ParagraphSeparator, u"\r\n"_qs);
    Text.replace(QChar::LineSeparator, u"\r\n"_qs);
    if (Text.contains(u';') || Text.contains(u'"') || Text.contains(u'\n') || Text.contains(u'\r'))
        return u'"' + Text.replace(u"\""_qs, u"\"\""_qs) + u'"';
    return Text;
}

QString CellOf(QTextTableCell Cell)
{
    QStringList parts;
    for (auto it = Cell.begin(); !it.atEnd(); ++it)
        if (it.currentBlock().isValid())
            parts << it.currentBlock().text();
    return CellText(parts.join(u"\r\n"_qs));
}

// The lines of a frame: a paragraph as it stands, a table row as its cells
// joined by ";".
void FrameLines(QTextFrame *Frame, QStringList &Lines)
{
    for (auto it = Frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(child)) {
                for (int r = 0; r < table->rows(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < table->columns(); ++c)
                        cells << CellOf(table->cellAt(r, c));
                    Lines << cells.join(u';');
                }
            } else {
                FrameLines(child, Lines);
            }
        } else if (it.currentBlock().isValid()) {
            Lines << it.currentBlock().text().split(QRegularExpression(u"[\\x{2028}\\x{2029}]"_qs));
        }
    }
}

} // namespace

bool LoadWordDocLines(const QString &FileName, QStringList &Lines, QString &Error)
{
    Lines.clear();
    const auto &convert = DataMacroPorts().WordFileAsRtf;
    if (!convert) {
        Error = QStringLiteral("Documents cannot be read here: %1").arg(FileName);
        return false;
    }
    QByteArray rtf;
    QString why;
    if (!convert(FileName, rtf, why)) {
        Error = why.isEmpty() ? QStringLiteral("The document %1 could not be read").arg(FileName)
                              : QStringLiteral("%1: %2").arg(FileName, why);
        return false;
    }
    RichDocument doc;
    const TRtfReadResult r = ReadRTF(doc, rtf);
    if (!r.Ok) {
        Error = QStringLiteral("The document %1 could not be read: %2").arg(FileName, r.Error);
        return false;
    }
    FrameLines(doc.Document()->rootFrame(), Lines);
    // Empty paragraphs hold no cells; left in they would hide the separator
    // from its detection.
    Lines.removeIf([](const QString &L) { return L.trimmed().isEmpty(); });
    return true;
}

void InstallDataMacros()
{
    // Documents read as tables go through the same conversion as wordfile.
    if (!WordDocLinesReader())
        WordDocLinesReader() = LoadWordDocLines;
    SetMacroProc(5, HandleAdLdapMacro);
    SetMacroProc(27, HandleTextFileMacro);
    SetMacroProc(28, HandleImgFileMacro);
    SetMacroProc(75, HandleWordFileMacro);
    SetMacroProc(76, HandleRtfFileMacro);
    SetMacroProc(77, HandleHtmlFileMacro);
    SetMacroProc(78, HandleInsertFileMacro);
    SetMacroProc(80, HandleOpenDlgMacro);
    SetMacroProc(89, HandleOlMailDataMacro);
    SetMacroProc(90, HandleDetectGenderMacro);
    SetMacroProc(91, HandleFindNameMacro);
    SetMacroProc(92, HandlePasteFileMacro);
    SetMacroProc(93, HandleDocGenMacro);
    SetMacroProc(95, HandleEmbedFileMacro);
    SetMacroProc(97, HandleExtractCellMacro);
    SetMacroProc(98, DoExtractXML);
    SetMacroProc(102, DoHTTP);
    SetMacroProc(103, HandleSaveDlgMacro);
    SetMacroProc(126, HandleGetXlsColMacro);
    SetMacroProc(127, HandleGetXlsRowMacro);
    SetMacroProc(128, HandleExtractXlsColMacro);
    SetMacroProc(129, HandleExtractXlsRowMacro);
    SetMacroProc(130, HandleXlsMacro);
    SetMacroProc(131, HandleCsvMacro);
    SetMacroProc(138, HandleSqlMacro);
    SetMacroProc(145, HandleMtGenderSwitchMacro);
    // The end of an execution closes the spreadsheet the macros opened and
    // forgets the table file, so the next execution reads the files again.
    MacroStateHooks().CloseSpreadsheet = [] {
        CloseExcel();
        ClearTableFileCache();
    };
}

} // namespace bvx
