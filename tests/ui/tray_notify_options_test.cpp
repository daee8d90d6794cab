#include "ui/tray_notify_options.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

TIconStreamRecord Record(const QString &Path, TTrayIconVisibility Visibility)
{
    TIconStreamRecord r;
    r.SetFilename(Path);
    r.VisibilityRaw = Visibility;
    r.Reserved0 = 0xA1B2C3D4;
    r.Reserved1.fill(0x5A);
    r.Reserved2 = 7;
    return r;
}

QByteArray Streams(std::initializer_list<TIconStreamRecord> Records)
{
    TIconStreams s;
    s.Header = QByteArray("HEADER-KEPT-AS-READ!");
    s.Data.assign(Records);
    return s.SaveToBuffer();
}

} // namespace

TEST(TrayNotifyOptions, IconStreamsHoldAHeaderAndWholeRecords)
{
    const QByteArray two = Streams({Record(QStringLiteral("C:\\Apps\\Brevantix.exe"), tivShowIconsAndNotifications),
                                    Record(QStringLiteral("/usr/bin/other"), tivOnlyNotifications)});
    ASSERT_EQ(two.size(), 20 + 2 * 1640);
    // Texts are stored ROT13-rotated, little-endian.
    EXPECT_EQ(two.mid(20, 4), QByteArray("P\0:\0", 4));
    EXPECT_EQ(two.mid(20 + 528, 4), QByteArray("\2\0\0\0", 4));

    TIconStreams s;
    ASSERT_TRUE(s.LoadFromBuffer(two));
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Header, QByteArray("HEADER-KEPT-AS-READ!"));
    EXPECT_EQ(s.Data[0].Filename(), QStringLiteral("C:\\Apps\\Brevantix.exe"));
    EXPECT_EQ(s.Data[0].Visibility(), tivShowIconsAndNotifications);
    EXPECT_EQ(s.Data[1].Reserved0, 0xA1B2C3D4u);
    EXPECT_EQ(s.Data[1].Reserved1[591], 0x5A);
    EXPECT_EQ(s.SaveToBuffer(), two);

    for (qsizetype size : {qsizetype(21 + 1640), qsizetype(19), qsizetype(1640)}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(TIconStreams().LoadFromBuffer(QByteArray(size, 'x')));
    }
    EXPECT_TRUE(TIconStreams().LoadFromBuffer(QByteArray(20, 'x')));
}

TEST(TrayNotifyOptions, TextsEndAtTheFirstZeroAreTrimmedThenDecoded)
{
    TIconStreamRecord r;
    const QString raw = QStringLiteral("  \tUryyb, Jbeyq!\r ");
    for (int i = 0; i < raw.size(); ++i)
        r.LastVisibleTooltipRaw[size_t(i)] = raw[i].unicode();
    r.LastVisibleTooltipRaw[size_t(raw.size() + 1)] = u'Z'; // after the zero: ignored
    EXPECT_EQ(r.LastVisibleTooltip(), QStringLiteral("Hello, World!"));
    EXPECT_EQ(Rot13(QStringLiteral("AZaz09-\u00e9")), QStringLiteral("NMnm09-\u00e9"));
    EXPECT_EQ(TIconStreamRecord().Filename(), QString());
}

TEST(TrayNotifyOptions, IconStreamsVisibilityOfTheProgramsRecords)
{
    const TIconStreamRecord mine = Record(QStringLiteral("D:\\Other Folder\\BREVANTIX.EXE"), tivHideIconsAndNotifications);
    const TIconStreamRecord again = Record(QStringLiteral("/opt/brevantix.exe"), tivHideIconsAndNotifications);
    const TIconStreamRecord other = Record(QStringLiteral("/usr/bin/editor"), tivOnlyNotifications);
    const QString exe = QStringLiteral("Brevantix.exe");

    QByteArray value = Streams({other, mine, again});
    EXPECT_EQ(IconStreamsVisibility(value, exe), tivHideIconsAndNotifications);
    ASSERT_TRUE(SetIconStreamsVisibility(value, tivShowIconsAndNotifications, exe));
    TIconStreams s;
    ASSERT_TRUE(s.LoadFromBuffer(value));
    // Every matching record changed, the other one not.
    EXPECT_EQ(s.Data[0].Visibility(), tivOnlyNotifications);
    EXPECT_EQ(s.Data[1].Visibility(), tivShowIconsAndNotifications);
    EXPECT_EQ(s.Data[2].Visibility(), tivShowIconsAndNotifications);
    EXPECT_EQ(IconStreamsVisibility(value, exe), tivShowIconsAndNotifications);

    // The visibility it already has: success, nothing written.
    QByteArray same = Streams({mine});
    const QByteArray before = same;
    EXPECT_TRUE(SetIconStreamsVisibility(same, tivHideIconsAndNotifications, exe));
    EXPECT_EQ(same.constData(), before.constData());

    // No record of the program: false, unchanged; a malformed value is never written.
    QByteArray none = Streams({other});
    EXPECT_FALSE(SetIconStreamsVisibility(none, tivShowIconsAndNotifications, exe));
    EXPECT_EQ(IconStreamsVisibility(none, exe), tivHideIconsAndNotifications);
    QByteArray bad = Streams({mine}) + 'x';
    const QByteArray badBefore = bad;
    EXPECT_FALSE(SetIconStreamsVisibility(bad, tivShowIconsAndNotifications, exe));
    EXPECT_EQ(bad, badBefore);
    EXPECT_EQ(IconStreamsVisibility(bad, exe), tivHideIconsAndNotifications);
}

TEST(TrayNotifyOptions, NotifyIconEntriesOfTheProgram)
{
    const QString exe = QStringLiteral("brevantix");
    std::vector<TNotifyIconEntry> entries = {
        {QStringLiteral("C:\\Program Files\\Brevantix\\BREVANTIX.exe"), 0u},
        {QString(), 1u}, // no path: never matches
        {QStringLiteral("/home/u/bin/brevantix"), std::nullopt},
        {QStringLiteral("/usr/bin/editor"), 1u},
    };
    EXPECT_FALSE(NotifyIconsPromoted(entries, exe));
    // Both matching entries are written; one write failing still counts the other.
    int calls = 0;
    const int written = WriteNotifyIconsPromoted(entries, true, exe, [&](TNotifyIconEntry &E, uint32_t V) {
        ++calls;
        if (calls == 1)
            return false;
        E.IsPromoted = V;
        return true;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(NotifyIconsPromoted(entries, exe));
    EXPECT_EQ(entries[0].IsPromoted, 0u);
    EXPECT_EQ(entries[2].IsPromoted, 1u);
    EXPECT_FALSE(IconPathMatches(QString(), exe));
    EXPECT_FALSE(IconPathMatches(QString(), QString()));
    // The desktop keeps no such setting: never promoted.
    EXPECT_FALSE(SetTrayIconPromoted(true, QString()));
    EXPECT_FALSE(IsTrayIconPromoted(QString()));
}
