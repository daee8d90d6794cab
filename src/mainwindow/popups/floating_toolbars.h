#pragma once
// Where a folder placed on the desktop shows as a floating toolbar.

#include <QPoint>
#include <QRect>

#include <vector>

namespace bvx
{

// The next free point for a new toolbar in WorkArea, given the screen
// rectangles of the toolbars shown (in their order): 450 px left of the
// right edge and 50 below the top, moved below each toolbar that covers it;
// past 500 px above the bottom a new column starts 400 px left of that
// toolbar. The toolbars are visited once. A point outside the work area
// gives (0, 0).
QPoint NextFreeFloatPos(const std::vector<QRect> &Toolbars, const QRect &WorkArea);

} // namespace bvx
