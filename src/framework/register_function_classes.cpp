/*
 * Registers the function and path classes under the type names that definitions use to select
 * them. Each templated RegisterObjectClass<T> call binds one name to one class.
 * TFuncSelectorFunction is bound twice, and its second name goes through the explicit form of the
 * call. Function types use names starting with function_, and path types use names starting with
 * path_. RegisterFrameworkClasses calls this after it installs the storage hooks.
 */
#include "framework/register_function_classes.h"

#include "framework/class_registry.h"
#include "framework/function_classes.h"
#include "framework/path_function_classes.h"

namespace kalio {

void RegisterFunctionClasses() {
  RegisterObjectClass<TComplexFunction>("function_complex");
  // Two names for one class; a definition keeps the one it was written with.
  RegisterObjectClass<TFuncSelectorFunction>("function_selector");
  // The explicit form is given the type index and a factory that returns a new
  // TFuncSelectorFunction, both written out by hand.
  RegisterObjectClass("function_selector_func", std::type_index(typeid(TFuncSelectorFunction)),
                      []() -> TAbstractObject* { return new TFuncSelectorFunction(); });
  RegisterObjectClass<TConstSelectorFunction>("function_selector_const");
  RegisterObjectClass<TSinFunction>("function_sin");
  RegisterObjectClass<TPolinom2Function>("function_polinom2");
  RegisterObjectClass<TSumFunction>("function_sum");
  RegisterObjectClass<TSubstrFunction>("function_substr");
  RegisterObjectClass<TMultiplyFunction>("function_multiply");
  RegisterObjectClass<TDivisionFunction>("function_division");
  RegisterObjectClass<TArithmeticFunction>("function_arithmetic");
  RegisterObjectClass<TEvalFunction>("function_eval");
  RegisterObjectClass<TRandomFunction>("function_random");
  RegisterObjectClass<TIntRandomFunction>("function_int_random");
  RegisterObjectClass<TSwitchFunction>("function_switch");
  RegisterObjectClass<TIntervalFunction>("function_interval");
  // The piecewise linear interpolation class is registered under the shorter name
  // function_piecewise.
  RegisterObjectClass<TPiecewiseLinearInterpolationFunction>("function_piecewise");
  RegisterObjectClass<TLinearSegmentFunction>("function_linear_segment");
  RegisterObjectClass<TMonteCarloFunction>("function_montecarlo");
  // Path classes follow, under names starting with path_.
  RegisterObjectClass<TBezierPathFunction>("path_bezier");
  RegisterObjectClass<TSegmentPathFunction>("path_segment");
  RegisterObjectClass<TArcPathFunction>("path_arc");
  RegisterObjectClass<TAccelerateSegmentPathFunction>("path_segment_accelerate");
  RegisterObjectClass<TCompositePathFunction>("path_composite");
  RegisterObjectClass<TArbitraryPathFunction>("path_arbitrary");
}

}  // namespace kalio
