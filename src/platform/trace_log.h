// The trace log: one line per event, "DATE TIME - PREFIX MESSAGE", appended
// to log.txt and flushed at once so a line survives a crash right after it.
#pragma once

#include <functional>
#include <string>

namespace kalio {

enum class LogLevel { Plain = 0, Notification = 1, Warning = 2, Error = 3 };

// Writes one line. Never throws; I/O errors are swallowed. CR and LF inside
// the message are written as "\r" and "\n" so that one call is one line.
void WriteLog(const std::string& message, LogLevel level = LogLevel::Plain);

namespace tracelog {

// Where lines go: the file (native path). Empty switches file output off.
// With `newPerRun` the file is the log of this run only: before the first
// line the process writes there, the file a previous run left is moved to
// PreviousRunName (replacing an older one), so the log keeps two runs and
// never grows from run to run. Setting the same file again changes nothing.
void SetFile(const std::string& nativePath, bool newPerRun = false);
// Where a run's log goes when the next run starts: "log.txt" becomes
// "log.old.txt" (".old" before the extension, or at the end without one).
std::string PreviousRunName(const std::string& nativePath);
const std::string& File();
// Copies every finished line (without line break) to the echo sink, if any
// (the console in debug runs, a capture in tests).
void SetEcho(std::function<void(const std::string&)> sink);
// The clock used for the stamps; tests fix it. Gets "yyyy-mm-dd" and
// "hh:mm:ss:zzz".
void SetClock(std::function<void(std::string& date, std::string& time)> clock);
// Builds the line for a message exactly as it will be written.
std::string FormatLine(const std::string& message, LogLevel level);

}  // namespace tracelog
}  // namespace kalio
