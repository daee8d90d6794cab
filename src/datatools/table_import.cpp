// Table rows as phrases: which column holds which field, read from the
// header names or guessed from the first rows, and the walk that makes a
// phrase per row in the sub-folder its folder cell names. Splitting a phrase
// makes a folder of the rows of its text.
#include "datatools/main_data_tools.h"

#include "datatools/grid_import_dialog.h"
#include "integrations/spreadsheet_reader.h"
#include "ui/dialog_windows.h"

#include "foundation/hotkey_codes.h"
#include "foundation/table_reader.h"
#include "foundation/text_chars.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>

namespace bvx
{

QList<int> GuessColumnTypes(const QStringList &HeaderSample, const QStringList &ValueSample, int ColCount,
                            bool &ByHeaderName)
{
    enum { Desc = 0, Autotext = 1, Hotkey = 2, Text = 3, None = 5 };
    QList<int> types(qMax(0, ColCount), int(None));
    ByHeaderName = false;
    bool used[4] = {};
    const auto take = [&](int C, int Type) {
        types[C] = Type;
        used[Type] = true;
    };
    for (int c = 0; c < ColCount; ++c) {
        const QString h = HeaderSample.value(c).trimmed();
        const QString v = ValueSample.value(c);
        if (ColCount == 1 || h.isEmpty()) {
            types[c] = Text;
            continue;
        }
        const auto starts = [&h](std::initializer_list<const char *> Names) {
            for (const char *n : Names)
                if (h.startsWith(QLatin1String(n), Qt::CaseInsensitive))
                    return true;
            return false;
        };
        int byName = -1;
        if (!used[Desc] && starts({"Description", "Beschreibung"}))
            byName = Desc;
        else if (!used[Autotext] && starts({"Autotext"}))
            byName = Autotext;
        else if (!used[Hotkey] && starts({"Hotkey"}))
            byName = Hotkey;
        else if (!used[Text] && starts({"Text", "Inhalt", "Textbaustein"}))
            byName = Text;
        if (byName >= 0) {
            take(c, byName);
            ByHeaderName = true;
        } else if (h.size() <= 3 && v.size() < 4 && !used[Autotext]) {
            take(c, Autotext);
        } else if ((h.size() >= 33 || v.size() > 32) && !used[Text]) {
            take(c, Text);
        } else if ((h.size() < 32 || v.size() < 32) && !used[Desc]) {
            take(c, Desc);
        } else {
            for (int t : {int(Desc), int(Autotext), int(Text)})
                if (!used[t]) {
                    take(c, t);
                    break;
                }
        }
    }
    return types;
}

TTableFieldMap GuessTableFieldMap(const QStringList &HeaderSample, const QStringList &ValueSample, int ColCount,
                                  bool &ByHeaderName)
{
    TTableFieldMap map;
    const QList<int> types = GuessColumnTypes(HeaderSample, ValueSample, ColCount, ByHeaderName);
    for (int c = 0; c < types.size(); ++c) {
        switch (types[c]) {
        case 0: map.Description = c; break;
        case 1: map.Autotext = c; break;
        case 2: map.Hotkey = c; break;
        case 3: map.Text = c; break;
        default: break;
        }
    }
    return map;
}

namespace
{

// "\" for an empty folder cell, else "\A\B\" with empty levels left out.
QString RowFolderPath(const QString &Cell)
{
    QStringList levels = QString(Cell).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    for (QString &l : levels)
        l = l.trimmed();
    levels.removeAll(QString());
    return levels.isEmpty() ? QStringLiteral("\\") : u'\\' + levels.join(u'\\') + u'\\';
}

class TRowWalk
{
public:
    TRowWalk(const TTableFieldMap &Map, const TMainDataTools::TCellGetter &Cell, int RowCount, int FirstRow,
             bool Persist, const TRowImportExtras &Extras)
        : fMap(Map), fCell(Cell), fExtras(Extras), fCount(RowCount), fRow(FirstRow), fPersist(Persist)
    {
    }
    int Made = 0;

    void Walk(TCustomQozFolder *F, const QString &Path)
    {
        TQozMainFile *main = F->ParentMainFile();
        const QString user = main ? main->GetUserName() : QString();
        TriggerSettings defs;
        F->ATextToTrigger(defs);
        while (fRow < fCount && !fStopped) {
            if (fExtras.GoOn && fRow > 0 && fRow % 500 == 0 && fRow != fAsked) {
                fAsked = fRow;
                if (!fExtras.GoOn(fRow)) {
                    fStopped = true;
                    break;
                }
            }
            if (fExtras.RowWanted && !fExtras.RowWanted(fRow)) {
                ++fRow;
                continue;
            }
            const QString path = RowFolderPath(Get(fMap.Folder));
            if (path.compare(Path, Qt::CaseInsensitive) == 0) {
                AddRow(F, user, defs);
                ++fRow;
                continue;
            }
            if (!path.startsWith(Path, Qt::CaseInsensitive))
                break;
            const QString rest = path.mid(Path.size());
            const QString name = rest.left(rest.indexOf(u'\\'));
            TCustomQozData *made = F->InsertNew(F->LastChild(), dtFolder, name, user, true);
            TCustomQozFolder *sub = made ? made->AsFolder() : nullptr;
            if (!sub) {
                ++fRow;
                continue;
            }
            if (fPersist)
                sub->SaveAllSQL(false);
            Walk(sub, Path + name + u'\\');
        }
        if (fExtras.Filled)
            fExtras.Filled->append(F);
    }

private:
    const TTableFieldMap &fMap;
    const TMainDataTools::TCellGetter &fCell;
    const TRowImportExtras &fExtras;
    bool fStopped = false;
    int fAsked = -1;
    int fCount, fRow;
    bool fPersist;

    QString Get(int Col) const { return Col < 0 ? QString() : fCell(fRow, Col); }

    void AddRow(TCustomQozFolder *F, const QString &User, const TriggerSettings &Defs)
    {
        QString description = Get(fMap.Description).trimmed();
        QString text = Get(fMap.Text);
        const QString autotext = Get(fMap.Autotext).trimmed();
        const QString keyCell = Get(fMap.Hotkey).trimmed();
        if (description.isEmpty() && text.isEmpty())
            return;
        bool isNumber = false;
        qint64 key = keyCell.toLongLong(&isNumber);
        if (!isNumber)
            key = keyCell.isEmpty() ? 0 : TextToHotkeyCode(keyCell);
        if (key < 0 || key > 65535)
            key = 0;
        if (description.isEmpty())
            description = ReplaceControlChars(QStringView(text).left(128)).trimmed();
        else if (text.isEmpty())
            text = description;
        auto *p = dynamic_cast<TQozPhrase *>(F->InsertNew(F->LastChild(), dtPhrase, description, User, true));
        if (!p)
            return;
        p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
        if (key)
            p->SetHotkey(quint16(key));
        if (!autotext.isEmpty())
            p->AddAutotextTriggerWithDefs(autotext, Defs, -1);
        if (fPersist)
            p->SaveAllSQL(true);
        ++Made;
    }
};

} // namespace

int TMainDataTools::ImportRows(TCustomQozFolder *Folder, const TTableFieldMap &Map, bool Persist,
                               const TCellGetter &Cell, int RowCount, int FirstRow,
                               const TRowImportExtras &Extras)
{
    if (!Folder || !Cell)
        return 0;
    TRowWalk walk(Map, Cell, RowCount, FirstRow, Persist, Extras);
    // Rows of a folder path outside the one walked end the walk; the next
    // row starts again at the receiving folder.
    walk.Walk(Folder, QStringLiteral("\\"));
    return walk.Made;
}

int TMainDataTools::ImportDelimitedText(const QString &Text, TCustomQozFolder *Folder)
{
    if (!Folder || Text.isEmpty())
        return 0;
    int made = 0;
    ClearTableFileCache();
    if (LoadTableText(Text, true)) {
        LoadTableHeader();
        const TTableReaderState &t = TableReader();
        QStringList header, values;
        for (int c = 0; c < t.ColCount; ++c) {
            header << GetTableFileCell(0, c);
            values << GetTableFileCell(1, c);
        }
        bool byName = false;
        const TTableFieldMap map = GuessTableFieldMap(header, values, t.ColCount, byName);
        // A row of recognised header names is no phrase.
        made = ImportRows(Folder, map, true, [](int Row, int Col) { return GetTableFileCell(Row, Col); },
                          TableRowCount(), byName ? 1 : 0);
    }
    ClearTableFileCache();
    return made;
}

namespace
{

// The table reader's cache and the open sheet go when the import ends.
struct TTableCacheGuard {
    ~TTableCacheGuard() { ClearTableFileCache(); }
};
struct TSheetGuard {
    ~TSheetGuard() { CloseExcel(); }
};

QString FillText(int Id, const char *Fallback, const QString &Value)
{
    QString t = TranslateStrOr(Id, Fallback);
    if (t.contains(QLatin1String("%s")))
        return t.replace(QLatin1String("%s"), Value);
    if (t.contains(QLatin1String("%d")))
        return t.replace(QLatin1String("%d"), Value);
    return t + u' ' + Value;
}

// A table that the reader could not split whole is not imported.
void CheckTableSplit(const QString &FileName)
{
    const TTableReaderState &t = TableReader();
    if (t.UnclosedQuote)
        throw TImportError(FillText(6633, "A quote in line %d is never closed.", QString::number(t.UnclosedQuoteRow + 1)));
    if (t.WrongFormat)
        throw TImportError(FillText(6634, "Line %d has more columns than the first line.",
                                    QString::number(t.WrongFormatRow + 1)));
    Q_UNUSED(FileName);
}

// The source of a previewed table: its counts, one row's cells, one cell.
struct TTableSource {
    int Rows = 0, Cols = 0;
    std::function<QString(int Row, int Col)> Cell;
};

} // namespace

// Shows the preview of Source over the window and, on OK, imports the rows
// the user kept into Folder with the fields the preview shows. Delimited
// text (Delimited) also offers its delimiters; the source is read again
// when they change.
static bool RunTablePreview(TMainDataTools &Tools, const QString &FileName, TCustomQozFolder *Folder,
                            bool Delimited, const std::function<TTableSource()> &Source)
{
    TMainDataTools::THooks &h = Tools.Hooks();
    TGridImportDlg dlg(h.Parent ? h.Parent() : nullptr);
    dlg.setWindowTitle(FillText(2170, "Import of %s", QFileInfo(FileName).fileName()));
    TTableSource src = Source();
    const auto rows = [&src](int Row, int N, QStringList &Values) {
        if (Row >= src.Rows)
            return false;
        Values.clear();
        for (int c = 0; c < N; ++c)
            Values << src.Cell(Row, c);
        return true;
    };
    const bool csv = QFileInfo(FileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    const TTableReaderState &t = TableReader();
    const auto mark = [&dlg, &t] {
        // A row wider than the first: the delimiter does not fit.
        QPalette p = dlg.palette();
        if (t.WrongFormat || t.UnclosedQuote)
            p.setColor(QPalette::Text, Qt::red);
        dlg.DelimEdit->setPalette(p);
    };
    if (Delimited) {
        dlg.PrepareUI(t.ColSeparator, t.RowSeparator, true, true, csv, false, {}, {}, src.Rows, src.Cols, rows);
        dlg.TECheck->setChecked(t.SnippetTokens);
        dlg.OnDelimiterChange = [&] {
            const QString line = dlg.LineDelim().isEmpty() ? QStringLiteral("\r\n") : dlg.LineDelim();
            SetTableFileFormat(dlg.ColumnDelim(), line, u'"');
            src = Source();
            dlg.PrepareUI(dlg.ColumnDelim(), line, true, true, csv, false, {}, {}, src.Rows, src.Cols, rows);
            mark();
        };
        mark();
    } else {
        dlg.PrepareUI({}, {}, false, true, false, false, {}, {}, src.Rows, src.Cols, rows);
    }
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    if (Delimited)
        CheckTableSplit(FileName);
    const TTableFieldMap map = dlg.FieldMap();
    const int orig = dlg.OrigColCount(), shown = dlg.RowCount();
    std::vector<bool> kept(size_t(qMax(0, shown)));
    for (int r = 0; r < shown; ++r)
        kept[size_t(r)] = dlg.RowChecked(r);
    const auto cell = [&](int Row, int Col) {
        if (Col < orig)
            return src.Cell(Row, Col);
        QStringList cells;
        for (int c = 0; c < orig; ++c)
            cells << src.Cell(Row, c);
        return dlg.GeneratedCell(Col, cells);
    };
    QList<TCustomQozFolder *> filled;
    TRowImportExtras extras;
    extras.RowWanted = [&kept](int Row) { return Row >= int(kept.size()) || kept[size_t(Row)]; };
    extras.Filled = &filled;
    // Long tables show how far they are and can be cancelled.
    const bool progress = src.Rows > 500 && h.StartProgress && h.StepProgress;
    if (progress) {
        h.StartProgress(TranslateStrOr(2949, "Importing"), src.Rows);
        extras.GoOn = [&h](int Row) { return h.StepProgress(Row); };
    }
    struct TStop {
        TMainDataTools::THooks &H;
        bool On;
        ~TStop()
        {
            if (On && H.StopProgress)
                H.StopProgress();
        }
    } stop{h, progress};
    const int made = Tools.ImportRows(Folder, map, true, cell, src.Rows, 0, extras);
    // A sorted folder shows its new rows in its order, as it will after a
    // new start.
    for (TCustomQozFolder *f : filled) {
        if (f->SortField() == -1)
            continue;
        if (f->IsSQL())
            f->SortSQL(false);
        else
            f->Sort(f->SortDir(), false, f->SortField(), f->SortMode());
    }
    if (h.Log)
        h.Log(QStringLiteral("Table import of %1: %2 phrases").arg(FileName).arg(made), 0);
    return true;
}

bool TMainDataTools::ImportTableFile(const QString &FileName, TCustomQozFolder *Folder)
{
    const QFileInfo info(FileName);
    if (!Folder || !info.isFile())
        return false;
    if (info.size() > kMaxTableFileSize)
        throw TImportError(FillText(6635, "The file is larger than %d MB and is not read as a table.",
                                    QString::number(kMaxTableFileSize >> 20)));
    TTableCacheGuard guard;
    ClearTableFileCache();
    if (!LoadTableFile(FileName, true))
        throw TImportError(LastTableFileError());
    CheckTableSplit(FileName);
    if (TableRowCount() < 2) {
        const QString text = TranslateStrOr(796, "The file holds no table rows to import.") + u'\n' +
                             QDir::toNativeSeparators(FileName);
        if (fHooks.ShowInfo)
            fHooks.ShowInfo(text);
        return false;
    }
    return RunTablePreview(*this, FileName, Folder, true, [] {
        return TTableSource{TableRowCount(), TableReader().ColCount,
                            [](int Row, int Col) { return GetTableFileCell(Row, Col); }};
    });
}

bool TMainDataTools::ImportSpreadsheet(const QString &FileName, TCustomQozFolder *Folder)
{
    const QFileInfo info(FileName);
    if (!Folder || !info.isFile())
        return false;
    // The chosen file's kind decides: a delimited text goes as one.
    const QString ext = info.suffix().toLower();
    if (ext != u"xlsx" && ext != u"xls")
        return ImportTableFile(FileName, Folder);
    if (info.size() > kMaxTableFileSize)
        throw TImportError(FillText(6635, "The file is larger than %d MB and is not read as a table.",
                                    QString::number(kMaxTableFileSize >> 20)));
    TSheetGuard guard;
    if (!OpenExcelSheet(FileName, 1))
        throw TImportError(LastSpreadsheetError());
    if (GetExcelLastRow() < 2) {
        const QString text = TranslateStrOr(796, "The file holds no table rows to import.") + u'\n' +
                             QDir::toNativeSeparators(FileName);
        if (fHooks.ShowInfo)
            fHooks.ShowInfo(text);
        return false;
    }
    return RunTablePreview(*this, FileName, Folder, false, [] {
        return TTableSource{GetExcelLastRow(), GetExcelLastColumn(),
                            [](int Row, int Col) { return GetExcelCellText(Row + 1, Col + 1); }};
    });
}

TCustomQozData *TMainDataTools::SplitPhrase(TCustomQozData *Phrase)
{
    auto *p = dynamic_cast<TQozPhrase *>(Phrase);
    TCustomQozFolder *parent = p && p->ParentData() ? p->ParentData()->AsFolder() : nullptr;
    if (!parent)
        return nullptr;
    TQozMainFile *main = parent->ParentMainFile();
    TCustomQozData *made =
        parent->InsertNew(parent->LastChild(), dtFolder, p->Description(), main ? main->GetUserName() : QString(), true);
    TCustomQozFolder *folder = made ? made->AsFolder() : nullptr;
    if (!folder)
        return nullptr;
    // The rows keep the order they had in the text.
    folder->SetSortingNoSort(-1, folder->SortMode(), folder->SortDir());
    folder->SaveAllSQL(false);
    int rows = 0;
    {
        TImportFrame frame(*this, main);
        rows = ImportDelimitedText(p->GetPlainText(true), folder);
    }
    if (rows == 0) {
        folder->Delete(false);
        Log(QStringLiteral("Split gave no rows: ") + p->NonEmptyDescription(), 1);
        if (fHooks.ShowBubble)
            fHooks.ShowBubble(TranslateStrOr(6355, "The text of the phrase gives no rows; it was kept."));
        return nullptr;
    }
    Log(QStringLiteral("Split %1 into %2 phrases").arg(p->NonEmptyDescription()).arg(rows), 0);
    p->Delete(false);
    if (fHooks.SelectItem)
        fHooks.SelectItem(folder);
    return folder;
}

TCustomQozData *TMainDataTools::SplitActExecute()
{
    TCustomQozData *item = fHooks.ShownItem ? fHooks.ShownItem() : nullptr;
    if (!dynamic_cast<TQozPhrase *>(item))
        return nullptr;
    if (fHooks.SaveCurrentData)
        fHooks.SaveCurrentData();
    return SplitPhrase(item);
}

} // namespace bvx
