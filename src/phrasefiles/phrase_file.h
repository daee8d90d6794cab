#pragma once
// A phrase file: the root of one file's tree with its storage, content
// document and archive.

#include "phrasedata/file_services.h"
#include "phrasefiles/qzp_archive.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace bvx {

// Lowest program version that reads the archives written here.
inline constexpr const char *QzpMinReaderVersion = "16.0.103";

// Why a file is blocked for writing (0: not blocked).
enum TFileBlockReason : int {
    brNone = 0,
    brNewerVersion = 1,
    brXMLError = 3,
    brWrongPassword = 4,
    brNotArchive = 5,
    brEmptyNew = 13,
};

class TQozFile : public TCustomQozFile {
public:
    TQozFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
             const QString &nDesc, const QString &nOwner);
    ~TQozFile() override;

    // Storage
    QString Location() const { return fLocation; }
    void SetLocationPath(const QString &path) { fLocation = path; }
    virtual bool LoadFile(bool unblockUI = false);
    virtual bool LoadLocalFile();
    virtual bool SaveFile();
    virtual bool SaveLocalFile();

    // Content document and archive
    QByteArray GenerateDocument();
    QString GenFileNode();
    QStringList ArchiveComment() const;
    QByteArray SaveToArchiveBytes();
    // Reads archive bytes into the tree; returns false when blocked.
    bool LoadFromArchiveBytes(const QByteArray &bytes, bool untrusted);
    void ReadDocument(const QByteArray &document);

    int BlockReason() const { return fBlockReason; }
    void SetBlockReason(int reason) { fBlockReason = reason; }
    bool Modified() const { return fModified; }
    bool CanCache() const { return fCanCache; }
    void SetCanCache(bool v) { fCanCache = v; }
    bool DoUDP() const { return fDoUDP; }
    void SetDoUDP(bool v) { fDoUDP = v; }
    QString FileGUID() const { return fFileGUID; }
    QString ImportGUID() const { return fImportGUID; }
    QString ExtraVersionXML() const { return fExtraVersionXML; }
    QString LastEditDeviceName() const { return fLastEditDeviceName; }
    int NextID() const { return fNextID; }
    int NextVID() const { return fNextVID; }
    void SetReadOnly(bool v) { fReadOnly = v; }

    // TCustomQozFile
    int FileType() const override { return fFileType; }
    bool LoadingFromFile() const override { return fLoading; }
    bool IsFileClearing() const override { return fClearing || IsClearing(); }
    int CurPhraseLevel() const override { return fCurLevel; }
    bool PrivateFoldersActive() const override { return false; }
    int SQLDBVersion() const override { return 0; }
    qint64 FileVersion() const override { return fFileVersion; }
    void SetFileVersion(qint64 v) override { fFileVersion = v; }
    int ExecLevelID() const override { return fExecLevel; }
    void SetExecLevelID(int v) override { fExecLevel = v; }
    int NewID(TCustomQozData *node) override;
    QString NewUUID(TCustomQozData *node) override;
    void RegisterID(int id, TCustomQozData *node) override;
    void UnregisterID(int id, TCustomQozData *node) override;
    void RegisterUID(const QString &uuid, TCustomQozData *node) override;
    void UnregisterUID(const QString &uuid, TCustomQozData *node) override;
    TCustomQozData *GetDataByID(const QString &key) override;
    void AddImportID(int, TCustomQozData *) override {}
    void AddImportUID(const QString &, TCustomQozData *) override {}
    void SetImportGUID(const QString &guid) override { fImportGUID = guid; }
    QString GetFileGUID() override;
    QString GetExportGUID() override { return GetFileGUID(); }
    int GetFileIndex() const override { return 0; }
    bool GetReadOnly(bool includeBusy) const override;
    bool GetBlockWrite() const override { return fBlockReason != brNone; }
    void SetBlockWrite(bool reason) override;
    bool GetContentVisible() const override { return fBlockReason == brNone || fBlockReason == brEmptyNew; }
    void SetModified(bool value) override;
    FileArchive *Archive() override { return fArchive.get(); }
    void ProcTrashFolder(bool removeDups) override;

    void OnTag(XMLTag &tag) override;
    void OnDataTag(const QString &tagName, const QString &tagText) override;

protected:
    void SetLoading(bool loading);
    void UnLoadCurrentFile();

private:
    QString fLocation;
    int fFileType = 0;
    bool fLoading = false;
    bool fClearing = false;
    bool fReadOnly = false;
    bool fModified = false;
    bool fCanCache = true;
    bool fDoUDP = true;
    bool fInVersionInfo = false;
    int fBlockReason = brNone;
    int fCurLevel = 1;
    int fExecLevel = -1;
    int fNextID = 2;
    int fNextVID = 2;
    qint64 fFileVersion = 0;
    QString fFileGUID, fImportGUID, fExtraVersionXML, fLastEditDeviceName;
    QDateTime fLastSessionDate = QDateTime::currentDateTimeUtc();
    QMap<int, TCustomQozData *> fIDs;
    QMap<QString, TCustomQozData *> fUIDs;
    std::unique_ptr<TQzpArchive> fArchive;
};

// Registers kind 2 with the node factory.
void RegisterPhraseFileKind();

} // namespace bvx
