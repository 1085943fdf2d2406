/*
 * Implements a tree of computing functions that read and write the cells of their parameter
 * spaces, plus a number formatter for trace logs. A collection loads, saves, binds and computes
 * its members in stored order; Bind attaches a function to an owner's parameter space and picks
 * its before and after preparation steps, Prepare runs before, DoPrepare, then after, and Compute
 * runs DoCompute and then optionally logs every declared cell. Complex functions forward binding
 * and computing to their sub-collection, and selectors compute just one member. Most concrete
 * functions treat each column k from 1 up as an input and write their result into cell (0, k-1).
 */
#include "framework/function_classes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <typeindex>

#include "framework/cell_objects.h"
#include "framework/keyed_collection.h"
#include "framework/storage_values.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

// Writes four significant digits with trailing zeros dropped, in exponent form when the decimal
// exponent is below -5 or at least 4: 0.00012 goes through "1.200e-04" and seven fixed decimals to
// "0.00012", while 1e-7 gives "1E-07".
std::string FormatTraceNumber(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 3);
  if (ec != std::errc()) return "0";
  const std::string sci(buf, end);  // [-]d.ddde[+-]x...
  const size_t e = sci.find('e');
  int exponent = 0;
  // The '+' of a positive exponent is skipped because from_chars does not accept a leading plus
  // sign.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  auto strip = [](std::string digits) {
    // Without a decimal point the zeros are significant: 1000 prints as "1000" with no decimals
    // and must not shrink to "1".
    if (digits.find('.') == std::string::npos) return digits;
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
    return digits;
  };
  if (exponent < -5 || exponent >= 4) {
    std::string exp = std::to_string(exponent < 0 ? -exponent : exponent);
    // The exponent always shows at least two digits, as in "E+05".
    if (exp.size() < 2) exp.insert(0, "0");
    return strip(sci.substr(0, e)) + "E" + (exponent < 0 ? "-" : "+") + exp;
  }
  // Using 3 - exponent decimals keeps four significant digits, so 3.14159 (exponent 0) becomes
  // "3.142".
  auto [fend, fec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3 - exponent);
  if (fec != std::errc()) return "0";
  return strip(std::string(buf, fend));
}

// TFunctionCollection

void TFunctionCollection::Create() {
  TPersistObject::Create();
  storageTag_ = "functions";
}

// A linear search; the first member whose name matches under KeysEqual wins, so a duplicate name
// later in the list is never found.
TFunction* TFunctionCollection::Find(const std::string& name) const {
  for (const Ref<TFunction>& f : items_)
    if (KeysEqual(f->GetName(), name)) return f.get();
  return nullptr;
}

void TFunctionCollection::Add(const Ref<TFunction>& function) {
  // Null references are dropped, which also discards loaded children that are not functions.
  if (function) items_.push_back(function);
}

// Always returns a fresh collection, left empty when the node has no "functions" child.
Ref<TFunctionCollection> TFunctionCollection::LoadChild(IHierStorage* node) {
  Ref<TFunctionCollection> functions = CreateWithParams<TFunctionCollection>();
  if (node->GetChildCount("functions") > 0) LoadObjectChild(functions.get(), node, "functions", 0);
  return functions;
}

void TFunctionCollection::SaveChild(IHierStorage* node) { SaveObjectChild(this, node, "functions"); }

void TFunctionCollection::BindAll(IFunctionOwner* owner) {
  for (const Ref<TFunction>& f : items_) f->Bind(owner);
}

void TFunctionCollection::UnbindAll() {
  for (const Ref<TFunction>& f : items_) f->Unbind();
}

void TFunctionCollection::RunBeforePreparations() {
  for (const Ref<TFunction>& f : items_) f->RunBeforePreparation();
}

void TFunctionCollection::ComputeAll() {
  for (const Ref<TFunction>& f : items_) f->Compute();
}

void TFunctionCollection::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  items_.clear();
  const int count = node->GetChildCount("function");
  for (int i = 0; i < count; ++i) {
    Ref<TAbstractObject> object = CreateObjectFromChild(node, "function", i);
    // A child that is not a TFunction casts to null and is skipped by Add.
    Add(Ref<TFunction>(dynamic_cast<TFunction*>(object.get())));
  }
}

void TFunctionCollection::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  for (const Ref<TFunction>& f : items_) SaveObjectChild(f.get(), node, "function");
}

// TFunction

void TFunction::Create() {
  TPersistObject::Create();
  storageTag_ = "function";
  space_ = CreateWithParams<TParamSpace>();
}

Ref<IFunction> TFunction::FindSubFunction(const std::string& name) {
  TFunctionCollection* subs = GetSubFunctions();
  return subs ? Ref<IFunction>(subs->Find(name)) : nullptr;
}

// Rebinding unbinds first. When the preparation function has sub-functions named "before" and
// "after", those run around DoPrepare; when neither is found, the whole preparation function runs
// before. With only an "after" step, nothing runs before.
void TFunction::Bind(IFunctionOwner* owner) {
  if (IsBound()) Unbind();
  owner_ = owner;
  // A null owner leaves the parameter space bound to nothing.
  space_->Bind(owner ? owner->GetOwnerParamSpace() : nullptr);
  before_ = nullptr;
  after_ = nullptr;
  if (preparation_function_) {
    preparation_function_->Bind(owner);
    TFunctionCollection* steps = preparation_function_->GetSubFunctions();
    if (steps && steps->Count() > 0) {
      before_ = steps->Find("before");
      after_ = steps->Find("after");
    }
    if (!before_ && !after_) before_ = preparation_function_.get();
  }
  DoBind();
}

void TFunction::Unbind() {
  // DoUnbind runs first, while the space and the preparation steps are still bound, reversing the
  // order of Bind.
  DoUnbind();
  if (preparation_function_) preparation_function_->Unbind();
  before_ = nullptr;
  after_ = nullptr;
  space_->Unbind();
  owner_ = nullptr;
}

void TFunction::RunBeforePreparation() {
  if (before_) before_->Compute();
}

void TFunction::Prepare() {
  RunBeforePreparation();
  DoPrepare();
  if (after_) after_->Compute();
}

void TFunction::Compute() {
  DoCompute();
  // The trace follows DoCompute, so the log shows the computed values.
  if (trace_) WriteLog(name_ + ".Compute: " + DumpCells());
}

std::string TFunction::DumpCells() {
  std::string out;
  TParamDefCollection* defs = space_->Defs();
  for (int i = 0; i < defs->Count(); ++i) {
    const TParamDef* def = defs->At(i);
    out += def->GetName() + "=" + FormatTraceNumber(space_->GetValue(def->col_, def->row_)) + "; ";
  }
  return out;
}

void TFunction::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // A type written under another of the class's names keeps that name.
  const std::string type = ReadString(node, "type", "");
  // The alias read from storage is kept only when the registry maps it to this object's own
  // concrete class.
  if (const ClassRecord* record = TClassesRegistry::Instance().Find(type);
      record && record->type == std::type_index(typeid(*this)))
    typeName_ = record->name;
  trace_ = ReadBool(node, "trace", false);
  space_->LoadDefs(node);
  // Reset first, so a reload without the child does not keep an earlier preparation function.
  preparation_function_.reset();
  if (node->GetChildCount("preparation_function") > 0) {
    Ref<TAbstractObject> object = CreateObjectFromChild(node, "preparation_function", 0);
    preparation_function_ = Ref<TFunction>(dynamic_cast<TFunction*>(object.get()));
  }
}

void TFunction::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteBool(node, "trace", trace_, true);
  space_->SaveDefs(node);
  if (preparation_function_) SaveObjectChild(preparation_function_.get(), node, "preparation_function");
}

// TComplexFunction

void TComplexFunction::Create() {
  TFunction::Create();
  // The sub-collection exists from creation on, so binding and computing work before any load.
  functions_ = CreateWithParams<TFunctionCollection>();
}

void TComplexFunction::DoLoad(IHierStorage* node) {
  TFunction::DoLoad(node);
  functions_ = TFunctionCollection::LoadChild(node);
}

void TComplexFunction::DoSave(IHierStorage* node) {
  TFunction::DoSave(node);
  functions_->SaveChild(node);
}

// Members are bound with this function as their owner.
void TComplexFunction::DoBind() { functions_->BindAll(this); }

void TComplexFunction::DoUnbind() { functions_->UnbindAll(); }

// The function's own before step runs ahead of every member's.
void TComplexFunction::RunBeforePreparation() {
  TFunction::RunBeforePreparation();
  functions_->RunBeforePreparations();
}

void TComplexFunction::DoCompute() { functions_->ComputeAll(); }

// Selectors

void TSelectorFunction::DoCompute() {
  const int s = SelectedIndex();
  // No member is computed when At gives none for the selected index.
  if (TFunction* chosen = functions_->At(s)) chosen->Compute();
}

// The first member decides: it is computed on every call and its output 0 is truncated to an
// index; -1 comes back when there is no chooser or it has no outputs.
int TFuncSelectorFunction::SelectedIndex() {
  TFunction* chooser = functions_->At(0);
  if (!chooser) return -1;
  chooser->Compute();
  return chooser->OutputCount() > 0 ? TruncToInt(chooser->GetOutput(0), -1) : -1;
}

int TConstSelectorFunction::SelectedIndex() { return TruncToInt(Cell(2, 0), -1); }

// Column functions

void TSinFunction::DoCompute() {
  // Per column: row 0 amplitude, row 1 position, row 2 period, optional row 3 phase in multiples
  // of pi, rows 4 on added. Amplitude 2, position 1, period 4 and no phase give 2·sin(2π/4) = 2.
  for (int k = 1; k < ColCount(); ++k) {
    const int n = ColLength(k);
    const double period = Cell(k, 2);
    // Columns shorter than three rows, or with a zero period, which would divide by zero, leave
    // their result as it was.
    if (n <= 2 || period == 0) continue;
    const double phase = n >= 4 ? Cell(k, 3) * std::numbers::pi : 0.0;
    double v = Cell(k, 0) * std::sin(phase + Cell(k, 1) * 2 * std::numbers::pi / period);
    for (int j = 4; j < n; ++j) v += Cell(k, j);
    SetCell(0, k - 1, v);
  }
}

void TPolinom2Function::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    const double x = Cell(k, 0);
    // Evaluates row1·x² + row2·x + row3 with x from row 0.
    SetCell(0, k - 1, x * x * Cell(k, 1) + x * Cell(k, 2) + Cell(k, 3));
  }
}

void TSumFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    double v = 0;
    for (int j = 0; j < ColLength(k); ++j) v += Cell(k, j);
    SetCell(0, k - 1, v);
  }
}

void TSubstrFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    double v = Cell(k, 0);
    // The first row minus every later one.
    for (int j = 1; j < ColLength(k); ++j) v -= Cell(k, j);
    SetCell(0, k - 1, v);
  }
}

void TMultiplyFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    double v = 1;
    // An empty column yields the product 1.
    for (int j = 0; j < ColLength(k); ++j) v *= Cell(k, j);
    SetCell(0, k - 1, v);
  }
}

void TDivisionFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    double v = Cell(k, 0);
    for (int j = 1; j < ColLength(k); ++j) {
      const double divisor = Cell(k, j);
      // A zero divisor is skipped, leaving the running value unchanged.
      if (divisor != 0) v /= divisor;
    }
    SetCell(0, k - 1, v);
  }
}

void TArithmeticFunction::DoCompute() {
  // (N-2)/2 + 1 groups, the division toward zero: one for N = 1, none for 0.
  const int groups = (ColCount() - 2) / 2 + 1;
  // Each group pairs a value column a with a code column o; the code for value row j sits in row
  // j-1. Values [10, 3] with code 7 give trunc(10 / 3) = 3, with code 6 fmod(10, 3) = 1. Codes
  // outside 0 to 7 leave the running value alone.
  for (int i = 0; i < groups; ++i) {
    const int a = 2 * i + 1;
    const int o = 2 * i + 2;
    double d = Cell(a, 0);
    for (int j = 1; j < ColLength(a); ++j) {
      const double x = Cell(a, j);
      const double code = std::trunc(Cell(o, j - 1));
      if (code == 0) {
        d += x;
      } else if (code == 1) {
        d -= x;
      } else if (code == 2) {
        d *= x;
      } else if (code == 3) {
        if (x != 0) d /= x;
      } else if (code == 4) {
        // When x is NaN the comparison is false and d is kept.
        d = x > d ? x : d;
      } else if (code == 5) {
        d = x < d ? x : d;
      } else if (code == 6 || code == 7) {
        const double divisor = std::trunc(x);
        if (divisor == 0) continue;
        // fmod takes the sign of the left side, so -7 mod 2 is -1.
        d = code == 6 ? std::fmod(std::trunc(d), divisor) : std::trunc(std::trunc(d) / divisor);
      }
    }
    SetCell(0, i, d);
  }
}

void TEvalFunction::DoLoad(IHierStorage* node) {
  TFunction::DoLoad(node);
  expression_ = ReadString(node, "expression", "");
}

void TEvalFunction::DoSave(IHierStorage* node) {
  TFunction::DoSave(node);
  WriteString(node, "expression", expression_, true);
}

void TEvalFunction::DoBind() {
  // InitParser: every declared cell is a variable of its name.
  parser_.Clear();
  // Variables point into parsedCells_, which is held until DoUnbind, meeting the parser's rule
  // that cells outlive the program.
  parsedCells_ = space_->Matrix();
  TParamDefCollection* defs = space_->Defs();
  for (int i = 0; i < defs->Count(); ++i) {
    const TParamDef* def = defs->At(i);
    parser_.DefineVariable(def->GetName(), parsedCells_.Cell(def->col_, def->row_));
  }
  std::string error;
  // A text that does not parse disables the function until the next bind, and the message is
  // logged.
  enabled_ = parser_.Parse(expression_, &error);
  if (!enabled_)
    WriteLog("TEvalFunction.InitParser: Name = " + name_ + "; Expression = " + expression_ +
             "; Err = " + error);
}

void TEvalFunction::DoUnbind() {
  // The parser forgets its cell pointers before the cells they point at are replaced.
  parser_.Clear();
  parsedCells_ = TCellMatrix();
  enabled_ = false;
}

void TEvalFunction::DoCompute() {
  if (!enabled_) return;
  try {
    parser_.Evaluate();
  } catch (const std::exception& e) {
    WriteLog("TEvalFunction.Compute: Name = " + name_ + "; Expression = " + expression_ +
             "; Err = " + e.what());
    WriteLog("TEvalFunction.Compute exception params: " + DumpCells());
    // After an exception the function stays silent until it is bound again, since only DoBind sets
    // enabled_.
    enabled_ = false;
  }
}

void TRandomFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    if (ColLength(k) == 0) {
      SetCell(0, k - 1, 0);
      continue;
    }
    // A uniform draw scaled by row 0, plus every later row as an offset; an empty column gives 0.
    double v = os::RandomUnit() * Cell(k, 0);
    for (int j = 1; j < ColLength(k); ++j) v += Cell(k, j);
    SetCell(0, k - 1, v);
  }
}

void TIntRandomFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    if (ColLength(k) == 0) {
      SetCell(0, k - 1, 0);
      continue;
    }
    double v = RandomWholeBelow(Cell(k, 0));
    for (int j = 1; j < ColLength(k); ++j) v += Cell(k, j);
    SetCell(0, k - 1, v);
  }
}

void TSwitchFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    // Needs five rows: a below b picks row 2, equal picks row 3, above picks row 4. A NaN in a or
    // b matches no branch and leaves the result untouched.
    if (ColLength(k) <= 4) continue;
    const double a = Cell(k, 0);
    const double b = Cell(k, 1);
    if (a < b) {
      SetCell(0, k - 1, Cell(k, 2));
    } else if (a == b) {
      SetCell(0, k - 1, Cell(k, 3));
    } else if (a > b) {
      SetCell(0, k - 1, Cell(k, 4));
    }
  }
}

// For each row i of column 1, columns 2i+2 and 2i+3 hold thresholds and values. With a = 5,
// thresholds [3, 7, 9] and values [10, 20, 30], the first threshold not below 5 is 7, giving 20; a
// = 9 skips the last threshold and falls to the last value, 30.
void TIntervalFunction::DoCompute() {
  for (int i = 0; i < ColLength(1); ++i) {
    if (ColCount() < 2 * i + 4) {
      SetCell(0, i, 0);
      continue;
    }
    const double a = Cell(1, i);
    const int t = 2 * i + 2;
    const int v = 2 * i + 3;
    double result = Cell(v, ColLength(v) - 1);
    for (int m = 0; m < ColLength(t) - 1; ++m)
      if (a <= Cell(t, m)) {
        result = Cell(v, m);
        break;
      }
    SetCell(0, i, result);
  }
}

void TPiecewiseLinearInterpolationFunction::DoCompute() {
  const double a = Cell(1, 0);
  // Pairs of X and Y columns start at column 2; fewer than two columns give none.
  const int pairs = ColCount() >= 2 ? (ColCount() - 2) / 2 : 0;
  for (int i = 0; i < pairs; ++i) {
    const int x = 2 * i + 2;
    const int y = 2 * i + 3;
    const int n = ColLength(x);
    double result = Cell(y, n - 1);
    // At or above the last X, or with NaN, the last Y is used. X [0, 10], Y [0, 100] and a = 2.5
    // give 0 + 100·2.5/10 = 25.
    if (a < Cell(x, n - 1)) {
      for (int m = n - 2; m >= 0; --m) {
        const double xm = Cell(x, m);
        if (xm <= a) {
          // X[m] <= a < X[m+1] here, so the span is never 0.
          result = Cell(y, m) + (Cell(y, m + 1) - Cell(y, m)) * (a - xm) / (Cell(x, m + 1) - xm);
          break;
        }
      }
    }
    SetCell(0, i, result);
  }
}

void TLinearSegmentFunction::DoCompute() {
  for (int k = 1; k < ColCount(); ++k) {
    if (ColLength(k) <= 3) continue;
    const double from = Cell(k, 0);
    const double to = Cell(k, 1);
    const double span = Cell(k, 3);
    // From 0 to 10 at position 3 of span 4 gives 7.5; a zero span yields the end value.
    SetCell(0, k - 1, span == 0 ? to : from + (to - from) * Cell(k, 2) / span);
  }
}

void TMonteCarloFunction::DoCompute() {
  // Column 1 holds the image handle in row 0, an optional alpha threshold in row 1 (default 1) and
  // an attempt count in row 2 (default 1, clamped to [0, kMaxAttempts]).
  if (ColLength(0) == 0 || ColCount() <= 1 || ColLength(1) == 0) return;
  Ref<IPixelSource> image(dynamic_cast<IPixelSource*>(CellObject(Cell(1, 0)).get()));
  if (!image) return;
  try {
    const double threshold = ColLength(1) > 1 ? Cell(1, 1) : 1.0;
    const int attempts = ColLength(1) > 2 ? std::clamp(RoundToInt(Cell(1, 2)), 0, kMaxAttempts) : 1;
    const int width = image->PixelWidth();
    const int height = image->PixelHeight();
    // Cell (0, 0) reads 0 unless a sample hits; a miss leaves the other result rows as they were.
    SetCell(0, 0, 0);
    if (width <= 0 || height <= 0) return;
    for (int i = 0; i < attempts; ++i) {
      const int x = os::RandomInt(width);
      const int y = os::RandomInt(height);
      const uint32_t pixel = image->PixelAt(x, y);
      const uint32_t alpha = pixel >> 24;
      // Written negated so that a NaN threshold never counts as a hit.
      if (!(alpha >= threshold)) continue;
      SetCell(0, 0, 1);
      SetCell(0, 1, x);
      SetCell(0, 2, y);
      // Rows 3 to 5 receive the three lower bytes of the pixel, from high to low.
      SetCell(0, 3, (pixel >> 16) & 0xFF);
      SetCell(0, 4, (pixel >> 8) & 0xFF);
      SetCell(0, 5, pixel & 0xFF);
      SetCell(0, 6, alpha);
      return;
    }
  } catch (const std::exception& e) {
    WriteLog("TMonteCarloFunction.Compute: Name = " + name_ + "; Err = " + e.what());
    WriteLog("TMonteCarloFunction.Compute exception params: " + DumpCells());
  }
}

}  // namespace kalio
