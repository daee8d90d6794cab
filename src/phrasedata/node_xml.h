#pragma once
// Value forms and decoding families of node XML and its reader into a tree.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "foundation/value_codec.h"

namespace bvx {

class TCustomQozFolder;
class TQozData;

// Closing steps of every node with triggers when its own element closes.
void FinishTriggerNode(TQozData *node, const QString &tagName);

// Encoding type of a document of a file version (major*1000000+minor*1000+release).
int DocumentEncodingType(qint64 fileVersion);
QString TriggerDecode(const QString &s, int encType);
QString FileNameDecode(const QString &s, int encType);
// Decoding families of the elements; the codec itself is DecodeStoredValue.
QString ContentDecode(const QString &s, int encType, bool compressed, bool html);
QByteArray ContentDecodeBytes(const QString &s, int encType, bool compressed, qint64 fileVersion);

// Value forms of the elements.
QString XMLDateText(const QDateTime &dt);
bool ParseXMLDate(const QString &s, QDateTime &dt);
bool ParseXMLBool(const QString &s, bool fallback);
bool ParseXMLInt(const QString &s, int &value);
inline QString XMLBoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Reads node XML into a folder: elements opening inside the folder's context
// reach its OnTag, closing ones the OnDataTag of their context's node.
// Throws EQozXMLError on a mismatched or missing closing tag.
void ParseFolderXML(const QString &text, TCustomQozFolder *folder);
// The same for the UTF-16LE stream form.
void ParseFolderXMLStream(const QByteArray &stream, TCustomQozFolder *folder);

} // namespace bvx
