// The usage-statistics recorder: every caller hands it an event type and a
// text (and, for reports, a report name); it appends one line a call to
// "stats.log" in the preferences folder.
#pragma once

#include <cstddef>
#include <string>

namespace kalio {

void RecordUsageEvent(const std::string& eventType, const std::string& text,
                      const std::string& reportName = {});

// The most "stats.log" grows to: 135 bytes a start make this about 480
// starts; the oldest lines go first.
inline constexpr size_t kUsageStatsMaxBytes = 64 * 1024;

// Appends line and a line break to the file; when the file then holds more
// than maxBytes, it is replaced by its newest whole lines, at most half of
// maxBytes (so it is not rewritten at every call). False when the file cannot
// be written.
bool AppendBoundedLine(const std::string& nativePath, const std::string& line, size_t maxBytes);

// The line RecordUsageEvent writes, without the time stamp's variability
// (tests use it).
std::string FormatUsageLine(const std::string& stamp, const std::string& eventType, const std::string& text,
                            const std::string& reportName);

}  // namespace kalio
