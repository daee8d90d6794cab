// Node XML: element writer, value forms, the event reader and every node's
// writer and reader.

#include "phrasedata/node_xml.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/xml_event_reader.h"
#include "phrasedata/data_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QVarLengthArray>
#include <QtEndian>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <deque>
#include <vector>

namespace bvx {

using namespace datatext;

// ---------------------------------------------------------------- decoding

int DocumentEncodingType(qint64 v)
{
    // The mode flag wins over the version: while EncryptedValueMode is set, the result is 5 for
    // every number, including the 0 passed for a node without a file.
    if (EncryptedValueMode)
        return 5;
    if (v <= 4000020)
        return 0;
    // The narrow ranges have to be tested before the open ones. 6000100 lies between the exclusive
    // bounds and gives 4, as does 7000003, while 7000006 falls through to the next test and gives
    // 3. With the next test first, 7000003 would give 3 as well.
    if ((v > 6000055 && v < 6000147) || (v >= 7000000 && v < 7000006))
        return 4;
    if (v > 6000146)
        return 3;
    // Only 4000021 to 6000055 gets this far: 5001000 and above gives 2, anything lower gives 1.
    if (v >= 5001000)
        return 2;
    return 1;
}

QString TriggerDecode(const QString &s, int encType)
{
    // Form 4 counts as escaped text here, while FileNameDecode and ContentDecode read it as
    // Base64, so the choice of forms cannot be shared between these functions.
    if (encType == 3 || encType == 5)
        return DecodeStoredValue(s, encType);
    return XMLUnescape(s);
}

QString FileNameDecode(const QString &s, int encType)
{
    // Forms 3, 4 and 5 all carry file names as Base64 of UTF-8, even form 5, whose other values go
    // through DecodeStoredValue.
    if (encType >= 3 && encType <= 5)
        return Base64DecodeUtf8(s);
    return XMLUnescape(s);
}

namespace {

QByteArray Inflate(const QByteArray &in)
{
    // The braces zero the structure. zlib reads the allocator and input fields during inflateInit,
    // and null allocators select its own.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    // zlib declares next_in without const but only reads from it, so the cast does not lead to a
    // write into the shared data of the array.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    QByteArray out;
    char buf[65536];
    int rc = Z_OK;
    // All input is handed over at once, so each pass only fetches more output: 150000 bytes take
    // passes of 65536, 65536 and 18928. If the input stops early, a later call can make no
    // progress, returns an error code and leaves by the break.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        // avail_out is the space left over, so the difference is what this pass produced. The last
        // pass, which returns Z_STREAM_END, must still be appended before the loop ends.
        out.append(buf, qsizetype(sizeof buf - zs.avail_out));
    }
    inflateEnd(&zs);
    // Only a stream that reached its end counts. Output gathered from a cut or damaged stream is
    // thrown away, so callers get either the whole content or nothing.
    return rc == Z_STREAM_END ? out : QByteArray();
}

QString Utf16LE(const QByteArray &b)
{
    // The length is counted in 16-bit units, so 7 bytes give 3 units and the odd last byte is
    // dropped.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()), b.size() / 2);
}

QString InflateText(const QByteArray &bytes)
{
    // A failed Inflate returns no bytes, so a damaged compressed value reads as empty text and
    // raises no error.
    return Utf16LE(Inflate(bytes));
}

} // namespace

QString ContentDecode(const QString &s, int encType, bool compressed, bool html)
{
    // HTML in a document of form 1 is read like form 0, compressed or not. Text and RTF of the
    // same document keep form 1, which is why the caller has to say what it is decoding.
    if (encType == 1 && html)
        encType = 0;
    switch (encType) {
    case 0:
        // A compressed value has three layers: Base64 gives a string, StringToAnsi turns that into
        // the bytes of the zlib stream, and the inflated bytes are read as UTF-16 text.
        return compressed ? InflateText(StringToAnsi(Base64DecodeUtf8(s))) : XMLUnescape(s);
    // The scrambled form unscrambles to one character per byte.
    case 1:
        // toLatin1 maps characters 0 to 255 to the same byte values, which the zlib stream needs.
        // UTF-8 would turn each value from 128 up into two bytes and break the stream.
        return compressed ? InflateText(DecodeStoredValue(s, 1).toLatin1()) : DecodeStoredValue(s, 1);
    case 2:
        // Form 2 has its own decoding only for uncompressed values; a compressed stream is
        // unscrambled as form 1 here too.
        return compressed ? InflateText(DecodeStoredValue(s, 1).toLatin1()) : DecodeStoredValue(s, 2);
    // From form 3 on the compressed flag has no effect.
    case 3:
    case 4: return Base64DecodeUtf8(s);
    case 5: return DecodeStoredValue(s, 5);
    default: return XMLUnescape(s);
    }
}

QByteArray ContentDecodeBytes(const QString &s, int encType, bool compressed, qint64 fileVersion)
{
    // Two version ranges hold the bytes as text that was turned into UTF-8 before the Base64 step,
    // so they need the extra conversion back. 12000146 and 13000005 take that way; 12000147 and
    // 13000012 hold Base64 of the bytes themselves.
    if (encType == 3 || encType == 4) {
        if (fileVersion < 12000147 || (fileVersion >= 13000000 && fileVersion <= 13000011))
            return StringToAnsi(Base64DecodeUtf8(s));
        return Base64DecodeAnsi(s);
    }
    // The other forms decode to text first and are then narrowed to bytes. Passing false for html
    // keeps form 1 values on their scrambled path.
    return StringToAnsi(ContentDecode(s, encType, compressed, false));
}

QString XMLDateText(const QDateTime &dt)
{
    // Fixed notation keeps an exponent out of the text. Ten decimals of a day are steps of about 9
    // microseconds, so milliseconds survive the round trip. A serial of 1.5 is written as
    // "1,5000000000".
    QString t = QString::number(DateTimeToSerial(dt), 'f', 10);
    t.replace(u'.', u',');
    return t;
}

bool ParseXMLDate(const QString &s, QDateTime &dt)
{
    // Every item carries two dates, so the number is read without the
    // locale machinery and without copies: its characters go to a small
    // buffer, the decimal comma as a point. Only finite days whose
    // milliseconds fit in 64 bits make a date.
    const QStringView t = QStringView(s).trimmed();
    QVarLengthArray<char, 64> buf(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // A character beyond ASCII cannot belong to the number, and the cast to char below could
        // turn it into one that does, so the text is refused first.
        if (c > 0x7F)
            return false;
        buf[i] = c == u',' ? '.' : char(c);
    }
    const char *from = buf.data();
    const char *const end = from + buf.size();
    // A plus sign is taken, not the plus of a minus.
    if (from != end && *from == '+' && ++from != end && *from == '-')
        return false;
    double v = 0;
    const auto [stop, error] = std::from_chars(from, end, v);
    // Requiring stop to equal end refuses trailing characters, as in "12,5x". from_chars also
    // reads "inf" and "nan", hence the finite test. 45000,25 passes: at 86400000 milliseconds a
    // day it is about 3.9e12, far below the limit.
    if (error != std::errc() || stop != end || !std::isfinite(v) ||
        std::fabs(v) * 86400000.0 >= 9.2e18)
        return false;
    // dt is written only at this point, so a refused text leaves the caller's value as it was.
    dt = SerialToDateTime(v);
    return true;
}

bool ParseXMLBool(const QString &s, bool fallback)
{
    // Whole numbers are taken besides the two words: "0" is false, "1" and "-1" are true. Anything
    // else, such as empty text, gives the fallback, which each caller picks for its own field.
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n != 0 : fallback;
}

bool ParseXMLInt(const QString &s, int &value)
{
    // toInt fails on empty text, on stray characters and on numbers beyond the int range. value is
    // then left alone, so a default set by the caller stays.
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    if (ok)
        value = n;
    return ok;
}

// ---------------------------------------------------------------- reader

namespace {

using XMLTag = TCustomQozFolder::XMLTag;

TXMLDataEvent NodeDataEvent(TCustomQozData *target)
{
    if (!target)
        return {};
    // The closure keeps the bare pointer and does not own the node, so the node has to stay alive
    // until its element has been read.
    return [target](const QString &name, const QString &text) { target->OnDataTag(name, text); };
}

// Reading contexts of one parse: elements opening inside a context go to its
// TagTarget, which may give the new element a context of its own; closing
// elements go to the DataTarget of their context. The closures hold two
// pointers only, so they are copied without allocating.
struct NodeXMLContexts {
    // The closures keep the address of their entry, so it must not move. push_back on a deque
    // leaves existing elements in place, while a vector would relocate them as it grows. Entries
    // stay until the whole object goes away.
    std::deque<XMLTag> list;

    TXMLTagEvent TagEvent(const XMLTag &context)
    {
        // Skipped elements and leaf nodes such as phrases have no TagTarget. Returning an empty
        // event here also keeps the closure below from calling through a null pointer.
        if (!context.TagTarget)
            return {};
        list.push_back(context);
        return [self = this, ctx = &list.back()](PXMLTag tag) {
            // The new element starts with the targets of the context around it, so a target that
            // changes nothing lets the element report to the same node.
            XMLTag t{tag->Name, ctx->TagTarget, ctx->DataTarget, ctx->FileTarget};
            ctx->TagTarget->OnTag(t);
            // Only a changed target makes a new context. A plain field such as description leaves
            // all three alone and adds no entry to the list, while a folder element comes back
            // with the child as its target and gets events of its own.
            if (t.TagTarget != ctx->TagTarget || t.DataTarget != ctx->DataTarget ||
                t.FileTarget != ctx->FileTarget) {
                tag->TagEvent = self->TagEvent(t);
                tag->DataEvent = NodeDataEvent(t.DataTarget);
            }
        };
    }
};

void ReadNodeXML(QIODevice &stream, TCustomQozFolder *folder)
{
    // The levels block of an import finds its items by their old ids. Those
    // of an earlier read may point at items deleted since, so each read of
    // items into a file starts and ends without any.
    TCustomQozFile *file = nullptr;
    // The folder may itself be the file, in which case it has to be used directly and not asked
    // for its parent. Outside an import file stays null and the guard below does nothing.
    if (Flags().DataImporting && folder)
        file = folder->IsFileNode() ? static_cast<TCustomQozFile *>(folder) : folder->ParentFile();
    // The cleanup sits in a destructor so that it also runs when the parse throws, for example on
    // malformed XML or on an error while an item is stored.
    struct TForget {
        TCustomQozFile *file;
        explicit TForget(TCustomQozFile *f) : file(f)
        {
            if (file) {
                file->ClearImportIDs();
                file->StartImport(true);
            }
        }
        ~TForget()
        {
            if (file) {
                file->StopImport();
                file->ClearImportIDs();
            }
        }
    } forget(file);
    // Declared outside the parse call because the events handed to the parser point into this
    // object until the call returns.
    NodeXMLContexts contexts;
    // The folder serves as target for both opening and closing elements at the top level, so items
    // found there become its children.
    ParseFolderXML(stream, NodeDataEvent(folder),
                   contexts.TagEvent(XMLTag{QString(), folder, folder, nullptr}));
}

} // namespace

void ParseFolderXML(const QString &text, TCustomQozFolder *folder)
{
    QByteArray bytes;
    // On a little-endian machine the string's memory already has the layout the reader is given,
    // so the array only refers to it without a copy. That holds because text outlives the buffer,
    // which is opened for reading only.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(text.utf16()),
                                        text.size() * 2);
    } else {
        // Other machines need a swapped copy: the letter A must arrive as the bytes 41 00. The
        // size is two bytes for each UTF-16 unit.
        bytes.resize(text.size() * 2);
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadNodeXML(buffer, folder);
}

void ParseFolderXMLStream(const QByteArray &stream, TCustomQozFolder *folder)
{
    // QBuffer wants a pointer to an array that is not const. Copying a QByteArray shares its data,
    // so this does not duplicate the content.
    QByteArray bytes = stream;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadNodeXML(buffer, folder);
}

// ---------------------------------------------------------------- common elements

namespace {

int NodeEncType(const TCustomQozData *node)
{
    const TCustomQozFile *f = node->ParentFile();
    // A node that is not in a file yet counts as version 0.
    return DocumentEncodingType(f ? f->FileVersion() : 0);
}

qint64 SystemMenuColor()
{
    const auto &hook = Services().settings.SystemMenuColor;
    // Without a hook the result is -1, which cannot equal an item's colour because that is
    // unsigned, so no colour is then taken for the menu colour.
    return hook ? hook() : -1;
}

} // namespace

QString TCustomQozData::CommonXML()
{
    QString x;
    // The two flags after the text ask for the opening and the closing tag. The last flag is set
    // for free text, which the reader decodes, and clear for numbers, dates and switches, which it
    // takes as they stand.
    x += WriteXMLElement(QStringLiteral("id"), QString::number(ID()), true, true, false);
    x += WriteXMLElement(QStringLiteral("idstr"), fUUID, true, true, false);
    // createdate has to come before modified: when the reader cannot parse modified, it falls back
    // on the creation date it has read by then.
    x += WriteXMLElement(QStringLiteral("createdate"), XMLDateText(fCreateDate), true, true, false);
    x += WriteXMLElement(QStringLiteral("modified"), XMLDateText(fModDate), true, true, false);
    x += WriteXMLElement(QStringLiteral("description"), Description(), true, true, true);
    if (!fRestorePath.isEmpty())
        x += WriteXMLElement(QStringLiteral("restorepath"), fRestorePath, true, true, true);
    // A colour equal to the menu colour counts as no colour of the item's own. OnDataTag applies
    // the same rule when reading, so both sides have to change together.
    if (fColor != NoColor && qint64(fColor) != SystemMenuColor())
        x += WriteXMLElement(QStringLiteral("icolor"), QString::number(fColor), true, true, false);
    return x;
}

QString TCustomQozData::GenXMLNode(bool)
{
    const QString x = CommonXML();
    KeepInterfaceResponsive();
    return x;
}

QString TCustomQozData::GenLinkXMLNode()
{
    // A link carries its identity, dates and path only. Triggers, colour, restore path, content
    // and children are not written for it.
    QString x;
    x += WriteXMLElement(QStringLiteral("description"), Description(), true, true, true);
    x += WriteXMLElement(QStringLiteral("id"), QString::number(ID()), true, true, false);
    x += WriteXMLElement(QStringLiteral("idstr"), fUUID, true, true, false);
    x += WriteXMLElement(QStringLiteral("createdate"), XMLDateText(fCreateDate), true, true, false);
    x += WriteXMLElement(QStringLiteral("modified"), XMLDateText(fModDate), true, true, false);
    x += WriteXMLElement(QStringLiteral("islink"), XMLBoolText(fIsLink), true, true, false);
    QString path = fLinkPath;
    // The conversion works on a copy, so an export does not alter the path of the node itself.
    // ExportKeepLinkPaths switches it off.
    if (Flags().DataExporting && !Flags().ExportKeepLinkPaths)
        path = GetExportPath(path);
    x += WriteXMLElement(QStringLiteral("linkpath"), path, true, true, true);
    KeepInterfaceResponsive();
    return x;
}

void TCustomQozData::SaveToStream(QByteArray &stream, bool)
{
    AppendUtf16(stream, GenXMLNode(true));
}

void TCustomQozData::OnDataTag(const QString &tagName, const QString &tagText)
{
    // Worked out anew for each element, because a version element read earlier changes the file's
    // version and with it the form of the values that follow.
    const int enc = NodeEncType(this);
    TCustomQozFile *file = ParentFile();
    const bool isFile = IsFileNode();
    // A file node ignores id and idstr, so reading data into a file never replaces the file's own
    // identity.
    if (tagName == QLatin1String("id") && !isFile) {
        int id = -1;
        if (!ParseXMLInt(tagText, id))
            id = -1;
        // In an import the node keeps the id it already has. The old one is only noted in the
        // file, where the levels section can look the item up.
        if (Flags().DataImporting) {
            if (file)
                file->AddImportID(id, this);
        } else if (id != fID) {
            // The old id is released before the new one is stored and registered, so the file does
            // not keep two entries for this node. Only ids above 0 are registered; the -1 of an
            // unreadable id is stored but never entered.
            if (file && fID > 0)
                file->UnregisterID(fID, this);
            fID = id;
            if (file && id > 0)
                file->RegisterID(id, this);
        }
    } else if (tagName == QLatin1String("idstr") && !isFile) {
        const QString uid = tagText.trimmed();
        if (Flags().DataImporting) {
            if (file)
                file->AddImportUID(uid, this);
        } else {
            SetUUID(uid);
        }
    } else if (tagName == QLatin1String("createdate")) {
        QDateTime dt;
        if (ParseXMLDate(tagText, dt))
            fCreateDate = dt;
    } else if (tagName == QLatin1String("modified")) {
        QDateTime dt;
        // An unreadable modification date becomes the creation date, whereas an unreadable
        // creation date leaves the present one.
        fModDate = ParseXMLDate(tagText, dt) ? dt : fCreateDate;
    } else if (tagName == QLatin1String("description")) {
        fDescription = DecodeStoredValue(tagText, enc);
    } else if (tagName == QLatin1String("restorepath")) {
        if (!Flags().DataImporting)
            fRestorePath = DecodeStoredValue(tagText, enc);
    } else if (tagName == QLatin1String("icolor")) {
        bool ok = false;
        const qint64 c = tagText.trimmed().toLongLong(&ok);
        // Unreadable text, zero, negative numbers and the menu colour all mean no colour. The
        // upper limit is tested before the cast, which would wrap 4294967296 to 0; 255 passes and
        // is kept.
        fColor = (!ok || c <= 0 || c > 0xFFFFFFFFLL || c == SystemMenuColor()) ? NoColor
                                                                                : quint32(c);
    } else if (tagName == QLatin1String("islink")) {
        // A separator never becomes a link, whatever the element says.
        fIsLink = ParseXMLBool(tagText, false) && fDataType != dtSeparator;
    } else if (tagName == QLatin1String("linkpath")) {
        fLinkPath = DecodeStoredValue(tagText, enc);
    }
    KeepInterfaceResponsive();
    // Cancelling raises the parser's stop flag and does not throw, so the nodes read so far stay.
    // The derived readers pass their closing elements up to this method as well, which keeps the
    // check running for them.
    if (Flags().UserCancelled)
        StopXMLParsing = true;
}

// ---------------------------------------------------------------- separators

QString TQozSeparator::GenXMLNode(bool)
{
    CheckSQLLoaded(false);
    const QString common = TCustomQozData::GenXMLNode(true);
    return WriteXMLElement(QStringLiteral("separator"), common, true, true, false);
}

void TQozSeparator::SaveToStream(QByteArray &stream, bool)
{
    AppendUtf16(stream, GenXMLNode(true));
}

void TQozSeparator::OnDataTag(const QString &tagName, const QString &tagText)
{
    // The element's own name arrives when it closes, after its fields. Only then is the separator
    // complete, so an import marks and stores it once, here.
    if (tagName == QLatin1String("separator")) {
        UpdateVisuals();
        if (Flags().DataImporting) {
            DoModified(true);
            SaveAllSQL(false);
        }
    }
    TCustomQozData::OnDataTag(tagName, tagText);
}

// ---------------------------------------------------------------- nodes with triggers

QString TQozData::TriggerXML()
{
    QString x;
    if (!fAllowedApps.isEmpty())
        x += WriteXMLElement(QStringLiteral("allowedapps"), fAllowedApps, true, true, true);
    if (!fDeclineApps.isEmpty())
        x += WriteXMLElement(QStringLiteral("declineapps"), fDeclineApps, true, true, true);
    // With timing off neither element is written, so the type travels only together with an
    // enabled timing.
    if (fTimingEnabled) {
        x += WriteXMLElement(QStringLiteral("timingen"), QStringLiteral("True"), true, true, false);
        x += WriteXMLElement(QStringLiteral("timingtype"), QString::number(fTimingType), true,
                             true, false);
    }
    // Triggers belong to the sink and not to the node. Without a sink none are written, and the
    // reader drops those it meets.
    if (TriggerSink *sink = Services().triggers)
        for (const TriggerEntry &e : sink->EventsForData(this, 1))
            x += WriteXMLElement(QStringLiteral("trigger"), sink->TriggerText(e.settings), true,
                                 true, true);
    // The item's own autotext options (the triggers carry copies): written
    // when they differ from the standard ones, in the elements the reader
    // has always taken.
    if (!fIsLink && !StandardSettings()) {
        // XML cannot hold a NUL, and tabs and line ends may be changed as white space, so these
        // four characters are written as marks. A tab followed by a full stop becomes "#9.";
        // OnDataTag turns the marks back.
        auto chars = [](QString t) {
            t.replace(QChar(0), QLatin1String("#0"));
            t.replace(u'\t', QLatin1String("#9"));
            t.replace(u'\n', QLatin1String("#10"));
            t.replace(u'\r', QLatin1String("#13"));
            return t;
        };
        x += WriteXMLElement(QStringLiteral("amodeleft"), QString::number(fLeftAutoCharsMode), true, true, false);
        x += WriteXMLElement(QStringLiteral("amoderight"), QString::number(fRightAutoCharsMode), true, true, false);
        x += WriteXMLElement(QStringLiteral("leftchars"), chars(fLeftChars), true, true, true);
        x += WriteXMLElement(QStringLiteral("rightchars"), chars(fRightChars), true, true, true);
        x += WriteXMLElement(QStringLiteral("autopaste"), XMLBoolText(fAutoPaste), true, true, false);
        x += WriteXMLElement(QStringLiteral("replace"), XMLBoolText(fDoReplace), true, true, false);
        x += WriteXMLElement(QStringLiteral("remchar"), XMLBoolText(fRemoveChar), true, true, false);
        x += WriteXMLElement(QStringLiteral("case"), XMLBoolText(fCaseSensitive), true, true, false);
    }
    return x;
}

QString TQozData::GenXMLNode(bool includePermissions)
{
    // Trigger elements come ahead of the common ones, so on reading they are loaded before the
    // node's id and description are known.
    return TriggerXML() + TCustomQozData::GenXMLNode(includePermissions);
}

QString TQozData::GenLevelXML()
{
    // The id is the one the item has in this file; an import uses it to find the matching new item
    // among the noted old ids.
    return WriteXMLElement(QStringLiteral("id"), QString::number(ID()), true, true, false) +
           WriteXMLElement(QStringLiteral("description"), Description(), true, true, true);
}

void TQozData::OnDataTag(const QString &tagName, const QString &tagText)
{
    const int enc = NodeEncType(this);
    int n = 0;
    if (tagName == QLatin1String("allowedapps")) {
        SetAllowedApps(TriggerDecode(tagText, enc));
    } else if (tagName == QLatin1String("declineapps")) {
        SetDeclinedApps(TriggerDecode(tagText, enc));
    } else if (tagName == QLatin1String("timingen")) {
        // The fallback is true: a timingen element whose text cannot be read still switches timing
        // on.
        fTimingEnabled = ParseXMLBool(tagText, true);
    } else if (tagName == QLatin1String("timingtype")) {
        // Unreadable text counts as type 0, but a readable number out of range, such as 5, leaves
        // the type as it was.
        if (!ParseXMLInt(tagText, n))
            n = 0;
        if (n >= 0 && n <= 2)
            fTimingType = n;
    } else if (tagName == QLatin1String("trigger")) {
        // Triggers are Base64 in every document form, so enc plays no part here.
        const QString text = Base64DecodeUtf8(tagText);
        if (TriggerSink *sink = Services().triggers)
            sink->LoadTriggersFromString(text, this, true);
        // Triggers read from their own file match what is stored there, so they count as changed
        // only in an import, where they are new to the target.
        fTriggersModified = Flags().DataImporting;
    } else if (tagName == QLatin1String("shortcut")) {
        // The range is tested before the cast to 16 bits, which would turn 65536 into 0.
        if (ParseXMLInt(tagText, n) && n >= 0 && n <= 65535)
            fHotkey = quint16(n);
    } else if (tagName == QLatin1String("autotext")) {
        fAutotext = TriggerDecode(tagText, enc);
    } else if (tagName == QLatin1String("regex")) {
        fRegEx = TriggerDecode(tagText, enc);
        // A regular expression goes with left mode 13. The amodeleft branch makes the same check,
        // so the outcome does not depend on which of the two elements comes first.
        if (!fRegEx.isEmpty())
            fLeftAutoCharsMode = 13;
    } else if (tagName == QLatin1String("autopaste")) {
        fAutoPaste = ParseXMLBool(tagText, true);
    } else if (tagName == QLatin1String("replace")) {
        fDoReplace = ParseXMLBool(tagText, true);
    } else if (tagName == QLatin1String("remchar")) {
        fRemoveChar = ParseXMLBool(tagText, false);
    } else if (tagName == QLatin1String("case")) {
        fCaseSensitive = ParseXMLBool(tagText, false);
    } else if (tagName == QLatin1String("amodeleft")) {
        if (!fRegEx.isEmpty())
            fLeftAutoCharsMode = 13;
        else if (ParseXMLInt(tagText, n) && n >= 0 && n <= 13)
            fLeftAutoCharsMode = n;
    } else if (tagName == QLatin1String("amoderight")) {
        if (ParseXMLInt(tagText, n) && n >= 0 && n <= 13)
            fRightAutoCharsMode = n;
    } else if (tagName == QLatin1String("leftchars") || tagName == QLatin1String("rightchars")) {
        // Decoding comes first, then the marks become characters again. No mark is part of
        // another, so the order of the four replacements does not matter.
        QString t = TriggerDecode(tagText, enc);
        t.replace(QLatin1String("#0"), QString(QChar(0)));
        t.replace(QLatin1String("#9"), QStringLiteral("\t"));
        t.replace(QLatin1String("#10"), QStringLiteral("\n"));
        t.replace(QLatin1String("#13"), QStringLiteral("\r"));
        (tagName == QLatin1String("leftchars") ? fLeftChars : fRightChars) = t;
    } else if (tagName == QLatin1String("appen")) {
        fAppsEnabled = ParseXMLBool(tagText, true);
    } else {
        TCustomQozData::OnDataTag(tagName, tagText);
    }
}

// Closing steps shared by every node with triggers.
void FinishTriggerNode(TQozData *node, const QString &tagName)
{
    // The cast gives null for phrases and variables, so the folder steps below apply to folders
    // alone.
    auto *folder = dynamic_cast<TCustomQozFolder *>(node);
    // Files and special files also end up here with their own element names; the name test keeps
    // the sorting call to ordinary and dynamic folders.
    if (folder && (tagName == QLatin1String("folder") || tagName == QLatin1String("dynfolder")))
        folder->SetSortingNoSortQuiet(-1, 0, false);
    // Runs when the element closes, because the level, the shortcuts and the triggers are derived
    // from fields that may come in any order before that.
    node->LoadedLevel = node->CurrentLevelID();
    node->UpdateAutotext();
    node->UpdateHotkey();
    node->UpdateTriggers();
    node->UpdateVisuals();
    if (Flags().DataImporting) {
        // The defaults go in before the save below, so that the stored item already has them.
        if (folder)
            folder->AddDefaultsFromOptions();
        node->DoModified(true);
        node->SaveAllSQL(false);
    }
}

// ---------------------------------------------------------------- folders

QString TCustomQozFolder::FolderElements(bool includePermissions, bool exportOrder)
{
    const bool phone = EncryptedValueMode;
    // A switch is written only when it is on. For the reader a missing element leaves the field as
    // the new node has it.
    auto flag = [](const char *tag, bool on) {
        return on ? WriteXMLElement(QLatin1String(tag), QStringLiteral("True"), true, true, false)
                  : QString();
    };
    QString x;
    // The group is left out only in encrypted mode with the ordinary layout; the export layout has
    // it in either mode.
    if (!phone || exportOrder) {
        x += flag("onlyimport", fImportOnly);
        x += flag("silent", fSilent);
        x += flag("ignoreduplicates", fOptimize);
        x += flag("domerge", fDoMerge);
        // Unlike the switches around it, this one is written in both states, so a False is stated
        // outright.
        x += WriteXMLElement(QStringLiteral("ce"), XMLBoolText(fCanExport), true, true, false);
        x += flag("ro", fForceReadOnly);
        x += flag("nodel", fForceNoDelete);
        x += flag("hidesubs", fHideSubitems);
        x += flag("hideinsert", fHideInsertMenu);
        x += flag("hidesearch", fHideSearch);
    }
    // The tag has two possible places and the conditions exclude each other: here in the export
    // layout, after embedparams in the other. -1 means that there is none.
    if (exportOrder && fTag != -1)
        x += WriteXMLElement(QStringLiteral("tag"), QString::number(fTag), true, true, false);
    // On is the usual state for this switch and for active, so only False is written.
    if (!fShowPopupItem)
        x += WriteXMLElement(QStringLiteral("showinpopup"), QStringLiteral("False"), true, true,
                             false);
    if (!fActive)
        x += WriteXMLElement(QStringLiteral("active"), QStringLiteral("False"), true, true, false);
    x += flag("template", fTemplate);
    if (!fInfo.isEmpty())
        x += WriteXMLElement(QStringLiteral("info"), fInfo, true, true, true);
    if (!fEmbedParams.isEmpty())
        x += WriteXMLElement(QStringLiteral("embedparams"), fEmbedParams, true, true, true);
    if (!exportOrder && fTag != -1)
        x += WriteXMLElement(QStringLiteral("tag"), QString::number(fTag), true, true, false);
    // Both flags are needed: CleanExport has no effect on an ordinary save, which keeps the
    // permissions.
    const bool clean = Flags().CleanExport && Flags().DataExporting;
    if (exportOrder) {
        if (fPermissions && !clean)
            x += fPermissions->GenXMLNode();
    } else if (includePermissions && !clean && fPermissions && (!fPermissions->Empty() || !phone)) {
        x += fPermissions->GenXMLNode();
    }
    return x;
}

QString TCustomQozFolder::GenXMLNode(bool includePermissions)
{
    return FolderElements(includePermissions, false) + TQozData::GenXMLNode(includePermissions);
}

QString TCustomQozFolder::FolderXML()
{
    return FolderElements(true, true) + TQozData::GenXMLNode(true);
}

QString TCustomQozFolder::ChildrenToXML()
{
    QString x;
    // Each child writes its own subtree, so this loop goes through the whole branch by recursion.
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        x += c->GenXMLNode(true);
    return x;
}

void TCustomQozFolder::ChildrenToStream(QByteArray &stream, bool checkPermissions)
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        c->SaveToStream(stream, checkPermissions);
        // A cancelled save leaves out the remaining children, but the calling folder still writes
        // its closing tag, so the elements stay balanced.
        if (Flags().UserCancelled)
            break;
    }
}

QString TCustomQozFolder::GenLevelXML()
{
    QString x;
    // The folder element is closed before the children are visited. The result is a flat list in
    // which children follow their folder, not a nested tree. A folder without level data writes
    // nothing for itself, yet its children are still asked.
    if (HasLevelData())
        x += WriteXMLElement(QStringLiteral("folder"), QString(), true, false, false) +
             TQozData::GenLevelXML() +
             WriteXMLElement(QStringLiteral("folder"), QString(), false, true, false);
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        x += c->GenLevelXML();
        if (Flags().UserCancelled)
            break;
    }
    return x;
}

QString TQozFolder::GenXMLNode(bool includePermissions)
{
    if (fIsLink)
        return WriteXMLElement(QStringLiteral("folder"), GenLinkXMLNode(), true, true, false);
    CheckSQLLoaded(false);
    // Only the opening tag and the folder's own fields are written here; the children go inside
    // before the closing tag. On reading, the folder therefore finishes after its children are in
    // place.
    QString x = WriteXMLElement(QStringLiteral("folder"),
                                TCustomQozFolder::GenXMLNode(includePermissions), true, false,
                                false);
    x += ChildrenToXML();
    x += WriteXMLElement(QStringLiteral("folder"), QString(), false, true, false);
    return x;
}

void TQozFolder::SaveToStream(QByteArray &stream, bool checkPermissions)
{
    // A folder that fails the check writes nothing at all, so its whole subtree is missing from
    // the stream.
    if (checkPermissions && !CheckCanChange(false, false))
        return;
    if (fIsLink) {
        AppendUtf16(stream,
                    WriteXMLElement(QStringLiteral("folder"), GenLinkXMLNode(), true, true, false));
        return;
    }
    CheckSQLLoaded(false);
    AppendUtf16(stream, WriteXMLElement(QStringLiteral("folder"),
                                        TCustomQozFolder::GenXMLNode(true), true, false, false));
    ChildrenToStream(stream, checkPermissions);
    AppendUtf16(stream, WriteXMLElement(QStringLiteral("folder"), QString(), false, true, false));
}

void TCustomQozFolder::OnTag(XMLTag &tag)
{
    const QString &name = tag.Name;
    // Null targets give the element empty events, so neither its fields nor the items inside it
    // reach this folder.
    auto skip = [&] {
        tag.TagTarget = nullptr;
        tag.DataTarget = nullptr;
    };
    auto place = [&](TQozDataType kind) -> TCustomQozData * {
        TCustomQozData *child = nullptr;
        // Inserting behind a chosen item needs that item to be still a child of this folder. An
        // import into a database inserts in any case, even while fAddAfter is null.
        const bool insert = (fAddMode == amInsert && fAddAfter && fAddAfter->ParentData() == this) ||
                            (Flags().DataImporting && IsSQL());
        if (insert) {
            child = InsertNew(fAddAfter, kind, QString(), QString(), false);
            // The anchor moves on to the new child, which keeps the order of the source: reading
            // A, B and C behind X gives X, A, B, C. Without this step each one would land directly
            // behind X.
            if (child)
                fAddAfter = child;
            // An item read into a database gets its row now: its own saves
            // and its children's rows need it.
            if (child && Flags().DataImporting && IsSQL())
                child->InsertRowSQL();
        } else {
            child = Add(kind, QString(), QString(), false);
        }
        return child;
    };
    TCustomQozFile *file = ParentFile();
    TQozMainFile *main = ParentMainFile();
    if (name == QLatin1String("file")) {
        // A nested file is taken only directly under the main file, and only when that is not a
        // database.
        if (!IsSQL() && main && main == this) {
            auto *f = dynamic_cast<TCustomQozFile *>(Add(dtFile, QString(), QString(), false));
            if (!f) {
                skip();
                return;
            }
            // The new file takes over the current version, so its values are decoded in the right
            // form until it states a version of its own.
            f->SetFileVersion(FileVersion());
            tag.TagTarget = f;
            tag.DataTarget = f;
        } else {
            skip();
        }
    } else if (name == QLatin1String("clipboard") || name == QLatin1String("lastused") ||
               name == QLatin1String("lastsentence")) {
        // Under any folder but the main file the targets are left as they are, so the element is
        // not skipped there.
        if (main && main == this) {
            TCustomQozFile *sf = main->SpecialFile(name);
            if (!sf) {
                skip();
                return;
            }
            sf->SetFileVersion(FileVersion());
            tag.TagTarget = sf;
            tag.DataTarget = sf;
        }
    } else if (name == QLatin1String("autolearn")) {
        skip();
    } else if (name == QLatin1String("folder") || name == QLatin1String("dynfolder")) {
        auto *child = dynamic_cast<TCustomQozFolder *>(
            place(name == QLatin1String("folder") ? dtFolder : dtDynamicFolder));
        // If no child could be made, the whole subtree is skipped; otherwise its items would be
        // added to this folder.
        if (!child) {
            skip();
            return;
        }
        tag.TagTarget = child;
        tag.DataTarget = child;
    } else if (name == QLatin1String("phrase") || name == QLatin1String("variable") ||
               name == QLatin1String("separator")) {
        if (name == QLatin1String("separator") && Flags().ImportSkipSeparators) {
            skip();
            return;
        }
        const TQozDataType kind = name == QLatin1String("phrase")     ? dtPhrase
                                  : name == QLatin1String("variable") ? dtVariable
                                                                      : dtSeparator;
        TCustomQozData *child = place(kind);
        if (!child) {
            skip();
            return;
        }
        // These kinds have no children: their fields go to the new node, and with a null TagTarget
        // no element inside them can add items.
        tag.TagTarget = nullptr;
        tag.DataTarget = child;
    } else if (name == QLatin1String("permissions")) {
        // This runs on the opening tag, before any user lists are read, so write users left from
        // earlier do not survive a section that names none. The rights are applied when the
        // section closes.
        if (fPermissions) {
            fPermissions->SetWriteUsers(QString());
            fPermissions->OldWriteUsers = QStringLiteral("*");
        }
    } else if (name == QLatin1String("var")) {
        if (file)
            file->OnFileTag(tag);
    } else if (name == QLatin1String("levels")) {
        // Outside a database the section must be skipped: it uses the same folder and phrase
        // elements as real items, which would otherwise be added a second time.
        if (IsSQL() && file) {
            // The file reads the section itself.
            file->StartLevelImport();
            tag.TagTarget = file;
            tag.DataTarget = file;
        } else {
            skip();
        }
    }
}

qint64 TCustomQozFolder::FileVersion() const
{
    const TCustomQozFile *f = ParentFile();
    return f ? f->FileVersion() : 0;
}

void TCustomQozFolder::OnDataTag(const QString &tagName, const QString &tagText)
{
    const int enc = NodeEncType(this);
    TCustomQozFile *file = ParentFile();
    auto flagIs = [&](const char *n) { return tagName == QLatin1String(n); };
    int n = 0;
    if (flagIs("onlyimport")) {
        fImportOnly = ParseXMLBool(tagText, false);
    } else if (flagIs("silent")) {
        fSilent = ParseXMLBool(tagText, false);
    } else if (flagIs("ignoreduplicates") || flagIs("optimize")) {
        // Both names are read into the same field; the writer uses only ignoreduplicates.
        fOptimize = ParseXMLBool(tagText, false);
    } else if (flagIs("domerge")) {
        fDoMerge = ParseXMLBool(tagText, false);
    } else if (flagIs("ce")) {
        fCanExport = ParseXMLBool(tagText, true);
    } else if (flagIs("ro")) {
        fForceReadOnly = ParseXMLBool(tagText, false);
        ApplyInheritedRights();
    } else if (flagIs("nodel")) {
        fForceNoDelete = ParseXMLBool(tagText, false);
    } else if (flagIs("hidesubs")) {
        fHideSubitems = ParseXMLBool(tagText, false);
    } else if (flagIs("hideinsert")) {
        fHideInsertMenu = ParseXMLBool(tagText, false);
    } else if (flagIs("hidesearch")) {
        fHideSearch = ParseXMLBool(tagText, false);
    } else if (flagIs("showinpopup")) {
        fShowPopupItem = ParseXMLBool(tagText, true);
    } else if (flagIs("active")) {
        fActive = ParseXMLBool(tagText, true);
    } else if (flagIs("template")) {
        fTemplate = ParseXMLBool(tagText, false);
    } else if (flagIs("info")) {
        fInfo = DecodeStoredValue(tagText, enc);
    } else if (flagIs("embedparams")) {
        fEmbedParams = DecodeStoredValue(tagText, enc);
    } else if (flagIs("tag")) {
        fTag = ParseXMLInt(tagText, n) ? n : -1;
    } else if (flagIs("owner") && fPermissions) {
        // Without a permissions object this name and the ones below match no branch here. They end
        // in the base reader, which has no use for them but still checks for cancelling.
        fPermissions->SetOwner(DecodeStoredValue(tagText, enc));
    } else if (flagIs("readusers") && fPermissions) {
        fPermissions->SetReadUsers(DecodeStoredValue(tagText, enc));
    } else if (flagIs("writeusers") && fPermissions) {
        fPermissions->SetWriteUsers(DecodeStoredValue(tagText, enc));
    } else if (flagIs("readfroups") && fPermissions) {
        fPermissions->SetReadDomains(DecodeStoredValue(tagText, enc));
    } else if (flagIs("writegroups") && fPermissions) {
        fPermissions->SetWriteDomains(DecodeStoredValue(tagText, enc));
    } else if (flagIs("readgr") && fPermissions) {
        fPermissions->SetReadGroups(DecodeStoredValue(tagText, enc));
    } else if (flagIs("writegr") && fPermissions) {
        fPermissions->SetWriteGroups(DecodeStoredValue(tagText, enc));
    } else if (flagIs("permissions")) {
        // Reached when the section closes, with all user lists read, so the rights are worked out
        // from the complete set.
        ApplyInheritedRights();
    } else if (flagIs("doshortcuts")) {
        SetHotkeysActive(ParseXMLBool(tagText, true));
    } else if (flagIs("doautotext")) {
        SetAutotextActive(ParseXMLBool(tagText, true));
    } else if (flagIs("pastepos")) {
        // Unreadable text applies mode 0, while a number out of range, such as 7, changes nothing.
        if (!ParseXMLInt(tagText, n))
            n = 0;
        if (n >= 0 && n <= 3)
            ApplySimpleMode(n);
    } else if (flagIs("inheritao")) {
        fInheritAO = ParseXMLBool(tagText, false);
    } else if (flagIs("inheritsubs")) {
        fInheritSubs = ParseXMLBool(tagText, false);
    } else if (flagIs("inheritapps")) {
        fInheritApps = ParseXMLBool(tagText, false);
    } else if (flagIs("inheritsubapps")) {
        fInheritSubApps = ParseXMLBool(tagText, false);
    } else if (flagIs("inheritaccess")) {
        fInheritPermissions = ParseXMLBool(tagText, false);
    } else if (flagIs("guid")) {
        if (Flags().DataImporting && file)
            file->SetImportGUID(DecodeStoredValue(tagText, enc));
    } else if (flagIs("version")) {
        // This takes effect at once for all later elements, since their form is worked out from
        // the file version. The version element therefore has to precede the values it describes.
        if (!Flags().ForeignArchiveImport && file)
            file->SetFileVersion(VersionTextToNumber(tagText));
    } else if (flagIs("min_ver")) {
        if (!Flags().ForeignArchiveImport && file) {
            const qint64 required = VersionTextToNumber(tagText);
            const qint64 own = VersionTextToNumber(Services().settings.ProgramVersion);
            // The program is older than the data requires, so reading stops. In an import the user
            // is told; a file being opened is blocked for writing instead, because it is only
            // partly read and saving would lose the rest.
            if (own < required) {
                if (Flags().DataImporting) {
                    if (TQozMainFile *main = ParentMainFile())
                        main->ShowNewerVersionMessage(VersionNumberToText(required));
                } else {
                    file->SetBlockWrite(true);
                }
                StopXMLParsing = true;
            }
            // min_ver sets the file version too, so of version and min_ver the later one decides
            // how the following values are decoded.
            file->SetFileVersion(required);
        }
    } else if (flagIs("name") || flagIs("text") || flagIs("rtf") || flagIs("macro") ||
               flagIs("phlist") || flagIs("varlist") || flagIs("comment") || flagIs("vid") ||
               flagIs("cdate") || flagIs("mdate") || flagIs("variables")) {
        if (file)
            file->OnFileDataTag(tagName, tagText);
    } else if (flagIs("var")) {
        if (file)
            file->OnDataTagVarImport();
    } else if (flagIs("folder") || flagIs("dynfolder") || flagIs("phrases") || flagIs("file") ||
               flagIs("clipboard") || flagIs("autolearn") || flagIs("lastused") ||
               flagIs("lastsentence")) {
        // A link has no triggers or toolbar of its own to set up; only its link state and its
        // display are refreshed.
        if (fIsLink) {
            UpdateLinkState();
            UpdateVisuals();
        } else {
            TQozMainFile *main = ParentMainFile();
            if (!IsSQL())
                showToolbar = LoadToolbarSettings();
            // Templates and toolbars are announced to the main file at the closing element, when
            // the folder's fields and children are there.
            if (fTemplate && main)
                main->AddTemplateFolder(this);
            if (showToolbar && main) {
                needUpdate = true;
                main->AddToolbar(this);
            }
            FinishTriggerNode(this, tagName);
        }
        TCustomQozData::OnDataTag(tagName, tagText);
    } else {
        TQozData::OnDataTag(tagName, tagText);
    }
}

// ---------------------------------------------------------------- counter variables

QString TQozVariable::GenXMLNode(bool includePermissions)
{
    CheckSQLLoaded(false);
    QString x = WriteXMLElement(QStringLiteral("variable"),
                                TQozData::GenXMLNode(includePermissions), true, false, false);
    // A value of 0 and an increment of 1 are not written, and the reader leaves absent fields
    // alone. A new variable must therefore start with exactly these two for a saved one to come
    // back the same.
    if (fValue != 0)
        x += WriteXMLElement(QStringLiteral("value"), QString::number(fValue), true, true, false);
    if (fIncrement != 1)
        x += WriteXMLElement(QStringLiteral("increment"), QString::number(fIncrement), true, true,
                             false);
    x += WriteXMLElement(QStringLiteral("variable"), QString(), false, true, false);
    return x;
}

void TQozVariable::SaveToStream(QByteArray &stream, bool)
{
    AppendUtf16(stream, GenXMLNode(true));
}

void TQozVariable::OnDataTag(const QString &tagName, const QString &tagText)
{
    int n = 0;
    if (tagName == QLatin1String("value")) {
        if (ParseXMLInt(tagText, n))
            fValue = n;
    } else if (tagName == QLatin1String("increment")) {
        if (ParseXMLInt(tagText, n))
            fIncrement = n;
    } else if (tagName == QLatin1String("variable")) {
        if (fIsLink) {
            UpdateLinkState();
            UpdateVisuals();
        } else {
            FinishTriggerNode(this, tagName);
        }
        TCustomQozData::OnDataTag(tagName, tagText);
    } else {
        TQozData::OnDataTag(tagName, tagText);
    }
}

} // namespace bvx

// ---------------------------------------------------------------- phrases

namespace bvx {

using namespace datatext;

namespace {

void LogNode(TCustomQozData *node, const QString &text)
{
    // A node outside a main file has nowhere to log to, and the message is dropped.
    if (TQozMainFile *main = node->ParentMainFile())
        main->OnLog(text, 8);
}

QString ErrorText(const std::exception &e)
{
    // The library's own errors carry their message as a QString; only foreign exceptions go
    // through the local 8-bit conversion, which cannot hold every character.
    if (auto *be = dynamic_cast<const Error *>(&e))
        return be->Message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QString TQozPhrase::GenSQDataXML()
{
    fOldSQFiles = fSQFiles;
    QString x;
    for (const QString &name : fSQFiles) {
        bool ok = false;
        const QByteArray data = ReadFileBytes(FileIn(name), &ok);
        if (!ok)
            break;
        if (data.isEmpty())
            continue;
        // The name must come before the data: the reader keeps it in fPendingSQName and writes the
        // file when the data element arrives.
        const QString inner =
            WriteXMLElement(QStringLiteral("sqfilename"), SafeBaseName(name), true, true, true) +
            WriteXMLElement(QStringLiteral("sqfiledata"), Base64EncodeAnsi(data), true, true, false,
                            true);
        x += WriteXMLElement(QStringLiteral("sqfile"), inner, true, false, false) +
             WriteXMLElement(QStringLiteral("sqfile"), QString(), false, true, false);
    }
    return x;
}

QString TQozPhrase::GenContentXML()
{
    const DataModelFlags &flags = Flags();
    const bool phone = EncryptedValueMode;
    TCustomQozFile *file = ParentFile();
    FileArchive *archive = file ? file->Archive() : nullptr;
    QString x;
    // The stored text goes out unchanged in an ordinary save, when link paths are to be kept, and
    // for RTFD. Only a real export takes the other branch, which rewrites references.
    if (!flags.DataExporting || flags.ExportKeepLinkPaths || IsRTFD()) {
        // Plain text equal to the description is left out, and the reader fills it in again when
        // the phrase closes. An empty text under the description "Hello" differs, so it is written
        // as an empty element and stays empty on reading.
        if (!IsRTFD() && !(Description() == fPlainText && !IsRichPhrase() && !phone))
            x += WriteXMLElement(QStringLiteral("text"), fPlainText, true, true, true);
        if (!fRichText.isEmpty())
            x += WriteXMLElementBytes(QStringLiteral("rtf"), fRichText, true, true, true, true);
    } else {
        // The rewriting works on copies, so exporting does not change the phrase itself.
        QString plain = fPlainText;
        QByteArray rich = fRichText;
        const QString fileGUID = file ? file->GetFileGUID() : QString();
        const QString exportGUID = file ? file->GetExportGUID() : QString();
        if (fileGUID != exportGUID) {
            // References to this file are changed to the export's GUID, in plain and rich text
            // together where the service can do it. Otherwise only the plain text is changed, and
            // never for an empty GUID, because an empty search string matches at every position.
            if (const RichTextServices *rt = Services().richText; rt && !rich.isEmpty())
                rt->RewriteReferences(plain, rich, fileGUID, NewRichFormat(), exportGUID);
            else if (!fileGUID.isEmpty())
                plain.replace(fileGUID, exportGUID);
        }
        x += WriteXMLElement(QStringLiteral("text"), plain, true, true, true);
        if (!rich.isEmpty())
            x += WriteXMLElementBytes(QStringLiteral("rtf"), rich, true, true, true, true);
    }
    if (!fRTFD.isEmpty())
        x += WriteXMLElementBytes(QStringLiteral("rtfd"), fRTFD, true, true, false, true);
    if (!phone) {
        if (!fHTMLText.isEmpty())
            x += WriteXMLElement(QStringLiteral("html"), fHTMLText, true, true, true);
        if (!fGraphicFileName.isEmpty()) {
            fOldGraphicFileName = fGraphicFileName;
            // The picture's bytes go into the archive and the XML holds only the entry name, by
            // which LoadArchiveContent finds them again. The Word file below works the same way.
            if (!fGraphicExt.isEmpty() && !fGraphic.isEmpty() && archive)
                archive->AddEntry(fGraphicFileName, fGraphic);
            x += WriteXMLElement(QStringLiteral("imgpath"), fGraphicFileName, true, true, true);
            x += WriteXMLElement(QStringLiteral("imgformat"), fGraphicExt, true, true, true);
            if (!fImageFileName.isEmpty())
                x += WriteXMLElement(QStringLiteral("imgfile"), fImageFileName, true, true, true);
        }
        if (!fOLEFileName.isEmpty()) {
            fOldOLEFileName = fOLEFileName;
            if (!fOLE.isEmpty() && archive)
                archive->AddEntry(fOLEFileName, fOLE);
            x += WriteXMLElement(QStringLiteral("olepath"), fOLEFileName, true, true, true);
        }
        if (!fHTMLImages.isEmpty()) {
            fOldHTMLImages = fHTMLImages;
            if (archive) {
                try {
                    // The prefix with its backslash is part of the entry name and must match the
                    // one in LoadArchiveContent.
                    for (const QString &name : fHTMLImages) {
                        bool ok = false;
                        const QByteArray data = ReadFileBytes(FileIn(name), &ok);
                        if (ok && !data.isEmpty())
                            archive->AddEntry(QStringLiteral("html_images\\") + name, data);
                    }
                } catch (const std::exception &) {
                    // The document is still written without the failing image.
                }
            }
            x += WriteXMLElement(QStringLiteral("htmlimages"),
                                 JoinDelimited(fHTMLImages, u',', false), true, true, true);
        }
    }
    if (!fSQFiles.isEmpty()) {
        // Encrypted mode puts the files themselves into the XML. Otherwise they become archive
        // entries, and the XML lists only their names.
        if (phone) {
            x += WriteXMLElement(QStringLiteral("sqdata"), GenSQDataXML(), true, true, false);
        } else {
            fOldSQFiles = fSQFiles;
            if (archive) {
                try {
                    for (const QString &name : fSQFiles) {
                        bool ok = false;
                        const QByteArray data = ReadFileBytes(FileIn(name), &ok);
                        if (ok && !data.isEmpty())
                            archive->AddEntry(QStringLiteral("sq\\") + SafeBaseName(name), data);
                    }
                } catch (const std::exception &) {
                }
            }
            x += WriteXMLElement(QStringLiteral("sqfiles"), JoinDelimited(fSQFiles, u',', false),
                                 true, true, true);
        }
    }
    if (!fTags.isEmpty())
        x += WriteXMLElement(QStringLiteral("tags"), JoinDelimited(fTags, u'#', true), true, true,
                             true);
    if (!fLanguage.isEmpty())
        x += WriteXMLElement(QStringLiteral("language"), fLanguage, true, true, true);
    if (!phone && fViewMode != 0)
        x += WriteXMLElement(QStringLiteral("viewmode"), QString::number(fViewMode), true, true,
                             false);
    if (fNewRichFormat)
        x += WriteXMLElement(QStringLiteral("rvf"), QStringLiteral("True"), true, true, false);
    return x;
}

QString TQozPhrase::GenXMLNode(bool includePermissions)
{
    if (fIsLink)
        return WriteXMLElement(QStringLiteral("phrase"), GenLinkXMLNode(), true, true, false);
    QString x = WriteXMLElement(QStringLiteral("phrase"), TQozData::GenXMLNode(includePermissions),
                                true, false, false);
    // Loading has to be tried before fContentLoadFailed is tested below and before the content is
    // written.
    CheckSQLLoaded(false);
    // Items leaving their file (copy, cut, drag, move) never go without the
    // text they could not read: the whole copy fails instead.
    if (fContentLoadFailed && IsSQL() && Flags().DataExporting)
        throw EQozDataError(
            QStringLiteral("The text of \"%1\" could not be read.").arg(Description()));
    x += GenContentXML();
    x += WriteXMLElement(QStringLiteral("phrase"), QString(), false, true, false);
    return x;
}

QString TQozPhrase::GenLevelXML()
{
    // A phrase without level data adds nothing to the list. One with it also carries its content,
    // whereas folders write only id and description.
    if (!HasLevelData())
        return {};
    CheckSQLLoaded(false);
    return WriteXMLElement(QStringLiteral("phrase"), QString(), true, false, false) +
           TQozData::GenLevelXML() + GenContentXML() +
           WriteXMLElement(QStringLiteral("phrase"), QString(), false, true, false);
}

void TQozPhrase::SaveToStream(QByteArray &stream, bool)
{
    AppendUtf16(stream, GenXMLNode(true));
}

void TQozPhrase::LoadArchiveContent()
{
    TCustomQozFile *file = ParentFile();
    FileArchive *archive = file ? file->Archive() : nullptr;
    if (!archive)
        return;
    const QString desc = Description();
    if (!fGraphicFileName.isEmpty() && !fGraphicExt.isEmpty()) {
        fOldGraphicFileName = fGraphicFileName;
        // Each part has its own try block, so a missing entry is logged and the other parts are
        // still loaded.
        try {
            fGraphic = archive->ExtractEntry(fGraphicFileName);
        } catch (const std::exception &e) {
            LogNode(this, QStringLiteral("Failed to load image for phrase %1: %2")
                              .arg(desc, ErrorText(e)));
        }
    }
    const bool readable = CheckCanRead();
    if (readable && !fHTMLImages.isEmpty()) {
        fOldHTMLImages = fHTMLImages;
        for (const QString &name : fHTMLImages) {
            // The try block is inside the loop: one image that cannot be extracted is logged and
            // the next is still attempted.
            try {
                const QString base = SafeBaseName(name);
                if (base.isEmpty())
                    continue;
                const QByteArray data = archive->ExtractEntry(QStringLiteral("html_images\\") + name);
                // The folder must exist before the file is written; mkpath also succeeds when it
                // is already there.
                ProgramTempFolder(true);
                const QString folder = FilesFolder();
                QDir().mkpath(folder);
                WriteFileNoFollow(folder + base, data);
            } catch (const std::exception &e) {
                LogNode(this, QStringLiteral("Failed to load HTML image for phrase %1: %2")
                                  .arg(desc, ErrorText(e)));
            }
        }
    }
    if (readable && !fSQFiles.isEmpty()) {
        fOldSQFiles = fSQFiles;
        for (const QString &name : fSQFiles) {
            try {
                const QString base = SafeBaseName(name);
                if (base.isEmpty())
                    continue;
                // The entry name is built from the base name exactly as GenContentXML builds it.
                const QByteArray data = archive->ExtractEntry(QStringLiteral("sq\\") + base);
                ProgramTempFolder(true);
                const QString folder = FilesFolder();
                QDir().mkpath(folder);
                // The time is read back from the file just written, so a failed write records
                // none.
                if (WriteFileNoFollow(folder + base, data))
                    fSQTimes[name] = QFileInfo(folder + base).lastModified();
            } catch (const std::exception &e) {
                LogNode(this, QStringLiteral("Failed to load Kestrawl file for phrase %1: %2")
                                  .arg(desc, ErrorText(e)));
            }
        }
    }
    if (!fOLEFileName.isEmpty()) {
        fOldOLEFileName = fOLEFileName;
        try {
            fOLE = archive->ExtractEntry(fOLEFileName);
        } catch (const std::exception &e) {
            LogNode(this, QStringLiteral("Failed to load MS Word file for phrase %1: %2")
                              .arg(desc, ErrorText(e)));
        }
    }
}

void TQozPhrase::OnDataTag(const QString &tagName, const QString &tagText)
{
    const TCustomQozFile *file = ParentFile();
    const qint64 version = file ? file->FileVersion() : 0;
    const int enc = DocumentEncodingType(version);
    auto is = [&](const char *n) { return tagName == QLatin1String(n); };
    // Tags and language are Base64 in every form except 5, whatever the file version.
    auto tagValue = [&] { return enc == 5 ? DecodeStoredValue(tagText, 5) : Base64DecodeUtf8(tagText); };
    int n = 0;
    if (is("text")) {
        // fCompressed must be known by now: a compressed element affects only the values that come
        // after it.
        fPlainText = ContentDecode(tagText, enc, fCompressed, false);
        // Set even for an empty text, so that the closing step does not replace a deliberately
        // empty text with the description.
        fTextSeen = true;
        UpdatePasteType();
    } else if (is("rtf")) {
        fRichText = ContentDecodeBytes(tagText, enc, fCompressed, version);
        UpdatePasteType();
    } else if (is("rtfd")) {
        fRTFD = StringToAnsi(tagText);
    } else if (is("html")) {
        fHTMLText = ContentDecode(tagText, enc, fCompressed, true);
        UpdatePasteType();
    } else if (is("imgpath")) {
        fGraphicFileName = SafeBaseName(FileNameDecode(tagText, enc));
    } else if (is("imgformat")) {
        fGraphicExt = FileNameDecode(tagText, enc);
    } else if (is("imgfile")) {
        fImageFileName = FileNameDecode(tagText, enc);
    } else if (is("olepath")) {
        fOLEFileName = SafeBaseName(FileNameDecode(tagText, enc));
    } else if (is("htmlimages")) {
        // A second element of this kind replaces the list and does not extend it. Names are cut to
        // their base part, and those with nothing left are dropped.
        fHTMLImages.clear();
        for (const QString &s : SplitDelimited(FileNameDecode(tagText, enc), u',', false))
            if (!SafeBaseName(s).isEmpty())
                fHTMLImages << SafeBaseName(s);
    } else if (is("sqfiles")) {
        fSQFiles.clear();
        for (const QString &s : SplitDelimited(FileNameDecode(tagText, enc), u',', false))
            if (!SafeBaseName(s).isEmpty())
                fSQFiles << SafeBaseName(s);
    } else if (is("sqfilename")) {
        fPendingSQName = SafeBaseName(DecodeStoredValue(tagText, enc));
    } else if (is("sqfiledata")) {
        // Data without a preceding name is ignored. The name is cleared afterwards, so each name
        // serves one data element.
        if (!fPendingSQName.isEmpty()) {
            ProgramTempFolder(true);
            const QString folder = FilesFolder();
            QDir().mkpath(folder);
            // The name joins the list only once its file has been written, and a repeated name
            // updates the file without a second entry.
            if (WriteFileNoFollow(folder + fPendingSQName, Base64DecodeAnsi(tagText))) {
                if (!fSQFiles.contains(fPendingSQName))
                    fSQFiles << fPendingSQName;
                fSQTimes[fPendingSQName] = QFileInfo(folder + fPendingSQName).lastModified();
            }
            fPendingSQName.clear();
        }
    } else if (is("tags")) {
        fTags.clear();
        // Empty and repeated tags are dropped, so "b#a#b" leaves two entries. The tags are
        // registered after the whole list has been read.
        for (const QString &t : SplitDelimited(tagValue(), u'#', true))
            if (!t.isEmpty() && !ListContains(fTags, t))
                InsertTagSorted(t);
        RegisterTags();
    } else if (is("language")) {
        fLanguage = tagValue();
    } else if (is("viewmode")) {
        // Numbers outside -1 to 6 leave the view mode as it is.
        if (ParseXMLInt(tagText, n) && n >= -1 && n <= 6) {
            fViewMode = n;
            UpdateViewModeIcon();
        }
    } else if (is("rvf")) {
        fNewRichFormat = ParseXMLBool(tagText, false);
    } else if (is("compressed")) {
        fCompressed = ParseXMLBool(tagText, false);
    } else if (is("metafile")) {
        if (!tagText.isEmpty()) {
            // The form is fixed here and does not follow enc: compressed data is read as form 0,
            // the rest as the Base64 of form 3.
            const QString t = fCompressed ? ContentDecode(tagText, 0, true, false)
                                          : ContentDecode(tagText, 3, false, false);
            fGraphic = StringToAnsi(t);
            fGraphicExt = QStringLiteral(".wmf");
            // The picture has no name in the source, so one is made up. The writer and the test at
            // the closing element both need name, extension and data together.
            fGraphicFileName = NewContentFileName() + QStringLiteral(".wmf");
        }
        UpdatePasteType();
    } else if (is("phrase")) {
        if (fIsLink) {
            UpdateLinkState();
            UpdateVisuals();
        } else {
            if (Flags().ForeignArchiveImport) {
                fViewMode = 1;
                UpdateViewModeIcon();
            }
            // This is the counterpart of the text left out by GenContentXML: with no text element
            // and no other content, the description becomes the text. A picture counts as content
            // only with name, data and extension.
            if (!fTextSeen && fPlainText.isEmpty() && fRichText.isEmpty() && fHTMLText.isEmpty() &&
                fOLEFileName.isEmpty() &&
                !(!fGraphicFileName.isEmpty() && !fGraphic.isEmpty() && !fGraphicExt.isEmpty())) {
                fPlainText = Description();
                UpdatePasteType();
            }
            // The writer leaves viewmode out in this mode, so it is derived from the content,
            // after the text has been filled in above.
            if (EncryptedValueMode)
                DeriveViewMode();
            // The archive content has to be in the node before FinishTriggerNode, which stores the
            // item in an import; otherwise it would be saved without its pictures and files.
            LoadArchiveContent();
            FinishTriggerNode(this, tagName);
        }
        TCustomQozData::OnDataTag(tagName, tagText);
    } else {
        TQozData::OnDataTag(tagName, tagText);
    }
}

} // namespace bvx
