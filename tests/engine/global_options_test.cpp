/*
 * Tests the process-wide options store. Each test brackets it with CreateGlobalOptions and
 * DestroyGlobalOptions, with Environment().preferencesOverride pointing at a temporary folder so
 * that options.dat is written there. The file is encrypted with the default options key. Overrides
 * answer reads without being saved, and destroying and re-creating the store stands in for a
 * restart.
 */
#include "engine/global_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "framework/cipher.h"

namespace kalio {
namespace {

class GlobalOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is reset first so that keys from other tests cannot leak in, and the folder
    // is set before the store is created.
    Environment() = EngineEnvironment();
    Environment().preferencesOverride = prefs.Path();
    CreateGlobalOptions();
  }
  void TearDown() override {
    DestroyGlobalOptions();
    Environment() = EngineEnvironment();
  }
  std::string FileText() {
    // Read in binary mode, so the cipher text is compared byte for byte.
    std::ifstream in(prefs.Path() + "options.dat", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  testing::TempAppFolder prefs;
};

TEST_F(GlobalOptionsTest, SetOptionIsOnDiskEncryptedAndSurvivesARestart) {
  // The value is on disk straight after SetOption: its name is absent from the raw bytes but
  // present once they are decoded with the default key.
  ASSERT_TRUE(SetOption("MusicVolume", "45"));
  std::string text = FileText();
  EXPECT_EQ(text.find("MusicVolume"), std::string::npos);  // encrypted
  EXPECT_NE(CipherDecode(text, kDefaultOptionsKey).find("<MusicVolume>45</MusicVolume>"), std::string::npos);

  DestroyGlobalOptions();
  CreateGlobalOptions();
  std::string value;
  ASSERT_TRUE(GetOption("MusicVolume", value));
  EXPECT_EQ(value, "45");
  // An option that was never set still answers true, with an empty value.
  ASSERT_TRUE(GetOption("Absent", value));
  EXPECT_EQ(value, "");
}

// A file encoded under another key reads as empty, even replacing the "x" already in value, and
// the next SetOption rewrites it under the default key.
TEST_F(GlobalOptionsTest, AFileUnderAnotherKeyReadsAsEmptyAndIsReplaced) {
  std::ofstream(prefs.Path() + "options.dat")
      << CipherEncode("<options><MusicVolume>10</MusicVolume></options>", "some other key");
  std::string value = "x";
  ASSERT_TRUE(GetOption("MusicVolume", value));
  EXPECT_EQ(value, "");
  ASSERT_TRUE(SetOption("SoundVolume", "20"));
  std::string plain = CipherDecode(FileText(), kDefaultOptionsKey);
  EXPECT_NE(plain.find("<SoundVolume>20</SoundVolume>"), std::string::npos);
}

TEST_F(GlobalOptionsTest, AnOverrideIsAnsweredButNeverWrittenUntilThePlayerChangesTheOption) {
  ASSERT_TRUE(SetOption("FullScreenMode", "no"));
  ASSERT_TRUE(SetOptionOverride("FullScreenMode", "yes"));
  std::string value;
  ASSERT_TRUE(GetOption("FullScreenMode", value));
  EXPECT_EQ(value, "yes");
  // Saving another option rewrites the file with the saved value, not the
  // override's.
  ASSERT_TRUE(SetOption("MusicVolume", "45"));
  std::string plain = CipherDecode(FileText(), kDefaultOptionsKey);
  EXPECT_NE(plain.find("<FullScreenMode>no</FullScreenMode>"), std::string::npos) << plain;
  ASSERT_TRUE(GetOption("FullScreenMode", value));
  EXPECT_EQ(value, "yes");
  // The next run sees the saved value.
  DestroyGlobalOptions();
  CreateGlobalOptions();
  ASSERT_TRUE(GetOption("FullScreenMode", value));
  EXPECT_EQ(value, "no");
  // A change made while the override holds ends it and is saved.
  ASSERT_TRUE(SetOptionOverride("FullScreenMode", "yes"));
  ASSERT_TRUE(SetOption("FullScreenMode", "no"));
  ASSERT_TRUE(GetOption("FullScreenMode", value));
  EXPECT_EQ(value, "no");
}

// DestroyGlobalOptions runs first so that no store is left from elsewhere; without one, all three
// calls return false.
TEST(GlobalOptionsLifetimeTest, NoStoreAnswersFalse) {
  DestroyGlobalOptions();
  std::string value;
  EXPECT_FALSE(GetOption("x", value));
  EXPECT_FALSE(SetOption("x", "1"));
  EXPECT_FALSE(SetOptionOverride("x", "1"));
}

}  // namespace
}  // namespace kalio
