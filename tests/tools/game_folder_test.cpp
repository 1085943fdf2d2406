// The application folder the content build made: definitions encrypted with
// the game data key, the start-up parameters plain, and every generated
// resource loading through the engine as the game will load it.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/recipe_file.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "framework/params.h"
#include "framework/resource_reader.h"
#include "platform/audio/audio_decoders.h"
#include "platform/audio/fake_audio_backend.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "shell/high_scores.h"

namespace kalio {
namespace {

namespace fs = std::filesystem;

// The folder root keeps its trailing slash, so relative paths are appended directly. The macro is
// a string literal joined to "/" at compile time.
const std::string kGame = KALIO_GAME_DIR "/";

// A failed read adds a non-fatal failure naming the file and returns an empty string, so the test
// goes on.
std::string Bytes(const std::string& relative) {
  std::string bytes;
  EXPECT_TRUE(content::ReadFileBytes(kGame + relative, bytes)) << relative;
  return bytes;
}

class GameFolderTest : public testing::RecordingEngineFixture {
 protected:
  // The application folder and data key are set before the engine is made, so the engine reads
  // resources from that folder with that key.
  void SetUp() override {
    UseApplicationFolder(kGame, KALIO_GAME_DATA_KEY);
    MakeEngineWithResourceAudio();
  }
};

TEST_F(GameFolderTest, DefinitionsAreEncryptedWithTheGameDataKeyAndParse) {
  // Every ".ini" and ".xml" below data/ but the start-up parameters.
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kGame + "data")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".xml" && ext != ".ini") continue;
    const std::string relative = fs::relative(entry.path(), kGame).generic_string();
    // The start-up parameters are plain text, so the encryption check below does not apply to
    // them.
    if (relative == "data/ini/startupParams.ini") continue;
    const std::string raw = Bytes(relative);
    // Raw bytes holding no '<' at all are taken as a sign the file is not stored as plain XML.
    EXPECT_EQ(raw.find('<'), std::string::npos) << relative << " is not encrypted";
    const std::string text = LoadCryptFile(relative, KALIO_GAME_DATA_KEY);
    EXPECT_TRUE(CreateStorageFromUTF8(text)) << relative << " does not parse after decrypting";
    // The same file, decrypted with a wrong key, must not parse, so parsing above depends on the
    // right key.
    EXPECT_FALSE(CreateStorageFromUTF8(LoadCryptFile(relative, "some other key")));
    ++checked;
  }
  EXPECT_GE(checked, 1);  // the generated font definitions at least
}

TEST_F(GameFolderTest, StartupParametersArePlainAndCarryTheKeys) {
  // The key is cleared first, so the equality check below proves that LoadStartupParams set it
  // from the file.
  Environment().gameDataKey.clear();
  LoadStartupParams();
  const EngineEnvironment& env = Environment();
  EXPECT_EQ(env.gameDataKey, KALIO_GAME_DATA_KEY);
  EXPECT_EQ(env.optionsKey, kDefaultOptionsKey);
  EXPECT_EQ(env.usersKey, kDefaultUsersKey);
  EXPECT_EQ(env.highScoresKey, KALIO_HIGHSCORES_KEY);
  EXPECT_EQ(env.recordsKey, kDefaultRecordsKey);
  EXPECT_EQ(env.languageFile, "lang\\default.lng");
  std::string lang;
  EXPECT_TRUE(ReadResourceText(env.languageFile, lang));
  EXPECT_TRUE(CreateStorageFromUTF8(lang));
}

TEST_F(GameFolderTest, GeneratedFontsLoadThroughTheEngine) {
  // Loads the "fonts" group from the generated fonts definition; the two fonts below are looked up
  // by name in it.
  engine->LoadResources("data\\res\\fonts.xml", "fonts", false);
  for (const char* name : {"font_body", "font_title"}) {
    Ref<IFontResource> font = Supports<IFontResource>(engine->GetResource(name));
    ASSERT_TRUE(font) << name;
    ASSERT_TRUE(font->GetSurface()) << name;
    EXPECT_TRUE(font->GetSurface()->GetHasAlpha());
    TFontSymbol space, e, quote;
    ASSERT_TRUE(font->GetSymbol(" ", space)) << name;
    ASSERT_TRUE(font->GetSymbol("\xC3\xA9", e)) << name;  // é
    ASSERT_TRUE(font->GetSymbol("\xE2\x80\x99", quote)) << name;
    // A glyph's rectangle is a full line high, the same rule the font atlas keeps for its cells.
    EXPECT_EQ(e.rect.bottom - e.rect.top, font->GetLineHeight());
    EXPECT_LE(e.rect.right, font->GetWidth());
    EXPECT_LE(e.rect.bottom, font->GetHeight());
  }
  // Any log line containing "Err" during loading fails the test and is printed.
  for (const std::string& line : log) EXPECT_EQ(line.find("Err"), std::string::npos) << line;
}

TEST_F(GameFolderTest, ShippedHighScoreTableLoadsWithTenFixedEntries) {
  // A player without a table of their own gets the application folder's.
  testing::TempAppFolder prefs;
  // An empty temporary preferences folder holds no player table, so the application folder's
  // shipped table is the one loaded.
  Environment().preferencesOverride = prefs.Path();
  Environment().highScoresKey = KALIO_HIGHSCORES_KEY;
  EXPECT_EQ(Bytes("highscores.dat").find('<'), std::string::npos) << "highscores.dat is not encrypted";
  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  scores->LoadHighScores(engine.get(), false);
  TRecordTable* table = scores->FindTable("main");
  ASSERT_TRUE(table);
  TRecordCollection* records = table->GetRecords();
  ASSERT_EQ(records->Count(), 10);
  for (int i = 0; i < records->Count(); ++i) {
    Ref<IRecord> record = records->Get(i);
    EXPECT_GT(record->GetScore(), 0) << i;
    if (i > 0) {
      // Scores fall strictly from entry to entry, so no two of the ten are equal.
      EXPECT_LT(record->GetScore(), records->Get(i - 1)->GetScore()) << i;
    }
    EXPECT_EQ(record->GetParams()->GetParamValue("Const", Value("")).AsString(), "yes") << i;
    EXPECT_FALSE(record->GetParams()->GetParamValue("Player", Value("")).AsString().empty()) << i;
  }
  // Read with any other key, the file gives nothing.
  Environment().highScoresKey = "some other key";
  Ref<THighScores> wrong = MakeRef<THighScores>(kGameHighScoresDefinition);
  wrong->LoadHighScores(engine.get(), false);
  // The table "main" still exists, but it is empty, because nothing read with the wrong key.
  EXPECT_EQ(wrong->FindTable("main")->GetRecords()->Count(), 0);
}

TEST(GameFolderAudioTest, GeneratedSoundsAndMusicDecode) {
  for (const char* name : {"click", "tick", "show", "hide", "chime"}) {
    const std::string wav = Bytes(std::string("data/sounds/") + name + ".wav");
    audio::PcmData pcm;
    ASSERT_TRUE(audio::DecodeWav(wav.data(), wav.size(), pcm)) << name;
    EXPECT_EQ(pcm.rate, 44100);
    // Each effect is longer than a twentieth of a second: more than 44100 / 20 = 2205 frames.
    EXPECT_GT(pcm.frames, 44100u / 20) << name;
    float peak = 0;
    for (float s : pcm.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f) << name;
  }
  // The menu theme loops for at least half a minute.
  const std::string ogg = Bytes("data/music/menu.ogg");
  audio::PcmData pcm;
  ASSERT_TRUE(audio::DecodeOggVorbis(ogg.data(), ogg.size(), pcm));
  // At 44100 frames a second, 30 seconds is 1,323,000 frames.
  EXPECT_GT(pcm.frames, 44100u * 30);
}

}  // namespace
}  // namespace kalio
