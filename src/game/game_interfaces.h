// The interfaces the game's families meet through. A family includes this
// header, defs/ and the layers below the game, never another family's
// headers: what one family needs of another is declared here.
#pragma once

#include <string>
#include <vector>

#include "framework/abstract_object.h"
#include "framework/params.h"
#include "widgets/widget_interfaces.h"

namespace kalio {

// ---------------------------------------------------------------------------
// Definitions: levels, salons, services, group storage, path graphs.
// (Implemented in defs/.)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Runtime: the board, the animation pool, trinkets, stations, clients,
// workers and the information panel. (Implemented in board/, stations/,
// clients/ and screens/.)
// ---------------------------------------------------------------------------

class IStation;
class IClient;
class IKalioLevelDef;
class ISalonDef;
class ISalonDefCollection;
class IServiceCollection;
class IStationTypeCollection;

// ---- The animation pool (stations/) ------------------------------------------

// Animations made once and reused, found by a key: a parameter string whose
// "type" names the pool and whose other pairs name the template.
class IAnimationPoolCollection : public virtual TAbstractObject {
 public:
  // A free widget of the template the key leads to, else a new one;
  // nothing without such a pool or template.
  virtual Ref<IWidget> TakeFromPool(const std::string& key) = 0;
  // The widget waits in its pool for the next take (one per name).
  virtual void ReturnToPool(const Ref<IWidget>& widget, const std::string& key) = 0;
};

// ---- Trinkets (stations/) ------------------------------------------------------

// The collectible trinkets of a level ("KalioTrinketManager"), made from
// the scene's templates as its properties "trinket0", "trinket1", ...
// describe them; loaded from a salon's "trinkets" node.
class ITrinketManager : public virtual IParamsPropertyObject, public virtual IStoragePersist {
 public:
  // The scene the trinkets are made in and added to (the board: a group);
  // forgets the old trinkets and enables the manager.
  virtual void SetScene(IWidgetOwner* scene) = 0;
  virtual void ClearTrinkets() = 0;
  // Makes every trinket (hidden), then shows count of them at random.
  // Answers the number of trinket properties read.
  virtual int CreateTrinkets(int count) = 0;
  // A hidden trinket picked at random, shown; nothing when none is hidden.
  virtual Ref<IWidget> ShowRandomTrinket() = 0;
  virtual int VisibleCount() const = 0;
  // The visible trinket at the point (scene coordinates), the last first.
  virtual Ref<IWidget> TrinketAt(TPoint point) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual const std::vector<Ref<IWidget>>& GetTrinkets() const = 0;
  // The trinket leaves the list (the scene keeps it); nothing when the
  // scene does not hold it.
  virtual Ref<IWidget> CollectTrinket(const std::string& name) = 0;
};

// ---- Stations and clients (stations/, clients/) ---------------------------------
// What the board's base needs of them so far; their own behaviour comes
// with the stations and the clients.

// A station's type is a station type definition: a parameter object.
class IStation : public virtual IWidget {
 public:
  virtual Ref<IParamsPropertyObject> GetStationType() const = 0;
  virtual void SetStationType(const Ref<IParamsPropertyObject>& type) = 0;
  // Room for one more client (queue and reserved places below capacity).
  virtual bool HasFreePlace() = 0;
  virtual int GetUpgradeLevel() const = 0;
  // The waiting service starts after ms.
  virtual void StartDelayed(int ms) = 0;
};

// Stations in the order they were added.
class IStationCollection : public virtual TAbstractObject {
 public:
  virtual int Count() const = 0;
  // Nothing out of range.
  virtual Ref<IStation> GetStation(int index) const = 0;
  virtual void AddStation(const Ref<IStation>& station) = 0;
  virtual bool RemoveStation(IStation* station) = 0;
  virtual void Clear() = 0;
};

class IClient : public virtual IWidget {
 public:
  // The service at the client's service index; empty past the list.
  virtual std::string GetCurrentService() const = 0;
  // The client's phase in the salon.
  virtual int GetState() const = 0;
  // The station the client sits at, or nothing.
  virtual Ref<IStation> GetStation() const = 0;
};

// Clients in the order they were added.
class IClientCollection : public virtual TAbstractObject {
 public:
  virtual int Count() const = 0;
  virtual Ref<IClient> GetClient(int index) const = 0;
  virtual void AddClient(const Ref<IClient>& client) = 0;
  virtual bool RemoveClient(IClient* client) = 0;
  virtual void Clear() = 0;
};

// The board's empty collections, made by the families that hold their
// items.
Ref<IAnimationPoolCollection> NewAnimationPoolCollection();
Ref<IStationCollection> NewStationCollection();
Ref<IClientCollection> NewClientCollection();

// ---- The information panel (screens/) -------------------------------------------

// The level's panel: goal, money, hearts and clock. The board also sets its
// properties "level" (the level's display name) and "time" (seconds left).
class IKalioInfoControl : public virtual IWidget {
 public:
  virtual void SetLevelDef(const Ref<IKalioLevelDef>& level) = 0;
  virtual void ShowMoney(int value, bool animate) = 0;
  virtual void ShowHearts(int value, bool animate) = 0;
  virtual void ShowTimeOver() = 0;
};

// ---- The board (board/) -----------------------------------------------------------

// The board of a level as stations, workers, clients and mini-games see it.
class IGameBoardControl : public virtual IWidget {
 public:
  // The level counters: 21 of them, index 0..20.
  static constexpr int kCounterCount = 21;

  virtual int GetLevel() const = 0;
  virtual Ref<IKalioLevelDef> GetLevelDef() const = 0;
  // Also hands the definition to the information panel.
  virtual void SetLevelDef(const Ref<IKalioLevelDef>& level) = 0;
  virtual Ref<ISalonDef> GetSalon() const = 0;
  virtual void SetSalon(const Ref<ISalonDef>& salon) = 0;
  virtual Ref<ISalonDefCollection> GetSalonDefs() const = 0;
  virtual int GetGameState() const = 0;
  virtual Ref<IWidget> TakeFromPool(const std::string& key) = 0;
  virtual void ReturnToPool(const Ref<IWidget>& widget, const std::string& key) = 0;
  virtual Ref<IServiceCollection> GetServices() const = 0;
  virtual Ref<IStationTypeCollection> GetStationTypes() const = 0;
  virtual Ref<IStationCollection> GetStations() const = 0;
  // 0 outside 0..20.
  virtual int GetCounter(int index) const = 0;
  // Ignored outside 0..20.
  virtual void SetCounter(int index, int value) = 0;
  // A widget made from the template and added to the screen's
  // "scenario_group", its "gameboard_control" set to this board; tracked
  // effects report their end through the board. Nothing without the group
  // or the template, or when the group already holds a widget of the new
  // one's name.
  virtual Ref<IWidget> ShowEffect(const std::string& templateName, const IParamCollection* params,
                                  bool tracked) = 0;
  virtual void StartLevel(int level, bool replay, bool tutorial) = 0;
  virtual void EndLevel() = 0;
};

// The board of a normal level; its play operations come with the level
// flow.
class IGameBoardControlGame : public virtual IGameBoardControl {
 public:
  // 0 normal, 1 carrying a client, 2 a full-screen mini-game open.
  virtual int GetInteractionMode() const = 0;
};

}  // namespace kalio
