// A shop on a real game: the main screen publishes a small boutique (one
// salon for level 2: dressers at most at level 3, a bath the player never
// had, hired dressers and a hired chair worker, a coffee machine, the
// player's own figure with the mini-game skills "bigsocks,hats"), and the
// shop screen "GS_Shop" holds the board with its prices, the pool of item
// pictures (rectangles named like their templates), the description
// window, the purchase dialog, the medal board (three speed medals, a
// charity medal and mini-game medals), the arrow and "button_done".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_settings.h"
#include "game/shop/control_upgrade.h"
#include "game/shop/game_board_shop.h"
#include "game/shop/kalio_game_screen_shop.h"
#include "game/shop/shop_item.h"
#include "shell/screen_fixture.h"

namespace kalio::shop_testing {

// A picture template of the pool: a rectangle named like the template.
inline std::string Picture(const std::string& name, int size = 40) {
  // Builds a widget factory whose template holds one visible square rect_widget, with the factory
  // and the rect both called `name`. For example, Picture("tools_coffee_0") gives a 40×40 rect
  // named "tools_coffee_0". The names passed in ShopScreens follow group_type_level, matching the
  // three name parts the "ShopItem" pool is given.
  return R"(<widgetfactory type="WidgetFactory" name=")" + name +
         R"("><widgetstring><widget type="rect_widget" name=")" + name + R"(" visible="yes" width=")" +
         std::to_string(size) + R"(" height=")" + std::to_string(size) +
         R"("/></widgetstring></widgetfactory>)";
}

// Builds one location of the salon definition. maxLevel is written as its upgrade_level and
// left/top as its anchors. For example, Item("1", 3, 100, 100) puts dresser slot "1" at 100,100
// with upgrade_level 3.
inline std::string Item(const std::string& name, int maxLevel, int left, int top) {
  return R"(<item name=")" + name + R"("><param name="upgrade_level" value=")" + std::to_string(maxLevel) +
         R"("/><param name="anchor_left" value=")" + std::to_string(left) +
         R"("/><param name="anchor_top" value=")" + std::to_string(top) + R"("/></item>)";
}

// The price of the step from a level.
inline std::string Price(const std::string& level, int cost, const std::string& extra = "") {
  // The item's name is the level the step starts from. `extra` is placed inside the item after the
  // cost, so further params such as Recommend() travel with that step. For example, Price("2",
  // 3000, Recommend(5)) gives item "2" with cost 3000 and recommend 5.
  return R"(<item name=")" + level + R"("><param name="cost" value=")" + std::to_string(cost) + R"("/>)" +
         extra + "</item>";
}

// Returns only a param fragment, meant to be passed as Price's `extra`.
inline std::string Recommend(int value) {
  return R"(<param name="recommend" value=")" + std::to_string(value) + R"("/>)";
}

// Builds a states_widget with four 20×20 rect children, s0 to s3. The medal's data is packed into
// one backslash-separated extraparams string: skill, upgrade_level (grants), medal_level
// (fromLevel), cost, medal_rad 15, and title, description and hint keys derived from `name`. For
// example, Medal("speed1", "speed", 1, 1, 500, 0) carries hint_text=hint_speed1.
inline std::string Medal(const std::string& name, const std::string& skill, int grants, int fromLevel,
                         int cost, int left) {
  return R"(<widget type="states_widget" name=")" + name + R"(" visible="yes" anchor_left=")" +
         std::to_string(left) + R"(" anchor_top="0" extraparams="\skill=)" + skill + R"(\upgrade_level=)" +
         std::to_string(grants) + R"(\medal_level=)" + std::to_string(fromLevel) + R"(\cost=)" +
         std::to_string(cost) + R"(\medal_rad=15\title_text=%t_)" + name + R"(%\desc_text=%d_)" + name +
         R"(%\hint_text=hint_)" + name +
         R"("><widgets><widget type="rect_widget" name="s0" width="20" height="20"/><widget type="rect_widget" name="s1" width="20" height="20"/><widget type="rect_widget" name="s2" width="20" height="20"/><widget type="rect_widget" name="s3" width="20" height="20"/></widgets></widget>)";
}

// The shop screen, recording the hints its board asks it to show.
class TShopTestScreen : public TKalioGameScreenShop {
 public:
  // The base screen handles every event first, so the shop behaves as usual. Only a hint event
  // that comes with params is recorded. A hint event without a "hint" param is recorded as an
  // empty string.
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override {
    TKalioGameScreenShop::OnEvent(sender, code, params);
    if (code == TGameBoardControlShop::kEventHint && params)
      hints.push_back(params->GetParamValue("hint", Value("")).AsString());
  }
  // Hints are kept in arrival order, and repeats are kept.
  std::vector<std::string> hints;
};

// The shop's hints, defined with the main screen's collections: the
// dresser's next levels on level 2, the coffee machine on level 3.
inline const char* kShopHintsXml = R"(<hints>
  <hint name="hint_shop_dresser"><properties><param name="level" value="2"/><param name="group" value="station_types"/>
    <param name="item_type" value="dresser"/><param name="upgrade_level" value="2"/></properties></hint>
  <hint name="hint_shop_coffee"><properties><param name="level" value="3"/><param name="group" value="tools"/>
    <param name="item_type" value="coffee"/><param name="upgrade_level" value="1"/></properties></hint>
  <hint name="hint_dresser"><properties><param name="level" value="2"/><param name="group" value="station_types"/>
    <param name="item_type" value="dresser"/><param name="upgrade_level" value="9"/></properties></hint>
</hints>)";

// Registration happens at most once per process. This lets each test, or each row of a table that
// restarts the game, call it freely. It must run before StartGame, since GS_Shop is declared with
// type "ShopTestScreen".
inline void RegisterShopTestClasses() {
  if (TClassesRegistry::Instance().Find("ShopTestScreen")) return;
  RegisterObjectClass<TShopTestScreen>("ShopTestScreen");
}

// Returns three screens in one string: GS_Main (levels 2 and 3, the boutique salon, station types
// and the hints), an empty GS_ShoppingTime, and GS_Shop. levelOfSpeedMedal2 goes through
// std::stoi, so it must be numeric text; it becomes speed2's medal_level. openEffect adds an
// "open_shop" factory to the scenario group, whose rect lives for 200 ms. Only dresser stations at
// levels 1 and 2, the worker dresser at level 0 and the coffee machine at level 0 have prices in
// shop_items. The bath, chair and main locations have none.
inline std::string ShopScreens(const std::string& levelOfSpeedMedal2, bool openEffect) {
  // The tail of every ButtonControl tag. Each button's own text stops inside its anchor_top value,
  // and this tail closes that quote and the tag. For example, the buy button becomes
  // anchor_top="500" visible="yes" enabled="yes" mousestop="yes" width="20" height="10"/>.
  const std::string button = R"(" visible="yes" enabled="yes" mousestop="yes" width="20" height="10"/>)";
  // The dialog holds two button groups, buttons1 (buy and cancel) and buttons2 (cancel only), both
  // hidden at first. The medal board holds charity, speed and mini-game medal groups, laid out 50
  // apart vertically. The speed medals are laid out 50 apart horizontally, as are the mini-game
  // medals.
  return R"(<gamescreen type="KalioGameScreenMain" name="GS_Main"><window/><levels>
      <level name="2"><properties><param name="filename" value="data\levels\level2.xml"/></properties></level>
      <level name="3"><properties><param name="filename" value="data\levels\level3.xml"/></properties></level>
    </levels><salons><salon_def name="boutique"><properties><param name="salon_skills" value="bigsocks,hats"/></properties>
      <locations><group name="station_types">
        <item_type name="dresser">)" +
         Item("1", 3, 100, 100) + Item("2", 3, 200, 100) + R"(</item_type>
        <item_type name="bath">)" +
         Item("0", 2, 300, 100) + R"(</item_type></group>
      <group name="workers"><item_type name="dresser">)" +
         Item("1", 1, 100, 200) + R"(</item_type>
        <item_type name="chair">)" +
         Item("1", 1, 150, 200) + R"(</item_type>
        <item_type name="main">)" +
         Item("1", 1, 250, 200) + R"(</item_type></group>
      <group name="tools"><item_type name="coffee">)" +
         Item("1", 1, 720, 300) + R"(</item_type></group></locations></salon_def></salons>
    <station_types><station_type name="dresser"><properties><param name="z" value="5"/></properties></station_type>
      <station_type name="bath"/><station_type name="coffee"/></station_types>)" +
         kShopHintsXml + R"(</gamescreen>
  <gamescreen type="GameScreen" name="GS_ShoppingTime"><window/></gamescreen>
  <gamescreen type="ShopTestScreen" name="GS_Shop"><window><widgets>
    <widget type="group_widget" name="scenario_group" visible="yes"><widgetfactories>)" +
         (openEffect ? R"(<widgetfactory type="WidgetFactory" name="open_shop"><widgetstring>
        <widget type="rect_widget" name="open_shop" visible="yes" width="2" height="2" timetolive="200"/>
        </widgetstring></widgetfactory>)"
                     : "") +
         R"(
      <widgetfactory type="WidgetFactory" name="scenario_shop_buying_complete"><widgetstring>
        <widget type="KalioScenarioShopBuyingComplete" name="buy_%name%" visible="yes" widgetname="%widgetname%">
          <widgets><widget type="rect_widget" name="zoom_effect" visible="no" timetolive="300"><widgets/></widget></widgets>
        </widget></widgetstring></widgetfactory></widgetfactories></widget>
    <widget type="GameBoardControlShop" name="gameboard" visible="yes" enabled="yes" mousestop="yes" width="800" height="600">
      <sounds><sound name="sound_inf_money"/><sound name="sound_buy_item"/></sounds>
      <widgetfactories>
        <widgetfactory type="WidgetFactory" name="shop_item"><widgetstring><widget type="shop_item" name="%name%"
            visible="yes" anchor_left="%anchor_left%" anchor_top="%anchor_top%"/></widgetstring></widgetfactory>
        <widgetfactory type="WidgetFactory" name="cost_text"><widgetstring><widget type="states_widget" name="CostText"
            visible="yes" extraparams="\cost=%cost%"><widgets><widget type="rect_widget" name="ok" width="2" height="2"/><widget type="rect_widget" name="short" width="2" height="2"/></widgets></widget></widgetstring></widgetfactory>
      </widgetfactories>
      <animation_pools>
        <animation_pool name="ShopItem"><properties><param name="groupname" value="yes"/><param name="item_type_name" value="yes"/><param name="upgrade_level" value="yes"/></properties>
          <widgetfactories>)" +
         Picture("station_types_dresser_1") + Picture("station_types_dresser_2") +
         Picture("station_types_dresser_3") + Picture("workers_dresser_0") + Picture("workers_dresser_1") +
         Picture("workers_main_0") + Picture("tools_coffee_0") + Picture("tools_coffee_1") +
         R"(</widgetfactories></animation_pool>
        <animation_pool name="ShopItemContour"><properties><param name="groupname" value="yes"/><param name="item_type_name" value="yes"/></properties>
          <widgetfactories>)" +
         Picture("station_types_dresser", 30) + R"(</widgetfactories></animation_pool>
      </animation_pools>
      <shop_items><group name="station_types"><item_type name="dresser">)" +
         Price("1", 1500, Recommend(1)) + Price("2", 3000, Recommend(5)) + R"(</item_type></group>
        <group name="workers"><item_type name="dresser">)" +
         Price("0", 1000, Recommend(3)) + R"(</item_type></group>
        <group name="tools"><item_type name="coffee">)" +
         Price("0", 700) + R"(</item_type></group></shop_items>
    </widget>
    <widget type="group_widget" name="DescriptionWindow" visible="no"><widgets>
      <widget type="rect_widget" name="bg_window" visible="yes" width="100" height="50"><widgets/></widget>
      <widget type="text_widget" name="TitleText" visible="yes" width="100" height="10"/>
      <widget type="text_widget" name="DescriptionText" visible="yes" width="100" height="10"/>
      <widget type="text_widget" name="CostText" visible="yes" width="100" height="10"/></widgets></widget>
    <widget type="rect_widget" name="text_recommend" visible="no" width="10" height="10"/>
    <widget type="Kalio_control_upgrade" name="Kalio_upgrade_control" visible="no"><widgets>
      <widget type="text_widget" name="TitleText" visible="yes" width="100" height="10"/>
      <widget type="text_widget" name="DescriptionText" visible="yes" width="100" height="10"/>
      <widget type="text_widget" name="CostText" visible="yes" width="100" height="10"/>
      <widget type="rect_widget" name="InsufficientMoney" visible="no" width="10" height="10"/>
      <widget type="group_widget" name="buttons1" visible="no"><widgets>
        <widget type="ButtonControl" name="button_buy" anchor_left="10" anchor_top="500)" +
         button + R"(<widget type="ButtonControl" name="button_cancel" anchor_left="40" anchor_top="500)" +
         button +
         R"(</widgets></widget>
      <widget type="group_widget" name="buttons2" visible="no"><widgets>
        <widget type="ButtonControl" name="button_cancel" anchor_left="40" anchor_top="500)" +
         button +
         R"(</widgets></widget></widgets></widget>
    <widget type="Kalio_control_upgrade_skills" name="Kalio_upgrade_skills_control" visible="no" enabled="yes"
        mousestop="yes" anchor_left="0" anchor_top="0" width="800" height="600">
      <sounds><sound name="sound_new_medal"/></sounds>
      <widgetfactories><widgetfactory type="WidgetFactory" name="cost_text"><widgetstring><widget type="rect_widget"
          name="cost_%name%" visible="yes" anchor_left="%cost_left%" anchor_top="%cost_top%" width="2" height="2"/>
      </widgetstring></widgetfactory></widgetfactories>
      <widgets>
        <widget type="text_widget" name="speedlevel_info" visible="yes" width="100" height="10"/>
        <widget type="text_widget" name="charitylevel_info" visible="yes" width="100" height="10"/>
        <widget type="group_widget" name="costs" visible="yes"/>
        <widget type="ButtonControl" name="button_buy" anchor_left="10" anchor_top="550)" +
         button + R"(<widget type="ButtonControl" name="button_close" anchor_left="60" anchor_top="550)" +
         button +
         R"(<widget type="group_widget" name="medal_group" visible="yes" anchor_left="100" anchor_top="400"><widgets>
          <widget type="group_widget" name="charitymedals" visible="yes"><widgets>)" +
         Medal("charity1", "charity", 1, 1, 400, 0) + R"(</widgets></widget>
          <widget type="group_widget" name="speedmedals" visible="yes" anchor_top="50"><widgets>)" +
         Medal("speed1", "speed", 1, 1, 500, 0) +
         Medal("speed2", "speed", 2, std::stoi(levelOfSpeedMedal2), 800, 50) +
         Medal("speed3", "speed", 3, 1, 1200, 100) + R"(</widgets></widget>
          <widget type="group_widget" name="minigamesmedals" visible="yes" anchor_top="100"><widgets>)" +
         Medal("socks1", "socks", 1, 1, 300, 0) + Medal("hats1", "hats", 1, 1, 350, 50) +
         Medal("bigsocks1", "bigsocks", 1, 1, 250, 100) + R"(</widgets></widget>
        </widgets></widget></widgets></widget>
    <widget type="ButtonControl" name="button_done" anchor_left="700" anchor_top="700)" +
         button + R"(</widgets></window></gamescreen>)";
}

// Both level files get the same definition: salon "boutique" and a time of 60. Only the level name
// differs.
inline std::string LevelXml(const std::string& name) {
  return R"(<level type="cn_KalioLevelDef" name=")" + name +
         R"("><properties><param name="SalonName" value="boutique"/><param name="time" value="60"/></properties></level>)";
}

// The player's bought items as the profile keeps them: entries of
// group/type/name=level.
struct TOwned {
  // The group the item sits in, such as "station_types", "workers" or "tools".
  std::string group;
  std::string type;
  // The location name as given in the salon definition, such as "1".
  std::string name;
  // Written to the profile as the item's upgrade_level.
  int level;
};
// Each entry gets its own group and item_type wrapper, even when two entries share a group, and
// entries keep their order. An empty list gives "<user_storage></user_storage>".
inline std::string UserStorage(const std::vector<TOwned>& owned) {
  std::string text = "<user_storage>";
  for (const TOwned& o : owned)
    text += R"(<group name=")" + o.group + R"("><item_type name=")" + o.type + R"("><item name=")" + o.name +
            R"("><param name="upgrade_level" value=")" + std::to_string(o.level) +
            R"("/></item></item_type></group>)";
  return text + "</user_storage>";
}

// SetUp writes the level files. StartShopGame then builds the game and player, OpenShop shows the
// shop and keeps its board in board_, and the remaining helpers read or poke that board and the
// saved profile.
class ShopTest : public testing_support::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Environment().gameDataKey.clear();
    // Both level files that GS_Main lists are written under root_/app/data/levels before any game
    // starts, so they exist whenever a test loads a level.
    const std::filesystem::path levels = root_ / "app" / "data" / "levels";
    std::filesystem::create_directories(levels);
    WriteFile((levels / "level2.xml").string(), LevelXml("second"));
    WriteFile((levels / "level3.xml").string(), LevelXml("third"));
  }
  void TearDown() override {
    // The fixture's reference to the board is released before the base teardown ends the game.
    board_.reset();
    ScreenTest::TearDown();
  }

  // The game with the player's bought items and money; the shop is not
  // open yet.
  void StartShopGame(const std::vector<TOwned>& owned, int money, const std::string& params = "",
                     const std::string& speedMedal2Level = "1", bool openEffect = false) {
    // The test screen class must be known before the screens are parsed.
    RegisterShopTestClasses();
    StartGame(ShopScreens(speedMedal2Level, openEffect), params);
    // "Ann" is created if missing and made current before her data is set, because Profile()
    // always returns the current profile.
    Profiles()->GetOrCreate("Ann");
    Profiles()->SetCurrent("Ann");
    // Replaces the profile's whole bought-items storage with the given entries.
    Profile()->SetDataStorage(UserStorage(owned));
    Profile()->GetParams()->SetParam("money", Value(money));
    Profile()->GetParams()->SetParam("showing_shoping_time", Value("yes"));
    // The game's first update loads every window and shows the main screen.
    game_->Update(0);
  }
  // One frame as the engine runs it.
  void Frame(int ms = 10) {
    // Update comes before PostUpdate within one frame, in that order.
    game_->Update(ms);
    game_->PostUpdate();
  }
  // Ends the game (between the rows of a table).
  void EndGame() {
    // The board reference is dropped first, then the game is finished and freed. After this, a
    // table row can call StartShopGame again on a fresh game.
    board_.reset();
    game_->Done();
    game_.reset();
  }
  // Opens "GS_Shop" on level 2.
  TGameBoardControlShop* OpenShop(const std::string& params = "Level=2") {
    // EXPECT rather than ASSERT lets the test go on. If the screen fails to show or the board is
    // missing, nullptr is returned.
    EXPECT_TRUE(Show("GS_Shop", params));
    // dynamic_cast yields null if "gameboard" is not a TGameBoardControlShop.
    board_ = Ref<TGameBoardControlShop>(
        dynamic_cast<TGameBoardControlShop*>(Widget("GS_Shop", "gameboard").get()));
    EXPECT_TRUE(board_);
    return board_.get();
  }

  TUserProfileCollection* Profiles() { return game_->GetUserProfiles(); }
  IUserProfile* Profile() { return Profiles()->GetCurrent().get(); }
  // Looks up a direct child of the board by name, so OpenShop must have run. The result is null if
  // no such child exists or it is not a TShopItemWidget.
  TShopItemWidget* ShopItem(const std::string& name) {
    return dynamic_cast<TShopItemWidget*>(board_->GetChild(name).get());
  }
  // The medal board, or null if that widget has another type.
  TKalioControlUpgradeSkills* Medals() {
    return dynamic_cast<TKalioControlUpgradeSkills*>(Widget("GS_Shop", "Kalio_upgrade_skills_control").get());
  }
  IWidget* Dialog() { return Widget("GS_Shop", "Kalio_upgrade_control").get(); }
  // The item's middle in the board's coordinates (the board sits at 0, 0).
  static TPoint Middle(IWidget* widget) {
    const TRect r = widget->GetRect();
    // Integer division truncates. For example, left 100 and right 141 give x 120.
    return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A press on the item, as the screen hands it to the board.
  void Press(IWidget* item, int button = 0, uint64_t keys = 0) {
    // The press goes straight to the board and skips the screen's own mouse handling. By default
    // it is button 0 with no modifier keys.
    board_->OnMouseDown(Middle(item), keys, button);
  }
  // The bought level of an item as the saved players' file holds it.
  static int SavedLevel(IUserProfile* profile, const std::string& group, const std::string& type,
                        const std::string& name) {
    // Reads the profile's current storage text afresh, so the result reflects what was last stored
    // rather than the board's state.
    Ref<TGroupsStorage> bought = CreateWithParams<TGroupsStorage>();
    // If the text does not parse, nothing is loaded and every lookup below finds nothing.
    if (Ref<IHierStorage> node = CreateStorageFromUTF8(profile->GetDataStorage()))
      LoadObject(bought.get(), node.get());
    Ref<IParamCollection> item = bought->FindItem(group, type, name);
    // Returns -1 when the item is absent, and the item's upgrade_level otherwise (0 if it has
    // none). For example, with UserStorage({{"tools", "coffee", "1", 1}}), looking up "1" gives 1
    // and looking up "2" gives -1.
    return item ? static_cast<int>(item->GetParamValue("upgrade_level", Value(0)).AsInt(0)) : -1;
  }
  // The players as the file on disk holds them now.
  Ref<TUserProfileCollection> Reloaded() {
    // A separate collection, loaded anew through the engine, so it shows only what was saved and
    // not the game's in-memory players.
    Ref<TUserProfileCollection> players = MakeRef<TUserProfileCollection>();
    players->LoadUserProfiles(engine_.get());
    return players;
  }
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    // Names are listed in the order the engine recorded them, with repeats kept.
    for (const auto& played : engine_->played) names.push_back(played.name);
    return names;
  }

  // Set by OpenShop, and cleared by TearDown and EndGame before the game goes away.
  Ref<TGameBoardControlShop> board_;
};

}  // namespace kalio::shop_testing
