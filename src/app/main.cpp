// The game executable. Start-up is in engine/engine_routines.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("Corvalindor");
  return 0;
}
