#pragma once
// Folders fed from an outside table (kind 10): a delimited text file, a
// spreadsheet or the result of a query on a database. Each row of the source
// becomes one phrase; the folder refreshes itself when it is read, when its
// source settings change and on request. All of it runs on the main thread.

#include "phrasedata/file_services.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <vector>

namespace bvx {

// Result codes of TQozDynamicFolder::Refresh.
enum : int {
    dfLoaded = 0,     // loaded, or the cached phrases were kept
    dfNothing = 1,    // nothing done
    dfNoSource = 2,   // the source file is missing or the connection failed
    dfReadFailed = 3, // reading the source failed (the reason is LastLoadError)
};

// The spreadsheet reader the folders use, installed at start-up by the
// program (the reader lives above the phrase files). Rows and columns count
// from 1. Unset, spreadsheet sources fail with a message naming the file.
struct TDynSheetReader {
    std::function<bool(const QString &FileName, int Sheet)> Open;
    std::function<void()> Close;
    std::function<QString()> LastError;
    std::function<QString(int Row, int Col)> Cell;
    std::function<int()> LastRow;
    std::function<int()> LastColumn;
};
TDynSheetReader &DynamicSheetReader();

// Turns the fill-in placeholders of a snippet export's text into macros
// ("IsTE=YES" of a delimited text file); installed at start-up by the
// program. Unset: the text stays as it is.
using TDynSnippetConverter = std::function<QString(const QString &Text)>;
TDynSnippetConverter &DynamicSnippetConverter();

// Asked before the source of a folder that came from outside (a web,
// network or shared-database file) runs at reading; true lets it run. The
// program installs a routine that asks the user once per folder and
// settings. Unset: such folders keep their stored phrases.
using TDynSourceConsent = std::function<bool(TCustomQozFolder *Folder, const QString &SettingsHash)>;
TDynSourceConsent &DynamicSourceConsent();

class TQozDynamicFolder : public TDynamicFolder {
public:
    TQozDynamicFolder(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                      const QString &nDesc, const QString &nOwner);
    ~TQozDynamicFolder() override;

    bool Updating() const override { return fUpdating; }
    bool CacheDynData() const override { return fCacheDynData; }
    void SetCacheDynData(bool v);

    // The source settings as "Name=Value;Name=Value".
    QString ConnectionString() const { return fConSettings.join(u';'); }
    void SetConnectionString(const QString &v);
    QString QueryString() const { return fQueryStr; }
    void SetQueryString(const QString &v);
    // The column map as "Description=A|Text=B".
    QString FieldDefinitions() const { return fFieldMap.join(u'|'); }
    void SetFieldDefinitions(const QString &v);
    QDateTime CacheDate() const { return fCacheDate; }
    void SetCacheDate(const QDateTime &v) { fCacheDate = v; }
    bool ConnectionModified() const { return fConnectionModified; }
    int LastLoadResult() const { return fLastLoadResult; }
    // Why the last refresh failed, for the user; empty after a success.
    // A connection password never shows in it.
    QString LastLoadError() const { return fLastLoadError; }

    QString GetConnectionParam(const QString &Name) const;
    QString GetFieldParam(const QString &Name) const;
    bool IsFile() const;
    bool IsUndefined() const { return fConSettings.isEmpty(); }
    bool IsDatabase() const;
    QString Source() const;
    QString Delim() const;
    QString LineDelim() const;
    // A short fingerprint of the settings, query and column map.
    QString SettingsHash() const;

    // OnlyIfNeeded: only after a settings change. UseCache: keep the cached
    // phrases while the source file is unchanged. ForPreview: fill the
    // preview table instead of making phrases. Target: the folder that gets
    // the phrases (nil: this folder).
    int Refresh(bool OnlyIfNeeded, bool UseCache, bool ForPreview, TCustomQozFolder *Target);

    // Preview (at most 32 columns and 20 rows).
    const QStringList &GetColumnHeaders() const { return fPreviewIds; }
    QString GetPreviewColumnId(int Col) const;
    int GetPreviewColIndex(const QString &ColId) const;
    QString GetPreviewData(int Row, int Col) const;
    int PreviewRowCount() const { return int(fPreviewData.size()); }
    int PreviewColCount() const { return fPreviewData.empty() ? 0 : int(fPreviewData[0].size()); }

    // Node overrides.
    void Assign(TCustomQozData *data) override;
    bool CheckCanCopy() override;
    bool CheckCanMove() override;
    bool CheckCanSort() override;
    bool MoveToTrash(bool updateSQL) override;
    TCustomQozData *RestoreFromTrash(TCustomQozData *target) override;
    QString GenXMLNode(bool includePermissions) override;
    void SaveToStream(QByteArray &stream, bool checkPermissions) override;
    void OnDataTag(const QString &tagName, const QString &tagText) override;
    void SaveSQL() override;
    void LoadFromDataQuery(TDBQuery &q) override;

    static constexpr int MaxPreviewCols = 32;
    static constexpr int MaxPreviewRows = 20;

private:
    struct TSourceTable;
    QString OwnElements();
    bool OpenSource(TSourceTable &T, bool ForPreview, int &Result);
    void RemoveChildren();
    // The stored rows of the nodes below a folder in a database file.
    void DeleteCachedRows();
    void MakePhrases(TSourceTable &T, TCustomQozFolder *Target);
    void FillPreview(TSourceTable &T);
    void SettingsChanged();
    QString EncryptedSettings() const;
    void SetSettingsFromText(const QString &v);
    QString DecryptSettings(const QString &stored) const;
    // After the rows of a database file are read: the stored phrases of a
    // caching folder, then the source (when it may run).
    void FinishDatabaseLoad();
    bool SourceMayRun();
    // The refresh of a folder read by an import into a database, once the
    // import is over (Self: the folder, which may be gone by then).
    static void RefreshAfterImport(const void *Self);

    QStringList fConSettings;
    QString fQueryStr;
    QStringList fFieldMap;
    bool fCacheDynData = false;
    QDateTime fCacheDate;
    bool fConnectionModified = false;
    bool fUpdating = false;
    bool fUseCacheNow = false;
    int fLastLoadResult = dfNothing;
    QString fLastLoadError;
    QStringList fPreviewIds;
    std::vector<QStringList> fPreviewData;
};

// Splits and joins the stored settings, refusing a value with ";" (it
// would start another setting): false with the offending name in BadName.
bool BuildConnectionString(const QStringList &NameValues, QString &Result, QString *BadName = nullptr);
// The settings text with a password value written as "***", for logs and
// messages.
QString MaskConnectionPassword(const QString &ConStr);
// A hotkey cell of a source row: a number 1..65535 is the code itself, "0"
// or empty none, any other text a hotkey name ("Ctrl-Alt-K").
quint16 DynamicHotkeyFromText(const QString &Text);

// Makes kind 10 known to the node factory (program start-up).
void RegisterDynamicFolderKind();

} // namespace bvx
