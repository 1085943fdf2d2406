// The number helpers of the transform and curve widgets: conversions from
// definition floats to pixels that are defined for every input (huge values
// are clamped, NaN counts as 0), and the one rotation formula.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/surface.h"
#include "framework/cell_matrix.h"
#include "framework/value.h"

namespace kalio {

// Pixel coordinates stay far inside int whatever a definition says, so
// that a few of them can be added without overflow; NaN counts as 0.
inline constexpr double kPixelLimit = 1 << 30;

// Toward zero ("Int", "trunc").
inline int TruncInt(double v) { return TruncToInt(std::clamp(v, -kPixelLimit, kPixelLimit)); }

// To the nearest, halves to even.
inline int RoundInt(double v) { return RoundToInt(std::clamp(v, -kPixelLimit, kPixelLimit)); }

// The part after the decimal point, with the sign of v.
inline double Frac(double v) { return v - std::trunc(v); }

// A property value as a finite number; anything else is refused.
inline double FiniteDouble(const Value& value) {
  const double d = value.ToDouble();
  if (!std::isfinite(d)) throw ValueError(value.ToString() + " is not a finite number");
  return d;
}

// (x, y) turned by degrees: (x·cos α − y·sin α, x·sin α + y·cos α).
inline TPointF RotatePoint(double x, double y, double degrees) {
  const double rad = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(rad);
  const double s = std::sin(rad);
  return TPointF{x * c - y * s, x * s + y * c};
}

}  // namespace kalio
