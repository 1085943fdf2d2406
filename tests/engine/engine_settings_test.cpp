/*
 * Tests the settings helpers on their own, each inside a fresh TempAppFolder: how the application
 * folder is chosen from the program's folder and its arguments, where preferences go, how the
 * startup parameters file fills the shared Environment(), and how text files are written
 * atomically. The startup-parameter tests reset Environment() before and after, because
 * LoadStartupParams writes into that process-wide state and later tests would otherwise inherit
 * its keys.
 */
#include "engine/engine_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine_fixture.h"
#include "platform/os.h"

namespace kalio {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so carriage returns stay as written and line endings can be
// compared byte for byte.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Only the exact pair "flag, folder" counts: the flag is matched without regard to case and must
// come first, and a third argument or a flag in second place leaves the program's folder
// unchanged.
TEST(ApplicationFolderTest, ChangePathNeedsExactlyTwoArguments) {
  testing::TempAppFolder app;
  fs::create_directories(app.Path() + "data2");
  EXPECT_EQ(ComputeApplicationFolder(app.Path(), {}), app.Path());
  EXPECT_EQ(ComputeApplicationFolder(app.Path(), {"-changepath", "data2\\"}), app.Path() + "data2/");
  // "DATA2\" comes back as the folder's name on disk, "data2/", with the backslash turned into a
  // trailing slash.
  EXPECT_EQ(ComputeApplicationFolder(app.Path(), {"-CHANGEPATH", "DATA2\\"}), app.Path() + "data2/");
  EXPECT_EQ(ComputeApplicationFolder(app.Path(), {"-changepath", "data2\\", "dd"}), app.Path());
  EXPECT_EQ(ComputeApplicationFolder(app.Path(), {"dd", "data2\\"}), app.Path());
}

// The installed layout keeps the program under prefix/lib/<name>/ and its data under
// prefix/share/<name>/; the test builds that tree inside a temporary root.
TEST(ApplicationFolderTest, AnInstalledGameFindsItsDataUnderShare) {
  testing::TempAppFolder root;
  const std::string prefix = root.Path() + "prefix/";
  const std::string program = prefix + "lib/corvalindor/";
  const std::string shared = prefix + "share/corvalindor/";
  fs::create_directories(program);
  fs::create_directories(shared);
  // Without data anywhere the program's folder stays the application folder.
  EXPECT_EQ(ComputeApplicationFolder(program, {}), program);
  // A pack file in the share folder is enough to move the application folder there.
  std::ofstream(shared + "data.rpk") << "pack";
  EXPECT_EQ(ComputeApplicationFolder(program, {}), shared);
  // The program folder given without its trailing slash resolves the same way.
  EXPECT_EQ(ComputeApplicationFolder(prefix + "lib/corvalindor", {}), shared);
  // -changepath stays relative to the program's folder.
  fs::create_directories(program + "data2");
  EXPECT_EQ(ComputeApplicationFolder(program, {"-changepath", "data2\\"}), program + "data2/");
  // Data beside the program (a build, an unpacked copy) wins, loose or packed.
  fs::create_directories(program + "data");
  // A loose data folder beside the program takes precedence over the share folder.
  EXPECT_EQ(ComputeApplicationFolder(program, {}), program);
  fs::remove(program + "data");
  std::ofstream(program + "data.rpk") << "pack";
  // So does a data.rpk beside the program, once the loose folder is gone.
  EXPECT_EQ(ComputeApplicationFolder(program, {}), program);
}

// The preferences folder is the user data folder plus a maker folder and the program's name,
// created on disk; without a data folder it is the application folder, and when the maker folder
// cannot be made it is the data folder itself.
TEST(PreferencesFolderTest, MakerAndProgramFoldersWithFallbacks) {
  testing::TempAppFolder app;
  std::string data = app.Path() + "xdg";
  EXPECT_EQ(ComputePreferencesFolder(app.Path(), "Corvalindor", data), data + "/Marrowlake/Corvalindor/");
  EXPECT_TRUE(fs::is_directory(data + "/Marrowlake/Corvalindor"));
  // No user data folder at all: the application folder.
  EXPECT_EQ(ComputePreferencesFolder(app.Path(), "Corvalindor", std::nullopt), app.Path());
  // The maker folder cannot be created (a file is in the way): the data folder itself.
  std::string blocked = app.Path() + "blocked";
  fs::create_directories(blocked);
  // A plain file with the maker folder's name makes the create fail.
  std::ofstream(blocked + "/Marrowlake") << "x";
  EXPECT_EQ(ComputePreferencesFolder(app.Path(), "Corvalindor", blocked), blocked + "/");
}

// Both lang_file_name and default_resource_name are given; the language file must come from
// lang_file_name. Keys named in the file replace the built-in ones, while the options and
// high-score keys, absent here, keep their defaults.
TEST(StartupParamsTest, LangFileNameWinsAndKeysAreSettings) {
  testing::TempAppFolder app;
  std::ofstream(app.Path() + "data/ini/startupParams.ini")
      << R"(<params><param name="lang_file_name" value="lang\de.lng"/>)"
      << R"(<param name="default_resource_name" value="lang\fr.lng"/>)"
      << R"(<param name="preference_folder_name" value="Boutique"/>)"
      << R"(<param name="users_key" value="users-key-from-the-ini"/>)"
      << R"(<param name="records_key" value="records-key-from-ini"/>)"
      << R"(<param name="game_data_key" value="ABCDEFGHIJKLMNOPQR"/></params>)";
  // The application folder is set first so that LoadStartupParams finds this file, and the
  // environment is reset so that no earlier values leak in.
  os::SetApplicationFolder(app.Path());
  Environment() = EngineEnvironment();
  LoadStartupParams();
  EXPECT_EQ(Environment().languageFile, "lang\\de.lng");
  EXPECT_EQ(Environment().preferenceFolderName, "Boutique");
  EXPECT_EQ(Environment().gameDataKey, "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(Environment().optionsKey, kDefaultOptionsKey);
  EXPECT_EQ(Environment().usersKey, "users-key-from-the-ini");
  EXPECT_EQ(Environment().recordsKey, "records-key-from-ini");
  EXPECT_EQ(Environment().highScoresKey, kDefaultHighScoresKey);
  // Put back so that later tests start from the built-in values.
  Environment() = EngineEnvironment();
}

TEST(StartupParamsTest, MissingFileKeepsBuiltInValues) {
  testing::TempAppFolder app;
  os::SetApplicationFolder(app.Path());
  Environment() = EngineEnvironment();
  LoadStartupParams();
  EXPECT_EQ(Environment().languageFile, "lang\\default.lng");
  EXPECT_EQ(Environment().preferenceFolderName, "Corvalindor");
}

// Every line end becomes CR LF and one is added after the last line: "one\ntwo\r\nthree" becomes
// "one\r\ntwo\r\nthree\r\n", with the existing CR LF not doubled. The subfolder is created, and a
// second write replaces the content without leaving the .tmp file behind.
TEST(AtomicWriteTest, WritesCrLfLinesAndReplacesTheFile) {
  testing::TempAppFolder app;
  ASSERT_TRUE(WriteTextFileAtomically(app.Path(), "sub\\a.txt", "one\ntwo\r\nthree"));
  EXPECT_EQ(ReadAll(app.Path() + "sub/a.txt"), "one\r\ntwo\r\nthree\r\n");
  ASSERT_TRUE(WriteTextFileAtomically(app.Path(), "sub\\a.txt", "new"));
  EXPECT_EQ(ReadAll(app.Path() + "sub/a.txt"), "new\r\n");
  EXPECT_FALSE(fs::exists(app.Path() + "sub/a.txt.tmp"));
}

// A failed write returns false and leaves the earlier content untouched.
TEST(AtomicWriteTest, AFailedWriteKeepsTheOldFile) {
  testing::TempAppFolder app;
  ASSERT_TRUE(WriteTextFileAtomically(app.Path(), "a.txt", "old"));
  // A folder where the temporary file should go makes the write fail.
  fs::create_directories(app.Path() + "a.txt.tmp");
  EXPECT_FALSE(WriteTextFileAtomically(app.Path(), "a.txt", "new"));
  EXPECT_EQ(ReadAll(app.Path() + "a.txt"), "old\r\n");
}

}  // namespace
}  // namespace kalio
