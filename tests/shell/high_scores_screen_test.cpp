/*
 * Drives the high-score screen through the screen fixture. SetUp writes an encrypted three-entry
 * table into the application folder as the shipped fallback, then starts a game holding the
 * high-score screen and two query screens. Helpers build score entries, flatten the "main" table
 * into "Player:Score:Level" strings, and read the saved state back by loading a fresh table from
 * disk. The tests check two things: clearing restores and saves the shipped table, and a new
 * record is entered only when a level-name source is set as the game's "LevelDefRefs" parameter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "screen_fixture.h"
#include "shell/high_scores_grid_control.h"
#include "shell/kalio_game_screen_high_scores.h"

namespace kalio {
namespace {

using testing_support::ButtonXml;
using testing_support::QueryXml;

// The level references as the high-score screen sees them.
class TLevelNames : public virtual ILevelDisplayNames {
 public:
  // Keeps every level number it is asked for, so a test can check which level the screen looked
  // up, and always succeeds with "Salon " followed by that number.
  bool GetLevelDisplayName(int level, std::string& name) override {
    asked.push_back(level);
    name = "Salon " + std::to_string(level);
    return true;
  }
  std::vector<int> asked;
};

class HighScoresScreenTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The table shipped in the application folder: three fixed entries.
    Ref<THighScores> shipped = MakeRef<THighScores>(kGameHighScoresDefinition);
    // Gives scores 900, 800 and 700, all with Const "yes", so these are fixed entries rather than
    // player entries.
    for (int i = 0; i < 3; ++i)
      shipped->AddRecord(Entry("Fixed" + std::to_string(i), 900 - 100 * i, "yes").get(), "main");
    Ref<IHierStorageRoot> doc = CreateRootStorage("highscores");
    shipped->Save(doc->Root().get());
    // Encrypted with the environment's high-scores key, as the loader expects, and written before
    // StartGame so the game finds it at start.
    WriteFile(engine_->app + "highscores.dat", CipherEncode(doc->GetXmlText(), Environment().highScoresKey));
    StartGame(R"(
      <gamescreen type="KalioGameScreenHighScores" name="GS_HighScores"><window><widgets>
        <widget type="HighScoresGridControl" name="high_scores_grid" visible="yes" width="200" height="100"/>
      </widgets></window></gamescreen>)" +
              QueryXml("GS_ClearHighScores") + QueryXml("GS_NewRecord"));
  }
  static Ref<IParamCollection> Entry(const std::string& player, int score, const std::string& isConst) {
    Ref<TParamCollection> values = NewParamCollection();
    values->SetParam("Score", Value(std::to_string(score)));
    values->SetParam("Player", Value(player));
    values->SetParam("Const", Value(isConst));
    return values;
  }
  // Level is read for every entry, so an entry without one ends in an empty field, as in
  // "Ann:50:".
  static std::vector<std::string> Rows(THighScores* scores) {
    std::vector<std::string> rows;
    TRecordCollection* records = scores->FindTable("main")->GetRecords();
    for (int i = 0; i < records->Count(); ++i) {
      IParamCollection* p = records->Get(i)->GetParams();
      rows.push_back(p->Get("Player").AsString() + ":" + p->Get("Score").AsString() + ":" +
                     p->Get("Level").AsString());
    }
    return rows;
  }
  // Loads into a new table from disk, so the result shows what was written rather than the game's
  // in-memory table.
  std::vector<std::string> SavedRows() {
    Ref<THighScores> saved = MakeRef<THighScores>(kGameHighScoresDefinition);
    saved->LoadHighScores(engine_.get(), false);
    return Rows(saved.get());
  }
  // The earnings become the record's score and the level its level; the profile is made current
  // because the screen takes the current player.
  void MakePlayer(const std::string& name, int earnings, int level) {
    Ref<IUserProfile> profile = game_->GetUserProfiles()->GetOrCreate(name);
    profile->GetParams()->SetParam("earnings", Value(std::to_string(earnings)));
    profile->GetParams()->SetParam("level", Value(std::to_string(level)));
    game_->GetUserProfiles()->SetCurrent(name);
  }
};

TEST_F(HighScoresScreenTest, ClearingRestoresTheShippedTableAndSavesIt) {
  THighScores* scores = game_->GetHighScores();
  // Leaves only the player's own entry and saves it, so the preferences file differs from the
  // shipped table before the clear is tried.
  scores->ClearTables();
  scores->SubmitRecord(Entry("Ann", 50, "no").get(), "main");
  scores->SaveHighScores(engine_.get());
  ASSERT_TRUE(Show("GS_HighScores"));
  auto* grid = dynamic_cast<THighScoresGridControl*>(Widget("GS_HighScores", "high_scores_grid").get());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->RecordTable(), scores->FindTable("main"));

  // "No" keeps the player's table.
  ASSERT_TRUE(Show("GS_ClearHighScores"));
  Click(Widget("GS_ClearHighScores", "button_no"));
  EXPECT_EQ(SavedRows(), std::vector<std::string>{"Ann:50:"});

  ASSERT_TRUE(Show("GS_ClearHighScores"));
  Click(Widget("GS_ClearHighScores", "button_yes"));
  EXPECT_EQ(Top(), "GS_HighScores");
  const std::vector<std::string> shipped{"Fixed0:900:", "Fixed1:800:", "Fixed2:700:"};
  EXPECT_EQ(Rows(scores), shipped);
  EXPECT_EQ(SavedRows(), shipped) << "written to the preferences folder";
  EXPECT_EQ(grid->RecordTable(), scores->FindTable("main"));
  // After the restore, no entry is marked as the player's latest, so the index is -1.
  EXPECT_EQ(scores->FindTable("main")->GetLastIndex(), -1);
}

TEST_F(HighScoresScreenTest, ANewRecordNeedsTheLevelReferences) {
  MakePlayer("Ann", 850, 80);
  // Without the level references nothing is entered and the screen closes
  // at once with "new_record" = "no".
  ASSERT_TRUE(Show("GS_HighScores", "\\ShowNewRecord=yes"));
  // With no level source set, the screen shows nothing and hands control straight back to the
  // opener.
  EXPECT_EQ(Top(), "GS_Opener");
  EXPECT_EQ(Opener()->closed, std::vector<std::string>{"GS_HighScores:new_record=no"});
  EXPECT_EQ(Rows(game_->GetHighScores()).size(), 3u);

  Ref<TLevelNames> levels = MakeRef<TLevelNames>();
  game_->SetParam("LevelDefRefs", Value(levels));
  ASSERT_TRUE(Show("GS_HighScores", "\\ShowNewRecord=yes"));
  EXPECT_EQ(Top(), "GS_NewRecord");
  // The player's level 80 is looked up as 72.
  EXPECT_EQ(levels->asked, std::vector<int>{72});  // the level is capped at 72
  // A score of 850 ranks between 900 and 800, so Ann lands at index 1, which GetLastIndex reports.
  const std::vector<std::string> rows{"Fixed0:900:", "Ann:850:Salon 72", "Fixed1:800:", "Fixed2:700:"};
  EXPECT_EQ(Rows(game_->GetHighScores()), rows);
  EXPECT_EQ(SavedRows(), rows);
  EXPECT_EQ(game_->GetHighScores()->FindTable("main")->GetLastIndex(), 1);
  Click(Widget("GS_NewRecord", "button_yes"));

  // The same result again moves nothing: no new record.
  game_->HideScreen(Screen("GS_HighScores"), nullptr);
  Opener()->closed.clear();
  ASSERT_TRUE(Show("GS_HighScores", "\\ShowNewRecord=yes"));
  // Submitting the same 850 again changes no order, so the screen reports no new record.
  EXPECT_EQ(Opener()->closed, std::vector<std::string>{"GS_HighScores:new_record=no"});
}

}  // namespace
}  // namespace kalio
