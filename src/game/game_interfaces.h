// The interfaces the game's families meet through. A family includes this
// header, defs/ and the layers below the game, never another family's
// headers: what one family needs of another is declared here.
#pragma once

#include <string>
#include <vector>

#include "framework/abstract_object.h"
#include "framework/params.h"
#include "shell/kalio_game_screen_high_scores.h"
#include "widgets/widget_factories.h"
#include "widgets/widget_interfaces.h"

namespace kalio {

// ---------------------------------------------------------------------------
// Definitions: levels, salons, services, group storage, path graphs.
// (Implemented in defs/.)
// ---------------------------------------------------------------------------

// The game parameters the main screen publishes the definition collections
// under, as interface values.
inline constexpr const char* kClientTypesParam = "ClientTypes";
inline constexpr const char* kStationTypesParam = "StationTypes";
inline constexpr const char* kSalonsDefParam = "SalonsDef";
inline constexpr const char* kLevelDefRefsParam = "LevelDefRefs";
inline constexpr const char* kServicesParam = "Services";

// ---- Path graphs: named points joined by straight segments ----------------

// A named point of a salon ("spot": "name", "posx", "posy", "z").
class ISpot : public virtual INamedObject {
 public:
  virtual void SetAll(const std::string& name, int x, int y, int z) = 0;
  virtual int GetX() const = 0;
  virtual void SetX(int x) = 0;
  virtual int GetY() const = 0;
  virtual void SetY(int y) = 0;
  virtual int GetZ() const = 0;
  virtual void SetZ(int z) = 0;
};

// A spot of a path graph: its edges are parameters named by the neighbour,
// each holding the segment's length in whole pixels. Every segment is in the
// edge lists of both of its ends.
class IGraphSpot : public virtual ISpot {
 public:
  virtual Ref<IParamCollection> GetEdges() const = 0;
};

// Spots in insertion order keyed by name ("spots"/"spot"); also the type
// of a route.
class ISpotCollection : public virtual ICollection {
 public:
  // By index or name; nothing when absent.
  virtual Ref<ISpot> GetSpot(const Value& key) const = 0;
  // Inserts before position (-1 appends); false when the name is taken.
  virtual bool AddSpot(const Ref<ISpot>& spot, int position = -1) = 0;
};

// An undirected graph of spots ("spots" and "segments"/"segment from= to=").
// Deleting a spot removes it from its neighbours' edge lists.
class IPathGraph : public virtual ICollection, public virtual IStoragePersist {
 public:
  virtual Ref<IGraphSpot> FindSpot(const std::string& name) const = 0;
  virtual Ref<IGraphSpot> GetSpot(int index) const = 0;
  // False when the name is taken.
  virtual bool AddSpot(const Ref<IGraphSpot>& spot) = 0;
  // The way from (x1, y1) to (x2, y2) through the graph: the spot nearest to
  // each end, the shortest chain of segments between them, with a point
  // "first" before and "end" after when the ends are not on spots. Nothing
  // when the ends are closer than a pixel, the graph has no spots, or the
  // two spots are not connected.
  virtual Ref<ISpotCollection> FindRoute(int x1, int y1, int x2, int y2) = 0;
  // Segment lengths from the spots' current positions.
  virtual void RecomputeLengths() = 0;
  // The loaded segments that named a spot the graph does not have, each as
  // "from-to" (a salon with such a graph is not played).
  virtual std::vector<std::string> GetUnknownSegments() const = 0;
};

// ---- Group storage: category -> group -> item -> parameters ----------------

// A group of items ("item_type" with "name"); each item ("item" with "name")
// is a parameter collection.
class IStorageGroup : public virtual INamedObject, public virtual ICollection {
 public:
  // By index or name; nothing when absent.
  virtual Ref<IParamCollection> GetItem(const Value& key) const = 0;
  // The item of that name, made empty when absent.
  virtual Ref<IParamCollection> AddItem(const std::string& name) = 0;
};

// A category of groups ("group" with "name").
class IStorageCategory : public virtual INamedObject, public virtual ICollection {
 public:
  virtual Ref<IStorageGroup> GetGroup(const Value& key) const = 0;
  // The group of that name, made empty when absent.
  virtual Ref<IStorageGroup> AddGroup(const std::string& name) = 0;
};

// The player's bought items, a salon's locations, a level's places and new
// items. Reads and writes the node it is given (no element of its own).
class IGroupsStorage : public virtual ICollection, public virtual IStoragePersist {
 public:
  virtual Ref<IStorageCategory> GetCategory(const Value& key) const = 0;
  // The category of that name, made empty when absent.
  virtual Ref<IStorageCategory> AddCategory(const std::string& name) = 0;
  virtual Ref<IParamCollection> FindItem(const std::string& category, const std::string& group,
                                         const std::string& item) const = 0;
  virtual Ref<IStorageGroup> FindGroup(const std::string& category, const std::string& group) const = 0;
  // Creates the category, group and item as needed (the item is named by the
  // collection's name, else by its parameter "name") and sets every given
  // parameter into it. True.
  virtual bool AddItem(const std::string& category, const std::string& group,
                       const IParamCollection* item) = 0;
};

// ---- Levels -------------------------------------------------------------------

// A level definition: a parameter object read from the level's own file.
class ILevelDef : public virtual IParamsPropertyObject {
 public:
  // Sets each parameter of params into the definition's parameters.
  virtual void MergeParams(const IParamCollection* params) = 0;
};

// The day variants a level offers ("user_customs"/"user_custom"), each a
// parameter object.
class IUserCustomCollection : public virtual ICollection {
 public:
  virtual Ref<IParamsPropertyObject> GetUserCustom(const Value& key) const = 0;
};

// "cn_KalioLevelDef": a level of the boutique.
class IKalioLevelDef : public virtual ILevelDef {
 public:
  // What the player receives when first playing the level ("new_items").
  virtual Ref<IGroupsStorage> GetNewItems() const = 0;
  virtual Ref<IGroupsStorage> GetPlaces() const = 0;
  // The "client_appearance" node as written; nothing when absent.
  virtual Ref<IHierStorage> GetClientAppearance() const = 0;
  virtual bool HasUserCustoms() const = 0;
  virtual Ref<IUserCustomCollection> GetUserCustoms() const = 0;
};

// One level of the list ("level", named by its number).
class ILevelDefRef : public virtual IParamsPropertyObject {
 public:
  virtual int GetLevelNumber() const = 0;
  // "filename".
  virtual std::string GetFileName() const = 0;
  // "DisplayName".
  virtual std::string GetDisplayName() const = 0;
  // "GS_Name": the screen the level is played on (default "GS_Game").
  virtual std::string GetScreenName() const = 0;
  // "level_type": "bonus" for a bonus level.
  virtual std::string GetLevelType() const = 0;
  // "history_event" (default -1).
  virtual int GetHistoryEvent() const = 0;
  // "show_map" (default no).
  virtual bool GetShowMap() const = 0;
  // "expert_money" (default 0).
  virtual int GetExpertMoney() const = 0;
  // Reads the level's file afresh (at every start): the object its root's
  // "type" names (default "cn_KalioLevelDef") with this reference's
  // parameters merged in over the file's. Nothing, with a log line, when the
  // file is missing or does not hold a level definition.
  virtual Ref<ILevelDef> LoadLevelDef() = 0;
};

// The game's levels by number ("levels"); published as "LevelDefRefs". It
// also gives the shell the levels' display names.
class ILevelDefRefCollection : public virtual ICollection, public virtual ILevelDisplayNames {
 public:
  // By index or name (the number in decimal); nothing when absent.
  virtual Ref<ILevelDefRef> Get(const Value& key) const = 0;
  // False when the number is taken.
  virtual bool Add(const Ref<ILevelDefRef>& ref) = 0;
  virtual Ref<ILevelDefRef> GetRef(int level) const = 0;
  // Nothing, with a log line, for a number without a reference.
  virtual Ref<ILevelDef> LoadLevelDef(int level) = 0;
  // Empty for a number without a reference.
  virtual std::string GetDisplayName(int level) const = 0;
};

// ---- Salons -------------------------------------------------------------------

// The hidden-object level manager a salon holds ("hidden_objects"); its
// operations come with the hidden-object levels.
class IHOLevelManager : public virtual IStoragePersist {};

// A salon ("salon_def"): its parameters, scenery templates, locations of
// stations, workers and tools, its two path graphs and its trinkets.
class ISalonDef : public virtual IParamsPropertyObject {
 public:
  virtual TWidgetFactoryCollection* GetTemplates() const = 0;
  virtual Ref<IGroupsStorage> GetLocations() const = 0;
  // Nothing without client paths.
  virtual Ref<ISpotCollection> FindClientRoute(int x1, int y1, int x2, int y2) = 0;
  virtual Ref<IPathGraph> GetClientPaths() const = 0;
  // Nothing without worker paths.
  virtual Ref<ISpotCollection> FindWorkerRoute(int x1, int y1, int x2, int y2) = 0;
  virtual Ref<IPathGraph> GetWorkerPaths() const = 0;
  // The "trinkets" node as written, for the trinket manager.
  virtual Ref<IHierStorage> GetTrinketsNode() const = 0;
  virtual void SetTrinketsNode(const Ref<IHierStorage>& node) = 0;
  // Nothing unless the salon has "hidden_objects".
  virtual Ref<IHOLevelManager> GetHOLevelManager() const = 0;
};

// All salons by name ("salons"); published as "SalonsDef".
class ISalonDefCollection : public virtual ICollection {
 public:
  virtual Ref<ISalonDef> Get(const Value& key) const = 0;
  virtual bool Add(const Ref<ISalonDef>& salon) = 0;
};

// ---- Services -----------------------------------------------------------------

// A service a client may ask for ("service"): "cost", "cost_def",
// "station_type_name", "mini_game" ... as parameters.
class IService : public virtual IParamsPropertyObject {};

// All services by name ("services"); published as "Services".
class IServiceCollection : public virtual ICollection {
 public:
  // Every "cost" := its "cost_def".
  virtual void ResetCosts() = 0;
  virtual Ref<IService> GetService(const Value& key) const = 0;
  virtual bool AddService(const Ref<IService>& service) = 0;
  // Every "cost" := value.
  virtual void SetAllCosts(int value) = 0;
};

// ---- Client and station types ----------------------------------------------

// The client types ("client_types", published as "ClientTypes") and the
// station types ("station_types", published as "StationTypes"). Their
// operations come with the clients and the stations (declared with them,
// below).
class IClientTypeCollection;
class IStationTypeCollection;

// ---------------------------------------------------------------------------
// Runtime: the board, the animation pool, trinkets, stations, clients,
// workers and the information panel. (Implemented in board/, stations/,
// clients/ and screens/.)
// ---------------------------------------------------------------------------

class IStation;
class IClient;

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

// ---- Station and client collections (stations/, clients/) ----------------------
// IStation: see "Stations and workers" below; IClient: see "Clients".

// Stations in the order they were added.
class IStationCollection : public virtual TAbstractObject {
 public:
  virtual int Count() const = 0;
  // Nothing out of range.
  virtual Ref<IStation> GetStation(int index) const = 0;
  virtual void AddStation(const Ref<IStation>& station) = 0;
  // After the last station whose depth is not greater than the new one's
  // (at the front when there is none): drawn and hit in depth order.
  virtual void AddStationByDepth(const Ref<IStation>& station) = 0;
  virtual bool RemoveStation(IStation* station) = 0;
  virtual void Clear() = 0;
  // The last station whose HitTestStation (point, contourOnly, false)
  // holds; point in the stations' parent's coordinates.
  virtual Ref<IStation> StationAt(TPoint point, bool contourOnly) = 0;
};

// IClient: see "Clients" below.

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

// ---- Clients (clients/; the client types in defs/client_types) --------------

// A kind of client ("client_type"): its parameters ("init_patience_value",
// "patience_rate", "tip", "speed", "choose_time", "combo_type", "chudik",
// "patience_left", "patience_top", "icon_left", "icon_top", ...) and how
// likely it asks for each service.
class IClientType : public virtual IParamsPropertyObject {
 public:
  // The service's percentage in "service_probabilities", else that
  // element's "default" (0 when absent).
  virtual int GetServiceProbability(const std::string& service) const = 0;
};

// All client types by name ("client_types"); published as "ClientTypes".
class IClientTypeCollection : public virtual ICollection {
 public:
  // By index or name; nothing when absent.
  virtual Ref<IClientType> GetClientType(const Value& key) const = 0;
  // False when the name is taken.
  virtual bool AddClientType(const Ref<IClientType>& type) = 0;
  // A normal level: every type's "init_patience_value" := its
  // "init_patience_value_def" and "patience_rate" := its
  // "patience_rate_def".
  virtual void SetNormalPatience() = 0;
  // A bonus level: every type gets 3 hearts and 60 s a heart.
  virtual void SetBonusPatience() = 0;
};

// The board as its clients see it. (The level flow adds what the stations
// tell it.)
class IStationOwner : public virtual IGameBoardControlGame {
 public:
  // A client's walk or wait has ended; params are the ones it was sent
  // with (nothing for none).
  virtual void ClientArrived(IClient* client, IParamCollection* params) = 0;
  // A walking client starts a segment at the spot of that name.
  virtual void ClientPassedSpot(IClient* client, const std::string& spot) = 0;
};

// What Pay answers: the sum of the recorded service prices, and the tip.
struct TClientPayment {
  int bill = 0;
  int tip = 0;
};

// A customer ("Kalio_client"): walks the salon's client paths, carries the
// services it wants in order ("cash" last, each valued by its price), loses
// patience while it waits at a station, shows its mood with hearts and
// postures from the animation pool, and pays or leaves angry.
//
// The widget already has Show/SetVisible (the client's visibility),
// HitTest (the widget's own test) and IsPaused/SetPaused (the widget's
// clock); the client's own forms are HitTestClient and
// IsPatiencePaused/SetPatiencePaused.
class IClient : public virtual IWidget {
 public:
  // States (compared by number elsewhere).
  static constexpr int kCarried = 0;
  static constexpr int kInSalon = 1;
  static constexpr int kPaid = 2;
  static constexpr int kOutOfPatience = 3;
  static constexpr int kEntering = 4;
  static constexpr int kChoosing = 5;
  static constexpr int kGaveUp = 6;
  static constexpr int kToSeat = 7;
  static constexpr int kToCash = 8;
  // Motion modes (GetSettleState).
  static constexpr int kWalkingRoute = 0;
  static constexpr int kWaiting = 1;
  static constexpr int kStanding = 2;
  static constexpr int kWalkingStraight = 3;
  // Notification codes, each with a parameter collection: walk the client
  // paths ("speed", "endposx", "endposy"), wait ("choose_time"), walk
  // straight ("speed", "endposx", "endposy"), stop.
  static constexpr int kNotifyWalk = 1;
  static constexpr int kNotifyWait = 2;
  static constexpr int kNotifyWalkStraight = 3;
  static constexpr int kNotifyStop = 4;
  // Icon kinds of ShowIcon.
  static constexpr int kIconService = 0;
  static constexpr int kIconUnavailable = 1;
  static constexpr int kIconStation = 2;
  static constexpr int kIconNone = 3;
  static constexpr int kIconHappy = 4;
  static constexpr int kIconAngry = 5;
  static constexpr int kIconHiddenObject = 6;
  static constexpr int kIconSad = 7;

  // Stores the station (or none) and shows the posture the client takes
  // there.
  virtual void SetStation(const Ref<IStation>& station) = 0;
  virtual void LeaveStation() = 0;
  virtual void AttachToStation(const Ref<IStation>& station) = 0;
  // The station the client sits at, or nothing.
  virtual Ref<IStation> GetStation() const = 0;
  // Drops the services between the current one and "cash" (never "cash");
  // without deadlock the client keeps its current service, the one after a
  // waiting seat and its paired additional service; with deadlock the
  // current one goes too. The number removed.
  virtual int RemoveServices(bool deadlock) = 0;
  // In the salon (state 1), with its type's hearts and heart duration.
  virtual void Init(const Ref<IClientType>& type, IStationOwner* owner) = 0;
  // State 2; the bill and the tip (hearts x "tip", doubled for a VIP).
  virtual TClientPayment Pay() = 0;
  virtual Ref<IClientType> GetClientType() const = 0;
  // Service name -> price, in order.
  virtual Ref<IParamCollection> GetServices() const = 0;
  virtual int GetDeadlockMark() const = 0;
  virtual void SetDeadlockMark(int mark) = 0;
  // The service at the client's service index; empty past the list.
  virtual std::string GetCurrentService() const = 0;
  // The current service's value := price; on to the next service.
  virtual void RecordServicePrice(int price) = 0;
  virtual int GetHearts() const = 0;
  virtual void ChangeMood(int delta) = 0;
  // Hearts + the part of the current heart left.
  virtual double GetMoodLevel() const = 0;
  // The client's phase in the salon.
  virtual int GetState() const = 0;
  virtual void SetState(int state) = 0;
  // The motion mode: 0 and 3 walking, 1 waiting, 2 standing.
  virtual int GetSettleState() const = 0;
  virtual void SetMotionMode(int mode) = 0;
  virtual void ShowIcon(int kind, const IParamCollection* params) = 0;
  virtual bool GetHighlight() const = 0;
  virtual void SetHighlight(bool on) = 0;
  // point in the parent's coordinates: on the child "contour", or (unless
  // contourOnly) on the client.
  virtual bool HitTestClient(TPoint point, bool contourOnly) = 0;
  virtual bool IsVip() const = 0;
  virtual void SetVip(bool vip) = 0;
  // Patience does not run down (a full-screen mini-game is open).
  virtual void SetPatienceFrozen(bool frozen) = 0;
  // No icon, no hearts, the client shown.
  virtual void ClearIndicators() = 0;
  // The values of the services up to the current one (all: of every one).
  virtual int GetBilledSoFar(bool all) const = 0;
  // name + "_woman" for a client whose type's "combo_type" is 1, else
  // name + "_man".
  using IWidget::PlaySound;
  virtual void PlaySound(const std::string& name) = 0;
  // Patience does not run down (set by stations).
  virtual bool IsPatiencePaused() const = 0;
  virtual void SetPatiencePaused(bool paused) = 0;
};

// When clients come, of which type, whether VIP, and which services they
// want; made anew at every level start from the level's
// "client_appearance".
class IClientManager : public virtual IParamsPropertyObject {
 public:
  // The board, the "client_appearance" node, the free waiting seats.
  virtual void Init(IGameBoardControl* board, IHierStorage* node, int freeSeats) = 0;
  // Drops the board and the client types. (Not named Release: that name
  // is the reference count's, and hiding it would make every reference to
  // a manager leak it.)
  virtual void ReleaseBoard() = 0;
  virtual void Advance(int ms) = 0;
  // available: free waiting seats minus clients walking in.
  virtual bool IsClientDue(int available) = 0;
  // A new client made on the board (not added to it); nothing without a
  // type to make.
  virtual Ref<IClient> NextClient(bool forceVip) = 0;
  // The client's services, "cash" last.
  virtual void FillServices(IClient* client) = 0;
  // The day variant's parameters over the manager's.
  virtual void ApplyUserCustom(IParamsPropertyObject* custom) = 0;
  // Service name -> times given to a client.
  virtual Ref<IParamCollection> GetServiceCounts() const = 0;
};

Ref<IClientManager> NewClientManager();

// ---- Stations and workers (stations/; the station types in defs/station_types) ----

class IWorker;

// The station types the game names: the cash desk and the waiting seats.
inline constexpr const char* kCashStationType = "cash";
inline constexpr const char* kWaitStationType = "wait";

// All station types by name ("station_types"/"station_type"); published as
// "StationTypes". A type is a parameter object: "z", "layer",
// "client_animation_name", "salon_station",
// "BaseClientPatienceRateMultiplier" + upgrade level, ...
class IStationTypeCollection : public virtual ICollection {
 public:
  // By index or name; nothing when absent.
  virtual Ref<IParamsPropertyObject> GetStationType(const Value& key) const = 0;
  // False when the name is taken.
  virtual bool AddStationType(const Ref<IParamsPropertyObject>& type) = 0;
};

// A place in the salon where clients are served ("Kalio_station" and its
// kinds): a queue of clients on the seat spots "client0", "client1", ...,
// the service in progress with its timers, the worker doing it. The first
// client is the one at queue position 0.
class IStation : public virtual IWidget {
 public:
  // States (compared by number elsewhere).
  static constexpr int kIdle = 0;
  static constexpr int kServing = 1;
  static constexpr int kAwaitingMiniGame = 2;
  static constexpr int kClientWaiting = 3;
  static constexpr int kClientTaken = 4;
  static constexpr int kClientDone = 5;
  static constexpr int kFinishing = 6;
  static constexpr int kServiceUnavailable = 7;
  static constexpr int kClientToCash = 8;
  static constexpr int kAwaitingClient = 9;
  static constexpr int kDelayedStart = 10;

  virtual Ref<IParamsPropertyObject> GetStationType() const = 0;
  // Also the depth (the type's "z" + the rounded top) and the base patience
  // multiplier ("BaseClientPatienceRateMultiplier" + upgrade level, in
  // percent, default 100).
  virtual void SetStationType(const Ref<IParamsPropertyObject>& type) = 0;
  // One place promised to a client walking here; false when full.
  virtual bool ReservePlace() = 0;
  virtual bool CancelReservation() = 0;
  // Queues the client; in transit it is still walking here (and must be one
  // the station can serve), otherwise it has arrived.
  virtual bool AddClient(const Ref<IClient>& client, bool inTransit) = 0;
  virtual Ref<IClient> GetFirstClient() = 0;
  // The player lifts the finished client off the station (state 5 -> 4).
  virtual Ref<IClient> TakeClient() = 0;
  // The lifted client is put back (state 4 -> 5).
  virtual void ReturnClient(const Ref<IClient>& client) = 0;
  // The client in transit (inTransit), else the last queued one, taken off
  // the queue.
  virtual Ref<IClient> PopClient(bool inTransit) = 0;
  // Room for one more client (queue and reserved places below capacity),
  // never while a finished client is lifted off.
  virtual bool HasFreePlace() = 0;
  virtual int GetState() const = 0;
  virtual bool CanServe(IClient* client) = 0;
  virtual bool HasClientInTransit() const = 0;
  // The client leaves without paying.
  virtual void ReleaseClient(IClient* client) = 0;
  // What a seated client multiplies its patience loss by: 0 while the
  // station serves (or opens a mini-game), else the patience multiplier.
  virtual double GetPatienceRate() = 0;
  // The base multiplier times every factor applied to the station.
  virtual double GetPatienceMultiplier() const = 0;
  // Sets the base multiplier.
  virtual void SetPatienceMultiplier(double value) = 0;
  // A factor on the patience multiplier from the named source (a music
  // box); 1 or less than or equal to 0 takes it off. The multiplier is
  // recomputed from the base each time, so it never drifts.
  virtual void SetPatienceFactor(const std::string& source, double factor) = 0;
  // The mouse is over the station (set by the board).
  virtual void SetHighlight(bool on) = 0;
  virtual bool GetHighlight() const = 0;
  // The worker doing the work here; setting one starts the service.
  virtual Ref<IWorker> GetWorker() const = 0;
  virtual void SetWorker(const Ref<IWorker>& worker) = 0;
  // The hired worker summoned whenever a client is ready here.
  virtual Ref<IWorker> GetBoundWorker() const = 0;
  virtual void SetBoundWorker(const Ref<IWorker>& worker) = 0;
  // The board reports the mini-game of the service (-1, 0 or 1; a skipped
  // one reports 1); only in state 2, the service starts.
  virtual void MiniGameFinished(int result, const IParamCollection* params) = 0;
  // The waiting service starts after ms.
  virtual void StartDelayed(int ms) = 0;
  // The player hurries the service (state 1 only): 2000 ms more of double
  // pace for the station, its worker and its first client.
  virtual bool SpeedUp() = 0;
  // The first queued client whose HitTestClient accepts the point (the
  // station's parent's coordinates).
  virtual Ref<IClient> ClientAt(TPoint point) = 0;
  // A queued client at the point, else the "contour" child (contourOnly:
  // only that), else the widget's own test unless contourWins and the
  // contour held.
  virtual bool HitTestStation(TPoint point, bool contourOnly, bool contourWins) = 0;
  // Where the next client will sit, where the worker stands (the station's
  // position when the spot is missing).
  virtual TPoint GetNextClientSpot() = 0;
  virtual TPoint GetWorkerSpot() = 0;
  virtual int GetUpgradeLevel() const = 0;
  // The number of the station in the main worker's task list, as a board
  // widget named station name + "queue".
  virtual void ShowQueueMarker(int number, bool animated) = 0;
  virtual void HideQueueMarker() = 0;
  virtual bool CanMainWorkerQueue() const = 0;
  virtual void SetMainWorkerCanQueue(bool can) = 0;
  // The queue itself.
  virtual Ref<IClientCollection> GetClients() const = 0;
  virtual void RemoveAllClients() = 0;
};

// A member of staff ("Kalio_worker"): the player's own figure ("show_queue")
// or a hired one. It walks the salon's worker paths to the worker spot of
// each station of its task list in order, hands itself to the station and
// plays the work animation the station asks for.
class IWorker : public virtual IWidget {
 public:
  // States.
  static constexpr int kIdle = 0;
  static constexpr int kWalking = 1;
  static constexpr int kAtStation = 2;
  static constexpr int kWorking = 3;

  // Queues the station as a task: only a station in state 0 or 3 not queued
  // yet. playSound: "sound_add_station".
  virtual bool AddTask(const Ref<IStation>& station, bool playSound) = 0;
  // The station lets the worker go: the first task is dropped, state 0.
  virtual void TaskDone() = 0;
  // Drops every task but the one being worked at.
  virtual void ClearTasks() = 0;
  // The station type the worker is hired for ("station_type").
  virtual std::string GetServedStationType() const = 0;
  virtual Ref<IStationCollection> GetTasks() const = 0;
  virtual int GetWorkerState() const = 0;
  // Plays the work animation of the service (state 3).
  virtual void StartWork(const Ref<IService>& service) = 0;
  virtual void SetIdle() = 0;
};

// The board as its stations see it (the level board implements it beside
// IStationOwner). Every call may come back into the station (a finished
// client leaving, a released worker taking its next task): a station holds
// what it works on by strong references while it calls out.
class IStationBoard : public virtual IStationOwner {
 public:
  // What a skipped mini-game reports (as if played well).
  static constexpr int kMiniGameSkipped = 1;

  // The client's current service is one of this station type's (its
  // service's "station_type_name").
  virtual bool CanStationServe(IClient* client, IParamsPropertyObject* stationType) = 0;
  // paid: the client pays its bill (fallbackMoney when it is 0) and tip and
  // leaves happy; otherwise it leaves angry.
  virtual void ClientLeaves(IClient* client, bool paid, int fallbackMoney) = 0;
  virtual void ServiceUnavailable(IClient* client) = 0;
  virtual void ComboReady(IClient* client, int comboType) = 0;
  // No other station can take the client (the board may cut its services).
  virtual bool IsDeadlock(IClient* client) = 0;
  virtual void ComboFired(IClient* client) = 0;
  virtual void CandyLaunched(const IParamCollection* params) = 0;
  virtual void ServiceStarted(IClient* client, const std::string& service) = 0;
  // Opens the service's mini-game (full-screen or the small one at the
  // station); it reports through the station's MiniGameFinished, at once
  // when it is skipped. False: no mini-game will report (none exists), and
  // the station completes the service with the skip result.
  virtual bool StartMiniGame(IStation* station, IService* service) = 0;
  virtual bool StartSmallMiniGame(IStation* station, IService* service) = 0;
  virtual bool IsTutorialRunning() const = 0;
  virtual void AdvanceTutorial() = 0;
};

// ---- Level flow (board/) ------------------------------------------------------------

// The game parameter the main screen publishes the hint definitions under:
// a collection of named parameter objects ("level_min", "level_max",
// "show_always", "state", ...).
inline constexpr const char* kHintsParam = "Hints";

// A mini-game's panel ("window:/minigames/minigame_control_" + type for a
// full-screen one, "window:/minigame_control_" + type for a small one). It
// reports its result through the board's MiniGameFinished.
class IKalioControlMiniGame : public virtual IWidget {
 public:
  // Phases: opening, accepting input, completing, closed.
  static constexpr int kOpening = 0;
  static constexpr int kPlaying = 1;
  static constexpr int kCompleting = 2;
  static constexpr int kClosed = 3;

  virtual void Start(const Ref<IStation>& station, const Ref<IService>& service) = 0;
  virtual int GetPhase() const = 0;
};

// The board of a normal level ("GameBoardControlGame") as its screen, the
// information panel and the mini-games see it. It tells its screen what
// happens through the screen's event handler, with a parameter collection.
class ILevelBoard : public virtual IStationBoard {
 public:
  // The day is over: the results (the screen shows the statistics).
  static constexpr int kEventLevelFinished = 0x8003;
  // The level starts: "level", "level_info_images", "day_preferences".
  static constexpr int kEventLevelInfo = 0x8007;
  // The level starts with a choice of two days: "level", "icon1", "icon2",
  // "day_costs1", "day_costs2" (the screen answers with ApplyDayCosts).
  static constexpr int kEventDayChoice = 0x8008;
  // A hint: "hint", "hint_top", "hint_left"; the screen sets "show_hint"
  // to true in the same collection when it showed it.
  static constexpr int kEventHint = 0x8009;

  // The game states of a level (GetGameState).
  static constexpr int kStateNone = 0;
  static constexpr int kStateIntro = 1;
  static constexpr int kStatePlaying = 2;
  static constexpr int kStateClosing = 3;
  static constexpr int kStateCompleted = 4;
  static constexpr int kStateFailed = 5;
  static constexpr int kStateTimeBonus = 6;

  // The money display reached the expert money: the clients' remaining
  // services are cut to what they are having now and the payment.
  virtual void TrimRemainingServices() = 0;
  // A mini-game's result for the station's service (-1 .. 2; a skipped one
  // reports 1); the board counts it and tells the station.
  virtual void MiniGameFinished(IStation* station, IService* service, const IParamCollection* params,
                                int result) = 0;
  // The way over the salon's worker paths; nothing without a salon.
  virtual Ref<ISpotCollection> FindRoute(int x1, int y1, int x2, int y2) = 0;
  // The client type names of the VIPs served, each followed by ",".
  virtual std::string GetServedVips() const = 0;
  // The level record's values of the day: "game_state",
  // "level_completed", "level", "level_money", "total_level_money",
  // "skills", "expert_status", "clients", "died_clients", "out_clients".
  virtual void FillResults(IParamCollection* results) = 0;
  // The player chose day variant index ("0", "1", ...).
  virtual void ApplyDayCosts(const std::string& index) = 0;
  virtual void SetTutorialRunning(bool on) = 0;
  virtual void TutorialStepBack() = 0;
};

// ---- The shop (shop/) ----------------------------------------------------------------

class IGameBoardControlShop;

// The medal board ("Kalio_control_upgrade_skills"): the skills the player's
// own figure is sold as medals. It buys nothing itself: every medal is paid
// through the shop's ConfirmPurchase.
class IKalioControlUpgradeSkills : public virtual IWidget {
 public:
  // Medal states ("state").
  static constexpr int kLocked = 0;
  static constexpr int kSelected = 1;
  static constexpr int kOwned = 2;
  static constexpr int kAvailable = 3;

  // The salon's mini-game skills (a "," list); answers the cheapest
  // available medal's cost (0 when none).
  virtual int SetSalonSkills(const std::string& list) = 0;
  // Each cost label's "state" (0 affordable, 1 not); whether any is
  // affordable.
  virtual bool MarkAffordable(int money) = 0;
  // The shop it sells for (a back pointer, cleared when either leaves);
  // nothing selected, hidden.
  virtual void SetShop(IGameBoardControlShop* shop) = 0;
  virtual void OpenMedals() = 0;
  virtual Ref<IWidget> GetSelectedMedal() const = 0;
  virtual void SelectMedal(const Ref<IWidget>& medal) = 0;
  // The medal becomes owned and its skill level is set in the current
  // profile's parameters (in memory: the shop saves the profiles once,
  // with the money). Nothing for no medal.
  virtual void BuyMedal(const Ref<IWidget>& medal) = 0;
};

// The shop's board ("GameBoardControlShop"): the current salon drawn as
// shop items, each selling its next upgrade.
class IGameBoardControlShop : public virtual IGameBoardControl {
 public:
  // Modes.
  static constexpr int kModeBrowsing = 0;
  static constexpr int kModePurchase = 1;
  static constexpr int kModeMedals = 2;
  static constexpr int kModeOpening = 3;

  // The visit for the usage statistics ("shop": player, level, purchases,
  // money).
  virtual void LogShopVisit() = 0;
  // The purchase dialog or the medal board closed: buy pays for the
  // selected item or medal; otherwise (or when nothing is selected) the
  // board only goes back to browsing.
  virtual void ConfirmPurchase(bool buy) = 0;
  // Shows the salon of the level for sale; whether anything is affordable.
  virtual bool OpenShop(int level) = 0;
  virtual void ClearShop() = 0;
  virtual void RefreshAffordable(int money) = 0;
  virtual int GetMoney() const = 0;
  virtual int GetMode() const = 0;
  virtual void ShowDescription(IWidget* item, const std::string& title, const std::string& description) = 0;
  virtual void HideDescription() = 0;
  // The item the recommendation arrow points at (a child of the board,
  // named group + item type + item name); nothing when none is offered.
  virtual Ref<IWidget> GetRecommendedItem() const = 0;
};

}  // namespace kalio
