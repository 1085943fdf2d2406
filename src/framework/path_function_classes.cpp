/*
 * Computes points, lengths and bounds for path functions whose geometry lives in numbered cells.
 * DoPrepare writes the length to C2[5] (the arc also writes radii and angles to C3), and DoCompute
 * turns the current step into k through Progress and stores the point with SetPoint. Complex paths
 * prepare every sub-path before summing their lengths; the composite keeps a cursor (current_,
 * index_, start_) that moves forward from the last sub-path used, and drives that sub-path through
 * SetStepAndCompute with a step local to it. Bounds are integer rectangles that each class widens
 * outward from its end points and extremes.
 */
#include "framework/path_function_classes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/storage_values.h"

namespace kalio {

namespace {

constexpr double kPi = std::numbers::pi;

int Floor(double v) { return TruncToInt(std::floor(v)); }
int Ceil(double v) { return TruncToInt(std::ceil(v)); }
// Rounded away from zero.
int Away(double v) { return v < 0 ? Floor(v) : Ceil(v); }

// Only widens b, so b must already hold a real rectangle: b = {0, 0, 5, 5} with {-2, 3, 4, 9}
// becomes {-2, 0, 5, 9}.
void Include(TPathBounds& b, int left, int top, int right, int bottom) {
  b.left = std::min(b.left, left);
  b.top = std::min(b.top, top);
  b.right = std::max(b.right, right);
  b.bottom = std::max(b.bottom, bottom);
}

struct Point {
  double x, y;
};
Point Mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Adaptive subdivision, bounded in depth.
double BezierLength(Point p0, Point p1, Point p2, Point p3, int depth) {
  const double cx = p3.x - p0.x;
  const double cy = p3.y - p0.y;
  const double chord2 = cx * cx + cy * cy;
  // A cross product over |chord| is the control point's distance from the chord's line, so
  // comparing its square with chord2 avoids a root.
  const double cross1 = (p1.x - p0.x) * cy - (p1.y - p0.y) * cx;
  const double cross2 = (p2.x - p0.x) * cy - (p2.y - p0.y) * cx;
  // Both control points within 1 of the chord: the chord is the length.
  const bool flat = cross1 * cross1 < chord2 && cross2 * cross2 < chord2;
  // When both ends coincide chord2 is 0 and flat is false, so only the depth cap ends the split:
  // at most 2^10 = 1024 chord pieces.
  if (flat || depth >= TBezierPathFunction::kMaxSubdivisionDepth)
    return SegmentLength(p0.x, p0.y, p3.x, p3.y);
  // de Casteljau at 1/2.
  const Point a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
  const Point d = Mid(a, b), e = Mid(b, c);
  const Point m = Mid(d, e);
  return BezierLength(p0, a, d, m, depth + 1) + BezierLength(m, e, c, p3, depth + 1);
}

// Cubic Bernstein form: k = 0 gives p0, k = 1 gives p3.
double BezierAt(double p0, double p1, double p2, double p3, double k) {
  const double u = 1 - k;
  return u * u * u * p0 + 3 * k * u * u * p1 + 3 * k * k * u * p2 + k * k * k * p3;
}

// The extremes of one coordinate of the curve over [0, 1].
void BezierRange(double p0, double p1, double p2, double p3, double& lo, double& hi) {
  // The ends are always included; interior extremes can only widen the range.
  lo = std::min(p0, p3);
  hi = std::max(p0, p3);
  // The derivative's roots: a t^2 + b t + c = 0.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3;
  const double b = 2 * (p0 - 2 * p1 + p2);
  const double c = p1 - p0;
  double roots[2];
  int n = 0;
  // A near-zero a leaves a linear equation; if b is also 0 the derivative has no root and the ends
  // are the extremes.
  if (std::fabs(a) < 1e-12) {
    if (b != 0) roots[n++] = -c / b;
  } else {
    const double disc = b * b - 4 * a * c;
    // A negative discriminant means no real root: the coordinate is monotonic over the curve.
    if (disc >= 0) {
      const double r = std::sqrt(disc);
      roots[n++] = (-b + r) / (2 * a);
      roots[n++] = (-b - r) / (2 * a);
    }
  }
  for (int i = 0; i < n; ++i)
    if (roots[i] > 0 && roots[i] < 1) {
      const double v = BezierAt(p0, p1, p2, p3, roots[i]);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
}

}  // namespace

double SegmentLength(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  // The squared length is rounded under the default rounding mode: dx = 3, dy = 4 gives 5, dx = dy
  // = 0.5 gives sqrt(0) = 0.
  return std::sqrt(std::nearbyint(dx * dx + dy * dy));
}

// TAbstractPathFunction

void TAbstractPathFunction::DoLoad(IHierStorage* node) {
  TFunction::DoLoad(node);
  loop_ = ReadBool(node, "loop", false);
}

void TAbstractPathFunction::DoSave(IHierStorage* node) {
  TFunction::DoSave(node);
  WriteBool(node, "loop", loop_, true);
}

// TCompositePathFunction uses this to place a sub-path at its local step and compute it at once.
void TAbstractPathFunction::SetStepAndCompute(double step) {
  SetInput(0, step);
  Compute();
}

double TAbstractPathFunction::CurrentStep() const {
  // trunc drops the fraction toward zero: 2.9 gives 2, -2.9 gives -2.
  const double step = std::trunc(Cell(1, 0));
  if (!loop_) return step;
  const double count = std::trunc(Cell(2, 4));
  // The negated test also catches a NaN count; an infinite step would make fmod NaN, so both are
  // returned unwrapped.
  if (!(count >= 1) || !std::isfinite(step)) return step;
  const double wrapped = std::fmod(step, count);
  // fmod keeps the step's sign, so a negative remainder is shifted: step -3 with count 10 gives 7;
  // step 23 gives 3.
  return wrapped < 0 ? wrapped + count : wrapped;
}

double TAbstractPathFunction::Progress() const {
  const double count = Cell(2, 4);
  // Nothing clamps k without loop: step 15 of 10 gives 1.5, and the segment then places its point
  // past the end.
  return count == 0 ? 1.0 : CurrentStep() / count;
}

// Segments

TPathBounds TSegmentPathFunction::GetBounds() {
  const double x0 = Cell(2, 0), y0 = Cell(2, 1), x1 = Cell(2, 2), y1 = Cell(2, 3);
  return TPathBounds{RoundToInt(std::min(x0, x1)), RoundToInt(std::min(y0, y1)), RoundToInt(std::max(x0, x1)),
                     RoundToInt(std::max(y0, y1))};
}

void TSegmentPathFunction::DoPrepare() {
  // GetLength and the accelerating variant, which inherits this preparation, read the length from
  // C2[5].
  SetCell(2, 5, SegmentLength(Cell(2, 0), Cell(2, 1), Cell(2, 2), Cell(2, 3)));
}

void TSegmentPathFunction::DoCompute() {
  const double k = Progress();
  const double x0 = Cell(2, 0), y0 = Cell(2, 1);
  SetPoint(x0 + (Cell(2, 2) - x0) * k, y0 + k * (Cell(2, 3) - y0));
}

void TAccelerateSegmentPathFunction::DoCompute() {
  const double t = CurrentStep();
  // Distance after t steps from u = C2[6] and a = C2[7]: with t = 4, u = 2, a = 1 it is 8 + 8 =
  // 16; a length of 32 gives f = 0.5. The step count plays no part here and f is not clamped.
  const double covered = t * t * Cell(2, 7) / 2 + t * Cell(2, 6);
  const double length = Cell(2, 5);
  // A segment of no length stays at its start.
  const double f = length == 0 ? 0.0 : covered / length;
  const double x0 = Cell(2, 0), y0 = Cell(2, 1);
  SetPoint(x0 + (Cell(2, 2) - x0) * f, y0 + f * (Cell(2, 3) - y0));
}

// Arc

void TArcPathFunction::DoPrepare() {
  const double x0 = Cell(2, 0), y0 = Cell(2, 1), x1 = Cell(2, 2), y1 = Cell(2, 3);
  const double cx = Cell(2, 6), cy = Cell(2, 7);
  const double r0 = std::hypot(x0 - cx, y0 - cy);
  const double r1 = std::hypot(x1 - cx, y1 - cy);
  double a0 = std::atan2(y0 - cy, x0 - cx);
  double a1 = std::atan2(y1 - cy, x1 - cx);
  const double direction = Cell(4, 0);
  // atan2 gives angles in [-pi, pi], so the sweep is unwrapped to run in the chosen direction: a0
  // = pi/2, a1 = 0 rising gives a1 = 2pi, a sweep of 3pi/2. Other direction values leave the
  // angles as atan2 gives them.
  if (direction == 1 && a0 > a1) a1 += 2 * kPi;
  if (direction == 0 && a0 < a1) a0 += 2 * kPi;
  SetCell(3, 0, r0);
  SetCell(3, 1, r1);
  SetCell(3, 2, a0);
  SetCell(3, 3, a1);
  // The length uses r0 only: for a spiral it is the arc of the starting circle over the same
  // angle.
  SetCell(2, 5, std::fabs(a0 - a1) * r0);
}

void TArcPathFunction::DoCompute() {
  const double k = Progress();
  const double r0 = Cell(3, 0), r1 = Cell(3, 1), a0 = Cell(3, 2), a1 = Cell(3, 3);
  const double angle = a0 + k * (a1 - a0);
  const double r = r0 + k * (r1 - r0);
  SetPoint(Cell(2, 6) + r * std::cos(angle), Cell(2, 7) + r * std::sin(angle));
}

TPathBounds TArcPathFunction::GetBounds() {
  const double x0 = Cell(2, 0), y0 = Cell(2, 1), x1 = Cell(2, 2), y1 = Cell(2, 3);
  // Starts from the end points; the quarter-turn points below widen it.
  TPathBounds b{Floor(std::min(x0, x1)), Floor(std::min(y0, y1)), Away(std::max(x0, x1)),
                Away(std::max(y0, y1))};
  const double r0 = Cell(3, 0), a0 = Cell(3, 2), a1 = Cell(3, 3);
  const double cx = Cell(2, 6), cy = Cell(2, 7);
  const double lo = std::min(a0, a1), hi = std::max(a0, a1);
  // Unprepared or broken C3 cells leave only the end-point rectangle.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(r0)) return b;
  // Every multiple of a quarter turn between the angles; at most a few
  // turns are ever between them, the cap only guards odd cell values.
  const double first = std::ceil(lo / (kPi / 2));
  const double last = std::floor(hi / (kPi / 2));
  for (double m = first; m <= last && m < first + 16; ++m) {
    // Exact points at the quarter turns (cos and sin of them are 0 or 1).
    const int quarter = static_cast<int>(std::fmod(std::fmod(m, 4) + 4, 4));
    // The extreme points use r0, so a spiral's r1 does not enter the bounds.
    const double px = cx + (quarter == 0 ? r0 : quarter == 2 ? -r0 : 0);
    const double py = cy + (quarter == 1 ? r0 : quarter == 3 ? -r0 : 0);
    Include(b, Floor(px), Floor(py), Away(px), Away(py));
  }
  return b;
}

// Bezier

void TBezierPathFunction::DoPrepare() {
  const Point p0{Cell(2, 0), Cell(2, 1)}, p3{Cell(2, 2), Cell(2, 3)};
  const Point p1{Cell(2, 6), Cell(2, 7)}, p2{Cell(2, 8), Cell(2, 9)};
  SetCell(2, 5, BezierLength(p0, p1, p2, p3, 0));
}

void TBezierPathFunction::DoCompute() {
  const double k = Progress();
  SetPoint(BezierAt(Cell(2, 0), Cell(2, 6), Cell(2, 8), Cell(2, 2), k),
           BezierAt(Cell(2, 1), Cell(2, 7), Cell(2, 9), Cell(2, 3), k));
}

TPathBounds TBezierPathFunction::GetBounds() {
  double x0, x1, y0, y1;
  // Each axis separately, end points from C2[0..3] and control points from C2[6..9].
  BezierRange(Cell(2, 0), Cell(2, 6), Cell(2, 8), Cell(2, 2), x0, x1);
  BezierRange(Cell(2, 1), Cell(2, 7), Cell(2, 9), Cell(2, 3), y0, y1);
  // Floor and Ceil round outward so the curve stays inside.
  return TPathBounds{Floor(x0), Floor(y0), Ceil(x1), Ceil(y1)};
}

// Complex paths

void TComplexPathFunction::Create() {
  TAbstractPathFunction::Create();
  functions_ = CreateWithParams<TFunctionCollection>();
}

void TComplexPathFunction::DoLoad(IHierStorage* node) {
  TAbstractPathFunction::DoLoad(node);
  functions_ = TFunctionCollection::LoadChild(node);
}

void TComplexPathFunction::DoSave(IHierStorage* node) {
  TAbstractPathFunction::DoSave(node);
  functions_->SaveChild(node);
}

void TComplexPathFunction::DoBind() { functions_->BindAll(this); }

void TComplexPathFunction::DoUnbind() { functions_->UnbindAll(); }

void TComplexPathFunction::RunBeforePreparation() {
  // The path's own step runs before those of its sub-functions.
  TFunction::RunBeforePreparation();
  functions_->RunBeforePreparations();
}

std::vector<TAbstractPathFunction*> TComplexPathFunction::SubPaths() const {
  std::vector<TAbstractPathFunction*> paths;
  for (int i = 0; i < functions_->Count(); ++i)
    if (auto* path = dynamic_cast<TAbstractPathFunction*>(functions_->At(i))) paths.push_back(path);
  return paths;
}

void TComplexPathFunction::DoPrepare() {
  double length = 0;
  for (TAbstractPathFunction* path : SubPaths()) {
    // Each sub-path is prepared first because GetLength reads the C2[5] its preparation writes.
    path->Prepare();
    length += path->GetLength();
  }
  SetCell(2, 5, length);
}

TPathBounds TComplexPathFunction::GetBounds() {
  const std::vector<TAbstractPathFunction*> paths = SubPaths();
  if (paths.empty()) return TPathBounds{};
  // The union starts from the first sub-path, so a default rectangle never stretches it.
  TPathBounds b = paths.front()->GetBounds();
  for (size_t i = 1; i < paths.size(); ++i) {
    const TPathBounds s = paths[i]->GetBounds();
    Include(b, s.left, s.top, s.right, s.bottom);
  }
  return b;
}

void TCompositePathFunction::DoBind() {
  // Binding may change the sub-path list, so the cursor is reset rather than reused.
  TComplexPathFunction::DoBind();
  current_ = nullptr;
  index_ = -1;
  start_ = 0;
}

void TCompositePathFunction::DoPrepare() {
  // The base prepares the sub-paths, so their step counts below are read after preparation.
  TComplexPathFunction::DoPrepare();
  double count = 0;
  for (TAbstractPathFunction* path : SubPaths()) count += path->GetStepCount();
  SetCell(2, 4, count);
}

void TCompositePathFunction::DoCompute() {
  const std::vector<TAbstractPathFunction*> paths = SubPaths();
  const double s = CurrentStep();
  if (paths.empty()) {
    // No sub-paths: the point is this path's own end, C2[2], C2[3].
    SetPoint(Cell(2, 2), Cell(2, 3));
    return;
  }
  // The cursor restarts at the first sub-path when it is unset, no longer matches the sub-path at
  // its index, or the step went back before its start.
  if (!current_ || index_ < 0 || size_t(index_) >= paths.size() || paths[size_t(index_)] != current_ ||
      s < start_) {
    index_ = 0;
    start_ = 0;
    current_ = paths.front();
  }
  // Counts 10, 5, 8 and s = 12: 12 >= 10 moves to the second sub-path with start 10; 12 < 15 stops
  // there, local step 2. The walk never passes the last sub-path.
  while (s >= start_ + current_->GetStepCount() && size_t(index_) + 1 < paths.size()) {
    start_ += current_->GetStepCount();
    current_ = paths[size_t(++index_)];
  }
  if (s - start_ < current_->GetStepCount()) {
    current_->SetStepAndCompute(s - start_);
    SetPoint(current_->GetX(), current_->GetY());
  } else {
    // A step past the last sub-path's end, only possible without loop, leaves the point at this
    // path's end.
    SetPoint(Cell(2, 2), Cell(2, 3));
  }
}

// Each sub-function computes in collection order; the path writes no point of its own.
void TArbitraryPathFunction::DoCompute() { functions_->ComputeAll(); }

}  // namespace kalio
