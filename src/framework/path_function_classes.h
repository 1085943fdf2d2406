// Path functions: points along segments, arcs and Bezier curves, and paths
// made of sub-paths.
//
// Common cells: C0 = [x, y] (the point); C1[0] = the step; C2 = the
// geometry, with C2[4] the step count and C2[5] the length, which
// preparation writes. The current step is trunc(C1[0]); with "loop" it wraps
// into [0, count) (a negative step too). k = step / count, and k = 1 when
// the count is 0: a path of no steps is at its end at once.
#pragma once

#include "framework/function_classes.h"

namespace kalio {

class TAbstractPathFunction : public TFunction, public virtual IPathFunction {
 public:
  double GetX() override { return Cell(0, 0); }
  double GetY() override { return Cell(0, 1); }
  double GetLength() override { return Cell(2, 5); }
  TPathBounds GetBounds() override { return TPathBounds{}; }
  void SetStepAndCompute(double step) override;
  double GetStepCount() override { return Cell(2, 4); }
  bool Loop() const { return loop_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The current step (wrapped when looping) and k.
  double CurrentStep() const;
  double Progress() const;
  void SetPoint(double x, double y) {
    SetCell(0, 0, x);
    SetCell(0, 1, y);
  }

  bool loop_ = false;
};

// sqrt(round(dx^2 + dy^2)): the squared length is rounded before the root.
double SegmentLength(double x0, double y0, double x1, double y1);

// "path_segment": C2 = [x0, y0, x1, y1, count, length]; the point moves
// from the start to the end as k goes from 0 to 1.
class TSegmentPathFunction : public TAbstractPathFunction {
 public:
  TPathBounds GetBounds() override;

 protected:
  void DoPrepare() override;
  void DoCompute() override;
};

// "path_segment_accelerate": C2 = [x0, y0, x1, y1, count, length, u, a]:
// after t steps the point has covered t^2 * a / 2 + t * u of the length.
class TAccelerateSegmentPathFunction : public TSegmentPathFunction {
 protected:
  void DoCompute() override;
};

// "path_arc": C2 = [x0, y0, x1, y1, count, length, cx, cy], C4[0] the
// direction (1: angles rising, 0: falling). Preparation writes the radii
// and angles of the end points about the centre to C3 = [r0, r1, a0, a1];
// radius and angle move linearly with k (a spiral when r1 != r0).
class TArcPathFunction : public TAbstractPathFunction {
 public:
  TPathBounds GetBounds() override;

 protected:
  void DoPrepare() override;
  void DoCompute() override;
};

// "path_bezier": C2 = [x0, y0, x3, y3, count, length, x1, y1, x2, y2]: the
// end points first, then the two control points.
class TBezierPathFunction : public TAbstractPathFunction {
 public:
  // Subdivision stops here whatever the curve: a degenerate curve (its ends
  // on one point, or NaN) would otherwise split for ever.
  static constexpr int kMaxSubdivisionDepth = 10;
  TPathBounds GetBounds() override;

 protected:
  void DoPrepare() override;
  void DoCompute() override;
};

// Sub-paths ("functions") bound with this path as owner. Preparing measures
// them: each sub-path is prepared, the length is the sum of theirs and the
// bounds the union.
class TComplexPathFunction : public TAbstractPathFunction {
 public:
  void Create() override;
  TFunctionCollection* GetSubFunctions() override { return functions_.get(); }
  void RunBeforePreparation() override;
  TPathBounds GetBounds() override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void DoBind() override;
  void DoUnbind() override;
  void DoPrepare() override;
  // The sub-functions that are paths, in order.
  std::vector<TAbstractPathFunction*> SubPaths() const;

  Ref<TFunctionCollection> functions_;
};

// "path_composite": the sub-paths walked one after another. Preparation
// also sets C2[4] to the sum of their step counts. Past the last sub-path
// (not looping) the point is C2[2], C2[3].
class TCompositePathFunction : public TComplexPathFunction {
 protected:
  void DoBind() override;
  void DoPrepare() override;
  void DoCompute() override;

 private:
  TAbstractPathFunction* current_ = nullptr;
  int index_ = -1;
  double start_ = 0;
};

// "path_arbitrary": every sub-function computed in order; they write the
// point through the cells they bind to.
class TArbitraryPathFunction : public TComplexPathFunction {
 protected:
  void DoCompute() override;
};

}  // namespace kalio
