#pragma once
// Enciphering of the literal text inside macro parameters of stored phrase
// texts, so that passwords, addresses or SQL in parameters are not readable
// in a database while macro names and structure stay visible.
//
// Pieces are enciphered with EncryptStr under the macro key and the codec IV,
// so an enciphered piece is Base64 without braces, blanks or line breaks.
// The parameters of "insert", "msgbox", "embed", "docgen", "formphrasecombo"
// and "setphrase" stay plain; the earlier form excluded only the first two.

#include <QByteArray>
#include <QString>

#include <functional>

namespace bvx
{

// Top-level calls pass InMacro = false. IsRtf: macros are written "\{#" … "\}".
QString EncryptMacroText(const QString &S, bool InMacro, bool IsRtf);
// The same walk deciphering; OldExclusions selects the earlier two-name list.
QString DecryptMacroText(const QString &S, bool InMacro, bool IsRtf, bool OldExclusions);
// Text enciphered in the earlier form, enciphered again in the current one.
QString UpdEncryptMacroText(const QString &S, bool IsRtf);

// The macros of a stored formatted document through Callback: the text of
// each macro run item and the tag of each local macro label. Changed texts
// are written back and the document saved into RVFData. True when anything
// changed; any failure (data that is not the program's document included)
// returns false with RVFData as it was.
bool ReencodeRVFMacros(QByteArray &RVFData, const std::function<bool(QString &Text)> &Callback);

} // namespace bvx
