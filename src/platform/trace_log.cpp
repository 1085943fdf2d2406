#include "platform/trace_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace kalio {
namespace tracelog {
namespace {

struct State {
  std::mutex mutex;
  std::string file;
  // The file is this run's own: the previous run's log is still to be moved
  // away before the first line.
  bool rotatePending = false;
  std::function<void(const std::string&)> echo;
  std::function<void(std::string&, std::string&)> clock;
};

State& GetState() {
  static State state;
  return state;
}

void SystemClock(std::string& date, std::string& time) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  date = buf;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  time = buf;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Notification:
      return "[NOTIFICATION] ";
    case LogLevel::Warning:
      return "[WARNING] ";
    case LogLevel::Error:
      return "[ERROR] ";
    case LogLevel::Plain:
      break;
  }
  return "";
}

std::string EscapeLineBreaks(const std::string& message) {
  std::string out;
  out.reserve(message.size());
  for (char c : message) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string FormatLineLocked(State& s, const std::string& message, LogLevel level) {
  std::string date, time;
  if (s.clock)
    s.clock(date, time);
  else
    SystemClock(date, time);
  // The pattern "%Date% %Time% - %Prefix%%Message%" with the message
  // substituted last, so a message containing "%Date%" stays literal.
  return date + " " + time + " - " + Prefix(level) + EscapeLineBreaks(message);
}

}  // namespace

void SetFile(const std::string& nativePath, bool newPerRun) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  if (nativePath == s.file) return;
  s.file = nativePath;
  s.rotatePending = newPerRun && !nativePath.empty();
}

std::string PreviousRunName(const std::string& nativePath) {
  const size_t slash = nativePath.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = nativePath.find_last_of('.');
  // A leading dot (".log") starts the name, not an extension.
  if (dot == std::string::npos || dot <= nameStart) return nativePath + ".old";
  return nativePath.substr(0, dot) + ".old" + nativePath.substr(dot);
}

const std::string& File() { return GetState().file; }

void SetEcho(std::function<void(const std::string&)> sink) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.echo = std::move(sink);
}

void SetClock(std::function<void(std::string&, std::string&)> clock) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.clock = std::move(clock);
}

std::string FormatLine(const std::string& message, LogLevel level) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return FormatLineLocked(s, message, level);
}

}  // namespace tracelog

void WriteLog(const std::string& message, LogLevel level) {
  using namespace tracelog;
  try {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    std::string line = FormatLineLocked(s, message, level);
    if (s.echo) s.echo(line);
    if (s.file.empty()) return;
    if (s.rotatePending) {
      s.rotatePending = false;
      // Nothing to move on the first run; a failure keeps appending.
      std::rename(s.file.c_str(), PreviousRunName(s.file).c_str());
    }
    // Open, append, flush and close for every line; retry the open once.
    std::FILE* f = std::fopen(s.file.c_str(), "ab");
    if (!f) f = std::fopen(s.file.c_str(), "ab");
    if (!f) return;
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
    std::fclose(f);
  } catch (...) {
    // Logging never raises and never stops the program.
  }
}

}  // namespace kalio
