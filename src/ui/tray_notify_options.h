#pragma once
// Keeping the program's notification-area icon always shown. The desktop
// here keeps no per-icon setting that a program could change, so the two
// routines answer "not promoted". What stays is the format of the binary
// icon list that such a setting is kept in elsewhere (a 20-byte header and
// 1640-byte records whose texts are ROT13-rotated UTF-16) and the rules by
// which an icon entry is found and changed, as pure functions over entries.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bvx
{

enum TTrayIconVisibility : uint32_t {
    tivOnlyNotifications = 0,
    tivHideIconsAndNotifications = 1,
    tivShowIconsAndNotifications = 2,
};

// Letters A-Z and a-z move 13 places in their alphabet; all else stays.
QString Rot13(const QString &S);

// One icon of the binary list, 1640 bytes little-endian.
struct TIconStreamRecord {
    static constexpr int kSize = 1640;
    std::array<char16_t, 264> FilenameRaw{};
    uint32_t VisibilityRaw = 0;
    uint32_t Reserved0 = 0;
    std::array<char16_t, 254> LastVisibleTooltipRaw{};
    std::array<uint8_t, 592> Reserved1{};
    uint32_t Reserved2 = 0;

    // The raw text up to its first zero, trimmed, then ROT13-decoded.
    QString Filename() const;
    QString LastVisibleTooltip() const;
    TTrayIconVisibility Visibility() const { return TTrayIconVisibility(VisibilityRaw); }
    void SetFilename(const QString &Path);

    static TIconStreamRecord Read(const char *Data);
    void Write(char *Data) const;
};

class TIconStreams
{
public:
    static constexpr int kHeaderSize = 20;
    // False, and nothing kept, unless the size is 20 plus whole records.
    bool LoadFromBuffer(const QByteArray &Value);
    QByteArray SaveToBuffer() const;
    int Count() const { return int(Data.size()); }

    QByteArray Header = QByteArray(kHeaderSize, '\0');
    std::vector<TIconStreamRecord> Data;
    uint32_t aType = 3; // the stored value's type, reused when it is written
};

// An entry or record belongs to ExeName when its lower-cased path contains the
// lower-cased ExeName; an empty ExeName stands for the program's own file name.
bool IconPathMatches(const QString &Path, const QString &ExeName);

// The visibility of the first record of ExeName; hidden when none matches or
// the value is malformed.
TTrayIconVisibility IconStreamsVisibility(const QByteArray &Value, const QString &ExeName);
// Gives every record of ExeName the visibility. Value is rewritten only when a
// record changed; false when none matches or the value is malformed (then
// Value stays as it is).
bool SetIconStreamsVisibility(QByteArray &Value, TTrayIconVisibility Visibility, const QString &ExeName);

// One icon of the per-icon settings: its executable path (empty when the
// entry names none) and its promotion value when it has one.
struct TNotifyIconEntry {
    QString ExecutablePath;
    std::optional<uint32_t> IsPromoted;
};
// Some entry of ExeName is promoted.
bool NotifyIconsPromoted(const std::vector<TNotifyIconEntry> &Entries, const QString &ExeName);
// Writes the promotion into every entry of ExeName through Write (false when a
// write fails); the number of successful writes.
int WriteNotifyIconsPromoted(std::vector<TNotifyIconEntry> &Entries, bool Promote, const QString &ExeName,
                             const std::function<bool(TNotifyIconEntry &Entry, uint32_t Value)> &Write);

// No per-icon setting exists on this desktop: false.
bool SetTrayIconPromoted(bool Promote, const QString &ExeName);
bool IsTrayIconPromoted(const QString &ExeName);

} // namespace bvx
