#pragma once
// Phrases and counter variables: content per view mode, attached files and tags.

#include "phrasedata/nodes.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QHash>
#include <QMap>

#include <optional>

namespace bvx {

// The program's temporary folder with a trailing "/": $TMPDIR (else /tmp) +
// "/BrevantixTemp-<uid>/", or the one installed in the services. With Create
// it is made with mode 0700; an existing one must be a folder of this user,
// not a link, not open to others. Failures raise EQozFileError.
QString ProgramTempFolder(bool create);
// The last path element when it is a usable file name, else empty.
QString SafeBaseName(const QString &name);
// Writes a file without following a link at the target; false on failure.
bool WriteFileNoFollow(const QString &path, const QByteArray &data);
QByteArray ReadFileBytes(const QString &path, bool *ok = nullptr);

// All four address patterns compile.
bool URLPatternsValid();

// Module-wide filter an export installs for its duration (text, isRich, result, newRichFormat).
using ContentFilter = std::function<void(const QString &, bool, QString &, bool)>;
ContentFilter &PhraseContentFilter();

class TQozPhrase : public TCustomQozPhrase {
public:
    TQozPhrase(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
               const QString &nDesc, const QString & = {});
    ~TQozPhrase() override;

    // Content
    QString GetPlainText(bool addText);
    QString GetPlainTextEx(bool needContent, bool forExecution);
    QString PlainTextForExecution() { return GetPlainTextEx(true, true); }
    QByteArray RichTextForExecution(TCustomQozData *varFile);
    bool LiteralTextBody();
    QByteArray RichText();
    QByteArray StoredRichText() const { return fRichText; }
    QString HTMLText();
    QString StoredHTML() const { return fHTMLText; }
    bool NewRichFormat();
    bool IsRichPhrase();
    bool IsRTFD() const { return !fRTFD.isEmpty(); }
    bool Metafile() const;
    bool HasOLE() const;
    int ViewMode();
    int StoredViewMode() const { return fViewMode; }
    void SetViewMode(int v);
    int ExecLevelID() const;
    void SetExecLevelID(int v);
    int CurrentLevelID() override;
    // Menu entry with level buttons, hint and description.
    std::unique_ptr<TExCustomMenuItem> GenMenuItem(bool showAds) override;
    void GetMenuHint(TExCustomMenuItem *item, TMenuHint &hint) override;
    void GetMenuDescription(QString &text) override;
    void SetExecLevel(int v) override { SetExecLevelID(v); }
    void GetHintText(QByteArray &text, THintFormat &format);
    QString Language() const { return fLanguage; }
    void SetLanguage(const QString &v);
    bool SetData(const QString &plain, const QByteArray &rich, bool newRichFormat, bool reserved,
                 const QString &imageFileName, const QString &graphicExt,
                 const QByteArray *oleStream, const QImage *graphic, const QString &html);
    void SetDataStream(const QString &plain, const QByteArray &rich, bool newRichFormat,
                       bool reserved, const QString &imageFileName, const QString &graphicExt,
                       const QByteArray *oleStream, const QByteArray *graphicStream,
                       const QString &html);
    void SetImportData(TCustomQozData *prevData, const QString &uuid, const QByteArray &triggers,
                       const QString &plainText, int row);
    void Assign(TCustomQozData *source) override;
    // Rows of database files: the content row of the current level (else level 1).
    bool LoadSQL() override;
    void SaveSQL() override;
    void LoadFromDataQuery(TDBQuery &q) override;
    // False when the row could not be read; the phrase then reports
    // ContentLoadFailed until a later read succeeds.
    bool LoadContentFromQuery(TDBQuery &q);
    bool ContentLoadFailed() const { return fContentLoadFailed; }
    QByteArray ReadRichTextField(TDBQuery &q);
    // Files of database phrases: rows of "embfiles" (versions: "historyfiles").
    void LoadEmbFilesSQL();
    void AddEmbFileFromQuery(TDBQuery &q);
    void LoadHistoryFiles(int hid);
    void SaveFilesSQL();
    // Tag rows of database phrases: the tags of the current level (else level 1).
    void LoadTagsSQL();
    void SaveImportedTagsSQL();
    qint64 TagID(const QString &tag) const;
    // Replaces the tags by rows read for this phrase (names and tag numbers).
    void TakeSQLTags(const QStringList &names, const QList<qint64> &ids);
    // History versions and comments.
    bool LoadHistorySQL(int hid) override;
    void EndLoadHistory() override;
    bool HasCommentWithText(const QString &text, bool caseSensitive);
    bool ContentModified = false;
    QString AsText() override { return GetPlainText(true); }
    qint64 Size() override;
    bool SameOptions(TQozData *data) override;
    void ReplacePaths(const QString &oldPath, const QString &newPath);
    QString FindURL(int &urlType);
    int FindURLs(QStringList &list, QList<int> &kinds);
    bool LoadGraphic(QImage &graphic) const;
    bool GetGraphic(QImage &graphic) const { return LoadGraphic(graphic); }
    int GetLinkIcon() const;
    QString GetPlainTextInLevel(int levelID);
    QByteArray GetRichTextInLevel(int levelID);
    void GetDataInLevel(int levelID, QString &plain, QByteArray &rich);
    void UpdatePasteType();
    void DeriveViewMode();
    void UpdateViewModeIcon();
    void CollectHTMLImages(QString &html);
    static QString NewContentFileName();

    QByteArray GraphicStream() const { return fGraphic; }
    QString GraphicExt() const { return fGraphicExt; }
    QByteArray OLEStream() const { return fOLE; }
    QString GraphicFileName() const { return fGraphicFileName; }
    QString OLEFileName() const { return fOLEFileName; }
    QString ImageFileName() const { return fImageFileName; }
    bool SkipDataCheck = false;
    bool SkipVariables = false;

    // Attached files
    void AddEmbFile(const QString &filePath);
    void DeleteEmbFile(int index);
    QString EmbeddedFile() const;
    void SetEmbeddedFile(const QString &filePath);
    bool HasFiles() const { return !fFiles.isEmpty(); }
    QStringList Files() const { return fFiles; }
    bool FileChanged(int index) const { return fFileChanged.value(index, false); }
    bool CheckEmbFilesUpdated();
    void AddSQFile(const QString &filePath, QString &name);
    void StartLoadingEmbFiles();
    void EndLoadingEmbFiles();
    void RegisterEmbFile(const QString &name, int index);
    void ClearEmbFiles();
    bool CheckSQFilesUpdated();
    void CollectSQFiles(const QString &text);
    QString TakeHTMLImage(const QString &path);
    qint64 GetFilesSize() const;
    QStringList HTMLImages() const { return fHTMLImages; }
    QStringList SQFiles() const { return fSQFiles; }
    QStringList OldHTMLImages() const { return fOldHTMLImages; }
    QStringList OldSQFiles() const { return fOldSQFiles; }
    // The folder that holds this phrase's files, with a trailing "/".
    QString FilesFolder() const;

    // Tags
    bool AddTag(const QString &tag, QString &added);
    bool DeleteTag(const QString &tag);
    bool DeleteTagAt(int index);
    QString TagsListString() const;
    void RenameTag(const QString &oldTag, const QString &newTag);
    QStringList Tags() const { return fTags; }
    void RegisterTags();
    void UnregisterTags();

    // Node XML
    void OnDataTag(const QString &tagName, const QString &tagText) override;
    QString GenXMLNode(bool includePermissions) override;
    QString GenLevelXML() override;
    QString GenContentXML();
    QString GenSQDataXML();
    void SaveToStream(QByteArray &stream, bool checkPermissions) override;

private:
    void InsertTagSorted(const QString &tag);
    // Takes one file row of "embfiles" or "historyfiles" by its kind.
    void TakeFileRow(TDBQuery &q, bool logWriteFailure);
    // The tag link rows run on: the lock query while the edit lock is held.
    TDBQuery *TagQuery() const;
    void LinkTagSQL(const QString &tag);
    void UnlinkTagSQL(const QString &tag);
    void LoadArchiveContent();
    QString FileIn(const QString &name) const;

    QString fPlainText;
    QByteArray fRichText;
    QString fHTMLText;
    QByteArray fRTFD;
    QString fLanguage;
    int fExecLevelID = -1;
    QByteArray fGraphic;
    QString fGraphicExt;
    QByteArray fOLE;
    QStringList fTags; // sorted, compared ignoring case
    QHash<QString, qint64> fTagIDs; // database tag number by lower-case tag
    QString fGraphicFileName;
    QString fOLEFileName;
    QStringList fHTMLImages;
    QStringList fSQFiles;
    QMap<QString, QDateTime> fSQTimes;
    QString fPendingSQName;
    QStringList fFiles;
    QMap<int, bool> fFileChanged;
    QMap<QString, QDateTime> fFileDates;
    quint64 fFolderKey = 0;
    QString fOldGraphicFileName, fOldOLEFileName;
    QStringList fOldHTMLImages, fOldSQFiles, fOldFiles;
    bool fCompressed = false;
    bool fTextSeen = false;
    int fViewMode = 0;
    QString fImageFileName;
    bool fNewRichFormat = false;
    bool fContentLoadFailed = false;
    friend class PhraseXMLAccess;
    friend class TCustomQozFolder; // reads menu fields ahead
};

class TQozVariable : public TCustomQozPhrase {
public:
    TQozVariable(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                 const QString &nDesc, const QString & = {});

    // The value and the step; a database's row is read on their first use,
    // so a value counted on in an earlier run is the one read and output.
    int Value()
    {
        CheckSQLLoaded(false);
        return fValue;
    }
    void SetValue(int v);
    int Increment()
    {
        CheckSQLLoaded(false);
        return fIncrement;
    }
    void SetIncrement(int v);
    QString AsText() override;
    void UpdateValue();
    void GetMenuHint(TExCustomMenuItem *item, TMenuHint &hint) override;
    void Assign(TCustomQozData *source) override;
    void OnDataTag(const QString &tagName, const QString &tagText) override;
    QString GenXMLNode(bool includePermissions) override;
    QString GenLevelXML() override { return {}; }
    void SaveToStream(QByteArray &stream, bool checkPermissions) override;
    bool LoadSQL() override;
    void SaveSQL() override;

private:
    int fValue = 0;
    int fIncrement = 1;
};

} // namespace bvx
