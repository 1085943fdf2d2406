#include <benchmark/benchmark.h>

#include "game/register_classes.h"

int main(int argc, char** argv) {
  kalio::RegisterGameClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
