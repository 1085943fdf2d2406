// A board on a level screen of a real game, with the definitions a main
// screen publishes: three salons (two sharing their resource groups), five
// levels (one whose file is missing, one naming a salon that does not
// exist), a service, and station types of the test's own. The board, its
// information panel, stations and clients are small test classes that
// record what the board does to them in one log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_settings.h"
#include "game/board/game_board_base.h"
#include "game/clients/client.h"
#include "game/defs/station_types.h"
#include "game/stations/station.h"
#include "shell/screen_fixture.h"

namespace kalio::testing_support {

// What the board did, in order, as the test classes saw it.
inline std::vector<std::string> boardLog;

// Each overridden step that the board test checks writes a line to boardLog and then runs the base
// step, so tests compare the order of steps as well as their effects.
class TTestGameBoard : public TGameBoardControlBase, public virtual IGameBoardControlGame {
 public:
  int GetInteractionMode() const override { return interactionMode; }
  void StartLevel(int level, bool replay, bool tutorial) override {
    // The panel is looked up on every start; a widget that is not an IKalioInfoControl makes the
    // cast null and leaves the board with no panel. It is set before the base start runs, so the
    // panel is in place for what the start shows.
    SetInfoControl(
        Ref<IKalioInfoControl>(dynamic_cast<IKalioInfoControl*>(FindWidget("window:/info").get())));
    TGameBoardControlBase::StartLevel(level, replay, tutorial);
  }
  void ClearBoard() override {
    boardLog.push_back("ClearBoard");
    TGameBoardControlBase::ClearBoard();
  }
  void ClearCounters() override {
    boardLog.push_back("ClearCounters");
    TGameBoardControlBase::ClearCounters();
  }
  void SetSalon(const Ref<ISalonDef>& salon) override {
    // The base may pass a null salon; it is logged as "SetSalon()".
    boardLog.push_back("SetSalon(" + (salon ? salon->GetName() : "") + ")");
    TGameBoardControlBase::SetSalon(salon);
  }
  // Records the bought chairs the salon is built with.
  void BuildSalon() override {
    std::string bought;
    // Chairs are listed by index; with level 1's grant this gives " chair1". No bought items log
    // "no bought items", and bought items without a chair group log only "bought".
    if (Ref<IGroupsStorage> items = GetBoughtItems())
      if (Ref<IStorageGroup> chairs = items->FindGroup("station_types", "chair"))
        for (int i = 0; i < chairs->Count(); ++i)
          bought += " chair" + dynamic_cast<INamedObject*>(chairs->GetItem(Value(i)).get())->GetName();
    boardLog.push_back("BuildSalon(" + (GetBoughtItems() ? "bought" + bought : "no bought items") + ")");
    TGameBoardControlBase::BuildSalon();
  }
  void EffectFinished(const std::string& name) override {
    boardLog.push_back("EffectFinished(" + name + ")");
    TGameBoardControlBase::EffectFinished(name);
  }
  // Answered by GetInteractionMode, 0 until a test sets it.
  int interactionMode = 0;
};

// The information panel: what the board shows on it.
class TTestInfoControl : public TControlWidget, public virtual IKalioInfoControl {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override {
    // Only these two properties are logged, as name=value; every other property goes to the widget
    // as usual.
    if (name == "level" || name == "time") {
      boardLog.push_back(name + "=" + value.AsString());
      return;
    }
    TControlWidget::SetPropertyValue(name, value);
  }
  void SetLevelDef(const Ref<IKalioLevelDef>& level) override {
    boardLog.push_back("SetLevelDef(" + (level ? level->GetName() : "") + ")");
  }
  void ShowMoney(int value, bool animate) override {
    // Money and hearts are logged with the value, and " animated" when the board asks for
    // animation.
    boardLog.push_back("money=" + std::to_string(value) + (animate ? " animated" : ""));
  }
  void ShowHearts(int value, bool animate) override {
    boardLog.push_back("hearts=" + std::to_string(value) + (animate ? " animated" : ""));
  }
  void ShowTimeOver() override { boardLog.push_back("ShowTimeOver"); }
};

// A station with room for clients while its property "free" is "yes".
class TTestStation : public TStation {
 public:
  Ref<IParamsPropertyObject> GetStationType() const override { return type_; }
  void SetStationType(const Ref<IParamsPropertyObject>& type) override { type_ = type; }
  // A missing "free" property counts as free.
  bool HasFreePlace() override { return GetPropertyValueDef("free", Value("yes")).AsBool(true); }
  int GetUpgradeLevel() const override {
    return static_cast<int>(
        const_cast<TTestStation*>(this)->GetPropertyValueDef("upgrade_level", Value(0)).AsInt(0));
  }
  void StartDelayed(int ms) override {
    boardLog.push_back(GetName() + ".StartDelayed(" + std::to_string(ms) + ")");
  }
  // A fixed rate keeps patience out of the tests.
  double GetPatienceRate() override { return 1.0; }
  void ReleaseClient(IClient*) override {}

 private:
  // Set only through SetStationType and answered by GetStationType.
  Ref<IParamsPropertyObject> type_;
};

// A client: its service, phase and station are set by the test; the rest
// of the client does nothing here.
class TTestClient : public TSingleWidget, public virtual IClient {
 public:
  std::string GetCurrentService() const override { return service; }
  int GetState() const override { return state; }
  Ref<IStation> GetStation() const override { return station; }
  // Tests set these fields directly; the client starts in state 1 with no station.
  std::string service;
  int state = 1;
  Ref<IStation> station;

  void SetStation(const Ref<IStation>& s) override { station = s; }
  void LeaveStation() override { station.reset(); }
  void AttachToStation(const Ref<IStation>& s) override { station = s; }
  int RemoveServices(bool) override { return 0; }
  void Init(const Ref<IClientType>&, IStationOwner*) override {}
  TClientPayment Pay() override { return {}; }
  Ref<IClientType> GetClientType() const override { return nullptr; }
  Ref<IParamCollection> GetServices() const override { return nullptr; }
  int GetDeadlockMark() const override { return 0; }
  void SetDeadlockMark(int) override {}
  void RecordServicePrice(int) override {}
  int GetHearts() const override { return 0; }
  void ChangeMood(int) override {}
  double GetMoodLevel() const override { return 0; }
  void SetState(int s) override { state = s; }
  // Always standing.
  int GetSettleState() const override { return kStanding; }
  void SetMotionMode(int) override {}
  void ShowIcon(int, const IParamCollection*) override {}
  bool GetHighlight() const override { return false; }
  void SetHighlight(bool) override {}
  bool HitTestClient(TPoint, bool) override { return false; }
  bool IsVip() const override { return false; }
  void SetVip(bool) override {}
  void SetPatienceFrozen(bool) override {}
  void ClearIndicators() override {}
  int GetBilledSoFar(bool) const override { return 0; }
  using TSingleWidget::PlaySound;
  // The using declaration keeps the base PlaySound overloads visible beside this override.
  void PlaySound(const std::string&) override {}
  bool IsPatiencePaused() const override { return false; }
  void SetPatiencePaused(bool) override {}
};

inline void RegisterBoardTestClasses() {
  // Safe to call from every SetUp: once "TestGameBoard" is registered, nothing is registered
  // again. TTestClient is never registered; tests make it directly.
  if (TClassesRegistry::Instance().Find("TestGameBoard")) return;
  RegisterObjectClass<TTestGameBoard>("TestGameBoard");
  RegisterObjectClass<TTestInfoControl>("TestInfoControl");
  RegisterObjectClass<TTestStation>("TestStation");
}

// A station template of the board: the station remembers which template
// made it.
inline std::string StationTemplate(const std::string& name) {
  // The made station's name, anchor and level come from the factory's parameters, and its
  // "template" property holds the factory's name. For example, station_chair2 gives
  // template=station_chair2.
  return R"(<widgetfactory type="WidgetFactory" name=")" + name + R"("><widgetstring>
      <widget type="TestStation" name="%name%" visible="yes" anchor_left="%anchor_left%"
          extraparams="\template=)" +
         name + R"(\upgrade_level=%upgrade_level%"/></widgetstring></widgetfactory>)";
}

inline std::string SalonXml(const std::string& name, const std::string& resources) {
  // Every salon gets the same locations and scenery and differs only in name and resource list.
  // Sofa 1 has no "upgrade_level", and the scenery factories are rug and lamp, in that order.
  return R"(<salon_def name=")" + name + R"("><properties><param name="resources" value=")" + resources +
         R"("/></properties>
      <locations><group name="station_types">
        <item_type name="chair">
          <item name="1"><param name="upgrade_level" value="2"/><param name="anchor_left" value="40"/></item>
          <item name="2"><param name="upgrade_level" value="1"/><param name="anchor_left" value="90"/></item>
        </item_type>
        <item_type name="sofa"><item name="1"><param name="anchor_left" value="7"/></item></item_type>
        <item_type name="piano"><item name="1"><param name="upgrade_level" value="1"/></item></item_type>
      </group></locations>
      <widgetfactories>
        <widgetfactory type="WidgetFactory" name="rug"><widgetstring><widget type="rect_widget"
            name="rug" visible="yes" width="5" height="5"/></widgetstring></widgetfactory>
        <widgetfactory type="WidgetFactory" name="lamp"><widgetstring><widget type="rect_widget"
            name="lamp" visible="yes" width="5" height="5"/></widgetstring></widgetfactory>
      </widgetfactories></salon_def>)";
}

inline std::string LevelRef(int number, const std::string& display, const std::string& file) {
  // The level is named by its number; its display name is what the panel shows as "level=".
  return R"(<level name=")" + std::to_string(number) +
         R"("><properties><param name="filename" value="data\levels\)" + file +
         R"("/><param name="DisplayName" value=")" + display + R"("/></properties></level>)";
}

// The main screen with the definitions, the level screen with the board.
inline std::string BoardScreens() {
  // Level 4 points at a file SetUp never writes, and spa and spa_annex share one resource list.
  // Boutique's list ends with a name that is no resource file. The one service, manicure, uses
  // chairs. The effect factories sit in the scenario group, not on the board.
  return R"(<gamescreen type="KalioGameScreenMain" name="GS_Main"><window/><levels>)" +
         LevelRef(1, "Morning", "level1.xml") + LevelRef(2, "Noon", "level2.xml") +
         LevelRef(3, "Evening", "level3.xml") + LevelRef(4, "Lost", "missing.xml") +
         LevelRef(5, "Nowhere", "level5.xml") + "</levels><salons>" + SalonXml("spa", "spa_gfx;common") +
         SalonXml("spa_annex", "spa_gfx;common") + SalonXml("boutique", "shop_gfx;common;fonts_not_a_group") +
         R"(</salons><services><service name="manicure"><properties><param name="station_type_name"
         value="chair"/></properties></service></services></gamescreen>
    <gamescreen type="GameScreen" name="GS_Game"><window><widgets>
      <widget type="group_widget" name="scenario_group" visible="yes"><widgetfactories>
        <widgetfactory type="WidgetFactory" name="effect_coin"><widgetstring><widget type="rect_widget"
            name="%name%" visible="yes" timetolive="%ttl%" extraparams="\gameboard_control="/></widgetstring>
        </widgetfactory>
        <widgetfactory type="WidgetFactory" name="effect_booklet_to_client"><widgetstring><widget
            type="rect_widget" name="flight_%name%" extraparams="\from=%x1%,%y1%\to=%x2%,%y2%\middle=%xm1%,%xm2%,%ym%\start_angle=%start_angle%\flight=%timetolive%"/>
        </widgetstring></widgetfactory></widgetfactories></widget>
      <widget type="TestInfoControl" name="info" visible="yes"/>
      <widget type="TestGameBoard" name="gameboard" visible="yes" width="800" height="600"><sounds>
        <sound name="sound_coffee"/><sound name="sound_booklet_active"/><sound name="sound_booklet_fly"/>
      </sounds><widgetfactories>)" +
         StationTemplate("station_chair0") + StationTemplate("station_chair1") +
         StationTemplate("station_chair2") + StationTemplate("station_sofa1") +
         StationTemplate("station_piano1") + "</widgetfactories></widget></widgets></window></gamescreen>";
}

// The game's resource groups (none loaded at start).
inline const char* kResourceFiles = R"(<resourcefiles>
    <resourcefile name="spa_gfx" filename="data\res\spa.xml"/>
    <resourcefile name="common" filename="data\res\common.xml"/>
    <resourcefile name="shop_gfx" filename="data\res\shop.xml"/></resourcefiles>)";

// A level in salon, a day of seconds, granting the new items given.
inline std::string LevelXml(const std::string& name, const std::string& salon, int seconds,
                            const std::string& newItems = "") {
  // The time is in seconds, and the new items go into <new_items> verbatim; level 1 uses this to
  // grant chair 1.
  return R"(<level type="cn_KalioLevelDef" name=")" + name +
         R"("><properties><param name="SalonName" value=")" + salon + R"("/><param name="time" value=")" +
         std::to_string(seconds) + R"("/></properties><new_items>)" + newItems + "</new_items></level>";
}

// The player's bought stations, as the profile keeps them.
struct TBought {
  // The item type, such as "chair".
  std::string group;
  // The item's name within its type, such as "1".
  std::string item;
  // Written as the item's "upgrade_level".
  int level;
};
inline std::string BoughtStations(const std::vector<TBought>& bought) {
  // Each entry gets its own item_type element inside one "station_types" group; {"chair", "1", 3}
  // becomes chair item 1 at upgrade level 3.
  std::string groups;
  for (const TBought& b : bought)
    groups += R"(<item_type name=")" + b.group + R"("><item name=")" + b.item +
              R"("><param name="upgrade_level" value=")" + std::to_string(b.level) +
              R"("/></item></item_type>)";
  return R"(<user_storage><group name="station_types">)" + groups + "</group></user_storage>";
}

class BoardTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The level files are plain XML.
    Environment().gameDataKey.clear();
    // Registered before the game starts, so the level screen's TestGameBoard, TestInfoControl and
    // TestStation widgets can be created.
    RegisterBoardTestClasses();
    // The log is one inline global, shared by every test, so each test starts it empty.
    boardLog.clear();
    const std::filesystem::path levels = root_ / "app" / "data" / "levels";
    std::filesystem::create_directories(levels);
    WriteFile((levels / "level1.xml").string(),
              LevelXml("morning", "spa", 90,
                       R"(<group name="station_types"><item_type name="chair"><item name="1">
                           <param name="upgrade_level" value="1"/></item></item_type></group>)"));
    WriteFile((levels / "level2.xml").string(), LevelXml("noon", "spa_annex", 60));
    WriteFile((levels / "level3.xml").string(), LevelXml("evening", "boutique", 30));
    // Level 5's file names a salon, "nowhere", that BoardScreens does not define.
    WriteFile((levels / "level5.xml").string(), LevelXml("nowhere", "nowhere", 30));
    StartGame(BoardScreens(), "", kResourceFiles);
    // Station types are made and published only after the game has started.
    stationTypes_ = CreateWithParams<TStationTypeCollection>();
    LoadObject(stationTypes_.get(), CreateStorageFromUTF8(R"(<station_types><station_type name="chair"/>
        <station_type name="sofa"/><station_type name="wait"/></station_types>)")
                                        .get());
    // Chair, sofa and wait are the only types; a salon item of any other type has no station type.
    game_->SetParam(kStationTypesParam, Value(Ref<TAbstractObject>(stationTypes_.get())));
    Profiles()->GetOrCreate("Ann");
    // The current profile is the one whose data storage holds the bought items.
    Profiles()->SetCurrent("Ann");
  }
  void TearDown() override {
    // The fixture's board reference is dropped before the screens are torn down.
    board_.reset();
    ScreenTest::TearDown();
  }

  TUserProfileCollection* Profiles() { return game_->GetUserProfiles(); }
  IUserProfile* Profile() { return Profiles()->GetCurrent().get(); }
  // Shows the level screen; its board is attached then.
  TTestGameBoard* ShowBoard() {
    EXPECT_TRUE(Show("GS_Game"));
    // If the widget is not a TTestGameBoard, board_ ends up null and the expectation below fails.
    board_ = Ref<TTestGameBoard>(dynamic_cast<TTestGameBoard*>(Widget("GS_Game", "gameboard").get()));
    EXPECT_TRUE(board_);
    return board_.get();
  }
  IWidget* ScenarioGroup() { return Widget("GS_Game", "scenario_group").get(); }
  // A copy of the engine's record, with lines such as "load common data\res\common.xml" and
  // "unload spa_gfx".
  std::vector<std::string> ResourceCalls() const { return engine_->resourceCalls; }
  // The names of the sounds played, in order.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const auto& played : engine_->played) names.push_back(played.name);
    return names;
  }

  Ref<TStationTypeCollection> stationTypes_;
  Ref<TTestGameBoard> board_;
};

}  // namespace kalio::testing_support
