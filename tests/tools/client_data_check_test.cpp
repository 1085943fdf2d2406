// The checker's clients part on a small main screen and level file held in
// memory: the clean data reports nothing, each broken variant its one
// finding; and the part runs inside the whole check, reading the level
// file as the game does.
#include "client_data_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "framework/cipher.h"

namespace kalio::datacheck {
namespace {

namespace fs = std::filesystem;

const char* kMain = R"(<game name="kalio"><gamescreens><gamescreen name="GS_Main" type="KalioGameScreenMain">
  <client_types>
    <client_type name="lady"><properties><param name="init_patience_value_def" value="2"/>
      <param name="patience_rate_def" value="30"/></properties></client_type>
    <client_type name="man"><properties><param name="init_patience_value_def" value="3"/>
      <param name="patience_rate_def" value="40"/></properties></client_type>
  </client_types>
  <services>
    <service name="dress"><properties><param name="cost_def" value="100"/>
      <param name="station_type_name" value="fitting"/><param name="additional_service_name" value="scarf"/>
    </properties></service>
    <service name="scarf"><properties><param name="cost_def" value="30"/>
      <param name="station_type_name" value="fitting"/><param name="primary_service_name" value="dress"/>
    </properties></service>
    <service name="shoes"><properties><param name="cost_def" value="60"/>
      <param name="station_type_name" value="shoes"/></properties></service>
    <service name="cash"><properties><param name="station_type_name" value="cash"/></properties></service>
  </services>
  <station_types><station_type name="fitting"/><station_type name="shoes"/><station_type name="cash"/></station_types>
  <levels><level name="1"><properties><param name="filename" value="data\levels\level1.xml"/></properties></level>
  </levels>
</gamescreen></gamescreens></game>)";

const char* kLevel =
    R"(<level type="cn_KalioLevelDef"><properties><param name="time" value="300"/></properties>
  <client_appearance><properties><param name="budget_min" value="60"/><param name="budget_max" value="200"/>
    <param name="client0" value="man"/><param name="service_names0" value="shoes;dress"/></properties>
    <available_services><param name="dress" value="50"/><param name="scarf" value="50"/>
      <param name="shoes" value="50"/></available_services>
    <clients_probability><param name="lady" value="2"/><param name="man" value="1"/></clients_probability>
  </client_appearance>
</level>)";

const std::string kGameFile = "data\\ini\\Kalio.ini";
const std::string kLevelFile = "data\\levels\\level1.xml";
const std::string kScreen = "game[kalio]/gamescreens/gamescreen[GS_Main]";

struct Data {
  std::string main = kMain;
  std::string level = kLevel;
  void Edit(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  void EditMain(const std::string& from, const std::string& to) { Edit(main, from, to); }
  void EditLevel(const std::string& from, const std::string& to) { Edit(level, from, to); }
};

std::vector<std::string> Check(const Data& data) {
  pugi::xml_document main;
  EXPECT_TRUE(main.load_string(data.main.c_str()));
  const LevelFileReader read = [&data](const std::string& path, pugi::xml_document& doc) {
    return path == kLevelFile && doc.load_string(data.level.c_str());
  };
  std::vector<std::string> lines;
  for (const Finding& f : CheckClientData({{kGameFile, main.document_element()}}, read))
    lines.push_back(f.Line());
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(ClientDataCheck, CleanDataReportsNothing) { EXPECT_EQ(Joined(Check(Data{})), ""); }

TEST(ClientDataCheck, EachFaultIsReportedOnce) {
  struct Case {
    const char* what;
    std::function<void(Data&)> breakIt;
    std::string expected;
  };
  const std::string level = kLevelFile + ": level/client_appearance";
  const std::string budget = "the budgets strip every service: \"budget_max\" is ";
  const std::vector<Case> cases = {
      {"a type without its hearts",
       [](Data& d) { d.EditMain(R"(<param name="init_patience_value_def" value="3"/>)", ""); },
       kGameFile + ": " + kScreen +
           "/client_types/client_type[man]: client type 'man' has no \"init_patience_value_def\": on a "
           "normal "
           "level its clients get 2 hearts"},
      {"a type without its heart duration",
       [](Data& d) { d.EditMain(R"(<param name="patience_rate_def" value="30"/>)", ""); },
       kGameFile + ": " + kScreen +
           "/client_types/client_type[lady]: client type 'lady' has no \"patience_rate_def\": on a normal "
           "level its clients' hearts last 30 s"},
      {"a service without a station",
       [](Data& d) { d.EditMain(R"(<param name="station_type_name" value="shoes"/>)", ""); },
       kGameFile + ": " + kScreen +
           "/services/service[shoes]: service 'shoes' has no \"station_type_name\": no "
           "station performs it"},
      {"a service at a station that does not exist",
       [](Data& d) { d.EditMain(R"(value="shoes"/>)", R"(value="boots"/>)"); },
       kGameFile + ": " + kScreen +
           "/services/service[shoes]: service 'shoes' names unknown station type 'boots'"},
      {"an unknown type in the mix",
       [](Data& d) { d.EditLevel(R"(<param name="man" value="1"/>)", R"(<param name="baron" value="1"/>)"); },
       level + "/clients_probability/param[baron]: the client mix names unknown client type 'baron'"},
      {"an unknown scripted type",
       [](Data& d) { d.EditLevel(R"(name="client0" value="man")", R"(name="client0" value="baron")"); },
       level + "/properties/param[client0]: the client mix names unknown client type 'baron'"},
      {"an unknown available service",
       [](Data& d) {
         d.EditLevel(R"(<param name="shoes" value="50"/>)", R"(<param name="boots" value="50"/>)");
       },
       level + "/available_services/param[boots]: names unknown service 'boots'"},
      {"an unknown scripted service", [](Data& d) { d.EditLevel("shoes;dress", "shoes;boots;dress"); },
       level + "/properties/param[service_names0]: names unknown service 'boots'"},
      {"an unknown type in a day variant",
       [](Data& d) {
         d.EditLevel("</level>", R"(<user_customs><user_custom name="0"><properties>
             <param name="client2" value="baron"/></properties></user_custom></user_customs></level>)");
       },
       kLevelFile +
           ": level/user_customs/user_custom[0]/properties/param[client2]: the client mix names unknown "
           "client type 'baron'"},
      {"budgets left at their defaults",
       [](Data& d) {
         d.EditLevel(R"(<param name="budget_min" value="60"/><param name="budget_max" value="200"/>)", "");
       },
       level + ": " + budget +
           "0 and the cheapest service a client may draw costs 60, so its clients want nothing "
           "but the cash desk"},
      {"an upper budget below every price",
       [](Data& d) { d.EditLevel(R"(name="budget_max" value="200")", R"(name="budget_max" value="50")"); },
       level + ": " + budget +
           "50 and the cheapest service a client may draw costs 60, so its clients want "
           "nothing but the cash desk"},
      // The scarf (30) only comes with a dress; shoes of weight 0 never.
      {"services never drawn alone do not count",
       [](Data& d) {
         d.EditLevel(R"(name="budget_max" value="200")", R"(name="budget_max" value="80")");
         d.EditLevel(R"(<param name="shoes" value="50"/>)", R"(<param name="shoes" value="0"/>)");
       },
       level + ": " + budget +
           "80 and the cheapest service a client may draw costs 100, so its clients want "
           "nothing but the cash desk"},
      {"the level's one price for every service",
       [](Data& d) {
         d.EditMain(
             R"(<param name="filename" value="data\levels\level1.xml"/>)",
             R"(<param name="filename" value="data\levels\level1.xml"/><param name="services_cost" value="250"/>)");
       },
       level + ": " + budget +
           "200 and the cheapest service a client may draw costs 250, so its clients want "
           "nothing but the cash desk"},
      {"a day variant's budget and prices",
       [](Data& d) {
         d.EditLevel("</level>", R"(<user_customs>
             <user_custom name="0"><properties><param name="budget_max" value="300"/></properties></user_custom>
             <user_custom name="1"><properties><param name="day_costs" value="\shoes=250\dress=220"/>
             </properties></user_custom></user_customs></level>)");
       },
       kLevelFile + ": level/user_customs/user_custom[1]: " + budget +
           "200 and the cheapest service a client may draw costs 220, so its clients want nothing but the "
           "cash "
           "desk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data data;
    c.breakIt(data);
    const std::vector<std::string> lines = Check(data);
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    EXPECT_EQ(lines[0], c.expected);
  }
}

TEST(ClientDataCheck, ALevelFileThatDoesNotReadIsLeftToTheLevelCheck) {
  Data data;
  data.level = "<level";
  EXPECT_EQ(Joined(Check(data)), "");
}

// The whole check on an application folder: the level file is encrypted
// with the game data key, as the game reads it.
TEST(ClientDataCheck, RunsInTheWholeCheck) {
  const fs::path dir =
      fs::temp_directory_path() /
      ("kalio-client-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  const std::string key = "Fixture-Key-0042";
  Data data;
  data.EditLevel(R"(<param name="man" value="1"/>)", R"(<param name="baron" value="1"/>)");
  const std::map<std::string, std::string> files = {
      {"data/ini/startupParams.ini",
       R"(<params><param name="game_data_key" value=")" + key + R"("/></params>)"},
      {"data/ini/Kalio.ini", CipherEncode(data.main, key)},
      {"data/levels/level1.xml", CipherEncode(data.level, key)}};
  for (const auto& [name, text] : files) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  CheckOptions options;
  options.root = dir.string();
  std::vector<std::string> lines;
  for (const Finding& f : CheckApplication(options)) lines.push_back(f.Line());
  fs::remove_all(dir);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      kLevelFile +
                          ": level/client_appearance/clients_probability/param[baron]: the client mix names "
                          "unknown client type 'baron'"),
            lines.end())
      << Joined(lines);
}

}  // namespace
}  // namespace kalio::datacheck
