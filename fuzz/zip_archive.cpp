// The zip layer: the central directory, every listed entry with and
// without a password, under the limits for archives from outside.
#include "fuzz_target.h"

#include "platform/archive/zip_archive.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    fuzz::Refusable([&] {
        TZipReader zip(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
        (void)zip.RawComment();
        TZipLimits limits;
        limits.MaxEntrySize = 16 * 1024 * 1024;
        limits.MaxRatio = 200;
        for (const TZipEntryInfo &e : zip.Entries()) {
            (void)zip.HasEntry(e.Name, true);
            for (const QByteArray &pw : {QByteArray(), QByteArray("secret")}) {
                (void)zip.AcceptsPassword(e.Name, pw);
                fuzz::Refusable([&] { (void)zip.Extract(e.Name, pw, limits); });
            }
        }
    });
    return 0;
}
