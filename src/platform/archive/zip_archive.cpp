#include "platform/archive/zip_archive.h"

#include "foundation/errors.h"

#include <zip.h>

#include <ctime>

namespace bvx {

namespace {

QString ZipErrorText(zip_error_t *err)
{
    return QString::fromUtf8(zip_error_strerror(err));
}

struct FileCloser {
    void operator()(zip_file_t *f) const
    {
        if (f)
            zip_fclose(f);
    }
};

} // namespace

struct TZipReader::Impl {
    QByteArray bytes; // the source reads this buffer while the archive is open
    zip_t *zip = nullptr;

    zip_int64_t Locate(const QString &name, bool anyCase) const
    {
        const QByteArray utf8 = name.toUtf8();
        return zip_name_locate(zip, utf8.constData(), anyCase ? ZIP_FL_NOCASE : 0);
    }

    // Whether libzip can decrypt and decompress the entry. Asked before an
    // entry is opened: this libzip loses the reading layers it has built when
    // an open fails on a method it does not know (damaged or foreign archives).
    bool Readable(zip_uint64_t index) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, index, 0, &st) != 0)
            return false;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
            !zip_encryption_method_supported(st.encryption_method, 0))
            return false;
        return !(st.valid & ZIP_STAT_COMP_METHOD) ||
               zip_compression_method_supported(st.comp_method, 0);
    }
};

TZipReader::TZipReader(QByteArray bytes) : d(std::make_unique<Impl>())
{
    d->bytes = std::move(bytes);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src =
        zip_source_buffer_create(d->bytes.constData(), zip_uint64_t(d->bytes.size()), 0, &err);
    if (!src) {
        const QString text = ZipErrorText(&err);
        zip_error_fini(&err);
        throw EQozFileError(QStringLiteral("Archive cannot be read: ") + text);
    }
    d->zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!d->zip) {
        zip_source_free(src);
        const QString text = ZipErrorText(&err);
        zip_error_fini(&err);
        throw EQozFileError(QStringLiteral("Not a ZIP archive: ") + text);
    }
    zip_error_fini(&err);
}

TZipReader::~TZipReader()
{
    if (d->zip)
        zip_discard(d->zip);
}

QByteArray TZipReader::RawComment() const
{
    int len = 0;
    const char *comment = zip_get_archive_comment(d->zip, &len, ZIP_FL_ENC_RAW);
    return comment && len > 0 ? QByteArray(comment, len) : QByteArray();
}

QList<TZipEntryInfo> TZipReader::Entries() const
{
    QList<TZipEntryInfo> list;
    const zip_int64_t n = zip_get_num_entries(d->zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(d->zip, zip_uint64_t(i), 0, &st) != 0)
            continue;
        TZipEntryInfo e;
        e.Name = QString::fromUtf8(st.name ? st.name : "");
        e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.CompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.EncryptionMethod = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : 0;
        e.Encrypted = e.EncryptionMethod != ZIP_EM_NONE;
        list.append(e);
    }
    return list;
}

bool TZipReader::HasEntry(const QString &name, bool anyCase) const
{
    return d->Locate(name, anyCase) >= 0;
}

bool TZipReader::AcceptsPassword(const QString &name, const QByteArray &password) const
{
    const zip_int64_t index = d->Locate(name, false);
    if (index < 0 || !d->Readable(zip_uint64_t(index)))
        return false;
    std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index_encrypted(
        d->zip, zip_uint64_t(index), 0, password.isEmpty() ? nullptr : password.constData()));
    if (!f)
        return false;
    char probe[1];
    return zip_fread(f.get(), probe, 1) >= 0;
}

QByteArray TZipReader::Extract(const QString &name, const QByteArray &password,
                               const TZipLimits &limits) const
{
    const zip_int64_t index = d->Locate(name, false);
    if (index < 0)
        throw EQozFileError(QStringLiteral("Archive entry missing: ") + name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d->zip, zip_uint64_t(index), 0, &st) != 0)
        throw EQozFileError(QStringLiteral("Archive entry cannot be read: ") + name);
    const bool sized = st.valid & ZIP_STAT_SIZE;
    if (sized) {
        const quint64 comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if ((limits.MaxEntrySize && st.size > limits.MaxEntrySize) ||
            (limits.MaxRatio && comp > 0 && st.size / comp > limits.MaxRatio))
            throw EQozFileError(QStringLiteral("Archive entry too large: ") + name);
    }
    if (!d->Readable(zip_uint64_t(index)))
        throw EQozFileError(QStringLiteral("Archive entry cannot be opened: ") + name);
    zip_file_t *raw = zip_fopen_index_encrypted(d->zip, zip_uint64_t(index), 0,
                                                password.isEmpty() ? nullptr : password.constData());
    if (!raw) {
        const int code = zip_error_code_zip(zip_get_error(d->zip));
        zip_error_clear(d->zip);
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            throw EQozPassError(QStringLiteral("Wrong archive password"));
        throw EQozFileError(QStringLiteral("Archive entry cannot be opened: ") + name);
    }
    std::unique_ptr<zip_file_t, FileCloser> f(raw);
    QByteArray out;
    if (sized && (!limits.MaxEntrySize || st.size <= limits.MaxEntrySize))
        out.reserve(qsizetype(st.size));
    char buf[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(f.get()));
            if (code == ZIP_ER_WRONGPASSWD)
                throw EQozPassError(QStringLiteral("Wrong archive password"));
            throw EQozFileError(QStringLiteral("Archive entry is damaged: ") + name);
        }
        if (n == 0)
            break;
        out.append(buf, qsizetype(n));
        if (limits.MaxEntrySize && quint64(out.size()) > limits.MaxEntrySize)
            throw EQozFileError(QStringLiteral("Archive entry too large: ") + name);
        // A size in the directory that understates the entry is not trusted.
        const quint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (limits.MaxRatio && packed > 0 && quint64(out.size()) / packed > limits.MaxRatio)
            throw EQozFileError(QStringLiteral("Archive entry too large: ") + name);
    }
    // A CRC mismatch (AE-1, traditional) is reported when the entry is closed.
    if (zip_fclose(f.release()) != 0)
        throw EQozFileError(QStringLiteral("Archive entry is damaged: ") + name);
    return out;
}

void TZipWriter::Add(const QString &name, const QByteArray &data, const QByteArray &password)
{
    for (Pending &e : fEntries) {
        if (e.Name == name) {
            e.Data = data;
            e.Password = password;
            return;
        }
    }
    fEntries.append({name, data, password});
}

QByteArray TZipWriter::Save(const QByteArray &comment) const
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!out) {
        zip_error_fini(&err);
        throw EQozFileError(QStringLiteral("Archive cannot be created"));
    }
    zip_source_keep(out);
    auto fail = [&](zip_t *z, const QString &what) {
        const QString text = z ? ZipErrorText(zip_get_error(z)) : ZipErrorText(&err);
        if (z)
            zip_discard(z);
        zip_source_free(out);
        zip_error_fini(&err);
        throw EQozFileError(what + text);
    };
    zip_t *z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    if (!z)
        fail(nullptr, QStringLiteral("Archive cannot be created: "));
    // The entry sources read these buffers until zip_close.
    for (const Pending &e : fEntries) {
        zip_source_t *src = zip_source_buffer(z, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        if (!src)
            fail(z, QStringLiteral("Archive entry cannot be added: "));
        const QByteArray name = e.Name.toUtf8();
        const zip_int64_t idx =
            zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            fail(z, QStringLiteral("Archive entry cannot be added: "));
        }
        zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_DOS, 0x20);
        zip_file_set_mtime(z, zip_uint64_t(idx), time(nullptr), 0);
        if (!e.Password.isEmpty() &&
            zip_file_set_encryption(z, zip_uint64_t(idx), ZIP_EM_AES_128, e.Password.constData()) != 0)
            fail(z, QStringLiteral("Archive entry cannot be encrypted: "));
    }
    if (!comment.isEmpty() &&
        zip_set_archive_comment(z, comment.constData(), zip_uint16_t(comment.size())) != 0)
        fail(z, QStringLiteral("Archive comment cannot be set: "));
    if (zip_close(z) != 0)
        fail(z, QStringLiteral("Archive cannot be written: "));

    QByteArray result;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        result.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(out, result.data(), st.size);
        zip_source_close(out);
        if (n != zip_int64_t(st.size))
            result.clear();
    }
    zip_source_free(out);
    zip_error_fini(&err);
    if (result.isEmpty())
        throw EQozFileError(QStringLiteral("Archive cannot be written"));
    return result;
}

} // namespace bvx
