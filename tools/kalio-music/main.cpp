// kalio-music: renders a ".score" to OGG Vorbis or writes it as a tracker
// module, as its "format" says; the output's extension must agree.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/music_score.h"
#include "content/recipe_file.h"

int main(int argc, char** argv) {
  // Exactly two arguments are required, otherwise the usage text is printed with exit code 2.
  if (argc != 3) {
    std::fputs("usage: kalio-music SCORE.score OUT.ogg|OUT.mod\n", stderr);
    return 2;
  }
  std::string text;
  if (!kalio::content::ReadFileBytes(argv[1], text)) {
    std::fprintf(stderr, "kalio-music: can not read %s\n", argv[1]);
    return 1;
  }
  try {
    const kalio::content::Score score = kalio::content::ParseScore(text);
    const std::string extension = std::filesystem::path(argv[2]).extension().string();
    // The extension keeps its dot and the comparison is case-sensitive: format "ogg" needs ".ogg",
    // and ".OGG" is refused.
    if (extension != "." + score.format) {
      std::fprintf(stderr, "kalio-music: %s is format %s, not %s\n", argv[1], score.format.c_str(),
                   extension.c_str());
      return 1;
    }
    std::vector<uint8_t> bytes;
    if (score.format == "ogg") {
      bytes = kalio::content::EncodeScoreOgg(score);
    } else {
      std::vector<std::string> warnings;
      bytes = kalio::content::BuildScoreModule(score, warnings);
      for (const std::string& w : warnings)
        std::fprintf(stderr, "kalio-music: %s: warning: %s\n", argv[1], w.c_str());
    }
    // An empty result is reported as a write failure, and nothing is written.
    if (bytes.empty() || !kalio::content::WriteFileBytes(argv[2], bytes.data(), bytes.size())) {
      std::fprintf(stderr, "kalio-music: can not write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    // Parse and build errors arrive as exceptions, reported with the score's name and exit code 1.
    std::fprintf(stderr, "kalio-music: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
