// The content document of a phrase file, its archive comment and the file
// entry of the main file's list.

#include "phrasefiles/phrase_file.h"

#include "foundation/value_codec.h"
#include "foundation/errors.h"
#include "foundation/system_files.h"
#include "foundation/system_users.h"
#include "foundation/xml_event_reader.h"
#include "phrasedata/data_text.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"

#include <QCryptographicHash>

namespace bvx {

namespace {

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

QString OpenTag(const char *tag) { return WriteXMLElement(QLatin1String(tag), {}, true, false, false); }
QString CloseTag(const char *tag) { return WriteXMLElement(QLatin1String(tag), {}, false, true, false); }

QByteArray Utf16Document(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

qint64 ProgramVersion()
{
    return datatext::VersionTextToNumber(Services().settings.ProgramVersion);
}

// Paths, addresses and user names: Base64 of UTF-8 in type 3, else entities only.
QString PathDecode(const QString &s, int enc)
{
    return DecodeStoredValue(s, enc == 3 ? 3 : 0);
}

QString MainUserName(const TMainFile *main)
{
    return main ? main->GetUserName() : GetCurrentUserName();
}

} // namespace

QString TQozFile::RememberedPasswordName(const char *tag)
{
    const QString guid = GetFileGUID();
    return guid.isEmpty() ? QString() : guid + QLatin1Char('/') + QLatin1String(tag);
}

QString TQozFile::RememberedPasswordElement(const char *tag, const QString &stored)
{
    // The secret store keeps a remembered password; the file list only when
    // no store takes it.
    const auto &store = FileServices().StoreSecret;
    const QString name = RememberedPasswordName(tag);
    if (store && !name.isEmpty()) {
        if (stored.isEmpty()) {
            const auto &lookup = FileServices().LookupSecret;
            if (!lookup || !lookup(name).isEmpty())
                store(name, QString());
            return {};
        }
        if (store(name, PlainPassword(stored)))
            return {};
    }
    return stored.isEmpty() ? QString() : Element(tag, stored, true);
}

void TQozFile::LoadRememberedPasswords()
{
    // An older list holds them itself: they move to the store at its next save.
    const auto &lookup = FileServices().LookupSecret;
    if (!lookup)
        return;
    if (fSavedLoadPwd.isEmpty())
        if (const QString name = RememberedPasswordName("pwd"); !name.isEmpty())
            fSavedLoadPwd = StoredPasswordForm(lookup(name));
    if (fSavedPwd.isEmpty())
        if (const QString name = RememberedPasswordName("viewpwd"); !name.isEmpty())
            fSavedPwd = StoredPasswordForm(lookup(name));
}

int TQozFile::GetMaxHeaderLength()
{
    const QString prefix = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<phrases>\r\n<min_ver>16.0.103</min_ver>\r\n"
        "<description></description>\r\n");
    return int(prefix.size()) + 2536;
}

QString TQozFile::GenHeaderXML(bool mobileCache) const
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    x += OpenTag("phrases");
    x += Element("min_ver", mobileCache ? QStringLiteral("0") : QString::fromLatin1(QzpMinReaderVersion));
    x += OpenTag("qoz_ver");
    x += Element("win", QString::number(ProgramVersion()));
    x += fExtraVersionXML;
    x += CloseTag("qoz_ver");
    return x;
}

QString TQozFile::GenFileNode()
{
    QString x;
    if (!fCanCache)
        x += Element("docache", XMLBoolText(false));
    if (!FileServices().ExportRunning && !Flags().DataExporting) {
        x += Element("devicename", GetComputerNameStr().left(16), true);
        x += Element("modified", XMLDateText(QDateTime::currentDateTimeUtc()));
    }
    if (!fDoUDP)
        x += Element("autofind", XMLBoolText(false));
    x += Element("nextid", QString::number(fNextID));
    x += Element("nextvid", QString::number(fNextVID));
    x += Element("lastedit", XMLDateText(fLastSessionDate));
    x += Element("guid", GetFileGUID(), true);
    x += Element("username", MainUserName(Main()), true);
    x += Element("pwddate", XMLDateText(fPwdDate.isValid() ? fPwdDate : QDateTime::currentDateTimeUtc()));
    x += TCustomQozFolder::GenXMLNode(true);
    return x;
}

QByteArray TQozFile::GenerateDocument()
{
    QString x = GenHeaderXML();
    x += GenFileNode();
    x += ChildrenToXML();
    x += SaveGlobalVars();
    x += GenFooterXML();
    return Utf16Document(x);
}

QByteArray TQozFile::GenerateMobileDocument(bool cacheForm)
{
    TMobileModeScope mode(true);
    QString x = GenHeaderXML(cacheForm);
    if (!cacheForm) {
        x += Element("username", MainUserName(Main()), true);
        x += Element("devicename", GetComputerNameStr(), true);
        x += Element("deviceos", QStringLiteral("Windows"), true);
        x += Element("lastedit", XMLDateText(fLastSessionDate));
        x += Element("guid", GetFileGUID(), true);
    }
    x += FolderXML();
    x += ChildrenToXML();
    if (!cacheForm) {
        const QByteArray digest = QCryptographicHash::hash(GetCurrentUserName().toLower().toUtf8(),
                                                           QCryptographicHash::Md5)
                                      .toHex()
                                      .toUpper();
        x += Element("extradata", QString::fromLatin1(digest.right(8)), true);
    }
    x += GenFooterXML();
    return Utf16Document(x);
}

QStringList TQozFile::ArchiveComment() const
{
    const qint64 v = ProgramVersion();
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
    TQzpArchive zip;
    fArchive = &zip;
    struct Done {
        TQozFile *f;
        ~Done() { f->fArchive = nullptr; }
    } done{this};
    const QByteArray document = GenerateDocument();
    fLastFileSize = document.size();
    zip.AddEntry(QString::fromLatin1(QzpEntryName), document);
    return zip.Save(ArchiveComment());
}

bool TQozFile::WriteToStream(QByteArray &out)
{
    try {
        out = IsMobileFile() ? GenerateMobileDocument(true) : SaveToArchiveBytes();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The file's entry in the main file's list.
QString TQozFile::GenXMLNode(bool)
{
    QString x = OpenTag("file");
    x += Element("description", Description(), true);
    if (!fLocalLocation.isEmpty())
        x += Element("location", fLocalLocation, true);
    if (!fServerLocation.isEmpty())
        x += Element("server", fServerLocation, true);
    if (!fDoUDP)
        x += Element("autofind", XMLBoolText(false));
    if (!fURLLocation.isEmpty())
        x += Element("url", fURLLocation, true);
    if (!fSQLLocation.isEmpty())
        x += Element("sql", fSQLLocation, true);
    if (fFileType != ftLocal)
        x += Element("type", QString::number(fFileType));
    if (!fSyncPath.isEmpty())
        x += Element("syncpath", fSyncPath, true);
    if (!fPathBeforeSync.isEmpty())
        x += Element("beforesyncpath", fPathBeforeSync, true);
    if (fNeedSyncRefresh)
        x += Element("syncrefresh", XMLBoolText(true));
    if (!LastConnectedServer.isEmpty())
        x += Element("lastconnected", LastConnectedServer, true);
    x += Element("guid", GetFileGUID(), true);
    x += RememberedPasswordElement("pwd", fSavedLoadPwd);
    x += RememberedPasswordElement("viewpwd", fSavedPwd);
    if (fOpenedUnlocked)
        x += Element("unlocked", XMLBoolText(true));
    x += Element("cacheloaded", XMLBoolText(fTempCacheLoaded ? false : fCacheLoaded));
    x += Element("level", QString::number(fCurLevel));
    x += CloseTag("file");
    return x;
}

// ---------------------------------------------------------------- reading

void TQozFile::OnTag(XMLTag &tag)
{
    // Inside an imported levels section nothing new is made: the file reads
    // every element itself.
    if (fLevelImport)
        return;
    if (tag.Name == QLatin1String("qoz_ver")) {
        fInVersionInfo = true;
        if (!Flags().DataImporting)
            fExtraVersionXML.clear();
        return;
    }
    if (fInVersionInfo)
        return;
    if (tag.Name == QLatin1String("variables"))
        return;
    TCustomQozFolder::OnTag(tag);
}

void TQozFile::OnDataTag(const QString &tagName, const QString &tagText)
{
    if (fLevelImport) {
        OnLevelDataTag(tagName, tagText);
        return;
    }
    if (tagName == QLatin1String("qoz_ver")) {
        fInVersionInfo = false;
        return;
    }
    if (fInVersionInfo) {
        if (tagName != QLatin1String("win") && !Flags().DataImporting)
            fExtraVersionXML += WriteXMLElement(tagName, tagText, true, true, false);
        return;
    }
    const int enc = EncryptedValueMode ? 5 : DocumentEncodingType(fFileVersion);
    const bool isMain = false; // the main file has its own reader
    auto is = [&](const char *n) { return tagName == QLatin1String(n); };
    auto intOr = [&](int fallback) {
        int n = 0;
        return ParseXMLInt(tagText, n) ? n : fallback;
    };
    if (is("docache")) {
        fCanCache = ParseXMLBool(tagText, true);
    } else if (is("autofind")) {
        fDoUDP = ParseXMLBool(tagText, true);
    } else if (is("devicename")) {
        fLastEditDeviceName = DecodeStoredValue(tagText, enc);
    } else if (is("devicetype")) {
        fLastEditDeviceType = DecodeStoredValue(tagText, enc);
    } else if (is("extradata")) {
        fLastEditUser = DecodeStoredValue(tagText, enc);
    } else if (is("nextid")) {
        fNextID = intOr(2);
    } else if (is("nextvid")) {
        fNextVID = intOr(2);
    } else if (is("lastedit")) {
        QDateTime dt;
        fLastEditDate = ParseXMLDate(tagText, dt) ? dt : fLastFileDate;
    } else if (is("pwddate")) {
        QDateTime dt;
        fPwdDate = ParseXMLDate(tagText, dt) ? dt : QDateTime::currentDateTimeUtc();
    } else if (is("guid")) {
        // An entry of the main file's list (read outside a load) keeps the
        // identity by the path rule.
        const QString g = fLoading ? DecodeStoredValue(tagText, enc) : PathDecode(tagText, enc);
        if (Flags().DataImporting)
            fImportGUID = g;
        else
            fFileGUID = g.left(8);
    } else if (is("username")) {
        fLastEditUser = PathDecode(tagText, enc);
    } else if (is("level")) {
        fCurLevel = intOr(1);
        DescLevel = fCurLevel;
    } else if (is("pwd")) {
        fSavedLoadPwd = tagText;
    } else if (is("viewpwd")) {
        fSavedPwd = tagText;
    } else if (is("pwdonopen")) {
        fPwdOnOpen = ParseXMLBool(tagText, false);
    } else if (is("pwdonexpand")) {
        fPwdOnView = ParseXMLBool(tagText, false);
    } else if (is("pwdonstart")) {
        fPwdOnLoad = ParseXMLBool(tagText, false);
    } else if (is("unlocked") && !isMain) {
        fOpenedUnlocked = ParseXMLBool(tagText, false);
    } else if (is("cacheloaded")) {
        fCacheLoaded = ParseXMLBool(tagText, false);
    } else if (is("location") && !isMain) {
        fLocalLocation = PathDecode(tagText, enc);
    } else if (is("server") && !isMain) {
        fServerLocation = PathDecode(tagText, enc);
    } else if (is("url") && !isMain) {
        fURLLocation = PathDecode(tagText, enc);
    } else if (is("sql") && !isMain) {
        fSQLLocation = PathDecode(tagText, enc);
        const qsizetype bar = fSQLLocation.indexOf(u'|');
        if (bar >= 0)
            fSQLLocation = fSQLLocation.left(bar + 1) + ExpandEnvVars(fSQLLocation.mid(bar + 1));
    } else if (is("lastconnected") && !isMain) {
        LastConnectedServer = PathDecode(tagText, enc);
    } else if ((is("type") || is("network")) && !isMain) {
        int n = intOr(0);
        if (n < 0 || n > 5)
            n = 0;
        SetQozFileType(n);
    } else if (is("syncpath") || is("beforesyncpath") || is("syncrefresh")) {
        // Where the file is shared: the entry of a file in the main file's list.
        if (!isMain) {
            if (is("syncpath"))
                fSyncPath = PathDecode(tagText, enc);
            else if (is("beforesyncpath"))
                fPathBeforeSync = PathDecode(tagText, enc);
            else
                fNeedSyncRefresh = ParseXMLBool(tagText, false);
        }
    } else if (is("file") && Main() && !fLoading) {
        // End of this file's entry in the main file's list.
        if (fCacheLoaded) {
            LoadCacheFile();
            if (fFileType == ftLocal || fFileType == ftURL)
                StartFileCheck();
        } else {
            LoadFile(false);
        }
        TCustomQozFolder::OnDataTag(tagName, tagText);
    } else {
        TCustomQozFolder::OnDataTag(tagName, tagText);
    }
}

void TQozFile::ReadDocument(const QByteArray &document)
{
    fInVersionInfo = false;
    const bool stop = StopXMLParsing;
    StopXMLParsing = false;
    struct Restore {
        bool stop;
        ~Restore() { StopXMLParsing = stop; }
    } restore{stop};
    ParseFolderXMLStream(document, this);
}

void TQozFile::ParseBareDocument(const QByteArray &bytes)
{
    // A bare document: UTF-16 with a byte-order mark, or 8-bit/UTF-8 text.
    // Anything without the root element is refused, so that a foreign file
    // never loads as an empty one (its next save would replace it).
    const bool utf16 = bytes.startsWith("\xFF\xFE");
    const QString text =
        utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                   (bytes.size() - 2) / 2)
        : bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                             : QString::fromUtf8(bytes);
    if (!text.contains(QLatin1String("<phrases")))
        throw EQozXMLError(QStringLiteral("Not a phrase document"));
    if (utf16) {
        ReadDocument(bytes);
        return;
    }
    fInVersionInfo = false;
    ParseFolderXML(text, this);
}

bool TQozFile::LoadFromArchiveBytes(const QByteArray &bytes, bool untrusted)
{
    TQzpArchive zip;
    try {
        zip.Open(bytes, untrusted);
    } catch (const EQozFileError &) {
        throw EQozFileError(TranslateStr(2854).isEmpty()
                                ? QStringLiteral("The file is not a valid phrase file.")
                                : TranslateStr(2854));
    }
    fArchive = &zip;
    struct Done {
        TQozFile *f;
        ~Done() { f->fArchive = nullptr; }
    } done{this};
    CheckLoadPassword(zip);
    const QStringList comment = zip.Comment();
    if (!comment.isEmpty()) {
        const qint64 needed = datatext::VersionTextToNumber(comment.first());
        if (ProgramVersion() < needed) {
            SetBlockReason(brNewerVersion);
            fFileVersion = needed;
            return false;
        }
    }
    QByteArray document;
    try {
        document = zip.ExtractEntry(QString::fromLatin1(QzpEntryName));
    } catch (const EQozFileError &e) {
        // Refused by the size limits: the caller says so, naming the file.
        if (QString::fromUtf8(e.what()).startsWith(QLatin1String("Archive entry too large")))
            throw;
        throw EQozFileError(TranslateStr(2854).isEmpty()
                                ? QStringLiteral("The file is not a valid phrase file.")
                                : TranslateStr(2854));
    }
    TMobileModeScope mode(false);
    ReadDocument(document);
    return fBlockReason == brNone;
}

} // namespace bvx
