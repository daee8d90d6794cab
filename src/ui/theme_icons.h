#pragma once
// Icons of the desktop's icon theme by freedesktop name, with the style's
// own picture where the theme has none.

#include <QIcon>
#include <QStyle>

class QWidget;

namespace bvx
{

QIcon ThemeIcon(const char *Name, QStyle::StandardPixmap Fallback, const QWidget *Widget);

} // namespace bvx
