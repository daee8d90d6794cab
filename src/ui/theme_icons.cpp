/*
 * Asks the icon theme first; Widget is dereferenced only when that lookup gives a null icon.
 */
#include "ui/theme_icons.h"

#include <QWidget>

namespace bvx
{

QIcon ThemeIcon(const char *Name, QStyle::StandardPixmap Fallback, const QWidget *Widget)
{
    const QIcon icon = QIcon::fromTheme(QLatin1String(Name));
    return icon.isNull() ? Widget->style()->standardIcon(Fallback) : icon;
}

} // namespace bvx
