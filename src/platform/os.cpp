/*
 * Implements the Linux side of the OS services: program and user folders, path separator
 * conversion, opening addresses and files through xdg-open, kernel version parsing, an exclusive
 * lock file, and a process-wide random generator. Every external program starts through Launch,
 * which uses a launcher set with SetLauncher when there is one and otherwise spawns a child and
 * records its pid. Reaping of those children only happens at the start of the next spawn. The
 * launcher, pending pids, generator and application folder live in function-local statics shared
 * by every caller.
 */
#include "platform/os.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/trace_log.h"

extern char** environ;

namespace kalio::os {
namespace {

namespace fs = std::filesystem;

// Appends '/' unless the text already ends with one, so an empty path becomes "/".
std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Addresses go to the desktop's handler as one argument; control characters
// and blanks have no place in an address and could confuse handlers that
// re-split their command line.
bool HasUnsafeCharacters(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // Covers blank and every C0 control character plus DEL; bytes above 0x7F, such as UTF-8
    // sequences, pass.
    return u <= 0x20 || u == 0x7F;
  });
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Children of earlier launches, reaped without blocking at the next launch so
// that they do not linger as zombies; only our own children are waited for.
std::vector<pid_t>& PendingChildren() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapChildren() {
  auto& pids = PendingChildren();
  // WNOHANG returns 0 for a child still running, which stays listed; a reaped child or an error
  // such as ECHILD removes the pid so it is not polled forever.
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || r < 0;
  });
}

bool SpawnLauncher(const std::vector<std::string>& argv) {
  ReapChildren();
  std::vector<char*> args;
  // The exec-style argument array wants char*; the strings stay owned by argv for the whole call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for args[0] and returns an error number rather than setting errno.
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    WriteLog("os: could not start " + argv[0] + ": error " + std::to_string(rc));
    return false;
  }
  PendingChildren().push_back(pid);
  return true;
}

Launcher& CurrentLauncher() {
  static Launcher launcher;
  return launcher;
}

bool Launch(const std::vector<std::string>& argv) {
  // A launcher set through SetLauncher replaces spawning completely, and no pid is recorded for
  // it.
  if (CurrentLauncher()) return CurrentLauncher()(argv);
  return SpawnLauncher(argv);
}

std::string& AppFolderStorage() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string ExecutableFolder() {
  std::error_code ec;
  // When the /proc/self/exe link cannot be read, the current directory stands in.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return WithTrailingSlash(CurrentDirectory());
  return WithTrailingSlash(exe.parent_path().string());
}

std::optional<std::string> UserDataFolder() {
  // Relative values of XDG_DATA_HOME are invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Absolute values only; with HOME=/home/u and no valid XDG_DATA_HOME the result is
  // "/home/u/.local/share/".
  if (xdg != nullptr && xdg[0] == '/') return WithTrailingSlash(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return WithTrailingSlash(home) + ".local/share/";
  return std::nullopt;
}

bool DirectoryExists(const std::string& nativePath) {
  std::error_code ec;
  return !nativePath.empty() && fs::is_directory(nativePath, ec);
}

bool FileExists(const std::string& nativePath) {
  std::error_code ec;
  return !nativePath.empty() && fs::is_regular_file(nativePath, ec);
}

bool CreateDirectories(const std::string& nativePath) {
  if (nativePath.empty()) return false;
  std::error_code ec;
  // The error is ignored: success is judged by whether the directory exists afterwards, so an
  // existing directory counts as created.
  fs::create_directories(nativePath, ec);
  return DirectoryExists(nativePath);
}

bool IsWritableDirectory(const std::string& nativePath) {
  // Adding entries to a directory needs search permission as well as write permission.
  return DirectoryExists(nativePath) && access(nativePath.c_str(), W_OK | X_OK) == 0;
}

std::string CurrentDirectory() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

bool SetCurrentDirectory(const std::string& nativePath) {
  return !nativePath.empty() && chdir(nativePath.c_str()) == 0;
}

std::string ToNativePath(const std::string& dataPath) {
  std::string out = dataPath;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string FromNativePath(const std::string& nativePath) {
  std::string out = nativePath;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

bool OpenURL(const std::string& address) {
  // The scheme test ignores case; any other scheme is refused.
  bool schemeAllowed = StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
                       StartsWithNoCase(address, "mailto:");
  if (!schemeAllowed || HasUnsafeCharacters(address)) {
    WriteLog("OpenURL: refused address [" + address + "]");
    return false;
  }
  return Launch({"xdg-open", address});
}

bool OpenFile(const std::string& nativePath, const std::string& allowedRoot) {
  // Both sides are resolved (symbolic links, "." and "..") before the
  // comparison so that neither a link nor a "../" can lead outside the root.
  std::error_code ec;
  fs::path root = allowedRoot.empty() ? fs::path() : fs::canonical(allowedRoot, ec);
  if (ec || root.empty()) {
    WriteLog("OpenFile: refused [" + nativePath + "]: no valid root folder");
    return false;
  }
  fs::path file = fs::canonical(nativePath, ec);
  if (ec) {
    WriteLog("OpenFile: refused [" + nativePath + "]: file not found");
    return false;
  }
  // Compares path components, not characters: root /a/b and file /a/bc/x differ at "b" versus
  // "bc", so the file is outside. The file must have a component beyond the root, which refuses
  // the root itself.
  auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  bool inside = rootEnd == root.end() && fileIt != file.end();
  if (!inside) {
    WriteLog("OpenFile: refused [" + nativePath + "]: outside the application folder");
    return false;
  }
  if (!fs::is_regular_file(file, ec) && !fs::is_directory(file, ec)) {
    WriteLog("OpenFile: refused [" + nativePath + "]: not a file or folder");
    return false;
  }
  return Launch({"xdg-open", file.string()});
}

void SetLauncher(Launcher launcher) { CurrentLauncher() = std::move(launcher); }

// Reads up to three dot-separated leading integers: "6.5.0-21-generic" gives 6.5.0, and "5.15"
// gives 5.15.0 with build left as initialised.
OsVersion ParseKernelRelease(std::string_view release) {
  OsVersion v;
  int* fields[] = {&v.major, &v.minor, &v.build};
  const char* p = release.data();
  const char* end = release.data() + release.size();
  for (int* field : fields) {
    auto [next, err] = std::from_chars(p, end, *field);
    if (err != std::errc()) {
      *field = 0;
      break;
    }
    p = next;
    if (p == end || *p != '.') break;
    ++p;
  }
  return v;
}

OsVersion GetOsVersion() {
  utsname info{};
  if (uname(&info) != 0) return {};
  return ParseKernelRelease(info.release);
}

std::string SystemName() { return "linux"; }

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

std::mt19937& Random() {
  // A fixed seed makes every run produce the same sequence until SeedRandom is called.
  static std::mt19937 generator(5489u);
  return generator;
}

FileLock::Result FileLock::TryAcquire(const std::string& nativePath, std::unique_ptr<FileLock>& lock) {
  lock.reset();
  // O_CLOEXEC keeps spawned children from inheriting the descriptor and with it holding the lock.
  const int fd = ::open(nativePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Result::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close, which may overwrite it; EWOULDBLOCK means another holder has the
    // lock.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Result::Busy : Result::Failed;
  }
  lock.reset(new FileLock(fd));
  return Result::Held;
}

// Closing the descriptor releases the flock lock.
FileLock::~FileLock() { ::close(fd_); }

void SeedRandom(uint32_t seed) { Random().seed(seed); }

// Keeps the top 24 bits and scales by 2^-24, giving [0, 1): the largest output maps to
// 16777215/16777216.
double RandomUnit() { return static_cast<double>(Random()() >> 8) * (1.0 / 16777216.0); }

int RandomInt(int range) {
  // A range of zero or less yields 0 instead of building an invalid distribution.
  if (range <= 0) return 0;
  std::uniform_int_distribution<int> dist(0, range - 1);
  return dist(Random());
}

const std::string& ApplicationFolder() {
  auto& folder = AppFolderStorage();
  // Empty means unset, so SetApplicationFolder("") brings back the executable's folder on the next
  // call.
  if (folder.empty()) folder = ExecutableFolder();
  return folder;
}

void SetApplicationFolder(const std::string& nativePath) {
  if (nativePath.empty()) {
    AppFolderStorage().clear();
    return;
  }
  std::error_code ec;
  fs::path abs = fs::absolute(nativePath, ec);
  // Relative paths are resolved against the current directory and normalised: "data/../game" from
  // /opt becomes "/opt/game/".
  AppFolderStorage() = WithTrailingSlash(ec ? nativePath : abs.lexically_normal().string());
}

}  // namespace kalio::os
