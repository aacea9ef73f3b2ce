#include "presetedit/canvas.h"

#include <cmath>
#include <numbers>

namespace presetedit {

namespace {

// Direction of the ray from the centre of box through point.
double rayAngle(Rect box, Point point) {
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    return std::atan2(cy - point.y, point.x - cx) * 180.0 / std::numbers::pi;
}

} // namespace

ArcSweep arcSweep(Rect box, Point from, Point to) {
    const double start = rayAngle(box, from);
    double span = rayAngle(box, to) - start;
    while (span <= 0.0) {
        span += 360.0;
    }
    return {start, span};
}

} // namespace presetedit
