// Services of the operating system that are not about the window: folders,
// opening documents and addresses, randomness and the system version.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace kalio::os {

// The folder of the running executable, native form, trailing '/'.
std::string ExecutableFolder();

// The per-machine data folder for the maker's programs:
// $XDG_DATA_HOME, else ~/.local/share; nothing when neither is known.
std::optional<std::string> UserDataFolder();

bool DirectoryExists(const std::string& nativePath);
bool FileExists(const std::string& nativePath);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& nativePath);
bool IsWritableDirectory(const std::string& nativePath);
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& nativePath);

// Data paths keep '\' inside the program; these convert at the OS call.
std::string ToNativePath(const std::string& dataPath);
std::string FromNativePath(const std::string& nativePath);

// Opens an http, https or mailto address with the desktop's handler; false
// (and nothing run) for anything else.
bool OpenURL(const std::string& address);
// Opens a file with the desktop's handler, only when it lies inside
// allowedRoot (native); false otherwise.
bool OpenFile(const std::string& nativePath, const std::string& allowedRoot);

struct OsVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
};
OsVersion GetOsVersion();

uint32_t ProcessId();

// The program's one random generator.
std::mt19937& Random();
void SeedRandom(uint32_t seed);
// A uniform integer in [0, range) (0 when range <= 0).
int RandomInt(int range);

}  // namespace kalio::os

namespace kalio::os {

// The application folder (holds data/ and lang/), native, trailing '/'.
// Set once at start-up; every relative data path resolves against it.
const std::string& ApplicationFolder();
void SetApplicationFolder(const std::string& nativePath);

}  // namespace kalio::os
