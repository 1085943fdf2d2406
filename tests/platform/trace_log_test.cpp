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
    tracelog::SetClock([](std::string& d, std::string& t) {
      d = "2009-04-17";
      t = "20:15:03:042";
    });
    char name[] = "/tmp/kalio-log-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    path = name;
    tracelog::SetFile(path);
  }
  void TearDown() override {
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

TEST_F(TraceLogTest, UnwritableFileIsSilentlyIgnored) {
  tracelog::SetFile("/nonexistent-dir/log.txt");
  WriteLog("lost");  // must neither throw nor crash
  SUCCEED();
}

}  // namespace
}  // namespace kalio
