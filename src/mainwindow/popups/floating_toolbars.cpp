#include "mainwindow/popups/floating_toolbars.h"

namespace bvx
{

QPoint NextFreeFloatPos(const std::vector<QRect> &Toolbars, const QRect &WorkArea)
{
    int x = WorkArea.right() + 1 - 450;
    int y = WorkArea.top() + 50;
    const int bottom = WorkArea.bottom() + 1;
    for (const QRect &r : Toolbars) {
        // Left and top inclusive, right and bottom exclusive.
        if (x < r.left() || x >= r.left() + r.width() || y < r.top() || y >= r.top() + r.height())
            continue;
        y = r.top() + r.height() + 1;
        if (y > bottom - 500) {
            y = WorkArea.top() + 50;
            x = r.left() - 400;
        }
    }
    if (!WorkArea.contains(x, y))
        return {0, 0};
    return {x, y};
}

} // namespace bvx
