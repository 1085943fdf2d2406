// Collects the messages written to the trace log while it lives.
#pragma once

#include <string>
#include <vector>

#include "platform/trace_log.h"

namespace kalio::testing_support {

class LogCapture {
 public:
  LogCapture() {
    tracelog::SetEcho([this](const std::string& line) {
      // Keep only the message: the line is "DATE TIME - MESSAGE".
      size_t dash = line.find(" - ");
      messages.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
    });
  }
  ~LogCapture() { tracelog::SetEcho(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> messages;
};

}  // namespace kalio::testing_support
