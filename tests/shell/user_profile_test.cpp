/*
 * Tests the player-profile collection: lookup that ignores letter case, the current profile, and
 * saving to and loading from users.dat in the fixture's temporary preferences folder. The file
 * tests build or write the file, load it into a fresh collection and check counts, params and the
 * current name, so a save followed by a load is the round trip under test. Damaged, unreadable,
 * oversized and half-written files are forged on disk, with CipherEncode and the environment's
 * users key, or through fake-engine switches such as forgetFolder and crashBeforeRename, which
 * each test clears again before it goes on.
 */
#include "shell/user_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../framework/log_capture.h"
#include "framework/hier_storage.h"
#include "player_store_fixture.h"
#include "shell/player_file.h"

namespace kalio {
namespace {

using testing_support::LogCapture;
using testing_support::PlayerStoreTest;

// True when any captured message contains part as a substring, so checks can match a fragment
// without the whole formatted line.
bool Logged(const LogCapture& log, const std::string& part) {
  return std::any_of(log.messages.begin(), log.messages.end(),
                     [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

// Two profiles, the second current.
Ref<TUserProfileCollection> TwoProfiles() {
  // Both profiles come from GetOrCreate, so Count is 2 afterwards; Ann carries two params and a
  // data string, Bob one param, so the round trip has values of more than one kind to compare.
  Ref<TUserProfileCollection> profiles = MakeRef<TUserProfileCollection>();
  Ref<IUserProfile> ann = profiles->GetOrCreate("Ann");
  ann->GetParams()->SetParam("level", Value("7"));
  ann->GetParams()->SetParam("money", Value("1200"));
  ann->SetDataStorage("<items><item name=\"chair\"/></items>");
  Ref<IUserProfile> bob = profiles->GetOrCreate("Bob");
  bob->GetParams()->SetParam("ShowHints", Value("no"));
  // Setting the current profile last makes Bob current; the round-trip test expects that name back
  // after loading.
  profiles->SetCurrent("Bob");
  return profiles;
}

// GetOrCreate on an existing name returns the same object, an unknown name clears the current
// profile instead of keeping Bob, and deleting the current profile leaves none current.
TEST(UserProfiles, CurrentFollowsNamesAndDeletion) {
  Ref<TUserProfileCollection> profiles = TwoProfiles();
  EXPECT_EQ(profiles->GetOrCreate("Ann").get(), profiles->Get("Ann").get());
  EXPECT_EQ(profiles->Count(), 2);
  profiles->SetCurrent("Nobody");
  EXPECT_FALSE(profiles->GetCurrent());
  profiles->SetCurrent("Ann");
  EXPECT_TRUE(profiles->Delete("Ann"));
  EXPECT_FALSE(profiles->GetCurrent());
  EXPECT_EQ(profiles->Count(), 1);
}

// Every spelling reaches the one stored profile, which keeps its first spelling as its name;
// GetOrCreate with another case adds no third profile, and deleting BOB removes Bob.
TEST(UserProfiles, NamesAreFoundWhateverTheirLetterCase) {
  Ref<TUserProfileCollection> profiles = TwoProfiles();
  for (const char* name : {"Ann", "ann", "ANN", "aNn"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(profiles->Get(name));
    EXPECT_EQ(profiles->Get(name)->GetName(), "Ann");
    EXPECT_EQ(profiles->GetOrCreate(name).get(), profiles->Get("Ann").get());
    profiles->SetCurrent(name);
    ASSERT_TRUE(profiles->GetCurrent());
    EXPECT_EQ(profiles->GetCurrent()->GetName(), "Ann");
  }
  EXPECT_EQ(profiles->Count(), 2);
  EXPECT_TRUE(profiles->Delete("BOB"));
  EXPECT_FALSE(profiles->Get("bob"));
  EXPECT_EQ(profiles->Count(), 1);
}

// A file written when names were told apart by case may hold "Ann" and
// "ann": two players, and both keep their data. Each exact spelling finds
// its own profile (so does the current name), another spelling the first.
TEST_F(PlayerStoreTest, NamesDifferingOnlyInCaseStayTwoProfiles) {
  // The file is built by hand because GetOrCreate would fold ann into Ann and give a single
  // profile.
  Ref<IHierStorageRoot> doc = CreateRootStorage("userprofiles");
  for (auto [name, money] : {std::pair{"Ann", "10"}, std::pair{"ann", "20"}}) {
    Ref<IHierStorage> node = doc->Root()->AddChild("userprofile");
    node->WriteValue("name", Value(name));
    Ref<IHierStorage> param = node->AddChild("params")->AddChild("param");
    param->WriteValue("name", Value("money"));
    param->WriteValue("value", Value(money));
  }
  // The current name is the second spelling, so resolving it to the first case-insensitive match
  // would make Ann current and fail the check below.
  doc->Root()->WriteValue("current_user_profile_name", Value("ann"));
  // Encoded with the environment's users key so the loader can decode it.
  WriteFile(engine_->prefs + "users.dat", CipherEncode(doc->GetXmlText(), Environment().usersKey));

  Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
  loaded->LoadUserProfiles(engine_.get());
  ASSERT_EQ(loaded->Count(), 2);
  EXPECT_EQ(loaded->Get("Ann")->GetParams()->Get("money").AsString(), "10");
  EXPECT_EQ(loaded->Get("ann")->GetParams()->Get("money").AsString(), "20");
  // ANN matches neither spelling exactly and finds the first profile loaded, Ann.
  ASSERT_TRUE(loaded->Get("ANN"));
  EXPECT_EQ(loaded->Get("ANN")->GetName(), "Ann");
  ASSERT_TRUE(loaded->GetCurrent());
  EXPECT_EQ(loaded->GetCurrent()->GetName(), "ann");

  // Saved and loaded again, nothing is lost.
  loaded->SaveUserProfiles(engine_.get());
  Ref<TUserProfileCollection> again = MakeRef<TUserProfileCollection>();
  again->LoadUserProfiles(engine_.get());
  ASSERT_EQ(again->Count(), 2);
  EXPECT_EQ(again->Get("ann")->GetParams()->Get("money").AsString(), "20");
  // Deleting the exact spelling ann removes only that profile; ANN then finds Ann with its own
  // money of 10.
  EXPECT_TRUE(again->Delete("ann"));
  ASSERT_TRUE(again->Get("ANN"));
  EXPECT_EQ(again->Get("ANN")->GetParams()->Get("money").AsString(), "10");
}

TEST_F(PlayerStoreTest, ProfilesRoundTripWithTheCurrentOne) {
  // A fresh collection saves and another loads, so nothing is shared in memory between save and
  // load.
  TwoProfiles()->SaveUserProfiles(engine_.get());
  std::string saved = ReadFile(engine_->prefs + "users.dat");
  // The plain name must not appear in the bytes on disk.
  EXPECT_EQ(saved.find("Ann"), std::string::npos) << "the file is encrypted";

  Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
  loaded->LoadUserProfiles(engine_.get());
  ASSERT_EQ(loaded->Count(), 2);
  Ref<IUserProfile> ann = loaded->Get("Ann");
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->GetParams()->Get("level").AsString(), "7");
  EXPECT_EQ(ann->GetParams()->Get("money").AsString(), "1200");
  // The data string comes back unchanged, quotes included.
  EXPECT_EQ(ann->GetDataStorage(), "<items><item name=\"chair\"/></items>");
  ASSERT_TRUE(loaded->GetCurrent());
  EXPECT_EQ(loaded->GetCurrent()->GetName(), "Bob");
  EXPECT_EQ(loaded->GetCurrent()->GetParams()->Get("ShowHints").AsString(), "no");
}

// Two entries with the same spelling merge into one profile; with no current name written, none is
// current.
TEST_F(PlayerStoreTest, DuplicateNamesLoadAsOneProfile) {
  Ref<IHierStorageRoot> doc = CreateRootStorage("userprofiles");
  for (const char* money : {"10", "20"}) {
    Ref<IHierStorage> node = doc->Root()->AddChild("userprofile");
    node->WriteValue("name", Value("Ann"));
    Ref<IHierStorage> param = node->AddChild("params")->AddChild("param");
    param->WriteValue("name", Value("money"));
    param->WriteValue("value", Value(money));
  }
  WriteFile(engine_->prefs + "users.dat", CipherEncode(doc->GetXmlText(), Environment().usersKey));
  Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
  loaded->LoadUserProfiles(engine_.get());
  EXPECT_EQ(loaded->Count(), 1);
  EXPECT_FALSE(loaded->GetCurrent());
}

// With no users.dat, loading logs the file name it tried and yields no profiles, but logs no
// exception, unlike a damaged file.
TEST_F(PlayerStoreTest, MissingFileGivesAnEmptyStore) {
  LogCapture log;
  Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
  loaded->LoadUserProfiles(engine_.get());
  EXPECT_EQ(loaded->Count(), 0);
  EXPECT_TRUE(
      Logged(log, "TUserProfileCollection.LoadUserProfiles: FileName - " + engine_->prefs + "users.dat"));
  EXPECT_FALSE(Logged(log, "Exception"));
}

// A file that reads but does not load is logged, the backup of the previous
// save is used, and the next save sets the damaged file aside under a name
// of its own: nothing set aside earlier is ever written over.
TEST_F(PlayerStoreTest, DamagedFileFallsBackToTheBackupAndIsSetAside) {
  const std::string path = engine_->prefs + "users.dat";
  Ref<TUserProfileCollection> first = TwoProfiles();
  first->SaveUserProfiles(engine_.get());
  // Adding Cid before the second save makes the main file hold three profiles and the backup two,
  // so a count of 2 below shows the backup was the one loaded.
  first->GetOrCreate("Cid");
  first->SaveUserProfiles(engine_.get());  // the two-profile file becomes the backup
  ASSERT_TRUE(std::filesystem::exists(path + ".bak"));

  struct Damage {
    const char* what;
    std::string text;
    const char* asideAs;
  };
  // The right file under another key, a cut-off copy and plain text. Each pass sets its file aside
  // under the next free suffix, .bad, then .bad1, then .bad2, so the order of this array fixes the
  // expected names.
  const Damage damages[] = {
      {"wrong key", CipherEncode(ReadFile(path), "another-key-entirely"), ".bad"},
      {"truncated", ReadFile(path).substr(0, 40), ".bad1"},
      {"garbage", "not a player file at all", ".bad2"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    WriteFile(path, damage.text);
    LogCapture log;
    Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
    loaded->LoadUserProfiles(engine_.get());
    EXPECT_TRUE(Logged(log, " TUserProfileCollection.LoadUserProfiles: Exception: "));
    // Two profiles with Bob current is the backup's content, not the damaged file's.
    EXPECT_EQ(loaded->Count(), 2);
    ASSERT_TRUE(loaded->GetCurrent());
    EXPECT_EQ(loaded->GetCurrent()->GetName(), "Bob");

    // This save sets the damaged file aside under damage.asideAs and writes a sound file, which
    // the reload checks.
    loaded->SaveUserProfiles(engine_.get());
    EXPECT_EQ(ReadFile(path + damage.asideAs), damage.text);
    Ref<TUserProfileCollection> again = MakeRef<TUserProfileCollection>();
    again->LoadUserProfiles(engine_.get());
    EXPECT_EQ(again->Count(), 2);
  }
  // Every file set aside is still there as it was.
  for (const Damage& damage : damages) EXPECT_EQ(ReadFile(path + damage.asideAs), damage.text);
}

// A file that exists but cannot be read is no damaged file: it stays where
// it is, is not renamed, and the store does not write over it.
TEST_F(PlayerStoreTest, FileThatCannotBeReadIsLeftAlone) {
  const std::string path = engine_->prefs + "users.dat";
  Ref<TUserProfileCollection> first = TwoProfiles();
  first->SaveUserProfiles(engine_.get());
  // Saving twice leaves a backup as well as the main file, both with the two profiles, for the
  // fallback further down.
  first->SaveUserProfiles(engine_.get());
  const std::string saved = ReadFile(path);

  // The file layer was never told the folder: every read there is refused.
  {
    // The flag is cleared again before the block ends, since the rest of the test reads the same
    // file.
    engine_->forgetFolder = true;
    LogCapture log;
    Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
    loaded->LoadUserProfiles(engine_.get());
    EXPECT_TRUE(Logged(log, "cannot read " + path));
    EXPECT_EQ(loaded->Count(), 0);
    // Even with a new profile to store, a save after a refused read must not replace the unread
    // file; it only logs that nothing was saved.
    loaded->GetOrCreate("Newcomer");
    loaded->SaveUserProfiles(engine_.get());
    EXPECT_TRUE(Logged(log, "not saved"));
    engine_->forgetFolder = false;
  }
  // The file is unchanged and nothing was set aside as .bad.
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_FALSE(std::filesystem::exists(path + ".bad"));

  // Something that is not a file stands in its place: the backup is used,
  // and what stands there is left as it is.
  std::filesystem::rename(path, path + ".kept");
  // A directory at the file's path cannot be read as a file; loading falls back to the backup from
  // the two saves above, giving 2.
  std::filesystem::create_directory(path);
  {
    Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
    loaded->LoadUserProfiles(engine_.get());
    EXPECT_EQ(loaded->Count(), 2);
    loaded->SaveUserProfiles(engine_.get());
  }
  // The save neither removed the directory nor set it aside.
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".bad"));

  // Once it can be read again, the players are all there.
  std::filesystem::remove(path);
  // Restoring the kept file shows that the refused save above did not alter it.
  std::filesystem::rename(path + ".kept", path);
  Ref<TUserProfileCollection> again = MakeRef<TUserProfileCollection>();
  again->LoadUserProfiles(engine_.get());
  EXPECT_EQ(again->Count(), 2);
}

TEST_F(PlayerStoreTest, OversizedFileIsRefusedBeforeDecrypting) {
  const std::string path = engine_->prefs + "users.dat";
  // One byte past kMaxPlayerFileSize; the log must say too large, and no profile loads.
  WriteFile(path, std::string(kMaxPlayerFileSize + 1, 'A'));
  LogCapture log;
  Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
  loaded->LoadUserProfiles(engine_.get());
  EXPECT_EQ(loaded->Count(), 0);
  EXPECT_TRUE(Logged(log, "too large"));
}

TEST_F(PlayerStoreTest, CrashBetweenWritingAndRenamingLosesNothing) {
  TwoProfiles()->SaveUserProfiles(engine_.get());
  Ref<TUserProfileCollection> changed = TwoProfiles();
  changed->Delete("Ann");
  // With crashBeforeRename set, the save of the one-profile collection must not reach users.dat:
  // loading afterwards still finds both profiles with Bob current.
  engine_->crashBeforeRename = true;
  changed->SaveUserProfiles(engine_.get());
  engine_->crashBeforeRename = false;

  Ref<TUserProfileCollection> loaded = MakeRef<TUserProfileCollection>();
  loaded->LoadUserProfiles(engine_.get());
  EXPECT_EQ(loaded->Count(), 2);
  ASSERT_TRUE(loaded->GetCurrent());
  EXPECT_EQ(loaded->GetCurrent()->GetName(), "Bob");
}

}  // namespace
}  // namespace kalio
