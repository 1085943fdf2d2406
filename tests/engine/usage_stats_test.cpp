/*
 * Checks AppendBoundedLine, which appends a line to a file while keeping the file within a byte
 * limit. Ninety eight-byte lines are appended against a 100-byte limit, and the file is compared
 * with all text written so far after each append.
 */
#include "engine/usage_stats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_fixture.h"

namespace kalio {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(UsageStatsTest, TheFileKeepsItsNewestWholeLinesWithinTheLimit) {
  testing::TempAppFolder folder;
  const std::string path = folder.Path() + "stats.log";
  const size_t limit = 100;
  std::string all;
  for (int i = 10; i < 100; ++i) {
    const std::string line = "line " + std::to_string(i);  // 8 bytes with its line break
    ASSERT_TRUE(AppendBoundedLine(path, line, limit));
    all += line + "\n";
    const std::string text = ReadAll(path);
    ASSERT_LE(text.size(), limit) << "after " << line;
    // Always the newest lines, whole, in order, the newest last; below the
    // limit nothing is dropped.
    ASSERT_EQ(all.compare(all.size() - text.size(), text.size(), text), 0) << text;
    // Trimming must not go below half the limit less one line: with a limit of 100, at least 42
    // bytes remain.
    ASSERT_TRUE(text.size() == all.size() || text.size() >= limit / 2 - 8) << text;
    // The byte just before the kept text must be a line break, so the cut falls between whole
    // lines.
    ASSERT_TRUE(all.size() - text.size() == 0 || all[all.size() - text.size() - 1] == '\n') << text;
  }
  EXPECT_EQ(ReadAll(path).substr(ReadAll(path).size() - 8), "line 99\n");
  EXPECT_FALSE(AppendBoundedLine(folder.Path() + "no-such-folder/stats.log", "x", limit));
}

}  // namespace
}  // namespace kalio
