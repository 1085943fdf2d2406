// A board for the clients to live on: it holds the templates a client and
// its manager ask for, a real animation pool, the services, station types,
// a salon with client paths and a level definition, all read from small
// XML texts; it records what the clients tell it. The stations are stand-ins
// that only give a patience rate and let a client go. The board hangs from
// a screen whose game publishes the client types, as the main screen does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/clients/client.h"
#include "game/defs/client_types.h"
#include "game/defs/level_defs.h"
#include "game/defs/salon_defs.h"
#include "game/defs/services.h"
#include "game/defs/station_types.h"
#include "game/stations/animation_pool.h"
#include "game/stations/station.h"
#include "support/scene_owner.h"
#include "widgets/control_widget.h"

// A namespace of its own: the other game fixtures use names of these kinds.
namespace kalio::client_testing {

inline Ref<IHierStorage> Xml(const std::string& text) {
  Ref<IHierStorage> node = CreateStorageFromUTF8(text);
  EXPECT_TRUE(node) << text;
  return node;
}

template <class T>
Ref<T> LoadNew(const std::string& text) {
  Ref<T> object = CreateWithParams<T>();
  if (Ref<IHierStorage> node = Xml(text)) LoadObject(object.get(), node.get());
  return object;
}

// A template of a rect of that name (pool animations, icons, badges).
inline std::string RectTemplate(const std::string& name, int height = 2) {
  return R"(<widgetfactory type="WidgetFactory" name=")" + name +
         R"("><widgetstring><widget type="rect_widget" name=")" + name + R"(" width="4" height=")" +
         std::to_string(height) + R"(" visible="yes"/></widgetstring></widgetfactory>)";
}

// "station_type" items: parameter objects by name.
class TTestStationType : public TParamsPropertyObject {
 public:
  void Create() override {
    TParamsPropertyObject::Create();
    storageTag_ = "station_type";
  }
};

class TTestStationTypes : public TStationTypeCollection {
 public:
  void Create() override {
    TStaticCreationPersistItemCollection::Create();
    storageTag_ = "station_types";
    itemTag_ = "station_type";
    SetItemClass<TTestStationType>();
  }

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

// A station as a client sees it.
class TFakeStation : public TStation {
 public:
  Ref<IParamsPropertyObject> GetStationType() const override { return type; }
  void SetStationType(const Ref<IParamsPropertyObject>& t) override { type = t; }
  bool HasFreePlace() override { return true; }
  int GetUpgradeLevel() const override { return 0; }
  void StartDelayed(int) override {}
  double GetPatienceRate() override { return patienceRate; }
  void ReleaseClient(IClient* client) override {
    released.push_back(client->GetName());
    client->SetStation(nullptr);
  }

  Ref<IParamsPropertyObject> type;
  double patienceRate = 1.0;
  std::vector<std::string> released;
};

// The game: only its parameters matter here.
class TFakeGame : public TPersistParamsObject, public virtual IGameScreenOwner {
 public:
  void SetUserParam(const std::string& name, const Value& value) override { SetParam(name, value); }
  IEngine* GetEngine() override { return nullptr; }
  bool ShowScreen(const std::string&, const IParamCollection*) override { return false; }
  bool HideScreen(TAbstractObject*, const IParamCollection*) override { return false; }
  void ShowMainScreen() override {}
  TGSCollection* GetScreens() override { return nullptr; }
  THighScores* GetHighScores() override { return nullptr; }
  TUserProfileCollection* GetUserProfiles() override { return nullptr; }
  TLevelRecords* GetLevelRecords() override { return nullptr; }
  TCursorCollection* GetCursors() override { return nullptr; }
  ISoundCollection* GetSounds() override { return nullptr; }
  Ref<ISound> GetSound(const std::string&) override { return nullptr; }
  TPoint GetCursorPos() override { return {}; }
  void SetCursorPos(TPoint) override {}
};

// The screen: its window is the board, its game the fake game.
class TFakeScreen : public testing_support::TSceneOwner, public virtual IEventHandler {
 public:
  void OnEvent(IWidget*, int, const IParamCollection*) override {}
  Ref<TAbstractObject> GetScreenOwner() override { return game; }
  Ref<TFakeGame> game = CreateWithParams<TFakeGame>();
};

class TFakeBoard : public TVisualGroupWidget, public virtual IStationOwner {
 public:
  int GetLevel() const override { return 1; }
  Ref<IKalioLevelDef> GetLevelDef() const override { return level; }
  void SetLevelDef(const Ref<IKalioLevelDef>& l) override { level = l; }
  Ref<ISalonDef> GetSalon() const override { return salon; }
  void SetSalon(const Ref<ISalonDef>& s) override { salon = s; }
  Ref<ISalonDefCollection> GetSalonDefs() const override { return nullptr; }
  int GetGameState() const override { return 2; }
  Ref<IWidget> TakeFromPool(const std::string& key) override {
    taken.push_back(key);
    return pools->TakeFromPool(key);
  }
  void ReturnToPool(const Ref<IWidget>& widget, const std::string& key) override {
    returned.push_back(key);
    pools->ReturnToPool(widget, key);
  }
  Ref<IServiceCollection> GetServices() const override { return services; }
  Ref<IStationTypeCollection> GetStationTypes() const override { return stationTypes; }
  Ref<IStationCollection> GetStations() const override { return nullptr; }
  int GetCounter(int index) const override {
    return index >= 0 && index < kCounterCount ? counters[index] : 0;
  }
  void SetCounter(int index, int value) override {
    if (index >= 0 && index < kCounterCount) counters[index] = value;
  }
  Ref<IWidget> ShowEffect(const std::string&, const IParamCollection*, bool) override { return nullptr; }
  void StartLevel(int, bool, bool) override {}
  void EndLevel() override {}
  int GetInteractionMode() const override { return 0; }
  void ClientArrived(IClient* client, IParamCollection* params) override {
    arrivals.emplace_back(client->GetName(),
                          params ? params->GetParamValue("tag", Value("")).AsString() : "-");
    if (onArrival) onArrival(client);
  }
  void ClientPassedSpot(IClient*, const std::string& spot) override { spots.push_back(spot); }

  Ref<TAnimationPoolCollection> pools = CreateWithParams<TAnimationPoolCollection>();
  Ref<IServiceCollection> services;
  Ref<TTestStationTypes> stationTypes = CreateWithParams<TTestStationTypes>();
  Ref<ISalonDef> salon;
  Ref<IKalioLevelDef> level;
  int counters[kCounterCount] = {};
  std::vector<std::string> taken;
  std::vector<std::string> returned;
  std::vector<std::pair<std::string, std::string>> arrivals;
  std::vector<std::string> spots;
  std::function<void(IClient*)> onArrival;
};

// The client template: a posture (keeping "showcontour") with a body
// holding glasses, and a contour.
inline std::string ClientTemplate(const std::string& type) {
  return R"(<widgetfactory type="WidgetFactory" name="client_)" + type + R"("><widgetstring>
      <widget type="Kalio_client" name="%name%" visible="yes"><widgets>
        <widget type="group_widget" name="client_animation" visible="yes"
            extraparams="\showcontour=no"><widgets>
          <widget type="group_widget" name="body" visible="yes"><widgets>
            <widget type="rect_widget" name="glasses" width="2" height="2" visible="no"/>
          </widgets></widget></widgets></widget>
        <widget type="rect_widget" name="contour" width="10" height="20" visible="yes"/>
      </widgets></widget></widgetstring></widgetfactory>)";
}

// The hearts display: heart1 ... heart5, each keeping its "state" and
// "enable_effects" (a state widget in the game).
inline std::string PatienceTemplate(const std::string& name) {
  std::string hearts;
  for (int n = 1; n <= 5; ++n)
    hearts += R"(<widget type="rect_widget" name="heart)" + std::to_string(n) +
              R"(" width="2" height="2" extraparams="\state=-1\enable_effects=no"/>)";
  return R"(<widgetfactory type="WidgetFactory" name=")" + name +
         R"("><widgetstring><widget type="group_widget" name=")" + name + R"(" visible="yes"><widgets>)" +
         hearts + "</widgets></widget></widgetstring></widgetfactory>";
}

// The pools the clients use. Mood animations by optional client type,
// posture and hearts; moves by optional type and direction; icons by kind
// and optional name.
inline const char* kPoolsXml = R"(<animation_pools>
  <animation_pool name="ClientStationMood"><properties>
    <param name="client_type" value="no"/><param name="client_animation_name" value="yes"/>
    <param name="patience" value="yes"/></properties><widgetfactories>%MOODS%</widgetfactories></animation_pool>
  <animation_pool name="ClientMove"><properties>
    <param name="client_type" value="no"/><param name="direction" value="yes"/>
    <param name="patience" value="no"/></properties><widgetfactories>%MOVES%</widgetfactories></animation_pool>
  <animation_pool name="Icon"><properties>
    <param name="icon_type" value="yes"/><param name="name" value="no"/></properties>
    <widgetfactories>%ICONS%</widgetfactories></animation_pool>
</animation_pools>)";

inline std::string PoolsXml() {
  std::string moods, moves, icons;
  for (const char* posture : {"stand", "sit"})
    for (int h = 0; h <= 5; ++h) moods += RectTemplate(std::string(posture) + "_" + std::to_string(h));
  for (const char* c : {"1", "3", "5"}) moods += RectTemplate(std::string("drag_") + c);
  for (const char* d : {"left", "right", "up", "down", "stay"}) moves += RectTemplate(d);
  for (const char* i : {"service", "station", "happy", "angry", "sad", "hidden_object"})
    icons += RectTemplate(i);
  std::string xml = kPoolsXml;
  xml.replace(xml.find("%MOODS%"), 7, moods);
  xml.replace(xml.find("%MOVES%"), 7, moves);
  xml.replace(xml.find("%ICONS%"), 7, icons);
  return xml;
}

// Services: dress (100, fitting room), shoes (60, shoe rack), hat (40,
// fitting room), scarf (30, additional to dress), wait0 (waiting seat),
// cash (cash desk).
inline const char* kServicesXml = R"(<services>
  <service name="dress"><properties><param name="cost" value="100"/>
    <param name="station_type_name" value="fitting"/><param name="additional_service_name" value="scarf"/>
    <param name="second_service_name" value="shoes"/></properties></service>
  <service name="scarf"><properties><param name="cost" value="30"/>
    <param name="station_type_name" value="fitting"/><param name="primary_service_name" value="dress"/>
    </properties></service>
  <service name="shoes"><properties><param name="cost" value="60"/>
    <param name="station_type_name" value="shoes"/></properties></service>
  <service name="hat"><properties><param name="cost" value="40"/>
    <param name="station_type_name" value="hats"/></properties></service>
  <service name="wait0"><properties><param name="cost" value="0"/>
    <param name="station_type_name" value="wait"/></properties></service>
  <service name="cash"><properties><param name="cost" value="0"/>
    <param name="station_type_name" value="cash"/></properties></service>
</services>)";

// Layers: wait 0, fitting 1, shoes 2, hats 2, cash 9.
inline const char* kStationTypesXml = R"(<station_types>
  <station_type name="wait"><properties><param name="client_animation_name" value="sit"/></properties></station_type>
  <station_type name="fitting"><properties><param name="layer" value="1"/>
    <param name="show_glasses" value="yes"/></properties></station_type>
  <station_type name="shoes"><properties><param name="layer" value="2"/></properties></station_type>
  <station_type name="hats"><properties><param name="layer" value="2"/></properties></station_type>
  <station_type name="cash"><properties><param name="layer" value="9"/></properties></station_type>
</station_types>)";

// Client types: lady (patience 30 s a heart, 2 hearts, tip 5) and man
// (32 s, 3 hearts, a man, odd).
inline const char* kClientTypesXml = R"(<client_types>
  <client_type name="lady"><properties><param name="init_patience_value" value="2"/>
    <param name="patience_rate" value="30"/><param name="tip" value="5"/>
    <param name="patience_left" value="3"/><param name="patience_top" value="-20"/></properties>
    <service_probabilities default="100"/></client_type>
  <client_type name="man"><properties><param name="init_patience_value" value="3"/>
    <param name="patience_rate" value="32"/><param name="combo_type" value="2"/><param name="chudik" value="yes"/>
    </properties><service_probabilities default="100"/></client_type>
</client_types>)";

// The client's services in order, each "name=value".
inline std::string ServiceList(IClient* client) {
  std::string out;
  Ref<IParamCollection> services = client->GetServices();
  for (int i = 0; i < services->Count(); ++i)
    out +=
        (i ? " " : "") + services->ParamAt(i)->GetName() + "=" + services->ParamAt(i)->GetValue().AsString();
  return out;
}

// The board on its screen with everything above.
class ClientBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = CreateWithParams<TFakeBoard>();
    std::string factories = ClientTemplate("lady") + ClientTemplate("man") + PatienceTemplate("patience") +
                            PatienceTemplate("patience_vip") + RectTemplate("vip_badge", 16) +
                            RectTemplate("client_alert_widget");
    LoadObject(board_.get(),
               Xml(R"(<widget type="group_widget" name="gameboard" visible="yes"><widgetfactories>)" +
                   factories + "</widgetfactories></widget>")
                   .get());
    LoadObject(board_->pools.get(), Xml(PoolsXml()).get());
    board_->services = LoadNew<TServiceCollection>(kServicesXml);
    LoadObject(board_->stationTypes.get(), Xml(kStationTypesXml).get());
    board_->salon = LoadNew<TSalonDef>(R"(<salon_def name="1"><client_paths>
        <spots><spot name="A" posx="0" posy="0"/><spot name="B" posx="100" posy="0"/>
          <spot name="C" posx="100" posy="100"/></spots>
        <segments><segment from="A" to="B"/><segment from="B" to="C"/></segments></client_paths></salon_def>)");
    types_ = LoadNew<TClientTypeCollection>(kClientTypesXml);
    screen_->game->SetParam(kClientTypesParam, Value(Ref<TAbstractObject>(types_.get())));
    screen_->SetWindow(board_);
  }

  // A client of the type made from its template and started on the board.
  Ref<TClient> NewClient(const std::string& type = "lady", bool vip = false, const std::string& name = "c") {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(name));
    Ref<TClient> client(
        dynamic_cast<TClient*>(board_->CreateFromFactory("client_" + type, params.get()).get()));
    EXPECT_TRUE(client);
    if (!client) return client;
    board_->AddWidget(client);
    client->SetVip(vip);
    client->Init(types_->GetClientType(Value(type)), board_.get());
    return client;
  }

  // A station of the type with the patience rate.
  Ref<TFakeStation> NewStation(const std::string& type, double rate = 1.0) {
    Ref<TFakeStation> station = CreateWithParams<TFakeStation>();
    station->SetName("station_" + type);
    station->SetStationType(Ref<IParamsPropertyObject>(
        dynamic_cast<IParamsPropertyObject*>(board_->stationTypes->GetItem(Value(type)).get())));
    station->patienceRate = rate;
    return station;
  }

  static Ref<TParamCollection> Params(const std::string& text) {
    Ref<TParamCollection> params = NewParamCollection();
    if (Ref<IParamCollection> parsed = ParamsFromString(text)) CopyParams(parsed.get(), params.get());
    return params;
  }

  Ref<TFakeScreen> screen_ = MakeRef<TFakeScreen>();
  Ref<TFakeBoard> board_;
  Ref<TClientTypeCollection> types_;
};

}  // namespace kalio::client_testing
