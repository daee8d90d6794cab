// Phone and cloud index phrase files (.qza, .qzi) as they come from another
// device: the bytes are the file, opened the way the program opens a local
// file of that name; what loads is written in the same form again and that
// form must load too.
#include "fuzz_target.h"

#include "phrasefiles/file_fixture.h"

#include <cstdlib>

using namespace bvx;

BVX_FUZZ_TARGET
{
    test::FileFixture fx;
    for (const char *name : {"shared.qzi", "phone.qza"}) {
        const QString path = fx.Path(QString::fromLatin1(name));
        test::FileFixture::WriteAll(path, fuzz::Bytes(Data, Size));
        TQozFile *f = fx.NewFile(QStringLiteral("Index"));
        fuzz::Refusable([&] { f->SetLocationPath(path); });
        if (!f->IsMobileFile())
            std::abort();
        if (!f->LoadFile())
            continue;
        // The program's own form of what it read is read back whole.
        const QByteArray again = f->GenerateMobileDocument(false);
        const QString copy = fx.Path(QStringLiteral("again_") + QString::fromLatin1(name));
        test::FileFixture::WriteAll(copy, again);
        TQozFile *g = fx.NewFile(QStringLiteral("Again"));
        fuzz::Refusable([&] { g->SetLocationPath(copy); });
        if (!g->LoadFile())
            std::abort();
    }
    fx.main.reset();
    return 0;
}
