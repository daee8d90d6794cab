#pragma once
// The form pass of an expanding phrase: every top-level form macro becomes a
// field of one fill-in form and a "{#formvalue N}" placeholder, the form asks
// the user, and the placeholders take the values.

#include "macroforms/form_window.h"

#include <QPoint>
#include <QString>

namespace bvx
{

// 0 cancelled, 1 the text has no fields, 2 confirmed (Text then holds the values).
// Position, when given, is where the form opens (x below INT_MIN + 1: where the
// system puts it) and receives where the user left it.
int FormPass(QString &Text, const TParseFormsCallback &Preview = {}, QPoint *Position = nullptr);

} // namespace bvx
