#pragma once
// The XML form of a formatted phrase for translation services: every macro
// in a "macro" element with its literal parameter text split out into "text"
// elements, styles in "style" elements the service leaves alone. A transport
// form, never stored.

#include <QByteArray>
#include <QString>

namespace bvx
{

// XML as UTF-8 bytes; false (XML empty) when the data cannot be read.
bool RVFToXML(const QByteArray &RVF, const QString &ElementName, QByteArray &XML);
// The translated XML back into a formatted phrase with its macros as items.
// BaseRVF is the phrase before translation: the macros that come back must
// have its structure (names and switches). On failure RVF is empty and the
// log gets one "XMLtoRVF Error [2]: " line.
bool XMLToRVF(const QByteArray &XML, const QByteArray &BaseRVF, QByteArray &RVF);

// Steps, public for their own tests.
void RenameMacroElements(QString &XML, const QString &ElementName);
void SplitMacroElementLiterals(QString &XML, const QString &ElementName);
QString NormalizeMacroXML(const QString &XML);

} // namespace bvx
