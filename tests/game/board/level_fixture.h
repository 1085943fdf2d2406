// A working day on a real game: the main screen publishes a boutique's
// definitions (levels, one salon, services, client and station types, the
// hints), and a level screen holds the board "GameBoardControlGame" with
// real stations (two waiting seats, a dresser, a cash desk), the player's
// own worker and real clients made from the board's templates. The level
// screen records the board's events and may answer its hints; the
// information panel records what it is shown. The salon's client paths
// lead from the door ("insalon", "outdoor", "indoor") to the "choose" spot
// and on to the seats and the cash desk; there are no worker paths, so the
// worker reaches every station at once.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_settings.h"
#include "game/board/game_board_game.h"
#include "game/stations/station.h"
#include "shell/screen_fixture.h"

namespace kalio::level_testing {

// One event the board sent: its code and its parameters as text.
struct TBoardEvent {
  int code = 0;
  std::map<std::string, std::string> params;
  Ref<IParamCollection> raw;
};

// The level screen: records the board's events; shows a hint (answers
// "show_hint") when showHints is set, and then lists it.
class TLevelTestScreen : public TGameScreen {
 public:
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override {
    TGameScreen::OnEvent(sender, code, params);
    TBoardEvent event;
    event.code = code;
    for (int i = 0; params && i < params->Count(); ++i)
      event.params[params->ParamAt(i)->GetName()] = params->ParamAt(i)->GetValue().AsString();
    if (params) event.raw = CloneParams(params);
    if (code == ILevelBoard::kEventHint && showHints) {
      // The board reads the answer from the collection it sent.
      const_cast<IParamCollection*>(params)->SetParam("show_hint", Value(true));
      hints.push_back(event.params["hint"]);
    }
    events.push_back(event);
  }
  int Count(int code) const {
    int n = 0;
    for (const TBoardEvent& e : events) n += e.code == code;
    return n;
  }
  const TBoardEvent* Last(int code) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  std::vector<TBoardEvent> events;
  std::vector<std::string> hints;
  bool showHints = false;
};

// The information panel: what the board shows on it.
class TLevelTestPanel : public TControlWidget, public virtual IKalioInfoControl {
 public:
  void SetLevelDef(const Ref<IKalioLevelDef>&) override {}
  void ShowMoney(int value, bool) override { money = value; }
  void ShowHearts(int value, bool) override { hearts = value; }
  void ShowTimeOver() override { ++timeOver; }
  int money = 0;
  int hearts = 0;
  int timeOver = 0;
};

// A mini-game's panel: remembers what it was started for; its phase is the
// test's.
class TLevelTestMiniGame : public TVisualGroupWidget, public virtual IKalioControlMiniGame {
 public:
  void Start(const Ref<IStation>& s, const Ref<IService>& service) override {
    station = s;
    started.push_back(service ? service->GetName() : "");
    SetVisible(true);
  }
  int GetPhase() const override { return phase; }
  Ref<IStation> station;
  std::vector<std::string> started;
  int phase = kOpening;
};

// A station whose combo count the test sets.
class TLevelTestStation : public TStation {
 public:
  Value GetPropertyValue(const std::string& name) override {
    return name == "combos" ? Value(combos) : TStation::GetPropertyValue(name);
  }
  int combos = 0;
};

inline void RegisterLevelTestClasses() {
  if (TClassesRegistry::Instance().Find("LevelTestScreen")) return;
  RegisterObjectClass<TLevelTestScreen>("LevelTestScreen");
  RegisterObjectClass<TLevelTestPanel>("LevelTestPanel");
  RegisterObjectClass<TLevelTestMiniGame>("LevelTestMiniGame");
  RegisterObjectClass<TLevelTestStation>("LevelTestStation");
}

inline std::string Param(const std::string& name, const std::string& value) {
  return R"(<param name=")" + name + R"(" value=")" + value + R"("/>)";
}

// A station template: seats "client0" (and "client1" when seats is 2), the
// worker's spot 30 pixels left, a 60 x 40 box, and a container for each
// service given.
inline std::string StationTemplate(const std::string& name, bool cash, int seats,
                                   const std::vector<std::string>& services) {
  std::string containers;
  for (const std::string& s : services)
    containers +=
        R"(<widget type="group_widget" name="service_)" + s +
        R"("><widgets><widget type="rect_widget" name="timer" extraparams="\speedup=0"/></widgets></widget>)";
  return R"(<widgetfactory type="WidgetFactory" name=")" + name + R"("><widgetstring>
      <widget type="Kalio_station" name="%name%" visible="yes" anchor_left="%anchor_left%"
          anchor_top="%anchor_top%" upgrade_level="%upgrade_level%" is_cash_station=")" +
         (cash ? "yes" : "no") + R"("><spots><spot name="client0" posx="10" posy="0" z="0"/>)" +
         (seats > 1 ? R"(<spot name="client1" posx="40" posy="0" z="0"/>)" : "") +
         R"(<spot name="worker" posx="-30" posy="0" z="0"/></spots><widgets>
        <widget type="rect_widget" name="normal" visible="yes" width="60" height="40"/>
        <widget type="rect_widget" name="highlight" width="60" height="40"/>)" +
         containers + "</widgets></widget></widgetstring></widgetfactory>";
}

inline std::string RectTemplate(const std::string& name, const std::string& widgetName,
                                const std::string& extra = "") {
  return R"(<widgetfactory type="WidgetFactory" name=")" + name +
         R"("><widgetstring><widget type="rect_widget" name=")" + widgetName +
         R"(" visible="yes" width="4" height="4" )" + extra + "/></widgetstring></widgetfactory>";
}

// The client of a type: a 20 x 150 contour from its anchor down.
inline std::string ClientTemplate(const std::string& type) {
  return R"(<widgetfactory type="WidgetFactory" name="client_)" + type + R"("><widgetstring>
      <widget type="Kalio_client" name="client%name%" visible="yes"><widgets>
        <widget type="group_widget" name="client_animation" visible="yes" extraparams="\showcontour=no">
          <widgets><widget type="group_widget" name="body" visible="yes"/></widgets></widget>
        <widget type="rect_widget" name="contour" width="20" height="150" visible="yes"/>
      </widgets></widget></widgetstring></widgetfactory>)";
}

inline std::string PatienceTemplate(const std::string& name) {
  std::string hearts;
  for (int n = 1; n <= 5; ++n)
    hearts += R"(<widget type="rect_widget" name="heart)" + std::to_string(n) +
              R"(" width="2" height="2" extraparams="\state=-1\enable_effects=no"/>)";
  return R"(<widgetfactory type="WidgetFactory" name=")" + name +
         R"("><widgetstring><widget type="group_widget" name=")" + name + R"(" visible="yes"><widgets>)" +
         hearts + "</widgets></widget></widgetstring></widgetfactory>";
}

// Services: "dress" (100, at the dresser, 1 s at level 1), "makeup" (50, a
// mini-game at the dresser), "nails" (a small mini-game there), "shoes" (60,
// no station in the salon), "rest" (on a waiting seat), "cash", "hi" (the
// workers' greeting).
inline const char* kLevelServicesXml = R"(<services>
  <service name="dress"><properties><param name="cost_def" value="100"/><param name="cost" value="100"/>
    <param name="station_type_name" value="dresser"/><param name="duration1" value="1000"/></properties></service>
  <service name="makeup"><properties><param name="cost_def" value="50"/><param name="cost" value="50"/>
    <param name="station_type_name" value="dresser"/><param name="mini_game" value="yes"/>
    <param name="mini_game_type" value="lips"/><param name="duration1" value="1000"/></properties></service>
  <service name="shoes"><properties><param name="cost_def" value="60"/><param name="cost" value="60"/>
    <param name="station_type_name" value="shoes"/></properties></service>
  <service name="nails"><properties><param name="station_type_name" value="dresser"/>
    <param name="mini_game" value="yes"/><param name="small_mini_game" value="yes"/>
    <param name="mini_game_type" value="nails"/></properties></service>
  <service name="rest"><properties><param name="station_type_name" value="wait"/>
    <param name="duration1" value="1000"/></properties></service>
  <service name="cash"><properties><param name="station_type_name" value="cash"/></properties></service>
  <service name="hi"/>
</services>)";

inline const char* kLevelStationTypesXml = R"(<station_types>
  <station_type name="wait"><properties><param name="client_animation_name" value="sit"/>
    <param name="layer" value="5"/></properties></station_type>
  <station_type name="dresser"><properties><param name="layer" value="1"/></properties></station_type>
  <station_type name="shoes"><properties><param name="layer" value="2"/></properties></station_type>
  <station_type name="cash"><properties><param name="layer" value="9"/></properties></station_type>
</station_types>)";

// "lady": 3 hearts, tip 5, fast; "odd": an odd one (a man).
inline const char* kLevelClientTypesXml = R"(<client_types>
  <client_type name="lady"><properties><param name="init_patience_value_def" value="3"/>
    <param name="init_patience_value" value="3"/><param name="patience_rate_def" value="60"/>
    <param name="patience_rate" value="60"/><param name="tip" value="5"/><param name="speed" value="400"/>
    </properties><service_probabilities default="100"/></client_type>
  <client_type name="odd"><properties><param name="init_patience_value_def" value="3"/>
    <param name="init_patience_value" value="3"/><param name="patience_rate_def" value="60"/>
    <param name="patience_rate" value="60"/><param name="speed" value="400"/><param name="combo_type" value="2"/>
    <param name="chudik" value="yes"/></properties><service_probabilities default="100"/></client_type>
</client_types>)";

// The salon "boutique": two waiting seats at (100, 300) and (200, 300), the
// dresser at (400, 300), the cash desk at (600, 300); a hired hand for the
// dresser (her group is named after the dresser's station type); the client paths from the door up to "choose" and on.
inline std::string BoutiqueXml() {
  auto item = [](const std::string& name, int left, int top) {
    return R"(<item name=")" + name + R"(">)" + Param("upgrade_level", "1") +
           Param("anchor_left", std::to_string(left)) + Param("anchor_top", std::to_string(top)) + "</item>";
  };
  return R"(<salon_def name="boutique"><locations>
      <group name="station_types">
        <item_type name="wait">)" +
         item("1", 100, 300) + item("2", 200, 300) + R"(</item_type>
        <item_type name="dresser">)" +
         item("1", 400, 300) + R"(</item_type>
        <item_type name="cash">)" +
         item("1", 600, 300) + R"(</item_type>
      </group>
      <group name="bonus_stations"><item_type name="dresser">)" +
         item("1", 400, 300) + R"(</item_type></group>
      <group name="workers">
        <item_type name="main">)" +
         item("1", 500, 500) + R"(</item_type>
        <item_type name="dresser">)" +
         item("1", 450, 500) + R"(</item_type>
      </group></locations>
      <client_paths><spots>
        <spot name="insalon" posx="500" posy="760"/><spot name="outsalon" posx="540" posy="760"/>
        <spot name="outdoor" posx="500" posy="700"/><spot name="indoor" posx="500" posy="640"/>
        <spot name="choose" posx="500" posy="560"/><spot name="hall" posx="300" posy="560"/>
        <spot name="cash" posx="630" posy="560"/></spots>
        <segments><segment from="insalon" to="outdoor"/><segment from="outsalon" to="outdoor"/>
          <segment from="outdoor" to="indoor"/><segment from="indoor" to="choose"/>
          <segment from="choose" to="hall"/><segment from="choose" to="cash"/></segments></client_paths>
      <widgetfactories><widgetfactory type="WidgetFactory" name="door"><widgetstring>
        <widget type="animation_widget" name="door" visible="yes" animationtime="400"/></widgetstring>
      </widgetfactory></widgetfactories></salon_def>)";
}

// The items the player owns from the level on (a level's "new_items").
inline std::string OwnedItems(bool helper) {
  auto owned = [](const std::string& group, const std::string& item) {
    return R"(<item_type name=")" + group + R"("><item name=")" + item + R"(">)" +
           Param("upgrade_level", "1") + "</item></item_type>";
  };
  return R"(<group name="station_types">)" + owned("wait", "1") + owned("wait", "2") + owned("dresser", "1") +
         owned("cash", "1") + R"(</group><group name="bonus_stations">)" + owned("dresser", "1") +
         R"(</group><group name="workers">)" + owned("main", "1") + (helper ? owned("dresser", "1") : "") +
         "</group>";
}

// A level of the boutique: its parameters (name -> value, over the
// defaults), the client schedule's parameters and the items it grants.
inline std::string LevelXml(const std::map<std::string, std::string>& params,
                            const std::map<std::string, std::string>& appearance, bool helper = false) {
  std::map<std::string, std::string> all = {
      {"SalonName", "boutique"}, {"time", "60"}, {"goal_money", "100"}, {"expert_money", "1000"}};
  for (const auto& [k, v] : params) all[k] = v;
  std::map<std::string, std::string> schedule = {{"rate_empty", "1000"},      {"rate_normal", "4000"},
                                                 {"rate_full", "4000"},       {"max_clients", "1"},
                                                 {"client0", "lady"},         {"client1", "lady"},
                                                 {"client2", "lady"},         {"service_names0", "dress"},
                                                 {"service_names1", "dress"}, {"service_names2", "dress"}};
  for (const auto& [k, v] : appearance) schedule[k] = v;
  std::string text = R"(<level type="cn_KalioLevelDef" name="day"><properties>)";
  for (const auto& [k, v] : all) text += Param(k, v);
  text += R"(</properties><client_appearance><properties>)";
  for (const auto& [k, v] : schedule) text += Param(k, v);
  text += R"(</properties><clients_probability>)" + Param("lady", "1") +
          R"(</clients_probability></client_appearance><new_items>)" + OwnedItems(helper) +
          "</new_items></level>";
  return text;
}

inline std::string LevelRefXml(int number) {
  return R"(<level name=")" + std::to_string(number) + R"("><properties>)" +
         Param("filename", "data\\levels\\level" + std::to_string(number) + ".xml") +
         Param("DisplayName", "Day " + std::to_string(number)) + "</properties></level>";
}

// The hints, defined with the main screen's collections: "hint_wait" and
// "hint_vip" always; "hint_angel" once per
// player; "hint_queue" up to level 5; the rest of the play hints always.
inline const char* kHintsXml = R"(<hints>
  <hint name="hint_wait"/><hint name="hint_vip"/><hint name="hint_deselect"/><hint name="hint_cash"/>
  <hint name="hint_angel"><properties><param name="show_always" value="no"/></properties></hint>
  <hint name="hint_queue"><properties><param name="level_max" value="5"/></properties></hint>
  <hint name="hint_auto_exchange"/><hint name="hint_unavailable_service"/><hint name="hint_cash_queue"/>
  <hint name="hint_comboman"/><hint name="hint_combowoman"/><hint name="hint_speedup_shoes"/>
  <hint name="hint_trinkets"/><hint name="hint_candy"/><hint name="hint_bad_minigame"/>
</hints>)";

inline std::string LevelScreens(const std::string& boardType, const std::string& failedName,
                                const std::string& statesWidget) {
  std::string factories = StationTemplate("station_wait1", false, 1, {"rest"}) +
                          StationTemplate("station_shoes1", false, 1, {"shoes"}) +
                          StationTemplate("station_dresser1", false, 1, {"dress", "makeup"}) +
                          StationTemplate("station_cash1", true, 2, {"cash"}) +
                          R"(<widgetfactory type="WidgetFactory" name="worker_main1"><widgetstring>
        <widget type="Kalio_worker" name="%name%" visible="yes" anchor_left="%anchor_left%"
            anchor_top="%anchor_top%" show_queue="yes"
            extraparams="\move_time_rate0=0.9\move_time_rate2=0.7\charity0=1\charity1=4"/></widgetstring>
      </widgetfactory>
      <widgetfactory type="WidgetFactory" name="worker_dresser1"><widgetstring>
        <widget type="Kalio_worker" name="%name%" visible="yes" anchor_left="%anchor_left%"
            anchor_top="%anchor_top%" station_type="dresser"/></widgetstring></widgetfactory>)" +
                          ClientTemplate("lady") + ClientTemplate("odd") + PatienceTemplate("patience") +
                          PatienceTemplate("patience_vip") +
                          RectTemplate("client_surface_widget", "drag_surface", R"(extraparams="\surface=")");
  std::string effects =
      RectTemplate("scenario_start_level", "scenario_start_level",
                   R"(timetolive="300" extraparams="\gameboard_control=\text=%text%")") +
      RectTemplate("scenario_start_bonus_level", "scenario_start_bonus_level",
                   R"(timetolive="300" extraparams="\gameboard_control=")") +
      RectTemplate("level_complete", "level_complete",
                   R"(timetolive="300" extraparams="\gameboard_control=")") +
      RectTemplate("ps_level_complete", "ps_level_complete",
                   R"(timetolive="300" extraparams="\gameboard_control=")") +
      RectTemplate("scenario_level_failed", failedName,
                   R"(timetolive="300" extraparams="\gameboard_control=")") +
      RectTemplate("scenario_timebonus", "scenario_timebonus",
                   R"(timetolive="300" extraparams="\gameboard_control=\money=%money%")") +
      RectTemplate("client_money", "money_%name%",
                   R"(timetolive="100" extraparams="\gameboard_control=\money=%money%\tip=%tip%")") +
      RectTemplate("ShowAutoExchange", "ShowAutoExchange",
                   R"(timetolive="100" extraparams="\gameboard_control=\x1=%x1%\y1=%y1%")") +
      RectTemplate("ShowAutoExchange2", "ShowAutoExchange2",
                   R"(timetolive="100" extraparams="\gameboard_control=")");
  return R"(<gamescreen type="KalioGameScreenMain" name="GS_Main"><window/><levels>)" + LevelRefXml(1) +
         LevelRefXml(2) + LevelRefXml(3) + LevelRefXml(5) + LevelRefXml(6) + LevelRefXml(30) +
         "</levels><salons>" + BoutiqueXml() + "</salons>" + kLevelServicesXml + kLevelClientTypesXml +
         kLevelStationTypesXml + kHintsXml + R"(</gamescreen>
    <gamescreen type="LevelTestScreen" name="GS_Game"><window><widgets>
      <widget type="group_widget" name="scenario_group" visible="yes"><widgetfactories>)" +
         effects + R"(</widgetfactories></widget>
      <widget type="LevelTestPanel" name="info_control" visible="yes"/>)" +
         statesWidget + R"(
      <widget type="group_widget" name="minigames" visible="yes"><widgets>
        <widget type="rect_widget" name="shadow" visible="no"/>
        <widget type="LevelTestMiniGame" name="minigame_control_lips"/></widgets></widget>
      <widget type="LevelTestMiniGame" name="minigame_control_nails"/>
      <widget type=")" +
         boardType + R"(" name="gameboard" visible="yes" enabled="yes" mousestop="yes" width="1024"
          height="768" process_mouse_type="self_by_pos"><sounds>
        <sound name="sound_client_find"/><sound name="sound_client_sit"/><sound name="sound_select"/>
        <sound name="sound_deselect"/><sound name="sound_new_client"/><sound name="sound_combo_activate"/>
        <sound name="sound_add_station"/><sound name="sound_trinket_fly"/>
      </sounds><widgetfactories>)" +
         factories + "</widgetfactories></widget></widgets></window></gamescreen>";
}

class LevelTest : public testing_support::ScreenTest {
 protected:
  // Frames of this many game milliseconds.
  static constexpr int kFrame = 20;

  void SetUp() override {
    ScreenTest::SetUp();
    Environment().gameDataKey.clear();
    RegisterLevelTestClasses();
    levels_ = root_ / "app" / "data" / "levels";
    std::filesystem::create_directories(levels_);
    WriteLevel(1, {}, {});
    StartGame(LevelScreens(BoardType(), FailedEffectName(), StatesWidget()));
    Profiles()->GetOrCreate("Ann");
    Profiles()->SetCurrent("Ann");
    // The game's first update loads every window and shows the main screen.
    game_->Update(0);
  }
  void TearDown() override {
    if (board_) board_->EndLevel();
    board_.reset();
    ScreenTest::TearDown();
  }
  virtual std::string BoardType() const { return TGameBoardControlGame::kTypeName; }
  // The tutorial's steps: the screen's widget "states".
  virtual std::string StatesWidget() const {
    return R"(<widget type="rect_widget" name="states" extraparams="\state=-1\states_count=4"/>)";
  }
  // The name of the widget the failure effect's template makes.
  virtual std::string FailedEffectName() const { return "level_failed"; }

  void WriteLevel(int number, const std::map<std::string, std::string>& params,
                  const std::map<std::string, std::string>& appearance, bool helper = false) {
    WriteFile((levels_ / ("level" + std::to_string(number) + ".xml")).string(),
              LevelXml(params, appearance, helper));
  }

  TUserProfileCollection* Profiles() { return game_->GetUserProfiles(); }
  IUserProfile* Profile() { return Profiles()->GetCurrent().get(); }
  std::string ProfileParam(const std::string& name) {
    return Profile()->GetParams()->GetParamValue(name, Value("")).AsString();
  }
  TLevelTestScreen* LevelScreen() { return Screen<TLevelTestScreen>("GS_Game"); }
  TLevelTestPanel* Panel() { return dynamic_cast<TLevelTestPanel*>(Widget("GS_Game", "info_control").get()); }

  // Shows the main screen (it publishes the definitions), then the level
  // screen, and starts the level on its board.
  TGameBoardControlGame* StartLevel(int level = 1, bool replay = false, bool tutorial = false) {
    if (!board_) {
      EXPECT_EQ(Top(), "GS_Main");
      EXPECT_TRUE(Show("GS_Game"));
      board_ = Ref<TGameBoardControlGame>(
          dynamic_cast<TGameBoardControlGame*>(Widget("GS_Game", "gameboard").get()));
      EXPECT_TRUE(board_);
    }
    if (board_) board_->StartLevel(level, replay, tutorial);
    return board_.get();
  }

  // Lets ms of game time pass, frame by frame, through the game.
  void Frame() {
    game_->Update(kFrame);
    game_->PostUpdate();
  }
  void Run(int ms) {
    for (int t = 0; t < ms; t += kFrame) Frame();
  }
  // Runs until the condition holds (at most limit ms); false when it never
  // did.
  template <class F>
  bool RunUntil(F condition, int limit = 60000) {
    for (int t = 0; t < limit; t += kFrame) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }
  // Past the intro: the salon is open.
  void OpenSalon() {
    ASSERT_TRUE(RunUntil([&] { return board_->GetGameState() == ILevelBoard::kStatePlaying; }, 5000));
  }

  Ref<IStation> Station(const std::string& name) {
    return Ref<IStation>(dynamic_cast<IStation*>(board_->GetChild(name).get()));
  }
  Ref<IClient> Client(int index) { return board_->GetClients()->GetClient(index); }
  // A client of the type made on the board and living there, wanting the
  // services in order (not yet seated anywhere).
  Ref<IClient> NewClient(const std::string& type, const std::vector<std::string>& services,
                         const std::string& name) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(name));
    Ref<IClient> client(
        dynamic_cast<IClient*>(board_->CreateFromFactory("client_" + type, params.get()).get()));
    EXPECT_TRUE(client);
    if (!client) return client;
    Ref<IClientTypeCollection> types = board_->GetClientTypes();
    client->Init(types->GetClientType(Value(type)), board_.get());
    for (const std::string& service : services) client->GetServices()->SetParam(service, Value(10));
    board_->AddWidget(client);
    board_->GetClients()->AddClient(client);
    return client;
  }
  // A station made from the board's template, on the board.
  Ref<IStation> NewStation(const std::string& templateName, const std::string& name, int left, int top) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(name));
    params->SetParam("anchor_left", Value(left));
    params->SetParam("anchor_top", Value(top));
    params->SetParam("upgrade_level", Value(1));
    Ref<IStation> station(
        dynamic_cast<IStation*>(board_->CreateFromFactory(templateName, params.get()).get()));
    EXPECT_TRUE(station);
    if (!station) return station;
    const std::string type = templateName.substr(8, templateName.size() - 9);
    station->SetStationType(board_->GetStationTypes()->GetStationType(Value(type)));
    board_->AddWidget(station);
    board_->GetStations()->AddStation(station);
    return station;
  }
  // The next client the day brings, once it sits on a waiting seat.
  Ref<IClient> NextSeatedClient() {
    const int count = board_->GetClients()->Count();
    EXPECT_TRUE(RunUntil([&] { return board_->GetClients()->Count() > count; }, 20000));
    Ref<IClient> client = Client(count);
    EXPECT_TRUE(RunUntil(
        [&] { return client && client->GetState() == IClient::kInSalon && client->GetStation(); }, 10000));
    return client;
  }
  // The player carries the client from its station to the target.
  void CarryTo(const Ref<IClient>& client, const Ref<IStation>& target) {
    Click(Middle(client->GetStation()));
    Click(Middle(target));
  }
  // The player sends the worker to the station and waits until the client
  // there is done with it.
  void ServeAt(const Ref<IStation>& station) {
    Click(Middle(station));
    EXPECT_TRUE(RunUntil([&] { return station->GetState() != IStation::kClientWaiting; }, 5000));
    EXPECT_TRUE(RunUntil([&] { return station->GetState() != IStation::kServing; }, 10000));
  }
  // The middle of a station's box, in the screen's coordinates (the board
  // sits at 0, 0).
  TPoint Middle(const Ref<IStation>& station) {
    return TPoint{RoundHalfEven(station->GetAnchorLeft()) + 30, RoundHalfEven(station->GetAnchorTop()) + 20};
  }
  // A left click of the player on the board.
  void Click(TPoint at, uint64_t flags = 0) {
    engine_->cursor = at;
    game_->MouseEvent(kMsgMouseMove, at, flags);
    game_->MouseEvent(kMsgLButtonDown, at, flags | platform::MK_LBUTTON);
    game_->MouseEvent(kMsgLButtonUp, at, flags);
  }
  void RightClick(TPoint at, uint64_t flags = 0) {
    engine_->cursor = at;
    game_->MouseEvent(kMsgRButtonDown, at, flags | platform::MK_RBUTTON);
    game_->MouseEvent(kMsgRButtonUp, at, flags);
  }
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const auto& played : engine_->played) names.push_back(played.name);
    return names;
  }
  int PlayedCount(const std::string& name) const {
    int n = 0;
    for (const auto& played : engine_->played) n += played.name == name;
    return n;
  }

  std::filesystem::path levels_;
  Ref<TGameBoardControlGame> board_;
};

}  // namespace kalio::level_testing
