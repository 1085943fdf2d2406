// Process-wide settings of the engine that exist before the engine object:
// the product's constants, the start-up parameters, the folders and the
// keys of the encrypted files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalio {

inline constexpr const char* kProductName = "Corvalindor";
inline constexpr const char* kMakerFolderName = "Marrowlake";
inline constexpr const char* kRegistryKey = "Software\\Marrowlake\\Corvalindor\\";
inline constexpr const char* kGameDefinitionFile = "data\\ini\\Kalio.ini";
inline constexpr const char* kStartupParamsFile = "data\\ini\\startupParams.ini";
inline constexpr const char* kDefaultLanguageFile = "lang\\default.lng";
inline constexpr const char* kWindowClassName = "MarrowlakeEngineWindow";
// The names the desktop knows the program by: the installed command and the
// window class (the launcher's StartupWMClass); the application id names the
// launcher (packaging/<id>.desktop), its icon and the software-centre entry,
// and is the Wayland application id.
inline constexpr const char* kDesktopName = "corvalindor";
inline constexpr const char* kApplicationId = "com.marrowlake.corvalindor";
// The window's icon in the game data (a PNG with alpha).
inline constexpr const char* kWindowIconFile = "data\\gfx\\icon.png";
inline constexpr const char* kOptionsFileName = "options.dat";
inline constexpr const char* kLogFileName = "log.txt";
inline constexpr const char* kUsageStatsFileName = "stats.log";
// Held by a running game in its preferences folder: one copy at a time.
inline constexpr const char* kLockFileName = "running.lock";

// Compiled-in defaults of the keys; startupParams.ini may override them.
// The cipher only keeps casual eyes off the files: it protects nothing.
inline constexpr const char* kDefaultGameDataKey = "Corvalindor-2026DK";     // 18 characters
inline constexpr const char* kDefaultOptionsKey = "Corvalindor-options-K1";  // 22 characters

// Keys of the player files: "users.dat", "highscores.dat", "records.dat".
inline constexpr const char* kDefaultUsersKey = "Corvalindor-users-K21";        // 21 characters
inline constexpr const char* kDefaultHighScoresKey = "Corvalindor-scores-K22";  // 22 characters
inline constexpr const char* kDefaultRecordsKey = "Corvalindor-recs-K20";       // 20 characters

struct EngineEnvironment {
  // Arguments after the program name.
  std::vector<std::string> args;
  // "lang_file_name" (or "default_resource_name") of the start-up file.
  std::string languageFile = kDefaultLanguageFile;
  // Name of the program's own folder inside the maker's folder.
  std::string preferenceFolderName = kProductName;
  // Set by --prefdir: used as the preferences folder as it is.
  std::string preferencesOverride;
  std::string gameDataKey = kDefaultGameDataKey;
  std::string optionsKey = kDefaultOptionsKey;
  std::string usersKey = kDefaultUsersKey;
  std::string highScoresKey = kDefaultHighScoresKey;
  std::string recordsKey = kDefaultRecordsKey;
  // --seed: the random generator starts from it instead of the clock.
  std::optional<uint32_t> seed;
};

EngineEnvironment& Environment();

// The application folder from the program's folder and the command line:
// exactly the two arguments "-changepath" DIR select program folder + DIR
// (lower-cased). Otherwise the program's folder when it holds the game data
// (data\ or the data pack: a build, an unpacked copy), else the installed
// layout's data folder (../../share/corvalindor/ from lib/corvalindor/) when
// that holds it, else the program's folder. Native form with a trailing '/'.
std::string ComputeApplicationFolder(const std::string& programFolder, const std::vector<std::string>& args);

// The preferences folder: userDataFolder/Marrowlake/<name>/, falling back to
// userDataFolder/ when a folder cannot be created and to the application
// folder when there is no user data folder. Creates the folders it needs.
std::string ComputePreferencesFolder(const std::string& applicationFolder, const std::string& folderName,
                                     const std::optional<std::string>& userDataFolder);

// The preferences folder of this run (computed anew at every call, as the
// folders may appear or vanish while the game runs).
std::string PreferencesPath();

// Reads "data\ini\startupParams.ini" into Environment(). A missing file
// leaves the built-in values.
void LoadStartupParams();

// Writes text to folder + fileName, replacing the file safely: lines are
// written with CR LF into a temporary file in the same folder, flushed to
// disk and renamed over the old file. False (and a log line) on failure.
bool WriteTextFileAtomically(const std::string& folder, const std::string& fileName, const std::string& text);

}  // namespace kalio
