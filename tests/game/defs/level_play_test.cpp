// Content faults between a level number and a playable level: each gives a
// log line and no level, never a crash.
#include "game/defs/level_play.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/log_capture.h"
#include "game/defs/defs_fixture.h"

namespace kalio {
namespace {

using testing_support::DefsTest;
using testing_support::LogCapture;

TEST_F(DefsTest, APlayableLevelComesWithItsSalon) {
  LogCapture log;
  // LoadLevelForPlay pairs the level with the salon its definition names; success writes nothing
  // to the log.
  std::optional<TLevelPlayData> play = LoadLevelForPlay(levels_.get(), salons_.get(), 1);
  ASSERT_TRUE(play);
  EXPECT_EQ(play->salon->GetName(), "1");
  EXPECT_EQ(play->level->GetParams()->Get("DisplayName").AsString(), "Monday");
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(DefsTest, ContentFaultsGiveALogLineAndNoLevel) {
  // Each case stops at a different stage: no reference, an unreadable file, a salon name not in
  // the list, a salon whose graph has a segment to a spot it lacks, and a null salon list.
  const struct {
    int level;
    bool lists;
    const char* logged;
  } cases[] = {
      {9, true, "[ERROR] TLevelDefRefCollection.LoadLevelDef: level=[9] Err = no level reference"},
      {4, true,
       "[ERROR] TLevelDefRef.LoadLevelDef: file=[data\\levels\\missing.xml] Err = the file can not be read"},
      {3, true, "[ERROR] LoadLevelForPlay: level=[3] Err = no salon named [9]"},
      {2, true,
       "[ERROR] LoadLevelForPlay: level=[2] Err = salon [2] has a segment door-seat to a spot it does not "
       "have"},
      {1, false, "[ERROR] LoadLevelForPlay: level=[1] Err = no SalonsDef"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    // Exactly one line each time: a failure already logged by the level loader is not logged again
    // by LoadLevelForPlay.
    EXPECT_FALSE(LoadLevelForPlay(levels_.get(), c.lists ? salons_.get() : nullptr, c.level)) << c.level;
    EXPECT_EQ(log.messages, std::vector<std::string>{c.logged});
  }
}

}  // namespace
}  // namespace kalio
