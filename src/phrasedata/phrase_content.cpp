// Phrase content: texts per view mode, paste type, content replacement,
// addresses in the text and graphics.

#include "foundation/errors.h"
#include "foundation/text_addresses.h"
#include "phrasedata/data_text.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <limits>

namespace bvx {

ContentFilter &PhraseContentFilter()
{
    static ContentFilter filter;
    return filter;
}

TQozPhrase::TQozPhrase(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                       const QString &nDesc, const QString &)
    : TCustomQozPhrase(dtPhrase, pMain, pFile, pData, nDesc)
{
    static std::atomic<quint64> nextKey{1};
    fFolderKey = nextKey++;
    LoadedLevel = 1;
    LastAvailableLevel = -1;
}

TQozPhrase::~TQozPhrase()
{
    if (TQozMainFile *main = ParentMainFile(); main && !fTags.isEmpty())
        main->UnRegisterTagData(this);
}

// ---------------------------------------------------------------- texts

QString TQozPhrase::GetPlainText(bool addText)
{
    return GetPlainTextEx(addText, false);
}

bool TQozPhrase::LiteralTextBody()
{
    if (!IgnoreMacros())
        return false;
    const int m = ViewMode();
    return m == 0 || m == 1 || m == 3 || m == 5;
}

QString TQozPhrase::GetPlainTextEx(bool needContent, bool forExecution)
{
    CheckSQLLoaded(needContent);
    QString text = fPlainText;
    if (forExecution && LiteralTextBody()) {
        if (const MacroServices *m = Services().macros)
            m->EscapeMacroText(text);
        QString result;
        ApplyEmbedParams(text, int(text.size()) + 1, result);
        text = result;
    } else if (needContent) {
        QString result;
        ApplyEmbedParams(text, 1, result);
        text = result;
    }
    if (const ContentFilter &filter = PhraseContentFilter()) {
        QString result;
        filter(text, false, result, true);
        text = result;
    }
    return text;
}

QByteArray TQozPhrase::RichText()
{
    CheckSQLLoaded(false);
    if (const ContentFilter &filter = PhraseContentFilter()) {
        QString result;
        filter(QString::fromLatin1(fRichText), true, result, NewRichFormat());
        return result.toLatin1();
    }
    return fRichText;
}

QByteArray TQozPhrase::RichTextForExecution(TCustomQozData *varFile)
{
    const QByteArray rich = RichText();
    const RichTextServices *rt = Services().richText;
    if (rich.isEmpty() || !rt)
        return rich.isEmpty() || NewRichFormat() ? rich : QByteArray();
    if (LiteralTextBody())
        return rt->LiteralRichText(rich, NewRichFormat());
    if (!NewRichFormat())
        return rt->RTFToRVF(rich, varFile);
    return rich;
}

bool TQozPhrase::NewRichFormat()
{
    if (!fRichText.isEmpty() &&
        QString::fromLatin1(fRichText.left(5)).compare(QLatin1String("{\\rtf"),
                                                      Qt::CaseInsensitive) != 0) {
        fNewRichFormat = true;
        return true;
    }
    if (IsSQL())
        fNewRichFormat = false;
    return fNewRichFormat;
}

bool TQozPhrase::IsRichPhrase()
{
    return !fRichText.isEmpty() || !fHTMLText.isEmpty() || HasOLE() || !fFiles.isEmpty();
}

bool TQozPhrase::Metafile() const
{
    return !fGraphicFileName.isEmpty() && !fGraphicExt.isEmpty() && !fGraphic.isEmpty();
}

bool TQozPhrase::HasOLE() const
{
    return !fOLEFileName.isEmpty() && !fOLE.isEmpty();
}

QString TQozPhrase::HTMLText()
{
    CheckSQLLoaded(false);
    QString html = fHTMLText;
    const QString folder = FilesFolder();
    static const QString open = QStringLiteral("[QOZ_IMAGE/");
    int pos = 1;
    while (true) {
        const int at = datatext::FindUnescaped(html, open, QStringLiteral("\\\\\\"), pos,
                                               Qt::CaseInsensitive);
        if (at == 0)
            break;
        const qsizetype close = html.indexOf(u']', at - 1 + open.size());
        if (close < 0)
            break;
        const QString ref = html.mid(at - 1 + open.size(), close - (at - 1 + open.size()));
        html.remove(at - 1, close - (at - 1) + 1);
        QString name;
        bool isIndex = false;
        const int index = ref.toInt(&isIndex);
        if (isIndex && index >= 0 && index < fHTMLImages.size())
            name = fHTMLImages.at(index);
        else
            name = SafeBaseName(ref);
        QString inserted;
        if (!name.isEmpty())
            inserted = QStringLiteral("file://") + folder + name;
        html.insert(at - 1, inserted);
        pos = at + int(inserted.size());
    }
    return html;
}

void TQozPhrase::CollectHTMLImages(QString &html)
{
    fHTMLImages.clear();
    static const QString placeholder = QStringLiteral("[QOZ_IMAGE/");
    int pos = 1;
    while (true) {
        const int at = datatext::FindUnescaped(html, QStringLiteral("src"),
                                               QStringLiteral("\\\\\\"), pos, Qt::CaseInsensitive);
        if (at == 0)
            break;
        qsizetype i = at - 1 + 3;
        auto skipBlank = [&] {
            while (i < html.size() && (html.at(i) == u' ' || html.at(i) == u'\r' ||
                                       html.at(i) == u'\n'))
                ++i;
        };
        skipBlank();
        if (i >= html.size() || html.at(i) != u'=') {
            pos = at + 3;
            continue;
        }
        ++i;
        skipBlank();
        if (i >= html.size() || html.at(i) != u'"') {
            pos = at + 3;
            continue;
        }
        const qsizetype valueStart = i + 1;
        const qsizetype valueEnd = html.indexOf(u'"', valueStart);
        if (valueEnd < 0)
            break;
        QString value = html.mid(valueStart, valueEnd - valueStart);
        value.remove(QStringLiteral("file:///"));
        value.remove(QStringLiteral("file://"));
        value = value.trimmed();
        if (value.contains(placeholder)) {
            pos = int(valueEnd) + 1;
            continue;
        }
        QString path;
        if (!value.contains(u'/') && !value.contains(u'\\'))
            path = FilesFolder() + value;
        else
            path = QFileInfo(value.startsWith(u'/') ? value : u'/' + value).absoluteFilePath();
        if (QFileInfo(path).isFile()) {
            const QString ph = TakeHTMLImage(path);
            html.replace(valueStart, valueEnd - valueStart, ph);
            pos = int(valueStart + ph.size()) + 1;
        } else {
            pos = int(valueEnd) + 1;
        }
    }
}

// ---------------------------------------------------------------- view modes

namespace {

int ViewModeIcon(int mode)
{
    switch (mode) {
    case 1:
    case 5: return 79;
    case 2: return 85;
    case 3: return 82;
    case 4: return 88;
    case 6: return 133;
    default: return -1;
    }
}

} // namespace

int TQozPhrase::ViewMode()
{
    CheckSQLLoaded(false);
    if (fViewMode != -1)
        return fViewMode;
    if (!fOLE.isEmpty())
        return 4;
    if (!fHTMLText.isEmpty())
        return 3;
    if (!fRichText.isEmpty())
        return 1;
    if (Metafile())
        return 2;
    return 0;
}

void TQozPhrase::SetViewMode(int v)
{
    CheckedEnum(v, -1, 6, "ViewMode");
    if (v == fViewMode)
        return;
    fViewMode = v;
    switch (v) {
    case 0:
    case 1:
        fHTMLText.clear();
        fOLE.clear();
        fGraphic.clear();
        break;
    case 2:
        fPlainText.clear();
        fRichText.clear();
        fHTMLText.clear();
        fOLE.clear();
        break;
    case 3:
        fOLE.clear();
        fGraphic.clear();
        break;
    case 4:
        fRichText.clear();
        fHTMLText.clear();
        fGraphic.clear();
        break;
    default: break;
    }
    UpdateViewModeIcon();
    DoModified(true);
}

void TQozPhrase::DeriveViewMode()
{
    int m = 0;
    if (!fFiles.isEmpty())
        m = 6;
    else if (HasOLE())
        m = 4;
    else if (!fHTMLText.isEmpty())
        m = 3;
    else if (!fRichText.isEmpty())
        m = 1;
    else if (Metafile())
        m = 2;
    else if (IsRTFD())
        m = 5;
    SetViewMode(m);
}

void TQozPhrase::UpdateViewModeIcon()
{
    const int icon = ViewModeIcon(fViewMode);
    if (icon == fIconIndex)
        return;
    fIconIndex = icon;
    DataModified = true;
    UpdateTreeNode();
}

int TQozPhrase::GetLinkIcon() const
{
    switch (fIconIndex) {
    case 79: return 108;
    case 85: return 109;
    case 88: return 110;
    case 133: return 136;
    case -1:
        switch (fViewMode) {
        case 1:
        case 5: return 108;
        case 2: return 109;
        case 4: return 110;
        case 6: return 136;
        default: return 107;
        }
    default: return 107;
    }
}

void TQozPhrase::UpdatePasteType()
{
    const int threshold = Services().settings.UseClbFrom;
    const bool viaClipboard =
        (!fRichText.isEmpty() && QString::fromLatin1(fRichText) != fPlainText) ||
        !fHTMLText.isEmpty() || !fGraphic.isEmpty() || !fOLE.isEmpty() ||
        fPlainText.size() > threshold || threshold == 1;
    fPasteType = viaClipboard ? 0 : 1;
}

int TQozPhrase::ExecLevelID() const
{
    const TCustomQozFile *file = ParentFile();
    return file ? file->ExecLevelID() : fExecLevelID;
}

void TQozPhrase::SetExecLevelID(int v)
{
    fExecLevelID = v;
    if (TCustomQozFile *file = ParentFile())
        file->SetExecLevelID(v);
}

int TQozPhrase::CurrentLevelID()
{
    const int exec = ExecLevelID();
    return exec > 0 ? exec : TCustomQozData::CurrentLevelID();
}

void TQozPhrase::SetLanguage(const QString &v)
{
    if (v == fLanguage)
        return;
    fLanguage = v;
    DoModified(true);
}

// ---------------------------------------------------------------- replacing content

QString TQozPhrase::NewContentFileName()
{
    QElapsedTimer ticks;
    ticks.start();
    const quint32 r = QRandomGenerator::global()->bounded(999999999u);
    const quint64 tick = quint64(QDeadlineTimer::current().deadline());
    return QString::number(r) + u'_' + QString::number(quint32(tick));
}

bool TQozPhrase::SetData(const QString &plain, const QByteArray &rich, bool newRichFormat, bool,
                         const QString &imageFileName, const QString &graphicExt,
                         const QByteArray *oleStream, const QImage *graphic, const QString &html)
{
    CheckSQLLoaded(false);
    bool changed = !(fPlainText == plain && fRichText == rich);
    if (!changed) {
        changed = ((!fHTMLText.isEmpty() || !html.isEmpty()) && HTMLText() != html) ||
                  (graphic && !graphic->isNull()) || !fGraphic.isEmpty() ||
                  imageFileName != fImageFileName || oleStream != nullptr || !fOLE.isEmpty() ||
                  OldRTFDecode;
    }
    if (!changed && !SkipDataCheck) {
        if (!fSQFiles.isEmpty() && CheckSQFilesUpdated())
            changed = true;
        else
            return false;
    }
    const bool skip = SkipDataCheck;
    SkipDataCheck = false;
    fHistoryLoaded = false;
    if (!CheckCanChange(false, false))
        return false;
    if (!skip)
        ContentModified = true;
    if (plain != fPlainText) {
        fPlainText = plain;
        CollectSQFiles(plain);
    }
    fRichText = rich;
    fNewRichFormat = newRichFormat;
    if (html != fHTMLText) {
        fHTMLText = html;
        CollectHTMLImages(fHTMLText);
    }
    fGraphic.clear();
    if (graphic && !graphic->isNull() && !graphicExt.isEmpty()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        graphic->save(&buffer, graphicExt.mid(1).toUpper().toLatin1().constData());
        fGraphic = bytes;
        fGraphicExt = graphicExt;
        fGraphicFileName = NewContentFileName() + graphicExt;
        fImageFileName = imageFileName;
    } else {
        fGraphicExt.clear();
        fGraphicFileName.clear();
        fImageFileName.clear();
    }
    fOLE.clear();
    if (oleStream && !oleStream->isEmpty()) {
        fOLE = *oleStream;
        fOLEFileName = NewContentFileName() + QStringLiteral(".stg");
    } else {
        fOLEFileName.clear();
    }
    UpdatePasteType();
    DeriveViewMode();
    if (changed)
        DoModified(true);
    return !skip;
}

void TQozPhrase::SetDataStream(const QString &plain, const QByteArray &rich, bool newRichFormat,
                               bool, const QString &imageFileName, const QString &graphicExt,
                               const QByteArray *oleStream, const QByteArray *graphicStream,
                               const QString &html)
{
    CheckSQLLoaded(false);
    bool changed = !(fPlainText == plain && fRichText == rich);
    if (!changed) {
        const qsizetype newGraphic = graphicStream ? graphicStream->size() : 0;
        const qsizetype newOle = oleStream ? oleStream->size() : 0;
        changed = HTMLText() != html || fGraphic.size() != newGraphic ||
                  imageFileName != fImageFileName || fOLE.size() != newOle || OldRTFDecode;
    }
    if (!changed && !SkipDataCheck) {
        if (!fSQFiles.isEmpty() && CheckSQFilesUpdated())
            changed = true;
        else
            return;
    }
    const bool skip = SkipDataCheck;
    SkipDataCheck = false;
    fHistoryLoaded = false;
    if (!CheckCanChange(false, false))
        return;
    if (!skip)
        ContentModified = true;
    if (plain != fPlainText) {
        fPlainText = plain;
        CollectSQFiles(plain);
    }
    fRichText = rich;
    fNewRichFormat = newRichFormat;
    if (html != fHTMLText) {
        fHTMLText = html;
        CollectHTMLImages(fHTMLText);
    }
    fGraphic.clear();
    if (graphicStream && !graphicStream->isEmpty() && !graphicExt.isEmpty()) {
        fGraphic = *graphicStream;
        fGraphicExt = graphicExt;
        fGraphicFileName = NewContentFileName() + graphicExt;
        fImageFileName = imageFileName;
    } else {
        fGraphicExt.clear();
        fGraphicFileName.clear();
        fImageFileName.clear();
    }
    fOLE.clear();
    if (oleStream && !oleStream->isEmpty()) {
        fOLE = *oleStream;
        fOLEFileName = NewContentFileName() + QStringLiteral(".stg");
    } else {
        fOLEFileName.clear();
    }
    UpdatePasteType();
    DeriveViewMode();
    if (changed)
        DoModified(true);
}

void TQozPhrase::SetImportData(TCustomQozData *prevData, const QString &uuid,
                               const QByteArray &triggers, const QString &plainText, int row)
{
    TCustomQozFolder *parent = fParentData;
    if (parent) {
        fPrevData = prevData;
        fNextData = nullptr;
        if (prevData)
            prevData->fNextData = this;
        else
            parent->fFirstChild = this;
        parent->fLastChild = this;
    }
    fUUID = uuid;
    if (TCustomQozFile *file = ParentFile(); file && !uuid.isEmpty())
        file->RegisterUID(uuid, this);
    fID = 0;
    fPosition = row;
    fPlainText = plainText;
    fViewMode = 0;
    fExtraDataLoaded = true;
    TriggersActivated = IsActive(true);
    // The binary trigger stream is read by the trigger registry's stream loader.
    (void)triggers;
}

void TQozPhrase::Assign(TCustomQozData *source)
{
    if (auto *p = dynamic_cast<TQozPhrase *>(source); p && p != this) {
        SkipDataCheck = true;
        const QByteArray ole = p->fOLE, graphic = p->fGraphic;
        // Images of the source are taken into this phrase's own list from the source's folder.
        SetDataStream(p->GetPlainText(false), p->RichText(), p->NewRichFormat(), false,
                      p->fImageFileName, p->fGraphicExt, &ole, &graphic, p->HTMLText());
        SkipDataCheck = false;
        for (const QString &t : p->fTags) {
            QString added;
            AddTag(t, added);
        }
    }
    TCustomQozPhrase::Assign(source);
}

qint64 TQozPhrase::Size()
{
    qint64 size = TQozData::Size() + 40;
    size += 2 * (qint64(fPlainText.size()) + fHTMLText.size());
    size += fRichText.size() + fOLE.size() + fGraphic.size();
    size += GetFilesSize();
    return size;
}

bool TQozPhrase::SameOptions(TQozData *data)
{
    if (!TQozData::SameOptions(data))
        return false;
    auto *p = dynamic_cast<TQozPhrase *>(data);
    if (!p)
        return true;
    if (p->fTags.size() != fTags.size())
        return false;
    for (const QString &t : fTags)
        if (!datatext::ListContains(p->fTags, t))
            return false;
    return true;
}

void TQozPhrase::ReplacePaths(const QString &oldPath, const QString &newPath)
{
    if (!fRichText.isEmpty()) {
        if (const RichTextServices *rt = Services().richText)
            rt->ReplacePhraseTexts(this, [&](QString &text) {
                const QString before = text;
                text.replace(oldPath, newPath, Qt::CaseSensitive);
                return text != before;
            });
        return;
    }
    fPlainText.replace(oldPath, newPath, Qt::CaseSensitive);
}

// ---------------------------------------------------------------- addresses

namespace {

constexpr qsizetype kMaxSubject = 48851;

const QRegularExpression &URLPattern(int kind)
{
    static const QRegularExpression patterns[4] = {
        QRegularExpression(AddressPattern(apMail), QRegularExpression::MultilineOption),
        QRegularExpression(AddressPattern(apWeb), QRegularExpression::MultilineOption),
        QRegularExpression(AddressPattern(apFilePath), QRegularExpression::MultilineOption),
        QRegularExpression(AddressPattern(apFolderPath), QRegularExpression::MultilineOption)};
    return patterns[kind];
}

QString WithoutMacros(const QString &text)
{
    return datatext::RemoveEnclosedText(text, QStringLiteral("{#"), QStringLiteral("}"));
}

// Disguised mail addresses ("anna [at] example [dot] com") are written out for the
// mail search only: the other kinds look at the text as it stands, so "more at
// https://example.org" is not taken for "more@https".
QString MailSearchText(const QString &text)
{
    QString t = text;
    if (const MacroServices *m = Services().macros)
        t = m->NormaliseMailAddress(t);
    return WithoutMacros(t);
}

} // namespace

bool URLPatternsValid()
{
    for (int k = 0; k < 4; ++k)
        if (!URLPattern(k).isValid())
            return false;
    return true;
}

QString TQozPhrase::FindURL(int &urlType)
{
    const QString plain = GetPlainText(false);
    if (plain.isEmpty())
        return {};
    const QString mailWork = MailSearchText(plain).left(kMaxSubject);
    const QString work = WithoutMacros(plain).left(kMaxSubject);
    for (int kind : {0, 2, 3, 1}) {
        const QRegularExpression &re = URLPattern(kind);
        if (!re.isValid())
            continue;
        const QRegularExpressionMatch m = re.match(kind == 0 ? mailWork : work);
        if (m.hasMatch()) {
            urlType = kind;
            return m.captured(0);
        }
    }
    return {};
}

int TQozPhrase::FindURLs(QStringList &list, QList<int> &kinds)
{
    const QString plain = GetPlainText(false);
    if (plain.isEmpty())
        return 0;
    QString mailWork = MailSearchText(plain);
    QString work = WithoutMacros(plain);
    for (int kind : {0, 2, 3, 1}) {
        const QRegularExpression &re = URLPattern(kind);
        if (!re.isValid())
            return 0;
        QString &subject = kind == 0 ? mailWork : work;
        while (true) {
            const QRegularExpressionMatch m = re.match(subject.left(kMaxSubject));
            if (!m.hasMatch() || m.capturedLength(0) == 0)
                break;
            const QString found = m.captured(0);
            if (!list.contains(found)) {
                list << found;
                kinds << kind;
            }
            subject.remove(m.capturedStart(0), m.capturedLength(0));
            // A mail address written out in the text is not found again as a web address.
            if (kind == 0)
                work.replace(found, QString());
            if (list.size() >= 50)
                break;
        }
    }
    return int(list.size());
}

// ---------------------------------------------------------------- graphics

bool TQozPhrase::LoadGraphic(QImage &graphic) const
{
    const QString ext = fGraphicExt.toLower();
    const char *format = nullptr;
    if (ext == QLatin1String(".bmp"))
        format = "BMP";
    else if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        format = "JPEG";
    else if (ext == QLatin1String(".gif"))
        format = "GIF";
    else if (ext == QLatin1String(".png"))
        format = "PNG";
    // Metafiles (".wmf", ".emf") cannot be drawn here; their bytes stay as they are.
    if (!format)
        return false;
    QImage image;
    if (!image.loadFromData(fGraphic, format))
        return false;
    graphic = image;
    return true;
}

// ---------------------------------------------------------------- levels


} // namespace bvx
