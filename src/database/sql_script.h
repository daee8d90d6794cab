#pragma once
// Splitting of creation and upgrade scripts into statements. A statement ends
// at the terminator (";" at first); "SET TERM x;" changes it (Firebird),
// "delimiter x" changes it (MySQL), a line "GO" ends a batch (MS SQL). Comments
// in slash-star brackets and after "--" are dropped; literals are kept as they
// are. No parameter, macro or template expansion takes place.

#include <QString>
#include <QStringList>

namespace bvx {

QStringList SplitSQLScript(const QString &script);

// Script text of a resource: UTF-16 LE or UTF-8 with a byte-order mark, else
// UTF-8 (plain ASCII included).
QString DecodeScriptBytes(const QByteArray &bytes);

} // namespace bvx
