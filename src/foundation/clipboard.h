#pragma once
// The program's gate to the system clipboard: reading and writing every form a
// paste needs, a two-level save and restore around pastes, and the viewer that
// reports changes made by other programs.
//
// All functions run on the main thread. On X11 the CLIPBOARD selection is used;
// changes arrive through Qt's XFixes selection notification.
#include <QByteArray>
#include <QObject>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QIODevice;
class QMimeData;

namespace bvx {

// Private targets of the program.
inline constexpr char kClipboardXmlFormat[] = "application/x-brevantix-xml";
inline constexpr char kClipboardIgnoreFormat[] = "application/x-brevantix-ignore";

// One saved target: Size 0 means nothing was saved.
struct TClipboardData {
    QString Format;
    QByteArray Data;
    quint32 Size = 0;
    bool Available = false;
};
using TClipboardBuffer = std::vector<TClipboardData>;

// Largest target a save keeps.
inline constexpr qsizetype kMaxSavedClipboardFormat = 5 * 1024 * 1024;

// Whether SaveClipboard/RestoreClipboard act when not forced (setting
// "Expert"/"ClipboardBackup").
extern bool ClipboardBackupActive;
// Set before the program changes the clipboard itself; the viewer clears it on
// the next change and does not report that change.
extern bool IgnoreNextClipboardChange;
// Saved levels 0 and 1.
extern std::vector<TClipboardBuffer> SavedClipboard;

bool WaitForClipboard();
QString GetClipboardText();
void SetClipboardText(const QString &Text);
void SetClipboardFile(const QString &FileName);
void SetClipboardDropFile(const QString &FileName);
bool SetClipboardFiles(const QStringList &List);
void SetClipboardShellFile(const QString &FileName);

// Reads what a paste needs. RTF and HTML are 8-bit texts (one character per
// byte); ExtractHTMLBody decodes HTML. Container and OleStream are accepted for
// callers that embed objects; no embedded objects exist on this desktop.
void GetDataFromClipboard(QObject *Container, QString &Text, QString &RTF, bool Formatted,
                          bool WithPicture, bool WithOle, QString &PictureExt, QIODevice *OleStream,
                          QIODevice *PictureStream, QString &HTML);
// The same reading from a given data object (a drop's data).
void GetOleObjectFromClipboard(QObject *Container, const QMimeData *DataObject, QString &Text,
                               bool Formatted, bool WithOle, QIODevice *OleStream, QString &HTML,
                               QString &RTF);
// The files a data object offers (a URI list or a file manager's copy), and
// whether it offers any.
QStringList FilesOf(const QMimeData &mime);
bool HasFiles(const QMimeData &mime);
// Writes all given variants in one step; False when nothing was placed.
// RTF is 8-bit text; HTML is a fragment in Unicode. Metafile is not used here.
bool SetDataToClipboard(const QString &Text, const QString &RTF, const QString &HTML,
                        const QByteArray *Metafile = nullptr);

// A picture on the clipboard (offered as image/png and the other image
// formats); False when the clipboard is busy or the picture is empty.
bool SetClipboardImage(const QImage &Image);

// Clipboard HTML layout with header offsets.
void BuildClipboardHTML(QString &HTML);
QString ExtractHTMLFragment(const QString &HTML);
void ExtractHTMLBody(QString &HTML);

// File-drop block: 20-byte header, NUL-ended UTF-16 names, one more NUL.
QByteArray AllocClipboardText(const QString &FileName);
QByteArray BuildDropFilesBlock(const QStringList &FileNames);
// UTF-16 text with one terminating NUL.
QByteArray AllocClipboardAnsi(const QString &Text);

void SaveClipboard(bool Force, bool Nested);
void RestoreClipboard(bool Force, bool Nested);
void ClearSavedClipboard();
void ClearSavedClipboardLevel(int Level);

// Reports changes of the clipboard made by other programs, 250 ms after the
// last of a burst. Changes carrying the ignore target, and the one change after
// IgnoreNextClipboardChange was set, are not reported.
class TClipboardViewer : public QObject
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TClipboardViewer(QObject *AOwner = nullptr);
    ~TClipboardViewer() override;

    bool Connected() const { return fClbConnected; }
    void SetConnected(bool Value);
    void Reconnect();

    const TNotifyEvent &OnClipboardChanged() const { return fOnClipboardChanged; }
    void SetOnClipboardChanged(TNotifyEvent Handler) { fOnClipboardChanged = std::move(Handler); }

private:
    void ClipboardChanged();
    void DrawTimerTick();

    bool fClbConnected = false;
    TNotifyEvent fOnClipboardChanged;
    QTimer DrawClbTimer;
    QMetaObject::Connection fConnection;
};

// The program's single viewer, created on first use (not connected).
TClipboardViewer &ClipboardViewer();

} // namespace bvx
