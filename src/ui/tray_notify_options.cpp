#include "ui/tray_notify_options.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace bvx
{

namespace
{

constexpr int kFilenameAt = 0;
constexpr int kVisibilityAt = 528;
constexpr int kReserved0At = 532;
constexpr int kTooltipAt = 536;
constexpr int kReserved1At = 1044;
constexpr int kReserved2At = 1636;

template <size_t N>
void ReadUtf16(const char *Data, std::array<char16_t, N> &Out)
{
    for (size_t i = 0; i < N; ++i)
        Out[i] = char16_t(qFromLittleEndian<quint16>(Data + 2 * i));
}

template <size_t N>
void WriteUtf16(char *Data, const std::array<char16_t, N> &In)
{
    for (size_t i = 0; i < N; ++i)
        qToLittleEndian<quint16>(quint16(In[i]), Data + 2 * i);
}

template <size_t N>
QString DecodeRaw(const std::array<char16_t, N> &Raw)
{
    size_t len = 0;
    while (len < N && Raw[len] != 0)
        ++len;
    QString s = QString::fromUtf16(Raw.data(), qsizetype(len));
    // Trimmed of spaces and control characters.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 0x20)
        ++a;
    while (b > a && s[b - 1].unicode() <= 0x20)
        --b;
    return Rot13(s.mid(a, b - a));
}

QString OwnName(const QString &ExeName)
{
    return ExeName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : ExeName;
}

} // namespace

QString Rot13(const QString &S)
{
    QString r = S;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u'a' + (u - u'a' + 13) % 26));
        else if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u'A' + (u - u'A' + 13) % 26));
    }
    return r;
}

QString TIconStreamRecord::Filename() const { return DecodeRaw(FilenameRaw); }
QString TIconStreamRecord::LastVisibleTooltip() const { return DecodeRaw(LastVisibleTooltipRaw); }

void TIconStreamRecord::SetFilename(const QString &Path)
{
    FilenameRaw.fill(0);
    const QString raw = Rot13(Path);
    for (qsizetype i = 0; i < raw.size() && i < qsizetype(FilenameRaw.size()) - 1; ++i)
        FilenameRaw[size_t(i)] = raw[i].unicode();
}

TIconStreamRecord TIconStreamRecord::Read(const char *Data)
{
    TIconStreamRecord r;
    ReadUtf16(Data + kFilenameAt, r.FilenameRaw);
    r.VisibilityRaw = qFromLittleEndian<quint32>(Data + kVisibilityAt);
    r.Reserved0 = qFromLittleEndian<quint32>(Data + kReserved0At);
    ReadUtf16(Data + kTooltipAt, r.LastVisibleTooltipRaw);
    std::memcpy(r.Reserved1.data(), Data + kReserved1At, r.Reserved1.size());
    r.Reserved2 = qFromLittleEndian<quint32>(Data + kReserved2At);
    return r;
}

void TIconStreamRecord::Write(char *Data) const
{
    WriteUtf16(Data + kFilenameAt, FilenameRaw);
    qToLittleEndian<quint32>(VisibilityRaw, Data + kVisibilityAt);
    qToLittleEndian<quint32>(Reserved0, Data + kReserved0At);
    WriteUtf16(Data + kTooltipAt, LastVisibleTooltipRaw);
    std::memcpy(Data + kReserved1At, Reserved1.data(), Reserved1.size());
    qToLittleEndian<quint32>(Reserved2, Data + kReserved2At);
}

bool TIconStreams::LoadFromBuffer(const QByteArray &Value)
{
    if (Value.size() % TIconStreamRecord::kSize != kHeaderSize)
        return false;
    Header = Value.left(kHeaderSize);
    Data.clear();
    const int n = int(Value.size() / TIconStreamRecord::kSize);
    Data.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        Data.push_back(TIconStreamRecord::Read(Value.constData() + kHeaderSize + i * TIconStreamRecord::kSize));
    return true;
}

QByteArray TIconStreams::SaveToBuffer() const
{
    QByteArray r(kHeaderSize + Count() * TIconStreamRecord::kSize, '\0');
    std::memcpy(r.data(), Header.constData(), size_t(qMin<qsizetype>(Header.size(), kHeaderSize)));
    for (int i = 0; i < Count(); ++i)
        Data[size_t(i)].Write(r.data() + kHeaderSize + i * TIconStreamRecord::kSize);
    return r;
}

bool IconPathMatches(const QString &Path, const QString &ExeName)
{
    return !Path.isEmpty() && Path.toLower().contains(OwnName(ExeName).toLower());
}

TTrayIconVisibility IconStreamsVisibility(const QByteArray &Value, const QString &ExeName)
{
    TIconStreams streams;
    if (!streams.LoadFromBuffer(Value))
        return tivHideIconsAndNotifications;
    for (const TIconStreamRecord &r : streams.Data)
        if (IconPathMatches(r.Filename(), ExeName))
            return r.Visibility();
    return tivHideIconsAndNotifications;
}

bool SetIconStreamsVisibility(QByteArray &Value, TTrayIconVisibility Visibility, const QString &ExeName)
{
    TIconStreams streams;
    if (!streams.LoadFromBuffer(Value))
        return false;
    bool matched = false, changed = false;
    for (TIconStreamRecord &r : streams.Data) {
        if (!IconPathMatches(r.Filename(), ExeName))
            continue;
        matched = true;
        if (r.VisibilityRaw != Visibility) {
            r.VisibilityRaw = Visibility;
            changed = true;
        }
    }
    if (changed)
        Value = streams.SaveToBuffer();
    return matched;
}

bool NotifyIconsPromoted(const std::vector<TNotifyIconEntry> &Entries, const QString &ExeName)
{
    for (const TNotifyIconEntry &e : Entries)
        if (IconPathMatches(e.ExecutablePath, ExeName) && e.IsPromoted == 1u)
            return true;
    return false;
}

int WriteNotifyIconsPromoted(std::vector<TNotifyIconEntry> &Entries, bool Promote, const QString &ExeName,
                             const std::function<bool(TNotifyIconEntry &Entry, uint32_t Value)> &Write)
{
    int written = 0;
    for (TNotifyIconEntry &e : Entries)
        if (IconPathMatches(e.ExecutablePath, ExeName) && Write(e, Promote ? 1u : 0u))
            ++written;
    return written;
}

bool SetTrayIconPromoted(bool, const QString &) { return false; }
bool IsTrayIconPromoted(const QString &) { return false; }

} // namespace bvx
