// The checker's clients part on a screen holding client types, services,
// station types and a level, whose file sends the clients in: the clean
// application reports nothing, each broken variant its one finding. The
// game's own classes are not linked here: a stand-in screen takes its
// collections whole and a stand-in level its client appearance.
#include "client_data_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "framework/class_registry.h"
#include "framework/params.h"
#include "shell/game_screen.h"

namespace kalio::datacheck {
namespace {

using testing_support::App;
using testing_support::CheckTest;
using testing_support::Joined;
using testing_support::kKey;

// Saved as "level", as the game's level definitions are; reads its client
// appearance and day variants whole.
class TStandInClientsLevel : public TParamsPropertyObject {
 public:
  // The storage tag is set after the base Create runs, so this object saves and loads under the
  // element name "level", the same name the level definitions in kLevel use.
  void Create() override {
    TParamsPropertyObject::Create();
    storageTag_ = "level";
  }

 protected:
  // The base loads the properties first; then each of the two children, if the file has it, is
  // read through with GetXml and the result dropped; a level without day variants simply has no
  // "user_customs" child.
  void DoLoad(IHierStorage* node) override {
    TParamsPropertyObject::DoLoad(node);
    for (const char* name : {"client_appearance", "user_customs"})
      if (Ref<IHierStorage> child = node->GetChild(name, 0)) child->GetXml();
  }
};

// Reads its collections whole.
class TStandInClientsScreen : public TGameScreen {
 protected:
  // Same pattern as the level: the base screen loads first, then each of the five collections
  // present in the node is read through whole and its XML dropped.
  void DoLoad(IHierStorage* node) override {
    TGameScreen::DoLoad(node);
    for (const char* name : {"levels", "salons", "client_types", "services", "station_types"})
      if (Ref<IHierStorage> child = node->GetChild(name, 0)) child->GetXml();
  }
};

// Registration must happen once per process. Both classes are registered together here, so finding
// the screen class means both are already in place and a later test can call this again.
void RegisterStandIns() {
  if (TClassesRegistry::Instance().Find("TestClientsScreen")) return;
  RegisterObjectClass<TStandInClientsLevel>("TestClientsLevel");
  RegisterObjectClass<TStandInClientsScreen>("TestClientsScreen");
}

// Two client types, four services (dress with scarf as its additional service, scarf naming dress
// as its primary, shoes, and cash without a cost), three station types, and one level whose
// "filename" is kLevelFile in backslash form. Every service names an existing station, so the
// clean application gives no finding.
const char* kScreen = R"(<gamescreen name="GS_Clients" type="TestClientsScreen"><window/>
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
  <levels><level name="1"><properties><param name="filename" value="data\levels\1.xml"/></properties></level>
  </levels>
  <salons><salon_def name="1"/></salons>
</gamescreen>)";

// Budgets 60 to 200; the first client a man with shoes and a dress.
const char* kLevel =
    R"(<level type="TestClientsLevel"><properties><param name="time" value="300"/></properties>
  <client_appearance><properties><param name="budget_min" value="60"/><param name="budget_max" value="200"/>
    <param name="client0" value="man"/><param name="service_names0" value="shoes;dress"/></properties>
    <available_services><param name="dress" value="50"/><param name="scarf" value="50"/>
      <param name="shoes" value="50"/></available_services>
    <clients_probability><param name="lady" value="2"/><param name="man" value="1"/></clients_probability>
  </client_appearance>
</level>)";

// kLevelPath is the key under which the App holds the file and its key. kLevelFile is the
// backslash form that the screen's "filename" parameter uses and that findings print.
const char* kLevelPath = "data/levels/1.xml";
const std::string kLevelFile = "data\\levels\\1.xml";

// The screen is inserted by replacing the game definition's closing "</gamescreens>" with kScreen
// followed by that tag. The level file is added with kKey so that it decrypts. Every case starts
// from its own fresh copy.
App ClientsApp() {
  App app;
  app.EditGame("</gamescreens>", std::string(kScreen) + "</gamescreens>");
  app.files[kLevelPath] = kLevel;
  app.keys[kLevelPath] = kKey;
  return app;
}

// Edits the level file's text; a case breaks the level through this and breaks the screen through
// EditGame.
void EditLevel(App& app, const std::string& from, const std::string& to) { app.Edit(kLevelPath, from, to); }

TEST_F(CheckTest, ClientDataFaultsAreReportedOnce) {
  RegisterStandIns();
  // Prefix of every finding about the screen's client types and services: the definitions file
  // followed by the node path to GS_Clients.
  const std::string screen = "data\\ini\\Kalio.ini: game[kalio]/gamescreens/gamescreen[GS_Clients]";
  // Prefix of findings about the level's client appearance, where "properties",
  // "clients_probability" and "available_services" sit.
  const std::string appearance = kLevelFile + ": level/client_appearance";
  // The budget findings share this opening and the ending below. Only the budget and the cheapest
  // price differ between them, and sometimes the node named at the start.
  const std::string strip = "the budgets strip every service: \"budget_max\" is ";
  const std::string nothing = ", so its clients want nothing but the cash desk";
  struct Case {
    const char* what;
    std::function<void(App&)> breakIt;
    std::string expected;
  };
  // Each case changes one thing and must produce exactly one finding, with its full location and
  // message.
  const std::vector<Case> cases = {
      {"a type without its hearts",
       [](App& a) { a.EditGame(R"(<param name="init_patience_value_def" value="3"/>)", ""); },
       screen + "/client_types/client_type[man]: client type 'man' has no \"init_patience_value_def\": on a "
                "normal level its clients get 2 hearts"},
      {"a type without its heart duration",
       [](App& a) { a.EditGame(R"(<param name="patience_rate_def" value="30"/>)", ""); },
       screen + "/client_types/client_type[lady]: client type 'lady' has no \"patience_rate_def\": on a "
                "normal level its clients' hearts last 30 s"},
      {"a service without a station",
       [](App& a) { a.EditGame(R"(<param name="station_type_name" value="shoes"/>)", ""); },
       screen +
           "/services/service[shoes]: service 'shoes' has no \"station_type_name\": no station performs it"},
      {"a service at a station that does not exist",
       [](App& a) { a.EditGame(R"(value="shoes"/>)", R"(value="boots"/>)"); },
       screen + "/services/service[shoes]: service 'shoes' names unknown station type 'boots'"},
      {"an unknown type in the mix",
       [](App& a) { EditLevel(a, R"(<param name="man" value="1"/>)", R"(<param name="baron" value="1"/>)"); },
       appearance + "/clients_probability/param[baron]: the client mix names unknown client type 'baron'"},
      {"an unknown scripted type",
       [](App& a) { EditLevel(a, R"(name="client0" value="man")", R"(name="client0" value="baron")"); },
       appearance + "/properties/param[client0]: the client mix names unknown client type 'baron'"},
      {"an unknown available service",
       [](App& a) {
         // Only the entry in available_services changes; the service and station named "shoes" in
         // the screen stay as they are.
         EditLevel(a, R"(<param name="shoes" value="50"/>)", R"(<param name="boots" value="50"/>)");
       },
       appearance + "/available_services/param[boots]: names unknown service 'boots'"},
      {"an unknown scripted service", [](App& a) { EditLevel(a, "shoes;dress", "shoes;boots;dress"); },
       appearance + "/properties/param[service_names0]: names unknown service 'boots'"},
      {"an unknown type in a day variant",
       [](App& a) {
         // Adds a day variant named "0" whose scripted client2 has an unknown type. The finding's
         // path goes through user_customs/user_custom[0] rather than client_appearance.
         EditLevel(a, "</level>", R"(<user_customs><user_custom name="0"><properties>
             <param name="client2" value="baron"/></properties></user_custom></user_customs></level>)");
       },
       kLevelFile +
           ": level/user_customs/user_custom[0]/properties/param[client2]: the client mix names unknown "
           "client type 'baron'"},
      {"budgets left at their defaults",
       [](App& a) {
         // With both budget parameters gone, the expected message gives "budget_max" as 0. That is
         // below shoes at 60, the cheapest service drawn alone.
         EditLevel(a, R"(<param name="budget_min" value="60"/><param name="budget_max" value="200"/>)", "");
       },
       appearance + ": " + strip + "0 and the cheapest service a client may draw costs 60" + nothing},
      {"an upper budget below every price",
       [](App& a) { EditLevel(a, R"(name="budget_max" value="200")", R"(name="budget_max" value="50")"); },
       appearance + ": " + strip + "50 and the cheapest service a client may draw costs 60" + nothing},
      // The scarf (30) only comes with a dress; shoes of weight 0 never.
      {"services never drawn alone do not count",
       [](App& a) {
         // Max 80, and shoes now weigh 0, so they are never drawn. The scarf at 30 comes only with
         // a dress, so the cheapest service a client can draw alone is the dress at 100, and 80 <
         // 100 gives the finding.
         EditLevel(a, R"(name="budget_max" value="200")", R"(name="budget_max" value="80")");
         EditLevel(a, R"(<param name="shoes" value="50"/>)", R"(<param name="shoes" value="0"/>)");
       },
       appearance + ": " + strip + "80 and the cheapest service a client may draw costs 100" + nothing},
      {"the level reference's one price for every service",
       [](App& a) {
         // A "services_cost" of 250 on the level reference gives every service that one price. The
         // unchanged budget_max of 200 is then below the cheapest price of 250.
         a.EditGame(R"(value="data\levels\1.xml"/>)",
                    R"(value="data\levels\1.xml"/><param name="services_cost" value="250"/>)");
       },
       appearance + ": " + strip + "200 and the cheapest service a client may draw costs 250" + nothing},
      {"a day variant's budget and prices",
       [](App& a) {
         // Variant 0 raises budget_max to 300 and gives no finding. Variant 1 keeps the level's
         // 200 but prices shoes at 250 and dress at 220; the scarf still does not count alone. The
         // cheapest is 220 > 200, so only user_custom[1] is reported.
         EditLevel(a, "</level>", R"(<user_customs>
             <user_custom name="0"><properties><param name="budget_max" value="300"/></properties></user_custom>
             <user_custom name="1"><properties><param name="day_costs" value="\shoes=250\dress=220"/>
             </properties></user_custom></user_customs></level>)");
       },
       kLevelFile + ": level/user_customs/user_custom[1]: " + strip +
           "200 and the cheapest service a client may draw costs 220" + nothing},
      {"a level file that does not read is the level data's finding",
       [](App& a) { a.keys[kLevelPath] = "another key"; },
       kLevelFile + ": : does not decrypt to XML with the game data key"},
  };
  // The unbroken application must report nothing; otherwise every case below would carry an extra
  // line.
  EXPECT_EQ(Joined(Run(ClientsApp())), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App app = ClientsApp();
    c.breakIt(app);
    const std::vector<std::string> lines = Run(app);
    // ASSERT rather than EXPECT, so lines[0] is never read when nothing was reported; the joined
    // output shows what was found instead.
    ASSERT_EQ(lines.size(), 1u) << Joined(lines);
    EXPECT_EQ(lines[0], c.expected);
  }
}

}  // namespace
}  // namespace kalio::datacheck
