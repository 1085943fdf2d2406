#include "engine/usage_stats.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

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
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a
  // literal put in front of a string.
  std::string line = stamp;
  line += '\t';
  line += Field(eventType);
  line += '\t';
  line += Field(text);
  if (!reportName.empty()) {
    line += '\t';
    line += Field(reportName);
  }
  return line;
}

bool AppendBoundedLine(const std::string& nativePath, const std::string& line, size_t maxBytes) {
  std::FILE* f = std::fopen(nativePath.c_str(), "ab");
  if (!f) return false;
  const std::string record = line + "\n";
  bool ok = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  long size = std::ftell(f);
  ok = std::fclose(f) == 0 && ok;
  if (!ok || size < 0 || static_cast<size_t>(size) <= maxBytes) return ok;

  std::string text;
  {
    std::ifstream in(nativePath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  // The newest whole lines that fit in half the limit.
  size_t start = text.size() > maxBytes / 2 ? text.size() - maxBytes / 2 : 0;
  if (start > 0) {
    size_t lineStart = text.find('\n', start - 1);
    start = lineStart == std::string::npos ? text.size() : lineStart + 1;
  }
  // Replaced in one step: a crash leaves the old file or the new one.
  const std::string temporary = nativePath + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) return false;
  ok = std::fwrite(text.data() + start, 1, text.size() - start, out) == text.size() - start;
  ok = std::fclose(out) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), nativePath.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void RecordUsageEvent(const std::string& eventType, const std::string& text, const std::string& reportName) {
  AppendBoundedLine(PreferencesPath() + kUsageStatsFileName,
                    FormatUsageLine(Stamp(), eventType, text, reportName), kUsageStatsMaxBytes);
}

}  // namespace kalio
