/*
 * Registers the widget classes, then has Google Benchmark parse its flags and run the selected
 * benchmarks.
 */
#include <benchmark/benchmark.h>

#include "widgets/register_classes.h"

int main(int argc, char** argv) {
  kalio::RegisterWidgetsClasses();
  benchmark::Initialize(&argc, argv);
  // Any argument left unrecognised ends the run with status 1 before a benchmark starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
