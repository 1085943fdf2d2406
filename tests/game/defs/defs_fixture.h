// The definitions as the main screen holds them, with their level files in
// a throw-away application folder, encrypted with the game data key as the
// shipped ones are.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_settings.h"
#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "framework/storage_fixture.h"
#include "game/defs/level_defs.h"
#include "game/defs/salon_defs.h"
#include "game/defs/services.h"

namespace kalio::testing_support {

// Level 1 in salon "1", level 2 in salon "2" (whose client paths name a spot
// that does not exist), level 3 in salon "9" (none), level 4's file is
// missing.
inline const char* kLevelsXml = R"(<levels>
  <level name="1" level="1"><properties><param name="filename" value="data\levels\level1.xml"/>
    <param name="DisplayName" value="Monday"/><param name="time" value="300"/></properties></level>
  <level name="2"><properties><param name="filename" value="data\levels\level2.xml"/></properties></level>
  <level name="3"><properties><param name="filename" value="data\levels\level3.xml"/></properties></level>
  <level name="4"><properties><param name="filename" value="data\levels\missing.xml"/>
    <param name="GS_Name" value="GS_GameHiddenObjects"/><param name="history_event" value="4"/>
    <param name="show_map" value="yes"/><param name="expert_money" value="900"/>
    <param name="level_type" value="bonus"/></properties></level>
</levels>)";

// Salon "1" has a dress station at upgrade_level 2, a path from insalon to cash and one trinket.
// Salon "2" has a segment that ends at "seat", which is not one of its spots.
inline const char* kSalonsXml = R"(<salons>
  <salon_def name="1"><properties><param name="resources" value="salon1;common"/></properties>
    <locations><group name="station_types"><item_type name="dress"><item name="0">
      <param name="upgrade_level" value="2"/></item></item_type></group></locations>
    <client_paths><spots><spot name="insalon" posx="10" posy="10"/><spot name="cash" posx="10" posy="90"/>
      </spots><segments><segment from="insalon" to="cash"/></segments></client_paths>
    <trinkets><trinket value="ring;120;300;310;200;15;0.8"/></trinkets></salon_def>
  <salon_def name="2"><client_paths><spots><spot name="door" posx="0" posy="0"/></spots><segments>
    <segment from="door" to="seat"/></segments></client_paths></salon_def>
</salons>)";

// "makeup" has both cost_def 15 and cost 3, so a test can tell which of the two a reader uses. The
// "dress" service names station type "dress", which matches salon "1" and the level files.
inline const char* kDefsServicesXml = R"(<services>
  <service name="makeup"><properties><param name="cost_def" value="15"/><param name="cost" value="3"/>
    </properties></service>
  <service name="dress"><properties><param name="station_type_name" value="dress"/></properties></service>
</services>)";

// A level of salon S with parameters in a file of its own.
inline std::string LevelFile(const std::string& salon, const std::string& more = "") {
  // The extra text goes inside properties after goal_money. Level 1 uses this to add DisplayName
  // "file name", which differs from "Monday" in kLevelsXml, so a test can tell which source a name
  // came from. The file's dress upgrade_level of 1 is lower than the salon's 2.
  return R"(<level name="file"><properties><param name="SalonName" value=")" + salon +
         R"("/><param name="time" value="120"/><param name="goal_money" value="500"/>)" + more +
         R"(</properties><new_items><group name="station_types"><item_type name="dress"><item name="0">)"
         R"(<param name="upgrade_level" value="1"/></item></item_type></group></new_items>)"
         R"(<user_customs><user_custom name="calm"><properties><param name="icon" value="calm.png"/>)"
         R"(</properties></user_custom></user_customs>)"
         R"(<client_appearance mode="waves"><wave clients="3"/></client_appearance></level>)";
}

// Unlike LoadObject in the client type tests, Load is skipped when parsing gives no node. The
// object then stays as CreateWithParams made it, and the failure is reported along with the text.
template <class T>
Ref<T> LoadFrom(const std::string& xml) {
  Ref<T> object = CreateWithParams<T>();
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  EXPECT_TRUE(node) << xml;
  if (node) object->Load(node.get());
  return object;
}

class DefsTest : public AppFolderTest {
 protected:
  // The base SetUp runs first so the app folder exists before PutLevel writes into it. All three
  // files are in place before any collection loads. "missing.xml" is never written.
  void SetUp() override {
    AppFolderTest::SetUp();
    PutLevel("data/levels/level1.xml", LevelFile("1", R"(<param name="DisplayName" value="file name"/>)"));
    PutLevel("data/levels/level2.xml", LevelFile("2"));
    PutLevel("data/levels/level3.xml", LevelFile("9"));
    levels_ = LoadFrom<TLevelDefRefCollection>(kLevelsXml);
    salons_ = LoadFrom<TSalonDefCollection>(kSalonsXml);
    services_ = LoadFrom<TServiceCollection>(kDefsServicesXml);
  }
  // The level list gives paths with backslashes, while these relative paths use forward slashes.
  void PutLevel(const std::string& rel, const std::string& xml) {
    Put(rel, CipherEncode(xml, Environment().gameDataKey));
  }

  // SetUp fills these again before every test, so changes made in one test never carry over.
  Ref<TLevelDefRefCollection> levels_;
  Ref<TSalonDefCollection> salons_;
  Ref<TServiceCollection> services_;
};

}  // namespace kalio::testing_support
