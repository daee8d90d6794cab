#include "phrasefiles/qzp_archive.h"

#include "foundation/builtin_secrets.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <zip.h>

#include <memory>

namespace bvx {

namespace {

constexpr quint64 MaxUntrustedEntry = 512ull * 1024 * 1024;
constexpr quint64 MaxUntrustedRatio = 200;

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

QString ZipErrorText(zip_error_t *err)
{
    return QString::fromUtf8(zip_error_strerror(err));
}

ZipPtr OpenFromBytes(const QByteArray &bytes)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &err);
    if (!src) {
        const QString text = ZipErrorText(&err);
        zip_error_fini(&err);
        throw EQozFileError(QStringLiteral("Archive cannot be read: ") + text);
    }
    zip_t *z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        zip_source_free(src);
        const QString text = ZipErrorText(&err);
        zip_error_fini(&err);
        throw EQozFileError(QStringLiteral("Not a phrase archive: ") + text);
    }
    zip_error_fini(&err);
    return ZipPtr(z);
}

QStringList ReadComment(zip_t *z)
{
    int len = 0;
    const char *comment = zip_get_archive_comment(z, &len, ZIP_FL_ENC_RAW);
    if (!comment || len <= 0)
        return {};
    const QByteArray raw(comment, len);
    // Written as UTF-8 here; older archives carry CP1252.
    QString text = QString::fromUtf8(raw);
    if (text.contains(QChar::ReplacementCharacter))
        text = AnsiToString(raw);
    return text.split(QStringLiteral("\r\n"));
}

QByteArray ExtractFrom(zip_t *z, const QString &name, const QByteArray &password, bool untrusted)
{
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_name_locate(z, utf8.constData(), 0);
    if (index < 0)
        throw EQozFileError(QStringLiteral("Archive entry missing: ") + name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0)
        throw EQozFileError(QStringLiteral("Archive entry cannot be read: ") + name);
    if (untrusted && (st.valid & ZIP_STAT_SIZE)) {
        const quint64 comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (st.size > MaxUntrustedEntry || (comp > 0 && st.size / comp > MaxUntrustedRatio))
            throw EQozFileError(QStringLiteral("Archive entry too large: ") + name);
    }
    zip_file_t *f = zip_fopen_index_encrypted(z, index, 0,
                                              password.isEmpty() ? nullptr : password.constData());
    if (!f) {
        const int code = zip_error_code_zip(zip_get_error(z));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            throw EQozPassError(QStringLiteral("Wrong archive password"));
        throw EQozFileError(QStringLiteral("Archive entry cannot be opened: ")
                            + ZipErrorText(zip_get_error(z)));
    }
    QByteArray out;
    if (st.valid & ZIP_STAT_SIZE)
        out.reserve(qsizetype(st.size));
    char buf[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(f));
            zip_fclose(f);
            if (code == ZIP_ER_WRONGPASSWD)
                throw EQozPassError(QStringLiteral("Wrong archive password"));
            throw EQozFileError(QStringLiteral("Archive entry is damaged: ") + name);
        }
        if (n == 0)
            break;
        out.append(buf, qsizetype(n));
        if (untrusted && quint64(out.size()) > MaxUntrustedEntry) {
            zip_fclose(f);
            throw EQozFileError(QStringLiteral("Archive entry too large: ") + name);
        }
    }
    // zip_fclose reports a CRC mismatch (AE-1) here.
    if (zip_fclose(f) != 0)
        throw EQozFileError(QStringLiteral("Archive entry is damaged: ") + name);
    return out;
}

} // namespace

QByteArray QzpArchivePassword()
{
    return StringToAnsi(GetBuiltinKey());
}

QByteArray WriteQzpArchive(const QByteArray &document, const QStringList &comment,
                           const QByteArray &password)
{
    TQzpArchive a(password);
    a.AddEntry(QString::fromLatin1(QzpEntryName), document);
    return a.Save(comment);
}

TQzpContents ReadQzpArchive(const QByteArray &bytes, const QByteArray &password, bool untrusted,
                            bool commentOnly)
{
    ZipPtr z = OpenFromBytes(bytes);
    TQzpContents c;
    c.Comment = ReadComment(z.get());
    if (!commentOnly)
        c.Document = ExtractFrom(z.get(), QString::fromLatin1(QzpEntryName), password, untrusted);
    return c;
}

TQzpArchive::TQzpArchive(QByteArray password) : fPassword(std::move(password)) {}

void TQzpArchive::AddEntry(const QString &name, const QByteArray &data)
{
    for (auto &e : fEntries) {
        if (e.first == name) {
            e.second = data;
            return;
        }
    }
    fEntries.append({name, data});
}

QByteArray TQzpArchive::ExtractEntry(const QString &name)
{
    for (const auto &e : fEntries)
        if (e.first == name)
            return e.second;
    if (fBytes.isEmpty())
        throw EQozFileError(QStringLiteral("Archive entry missing: ") + name);
    ZipPtr z = OpenFromBytes(fBytes);
    return ExtractFrom(z.get(), name, fPassword, false);
}

void TQzpArchive::Open(const QByteArray &bytes)
{
    ZipPtr z = OpenFromBytes(bytes);
    fComment = ReadComment(z.get());
    fBytes = bytes;
    fEntries.clear();
}

QByteArray TQzpArchive::Save(const QStringList &comment) const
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
    // The sources below read these buffers until zip_close.
    for (const auto &e : fEntries) {
        zip_source_t *src = zip_source_buffer(z, e.second.constData(), e.second.size(), 0);
        if (!src)
            fail(z, QStringLiteral("Archive entry cannot be added: "));
        const QByteArray name = e.first.toUtf8();
        const zip_int64_t idx = zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            fail(z, QStringLiteral("Archive entry cannot be added: "));
        }
        zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_DOS, 0x20);
        zip_file_set_mtime(z, zip_uint64_t(idx), time(nullptr), 0);
        if (!fPassword.isEmpty()
            && zip_file_set_encryption(z, zip_uint64_t(idx), ZIP_EM_AES_128, fPassword.constData()) != 0)
            fail(z, QStringLiteral("Archive entry cannot be encrypted: "));
    }
    const QByteArray text = comment.join(QStringLiteral("\r\n")).toUtf8();
    if (zip_set_archive_comment(z, text.constData(), zip_uint16_t(text.size())) != 0)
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
