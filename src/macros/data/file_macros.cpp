// The macros that paste files through the clipboard, put a text file into
// the phrase, and ask the user for a file name.
#include "foundation/clipboard.h"
#include "foundation/logger.h"
#include "foundation/system_files.h"
#include "foundation/text_filenames.h"
#include "foundation/text_splitting.h"
#include "integrations/spreadsheet_reader.h"
#include "macros/data/data_macros.h"
#include "macros/desktop_ports.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/wait_macros.h"
#include "macroforms/richtext/rich_conversions.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextDocument>

namespace bvx
{

namespace
{

QString FileParam(const QString &P)
{
    return ExpandEnvVars(UnquoteText(P).trimmed());
}

bool NotFound(const QString &File)
{
    MacroError = kMacroErrFileNotFound;
    MacroErrorDetail = File;
    return false;
}

// A failure the user is told about: the reason as the macro's error, and a
// log line.
bool FailWith(const QString &Reason)
{
    Log.Add(Reason, true, 8);
    MacroError = 0;
    MacroErrorDetail = Reason;
    return false;
}

// The user's clipboard is saved once per execution before a macro first
// changes it, when the program puts it back after the output.
void SaveClipboardOnce()
{
    bool &saved = MacroState().OutputSavedClipboard;
    if (ClipboardBackupActive && !saved) {
        SaveClipboard(false, false);
        saved = true;
    }
}

void SendPaste()
{
    const auto &p = MacroDesktopPorts();
    if (p.SendPasteKeys)
        p.SendPasteKeys();
}

bool PasteData(const QString &Text, const QString &Rtf, const QString &Html)
{
    MacroResult.clear();
    if (const auto &paste = MacroStateHooks().PasteData) {
        paste(Text, Rtf, Html);
        return true;
    }
    SaveClipboardOnce();
    IgnoreNextClipboardChange = true;
    if (!SetDataToClipboard(Text, Rtf, Html))
        return FailWith(QStringLiteral("The clipboard could not be filled"));
    SendPaste();
    MacroResult.clear();
    return true;
}

// A text file: by its byte-order mark, else UTF-8 when it is valid UTF-8
// (files written on this desktop), else the 8-bit code page.
QString ReadFileText(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = f.peek(4);
    if (head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") ||
        head.startsWith("\xFE\xFF"))
        return ReadTextFileAutoEnc(File);
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? ReadTextFileAutoEnc(File) : text;
}

bool ExistingFile(const QString &File)
{
    return !File.isEmpty() && QFileInfo(File).isFile();
}

QByteArray ReadBytes(const QString &File, bool &Ok)
{
    QFile f(File);
    Ok = f.open(QIODevice::ReadOnly);
    return Ok ? f.readAll() : QByteArray();
}

bool PasteTextFile(const QString &File)
{
    if (!ExistingFile(File))
        return NotFound(File);
    return PasteData(ReadFileText(File), QString(), QString());
}

// RTF goes out with its HTML and its plain text beside it: most programs of
// this desktop take HTML or text from the clipboard, few take RTF.
bool PasteRtf(const QByteArray &Rtf)
{
    QString text;
    QByteArray html;
    if (!RTFToText(Rtf, text))
        text.clear();
    if (!RTFToHTML(Rtf, html))
        html.clear();
    // RTF travels as 8-bit text.
    return PasteData(text, QString::fromLatin1(Rtf), QString::fromUtf8(html));
}

bool PasteRtfFile(const QString &File)
{
    if (!ExistingFile(File))
        return NotFound(File);
    bool ok = false;
    const QByteArray rtf = ReadBytes(File, ok);
    if (!ok)
        return FailWith(QStringLiteral("The file %1 could not be read").arg(File));
    return PasteRtf(rtf);
}

bool PasteHtmlFile(const QString &File)
{
    if (!ExistingFile(File))
        return NotFound(File);
    const QString html = ReadFileText(File);
    QTextDocument doc;
    doc.setHtml(html);
    return PasteData(doc.toPlainText(), QString(), html);
}

bool PasteImageFile(const QString &File)
{
    if (!ExistingFile(File))
        return NotFound(File);
    const QString ext = QFileInfo(File).suffix().toLower();
    static const QHash<QString, const char *> formats{{u"bmp"_qs, "BMP"},
                                                      {u"jpg"_qs, "JPEG"},
                                                      {u"jpeg"_qs, "JPEG"},
                                                      {u"png"_qs, "PNG"},
                                                      {u"gif"_qs, "GIF"}};
    const auto it = formats.constFind(ext);
    if (it == formats.cend())
        return FailWith(
            QStringLiteral("Pictures of the kind .%1 cannot be pasted: %2").arg(ext, File));
    QImageReader reader(File, it.value());
    const QImage image = reader.read();
    if (image.isNull())
        return FailWith(
            QStringLiteral("The picture %1 could not be read: %2").arg(File, reader.errorString()));
    SaveClipboardOnce();
    IgnoreNextClipboardChange = true;
    if (!SetClipboardImage(image))
        return FailWith(QStringLiteral("The clipboard could not be filled"));
    SendPaste();
    MacroResult.clear();
    return true;
}

bool PasteWordFile(const QString &File)
{
    if (!ExistingFile(File))
        return NotFound(File);
    const auto &convert = DataMacroPorts().WordFileAsRtf;
    QByteArray rtf;
    QString error;
    if (!convert)
        return FailWith(QStringLiteral("Documents cannot be converted here: %1").arg(File));
    if (!convert(File, rtf, error))
        return FailWith(error.isEmpty()
                            ? QStringLiteral("The document %1 could not be converted").arg(File)
                            : error);
    return PasteRtf(rtf);
}

// The used range of the first sheet as an HTML table, pasted with its text
// (cells by tabs, rows by line breaks).
bool PasteSpreadsheetFile(const QString &File)
{
    if (!ExistingFile(File))
        return NotFound(File);
    if (!OpenExcelSheet(File, 1))
        return FailWith(LastSpreadsheetError());
    QString html = u"<table>"_qs, text;
    for (int r = 1; r <= GetExcelLastRow(); ++r) {
        html += u"<tr>"_qs;
        QStringList cells;
        for (int c = 1; c <= GetExcelLastColumn(); ++c) {
            const QString cell = GetExcelCellText(r, c);
            html += u"<td>"_qs + cell.toHtmlEscaped() + u"</td>"_qs;
            cells << cell;
        }
        html += u"</tr>"_qs;
        text += cells.join(u'\t') + u"\r\n"_qs;
    }
    html += u"</table>"_qs;
    return PasteData(text, QString(), html);
}

// "Name|*.a;*.b|Other|*.c" as the dialog's "Name (*.a *.b);;Other (*.c)".
QString DialogFilter(const QString &Filter)
{
    const QStringList parts = Filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        patterns = patterns.simplified();
        const QString name = parts[i].trimmed();
        // A name that already shows its patterns ("All files (*.*)") keeps them once.
        QString shown = name.section(u'(', -1).section(u')', 0, 0);
        shown.replace(u';', u' ');
        if (name.endsWith(u')') && name.contains(u'(') && shown.simplified() == patterns)
            out << name;
        else
            out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    if (out.isEmpty() && !Filter.trimmed().isEmpty())
        out << Filter.trimmed();
    return out.join(u";;"_qs);
}

// The detail log tells where the entries of the dialog's file list are on
// the screen (the centre of each shown one), once the folder is read.
void LogDialogEntries(QFileDialog &Dlg)
{
    if (!Dlg.isVisible())
        return;
    QStringList where;
    for (QAbstractItemView *view : Dlg.findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model() ||
            (view->objectName() != u"listView"_qs && view->objectName() != u"treeView"_qs))
            continue;
        const QModelIndex root = view->rootIndex();
        const int rows = qMin(view->model()->rowCount(root), 50);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = view->model()->index(r, 0, root);
            const QRect rect = view->visualRect(i);
            if (rect.isEmpty() || !view->viewport()->rect().contains(rect.center()))
                continue;
            const QPoint c = view->viewport()->mapToGlobal(rect.center());
            where << QStringLiteral("%1 %2,%3").arg(i.data().toString()).arg(c.x()).arg(c.y());
        }
    }
    Log.Add(QStringLiteral("%1 entries: %2").arg(Dlg.objectName(), where.join(u"; "_qs)), true, 3);
}

bool FileDialog(const QString &P, bool Save)
{
    const TMacroOptions o = ScanMacroOptions(
        P, {u"-title"_qs, u"-defext"_qs, u"-filter"_qs, u"-initdir"_qs, u"-deffilename"_qs});
    const QString title = o.Value(u"-title"_qs).trimmed();
    QString defExt = o.Value(u"-defext"_qs).trimmed();
    if (defExt.startsWith(u'.'))
        defExt.remove(0, 1);
    QString filter = o.Value(u"-filter"_qs).trimmed();
    if (filter.isEmpty())
        filter = GetFileFilterForExt(defExt);
    const QString initDir = ExpandEnvVars(o.Value(u"-initdir"_qs).trimmed());
    const QString defName = o.Value(u"-deffilename"_qs).trimmed();
    QFileDialog dlg(nullptr, title);
    dlg.setObjectName(Save ? u"SaveDialog"_qs : u"OpenDialog"_qs);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!defExt.isEmpty())
        dlg.setDefaultSuffix(defExt);
    const QString qtFilter = DialogFilter(filter);
    if (!qtFilter.isEmpty())
        dlg.setNameFilter(qtFilter);
    if (!initDir.isEmpty())
        dlg.setDirectory(initDir);
    if (!defName.isEmpty())
        dlg.selectFile(defName);
    MacroResult.clear();
    if (auto *model = dlg.findChild<QFileSystemModel *>())
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &dlg, [&dlg](const QString &) {
            QTimer::singleShot(200, &dlg, [&dlg] { LogDialogEntries(dlg); });
        });
    for (int ms : {500, 1500})
        QTimer::singleShot(ms, &dlg, [&dlg] { LogDialogEntries(dlg); });
    BeginMacroWindow();
    const bool ok = dlg.exec() == QDialog::Accepted;
    EndMacroWindow();
    if (ok && !dlg.selectedFiles().isEmpty())
        MacroResult = QDir::toNativeSeparators(dlg.selectedFiles().first());
    return true;
}

} // namespace

QStringList FileListFromParams(const QString &Text)
{
    QStringList files;
    for (const QString &part : Text.split(u'|')) {
        const QString f = ExpandEnvVars(part.trimmed());
        if (ExistingFile(f))
            files << f;
    }
    return files;
}

void PasteFileWithDelay(const QString &Files)
{
    HandlePasteFileMacro(Files);
    DelayWithMessages(100);
}

bool HandleTextFileMacro(const QString &P)
{
    return PasteTextFile(FileParam(P));
}

bool HandleRtfFileMacro(const QString &P)
{
    return PasteRtfFile(FileParam(P));
}

bool HandleHtmlFileMacro(const QString &P)
{
    return PasteHtmlFile(FileParam(P));
}

bool HandleImgFileMacro(const QString &P)
{
    return PasteImageFile(FileParam(P));
}

bool HandleWordFileMacro(const QString &P)
{
    return PasteWordFile(FileParam(P));
}

bool HandleInsertFileMacro(const QString &P)
{
    const QString file = FileParam(P);
    if (!ExistingFile(file))
        return NotFound(file);
    const QString ext = QFileInfo(file).suffix().toLower();
    static const QStringList pictures{u"bmp"_qs, u"jpg"_qs,  u"jpeg"_qs, u"gif"_qs,
                                      u"tif"_qs, u"tiff"_qs, u"png"_qs};
    if (pictures.contains(ext))
        return PasteImageFile(file);
    if (ext == u"doc" || ext == u"docx")
        return PasteWordFile(file);
    if (ext == u"xls" || ext == u"xlsx")
        return PasteSpreadsheetFile(file);
    if (ext == u"rtf")
        return PasteRtfFile(file);
    if (ext == u"htm" || ext == u"html")
        return PasteHtmlFile(file);
    return PasteTextFile(file);
}

bool HandlePasteFileMacro(const QString &P)
{
    const QStringList files = FileListFromParams(P);
    MacroResult.clear();
    if (files.isEmpty())
        return true;
    SaveClipboardOnce();
    IgnoreNextClipboardChange = true;
    if (SetClipboardFiles(files))
        SendPaste();
    return true;
}

bool HandleEmbedFileMacro(const QString &P)
{
    const QString file = FileParam(P);
    if (!ExistingFile(file))
        return NotFound(file);
    if (QFileInfo(file).suffix().compare(u"txt"_qs, Qt::CaseInsensitive) == 0) {
        // The file's text is output as it stands: a macro in it does not run.
        MacroResult = ReadFileText(file);
        EscapeMacroText(MacroResult);
        return true;
    }
    // Any other file is pasted later, when the interpreter meets this macro.
    MacroResult = u"{#insertfile "_qs + P + u'}';
    return true;
}

bool HandleOpenDlgMacro(const QString &P)
{
    return FileDialog(P, false);
}

bool HandleSaveDlgMacro(const QString &P)
{
    return FileDialog(P, true);
}

} // namespace bvx
