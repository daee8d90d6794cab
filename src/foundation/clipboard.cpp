#include "foundation/clipboard.h"

#include "foundation/errors.h"
#include "foundation/logger.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>

#include <memory>

namespace bvx {

bool ClipboardBackupActive = true;
bool IgnoreNextClipboardChange = false;
std::vector<TClipboardBuffer> SavedClipboard;

namespace {

void ClbLog(const QString &line) { Log.Add(line); }

void ClbLogError(const char *where, const QString &message, int code)
{
    ClbLog(QStringLiteral("%1%2\r\nErrorCode: #%3").arg(QLatin1String(where), message).arg(code));
}

const QLatin1String kUriList("text/uri-list");
const QLatin1String kGnomeFiles("x-special/gnome-copied-files");
const QLatin1String kHtml("text/html");
const char *const kRtfFormats[] = {"text/rtf", "text/richtext", "application/rtf"};

// Targets that describe the selection rather than hold data.
bool IsMetaTarget(const QString &f)
{
    return f == QLatin1String("TARGETS") || f == QLatin1String("MULTIPLE") ||
           f == QLatin1String("TIMESTAMP") || f == QLatin1String("SAVE_TARGETS");
}

QClipboard *Clipboard() { return QGuiApplication::clipboard(); }

// New data object that carries the ignore target first.
std::unique_ptr<QMimeData> NewOwnMimeData()
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QLatin1String(kClipboardIgnoreFormat), QByteArray());
    return mime;
}

void Place(std::unique_ptr<QMimeData> mime)
{
    Clipboard()->setMimeData(mime.release(), QClipboard::Clipboard);
}

QString Latin1Text(const QByteArray &bytes)
{
    QByteArray b = bytes;
    const qsizetype nul = b.indexOf('\0');
    if (nul >= 0)
        b.truncate(nul);
    return QString::fromLatin1(b);
}

// HTML as 8-bit UTF-8 text; a UTF-16 offer (with byte-order mark) is re-encoded.
QString HtmlBytesAsText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                                   : QStringDecoder::Utf16BE);
        const QString text = decoder(bytes.mid(2));
        return Latin1Text(text.toUtf8());
    }
    return Latin1Text(bytes);
}

void AddFileTargets(QMimeData &mime, const QStringList &files)
{
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const QString &f : files) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(f).absoluteFilePath());
        urls << url;
        gnome += '\n';
        gnome += url.toEncoded();
    }
    mime.setUrls(urls);
    mime.setData(kGnomeFiles, gnome);
}

} // namespace

QStringList FilesOf(const QMimeData &mime)
{
    QStringList files;
    if (mime.hasFormat(kUriList)) {
        for (const QUrl &u : mime.urls())
            files << (u.isLocalFile() ? u.toLocalFile() : u.toString());
    } else if (mime.hasFormat(kGnomeFiles)) {
        const QList<QByteArray> lines = mime.data(kGnomeFiles).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QUrl u = QUrl::fromEncoded(lines[i].trimmed());
            if (!u.isEmpty())
                files << (u.isLocalFile() ? u.toLocalFile() : u.toString());
        }
    }
    return files;
}

bool HasFiles(const QMimeData &mime)
{
    return mime.hasFormat(kUriList) || mime.hasFormat(kGnomeFiles);
}

namespace {

QString RtfOf(const QMimeData &mime)
{
    for (const char *f : kRtfFormats)
        if (mime.hasFormat(QLatin1String(f)))
            return Latin1Text(mime.data(QLatin1String(f)));
    return {};
}

QString HtmlFragmentOf(const QMimeData &mime)
{
    if (!mime.hasFormat(kHtml))
        return {};
    const QString html = HtmlBytesAsText(mime.data(kHtml));
    // Linux programs offer plain documents without fragment markers.
    if (!html.contains(QLatin1String("<!--startfragment-->"), Qt::CaseInsensitive))
        return html;
    return ExtractHTMLFragment(html);
}

QString ClipboardDocument(const QString &fragment)
{
    return QStringLiteral("<html><body><!--StartFragment-->") + fragment +
           QStringLiteral("<!--EndFragment--></body></html>");
}

} // namespace

bool WaitForClipboard()
{
    // X11 has no clipboard lock: another program never holds it open.
    return true;
}

QString GetClipboardText()
{
    const QMimeData *mime = Clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return {};
    return mime->text();
}

void SetClipboardText(const QString &Text)
{
    auto mime = NewOwnMimeData();
    mime->setText(Text);
    Place(std::move(mime));
}

void SetClipboardFile(const QString &FileName)
{
    auto mime = NewOwnMimeData();
    AddFileTargets(*mime, {FileName});
    Place(std::move(mime));
}

void SetClipboardDropFile(const QString &FileName)
{
    auto mime = std::make_unique<QMimeData>();
    AddFileTargets(*mime, {FileName});
    Place(std::move(mime));
}

bool SetClipboardFiles(const QStringList &List)
{
    if (List.isEmpty())
        return false;
    for (const QString &f : List)
        if (f.isEmpty() || !QFileInfo::exists(f))
            return false;
    auto mime = std::make_unique<QMimeData>();
    AddFileTargets(*mime, List);
    Place(std::move(mime));
    return true;
}

void SetClipboardShellFile(const QString &FileName)
{
    if (!SetClipboardFiles({FileName}))
        SetClipboardDropFile(FileName);
}

void GetOleObjectFromClipboard(QObject *Container, const QMimeData *DataObject, QString &Text,
                               bool Formatted, bool WithOle, QIODevice *OleStream, QString &HTML,
                               QString &RTF)
{
    Q_UNUSED(Container);
    Q_UNUSED(Formatted);
    Q_UNUSED(WithOle);
    Q_UNUSED(OleStream);
    if (!DataObject)
        return;
    if (DataObject->hasText())
        Text = DataObject->text();
    RTF = RtfOf(*DataObject);
    HTML = HtmlFragmentOf(*DataObject);
}

void GetDataFromClipboard(QObject *Container, QString &Text, QString &RTF, bool Formatted,
                          bool WithPicture, bool WithOle, QString &PictureExt, QIODevice *OleStream,
                          QIODevice *PictureStream, QString &HTML)
{
    Q_UNUSED(Container);
    Q_UNUSED(WithOle);
    Q_UNUSED(OleStream);
    Text.clear();
    RTF.clear();
    HTML.clear();
    PictureExt.clear();
    if (!WaitForClipboard())
        return;
    try {
        const QMimeData *mime = Clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime)
            return;
        // A file list wins: file managers add its URIs as plain text too.
        if (HasFiles(*mime))
            Text = FilesOf(*mime).join(u'\r');
        else if (mime->hasText())
            Text = mime->text();
        if (Formatted) {
            RTF = RtfOf(*mime);
            HTML = HtmlFragmentOf(*mime);
        }
        if (WithPicture && PictureStream && (Formatted || Text.isEmpty()) && mime->hasImage()) {
            const QImage image = qvariant_cast<QImage>(mime->imageData());
            if (!image.isNull() && image.save(PictureStream, "BMP"))
                PictureExt = QStringLiteral(".bmp");
        }
    } catch (const std::exception &e) {
        ClbLogError("GetDataFromClipboard: ", QString::fromUtf8(e.what()), 19);
    }
}

bool SetDataToClipboard(const QString &Text, const QString &RTF, const QString &HTML,
                        const QByteArray *Metafile)
{
    Q_UNUSED(Metafile);
    if (!WaitForClipboard())
        return false;
    bool placed = false;
    auto mime = NewOwnMimeData();
    try {
        if (!RTF.isEmpty()) {
            mime->setData(QLatin1String(kRtfFormats[0]), RTF.toLatin1());
            placed = true;
        }
        if (!HTML.isEmpty()) {
            mime->setHtml(ClipboardDocument(HTML));
            placed = true;
        }
        if (!Text.isEmpty()) {
            mime->setText(Text);
            placed = true;
        }
    } catch (const std::exception &e) {
        ClbLogError("SetDataToClipboard: ", QString::fromUtf8(e.what()), 34);
    }
    Place(std::move(mime));
    return placed;
}

bool SetClipboardImage(const QImage &Image)
{
    if (Image.isNull() || !WaitForClipboard())
        return false;
    auto mime = NewOwnMimeData();
    mime->setImageData(Image);
    Place(std::move(mime));
    return true;
}

void BuildClipboardHTML(QString &HTML)
{
    const qsizetype L = HTML.size();
    auto num = [](qsizetype v) { return QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0')); };
    HTML = QStringLiteral("Version:1.0\r\nStartHTML:") + num(97) + QStringLiteral("\r\nEndHTML:") +
           num(L + 161) + QStringLiteral("\r\nStartFragment:") + num(129) +
           QStringLiteral("\r\nEndFragment:") + num(L + 129) + QStringLiteral("\r\n") +
           ClipboardDocument(HTML);
}

QString ExtractHTMLFragment(const QString &HTML)
{
    static const QLatin1String startMark("<!--startfragment-->");
    static const QLatin1String endMark("<!--endfragment-->");
    const QString lower = HTML.toLower();
    if (lower.contains(QLatin1String("content=word.document"))) {
        const qsizetype from = lower.indexOf(QLatin1String("<html"));
        if (from < 0)
            return {};
        qsizetype to = lower.indexOf(endMark, from);
        if (to < 0)
            to = HTML.size();
        QString part = HTML.mid(from, to - from);
        const qsizetype s = part.toLower().indexOf(startMark);
        if (s >= 0)
            part.remove(s, startMark.size());
        return part;
    }
    const qsizetype s = lower.indexOf(startMark);
    if (s < 0)
        return {};
    const qsizetype from = s + startMark.size();
    const qsizetype to = lower.indexOf(endMark, from);
    if (to < 0)
        return {};
    return HTML.mid(from, to - from);
}

void ExtractHTMLBody(QString &HTML)
{
    QString h = HTML;
    qsizetype b = h.indexOf(QLatin1String("<BODY>"));
    qsizetype blen = 6;
    if (b < 0)
        b = h.indexOf(QLatin1String("<body>"));
    if (b >= 0)
        h.remove(0, b + blen);
    qsizetype e = h.indexOf(QLatin1String("</BODY"));
    if (e < 0)
        e = h.indexOf(QLatin1String("</body"));
    if (e >= 0)
        h.truncate(e);
    // Held as one character per byte; text with wider characters is already decoded.
    for (const QChar c : h)
        if (c.unicode() > 0xFF) {
            HTML = h;
            return;
        }
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(h.toLatin1());
    if (!decoder.hasError() && !decoded.isEmpty())
        HTML = decoded;
    else
        HTML = h;
}

QByteArray BuildDropFilesBlock(const QStringList &FileNames)
{
    QByteArray block(20, '\0');
    auto put32 = [&block](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            block[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(0, 20); // offset of the file list
    put32(16, 1); // wide characters
    for (const QString &name : FileNames) {
        for (const QChar c : name) {
            block.append(char(c.unicode() & 0xFF));
            block.append(char(c.unicode() >> 8));
        }
        block.append(2, '\0');
    }
    block.append(2, '\0');
    return block;
}

QByteArray AllocClipboardText(const QString &FileName) { return BuildDropFilesBlock({FileName}); }

QByteArray AllocClipboardAnsi(const QString &Text)
{
    QByteArray block;
    block.reserve((Text.size() + 1) * 2);
    for (const QChar c : Text) {
        block.append(char(c.unicode() & 0xFF));
        block.append(char(c.unicode() >> 8));
    }
    block.append(2, '\0');
    return block;
}

void ClearSavedClipboard() { SavedClipboard.clear(); }

void ClearSavedClipboardLevel(int Level)
{
    if (Level >= 0 && Level < int(SavedClipboard.size()))
        SavedClipboard[Level].clear();
}

void SaveClipboard(bool Force, bool Nested)
{
    if (!ClipboardBackupActive && !Force)
        return;
    if (Nested)
        ClearSavedClipboardLevel(1);
    else
        ClearSavedClipboard();
    if (!WaitForClipboard())
        return;
    try {
        const int level = Nested ? 1 : 0;
        if (int(SavedClipboard.size()) < level + 1)
            SavedClipboard.resize(level + 1);
        const QMimeData *mime = Clipboard()->mimeData(QClipboard::Clipboard);
        QStringList formats;
        if (mime)
            for (const QString &f : mime->formats())
                if (!IsMetaTarget(f) && !formats.contains(f))
                    formats << f;
        TClipboardBuffer &buffer = SavedClipboard[level];
        buffer.assign(formats.size(), TClipboardData());
        ClbLog(QStringLiteral("Save Clipboard %1: %2").arg(level).arg(formats.size()));
        // Stored from the last slot backwards, as restore walks them forwards.
        qsizetype slot = formats.size() - 1;
        for (const QString &format : formats) {
            TClipboardData &d = buffer[slot--];
            d.Format = format;
            d.Available = true;
            try {
                const QByteArray bytes = mime->data(format);
                ClbLog(QStringLiteral("Saving Clipboard Format: %1").arg(format));
                ClbLog(QStringLiteral("Saving Clipboard Size: %1").arg(bytes.size()));
                if (bytes.size() >= 1 && bytes.size() <= kMaxSavedClipboardFormat) {
                    d.Data = bytes;
                    d.Size = quint32(bytes.size());
                }
            } catch (const std::exception &e) {
                ClbLogError("Save Clipboard 1: ", QString::fromUtf8(e.what()), 32);
            }
        }
    } catch (const std::exception &e) {
        ClbLogError("Save Clipboard 2: ", QString::fromUtf8(e.what()), 32);
    }
}

void RestoreClipboard(bool Force, bool Nested)
{
    const int level = (Nested && SavedClipboard.size() == 2) ? 1 : 0;
    if (level >= int(SavedClipboard.size()) || (!ClipboardBackupActive && !Force))
        return;
    if (WaitForClipboard()) {
        try {
            IgnoreNextClipboardChange = true;
            ClbLog(QStringLiteral("Restore Clipboard %1...").arg(level));
            auto mime = NewOwnMimeData();
            for (const TClipboardData &d : SavedClipboard[level]) {
                if (!d.Available || d.Size == 0)
                    continue;
                ClbLog(QStringLiteral("Restoring Clipboard Format: %1 Size: %2").arg(d.Format).arg(d.Size));
                mime->setData(d.Format, d.Data);
            }
            Place(std::move(mime));
        } catch (const std::exception &e) {
            ClbLogError("RestoreClipboard: ", QString::fromUtf8(e.what()), 31);
        }
    }
    if (!Nested)
        ClearSavedClipboard();
}

TClipboardViewer::TClipboardViewer(QObject *AOwner) : QObject(AOwner)
{
    DrawClbTimer.setSingleShot(true);
    DrawClbTimer.setInterval(250);
    connect(&DrawClbTimer, &QTimer::timeout, this, &TClipboardViewer::DrawTimerTick);
}

TClipboardViewer::~TClipboardViewer() { SetConnected(false); }

void TClipboardViewer::SetConnected(bool Value)
{
    if (Value == fClbConnected)
        return;
    DrawClbTimer.stop();
    if (Value) {
        fConnection = connect(Clipboard(), &QClipboard::dataChanged, this,
                              &TClipboardViewer::ClipboardChanged);
    } else {
        disconnect(fConnection);
    }
    fClbConnected = Value;
}

void TClipboardViewer::Reconnect()
{
    SetConnected(false);
    SetConnected(true);
}

void TClipboardViewer::ClipboardChanged()
{
    DrawClbTimer.stop();
    if (IgnoreNextClipboardChange) {
        IgnoreNextClipboardChange = false;
        return;
    }
    const QMimeData *mime = Clipboard()->mimeData(QClipboard::Clipboard);
    if (mime && mime->hasFormat(QLatin1String(kClipboardIgnoreFormat)))
        return;
    if (fClbConnected)
        DrawClbTimer.start();
}

void TClipboardViewer::DrawTimerTick()
{
    DrawClbTimer.stop();
    if (fOnClipboardChanged)
        fOnClipboardChanged(this);
}

TClipboardViewer &ClipboardViewer()
{
    static QPointer<TClipboardViewer> viewer;
    if (!viewer)
        viewer = new TClipboardViewer(QCoreApplication::instance());
    return *viewer;
}

} // namespace bvx
