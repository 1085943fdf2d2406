/*
 * Tests point the application folder at a temporary folder and write a startup parameters file and
 * language files there. They then check which language file the startup code loads and how
 * Translate replaces %key% markers. SetUp saves the process-wide folder and the default language
 * file, switches to the temporary folder, resets the resource reader and the engine environment,
 * and creates the language system. TearDown undoes these steps in reverse order. Each test calls
 * LoadStartupParams before LoadStartupLanguage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine_fixture.h"
#include "engine/engine_routines.h"
#include "engine/engine_settings.h"
#include "framework/multi_languages.h"
#include "framework/resource_reader.h"
#include "platform/os.h"

namespace kalio {
namespace {

class StartupLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved first so that TearDown can restore the folder and default file, which SetUp and the
    // tests change.
    previousFolder_ = os::ApplicationFolder();
    previousDefault_ = DefaultLanguageFile();
    os::SetApplicationFolder(app_.Path());
    ResetResourceReader();
    Environment() = EngineEnvironment();
    CreateMultiLanguages();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the language system first, then the environment, the default
    // file and the folder.
    DestroyMultiLanguages();
    Environment() = EngineEnvironment();
    SetDefaultLanguageFile(previousDefault_);
    os::SetApplicationFolder(previousFolder_);
    ResetResourceReader();
  }
  void Write(const std::string& rel, const std::string& text) {
    // rel is appended directly to the folder path with no separator added, and missing folders
    // such as data/ini are created before the file is written.
    std::filesystem::create_directories(std::filesystem::path(app_.Path() + rel).parent_path());
    std::ofstream(app_.Path() + rel) << text;
  }

  testing::TempAppFolder app_;
  std::string previousFolder_;
  std::string previousDefault_;
};

TEST_F(StartupLanguageTest, LoadsTheFileNamedByTheStartupParameters) {
  Write("data/ini/startupParams.ini",
        R"(<params><param name="lang_file_name" value="lang\fr.lng"/></params>)");
  Write("lang/default.lng",
        R"(<lang id="en" name="English"><strings><string name="hello">Hello</string></strings></lang>)");
  Write("lang/fr.lng",
        R"(<lang id="fr" name="French"><strings><string name="hello">Bonjour</string></strings></lang>)");
  LoadStartupParams();
  EXPECT_TRUE(LoadStartupLanguage());
  EXPECT_EQ(DefaultLanguageFile(), "lang\\fr.lng");
  EXPECT_EQ(GetLanguageId(), "fr");
  // "%HELLO%" finds the string named "hello", so key lookup here ignores case, and the "!" after
  // the marker is kept.
  EXPECT_EQ(Translate("%HELLO%!"), "Bonjour!");
}

TEST_F(StartupLanguageTest, WithoutParametersTheDefaultFileLoads) {
  Write("lang/default.lng",
        R"(<lang id="en" name="English"><strings><string name="hello">Hello</string></strings></lang>)");
  LoadStartupParams();
  EXPECT_TRUE(LoadStartupLanguage());
  EXPECT_EQ(Translate("%hello%"), "Hello");
}

// With no files written, loading fails and an unknown key is replaced by nothing, so "[%hello%]"
// becomes "[]".
TEST_F(StartupLanguageTest, AMissingFileLeavesKeysEmpty) {
  LoadStartupParams();
  EXPECT_FALSE(LoadStartupLanguage());
  EXPECT_EQ(Translate("[%hello%]"), "[]");
}

}  // namespace
}  // namespace kalio
