/*
 * Tests the trace log against a fixed clock and a temporary file. The fixture pins the date and
 * time so whole lines can be compared as literal strings, points the log at a fresh file, and
 * resets both after each test. The cases cover the line format and level prefixes, appending in
 * order, naming the previous run's file, keeping exactly one previous run, and ignoring a file
 * that cannot be opened.
 */
#include "platform/trace_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kalio {
namespace {

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed clock gives every line the same timestamp prefix, so the expected lines can be
    // literal strings.
    tracelog::SetClock([](std::string& d, std::string& t) {
      d = "2009-04-17";
      t = "20:15:03:042";
    });
    // mkstemp fills in the XXXXXX in place and creates the file; only its name is needed, so the
    // descriptor is closed at once.
    char name[] = "/tmp/kalio-log-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    path = name;
    tracelog::SetFile(path);
  }
  void TearDown() override {
    // Detaches the log and resets the clock before the file is deleted, so the next test starts
    // from neither.
    tracelog::SetFile("");
    tracelog::SetClock(nullptr);
    std::remove(path.c_str());
  }
  std::string Contents() {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string path;
};

TEST_F(TraceLogTest, LineFormatAndPrefixes) {
  struct Case {
    LogLevel level;
    std::string message;
    std::string line;
  } cases[] = {
      {LogLevel::Plain, "TEngine.Run", "2009-04-17 20:15:03:042 - TEngine.Run"},
      {LogLevel::Notification, "n", "2009-04-17 20:15:03:042 - [NOTIFICATION] n"},
      {LogLevel::Warning, "w", "2009-04-17 20:15:03:042 - [WARNING] w"},
      {LogLevel::Error, "e", "2009-04-17 20:15:03:042 - [ERROR] e"},
      // The message is substituted last, so patterns inside it stay literal.
      {LogLevel::Plain, "%Date% %Prefix%", "2009-04-17 20:15:03:042 - %Date% %Prefix%"},
      // One call is one line, whatever the message holds.
      {LogLevel::Plain, "a\r\nb", "2009-04-17 20:15:03:042 - a\\r\\nb"},
  };
  for (const Case& c : cases) EXPECT_EQ(tracelog::FormatLine(c.message, c.level), c.line);
}

TEST_F(TraceLogTest, AppendsInOrder) {
  WriteLog("first");
  WriteLog("second");
  EXPECT_EQ(Contents(), "2009-04-17 20:15:03:042 - first\n2009-04-17 20:15:03:042 - second\n");
}

TEST(TraceLogFileTest, PreviousRunName) {
  struct Case {
    std::string path, previous;
  } cases[] = {
      {"/a/log.txt", "/a/log.old.txt"},
      {"log.txt", "log.old.txt"},
      {"/a.b/log", "/a.b/log.old"},
      {"/a/.log", "/a/.log.old"},
      {"/a/log.tar.txt", "/a/log.tar.old.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(tracelog::PreviousRunName(c.path), c.previous) << c.path;
}

TEST_F(TraceLogTest, ALogOfItsOwnPerRunKeepsThePreviousRunAndNoMore) {
  // Ends the fixture's log so that the SetFile(path, true) below starts a new run on a file
  // already holding run 1.
  tracelog::SetFile("");
  const std::string old = tracelog::PreviousRunName(path);
  auto read = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  auto line = [](const char* message) { return "2009-04-17 20:15:03:042 - " + std::string(message) + "\n"; };
  std::ofstream(path, std::ios::binary) << line("run 1");

  // Run 2: the file moves away at the first line, not before.
  tracelog::SetFile(path, true);
  // Opening the log alone leaves the existing file in place; it moves only at the first write.
  EXPECT_EQ(Contents(), line("run 1"));
  WriteLog("run 2a");
  // Choosing the same file again (the start-up code does) moves nothing.
  tracelog::SetFile(path, true);
  WriteLog("run 2b");
  EXPECT_EQ(Contents(), line("run 2a") + line("run 2b"));
  EXPECT_EQ(read(old), line("run 1"));

  // Run 3: run 1 is gone, however many runs come.
  tracelog::SetFile("");
  // Detaching and choosing the file again counts as a new run: run 2's file becomes the previous
  // one and replaces run 1.
  tracelog::SetFile(path, true);
  WriteLog("run 3");
  EXPECT_EQ(Contents(), line("run 3"));
  EXPECT_EQ(read(old), line("run 2a") + line("run 2b"));
  // TearDown removes only path, so the previous-run file is deleted here.
  std::remove(old.c_str());
}

TEST_F(TraceLogTest, UnwritableFileIsSilentlyIgnored) {
  tracelog::SetFile("/nonexistent-dir/log.txt");
  WriteLog("lost");  // must neither throw nor crash
  SUCCEED();
}

}  // namespace
}  // namespace kalio
