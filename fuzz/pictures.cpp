// Icon files and picture headers: the image of an icon file for each size
// and depth, and the class detection and loading of stored pictures.
#include "fuzz_target.h"

#include "ui/dpi_icons.h"
#include "ui/graphics_colours.h"

#include <QBuffer>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    for (int size : {16, 32, 48})
        for (int bits : {8, 32})
            fuzz::Refusable([&] { (void)PickIconImage(bytes, size, bits); });
    TGraphicClass cls;
    (void)FindGraphicClass(bytes.constData(), cls, bytes.size());
    fuzz::Refusable([&] {
        TGraphic g;
        (void)LoadGraphicFromBuffer(bytes, g);
    });
    fuzz::Refusable([&] {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        TGraphic g;
        (void)LoadGraphicFromStream(b, g);
    });
    return 0;
}
