// The usage-statistics recorder: every caller hands it an event type and a
// text (and, for reports, a report name); it appends one line a call to
// "stats.log" in the preferences folder.
#pragma once

#include <string>

namespace kalio {

void RecordUsageEvent(const std::string& eventType, const std::string& text,
                      const std::string& reportName = {});

// The line RecordUsageEvent writes, without the time stamp's variability
// (tests use it).
std::string FormatUsageLine(const std::string& stamp, const std::string& eventType, const std::string& text,
                            const std::string& reportName);

}  // namespace kalio
