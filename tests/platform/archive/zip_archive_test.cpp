#include "foundation/errors.h"
#include "platform/archive/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

using namespace bvx;

namespace {

// An archive with a traditionally encrypted entry, made with libzip directly.
QByteArray TraditionalArchive(const QByteArray &data, const char *password)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(out);
    zip_t *z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t idx = zip_file_add(z, "old.txt", src, 0);
    zip_file_set_encryption(z, zip_uint64_t(idx), ZIP_EM_TRAD_PKWARE, password);
    zip_close(z);
    zip_stat_t st;
    zip_source_stat(out, &st);
    QByteArray bytes(qsizetype(st.size), '\0');
    zip_source_open(out);
    zip_source_read(out, bytes.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&err);
    return bytes;
}

} // namespace

TEST(ZipArchive, EntriesPasswordsAndComment)
{
    TZipWriter w;
    w.Add(QStringLiteral("phrases.qzp"), QByteArray("document bytes"), QByteArray("key-1"));
    w.Add(QStringLiteral("Plain.txt"), QByteArray("open"), QByteArray());
    const QByteArray bytes = w.Save("line 1\r\nline 2");
    TZipReader r(bytes);
    EXPECT_EQ(r.RawComment(), QByteArray("line 1\r\nline 2"));
    const QList<TZipEntryInfo> entries = r.Entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].EncryptionMethod, ZIP_EM_AES_128);
    EXPECT_FALSE(entries[1].Encrypted);
    EXPECT_TRUE(r.HasEntry(QStringLiteral("plain.TXT"), true));
    EXPECT_FALSE(r.HasEntry(QStringLiteral("plain.TXT"), false));

    struct Case {
        const char *name;
        QByteArray password;
        bool accepted;
    };
    for (const Case &c : {Case{"right", "key-1", true}, Case{"wrong", "key-2", false},
                          Case{"none", QByteArray(), false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.AcceptsPassword(QStringLiteral("phrases.qzp"), c.password), c.accepted);
        if (c.accepted)
            EXPECT_EQ(r.Extract(QStringLiteral("phrases.qzp"), c.password), QByteArray("document bytes"));
        else
            EXPECT_THROW(r.Extract(QStringLiteral("phrases.qzp"), c.password), EQozPassError);
    }
    EXPECT_EQ(r.Extract(QStringLiteral("Plain.txt"), QByteArray()), QByteArray("open"));
    EXPECT_THROW(r.Extract(QStringLiteral("missing"), QByteArray()), EQozFileError);
}

TEST(ZipArchive, TraditionalEncryptionAndDamage)
{
    const QByteArray bytes = TraditionalArchive("older entry", "pw");
    TZipReader r(bytes);
    EXPECT_EQ(r.Extract(QStringLiteral("old.txt"), "pw"), QByteArray("older entry"));

    // A flipped byte inside the entry's data is caught (CRC or authentication).
    TZipWriter w;
    w.Add(QStringLiteral("e"), QByteArray(4000, 'x') + "tail", "k");
    QByteArray damaged = w.Save({});
    damaged[60] = char(damaged[60] ^ 0x55);
    EXPECT_THROW(TZipReader(damaged).Extract(QStringLiteral("e"), "k"), Error);

    EXPECT_THROW(TZipReader(QByteArray("no archive")), EQozFileError);
}

TEST(ZipArchive, LimitsOfUntrustedArchives)
{
    TZipWriter w;
    w.Add(QStringLiteral("big"), QByteArray(1 << 20, 'a'), QByteArray());
    TZipReader r(w.Save({}));
    TZipLimits ratio;
    ratio.MaxRatio = 200;
    EXPECT_THROW(r.Extract(QStringLiteral("big"), {}, ratio), EQozFileError);
    TZipLimits size;
    size.MaxEntrySize = 1000;
    EXPECT_THROW(r.Extract(QStringLiteral("big"), {}, size), EQozFileError);
    EXPECT_EQ(r.Extract(QStringLiteral("big"), {}).size(), 1 << 20);
}

TEST(ZipArchive, EntryOfAnUnknownEncryptionIsRefused)
{
    TZipWriter w;
    w.Add(QStringLiteral("a.txt"), QByteArray(300, 'a'), QByteArray());
    QByteArray bytes = w.Save(QByteArray());
    // Mark the entry encrypted with strong encryption (bits 0 and 6 of the
    // flags) in its local header and its central directory entry.
    for (const char *sig : {"PK\x03\x04", "PK\x01\x02"}) {
        const qsizetype at = bytes.indexOf(QByteArray(sig, 4));
        ASSERT_GE(at, 0);
        const qsizetype flags = at + (sig[2] == 3 ? 6 : 8);
        bytes[flags] = char(bytes[flags] | 0x41);
    }
    TZipReader zip(bytes);
    ASSERT_TRUE(zip.HasEntry(QStringLiteral("a.txt")));
    // Refused before libzip opens it (whose failed open would lose memory the
    // leak check of the test run reports).
    EXPECT_FALSE(zip.AcceptsPassword(QStringLiteral("a.txt"), QByteArray("pw")));
    EXPECT_THROW(zip.Extract(QStringLiteral("a.txt"), QByteArray("pw")), EQozFileError);
}
