// Fuzz target: the expressions of "function_eval" as definition files give
// them, over three variables. Every text parses or is refused with a
// message, and every parsed one evaluates (twice: assignments change the
// cells between the runs).
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  float x = 1.5f, y = -2.0f, t = 0.0f;
  kalio::TExpression e;
  e.DefineVariable("x", &x);
  e.DefineVariable("y", &y);
  e.DefineVariable("t", &t);
  std::string error;
  if (!e.Parse(text, &error)) {
    if (error.empty() || e.IsParsed()) __builtin_trap();
    return 0;
  }
  e.Evaluate();
  e.Evaluate();
  return 0;
}
