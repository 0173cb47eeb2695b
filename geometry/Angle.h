#pragma once

// The angle brought into [0, 2pi) by whole turns; a NaN comes back unchanged and
// an infinite angle gives NaN.
double normalizeAngle(double radians);
