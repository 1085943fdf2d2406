/*
 * Holds the process-wide environment and works out the folders a run uses.
 * ComputeApplicationFolder picks where the game data lives, and ComputePreferencesFolder and
 * PreferencesPath pick where the player's files go; PreferencesPath also registers that folder
 * with the file layer. LoadStartupParams overlays startupParams.ini onto the compiled-in defaults
 * in Environment(), which may rename the preferences folder, so PreferencesPath has to be asked
 * again afterwards. WriteTextFileAtomically replaces a text file through a temporary copy in the
 * same folder.
 */
#include "engine/engine_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "framework/hier_storage.h"
#include "framework/params.h"
#include "framework/resource_reader.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

namespace fs = std::filesystem;

namespace {

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The data folder or the data pack (under the extension the reader uses, or
// the shipped one).
bool HoldsGameData(const std::string& folder) {
  // It tries data/, then data plus the current pack extension, then data.rpk, so a pack is found
  // even before SetPackExtension has run.
  return os::DirectoryExists(folder + "data") || os::FileExists(folder + "data" + PackExtension()) ||
         os::FileExists(folder + "data.rpk");
}

}  // namespace

// A function-local static is created on first use, so settings can be read before any other
// start-up step.
EngineEnvironment& Environment() {
  static EngineEnvironment env;
  return env;
}

std::string ComputeApplicationFolder(const std::string& programFolder, const std::vector<std::string>& args) {
  std::string folder = WithTrailingSlash(programFolder);
  // Selection needs exactly two arguments, the first "-changepath" in any case. ["-changepath",
  // "Games", "dd"] has three and falls through to the data search.
  if (args.size() != 2 || Lower(args[0]) != "-changepath") {
    if (HoldsGameData(folder)) return folder;
    std::string installed =
        WithTrailingSlash((fs::path(folder) / KALIO_INSTALLED_DATA_DIR).lexically_normal().string());
    return HoldsGameData(installed) ? installed : folder;
  }
  // The switch names a folder relative to the program's; it is lower-cased
  // as it always was, but on a case-sensitive file system the spelling given
  // is tried too.
  std::string relative = os::ToNativePath(Lower(args[1]));
  std::string candidate = folder + relative;
  if (!os::DirectoryExists(candidate)) {
    std::string asGiven = folder + os::ToNativePath(args[1]);
    if (os::DirectoryExists(asGiven)) candidate = asGiven;
  }
  std::error_code ec;
  // weakly_canonical resolves links and ".." in the part of the path that exists, even if the
  // folder itself does not. On error, the joined text is used unresolved.
  fs::path full = fs::weakly_canonical(fs::path(candidate), ec);
  if (ec) full = fs::path(candidate);
  return WithTrailingSlash(full.string());
}

std::string ComputePreferencesFolder(const std::string& applicationFolder, const std::string& folderName,
                                     const std::optional<std::string>& userDataFolder) {
  // A user folder that cannot be created leads to the application folder, not to the user folder
  // itself.
  if (!userDataFolder || userDataFolder->empty() || !os::CreateDirectories(*userDataFolder))
    return WithTrailingSlash(applicationFolder);
  std::string result = WithTrailingSlash(*userDataFolder);
  std::string maker = result + kMakerFolderName;
  if (os::DirectoryExists(maker) || os::CreateDirectories(maker)) {
    std::string program = maker + "/" + folderName;
    if (os::DirectoryExists(program) || os::CreateDirectories(program)) result = program + "/";
  }
  return result;
}

std::string PreferencesPath() {
  const EngineEnvironment& env = Environment();
  std::string folder;
  if (!env.preferencesOverride.empty()) {
    // Created again on each call, since the folder may have been removed while the game runs.
    os::CreateDirectories(env.preferencesOverride);
    folder = WithTrailingSlash(env.preferencesOverride);
  } else {
    folder =
        ComputePreferencesFolder(os::ApplicationFolder(), env.preferenceFolderName, os::UserDataFolder());
  }
  // The file layer reads and writes only inside the folders it knows: it
  // learns this one wherever it is computed, before any player file is read.
  if (folder != PreferencesFolder()) SetPreferencesFolder(folder);
  return folder;
}

void LoadStartupParams() {
  Ref<IHierStorageRoot> root = LoadStorageFromResource(kStartupParamsFile);
  // A missing or unreadable file leaves every value at its default.
  if (!root) return;
  Ref<TParamCollection> params = MakeRef<TParamCollection>();
  params->Load(root->Root().get());
  EngineEnvironment& env = Environment();
  auto copy = [&](const char* name, std::string& target) {
    if (params->Has(name)) target = params->Get(name).AsString();
  };
  copy("default_resource_name", env.languageFile);
  // Copied after default_resource_name, so lang_file_name wins when both are present.
  copy("lang_file_name", env.languageFile);
  copy("preference_folder_name", env.preferenceFolderName);
  copy("game_data_key", env.gameDataKey);
  copy("options_key", env.optionsKey);
  copy("users_key", env.usersKey);
  copy("highscores_key", env.highScoresKey);
  copy("records_key", env.recordsKey);
}

bool WriteTextFileAtomically(const std::string& folder, const std::string& fileName,
                             const std::string& text) {
  std::string target = WithTrailingSlash(folder) + os::ToNativePath(fileName);
  fs::path targetPath(target);
  std::error_code ec;
  // Errors are ignored here; a folder that could not be made shows up as the open failure below.
  fs::create_directories(targetPath.parent_path(), ec);

  // Lines are split at any line break and written with CR LF.
  std::string body;
  body.reserve(text.size() + text.size() / 32);
  // "a\r\nb\nc\rd" becomes "a\r\nb\r\nc\r\nd\r\n": each CR LF pair, lone LF and lone CR yields one
  // CR LF.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      body += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      body += c;
    }
  }
  // A last line without a break gets one. Empty text stays empty, so an empty file is written.
  if (!body.empty() && body.back() != '\n') body += "\r\n";

  std::string temp = target + ".tmp";
  // O_TRUNC overwrites any .tmp left by an earlier failed write.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    WriteLog("WriteFile: cannot create " + temp);
    return false;
  }
  size_t written = 0;
  bool ok = true;
  while (written < body.size()) {
    // write may take fewer bytes than asked, so the loop resumes at the offset. A return of zero
    // or an error ends it as a failure.
    ssize_t n = ::write(fd, body.data() + written, body.size() - written);
    if (n <= 0) {
      ok = false;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so the name switches to the new file only after its
  // content reached the disk. The old file stays intact until then.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    // On any failure the temporary file is removed and the target is left as it was.
    std::remove(temp.c_str());
    WriteLog("WriteFile: cannot write " + target);
    return false;
  }
  // Make the rename itself durable.
  int dirfd = ::open(targetPath.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return true;
}

}  // namespace kalio
