/*
 * Round-trips per-level records through the fixture's preferences folder. A table named "best",
 * defined inline, is filled with SetRecord keyed by level number, then saved, reloaded and read
 * back by level. An empty definition gives no tables, even after loading.
 */
#include "shell/level_records.h"

#include <gtest/gtest.h>

#include "player_store_fixture.h"

namespace kalio {
namespace {

using testing_support::PlayerStoreTest;

TEST_F(PlayerStoreTest, LevelRecordsRoundTripByLevel) {
  TLevelRecords records("\\level_record_table={name=best}");
  ASSERT_EQ(records.GetTables().size(), 1u);
  Ref<TParamCollection> values = NewParamCollection();
  values->SetParam("time", Value("95"));
  values->SetParam("stars", Value("3"));
  ASSERT_TRUE(records.SetRecord(values.get(), "best", 12));
  values->SetParam("time", Value("80"));
  // A second SetRecord for level 12 replaces that record's values rather than adding a record, so
  // the count stays at 1.
  records.SetRecord(values.get(), "best", 12);  // the same record, updated
  EXPECT_FALSE(records.SetRecord(values.get(), "missing", 1));
  EXPECT_EQ(records.FindTable("best")->Count(), 1);
  records.SaveLevelRecords(engine_.get());

  TLevelRecords loaded("\\level_record_table={name=best}");
  loaded.LoadLevelRecords(engine_.get());
  Ref<TLevelRecord> record = loaded.FindTable("best")->GetRecord(12);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->GetLevelNumber(), 12);
  EXPECT_EQ(record->GetInt("time", 0), 80);
  EXPECT_EQ(record->GetInt("stars", 0), 3);
  // With the third argument true, the missing field takes the default -1, which GetText then
  // returns instead of its own empty default.
  EXPECT_EQ(record->GetInt("moves", -1, true), -1);
  EXPECT_EQ(record->GetText("moves", ""), "-1");

  // This game defines no level-record table: nothing is filled.
  TLevelRecords none("");
  none.LoadLevelRecords(engine_.get());
  EXPECT_TRUE(none.GetTables().empty());
}

}  // namespace
}  // namespace kalio
