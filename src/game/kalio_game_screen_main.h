// "KalioGameScreenMain": the main menu. It greets the current player by name
// (a player made during this run as a newcomer, one from an earlier run as a
// returning player) and makes sure there is one: without a current profile
// the new-player dialog opens at once and cannot be cancelled. It also sends
// the player to the high-score table after a round on the map, and Escape
// asks whether to quit.
//
// It holds the game's definition collections, loaded and saved with its own
// node ("levels", "salons", "services", "client_types", "station_types",
// "hints"), and publishes them in the game's parameters ("LevelDefRefs",
// "SalonsDef", "Services", "ClientTypes", "StationTypes", "Hints") from the
// moment it has the game, which is before any screen's widgets load, until
// it closes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/defs/client_types.h"
#include "game/defs/hints.h"
#include "game/defs/level_defs.h"
#include "game/defs/salon_defs.h"
#include "game/defs/services.h"
#include "game/defs/station_types.h"
#include "game/game_interfaces.h"
#include "shell/game_screen.h"

namespace kalio {

class TKalioGameScreenMain : public TGameScreen {
 public:
  static constexpr const char* kNewUserScreen = "GS_NewUser";
  static constexpr const char* kMapScreen = "GS_Map";
  static constexpr const char* kHighScoresScreen = "GS_HighScores";
  static constexpr const char* kQuitScreen = "GS_Quit";
  // The greetings in the language table.
  static constexpr const char* kWelcomeNew = "%welcome_new%";
  static constexpr const char* kWelcomeBack = "%welcome%";

  void Create() override;
  void SetOwner(IGameScreenOwner* owner) override;
  void ReleaseWidgets() override;
  void Hide() override;
  void OnShow(const IParamCollection* params) override;
  void OnShown(const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;

  // With a current profile: the "username" macro, the welcome text and the
  // player's hint setting; true. Without one the new-player dialog opens as
  // necessary (unless greetOnly); false.
  bool CheckProfile(bool greetOnly = false);

  Ref<ILevelDefRefCollection> GetLevels() const;
  Ref<ISalonDefCollection> GetSalons() const;
  Ref<IServiceCollection> GetServices() const;
  Ref<IClientTypeCollection> GetClientTypes() const;
  Ref<IStationTypeCollection> GetStationTypes() const;
  Ref<THintCollection> GetHints() const { return hints_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  // The collections under their parameter names; a slot still empty is not
  // published.
  std::vector<std::pair<const char*, Ref<TAbstractObject>>> Published() const;
  void Publish();
  // Takes back only what still holds this screen's collections.
  void Withdraw();

  Ref<TLevelDefRefCollection> levels_;
  Ref<TSalonDefCollection> salons_;
  Ref<TServiceCollection> services_;
  Ref<TClientTypeCollection> clientTypes_;
  Ref<TStationTypeCollection> stationTypes_;
  Ref<THintCollection> hints_;
};

}  // namespace kalio
