#pragma once
// Texts of the language data with placeholders: "%s" and "%d" stand for the
// arguments in their order, as the data writes them.

#include <QString>
#include <QStringList>

namespace bvx
{

// Each "%s" or "%d" of Text in turn replaced by the next of Args; an
// argument's own "%" is never taken for a placeholder, and placeholders
// beyond the arguments stay as they are.
QString FillText(QString Text, const QStringList &Args);

} // namespace bvx
