// .qzp phrase archives as they come from outside: the comment, the password
// check and the entry under the limits for untrusted archives, then the
// whole load of a phrase file from them (document, nodes, triggers).
#include "fuzz_target.h"

#include "phrasefiles/file_fixture.h"
#include "phrasefiles/qzp_archive.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    fuzz::Refusable([&] { (void)ReadQzpArchive(bytes, QzpArchivePassword(), true, true); });
    fuzz::Refusable([&] { (void)ReadQzpArchive(bytes, QzpArchivePassword(), true); });
    fuzz::Refusable([&] {
        TQzpArchive archive;
        archive.Open(bytes, true);
        (void)archive.Comment();
        const QString entry = QStringLiteral("phrases.qzp");
        if (archive.HasEntry(entry)) {
            (void)archive.AcceptsPassword(entry, QzpUserPassword(QStringLiteral("secret")));
            (void)archive.ExtractEntry(entry);
        }
    });
    (void)QzpCommentLines(bytes);
    test::FileFixture fx;
    TQozFile *f = fx.NewFile();
    fuzz::Refusable([&] { (void)f->LoadFromArchiveBytes(bytes, true); });
    fx.main.reset();
    return 0;
}
