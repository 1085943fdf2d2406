// The board of a level: one control widget that owns everything living in
// the salon while a level runs (stations, clients, the animation pool, the
// trinkets, the player's bought items), keeps the level's counters, clock,
// money and hearts, and starts short-lived effect widgets in the screen's
// "scenario_group". The concrete boards (a normal level, the shop, the
// bonus games) derive from it; it is never placed on a screen by itself.
//
// The class is split into files by concern, each opening with a line
// naming its share: game_board_base.cpp (attaching, loading, counters,
// displays, effects), game_board_level.cpp (starting and clearing a level,
// the salon) and game_board_items.cpp (bought items and stations).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "game/game_interfaces.h"
#include "shell/user_profile.h"
#include "widgets/control_widget.h"

namespace kalio {

class TGameBoardControlBase : public TControlWidget, public virtual IGameBoardControl {
 public:
  // The game parameters the board reads besides the definitions.
  static constexpr const char* kSalonNameParam = "SalonName";
  // The screen's group for effects, and the property that tells an effect
  // its board.
  static constexpr const char* kScenarioGroup = "scenario_group";
  static constexpr const char* kBoardProperty = "gameboard_control";
  // The trinket manager's type and creation parameters.
  static constexpr const char* kTrinketManager = "KalioTrinketManager{\\name=trinket_manager}";
  // The profile's text of bought items is a storage with this root.
  static constexpr const char* kBoughtItemsRoot = "user_storage";
  static constexpr const char* kStationTemplatePrefix = "station_";
  // The game setting that turns on the boards' testing shortcuts (Ctrl +
  // right click: a day ended with its goal money, money in the shop); off
  // unless set.
  static constexpr const char* kDebugShortcutsSetting = "DebugLevelShortcuts";

  void Create() override;
  ~TGameBoardControlBase() override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;

  // IGameBoardControl
  int GetLevel() const override { return level_; }
  Ref<IKalioLevelDef> GetLevelDef() const override { return levelDef_; }
  void SetLevelDef(const Ref<IKalioLevelDef>& level) override;
  Ref<ISalonDef> GetSalon() const override { return salon_; }
  void SetSalon(const Ref<ISalonDef>& salon) override;
  Ref<ISalonDefCollection> GetSalonDefs() const override { return salonDefs_; }
  int GetGameState() const override { return gameState_; }
  Ref<IWidget> TakeFromPool(const std::string& key) override;
  void ReturnToPool(const Ref<IWidget>& widget, const std::string& key) override;
  Ref<IServiceCollection> GetServices() const override { return services_; }
  Ref<IStationTypeCollection> GetStationTypes() const override { return stationTypes_; }
  Ref<IStationCollection> GetStations() const override { return stations_; }
  int GetCounter(int index) const override;
  void SetCounter(int index, int value) override;
  Ref<IWidget> ShowEffect(const std::string& templateName, const IParamCollection* params,
                          bool tracked) override;
  void StartLevel(int level, bool replay, bool tutorial) override;
  void EndLevel() override;

  // What the concrete boards build on.
  virtual void SetGameState(int state) { gameState_ = static_cast<uint8_t>(state); }
  // Takes the effect off the list of running ones.
  virtual void EffectFinished(const std::string& name);
  virtual void ClearCounters() { counters_.fill(0); }
  // Empties the salon: trinkets, clients, stations, bought items, every
  // child, the effects.
  virtual void ClearBoard();
  // The salon's scenery; the concrete boards add stations, workers, tools.
  virtual void BuildSalon();
  virtual bool CanStationServe(IClient* client, IParamsPropertyObject* stationType);

  void SetLevelNumber(int level, bool notify);
  void SetTimeLeft(int ms);
  void SetMoney(int value, bool animate);
  void SetHearts(int value, bool animate);
  // One bought station or tool of the salon's locations, made from the
  // template "station_" + group + level; the level is the bought one, at
  // most the salon's. Nothing when the player has not bought it (unless
  // force) or the salon does not place it. The widget is not added.
  Ref<IWidget> CreateBoughtItem(const std::string& group, const std::string& item,
                                const std::string& category, bool force);
  // The stations of that type with room for a client: how many, and the
  // one of the highest upgrade level (the first of equals).
  std::pair<int, Ref<IStation>> FindFreeStation(const std::string& typeName) const;
  // The player's bought items from the profile, with newItems the player
  // does not have yet added (and saved).
  void LoadBoughtItems(const Ref<IGroupsStorage>& newItems);
  void SaveBoughtItems();

  int GetTimeLeft() const { return timeLeft_; }
  int GetMoney() const { return money_; }
  int GetHearts() const { return hearts_; }
  bool IsReplay() const { return replay_; }
  const std::string& EffectList() const { return effects_; }
  Ref<IGroupsStorage> GetBoughtItems() const { return boughtItems_; }
  Ref<IUserProfile> GetProfile() const { return profile_; }
  Ref<IClientCollection> GetClients() const { return clients_; }
  Ref<ITrinketManager> GetTrinketManager() const { return trinkets_; }
  Ref<IAnimationPoolCollection> GetAnimationPools() const { return pools_; }
  Ref<IKalioInfoControl> GetInfoControl() const { return infoControl_; }
  Ref<ILevelDefRefCollection> GetLevelDefRefs() const { return levels_; }
  Ref<IClientTypeCollection> GetClientTypes() const { return clientTypes_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The concrete board names its information panel.
  void SetInfoControl(const Ref<IKalioInfoControl>& panel) { infoControl_ = panel; }
  // The game this board's screen belongs to; null off a screen.
  IGameScreenOwner* Game() const;
  IWidget* ScenarioGroup() const;
  // The game setting kDebugShortcutsSetting is on.
  bool DebugShortcutsEnabled() const;
  // The game's cursor set; null off a game.
  TCursorCollection* Cursors() const { return cursors_; }
  void ClearEffectList() { effects_.clear(); }

 private:
  // The definition collections from the game's parameters: all of them, or
  // only those the board does not hold yet.
  void ReadGlobals(bool onlyMissing);
  // Unloads the old salon's resource groups and loads the new one's when
  // the two lists differ.
  void SwapSalonResources(const std::string& oldSalon, const ISalonDef* salon);
  void CheckEffects();

  Ref<IClientTypeCollection> clientTypes_;
  Ref<IStationTypeCollection> stationTypes_;
  Ref<ISalonDefCollection> salonDefs_;
  Ref<ILevelDefRefCollection> levels_;
  Ref<IKalioLevelDef> levelDef_;
  Ref<ISalonDef> salon_;
  Ref<IServiceCollection> services_;
  Ref<IAnimationPoolCollection> pools_;
  Ref<IGroupsStorage> boughtItems_;
  // Names of the tracked effects, each followed by ";".
  std::string effects_;
  std::array<int, kCounterCount> counters_{};
  uint8_t gameState_ = 0;
  int level_ = 0;
  int timeLeft_ = 0;
  int money_ = 0;
  int hearts_ = 0;
  bool replay_ = false;
  Ref<IUserProfile> profile_;
  Ref<IStationCollection> stations_;
  // The game's cursor set: the game outlives its screens' boards.
  TCursorCollection* cursors_ = nullptr;
  Ref<IClientCollection> clients_;
  Ref<ITrinketManager> trinkets_;
  Ref<IKalioInfoControl> infoControl_;
};

}  // namespace kalio
