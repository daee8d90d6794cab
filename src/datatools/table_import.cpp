// Table rows as phrases: which column holds which field, read from the
// header names or guessed from the first rows, and the walk that makes a
// phrase per row in the sub-folder its folder cell names. Splitting a phrase
// makes a folder of the rows of its text.
#include "datatools/main_data_tools.h"

#include "foundation/hotkey_codes.h"
#include "foundation/table_reader.h"
#include "foundation/text_chars.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QDir>

namespace bvx
{

TTableFieldMap GuessTableFieldMap(const QStringList &HeaderSample, const QStringList &ValueSample, int ColCount,
                                  bool &ByHeaderName)
{
    TTableFieldMap map;
    ByHeaderName = false;
    bool desc = false, autotext = false, text = false, hotkey = false;
    for (int c = 0; c < ColCount; ++c) {
        const QString h = HeaderSample.value(c).trimmed();
        const QString v = ValueSample.value(c);
        if (ColCount == 1 || h.isEmpty()) {
            map.Text = c;
            continue;
        }
        const auto starts = [&h](std::initializer_list<const char *> Names) {
            for (const char *n : Names)
                if (h.startsWith(QLatin1String(n), Qt::CaseInsensitive))
                    return true;
            return false;
        };
        if (!desc && starts({"Description", "Beschreibung"})) {
            map.Description = c;
            desc = ByHeaderName = true;
        } else if (!autotext && starts({"Autotext"})) {
            map.Autotext = c;
            autotext = ByHeaderName = true;
        } else if (!hotkey && starts({"Hotkey"})) {
            map.Hotkey = c;
            hotkey = ByHeaderName = true;
        } else if (!text && starts({"Text", "Inhalt", "Textbaustein"})) {
            map.Text = c;
            text = ByHeaderName = true;
        } else if (h.size() <= 3 && v.size() < 4 && !autotext) {
            map.Autotext = c;
            autotext = true;
        } else if ((h.size() >= 33 || v.size() > 32) && !text) {
            map.Text = c;
            text = true;
        } else if ((h.size() < 32 || v.size() < 32) && !desc) {
            map.Description = c;
            desc = true;
        } else if (!desc) {
            map.Description = c;
            desc = true;
        } else if (!autotext) {
            map.Autotext = c;
            autotext = true;
        } else if (!text) {
            map.Text = c;
            text = true;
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
             bool Persist)
        : fMap(Map), fCell(Cell), fCount(RowCount), fRow(FirstRow), fPersist(Persist)
    {
    }
    int Made = 0;

    void Walk(TCustomQozFolder *F, const QString &Path)
    {
        TQozMainFile *main = F->ParentMainFile();
        const QString user = main ? main->GetUserName() : QString();
        TriggerSettings defs;
        F->ATextToTrigger(defs);
        while (fRow < fCount) {
            const QString path = RowFolderPath(Get(fMap.Folder));
            if (path.compare(Path, Qt::CaseInsensitive) == 0) {
                AddRow(F, user, defs);
                ++fRow;
                continue;
            }
            if (!path.startsWith(Path, Qt::CaseInsensitive))
                return;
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
    }

private:
    const TTableFieldMap &fMap;
    const TMainDataTools::TCellGetter &fCell;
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
                               const TCellGetter &Cell, int RowCount, int FirstRow)
{
    if (!Folder || !Cell)
        return 0;
    TRowWalk walk(Map, Cell, RowCount, FirstRow, Persist);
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
