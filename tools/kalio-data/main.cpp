// kalio-data: the command-line tool for the people who make and check the
// game's data.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::puts("usage: kalio-data COMMAND [ARGS]");
    return argc < 2 ? 2 : 0;
  }
  std::fprintf(stderr, "kalio-data: unknown command '%s' (see --help)\n", argv[1]);
  return 2;
}
