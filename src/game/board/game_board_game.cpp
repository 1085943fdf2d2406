// The level board: attaching, the start of a level, building the salon's
// stations, workers and tools, the tutorial hooks, clearing and the small
// helpers the other files share.
#include "game/board/game_board_game.h"

#include <cmath>
#include <sstream>

#include "framework/hier_storage.h"
#include "platform/trace_log.h"
#include "shell/game_cursors.h"

namespace kalio {

namespace {

// Splits on the separator and drops empty pieces, so "a,,b" gives {"a","b"} and an empty list
// gives no items at all.
std::vector<std::string> SplitList(const std::string& list, char separator) {
  std::vector<std::string> items;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, separator);)
    if (!item.empty()) items.push_back(item);
  return items;
}

// Returns an empty name when the object is null or does not implement INamedObject.
std::string NameOf(TAbstractObject* object) {
  auto* named = dynamic_cast<INamedObject*>(object);
  return named ? named->GetName() : std::string();
}

}  // namespace

// Any index outside 0..kHintCount-1 yields an empty string rather than reading past the table.
const char* TGameBoardControlGame::HintName(int hint) {
  static constexpr const char* kNames[kHintCount] = {
      "hint_trinkets",   "hint_auto_exchange", "hint_angel",      "hint_unavailable_service",
      "hint_vip",        "hint_queue",         "hint_wait",       "hint_candy",
      "hint_cash_queue", "hint_comboman",      "hint_combowoman", "hint_speedup_shoes"};
  return hint >= 0 && hint < kHintCount ? kNames[hint] : "";
}

// Create sets up empty odd-client and mini game result collections; SetOwner replaces both again
// once an owner is attached.
void TGameBoardControlGame::Create() {
  TGameBoardControlBase::Create();
  oddClients_ = NewClientCollection();
  miniGameResults_ = NewParamCollection();
}

// Nothing is rebuilt when the owner is cleared. The door manager is created only on the first
// attach and kept across later owners.
void TGameBoardControlGame::SetOwner(IWidgetOwner* owner) {
  TGameBoardControlBase::SetOwner(owner);
  if (!owner) return;
  if (!doorManager_) doorManager_ = CreateWithParams<TDoorManager>(TDoorManager::kCreationParams);
  miniGameResults_ = NewParamCollection();
  oddClients_ = NewClientCollection();
  workers_.clear();
}

// The board is cleared first, then the client manager lets go of the board. Only after that does
// the base class detach.
void TGameBoardControlGame::Detach() {
  ClearBoard();
  if (clientManager_) clientManager_->ReleaseBoard();
  clientManager_.reset();
  TGameBoardControlBase::Detach();
}

// ---- Helpers -------------------------------------------------------------------------

std::vector<Ref<IClient>> TGameBoardControlGame::ClientList() const {
  // A missing collection gives an empty list, and null entries are skipped, so callers can use
  // every element without checks.
  std::vector<Ref<IClient>> list;
  Ref<IClientCollection> clients = GetClients();
  for (int i = 0; clients && i < clients->Count(); ++i)
    if (Ref<IClient> client = clients->GetClient(i)) list.push_back(client);
  return list;
}

std::vector<Ref<IStation>> TGameBoardControlGame::StationList() const {
  std::vector<Ref<IStation>> list;
  Ref<IStationCollection> stations = GetStations();
  for (int i = 0; stations && i < stations->Count(); ++i)
    if (Ref<IStation> station = stations->GetStation(i)) list.push_back(station);
  return list;
}

bool TGameBoardControlGame::MainWorkerIdle() const {
  // A salon without the player's own figure never waits for it.
  return !mainWorker_ || mainWorker_->GetWorkerState() == IWorker::kIdle;
}

// Falls back to def when there is no profile or the parameter is absent. The value is always
// returned as a string.
std::string TGameBoardControlGame::ProfileParam(const std::string& name, const std::string& def) const {
  Ref<IUserProfile> profile = GetProfile();
  return profile ? profile->GetParams()->GetParamValue(name, Value(def)).AsString(def) : def;
}

void TGameBoardControlGame::SetProfileParam(const std::string& name, const Value& value) {
  if (Ref<IUserProfile> profile = GetProfile()) profile->GetParams()->SetParam(name, value);
}

Value TGameBoardControlGame::LevelParam(const std::string& name, const Value& def) const {
  Ref<IKalioLevelDef> level = GetLevelDef();
  return level ? level->GetParams()->GetParamValue(name, def) : def;
}

// The level value is read as an integer with def as its fallback and then narrowed to int.
int TGameBoardControlGame::LevelInt(const std::string& name, int def) const {
  return static_cast<int>(LevelParam(name, Value(def)).AsInt(def));
}

// Returns null when there is no cursor collection, the name is unknown, or the new cursor has no
// widget.
Ref<IWidget> TGameBoardControlGame::SwitchCursor(const std::string& name) {
  TCursorCollection* cursors = Cursors();
  if (!cursors || !cursors->SetCurrent(name)) return nullptr;
  Ref<ICursor> current = cursors->GetCurrent();
  return current ? current->GetWidget() : nullptr;
}

// The event reaches the owner's window only if that window implements IEventHandler; otherwise it
// is dropped without notice.
void TGameBoardControlGame::SendBoardEvent(int code, const IParamCollection* params) {
  if (!owner_) return;
  Ref<TAbstractObject> window = owner_->GetWindow();
  if (auto* handler = dynamic_cast<IEventHandler*>(window.get())) handler->OnEvent(this, code, params);
}

// Without a salon there is no route, and null is returned.
Ref<ISpotCollection> TGameBoardControlGame::FindRoute(int x1, int y1, int x2, int y2) {
  Ref<ISalonDef> salon = GetSalon();
  return salon ? salon->FindWorkerRoute(x1, y1, x2, y2) : nullptr;
}

// ---- Starting a level ----------------------------------------------------------------------

void TGameBoardControlGame::StartLevel(int level, bool replay, bool tutorial) {
  // The rate is reset to 1.0 before the base start so that a bonus level, which skips the profile
  // rate below, always plays at normal speed.
  SetPropertyValue("time_rate", Value(1.0));
  SetInfoControl(
      Ref<IKalioInfoControl>(dynamic_cast<IKalioInfoControl*>(FindWidget(kInfoControlPath).get())));
  // tutorialMode_ is cleared first so that the SetTutorialRunning call below never sees a running
  // tutorial end. It therefore never shows the completion screen from here.
  tutorialMode_ = false;
  SetTutorialRunning(tutorial);
  SetTutorialState(-1);
  tutorialClients_ = 0;
  finished_ = false;
  // Patience, costs and the first day are set up only after the base class has loaded the level,
  // because they read its definition.
  TGameBoardControlBase::StartLevel(level, replay, tutorial);
  ResetPatienceAndCosts();
  if (GetLevelDef()) StartDay();
  SetMiniGameSkills();
  if (!bonusLevel_) {
    Ref<IUserProfile> profile = GetProfile();
    SetPropertyValue(
        "time_rate",
        Value(profile ? profile->GetParams()->GetParamValue("time_rate", Value(1.0)).AsDouble(1.0) : 1.0));
    // A positive services_cost in the level overrides every service's cost; zero or a missing
    // value keeps the costs ResetPatienceAndCosts restored.
    if (Ref<IServiceCollection> services = GetServices(); services && LevelInt("services_cost", 0) > 0)
      services->SetAllCosts(LevelInt("services_cost", 0));
    Ref<ITrinketManager> trinkets = GetTrinketManager();
    Ref<ISalonDef> salon = GetSalon();
    if (trinkets && salon) {
      // Trinkets are loaded from the salon node before the scene is set and the trinkets are
      // created.
      if (Ref<IHierStorage> node = salon->GetTrinketsNode()) trinkets->Load(node.get());
      trinkets->SetScene(this);
      trinkets->CreateTrinkets(0);
    }
  }
  // The door manager is bound to the board's door child and held at the start of each level.
  if (doorManager_) {
    doorManager_->Attach(GetChild(kDoorChild), 0);
    doorManager_->SetHeld(true);
  }
}

// Service costs are restored first. Patience then depends on whether the level is a bonus level.
void TGameBoardControlGame::ResetPatienceAndCosts() {
  if (Ref<IServiceCollection> services = GetServices()) services->ResetCosts();
  Ref<IClientTypeCollection> types = GetClientTypes();
  if (!types) return;
  if (bonusLevel_)
    types->SetBonusPatience();
  else
    types->SetNormalPatience();
}

// Callers must ensure a level definition exists; StartLevel checks it before calling. Any previous
// client manager releases the board before it is replaced.
void TGameBoardControlGame::StartDay() {
  Ref<IKalioLevelDef> level = GetLevelDef();
  if (clientManager_) clientManager_->ReleaseBoard();
  clientManager_ = NewClientManager();
  hasDayChoice_ = level->HasUserCustoms();
  // Only the first element of the pair, the free seat count at waiting stations, is passed to the
  // client manager.
  const int freeSeats = FindFreeStation(kWaitStationType).first;
  Ref<IHierStorage> appearance = level->GetClientAppearance();
  clientManager_->Init(this, appearance.get(), freeSeats);
  walkingIn_ = 0;
  SetGameState(kStateIntro);
  miniGamePending_ = servicesTrimmed_ = expertReached_ = false;
  GetClients()->Clear();
  servedVips_.clear();
  // The candy notification time comes from the board property and falls back to kDefaultCandyTime.
  candyTimer_ = static_cast<int>(
      GetPropertyValueDef("NotifyTimeStationCandy", Value(kDefaultCandyTime)).AsInt(kDefaultCandyTime));
  // Moving the pointer out both empties miniGameControl_ and hides the old control, so no mini
  // game stays on screen into the new day.
  if (Ref<IKalioControlMiniGame> control = std::move(miniGameControl_)) control->SetVisible(false);
  SendLevelInfo();
  InitHints();
  if (bonusLevel_) StartBonusLevel();
}

// Each skill named in the salon's comma-separated salon_skills list sets the skilllevel of the
// matching mini game widget. The value comes from the profile's Skills_level_<skill>, with "0" as
// the fallback.
void TGameBoardControlGame::SetMiniGameSkills() {
  if (!GetSalon() || !owner_) return;
  std::vector<std::string> names =
      SplitList(GetSalon()->GetParams()->GetParamValue("salon_skills", Value("")).AsString(), ',');
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    if (Ref<IWidget> control = FindWidget(kMiniGamePrefix + *it))
      control->SetPropertyValue("skilllevel", Value(ProfileParam("Skills_level_" + *it, "0")));
}

// Without a day choice, the plain level info event is sent. Otherwise icon1/day_costs1 and
// icon2/day_costs2 describe the two offered customs, and a missing custom gets empty strings.
void TGameBoardControlGame::SendLevelInfo() {
  Ref<IKalioLevelDef> level = GetLevelDef();
  Ref<IParamCollection> params = NewParamCollection();
  params->SetParam("level", Value(GetLevel()));
  if (!hasDayChoice_) {
    params->SetParam("level_info_images", LevelParam("level_info_images", Value("")));
    params->SetParam("day_preferences",
                     clientManager_->GetParams()->GetParamValue("day_preferences", Value("")));
    SendBoardEvent(kEventLevelInfo, params.get());
    return;
  }
  Ref<IUserCustomCollection> customs = level->GetUserCustoms();
  // Exactly two customs, indices 0 and 1, are offered. Their parameter names are numbered from 1.
  for (int i = 0; i < 2; ++i) {
    Ref<IParamsPropertyObject> custom = customs ? customs->GetUserCustom(Value(i)) : nullptr;
    const std::string n = std::to_string(i + 1);
    params->SetParam("icon" + n, custom ? custom->GetParams()->GetParamValue("icon", Value("")) : Value(""));
    params->SetParam("day_costs" + n,
                     custom ? custom->GetParams()->GetParamValue("day_costs", Value("")) : Value(""));
  }
  SendBoardEvent(kEventDayChoice, params.get());
}

// The index string picks a user custom, applies it to the client manager, and then sets service
// costs from its day_costs.
void TGameBoardControlGame::ApplyDayCosts(const std::string& index) {
  Ref<IKalioLevelDef> level = GetLevelDef();
  Ref<IUserCustomCollection> customs = level ? level->GetUserCustoms() : nullptr;
  if (!clientManager_ || !customs) return;
  int i = 0;
  try {
    // Text that does not start with a number is logged and ignored. std::stoi stops at the first
    // non-digit, so "1x" still selects custom 1.
    i = std::stoi(index);
  } catch (const std::exception&) {
    WriteLog("TGameBoardControlGame.ApplyDayCosts: no day " + index, LogLevel::Warning);
    return;
  }
  Ref<IParamsPropertyObject> custom = customs->GetUserCustom(Value(i));
  if (!custom) return;
  clientManager_->ApplyUserCustom(custom.get());
  Ref<IServiceCollection> services = GetServices();
  const std::string costs = custom->GetParams()->GetParamValue("day_costs", Value("")).AsString();
  // day_costs is a backslash-separated list of service=cost pairs. For example, cut=10\dye=20 sets
  // cut to "10" and dye to "20".
  for (const std::string& pair : SplitList(costs, '\\')) {
    const size_t eq = pair.find('=');
    // Pairs without '=' are skipped, as is every pair when there are no services. Unknown service
    // names are ignored too.
    if (eq == std::string::npos || !services) continue;
    if (Ref<IService> service = services->GetService(Value(pair.substr(0, eq))))
      service->SetPropertyValue("cost", Value(pair.substr(eq + 1)));
  }
}

// With no stations at all, the day is judged at once.
void TGameBoardControlGame::StartBonusLevel() {
  std::vector<Ref<IStation>> stations = StationList();
  if (stations.empty()) {
    JudgeDay();
    return;
  }
  Ref<IStation> first = stations.front();
  // The first station seats the day's clients at once; it is the cash desk
  // again once it is full.
  first->SetPropertyValue("is_cash_station", Value(false));
  // Clients are seated until the station is full or the manager has no more clients for the day.
  while (clientManager_ && first->HasFreePlace()) {
    Ref<IClient> client = clientManager_->NextClient(false);
    if (!client) break;
    clientManager_->FillServices(client.get());
    AddWidget(client);
    GetClients()->AddClient(client);
    first->AddClient(client, false);
  }
  // The main worker then gets the first station as a task, and the intro starts.
  first->SetPropertyValue("is_cash_station", Value(true));
  if (mainWorker_) mainWorker_->AddTask(first, false);
  StartIntro();
}

// ---- Building the salon ---------------------------------------------------------------------

void TGameBoardControlGame::SetLevelDef(const Ref<IKalioLevelDef>& level) {
  // bonusLevel_ is true only when level_type is exactly "bonus"; a null level makes it false.
  TGameBoardControlBase::SetLevelDef(level);
  bonusLevel_ = level && level->GetParams()->GetParamValue("level_type", Value("")).AsString() == "bonus";
}

// Stations come before workers because BuildWorkers binds each hand to stations that already
// exist. Tools are not placed on bonus levels.
void TGameBoardControlGame::BuildSalon() {
  TGameBoardControlBase::BuildSalon();
  BuildStations();
  BuildWorkers();
  if (!bonusLevel_) BuildTools();
}

void TGameBoardControlGame::BuildStations() {
  Ref<ISalonDef> salon = GetSalon();
  Ref<IGroupsStorage> locations = salon ? salon->GetLocations() : nullptr;
  Ref<IStationTypeCollection> types = GetStationTypes();
  // Bonus levels read their stations from a separate category in the salon's locations.
  const std::string categoryName = bonusLevel_ ? "bonus_stations" : "station_types";
  Ref<IStorageCategory> category = locations ? locations->GetCategory(Value(categoryName)) : nullptr;
  if (!category || !types) return;
  // A station is left out when group name plus item name occurs anywhere in absentee_station.
  // Group "shoes" with item "1" is skipped if the text contains "shoes1".
  const std::string absent = LevelParam("absentee_station", Value("")).AsString();
  for (int g = 0; g < category->Count(); ++g) {
    Ref<IStorageGroup> group = category->GetGroup(Value(g));
    if (!group || !types->GetStationType(Value(group->GetName()))) continue;
    for (int i = 0; i < group->Count(); ++i) {
      const std::string item = NameOf(group->GetItem(Value(i)).get());
      Ref<IWidget> widget = CreateBoughtItem(group->GetName(), item, categoryName, false);
      auto* station = dynamic_cast<IStation*>(widget.get());
      // The widget is created before the absence check, and a skipped one is never added to the
      // board.
      if (!station || absent.find(group->GetName() + item) != std::string::npos) continue;
      AddWidget(widget);
      GetStations()->AddStation(Ref<IStation>(station));
      // When several stations are marked as cash stations, cashDesk_ ends up as the last one
      // added.
      if (widget->GetPropertyValueDef("is_cash_station", Value(false)).AsBool(false))
        cashDesk_ = Ref<IStation>(station);
    }
  }
}

// Only workers that appear both in the salon's placement and among bought items are built. The
// bought entry supplies the upgrade level, which defaults to "1".
void TGameBoardControlGame::BuildWorkers() {
  workers_.clear();
  Ref<ISalonDef> salon = GetSalon();
  Ref<IGroupsStorage> locations = salon ? salon->GetLocations() : nullptr;
  Ref<IStorageCategory> category = locations ? locations->GetCategory(Value("workers")) : nullptr;
  Ref<IGroupsStorage> bought = GetBoughtItems();
  if (!category || !bought) return;
  const std::string absent = LevelParam("absentee_worker", Value("")).AsString();
  for (int g = 0; g < category->Count(); ++g) {
    Ref<IStorageGroup> group = category->GetGroup(Value(g));
    if (!group) continue;
    const std::string groupName = group->GetName();
    const bool main = groupName == "main";
    for (int i = 0; i < group->Count(); ++i) {
      Ref<IParamCollection> placed = group->GetItem(Value(i));
      Ref<IParamCollection> owned = bought->FindItem("workers", groupName, NameOf(placed.get()));
      if (!placed || !owned) continue;
      const std::string level = owned->GetParamValue("upgrade_level", Value("1")).AsString("1");
      const std::string kind = main ? LevelParam("main_worker", Value("main")).AsString("main") : groupName;
      // A worker kind found in absentee_worker is skipped. On bonus levels only the main worker is
      // built.
      if (absent.find(kind) != std::string::npos || (bonusLevel_ && !main)) continue;
      Ref<IParamCollection> params = CloneParams(placed.get());
      // A hand is named after her group and level, which can be the name of
      // the station she serves ("shoes1"); she takes her template's name then.
      std::string name = groupName + level;
      // For example, group "shoes" at level 1 would be named "shoes1". If a board child already
      // has that name, the worker takes the template name instead.
      if (GetChild(name)) name = kWorkerTemplatePrefix + kind + level;
      params->SetParam("name", Value(name));
      Ref<IWidget> widget = CreateFromFactory(kWorkerTemplatePrefix + kind + level, params.get());
      Ref<IWorker> worker(dynamic_cast<IWorker*>(widget.get()));
      if (!worker) continue;
      if (!AddWidget(widget)) {
        WriteLog("TGameBoardControlGame.BuildWorkers: the board already holds a widget named " + name +
                     ", the worker is left out",
                 LogLevel::Warning);
        continue;
      }
      workers_.push_back(worker);
      if (main) {
        mainWorker_ = worker;
        // A level rate other than 1.0 wins. Otherwise the widget's move_time_rate<speed skill>
        // property is used; with skill 2 that is "move_time_rate2", defaulting to 1.0.
        const double levelRate = LevelParam("MainWorkerMoveTimeRate", Value(1.0)).AsDouble(1.0);
        const double rate =
            levelRate != 1.0 ? levelRate
                             : widget
                                   ->GetPropertyValueDef(
                                       "move_time_rate" + ProfileParam("Skills_level_speed", "0"), Value(1.0))
                                   .AsDouble(1.0);
        widget->SetPropertyValue("move_time_rate", Value(rate));
        // Charity is chosen the same way, from charity<charity skill level> with a default of 0.
        widget->SetPropertyValue(
            "charity",
            widget->GetPropertyValueDef("charity" + ProfileParam("Skills_level_charity", "0"), Value(0)));
        continue;
      }
      // Each other hand is bound to every station whose type name equals her group name.
      for (const Ref<IStation>& station : StationList()) {
        Ref<IParamsPropertyObject> type = station->GetStationType();
        if (type && type->GetName() == groupName) station->SetBoundWorker(worker);
      }
    }
  }
}

// Each placed tool whose group is a known station type and which has been bought at level 1 or
// more is created from its leveled template.
void TGameBoardControlGame::BuildTools() {
  Ref<ISalonDef> salon = GetSalon();
  Ref<IGroupsStorage> locations = salon ? salon->GetLocations() : nullptr;
  Ref<IStorageCategory> category = locations ? locations->GetCategory(Value("tools")) : nullptr;
  Ref<IGroupsStorage> bought = GetBoughtItems();
  Ref<IStationTypeCollection> types = GetStationTypes();
  if (!category || !bought || !types) return;
  for (int g = 0; g < category->Count(); ++g) {
    Ref<IStorageGroup> group = category->GetGroup(Value(g));
    Ref<IParamsPropertyObject> type = group ? types->GetStationType(Value(group->GetName())) : nullptr;
    if (!type) continue;
    for (int i = 0; i < group->Count(); ++i) {
      Ref<IParamCollection> placed = group->GetItem(Value(i));
      const std::string item = NameOf(placed.get());
      Ref<IParamCollection> owned = bought->FindItem("tools", group->GetName(), item);
      const int boughtLevel =
          owned ? static_cast<int>(owned->GetParamValue("upgrade_level", Value(0)).AsInt(0)) : 0;
      if (!placed || boughtLevel <= 0) continue;
      Ref<IParamCollection> params = CloneParams(placed.get());
      params->SetParam("name", Value(group->GetName() + item));
      // Draw order is the placement's anchor_top plus the station type's z. For example,
      // anchor_top 300 and type z 5 give z 305.
      params->SetParam("z",
                       Value(static_cast<int>(placed->GetParamValue("anchor_top", Value(0)).AsInt(0)) +
                             static_cast<int>(type->GetParams()->GetParamValue("z", Value(0)).AsInt(0))));
      // The tool is capped at the level placed in the salon. Bought level 3 with placed level 2
      // creates template <prefix><group>2 at level 2.
      const int level =
          std::min(boughtLevel, static_cast<int>(placed->GetParamValue("upgrade_level", Value(1)).AsInt(1)));
      params->SetParam("upgrade_level", Value(level));
      Ref<IWidget> tool =
          CreateFromFactory(kToolTemplatePrefix + group->GetName() + std::to_string(level), params.get());
      if (!tool) continue;
      AddWidget(tool);
      // The tool of the "booklet" group is kept in booklet_; ClearBoard drops it.
      if (group->GetName() == "booklet") booklet_ = tool;
    }
  }
}

void TGameBoardControlGame::SetSalon(const Ref<ISalonDef>& salon) {
  // The flowers mini game gets its starting bouquet count only when a salon and an owner are both
  // present.
  TGameBoardControlBase::SetSalon(salon);
  if (!salon || !owner_) return;
  if (Ref<IWidget> flowers = FindWidget("window:/minigame_control_flowers"))
    flowers->SetPropertyValue("init_flowers_in_buket",
                              salon->GetParams()->GetParamValue("init_flowers_in_buket", Value(0)));
}

// ---- Ending and clearing ---------------------------------------------------------------------

void TGameBoardControlGame::EndLevel() {
  // The client manager lets go of the board and is dropped before the base class ends the level.
  if (clientManager_) clientManager_->ReleaseBoard();
  clientManager_.reset();
  TGameBoardControlBase::EndLevel();
}

void TGameBoardControlGame::ClearBoard() {
  // ClearBoard drops every reference to board widgets, workers, stations and mini game state. It
  // re-enables input and returns to normal interaction mode and the default cursor, so a new level
  // starts from scratch.
  TGameBoardControlBase::ClearBoard();
  miniGameResults_ = NewParamCollection();
  miniGameTypes_.clear();
  cashDesk_.reset();
  mainWorker_.reset();
  workers_.clear();
  carried_.reset();
  swapTarget_.reset();
  dragSource_.reset();
  booklet_.reset();
  hovered_.reset();
  miniGameStation_.reset();
  miniGameService_.reset();
  miniGamePending_ = false;
  SetEnabled(true);
  interactionMode_ = kModeNormal;
  if (owner_)
    if (Ref<IWidget> shadow = FindWidget(kMiniGameShadow)) shadow->SetVisible(false);
  dragSurface_.reset();
  // As in StartDay, moving out the control empties the member and hides the control.
  if (Ref<IKalioControlMiniGame> control = std::move(miniGameControl_)) control->SetVisible(false);
  // Attaching to null detaches the door manager from the old board's door.
  if (doorManager_) doorManager_->Attach(nullptr, 0);
  cursorWidget_.reset();
  SwitchCursor(kDefaultCursor);
  if (oddClients_) oddClients_->Clear();
}

// ---- Tutorial hooks --------------------------------------------------------------------------

void TGameBoardControlGame::SetTutorialRunning(bool on) {
  // The tutorial step widget is looked up only when the board has an owner.
  Ref<IWidget> states = owner_ ? FindWidget(kTutorialStatesPath) : nullptr;
  if (on && !states) {
    // Without its steps the tutorial would never end: the day is played as
    // a normal one.
    WriteLog("TGameBoardControlGame.SetTutorialRunning: no " + std::string(kTutorialStatesPath) +
                 "; the level is played without the tutorial",
             LogLevel::Warning);
    on = false;
  }
  // Leaving the tutorial is acted on only on a change from running to stopped. Setting it off
  // again, or starting it, skips that block.
  const bool wasRunning = tutorialMode_;
  tutorialMode_ = on;
  if (wasRunning && !on) {
    // If the tutorial had stopped the main worker from queuing at the cash desk, the time rate is
    // set to 1.1. Queuing is then allowed again in any case.
    if (cashDesk_ && !cashDesk_->CanMainWorkerQueue()) SetPropertyValue("time_rate", Value(1.1));
    if (cashDesk_) cashDesk_->SetMainWorkerCanQueue(true);
    // The profile is marked before the completion screen is shown.
    SetProfileParam("showing_tutorial", Value("yes"));
    if (IGameScreenOwner* game = Game()) game->ShowScreen("GS_TutorialComplete", nullptr);
  }
  if (owner_)
    if (Ref<IWidget> skip = FindWidget(kSkipButtonPath)) skip->SetVisible(on);
  if (states) states->SetVisible(on);
}

// The state is stored even when the step widget is missing.
void TGameBoardControlGame::ShowTutorialState(int state) {
  tutorialState_ = state;
  if (Ref<IWidget> states = owner_ ? FindWidget(kTutorialStatesPath) : nullptr)
    states->SetPropertyValue("state", Value(state));
}

// The tutorial ends once the state passes states_count. With a count of 5, state 6 ends it; a
// missing count (-1) never ends it.
void TGameBoardControlGame::SetTutorialState(int state) {
  ShowTutorialState(state);
  Ref<IWidget> states = owner_ ? FindWidget(kTutorialStatesPath) : nullptr;
  if (!states) return;
  const int count = static_cast<int>(states->GetPropertyValueDef("states_count", Value(-1)).AsInt(-1));
  if (tutorialMode_ && count >= 0 && state > count) SetTutorialRunning(false);
}

// While the game is playing, each step forward takes clockMs off the time left, and a negative
// value gives that time back.
void TGameBoardControlGame::StepTutorial(int delta, int clockMs) {
  SetTutorialState(tutorialState_ + delta);
  if (GetGameState() == kStatePlaying) SetTimeLeft(GetTimeLeft() - clockMs);
}

// Each forward step costs one second of play time.
void TGameBoardControlGame::AdvanceTutorial() { StepTutorial(1, 1000); }

// A step back returns the second that the forward step took.
void TGameBoardControlGame::TutorialStepBack() { StepTutorial(-1, -1000); }

}  // namespace kalio
