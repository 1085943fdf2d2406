/*
 * Unit tests for the high-score record tables built from kGameHighScoresDefinition. They cover
 * which scores may enter, how entries are ordered and updated, fixed versus player entries, and
 * saving and loading through the player-store fixture's temporary folders. Entry builds a
 * parameter collection with Score, Player, Level and Const. Order flattens a table to
 * "Player:Score" strings in rank order. FullTable fills the ten-slot main table with fixed
 * entries. The load paths tested are the player's own file, a repaired tampered file, fallback to
 * the shipped file in the application folder, and language-macro expansion of fixed names.
 */
#include "shell/high_scores.h"

#include <gtest/gtest.h>

#include "framework/hier_storage.h"
#include "framework/multi_languages.h"
#include "player_store_fixture.h"

namespace kalio {
namespace {

using testing_support::PlayerStoreTest;

// Score is passed as text so tests can supply non-numbers; Level is always "Salon 1"; Const
// defaults to "no", which makes a player entry.
Ref<IParamCollection> Entry(const std::string& player, const std::string& score,
                            const std::string& isConst = "no") {
  Ref<TParamCollection> values = NewParamCollection();
  values->SetParam("Score", Value(score));
  values->SetParam("Player", Value(player));
  values->SetParam("Level", Value("Salon 1"));
  values->SetParam("Const", Value(isConst));
  return values;
}

// Records are read in stored order, which is the table's rank order.
std::vector<std::string> Order(const TRecordTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.GetRecords()->Count(); ++i) {
    IParamCollection* p = table.GetRecords()->Get(i)->GetParams();
    out.push_back(p->Get("Player").AsString() + ":" + p->Get("Score").AsString());
  }
  return out;
}

// Ten fixed entries 1400, 1300, ..., 500.
Ref<THighScores> FullTable() {
  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  // The score 1400 - 100*i runs from 1400 at i=0 down to 500 at i=9, filling all ten slots.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(scores->AddRecord(
        Entry("Fixed" + std::to_string(i), std::to_string(1400 - 100 * i), "yes").get(), "main"));
  return scores;
}

TEST(RecordTable, DefinitionGivesTheGameTable) {
  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  ASSERT_EQ(scores->GetTables().size(), 1u);
  TRecordTable* main = scores->FindTable("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetMaxRecords(), 10);
  EXPECT_EQ(main->GetFields(), (std::vector<std::string>{"Score", "Player", "Level", "Const"}));
  // A table name the definition lacks is refused.
  EXPECT_FALSE(scores->SubmitRecord(Entry("Ann", "100").get(), "other"));
}

TEST(RecordTable, FullTableNeedsMoreThanTheLastScore) {
  Ref<THighScores> scores = FullTable();
  TRecordTable* main = scores->FindTable("main");
  // The lowest of ten entries is 500; an equal score cannot enter, only a strictly higher one.
  EXPECT_FALSE(main->CanEnter(500));
  EXPECT_FALSE(main->SubmitRecord(Entry("Ann", "500").get()));
  EXPECT_EQ(main->GetRecords()->Count(), 10);

  // The score 501 pushes out Fixed9:500 and takes the last slot, index 9, while the count stays at
  // 10.
  EXPECT_TRUE(main->SubmitRecord(Entry("Ann", "501").get()));
  EXPECT_EQ(main->GetRecords()->Count(), 10);
  EXPECT_EQ(Order(*main).back(), "Ann:501");
  EXPECT_EQ(main->GetLastIndex(), 9);
  for (const std::string& entry : Order(*main)) EXPECT_NE(entry, "Fixed9:500");
}

TEST(RecordTable, ZeroAndNonNumbersNeverEnter) {
  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  TRecordTable* main = scores->FindTable("main");
  // Zero, negative, non-numeric and empty scores are all refused by both SubmitRecord and
  // AddRecord, so the table stays empty; a score of 1 is enough to enter.
  for (const char* score : {"0", "-5", "abc", ""}) {
    EXPECT_FALSE(main->SubmitRecord(Entry("Ann", score).get())) << score;
    EXPECT_FALSE(main->AddRecord(Entry("Ann", score).get())) << score;
  }
  EXPECT_EQ(main->GetRecords()->Count(), 0);
  EXPECT_TRUE(main->SubmitRecord(Entry("Ann", "1").get()));
}

TEST(RecordTable, SubmitIsTrueOnlyWhenTheOrderChangesOrAnEntryIsAdded) {
  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  TRecordTable* main = scores->FindTable("main");
  main->AddRecord(Entry("Bob", "1000").get());
  main->AddRecord(Entry("Cid", "500").get());
  // Ann's 300 ranks below Bob's 1000 and Cid's 500, so it is appended at index 2.
  EXPECT_TRUE(main->SubmitRecord(Entry("Ann", "300").get()));  // added
  EXPECT_EQ(main->GetLastIndex(), 2);

  // Updated in place, passing nobody.
  EXPECT_FALSE(main->SubmitRecord(Entry("Ann", "450").get()));
  EXPECT_EQ(Order(*main), (std::vector<std::string>{"Bob:1000", "Cid:500", "Ann:450"}));
  EXPECT_EQ(main->GetLastIndex(), 2);

  // Passing others moves the entry.
  EXPECT_TRUE(main->SubmitRecord(Entry("Ann", "900").get()));
  EXPECT_EQ(Order(*main), (std::vector<std::string>{"Bob:1000", "Ann:900", "Cid:500"}));
  EXPECT_EQ(main->GetLastIndex(), 1);
}

TEST(RecordTable, FixedEntriesAreNeverUpdatedByThePlayer) {
  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  TRecordTable* main = scores->FindTable("main");
  main->AddRecord(Entry("Ann", "800", "yes").get());
  // Ann's fixed 800 is not her own entry, so 900 is added as a new entry instead of updating it.
  EXPECT_TRUE(main->SubmitRecord(Entry("Ann", "900").get()));
  EXPECT_EQ(Order(*main), (std::vector<std::string>{"Ann:900", "Ann:800"}));
  // AddPlayerRecord refuses a second own entry of the same player.
  EXPECT_FALSE(main->AddPlayerRecord(Entry("Ann", "950").get()));
  EXPECT_TRUE(main->AddPlayerRecord(Entry("Bob", "950").get()));
}

TEST(RecordTable, SortOrdersByScoreAndReportsChanges) {
  // An inline definition with its own fields, so records can be added directly, bypassing the
  // score checks of SubmitRecord.
  TRecordTable table("name=t\\max_records=10\\record_structure={param=Score\\param=Player}");
  // "x" has no numeric score: GetScore reports -1 for it, and it sorts last.
  for (const char* score : {"5", "9", "1", "7", "x"}) {
    Ref<TRecord> record = MakeRef<TRecord>(table.GetFields());
    record->GetParams()->SetParam("Score", Value(score));
    table.GetRecords()->Add(record);
  }
  // Sort returns true when it changed the order; a second call on the sorted table returns false.
  EXPECT_TRUE(table.Sort());
  std::vector<int> order;
  for (int i = 0; i < table.GetRecords()->Count(); ++i)
    order.push_back(table.GetRecords()->Get(i)->GetScore());
  EXPECT_EQ(order, (std::vector<int>{9, 7, 5, 1, -1}));
  EXPECT_FALSE(table.Sort());
}

TEST_F(PlayerStoreTest, HighScoresRoundTripAndRepairALoadedTable) {
  Ref<THighScores> scores = FullTable();
  // 777 ranks between 800 and 700, so Fixed9:500 drops out before the save.
  scores->SubmitRecord(Entry("Ann", "777").get(), "main");
  scores->SaveHighScores(engine_.get());
  std::string saved = ReadFile(engine_->prefs + "highscores.dat");
  // None of the player names appear as plain text in the saved file.
  EXPECT_EQ(saved.find("Fixed"), std::string::npos) << "the file is encrypted";

  Ref<THighScores> loaded = MakeRef<THighScores>(kGameHighScoresDefinition);
  loaded->LoadHighScores(engine_.get(), false);
  EXPECT_EQ(Order(*loaded->FindTable("main")), Order(*scores->FindTable("main")));

  // A tampered file: unsorted and too long.
  Ref<IHierStorageRoot> doc = CreateRootStorage("highscores");
  Ref<IHierStorage> table = doc->Root()->AddChild("recordtables")->AddChild("recordtable");
  table->WriteValue("name", Value("main"));
  Ref<IHierStorage> records = table->AddChild("records");
  for (int i = 0; i < 12; ++i) {
    Ref<IHierStorage> record = records->AddChild("record");
    record->WriteValue("name", Value("Record1"));  // every stored name the same
    Ref<IHierStorage> param = record->AddChild("params")->AddChild("param");
    param->WriteValue("name", Value("Score"));
    param->SetText(Value(std::to_string(100 + i * 10)));
  }
  WriteFile(engine_->prefs + "highscores.dat", CipherEncode(doc->GetXmlText(), Environment().highScoresKey));
  Ref<THighScores> repaired = MakeRef<THighScores>(kGameHighScoresDefinition);
  repaired->LoadHighScores(engine_.get(), false);
  TRecordTable* main = repaired->FindTable("main");
  // Loading sorts in descending order and cuts the table to its maximum of 10, keeping 210 down to
  // 120 and dropping 110 and 100.
  ASSERT_EQ(main->GetRecords()->Count(), 10);
  EXPECT_EQ(main->GetRecords()->Get(0)->GetScore(), 210);
  EXPECT_EQ(main->GetRecords()->Get(9)->GetScore(), 120);
  // The lowest kept score, 120, becomes the threshold: only 121 or more may enter.
  EXPECT_FALSE(main->CanEnter(120));
  EXPECT_TRUE(main->CanEnter(121));
  // The player's new record is found by identity although the loaded names
  // repeat the generated ones.
  EXPECT_TRUE(main->SubmitRecord(Entry("Ann", "150").get()));
  EXPECT_EQ(main->GetRecords()->Get(main->GetLastIndex())->GetParams()->Get("Player").AsString(), "Ann");
}

TEST_F(PlayerStoreTest, HighScoresFallBackToTheShippedTable) {
  // The shipped table exists only in the application folder, so loading with no preferences file
  // falls back to it.
  Ref<THighScores> shipped = FullTable();
  Ref<IHierStorageRoot> doc = CreateRootStorage("highscores");
  shipped->Save(doc->Root().get());
  WriteFile(engine_->app + "highscores.dat", CipherEncode(doc->GetXmlText(), Environment().highScoresKey));

  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  scores->LoadHighScores(engine_.get(), false);
  EXPECT_EQ(scores->FindTable("main")->GetRecords()->Count(), 10);

  // Clearing and saving a one-entry table creates the player's own file in the preferences folder.
  scores->ClearTables();
  scores->SubmitRecord(Entry("Ann", "50").get(), "main");
  scores->SaveHighScores(engine_.get());
  Ref<THighScores> own = MakeRef<THighScores>(kGameHighScoresDefinition);
  own->LoadHighScores(engine_.get(), false);
  EXPECT_EQ(Order(*own->FindTable("main")), (std::vector<std::string>{"Ann:50"}));
  Ref<THighScores> defaults = MakeRef<THighScores>(kGameHighScoresDefinition);
  // With true, the shipped ten-entry table is loaded even though the player's own file now exists.
  defaults->LoadHighScores(engine_.get(), true);
  EXPECT_EQ(defaults->FindTable("main")->GetRecords()->Count(), 10);
}

TEST(HighScoresTest, OnlyFixedEntriesPassThroughTheLanguageTable) {
  // The language table exists only during Load and is destroyed before the check, so any expansion
  // must happen while loading.
  CreateMultiLanguages();
  SetLanguageMacro("fixed_name", "Lady Vera");
  Ref<IHierStorageRoot> doc = CreateRootStorage("highscores");
  Ref<IHierStorage> table = doc->Root()->AddChild("recordtables")->AddChild("recordtable");
  table->WriteValue("name", Value("main"));
  Ref<IHierStorage> records = table->AddChild("records");
  auto add = [&](const std::string& score, const std::string& player, const std::string& isConst) {
    Ref<IHierStorage> params = records->AddChild("record")->AddChild("params");
    for (const auto& [name, text] : {std::pair{"Score", score}, {"Player", player}, {"Const", isConst}}) {
      Ref<IHierStorage> param = params->AddChild("param");
      param->WriteValue("name", Value(name));
      param->SetText(Value(text));
    }
  };
  // Only the entry with Const "yes" has its macro replaced; "no" keeps "A%B%" literally, and an
  // empty Const also counts as not fixed.
  add("900", "%fixed_name%", "yes");
  add("800", "A%B%", "no");
  add("700", "%fixed_name%", "");
  Ref<THighScores> scores = MakeRef<THighScores>(kGameHighScoresDefinition);
  scores->Load(doc->Root().get());
  DestroyMultiLanguages();
  EXPECT_EQ(Order(*scores->FindTable("main")),
            (std::vector<std::string>{"Lady Vera:900", "A%B%:800", "%fixed_name%:700"}));
}

}  // namespace
}  // namespace kalio
