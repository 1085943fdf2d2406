// Services of the operating system that are not about the window: folders,
// opening documents and addresses, randomness and the system version.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kalio::os {

// The folder of the running executable, native form, trailing '/'.
std::string ExecutableFolder();

// The per-user data folder under which the maker's folder lives, native,
// trailing '/': $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share/; nothing when neither is known.
std::optional<std::string> UserDataFolder();

bool DirectoryExists(const std::string& nativePath);
bool FileExists(const std::string& nativePath);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& nativePath);
bool IsWritableDirectory(const std::string& nativePath);
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& nativePath);

// Data paths keep '\' inside the program; these convert at the OS call
// ('\' <-> '/'; nothing else changes).
std::string ToNativePath(const std::string& dataPath);
std::string FromNativePath(const std::string& nativePath);

// Opens an http, https or mailto address with the desktop's handler
// ("xdg-open" started with an argument vector, never through a shell); false,
// a log line and nothing run for any other scheme or for an address with
// blanks or control characters.
bool OpenURL(const std::string& address);
// Opens an existing file or folder with the desktop's handler, only when it
// lies strictly inside allowedRoot (native) once both are resolved (symbolic
// links, "." and ".."); false and a log line otherwise.
bool OpenFile(const std::string& nativePath, const std::string& allowedRoot);

// What starts the desktop's handler: gets the argument vector
// ({"xdg-open", target}) and answers whether it was started. Tests install
// their own; an empty function restores the real one (posix_spawnp).
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
void SetLauncher(Launcher launcher);

struct OsVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
};
// From uname: the kernel release "6.1.0-18-amd64" gives 6, 1, 0.
OsVersion GetOsVersion();
OsVersion ParseKernelRelease(std::string_view release);
// The system's name for the log and the statistics line ("linux").
std::string SystemName();

uint32_t ProcessId();

// An exclusive advisory lock (flock) on a file, created if missing, held
// until the object goes away or the process ends (a crash frees it too).
class FileLock {
 public:
  enum class Result { Held, Busy, Failed };
  // Busy: another process holds it; Failed: the file cannot be opened.
  static Result TryAcquire(const std::string& nativePath, std::unique_ptr<FileLock>& lock);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// The program's one random generator.
std::mt19937& Random();
void SeedRandom(uint32_t seed);
// A uniform integer in [0, range) (0 when range <= 0).
int RandomInt(int range);
// A uniform number in [0, 1) with 24 bits, so that it is exact in a float
// as well (never rounds up to 1 there).
double RandomUnit();

}  // namespace kalio::os

namespace kalio::os {

// The application folder (holds data/ and lang/), native, absolute, trailing
// '/'. Set once at start-up; every relative data path resolves against it.
// Until it is set (or after setting "") it is the executable's folder.
const std::string& ApplicationFolder();
void SetApplicationFolder(const std::string& nativePath);

}  // namespace kalio::os
