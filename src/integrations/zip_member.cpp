#include "integrations/zip_member.h"

#include <QFile>

#include <zip.h>

namespace bvx
{

namespace
{

constexpr zip_uint64_t kMaxMember = zip_uint64_t(256) << 20;
constexpr zip_uint64_t kMaxRatio = 200;

struct TZipFile {
    zip_t *Z = nullptr;
    ~TZipFile()
    {
        if (Z)
            zip_discard(Z);
    }
};

} // namespace

bool ReadZipMember(const QString &FileName, const char *Member, QByteArray &Out, QString &Error)
{
    int err = 0;
    TZipFile zf;
    zf.Z = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &err);
    if (!zf.Z) {
        zip_error_t e;
        zip_error_init_with_code(&e, err);
        Error = QStringLiteral("%1: %2").arg(FileName, QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zf.Z, Member, ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        Error = QStringLiteral("%1: no %2").arg(FileName, QString::fromLatin1(Member));
        return false;
    }
    const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (st.size > kMaxMember || (st.size > 4096 && st.size / qMax<zip_uint64_t>(packed, 1) > kMaxRatio)) {
        Error = QStringLiteral("%1: %2 is too large").arg(FileName, QString::fromLatin1(Member));
        return false;
    }
    zip_file_t *f = zip_fopen_index(zf.Z, st.index, 0);
    if (!f) {
        Error = QStringLiteral("%1: %2").arg(FileName, QString::fromUtf8(zip_strerror(zf.Z)));
        return false;
    }
    Out.resize(qsizetype(st.size));
    const zip_int64_t n = st.size ? zip_fread(f, Out.data(), st.size) : 0;
    // A member that holds more than its directory says is damaged.
    char extra = 0;
    const zip_int64_t more = zip_fread(f, &extra, 1);
    zip_fclose(f);
    if (n != zip_int64_t(st.size) || more != 0) {
        Error = QStringLiteral("%1: %2 is damaged").arg(FileName, QString::fromLatin1(Member));
        Out.clear();
        return false;
    }
    return true;
}


} // namespace bvx
