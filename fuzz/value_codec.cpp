// Stored values in every encoding, the entity and Base64 decoders and the
// byte-order-mark check of streams.
#include "fuzz_target.h"

#include "foundation/value_codec.h"

#include <QBuffer>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QString text = fuzz::Latin1(Data, Size);
    const QString utf8 = fuzz::Utf8(Data, Size);
    for (int enc = 0; enc <= 6; ++enc) {
        fuzz::Refusable([&] { (void)DecodeStoredValue(text, enc); });
        fuzz::Refusable([&] { (void)DecodeStoredValue(utf8, enc); });
    }
    (void)XMLUnescape(utf8);
    fuzz::Refusable([&] { (void)Base64DecodeUtf8(text); });
    fuzz::Refusable([&] { (void)Base64DecodeAnsi(text); });
    QBuffer b;
    b.setData(fuzz::Bytes(Data, Size));
    b.open(QIODevice::ReadOnly);
    fuzz::Refusable([&] { (void)DetectStreamEncoding(b); });
    return 0;
}
