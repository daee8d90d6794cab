// Folders fed from delimited text files, spreadsheets and database queries.

#include "phrasefiles/dynamic_folders.h"

#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include "database/outside_sql.h"
#include "foundation/ciphers.h"
#include "foundation/hotkey_codes.h"
#include "foundation/system_files.h"
#include "foundation/text_chars.h"
#include "foundation/table_reader.h"
#include "foundation/value_codec.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTimer>

#include <set>

namespace bvx {

namespace {

// The settings are one text split at semicolons, so a delimiter that is itself a semicolon is kept
// as this pair of characters. Delim and OpenSource turn "Delim=§§" back into ";".
const QString kSemicolonStandIn = QStringLiteral("§§");

// The folders alive now: a load finished later checks its folder is still
// there.
std::set<const void *> &LiveFolders()
{
    // Entries are bare addresses, which can be looked up without touching the folder behind them.
    static std::set<const void *> s;
    return s;
}

bool SameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The value of Name in a list of "Name=Value" items, names compared
// ignoring case; Found tells a present key with an empty value apart.
QString ListValue(const QStringList &List, const QString &Name, bool *Found = nullptr)
{
    // The first item with the name wins and the split is at the first equals sign, so
    // "FileName=a=b.csv" gives "a=b.csv". An item without an equals sign counts as a name with an
    // empty value.
    for (const QString &item : List) {
        const qsizetype eq = item.indexOf(u'=');
        const QStringView name = eq < 0 ? QStringView(item) : QStringView(item).left(eq);
        if (name.compare(Name, Qt::CaseInsensitive) == 0) {
            if (Found)
                *Found = true;
            return eq < 0 ? QString() : item.mid(eq + 1);
        }
    }
    if (Found)
        *Found = false;
    return {};
}

QStringList SplitStrict(const QString &Text, QChar Sep)
{
    // Blank pieces are dropped but the others keep their spaces: "A=1; ;Delim= " gives "A=1" and
    // "Delim= ", so a space can serve as delimiter.
    QStringList out;
    for (const QString &s : Text.split(Sep)) {
        if (!s.trimmed().isEmpty())
            out << s;
    }
    return out;
}

// The column map keeps items with a name and a value only.
QStringList CleanFieldMap(const QString &Text)
{
    // From "Text=2|Hotkey=|=3|Folder" just "Text=2" is kept: the others lack a value, a name or
    // the equals sign.
    QStringList out;
    for (const QString &s : Text.split(u'|')) {
        const qsizetype eq = s.indexOf(u'=');
        if (eq <= 0 || eq == s.size() - 1)
            continue;
        out << s;
    }
    return out;
}

bool InTrash(const TCustomQozData *node)
{
    // Starts at the parent, so the trash folder itself does not count as lying in the trash.
    for (const TCustomQozFolder *p = node->ParentData(); p; p = p->ParentData()) {
        if (p->IsTrashFolder())
            return true;
    }
    return false;
}

QString CipherKeyText(const QByteArray &b)
{
    // Latin-1 turns each byte into the character of the same number, so key bytes from 128 up pass
    // unchanged. UTF-8 would alter them.
    return QString::fromLatin1(b);
}

} // namespace

TDynSheetReader &DynamicSheetReader()
{
    // Shared functions that another part of the program fills in. As long as Open is unset,
    // OpenSource reports a spreadsheet as unreadable.
    static TDynSheetReader r;
    return r;
}

TDynSnippetConverter &DynamicSnippetConverter()
{
    // Without a converter MakePhrases leaves the text of snippet exports as it is.
    static TDynSnippetConverter c;
    return c;
}

TDynSourceConsent &DynamicSourceConsent()
{
    // Without a consent function SourceMayRun refuses each source that comes from outside.
    static TDynSourceConsent c;
    return c;
}

bool BuildConnectionString(const QStringList &NameValues, QString &Result, QString *BadName)
{
    QStringList parts;
    for (const QString &item : NameValues) {
        // Items without a name are left out. A semicolon in a value would split it when the text
        // is read again, so "Database=a;b" returns false with "Database" in BadName, and Result
        // stays untouched.
        const qsizetype eq = item.indexOf(u'=');
        if (eq <= 0)
            continue;
        if (item.indexOf(u';', eq + 1) >= 0) {
            if (BadName)
                *BadName = item.left(eq);
            return false;
        }
        parts << item;
    }
    Result = parts.join(u';');
    return true;
}

QString MaskConnectionPassword(const QString &ConStr)
{
    // Masks the value up to the next semicolon and keeps the key as written:
    // "Server=x;Pwd=abc;Port=1" becomes "Server=x;Pwd=***;Port=1". The key has to stand at the
    // start or after a semicolon.
    static const QRegularExpression re(QStringLiteral("((?:^|;)\\s*(?:Password|Pwd)\\s*=)[^;]*"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString s = ConStr;
    s.replace(re, QStringLiteral("\\1***"));
    return s;
}

quint16 DynamicHotkeyFromText(const QString &Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty() || t == u"0")
        return 0;
    bool ok = false;
    // A plain number is taken as the hotkey code itself, so "116" gives 116 and "70000", too large
    // for 16 bits, gives no hotkey. Other text is left to TextToHotkeyCode.
    const uint n = t.toUInt(&ok);
    if (ok)
        return n <= 65535 ? quint16(n) : 0;
    return TextToHotkeyCode(t);
}

// One source opened for reading: rows from FirstRow to RowCount - 1, cells
// by 0-based row and column.
struct TQozDynamicFolder::TSourceTable {
    int FirstRow = 0;
    // Counts from row 0 and includes a header row: a header and three rows of data make FirstRow 1
    // and RowCount 4.
    int RowCount = 0;
    int ColCount = 0;
    std::function<int(const QString &)> Column; // -1: no such column
    std::function<QString(int, int)> Cell;
    std::function<QString(int)> ColumnId;
    std::vector<QStringList> Rows; // database rows, kept in memory
    QStringList Names;             // database field names
    bool ConvertSnippets = false;
    bool CloseSheet = false;
};

TQozDynamicFolder::TQozDynamicFolder(TCustomQozData *pMain, TCustomQozData *pFile,
                                     TCustomQozData *pData, const QString &nDesc,
                                     const QString &nOwner)
    : TDynamicFolder(dtDynamicFolder, pMain, pFile, pData, nDesc, nOwner)
{
    // Work put off with a timer looks the folder up in this set before using it, so entry and
    // removal must match the object's lifetime exactly.
    LiveFolders().insert(this);
}

TQozDynamicFolder::~TQozDynamicFolder()
{
    LiveFolders().erase(this);
}

void TQozDynamicFolder::SettingsChanged()
{
    fConnectionModified = true;
    DoModified(true);
}

void TQozDynamicFolder::SetSettingsFromText(const QString &v)
{
    // Used while loading. Unlike SetConnectionString it reports no change, so reading a folder
    // does not mark it as edited.
    fConSettings = SplitStrict(v, u';');
}

void TQozDynamicFolder::SetConnectionString(const QString &v)
{
    // Compared after splitting, so a text that differs just in blank items, such as "A=1;;B=2"
    // against "A=1;B=2", is no change and costs no reload.
    const QStringList next = SplitStrict(v, u';');
    if (next == fConSettings)
        return;
    fConSettings = next;
    SettingsChanged();
}

void TQozDynamicFolder::SetQueryString(const QString &v)
{
    if (v == fQueryStr)
        return;
    fQueryStr = v;
    SettingsChanged();
}

void TQozDynamicFolder::SetFieldDefinitions(const QString &v)
{
    const QStringList next = CleanFieldMap(v);
    if (next == fFieldMap)
        return;
    fFieldMap = next;
    SettingsChanged();
}

void TQozDynamicFolder::SetCacheDynData(bool v)
{
    if (v == fCacheDynData)
        return;
    // Switching caching off removes the stored rows from the database. The phrases in memory are
    // replaced by the Refresh at the end.
    if (!v)
        DeleteCachedRows();
    fCacheDynData = v;
    // Without a date OpenSource cannot take the file as unchanged, so Refresh really reads it and,
    // with caching now on, stores the rows.
    fCacheDate = QDateTime();
    DoModified(true);
    Refresh(false, false, false, nullptr);
}

QString TQozDynamicFolder::GetConnectionParam(const QString &Name) const
{
    return ListValue(fConSettings, Name);
}

QString TQozDynamicFolder::GetFieldParam(const QString &Name) const
{
    return ListValue(fFieldMap, Name);
}

bool TQozDynamicFolder::IsFile() const
{
    // The key alone decides: an empty FileName still makes the folder a file folder.
    bool found = false;
    ListValue(fConSettings, QStringLiteral("FileName"), &found);
    return found;
}

bool TQozDynamicFolder::IsDatabase() const
{
    // Each driver other than CSV and MSExcel counts as a database, while a folder without DriverID
    // is treated as a file.
    const QString id = GetConnectionParam(QStringLiteral("DriverID"));
    return !id.isEmpty() && !SameText(id, "CSV") && !SameText(id, "MSExcel");
}

QString TQozDynamicFolder::Source() const
{
    // A FileName that is present wins even when empty; Database is looked at when the key is
    // missing.
    bool found = false;
    const QString f = ListValue(fConSettings, QStringLiteral("FileName"), &found);
    return found ? f : GetConnectionParam(QStringLiteral("Database"));
}

QString TQozDynamicFolder::Delim() const
{
    bool found = false;
    // A missing key gives the table reader's current separator, whereas one that is present but
    // empty stays empty.
    QString d = ListValue(fConSettings, QStringLiteral("Delim"), &found);
    if (!found)
        return TableReader().ColSeparator;
    d.replace(kSemicolonStandIn, QStringLiteral(";"));
    return d;
}

QString TQozDynamicFolder::LineDelim() const
{
    bool found = false;
    const QString d = ListValue(fConSettings, QStringLiteral("LineDelim"), &found);
    return found ? d : TableReader().RowSeparator;
}

QString TQozDynamicFolder::SettingsHash() const
{
    // Covers everything that decides what is read, so a change to the connection, the query or the
    // column map gives a new value. 32 hex digits keep 128 bits of the hash.
    const QString all = ConnectionString() + u'\n' + fQueryStr + u'\n' + FieldDefinitions();
    return QString::fromLatin1(
        QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString TQozDynamicFolder::GetPreviewColumnId(int Col) const
{
    return Col >= 0 && Col < fPreviewIds.size() ? fPreviewIds[Col] : QString();
}

int TQozDynamicFolder::GetPreviewColIndex(const QString &ColId) const
{
    for (int i = 0; i < fPreviewIds.size(); ++i) {
        if (fPreviewIds[i].compare(ColId, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TQozDynamicFolder::GetPreviewData(int Row, int Col) const
{
    if (Row < 0 || Row >= int(fPreviewData.size()))
        return {};
    // Rows may be shorter than the column list, so the column is checked against its own row.
    const QStringList &r = fPreviewData[size_t(Row)];
    return Col >= 0 && Col < r.size() ? r[Col] : QString();
}

void TQozDynamicFolder::DeleteCachedRows()
{
    auto *file = dynamic_cast<TQozFile *>(ParentFile());
    // Needs children in memory, since the WHERE text is built from the tree below the folder.
    if (!IsSQL() || !file || GetIDStrNoReg().isEmpty() || !FirstChild())
        return;
    // The rows of every node below the folder, its subfolders' included.
    const QString where = TreeSQLWHEREIDsEx(nullptr, true, false, true, QStringLiteral("pid"));
    if (where.isEmpty())
        return;
    // A failure is logged and goes no further, so the callers carry on with the phrases in memory.
    if (const int r = file->ExecOptimizedDelete(where); r != 0)
        sqlrows::LogText(QStringLiteral("Failed to delete children: %1: %2").arg(RawID()).arg(r), 8);
}

void TQozDynamicFolder::RemoveChildren()
{
    // What the folder stored in its database goes with it.
    DeleteCachedRows();
    // Switched off for Clear alone and then put back, so a bulk delete under way around this call
    // continues as before.
    const bool bulk = Flags().BulkDelete;
    Flags().BulkDelete = false;
    // Comes after DeleteCachedRows, which finds nothing to do once the children are gone.
    Clear(true);
    Flags().BulkDelete = bulk;
}

// Opens the source into T. False with Result set when it cannot be read;
// Result 0 and false also when the cached phrases are still current.
bool TQozDynamicFolder::OpenSource(TSourceTable &T, bool ForPreview, int &Result)
{
    fLastLoadError.clear();
    if (IsDatabase()) {
        TSQL sql;
        // A copy, so that the OpenMode added below for this connection does not end up in the
        // folder's stored settings. An OpenMode of the folder's own is respected.
        QStringList entries = fConSettings;
        const QString driver = GetConnectionParam(QStringLiteral("DriverID"));
        // The source is only read: a SQLite file is opened read-only.
        if (SameText(driver, "SQLite") && GetConnectionParam(QStringLiteral("OpenMode")).isEmpty())
            entries << QStringLiteral("OpenMode=ReadOnly");
        if (!sql.Connect(entries.join(u';'))) {
            // Messages from a database can quote the connection text, so the password is masked
            // before the error is kept for display.
            fLastLoadError = MaskConnectionPassword(sql.LastError());
            Result = dfNoSource;
            return false;
        }
        try {
            // From here on the server refuses writes in this session, whatever the folder's query
            // says.
            if (SameText(driver, "MySQL"))
                sql.Query.ExecSQL(QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
            sql.Query.Open(fQueryStr);
        } catch (const std::exception &e) {
            fLastLoadError = MaskConnectionPassword(QString::fromUtf8(e.what()));
            Result = dfReadFailed;
            return false;
        }
        T.Names = sql.Query.Columns();
        T.ColCount = int(T.Names.size());
        // Rows are copied because the connection ends with this block, while T is used after
        // OpenSource has returned.
        for (; !sql.Query.Eof(); sql.Query.Next()) {
            QStringList row;
            row.reserve(T.ColCount);
            for (int c = 0; c < T.ColCount; ++c)
                row << sql.Query.AsString(c);
            T.Rows.push_back(std::move(row));
        }
        T.RowCount = int(T.Rows.size());
        T.FirstRow = 0;
        // This function and the two below refer to T itself. T has to stay in place while they are
        // used, as the local in Refresh does; a copy would still read the original.
        T.Cell = [&T](int r, int c) {
            const QStringList &row = T.Rows[size_t(r)];
            return c >= 0 && c < row.size() ? row[c] : QString();
        };
        // A field name is tried first and a number counting from 1 after that. With three columns
        // "2" gives index 1 and "4" gives -1, but a field that is named "2" wins.
        T.Column = [&T](const QString &name) {
            for (int i = 0; i < T.Names.size(); ++i) {
                if (T.Names[i].compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            bool ok = false;
            const int n = name.toInt(&ok);
            return ok && n >= 1 && n <= T.ColCount ? n - 1 : -1;
        };
        T.ColumnId = [&T](int c) { return T.Names.value(c); };
        return true;
    }

    // Environment variables are expanded at each read, so the stored setting keeps their names and
    // can work on another machine.
    const QString path = ExpandEnvVars(GetConnectionParam(QStringLiteral("FileName")));
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        fLastLoadError = QStringLiteral("The file %1 was not found").arg(path);
        Result = dfNoSource;
        return false;
    }
    if (!info.isFile()) {
        fLastLoadError = QStringLiteral("%1 is not a regular file").arg(path);
        Result = dfReadFailed;
        return false;
    }
    // A file saved at 10:00:00.700 comes back from the database as 10:00:00. Comparing the full
    // times would make it look changed at each refresh.
    const QDateTime changed = info.lastModified().toUTC();
    // A database keeps the date in whole seconds, a file in its date text.
    const bool unchanged = fCacheDate.isValid() &&
                           (IsSQL() ? changed.toSecsSinceEpoch() == fCacheDate.toSecsSinceEpoch()
                                    : XMLDateText(changed) == XMLDateText(fCacheDate));
    // Ends with dfLoaded but without a table, and Refresh then keeps the phrases it has. A preview
    // reads on because it needs the rows. Database sources returned further up, so their query
    // runs again each time.
    if (!ForPreview && (fCacheDynData || fUseCacheNow) && unchanged) {
        Result = dfLoaded;
        return false;
    }
    const bool header = SameText(GetConnectionParam(QStringLiteral("HasHeader")), "YES");
    const QString suffix = info.suffix().toLower();
    // The file suffix is enough, so a workbook is recognised even when DriverID is missing.
    if (SameText(GetConnectionParam(QStringLiteral("DriverID")), "MSExcel") || suffix == u"xls" ||
        suffix == u"xlsx") {
        const TDynSheetReader &x = DynamicSheetReader();
        bool ok = false;
        const int sheet = GetConnectionParam(QStringLiteral("Sheet")).toInt(&ok);
        // A rewritten file with the same name is read again.
        if (x.Close)
            x.Close();
        // A missing Sheet, or one that is not a number, opens sheet 1.
        if (!x.Open || !x.Open(path, ok ? sheet : 1)) {
            const QString why = x.LastError ? x.LastError() : QString();
            fLastLoadError = why.isEmpty()
                                 ? QStringLiteral("%1 cannot be read as a spreadsheet").arg(path)
                                 : why;
            if (!fLastLoadError.contains(path))
                fLastLoadError = path + QStringLiteral(": ") + fLastLoadError;
            Result = dfReadFailed;
            return false;
        }
        // Rows and columns of the sheet count from 1: row 0 and column 0 of
        // the table are the sheet's first ones.
        T.CloseSheet = true;
        T.RowCount = x.LastRow();
        T.ColCount = x.LastColumn();
        T.FirstRow = header ? 1 : 0;
        T.Cell = [](int r, int c) { return DynamicSheetReader().Cell(r + 1, c + 1); };
        QStringList names;
        if (header) {
            for (int c = 0; c < T.ColCount; ++c)
                names << x.Cell(1, c + 1);
        }
        // Header names are compared first. Otherwise the text goes to ColumnIndexFromText, whose
        // result counts from 1 and is moved down by one. The names are captured by value because
        // the local list ends with this block.
        T.Column = [names, cols = T.ColCount](const QString &name) {
            for (int i = 0; i < names.size(); ++i) {
                if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            const int n = ColumnIndexFromText(name, -1);
            return n >= 1 && n <= cols ? n - 1 : -1;
        };
        T.ColumnId = [](int c) {
            QString id;
            // Builds the column letters from the right, in a numbering without a zero. For c = 27,
            // n is 28: 27 % 26 = 1 gives B, then n becomes 1 and gives A, so the ID is "AB".
            for (int n = c + 1; n > 0; n = (n - 1) / 26)
                id.prepend(QChar(u'A' + (n - 1) % 26));
            return id;
        };
    } else {
        // Read from the setting and not through Delim(), so that a missing delimiter stays empty
        // here instead of becoming the reader's current separator.
        QString delim = GetConnectionParam(QStringLiteral("Delim"));
        delim.replace(kSemicolonStandIn, QStringLiteral(";"));
        bool hasLine = false;
        QString line = ListValue(fConSettings, QStringLiteral("LineDelim"), &hasLine);
        // A line delimiter that is missing or empty becomes CR LF. It takes effect just when a
        // column delimiter is set, as the format is left alone otherwise.
        if (!hasLine || line.isEmpty())
            line = QStringLiteral("\r\n");
        auto &R = TableReader();
        // A rewritten file with the same name is read again.
        ClearTableFileCache();
        if (!delim.isEmpty())
            SetTableFileFormat(delim, line, R.Quote);
        if (!LoadTableFile(path, delim.isEmpty())) {
            fLastLoadError = LastTableFileError();
            Result = dfReadFailed;
            return false;
        }
        if (R.WrongFormat) {
            fLastLoadError = QStringLiteral("Row %1 of %2 has more cells than the first row")
                                 .arg(R.RowCount + 1)
                                 .arg(path);
            ClearTableFileCache();
            Result = dfReadFailed;
            return false;
        }
        // Without a header row, names left from an earlier file are cleared so that no column is
        // found by them.
        if (header)
            LoadTableHeader();
        else
            R.Header.clear();
        T.RowCount = R.RowCount;
        T.ColCount = R.ColCount;
        T.FirstRow = header ? 1 : 0;
        T.ConvertSnippets = SameText(GetConnectionParam(QStringLiteral("IsTE")), "YES");
        // Cells come straight from the shared table reader and not from a copy. The file loaded
        // above has to remain the reader's current one until the phrases or the preview are
        // finished.
        T.Cell = [](int r, int c) { return GetTableFileCell(r, c); };
        T.Column = [](const QString &name) {
            const int i = TableColumnIndex(name);
            return i >= 0 && i < TableReader().ColCount ? i : -1;
        };
        T.ColumnId = [](int c) { return QString::number(c + 1); };
    }
    // A preview leaves the date alone. Otherwise the next refresh would find the file unchanged
    // and keep phrases made from older content.
    if (!ForPreview)
        fCacheDate = changed;
    return true;
}

void TQozDynamicFolder::MakePhrases(TSourceTable &T, TCustomQozFolder *Target)
{
    // A field that is not mapped, or is mapped to an unknown column, gives -1, and the cell
    // function below turns -1 into empty text.
    auto col = [&](const char *key) {
        const QString name = GetFieldParam(QLatin1String(key));
        return name.isEmpty() ? -1 : T.Column(name);
    };
    const int dc = col("Description"), tc = col("Text"), ac = col("Autotext"), hc = col("Hotkey"),
              fc = col("Folder");
    auto cell = [&](int r, int c) { return c < 0 ? QString() : T.Cell(r, c); };
    // Rows are written for a database target in two cases: the folder caches its phrases, or the
    // phrases go into another folder, where they are to stay. Otherwise they live in memory alone.
    const bool storeNow = Target->IsSQL() && (fCacheDynData || Target != this);
    QString owner;
    if (const TQozPermissions *p = Permissions())
        owner = p->Owner();
    // The folder column names a subfolder path below the target ("A\B");
    // rows of one path share its folders, wherever they stand in the source.
    QHash<QString, TCustomQozFolder *> subfolders;
    static const QRegularExpression separator(QStringLiteral("[\\\\/]"));
    const auto folderFor = [&](const QString &Path) -> TCustomQozFolder * {
        TCustomQozFolder *at = Target;
        QString key;
        // Both slashes separate, and empty parts are skipped, so "A//B" and "A\B" name the same
        // folder.
        for (const QString &part : Path.split(separator, Qt::SkipEmptyParts)) {
            const QString name = ReplaceControlChars(part).trimmed().left(128);
            if (name.isEmpty())
                continue;
            // The key holds the whole path in lower case, so "Work/Mail" and "work\MAIL" both lead
            // to "work\mail\". The row that comes first decides the spelling of the folder's name.
            key += name.toLower() + u'\\';
            if (TCustomQozFolder *known = subfolders.value(key)) {
                at = known;
                continue;
            }
            TCustomQozData *made = at->InsertNew(at->LastChild(), dtFolder, name, owner, false);
            TCustomQozFolder *sub = made ? made->AsFolder() : nullptr;
            // If a subfolder cannot be made, the phrase goes into the deepest folder reached so
            // far and is not lost.
            if (!sub)
                return at;
            // The subfolder is stored at once, before phrases that name it as their parent are
            // saved. In the other case its mode keeps the phrases below it out of the database as
            // well.
            if (storeNow)
                sub->SaveAllSQL(true);
            else
                sub->SetAddMode(amNoUpdate);
            subfolders.insert(key, sub);
            at = sub;
        }
        return at;
    };
    int made = 0;
    // Phrases that are not stored get no rows in a database.
    const TAddMode oldMode = Target->AddMode();
    if (!storeNow)
        Target->SetAddMode(amNoUpdate);
    // Filling the folder is not an edit by the user, so changes are not reported meanwhile; the
    // earlier state comes back after the loop.
    const bool wasSuppressed = Flags().SuppressModified;
    Flags().SuppressModified = true;
    for (int r = T.FirstRow; r < T.RowCount; ++r) {
        QString desc = cell(r, dc);
        QString text = cell(r, tc);
        const QString autotext = cell(r, ac);
        const quint16 hotkey = DynamicHotkeyFromText(cell(r, hc));
        // A snippet export's text becomes macros; a text that also gives
        // the description stays as it is.
        if (T.ConvertSnippets && !desc.isEmpty() && !text.isEmpty())
            if (const TDynSnippetConverter &convert = DynamicSnippetConverter())
                text = convert(text);
        // Description and text stand in for each other. A row with just the text "Hello" gets
        // "Hello" as description too, cut to 128 characters, and a row with just a description
        // gets it as its text.
        if (desc.isEmpty())
            desc = text.left(128);
        if (text.isEmpty())
            text = desc;
        // Both columns were empty, so the row makes no phrase.
        if (desc.isEmpty())
            continue;
        // Phrases are added after the last child, which keeps the order of the source within each
        // folder.
        TCustomQozFolder *into = fc < 0 ? Target : folderFor(cell(r, fc));
        auto *p = dynamic_cast<TQozPhrase *>(
            into->InsertNew(into->LastChild(), dtPhrase, desc, owner, false));
        if (!p)
            continue;
        p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
        if (hotkey)
            p->SetHotkey(hotkey);
        // The row's autotext takes the autotext options the phrase has from
        // its folders.
        if (!autotext.isEmpty()) {
            TriggerSettings defs;
            p->ATextToTrigger(defs);
            p->AddAutotextTriggerWithDefs(autotext, defs, -1);
        }
        // Made while modifications are not reported: marked changed, so
        // that its row gets the description and text.
        if (storeNow) {
            p->DataModified = true;
            p->SaveAllSQL(true);
        }
        // Lets the window respond during long loads. Events handled here can call Refresh for this
        // folder again, and fUpdating turns such a call away.
        if (++made % 500 == 0)
            QCoreApplication::processEvents();
    }
    Flags().SuppressModified = wasSuppressed;
    Target->SetAddMode(oldMode);
    // Back to the normal mode, so that what is added to these folders later is stored again.
    for (TCustomQozFolder *sub : std::as_const(subfolders))
        sub->SetAddMode(amAdd);
}

void TQozDynamicFolder::FillPreview(TSourceTable &T)
{
    fPreviewIds.clear();
    fPreviewData.clear();
    const int cols = qMin(T.ColCount, MaxPreviewCols);
    // An empty source with a header has RowCount 0 and FirstRow 1. The lower bound turns the
    // resulting -1 into no rows.
    const int rows = qMin(qMax(0, T.RowCount - T.FirstRow), MaxPreviewRows);
    for (int c = 0; c < cols; ++c)
        fPreviewIds << T.ColumnId(c);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << T.Cell(T.FirstRow + r, c);
        fPreviewData.push_back(std::move(row));
    }
}

int TQozDynamicFolder::Refresh(bool OnlyIfNeeded, bool UseCache, bool ForPreview,
                               TCustomQozFolder *Target)
{
    // Links, folders in the trash and a folder that is already being filled are left alone.
    // OnlyIfNeeded also leaves out folders whose settings have not changed.
    if (IsLink() || InTrash(this) || (OnlyIfNeeded && !fConnectionModified) || fUpdating)
        return dfNothing;
    // Changed settings make the old phrases and their date worthless, so both go even if the new
    // source then cannot be read. A preview leaves them and the flag for the real refresh.
    if (fConnectionModified && !ForPreview) {
        fCacheDate = QDateTime();
        RemoveChildren();
        fConnectionModified = false;
    }
    // UseCache keeps the phrases of an unchanged file for this run only;
    // whether phrases are stored stays the folder's own choice.
    fUseCacheNow = UseCache;
    // Set before events can run and cleared below, so calls that arrive in between return
    // dfNothing.
    fUpdating = true;
    UpdateTreeNode();
    auto *main = dynamic_cast<TMainFile *>(ParentMainFile());
    if (main && main->Events.OnUpdateDataUI)
        main->Events.OnUpdateDataUI(this);
    TCustomQozFolder *target = Target ? Target : this;
    if (main)
        main->BeginUpdate();
    int result = dfLoaded;
    {
        TSourceTable T;
        if (IsUndefined()) {
            result = dfNothing;
        } else if (OpenSource(T, ForPreview, result)) {
            // The old phrases go only once the new source could be read.
            if (ForPreview) {
                FillPreview(T);
            } else {
                // Another target gets the phrases added to what it holds, and this folder's own
                // phrases stay.
                if (target == this)
                    RemoveChildren();
                MakePhrases(T, target);
                // The stored phrases go with the date of the file they came
                // from.
                if (target == this && fCacheDynData && IsSQL())
                    SaveSQL();
            }
            result = dfLoaded;
        }
        // Done after the table has been used, because its cell function reads from the open sheet;
        // it also covers the preview.
        if (T.CloseSheet && DynamicSheetReader().Close)
            DynamicSheetReader().Close();
    }
    fUseCacheNow = false;
    fLastLoadResult = result;
    fUpdating = false;
    if (main)
        main->EndUpdate();
    UpdateTreeNode();
    // Reported for failures too, so listeners can show the error kept in fLastLoadError.
    if (TQozMainFile *m = ParentMainFile())
        m->OnDataUpdated(this);
    return result;
}

void TQozDynamicFolder::Assign(TCustomQozData *data)
{
    // The base class goes first, then the source settings are added when the other node is of this
    // kind as well.
    TCustomQozFolder::Assign(data);
    if (auto *d = dynamic_cast<TQozDynamicFolder *>(data)) {
        fConSettings = d->fConSettings;
        fQueryStr = d->fQueryStr;
        fFieldMap = d->fFieldMap;
        fCacheDynData = d->fCacheDynData;
        // Makes the Refresh below drop the phrases and the date held so far and read the source
        // with the new settings.
        fConnectionModified = true;
    }
    Refresh(false, false, false, nullptr);
}

bool TQozDynamicFolder::CheckCanCopy()
{
    // A copy takes the connection settings along, as Assign shows, so copying needs the same right
    // as changing.
    return CheckCanChange(false, true);
}

bool TQozDynamicFolder::CheckCanMove()
{
    return CheckCanChange(false, true);
}

bool TQozDynamicFolder::CheckCanSort()
{
    return CheckCanChange(false, true);
}

bool TQozDynamicFolder::MoveToTrash(bool updateSQL)
{
    if (!TCustomQozFolder::MoveToTrash(updateSQL))
        return false;
    // In the trash the folder keeps its settings but no phrases. They go after the base class has
    // agreed to the move, so a refused move changes nothing.
    RemoveChildren();
    return true;
}

TCustomQozData *TQozDynamicFolder::RestoreFromTrash(TCustomQozData *target)
{
    TCustomQozData *r = TCustomQozFolder::RestoreFromTrash(target);
    // Has to follow the base call, since Refresh does nothing for a folder that still lies in the
    // trash.
    if (r == this || !r)
        Refresh(false, true, false, nullptr);
    return r;
}

QString TQozDynamicFolder::EncryptedSettings() const
{
    // The whole settings text is encrypted as one piece. DecryptSettings and the constr branch of
    // OnDataTag use the same key and IV, and the three must change together.
    return EncryptStrAES(ConnectionString(), CipherKeyText(GetConnectionCipherKey()),
                         CipherKeyText(GetConnectionCipherIV()));
}

QString TQozDynamicFolder::OwnElements()
{
    // Connection and query are left out when empty, while the column map and the cache flag are
    // written each time. The date appears just with caching, as "0" when no file date is known.
    QString x;
    if (!fConSettings.isEmpty())
        x += WriteXMLElement(QStringLiteral("constr"), EncryptedSettings(), true, true, true);
    if (!fQueryStr.isEmpty())
        x += WriteXMLElement(QStringLiteral("querystr"), fQueryStr, true, true, true);
    x += WriteXMLElement(QStringLiteral("fieldmap"), FieldDefinitions(), true, true, true);
    x += WriteXMLElement(QStringLiteral("cachedata"), XMLBoolText(fCacheDynData), true, true, false);
    if (fCacheDynData)
        x += WriteXMLElement(QStringLiteral("cachedate"),
                             fCacheDate.isValid() ? XMLDateText(fCacheDate) : QStringLiteral("0"),
                             true, true, false);
    return x;
}

QString TQozDynamicFolder::GenXMLNode(bool includePermissions)
{
    if (IsLink())
        return WriteXMLElement(QStringLiteral("dynfolder"), GenLinkXMLNode(), true, true, false);
    QString x = WriteXMLElement(QStringLiteral("dynfolder"),
                                TCustomQozFolder::GenXMLNode(includePermissions) + OwnElements(),
                                true, false, false);
    // Phrases are written when the folder caches them. Otherwise the source delivers them again
    // after loading.
    if (fCacheDynData)
        x += ChildrenToXML();
    x += WriteXMLElement(QStringLiteral("dynfolder"), QString(), false, true, false);
    return x;
}

void TQozDynamicFolder::SaveToStream(QByteArray &stream, bool checkPermissions)
{
    if (checkPermissions && !CheckCanChange(false, false))
        return;
    auto put = [&stream](const QString &s) {
        // Appends UTF-16 code units in the machine's byte order, two bytes each, without a
        // terminator: "ab" adds four bytes.
        stream.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    if (IsLink()) {
        put(WriteXMLElement(QStringLiteral("dynfolder"), GenLinkXMLNode(), true, true, false));
        return;
    }
    // The same layout as in GenXMLNode, written in pieces; a change to one of the two belongs in
    // the other as well.
    put(WriteXMLElement(QStringLiteral("dynfolder"), TCustomQozFolder::GenXMLNode(true) + OwnElements(),
                        true, false, false));
    if (fCacheDynData)
        ChildrenToStream(stream, checkPermissions);
    put(WriteXMLElement(QStringLiteral("dynfolder"), QString(), false, true, false));
}

void TQozDynamicFolder::OnDataTag(const QString &tagName, const QString &tagText)
{
    // The stored form of values depends on the version of the file being read, with 0 standing in
    // when there is no parent file.
    const TCustomQozFile *file = ParentFile();
    const int enc = DocumentEncodingType(file ? file->FileVersion() : 0);
    if (tagName == u"constr") {
        // First the document's encoding is undone and then the encryption, in the reverse order of
        // writing.
        SetSettingsFromText(DecryptStrAES(DecodeStoredValue(tagText, enc),
                                          CipherKeyText(GetConnectionCipherKey()),
                                          CipherKeyText(GetConnectionCipherIV())));
    } else if (tagName == u"querystr") {
        fQueryStr = DecodeStoredValue(tagText, enc);
    } else if (tagName == u"fieldmap") {
        fFieldMap = CleanFieldMap(DecodeStoredValue(tagText, enc));
    } else if (tagName == u"cachedata") {
        fCacheDynData = ParseXMLBool(tagText, false);
    } else if (tagName == u"cachedate") {
        QDateTime d;
        // A date at or before the start of 1970 counts as no date, and text that is not a date
        // leaves fCacheDate as it is.
        if (ParseXMLDate(tagText, d))
            fCacheDate = d.isValid() && d.toMSecsSinceEpoch() > 0 ? d.toUTC() : QDateTime();
    } else if (tagName == u"dynfolder") {
        // A folder that came from outside runs its source only once the
        // user agreed to it; until then it keeps what it stored.
        if (SourceMayRun()) {
            if (Flags().DataImporting && IsSQL()) {
                // An import into a database stores what it read first; the
                // source runs once the reading is done and its rows replace
                // the phrases the import brought.
                RefreshAfterImport(this);
            } else {
                // With caching on and the file unchanged since the stored date, this keeps the
                // phrases that were read and makes no new ones.
                Refresh(false, false, false, nullptr);
            }
        }
        TCustomQozFolder::OnDataTag(tagName, tagText);
    } else {
        TCustomQozFolder::OnDataTag(tagName, tagText);
    }
}

void TQozDynamicFolder::RefreshAfterImport(const void *Self)
{
    // Runs once control is back in the event loop. The folder may have been deleted by then, so
    // the function is static and checks the bare address before casting it.
    QTimer::singleShot(0, [Self] {
        if (!LiveFolders().count(Self))
            return;
        // Still reading (events are handled while a file is read): later.
        if (Flags().DataImporting) {
            // Queues itself again until the import is over, giving other events a turn between the
            // tries.
            RefreshAfterImport(Self);
            return;
        }
        auto *folder = static_cast<TQozDynamicFolder *>(const_cast<void *>(Self));
        // The import may have brought a date that matches the file; without clearing it the source
        // would count as unchanged and not be read.
        folder->fCacheDate = QDateTime();
        folder->Refresh(false, false, false, nullptr);
    });
}

QString TQozDynamicFolder::DecryptSettings(const QString &stored) const
{
    return DecryptStrAES(stored, CipherKeyText(GetConnectionCipherKey()),
                         CipherKeyText(GetConnectionCipherIV()));
}

bool TQozDynamicFolder::SourceMayRun()
{
    // No question is asked for a folder in a local file, in a SQLite database or without a parent
    // file. During an import the question is put for each of these as well.
    const TCustomQozFile *file = ParentFile();
    // A file from outside, or a database shared on a server, runs its
    // source once the user agreed to it.
    const bool outside = (file && file->FileType() != ftLocal && !(IsSQL() && IsSQLite())) ||
                         Flags().DataImporting;
    // Comes before the other answers, so a link is refused even in a local file.
    if (IsLink())
        return false;
    if (!outside)
        return true;
    const auto &consent = DynamicSourceConsent();
    // Without anyone to ask, the answer is no and the folder keeps its stored phrases.
    if (!consent)
        return false;
    // The question runs inside the reading of a file: a failure of it
    // keeps the stored phrases and lets the reading go on.
    try {
        return consent(this, SettingsHash());
    } catch (const std::exception &e) {
        sqlrows::LogText(QStringLiteral("The source of %1 was not asked for: %2")
                             .arg(Description(), QString::fromUtf8(e.what())),
                         1);
        return false;
    }
}

void TQozDynamicFolder::SaveSQL()
{
    // The base class goes first because the statement below is an UPDATE and needs the folder's
    // row to exist.
    TCustomQozFolder::SaveSQL();
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return;
    try {
        sqlrows::TNodeTransaction tx(q, false);
        sqlrows::Prepared(q, QStringLiteral(
                                 "UPDATE folders SET popupvis = :pv, active = :act, istemplate = :tpl, "
                                 "info = :info, ltextadd = :ladd, constr = :constr, querystr = :query, "
                                 "fieldmap = :fmap, cachedyndata = :cache, cachedate = :cdate WHERE id = :id"));
        q->SetParam(QStringLiteral("pv"), fShowPopupItem ? 1 : 0);
        q->SetParam(QStringLiteral("act"), fActive ? 1 : 0);
        q->SetParam(QStringLiteral("tpl"), fTemplate ? 1 : 0);
        q->SetParam(QStringLiteral("info"), Info());
        q->SetParam(QStringLiteral("ladd"), EmbedParams());
        // Empty settings are stored as empty text and not as an encrypted empty string.
        q->SetParam(QStringLiteral("constr"), fConSettings.isEmpty() ? QString() : EncryptedSettings());
        q->SetParam(QStringLiteral("query"), fQueryStr);
        q->SetParam(QStringLiteral("fmap"), FieldDefinitions());
        q->SetParam(QStringLiteral("cache"), fCacheDynData ? 1 : 0);
        // Kept while caching only; the zero date otherwise.
        q->SetParam(QStringLiteral("cdate"), fCacheDynData && fCacheDate.isValid()
                                                  ? fCacheDate.toUTC()
                                                  : QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
        q->SetParam(QStringLiteral("id"), key);
        q->ExecSQL();
        tx.Commit();
    } catch (const std::exception &e) {
        sqlrows::LogText(QStringLiteral("Failed to save SQL for folder: %1: %2")
                             .arg(RawID())
                             .arg(MaskConnectionPassword(QString::fromUtf8(e.what()))),
                         8);
    }
}

void TQozDynamicFolder::LoadFromDataQuery(TDBQuery &q)
{
    TCustomQozFolder::LoadFromDataQuery(q);
    // A link, or a query without the source columns, has nothing more to read, and no refresh is
    // scheduled for it.
    if (IsLink() || !sqlrows::HasColumn(q, QStringLiteral("constr")))
        return;
    SetSettingsFromText(DecryptSettings(sqlrows::Text(q, QStringLiteral("constr"))));
    fQueryStr = sqlrows::Text(q, QStringLiteral("querystr"));
    fFieldMap = CleanFieldMap(sqlrows::Text(q, QStringLiteral("fieldmap")));
    fCacheDynData = sqlrows::Flag(q, QStringLiteral("cachedyndata"));
    fCacheDate = QDateTime();
    if (fCacheDynData && sqlrows::HasColumn(q, QStringLiteral("cachedate"))) {
        const QDateTime d = sqlrows::LocalTime(q.FieldByName(QStringLiteral("cachedate")));
        // SaveSQL writes the first moment of 1970 when there is no date. That is 0 milliseconds
        // and fails this test, so it comes back as no date.
        if (d.isValid() && d.toMSecsSinceEpoch() > 0)
            fCacheDate = d.toUTC();
    }
    // Reading is not a change. Left set, the flag would make the coming Refresh throw away the
    // stored phrases before looking at the file.
    fConnectionModified = false;
    DataModified = false;
    // The loader is still reading its rows: the phrases come once it is
    // done.
    const void *self = this;
    // The folder can be deleted before the timer fires, so its address is looked up among the live
    // ones first.
    QTimer::singleShot(0, [self] {
        if (LiveFolders().count(self))
            static_cast<TQozDynamicFolder *>(const_cast<void *>(self))->FinishDatabaseLoad();
    });
}

void TQozDynamicFolder::FinishDatabaseLoad()
{
    // Stored phrases are loaded before the source is considered, so they are there when it may not
    // run or has not changed. The count keeps them from being loaded twice.
    if (fCacheDynData && Count() == 0)
        LoadSQLChildren(false);
    // For an unchanged file with caching on, Refresh leaves the phrases just loaded in place;
    // otherwise the rows of the source replace them.
    if (SourceMayRun())
        Refresh(false, false, false, nullptr);
}

void RegisterDynamicFolderKind()
{
    // Hands over a factory for this kind of node, so that code which knows just the kind can make
    // the folder. Ownership passes to the caller with the returned pointer.
    RegisterNodeKind(dtDynamicFolder, [](TCustomQozData *pMain, TCustomQozData *pFile,
                                         TCustomQozData *pData, const QString &nDesc,
                                         const QString &nOwner) {
        return std::unique_ptr<TCustomQozData>(
            new TQozDynamicFolder(pMain, pFile, pData, nDesc, nOwner));
    });
}

} // namespace bvx
