#include "engine/usage_stats.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/engine_settings.h"
#include "platform/os.h"

namespace kalio {
namespace {

// Tabs and line breaks would split a record: replace them with blanks.
std::string Field(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string Stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

std::string FormatUsageLine(const std::string& stamp, const std::string& eventType, const std::string& text,
                            const std::string& reportName) {
  std::string line = stamp + "\t" + Field(eventType) + "\t" + Field(text);
  if (!reportName.empty()) line += "\t" + Field(reportName);
  return line;
}

void RecordUsageEvent(const std::string& eventType, const std::string& text, const std::string& reportName) {
  std::string path = PreferencesPath() + kUsageStatsFileName;
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;
  std::string line = FormatUsageLine(Stamp(), eventType, text, reportName) + "\n";
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

}  // namespace kalio
