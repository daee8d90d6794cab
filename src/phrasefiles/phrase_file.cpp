#include "phrasefiles/phrase_file.h"

#include "foundation/errors.h"
#include "foundation/system_users.h"
#include "phrasedata/data_text.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/services.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <unistd.h>

namespace bvx {

namespace {

QString Text(int id, const char *fallback)
{
    if (LanguageTexts *l = Services().language) {
        const QString t = l->TranslateStr(id);
        if (!t.isEmpty())
            return t;
    }
    return QString::fromLatin1(fallback);
}

QString WorkDomain()
{
    QString name;
    return GetJoinedDomainName(name) ? name : QString();
}

QString BoolLine(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }

QString Element(const char *tag, const QString &value, bool encode = false)
{
    return WriteXMLElement(QLatin1String(tag), value, true, true, encode);
}

} // namespace

TQozFile::TQozFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                   const QString &nDesc, const QString &nOwner)
    : TCustomQozFile(dtFile, pMain, pFile ? pFile : this, pData, nDesc, nOwner)
{
    fFileVersion = datatext::VersionTextToNumber(Services().settings.ProgramVersion);
}

TQozFile::~TQozFile()
{
    fClearing = true;
    Clear();
}

int TQozFile::NewID(TCustomQozData *)
{
    return fNextID;
}

QString TQozFile::NewUUID(TCustomQozData *)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void TQozFile::RegisterID(int id, TCustomQozData *node)
{
    fIDs[id] = node;
    if (fNextID <= id)
        fNextID = id + 1;
}

void TQozFile::UnregisterID(int id, TCustomQozData *node)
{
    if (fIDs.value(id) == node)
        fIDs.remove(id);
}

void TQozFile::RegisterUID(const QString &uuid, TCustomQozData *node)
{
    if (!uuid.isEmpty())
        fUIDs[uuid] = node;
}

void TQozFile::UnregisterUID(const QString &uuid, TCustomQozData *node)
{
    if (fUIDs.value(uuid) == node)
        fUIDs.remove(uuid);
}

TCustomQozData *TQozFile::GetDataByID(const QString &key)
{
    if (key.size() == 36)
        return fUIDs.value(key);
    bool ok = false;
    const int id = key.toInt(&ok);
    return ok ? fIDs.value(id) : nullptr;
}

QString TQozFile::GetFileGUID()
{
    if (fFileGUID.isEmpty())
        fFileGUID = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    return fFileGUID;
}

bool TQozFile::GetReadOnly(bool) const
{
    return fReadOnly || fBlockReason != brNone;
}

void TQozFile::SetBlockWrite(bool reason)
{
    // The tree sets this for a document of a newer version.
    if (reason && fBlockReason == brNone)
        fBlockReason = brNewerVersion;
    else if (!reason)
        fBlockReason = brNone;
}

void TQozFile::SetModified(bool value)
{
    if (value && (fLoading || GetReadOnly(false)))
        return;
    fModified = value;
}

void TQozFile::ProcTrashFolder(bool)
{
    // Trash handling of loaded files comes with the trash rules of the file list.
}

void TQozFile::SetLoading(bool loading)
{
    fLoading = loading;
}

void TQozFile::UnLoadCurrentFile()
{
    fClearing = true;
    Clear();
    fClearing = false;
    fIDs.clear();
    fUIDs.clear();
    fNextID = 2;
    fNextVID = 2;
    fExtraVersionXML.clear();
    fBlockReason = brNone;
    fModified = false;
}

// ---------------------------------------------------------------- document

QString TQozFile::GenFileNode()
{
    QString x;
    if (!fCanCache)
        x += Element("docache", XMLBoolText(false));
    const DataModelFlags &flags = Flags();
    if (!flags.DataExporting) {
        x += Element("devicename", GetComputerNameStr().left(16), true);
        x += Element("modified", XMLDateText(QDateTime::currentDateTimeUtc()));
    }
    if (!fDoUDP)
        x += Element("autofind", XMLBoolText(false));
    x += Element("nextid", QString::number(fNextID));
    x += Element("nextvid", QString::number(fNextVID));
    x += Element("lastedit", XMLDateText(fLastSessionDate));
    x += Element("guid", GetFileGUID(), true);
    x += Element("username", GetCurrentUserName(), true);
    return x;
}

QByteArray TQozFile::GenerateDocument()
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    x += WriteXMLElement(QStringLiteral("phrases"), QString(), true, false, false);
    x += Element("min_ver", QString::fromLatin1(QzpMinReaderVersion));
    x += WriteXMLElement(QStringLiteral("qoz_ver"), QString(), true, false, false);
    x += Element("win", QString::number(datatext::VersionTextToNumber(Services().settings.ProgramVersion)));
    x += fExtraVersionXML;
    x += WriteXMLElement(QStringLiteral("qoz_ver"), QString(), false, true, false);
    x += GenFileNode();
    x += TCustomQozFolder::GenXMLNode(true);
    x += ChildrenToXML();
    x += WriteXMLElement(QStringLiteral("phrases"), QString(), false, true, false);
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(x.utf16()), x.size() * 2);
    return out;
}

QStringList TQozFile::ArchiveComment() const
{
    const qint64 v = datatext::VersionTextToNumber(Services().settings.ProgramVersion);
    int nodes = TotalCount();
    if (const_cast<TQozFile *>(this)->FindFolderByTag(TrashFolderTag))
        --nodes;
    return {QString::fromLatin1(QzpMinReaderVersion),
            QStringLiteral("%1.%2.%3").arg(v / 1000000).arg((v / 1000) % 1000).arg(v % 1000),
            BoolLine(ImportOnly()),
            BoolLine(Silent()),
            BoolLine(Optimize()),
            BoolLine(DoMerge()),
            WorkDomain(),
            GetClientComputerName(),
            GetCurrentUserName(),
            QString::number(nodes),
            QString::number(FolderCount())};
}

QByteArray TQozFile::SaveToArchiveBytes()
{
    return WriteQzpArchive(GenerateDocument(), ArchiveComment(), QzpArchivePassword());
}

void TQozFile::OnTag(XMLTag &tag)
{
    if (tag.Name == QLatin1String("qoz_ver")) {
        fInVersionInfo = true;
        if (!Flags().DataImporting)
            fExtraVersionXML.clear();
        return;
    }
    if (fInVersionInfo)
        return;
    TCustomQozFolder::OnTag(tag);
}

void TQozFile::OnDataTag(const QString &tagName, const QString &tagText)
{
    if (tagName == QLatin1String("qoz_ver")) {
        fInVersionInfo = false;
        return;
    }
    if (fInVersionInfo) {
        if (tagName != QLatin1String("win") && !Flags().DataImporting)
            fExtraVersionXML += WriteXMLElement(tagName, tagText, true, true, false);
        return;
    }
    const int enc = DocumentEncodingType(fFileVersion);
    auto intOr = [&](int fallback) {
        int n = 0;
        return ParseXMLInt(tagText, n) ? n : fallback;
    };
    if (tagName == QLatin1String("docache")) {
        fCanCache = ParseXMLBool(tagText, true);
    } else if (tagName == QLatin1String("autofind")) {
        fDoUDP = ParseXMLBool(tagText, true);
    } else if (tagName == QLatin1String("devicename")) {
        fLastEditDeviceName = DecodeStoredValue(tagText, enc);
    } else if (tagName == QLatin1String("nextid")) {
        fNextID = qMax(fNextID, intOr(2));
    } else if (tagName == QLatin1String("nextvid")) {
        fNextVID = intOr(2);
    } else if (tagName == QLatin1String("guid")) {
        const QString g = DecodeStoredValue(tagText, enc);
        if (Flags().DataImporting)
            fImportGUID = g;
        else
            fFileGUID = g.left(8);
    } else if (tagName == QLatin1String("lastedit") || tagName == QLatin1String("username")
               || tagName == QLatin1String("pwddate")) {
        // Kept by the next save from the session's own values.
    } else {
        TCustomQozFolder::OnDataTag(tagName, tagText);
    }
}

void TQozFile::ReadDocument(const QByteArray &document)
{
    fInVersionInfo = false;
    ParseFolderXMLStream(document, this);
}

bool TQozFile::LoadFromArchiveBytes(const QByteArray &bytes, bool untrusted)
{
    TQzpContents head;
    try {
        head = ReadQzpArchive(bytes, QByteArray(), untrusted, true);
    } catch (const EQozFileError &) {
        fBlockReason = brNotArchive;
        throw EQozFileError(Text(2854, "The file is not a valid phrase file."));
    }
    const qint64 own = datatext::VersionTextToNumber(Services().settings.ProgramVersion);
    if (!head.Comment.isEmpty()) {
        const qint64 needed = datatext::VersionTextToNumber(head.Comment.first());
        if (needed > own) {
            fBlockReason = brNewerVersion;
            fFileVersion = needed;
            return false;
        }
    }
    QByteArray document;
    try {
        document = ReadQzpArchive(bytes, QzpArchivePassword(), untrusted).Document;
    } catch (const EQozPassError &) {
        fBlockReason = brWrongPassword;
        return false;
    } catch (const EQozFileError &) {
        fBlockReason = brNotArchive;
        throw EQozFileError(Text(2854, "The file is not a valid phrase file."));
    }
    try {
        ReadDocument(document);
    } catch (const EQozXMLError &) {
        if (fBlockReason == brNone)
            fBlockReason = brXMLError;
        return false;
    }
    return fBlockReason == brNone;
}

// ---------------------------------------------------------------- storage

bool TQozFile::LoadFile(bool)
{
    UnLoadCurrentFile();
    fLastEditDeviceName.clear();
    if (fFileType == 0)
        return LoadLocalFile();
    return true;
}

bool TQozFile::LoadLocalFile()
{
    SetLoading(true);
    struct Done {
        TQozFile *f;
        ~Done() { f->SetLoading(false); }
    } done{this};
    QFile file(fLocation);
    if (!file.exists())
        return true; // a new file, written on the first save
    if (!file.open(QIODevice::ReadOnly))
        throw EQozFileError(QStringLiteral("Cannot open ") + fLocation);
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        SetDescription(QFileInfo(fLocation).completeBaseName());
        if (Count() == 0)
            fBlockReason = brEmptyNew;
        return true;
    }
    const bool ok = LoadFromArchiveBytes(bytes, false);
    if (ok && access(QFile::encodeName(fLocation).constData(), W_OK) != 0)
        fReadOnly = true;
    return ok;
}

bool TQozFile::SaveFile()
{
    if (fFileType == 0)
        return SaveLocalFile();
    return true;
}

bool TQozFile::SaveLocalFile()
{
    if (fLocation.isEmpty())
        return false;
    const bool exists = QFileInfo::exists(fLocation);
    if (exists && !fModified)
        return true;
    if (fReadOnly || fBlockReason != brNone)
        return false;
    QByteArray bytes;
    try {
        bytes = SaveToArchiveBytes();
    } catch (const Error &) {
        return false;
    }
    // Temporary file in the same folder, flushed and renamed over the old one.
    QSaveFile out(fLocation);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size() || !out.commit())
        return false;
    fModified = false;
    return true;
}

void RegisterPhraseFileKind()
{
    RegisterNodeKind(dtFile, [](TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                                const QString &nDesc, const QString &nOwner) {
        return std::unique_ptr<TCustomQozData>(new TQozFile(pMain, pFile, pData, nDesc, nOwner));
    });
}

} // namespace bvx
