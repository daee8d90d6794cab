// The event reader of the program's XML files: the 8-bit and UTF-16 stream
// readers and the line reader.
#include "fuzz_target.h"

#include "foundation/xml_event_reader.h"

#include <QBuffer>

using namespace bvx;

BVX_FUZZ_TARGET
{
    const QByteArray bytes = fuzz::Bytes(Data, Size);
    // Every element asks for its children and its text, as the document readers do.
    TXMLTagEvent tag;
    qint64 seen = 0;
    TXMLDataEvent data = [&](const QString &Name, const QString &Text) {
        seen += Name.size() + Text.size();
    };
    tag = [&](PXMLTag T) {
        T->TagEvent = tag;
        T->DataEvent = data;
    };
    for (int reader = 0; reader < 3; ++reader) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        fuzz::Refusable([&] {
            if (reader == 0)
                ParseFileXML(buffer, data, tag);
            else if (reader == 1)
                ParseFolderXML(buffer, data, tag);
            else
                ParseXMLLines(buffer, data, tag);
        });
    }
    fuzz::Refusable([&] { ParseXMLText(fuzz::Utf8(Data, Size), data, tag); });
    return 0;
}
