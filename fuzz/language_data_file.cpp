// The language data file of the translated texts.
#include "fuzz_target.h"

#include "ui/language_data_file.h"

using namespace bvx;

BVX_FUZZ_TARGET
{
    TLanguageData data;
    int bad = 0;
    fuzz::Refusable([&] { data.LoadFromData(fuzz::Bytes(Data, Size), &bad); });
    for (qint64 id : {qint64(0), qint64(1), qint64(100), qint64(4294967295LL), qint64(-1)})
        (void)data.String(id);
    return 0;
}
