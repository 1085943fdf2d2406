/*
 * Tests the operating-system helpers against the real environment and file system. It covers path
 * conversion, the per-user data folder, opening addresses and files, folder checks, the
 * application folder, kernel version parsing, seeded random numbers and the lock file. EnvGuard
 * puts back any environment variables a test changes. OsFileFixture builds a temporary tree for
 * each process, including a symlink that leads out of the root. It also swaps the launcher for one
 * that records each argument list instead of starting a program.
 */
#include "platform/os.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/log_capture.h"
#include "platform/trace_log.h"

namespace kalio::os {
namespace {

namespace fs = std::filesystem;

// Backslash data paths and slash native paths convert both ways, so each case also round-trips.
TEST(OsPaths, DataPathsConvertAtTheOsCall) {
  struct Case {
    const char* data;
    const char* native;
  } cases[] = {
      {"data\\ini\\Kalio.ini", "data/ini/Kalio.ini"},
      {"lang\\", "lang/"},
      {"plain.txt", "plain.txt"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToNativePath(c.data), c.native) << c.data;
    EXPECT_EQ(FromNativePath(c.native), c.data) << c.native;
  }
}

// Sets or clears environment variables for one test and restores them.
class EnvGuard {
 public:
  // Remember runs before the change, so the value saved is the one from before the test. A null
  // value unsets the variable.
  void Set(const char* name, const char* value) {
    Remember(name);
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~EnvGuard() {
    // Puts back each saved value and unsets the variables that had no value before.
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Remember(const char* name) {
    for (auto& s : saved_)
      if (s.first == name) return;
    const char* v = std::getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(OsFolders, UserDataFolderFollowsXdgThenHome) {
  EnvGuard env;
  // An absolute XDG_DATA_HOME wins over HOME and gains a trailing slash.
  env.Set("XDG_DATA_HOME", "/srv/xdg");
  env.Set("HOME", "/home/player");
  EXPECT_EQ(UserDataFolder(), "/srv/xdg/");

  // A relative XDG_DATA_HOME is invalid and ignored.
  env.Set("XDG_DATA_HOME", "relative/share");
  EXPECT_EQ(UserDataFolder(), "/home/player/.local/share/");

  // An empty XDG_DATA_HOME also falls back to HOME. A HOME that already ends in a slash gets no
  // second one.
  env.Set("XDG_DATA_HOME", "");
  env.Set("HOME", "/home/player/");
  EXPECT_EQ(UserDataFolder(), "/home/player/.local/share/");

  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("HOME", nullptr);
  EXPECT_EQ(UserDataFolder(), std::nullopt);
}

class OsFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("kalio_os_test_" + std::to_string(getpid()));
    fs::remove_all(base_);
    root_ = base_ / "app";
    fs::create_directories(root_ / "docs");
    Touch(root_ / "docs" / "manual.html");
    Touch(base_ / "secret.txt");
    // link_out.txt sits inside the root but points to secret.txt outside it.
    fs::create_symlink(base_ / "secret.txt", root_ / "docs" / "link_out.txt");
    // The recording launcher starts nothing. TearDown passes nullptr to put the default launcher
    // back.
    SetLauncher([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    SetLauncher(nullptr);
    fs::remove_all(base_);
  }
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path base_;
  fs::path root_;
  testing_support::LogCapture log_;
  std::vector<std::vector<std::string>> launched_;
};

TEST_F(OsFileFixture, OpenUrlAllowsOnlyWebAndMailAddresses) {
  for (std::string ok :
       {"https://example.com/path?q=1&r=2", "HTTP://EXAMPLE.COM", "mailto:shop@example.com"}) {
    launched_.clear();
    // Each accepted address goes to xdg-open unchanged as one argument, and the scheme matches in
    // any case.
    EXPECT_TRUE(OpenURL(ok)) << ok;
    ASSERT_EQ(launched_.size(), 1u) << ok;
    EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", ok}));
  }
  launched_.clear();
  log_.messages.clear();
  const std::string refused[] = {"",
                                 "file:///etc/passwd",
                                 "javascript:alert(1)",
                                 "ftp://example.com",
                                 "/usr/bin/xterm",
                                 "--help",
                                 "https://example.com/a b",
                                 "https://example.com/\n--x",
                                 "httpsx://example.com"};
  // Each refusal launches nothing and logs one message, so the log count equals the number of
  // refused addresses.
  for (const auto& bad : refused) EXPECT_FALSE(OpenURL(bad)) << bad;
  EXPECT_TRUE(launched_.empty());
  EXPECT_EQ(log_.messages.size(), std::size(refused));
  EXPECT_NE(log_.messages[1].find("OpenURL: refused address [file:///etc/passwd]"), std::string::npos)
      << log_.messages[1];
}

TEST_F(OsFileFixture, OpenFileStaysInsideTheRoot) {
  std::string root = root_.string() + "/";
  // The root is accepted with or without its trailing slash.
  EXPECT_TRUE(OpenFile((root_ / "docs" / "manual.html").string(), root));
  // ".." that stays inside is fine; the launcher gets the resolved path.
  EXPECT_TRUE(OpenFile((root_ / "docs" / ".." / "docs" / "manual.html").string(), root_.string()));
  ASSERT_EQ(launched_.size(), 2u);
  EXPECT_EQ(launched_[1], (std::vector<std::string>{"xdg-open", fs::canonical(root_ / "docs/manual.html")}));

  launched_.clear();
  log_.messages.clear();
  // The refusals cover a path outside the root, escape by .., a symlink leading out, a missing
  // file, the root itself, an empty root and a sibling that shares the root's prefix. Each logs
  // one message.
  EXPECT_FALSE(OpenFile((base_ / "secret.txt").string(), root));
  EXPECT_FALSE(OpenFile((root_ / ".." / "secret.txt").string(), root));
  EXPECT_FALSE(OpenFile((root_ / "docs" / "link_out.txt").string(), root));  // symlink leading out
  EXPECT_FALSE(OpenFile((root_ / "docs" / "missing.txt").string(), root));
  EXPECT_FALSE(OpenFile(root, root));  // the root itself
  EXPECT_FALSE(OpenFile((root_ / "docs" / "manual.html").string(), ""));
  // A sibling whose name merely starts with the root's name is outside.
  fs::create_directories(base_ / "app2");
  Touch(base_ / "app2" / "f.txt");
  EXPECT_FALSE(OpenFile((base_ / "app2" / "f.txt").string(), root_.string()));
  EXPECT_TRUE(launched_.empty());
  EXPECT_EQ(log_.messages.size(), 7u);
}

TEST_F(OsFileFixture, DirectoryHelpers) {
  std::string deep = (base_ / "a" / "b" / "c").string();
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_TRUE(CreateDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(IsWritableDirectory(deep));
  EXPECT_TRUE(FileExists((base_ / "secret.txt").string()));
  EXPECT_FALSE(FileExists(deep));
  EXPECT_FALSE(DirectoryExists((base_ / "secret.txt").string()));
  // A path through a file cannot become a folder.
  EXPECT_FALSE(CreateDirectories((base_ / "secret.txt" / "sub").string()));
  EXPECT_FALSE(CreateDirectories(""));
}

TEST_F(OsFileFixture, ApplicationFolderIsAbsoluteWithTrailingSlash) {
  std::string before = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectory(base_.string()));
  // A relative folder is resolved against the current directory and normalised, so app/docs/..
  // becomes the root with a trailing slash.
  SetApplicationFolder("app/docs/..");
  EXPECT_EQ(ApplicationFolder(), root_.string() + "/");
  SetApplicationFolder("");
  EXPECT_EQ(ApplicationFolder(), ExecutableFolder());
  EXPECT_EQ(ExecutableFolder().back(), '/');
  ASSERT_TRUE(SetCurrentDirectory(before));
}

TEST(OsVersion, KernelReleaseGivesMajorMinorBuild) {
  struct Case {
    const char* release;
    int major, minor, build;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0}, {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
      {"4.19", 4, 19, 0},          {"3", 3, 0, 0},
      {"rolling", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The first three dot-separated numbers are read and a missing part is 0, so 4.19 gives
    // 4.19.0. Text after a dash and parts past the third are ignored. A release that starts with
    // no number gives 0.0.0.
    OsVersion v = ParseKernelRelease(c.release);
    EXPECT_EQ(v.major, c.major) << c.release;
    EXPECT_EQ(v.minor, c.minor) << c.release;
    EXPECT_EQ(v.build, c.build) << c.release;
  }
  EXPECT_GT(GetOsVersion().major, 0);
}

TEST(OsRandom, SeedMakesTheSequenceRepeatable) {
  SeedRandom(1234);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(RandomInt(100));
  SeedRandom(1234);
  std::vector<int> second;
  for (int i = 0; i < 20; ++i) second.push_back(RandomInt(100));
  EXPECT_EQ(first, second);
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 100);
  }
  // Ranges of 0, -5 and 1 all give 0 rather than failing.
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomInt(-5), 0);
  EXPECT_EQ(RandomInt(1), 0);
}

// A lock file is held by one holder at a time (flock: a second open of the
// same file, as another copy of the game makes, is turned away) and freed
// when its holder goes away.
TEST(OsFileLock, OneHolderAtATime) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kalio_lock_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "running.lock").string();
  std::unique_ptr<FileLock> first;
  std::unique_ptr<FileLock> second;
  // Held hands the lock to first, and Busy leaves second empty while first holds it.
  EXPECT_EQ(FileLock::TryAcquire(path, first), FileLock::Result::Held);
  EXPECT_TRUE(first);
  EXPECT_EQ(FileLock::TryAcquire(path, second), FileLock::Result::Busy);
  EXPECT_FALSE(second);
  first.reset();
  EXPECT_EQ(FileLock::TryAcquire(path, second), FileLock::Result::Held);
  // A lock file in a folder that does not exist gives Failed.
  EXPECT_EQ(FileLock::TryAcquire((folder / "no" / "such" / "folder").string(), first),
            FileLock::Result::Failed);
  second.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kalio::os
