// The function classes: the base every function type derives from, the
// collection of sub-functions, the complex and selector functions, and the
// computing types ("function_sum" ... "function_montecarlo"). Path functions
// are in path_function_classes.h.
//
// In the comments C<k> is column k of the function's cells, C<k>[j] its cell
// j and |C<k>| its length; N is the number of columns. Cells outside the
// columns read as 0 and take no writes, so a definition that declares too
// few cells computes with zeros instead of failing.
#pragma once

#include <string>
#include <vector>

#include "framework/expression.h"
#include "framework/function_interfaces.h"
#include "framework/param_spaces.h"

namespace kalio {

class TFunction;

// Sub-functions in order ("functions" / "function"), each created from its
// "type". Names need not be unique: lookups find the first. An element whose
// type is unknown or not a function is left out.
class TFunctionCollection : public TPersistObject {
 public:
  void Create() override;
  int Count() const { return static_cast<int>(items_.size()); }
  TFunction* At(int i) const { return i >= 0 && i < Count() ? items_[size_t(i)].get() : nullptr; }
  TFunction* Find(const std::string& name) const;
  void Add(const Ref<TFunction>& function);

  // What a function with sub-functions does with all of them: read them
  // from its node's "functions" child, write them there, bind each with the
  // function as owner, unbind, run their "before" preparations, compute
  // them in order.
  static Ref<TFunctionCollection> LoadChild(IHierStorage* node);
  void SaveChild(IHierStorage* node);
  void BindAll(IFunctionOwner* owner);
  void UnbindAll();
  void RunBeforePreparations();
  void ComputeAll();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::vector<Ref<TFunction>> items_;
};

// The base: the parameter space, binding, the preparation functions and
// the trace line.
class TFunction : public TPersistObject, public virtual IFunction, public virtual IFunctionOwner {
 public:
  void Create() override;

  void Bind(IFunctionOwner* owner) override;
  void Unbind() override;
  bool IsBound() const override { return space_->IsBound(); }
  void Prepare() override;
  void Compute() override;
  int InputCount() override { return space_->ColLength(1); }
  int OutputCount() override { return space_->ColLength(0); }
  float GetInput(int i) override { return space_->GetValue(1, i); }
  void SetInput(int i, double value) override { space_->SetValue(1, i, value); }
  float GetOutput(int i) override { return space_->GetValue(0, i); }
  void SetOutput(int i, double value) override { space_->SetValue(0, i, value); }
  std::string CellName(int col, int row) override { return space_->ExchangeNameAt(col, row); }
  IParamSpace* GetParamSpace() override { return space_.get(); }
  TFunctionCollection* GetSubFunctions() override { return nullptr; }
  Ref<IFunction> FindSubFunction(const std::string& name) override;
  IParamSpace* GetOwnerParamSpace() override { return space_.get(); }

  TParamSpace* Space() const { return space_.get(); }
  bool Trace() const { return trace_; }
  void SetTrace(bool trace) { trace_ = trace; }
  // The "before" preparation (a complex function's also runs its
  // sub-functions' "before").
  virtual void RunBeforePreparation();
  // The trace line's cell list: "name=value; " for every declared cell.
  std::string DumpCells();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // Run after the cells and preparation functions are bound / before they
  // are unbound.
  virtual void DoBind() {}
  virtual void DoUnbind() {}
  // The type's own preparation.
  virtual void DoPrepare() {}
  virtual void DoCompute() = 0;

  float Cell(int col, int row) const { return space_->Matrix().Get(col, row); }
  void SetCell(int col, int row, double value) const { space_->Matrix().Set(col, row, value); }
  int ColLength(int col) const { return space_->Matrix().ColLength(col); }
  int ColCount() const { return space_->Matrix().ColCount(); }

  IFunctionOwner* owner_ = nullptr;
  Ref<TParamSpace> space_;
  bool trace_ = false;
  Ref<TFunction> preparation_function_;
  TFunction* before_ = nullptr;
  TFunction* after_ = nullptr;
};

// "function_complex": its sub-functions ("functions") computed in order,
// each bound with this function as owner.
class TComplexFunction : public TFunction {
 public:
  void Create() override;
  TFunctionCollection* GetSubFunctions() override { return functions_.get(); }
  void RunBeforePreparation() override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void DoBind() override;
  void DoUnbind() override;
  void DoCompute() override;

  Ref<TFunctionCollection> functions_;
};

// Computes one sub-function, the selected one (none when the index is out
// of range).
class TSelectorFunction : public TComplexFunction {
 public:
  virtual int SelectedIndex() = 0;

 protected:
  void DoCompute() override;
};

// "function_selector", "function_selector_func": sub-function 0 chooses;
// trunc of its output 0 is the index (so sub-function 0 is also choice 0).
class TFuncSelectorFunction : public TSelectorFunction {
 public:
  int SelectedIndex() override;
};

// "function_selector_const": the index is trunc(C2[0]).
class TConstSelectorFunction : public TSelectorFunction {
 public:
  int SelectedIndex() override;
};

// For each input column k = 1 ... N-1 the result goes to C0[k-1].
// "function_sin": C0 = Ck[0] * sin(phase + Ck[1] * 2pi / Ck[2]) + sum Ck[4...],
// phase = Ck[3] * pi when given; only when |Ck| > 2 and Ck[2] != 0 (else
// the output keeps its value).
class TSinFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_polinom2": x = Ck[0]; x^2 * Ck[1] + x * Ck[2] + Ck[3].
class TPolinom2Function : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_sum": the sum of the column (0 when empty).
class TSumFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_substr": Ck[0] - Ck[1] - Ck[2] ...
class TSubstrFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_multiply": the product of the column (1 when empty).
class TMultiplyFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_division": Ck[0] / Ck[1] / Ck[2] ..., zero divisors skipped.
class TDivisionFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_arithmetic": groups i = 0 ... (N-2)/2 of operands C(2i+1) and
// operator codes C(2i+2): d = A[0], then d op_j A[j] with op_j =
// trunc(O[j-1]): 0 +, 1 -, 2 *, 3 /, 4 max, 5 min, 6 trunc(d) mod
// trunc(A[j]), 7 trunc(d) div trunc(A[j]); other codes leave d. C0[i] = d.
// A zero divisor (in 3, 6 and 7) is skipped, as "function_division" skips
// it. mod and div work in double, so no value is too large for them.
class TArithmeticFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_eval": the "expression" evaluated over the cells, which it
// reads and assigns by name (expression.h).
class TEvalFunction : public TFunction {
 public:
  const std::string& Expression() const { return expression_; }
  void SetExpression(const std::string& expression) { expression_ = expression; }
  // Whether the last binding parsed the expression and no evaluation failed
  // since.
  bool Enabled() const { return enabled_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void DoBind() override;
  void DoUnbind() override;
  void DoCompute() override;

 private:
  std::string expression_;
  TExpression parser_;
  // Shares the cells the parser's variables point into, so they outlive any
  // rebinding of the space behind the function's back.
  TCellMatrix parsedCells_;
  bool enabled_ = false;
};

// "function_random": r * Ck[0] + sum Ck[1...], r uniform in [0, 1); 0 for an
// empty column.
class TRandomFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_int_random": a whole number in [0, trunc(Ck[0])) + sum
// Ck[1...]; 0 for an empty column.
class TIntRandomFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_switch": with |Ck| > 4, Ck[2], Ck[3] or Ck[4] as Ck[0] is
// below, equal to or above Ck[1].
class TSwitchFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_interval": for each i < |C1|, a = C1[i], thresholds T =
// C(2i+2), values V = C(2i+3): V[m] for the first m < |T| - 1 with
// a <= T[m], else the last of V; 0 without those columns.
class TIntervalFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_piecewise": a = C1[0]; pairs of columns X = C(2i+2), Y =
// C(2i+3): the linear interpolation of Y over X at a into C0[i]; at or
// above the last X and below the first, the last Y.
class TPiecewiseLinearInterpolationFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_linear_segment": with |Ck| > 3, Ck[0] + (Ck[1] - Ck[0]) *
// Ck[2] / Ck[3], or Ck[1] when Ck[3] is 0.
class TLinearSegmentFunction : public TFunction {
 protected:
  void DoCompute() override;
};

// "function_montecarlo": samples the image whose handle (cell_objects.h)
// is in C1[0] for a pixel with alpha >= C1[1] (1 when absent), up to
// round(C1[2]) tries (1 when absent, at most kMaxAttempts). C0 =
// [found, x, y, red, green, blue, alpha].
class TMonteCarloFunction : public TFunction {
 public:
  static constexpr int kMaxAttempts = 100000;

 protected:
  void DoCompute() override;
};

// A double in the trace log's form: general format, 4 significant digits,
// exponents of at least 2 digits ("3.142", "1.235E+06", "1E-05").
std::string FormatTraceNumber(double value);

}  // namespace kalio
