// Stations and workers on a small board: the board and the clients are test
// classes that write what the stations tell them into one log; the
// services, station types, client types, the animation pool and the
// salon's worker paths are read from the small XML texts below.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/clients/client.h"
#include "game/defs/client_types.h"
#include "game/defs/salon_defs.h"
#include "game/defs/services.h"
#include "game/defs/station_types.h"
#include "game/stations/animation_pool.h"
#include "game/stations/station.h"
#include "game/stations/worker.h"
#include "support/scene_owner.h"

namespace kalio::testing_support {

// What the stations did to the board and the clients, in order.
inline std::vector<std::string> stationLog;

// A client as a station sees it: its services in order, its hearts (kept
// in 0..5), its box (20 x 40 at its anchor) and what it is told.
class TStationTestClient : public TVisualGroupWidget, public virtual IClient {
 public:
  // Gives the client a visible 20 x 40 "body" so it has a size on screen; HitTestClient checks
  // that same 20 x 40 box on its own, from the anchor.
  void Create() override {
    TVisualGroupWidget::Create();
    SetVisible(true);
    Ref<TRectWidget> body = CreateWithParams<TRectWidget>("\\name=body");
    body->SetWidth(20);
    body->SetHeight(40);
    body->SetVisible(true);
    AddWidget(Ref<IWidget>(body.get()));
  }
  // Each line starts with the client's name, as in "ann price 100", so that tests can pick lines
  // out of the shared log by their text.
  void Log(const std::string& what) { stationLog.push_back(GetName() + " " + what); }

  // SetStation and AttachToStation both just store the station, and LeaveStation clears it, so
  // GetStation answers null once a station has let the client go.
  void SetStation(const Ref<IStation>& s) override { station = s; }
  void LeaveStation() override { station.reset(); }
  void AttachToStation(const Ref<IStation>& s) override { station = s; }
  Ref<IStation> GetStation() const override { return station; }
  // The members from here to SetDeadlockMark answer fixed values, because no station test relies
  // on them.
  int RemoveServices(bool) override { return 0; }
  void Init(const Ref<IClientType>& t, IStationOwner*) override { type = t; }
  TClientPayment Pay() override { return {}; }
  Ref<IClientType> GetClientType() const override { return type; }
  Ref<IParamCollection> GetServices() const override { return nullptr; }
  int GetDeadlockMark() const override { return 0; }
  void SetDeadlockMark(int) override {}
  // The services are taken in order, and index moves on only in RecordServicePrice, so billing a
  // service is what moves the client to its next one. For example, {"dress", "shoes"} answers
  // "shoes" after one price. Past the end the answer is the empty string, and the board then finds
  // no service for it.
  std::string GetCurrentService() const override { return index < services.size() ? services[index] : ""; }
  // Every billed service, free ones included, leaves a "price" line and advances to the next
  // service.
  void RecordServicePrice(int price) override {
    Log("price " + std::to_string(price));
    ++index;
  }
  int GetHearts() const override { return hearts; }
  // The sign is written by hand for zero and positive deltas, since to_string already gives the
  // minus: 0 logs "mood +0" and -1 logs "mood -1". Hearts are then clamped, so 5 + 1 stays 5 and 1
  // - 2 stays 0.
  void ChangeMood(int delta) override {
    Log("mood " + std::string(delta < 0 ? "" : "+") + std::to_string(delta));
    hearts = std::clamp(hearts + delta, 0, 5);
  }
  // The mood level is simply the number of hearts.
  double GetMoodLevel() const override { return hearts; }
  int GetState() const override { return state; }
  void SetState(int s) override { state = s; }
  int GetSettleState() const override { return settle; }
  // The motion mode a station sets is stored as the settle state and read back by GetSettleState.
  void SetMotionMode(int mode) override { settle = mode; }
  // Only the icon's kind is logged; tests compare the kinds 0, 1 and 2 and ignore the parameters.
  void ShowIcon(int kind, const IParamCollection*) override { Log("icon " + std::to_string(kind)); }
  bool GetHighlight() const override { return highlight; }
  void SetHighlight(bool on) override { highlight = on; }
  // The anchors are rounded half to even, and the box is half-open. For example, a client anchored
  // at (110, 226) covers x 110..129 and y 226..265, so (120, 250) hits it and (130, 250) does not.
  bool HitTestClient(TPoint p, bool) override {
    const int x = RoundHalfEven(anchorLeft_), y = RoundHalfEven(anchorTop_);
    return p.x >= x && p.x < x + 20 && p.y >= y && p.y < y + 40;
  }
  bool IsVip() const override { return false; }
  void SetVip(bool) override {}
  void SetPatienceFrozen(bool) override {}
  void ClearIndicators() override {}
  int GetBilledSoFar(bool) const override { return 0; }
  using TVisualGroupWidget::PlaySound;
  // The using-declaration keeps the base class's other PlaySound overloads visible, because this
  // override would otherwise hide them. Sounds are only logged.
  void PlaySound(const std::string& name) override { Log("sound " + name); }
  bool IsPatiencePaused() const override { return false; }
  void SetPatiencePaused(bool) override {}
  // Only a straight walk that comes with its parameters is logged, using its end position, as in
  // "cid walks to 110,220". Other codes and other objects are ignored.
  void Notify(int code, TAbstractObject* object) override {
    auto* params = dynamic_cast<IParamCollection*>(object);
    if (code == kNotifyWalkStraight && params)
      Log("walks to " + params->Get("endposx").AsString() + "," + params->Get("endposy").AsString());
  }
  // "try_to_add" is mirrored in tryToAdd, so a test can mark a client as already tried ("yes") and
  // read back what a cashier set. The value is still passed on to the base widget.
  void SetPropertyValue(const std::string& name, const Value& value) override {
    if (name == "try_to_add") tryToAdd = value.AsString();
    TVisualGroupWidget::SetPropertyValue(name, value);
  }
  // Reads the mirrored field for "try_to_add", so a value the test wrote directly to tryToAdd is
  // what the station sees.
  Value GetPropertyValue(const std::string& name) override {
    return name == "try_to_add" ? Value(tryToAdd) : TVisualGroupWidget::GetPropertyValue(name);
  }

  // The services the client wants, in the order it wants them; the tests fill this directly.
  std::vector<std::string> services;
  // The position of the current service in services; equal to services.size() once every service
  // is billed.
  size_t index = 0;
  // Hearts start at 3 and stay in 0..5 through ChangeMood, but tests may write any value here
  // directly.
  int hearts = 3;
  int state = kInSalon;
  int settle = kStanding;
  bool highlight = false;
  std::string tryToAdd;
  // The client type; it stays null when NewClient is given an empty type.
  Ref<IClientType> type;
  // The station that holds the client, or null when none does.
  Ref<IStation> station;
};

// The board: its stations, services, types, pools and salon, and a log of
// what it is told. Mini-games open only when miniGameOpens.
class TStationTestBoard : public TVisualGroupWidget, public virtual IStationBoard {
 public:
  // The level, the game state (2) and the counters are fixed values; there is no level definition.
  int GetLevel() const override { return 1; }
  Ref<IKalioLevelDef> GetLevelDef() const override { return nullptr; }
  void SetLevelDef(const Ref<IKalioLevelDef>&) override {}
  Ref<ISalonDef> GetSalon() const override { return salon; }
  void SetSalon(const Ref<ISalonDef>& s) override { salon = s; }
  Ref<ISalonDefCollection> GetSalonDefs() const override { return nullptr; }
  int GetGameState() const override { return 2; }
  // Pooled widgets come from and go back to the animation pools loaded from kStationTestPoolsXml;
  // the key selects the pool.
  Ref<IWidget> TakeFromPool(const std::string& key) override { return pools->TakeFromPool(key); }
  void ReturnToPool(const Ref<IWidget>& widget, const std::string& key) override {
    pools->ReturnToPool(widget, key);
  }
  Ref<IServiceCollection> GetServices() const override { return services; }
  Ref<IStationTypeCollection> GetStationTypes() const override { return stationTypes; }
  Ref<IStationCollection> GetStations() const override { return stations; }
  int GetCounter(int) const override { return 0; }
  void SetCounter(int, int) override {}
  // Only the four parameters that are present are logged, always in this order. For example:
  // "effect service_cost name=anndress anchor_left=120 anchor_top=226 text=100". No widget is
  // made, so callers get null.
  Ref<IWidget> ShowEffect(const std::string& name, const IParamCollection* params, bool) override {
    std::string text = "effect " + name;
    for (const char* p : {"name", "anchor_left", "anchor_top", "text"})
      if (params && params->Has(p)) text += std::string(" ") + p + "=" + params->Get(p).AsString();
    stationLog.push_back(text);
    return nullptr;
  }
  void StartLevel(int, bool, bool) override {}
  void EndLevel() override {}
  int GetInteractionMode() const override { return 0; }
  void ClientArrived(IClient*, IParamCollection*) override {}
  void ClientPassedSpot(IClient*, const std::string&) override {}

  // A station can serve the client only when the client's current service names this station type
  // in "station_type_name". For example, "shoes" names "shoes", so a dresser refuses it. A null
  // client, a null type, or an unknown or empty service all answer false.
  bool CanStationServe(IClient* client, IParamsPropertyObject* stationType) override {
    Ref<IService> service = client ? services->GetService(Value(client->GetCurrentService())) : nullptr;
    return service && stationType &&
           service->GetParams()->GetParamValue("station_type_name", Value("")).AsString() ==
               stationType->GetName();
  }
  // Besides logging, this sets the client's state to kPaid or kGaveUp, as a real board would end
  // the visit.
  void ClientLeaves(IClient* client, bool paid, int) override {
    stationLog.push_back(client->GetName() + (paid ? " pays" : " leaves unpaid"));
    client->SetState(paid ? IClient::kPaid : IClient::kGaveUp);
  }
  void ServiceUnavailable(IClient* client) override {
    stationLog.push_back("unavailable for " + client->GetName());
  }
  void ComboReady(IClient* client, int comboType) override {
    stationLog.push_back("combo ready " + client->GetName() + " " + std::to_string(comboType));
  }
  bool IsDeadlock(IClient*) override { return false; }
  void ComboFired(IClient* client) override { stationLog.push_back("combo fired " + client->GetName()); }
  // Candy lines show where the candy was launched from, using "-" for a coordinate that is
  // missing.
  void CandyLaunched(const IParamCollection* params) override {
    stationLog.push_back("candy from " + params->GetParamValue("x1", Value("-")).AsString() + "," +
                         params->GetParamValue("y1", Value("-")).AsString());
  }
  void ServiceStarted(IClient* client, const std::string& service) override {
    stationLog.push_back("started " + service + " for " + client->GetName());
  }
  // Both mini-game calls log the service and station, then answer miniGameOpens. False means no
  // mini-game opened, and the station then goes on as if the game was skipped.
  bool StartMiniGame(IStation* station, IService* service) override {
    stationLog.push_back("mini-game " + service->GetName() + " at " + station->GetName());
    return miniGameOpens;
  }
  bool StartSmallMiniGame(IStation* station, IService* service) override {
    stationLog.push_back("small mini-game " + service->GetName() + " at " + station->GetName());
    return miniGameOpens;
  }
  bool IsTutorialRunning() const override { return false; }
  void AdvanceTutorial() override {}

  // The collections start empty and are filled from the XML texts in StationTest::SetUp.
  Ref<TServiceCollection> services = CreateWithParams<TServiceCollection>();
  Ref<TStationTypeCollection> stationTypes = CreateWithParams<TStationTypeCollection>();
  Ref<IStationCollection> stations = NewStationCollection();
  Ref<TAnimationPoolCollection> pools = CreateWithParams<TAnimationPoolCollection>();
  // Null unless a test sets it; without it a worker finds no route and arrives at once.
  Ref<ISalonDef> salon;
  // Decides what StartMiniGame and StartSmallMiniGame answer.
  bool miniGameOpens = false;
};

// Services: "dress" (100; 6000 ms at level 0, 4500 at level 1, the worker
// held 3000 at level 1), "shoes" (60, elsewhere), "hat" (free), "gown"
// (needs level 2), "veil" (needs level 2, refused for 500 ms), "makeup" (a
// mini-game), "nails" (a small mini-game of 3 variants), "cash", the music
// box's "music" (patience rate 2) and "quiet" (0), the candy stand's
// "candy".
inline const char* kStationTestServicesXml = R"(<services>
  <service name="dress"><properties><param name="cost" value="100"/>
    <param name="station_type_name" value="dresser"/><param name="duration0" value="6000"/>
    <param name="duration1" value="4500"/><param name="worker_duration1" value="3000"/></properties></service>
  <service name="shoes"><properties><param name="cost" value="60"/>
    <param name="station_type_name" value="shoes"/></properties></service>
  <service name="hat"><properties><param name="cost" value="0"/>
    <param name="station_type_name" value="dresser"/></properties></service>
  <service name="gown"><properties><param name="cost" value="90"/><param name="station_type_name" value="dresser"/>
    <param name="required_station_upgrade_level" value="2"/></properties></service>
  <service name="veil"><properties><param name="cost" value="90"/><param name="station_type_name" value="dresser"/>
    <param name="required_station_upgrade_level" value="2"/>
    <param name="show_time_where_service_not_available" value="500"/></properties></service>
  <service name="makeup"><properties><param name="cost" value="50"/><param name="station_type_name" value="dresser"/>
    <param name="mini_game" value="yes"/></properties></service>
  <service name="nails"><properties><param name="station_type_name" value="dresser"/>
    <param name="mini_game" value="yes"/><param name="small_mini_game" value="yes"/>
    <param name="service_variants" value="3"/></properties></service>
  <service name="cash"><properties><param name="station_type_name" value="cash"/>
    <param name="duration0" value="1000"/></properties></service>
  <service name="music"><properties><param name="patience_rate" value="2"/>
    <param name="duration0" value="1000"/></properties></service>
  <service name="quiet"><properties><param name="patience_rate" value="0"/></properties></service>
  <service name="candy"><properties><param name="duration0" value="500"/></properties></service>
</services>)";

// The dresser's clients sit (posture "sit", 6 pixels lower for a lady).
inline const char* kStationTestTypesXml = R"(<station_types>
  <station_type name="dresser"><properties><param name="z" value="5"/>
    <param name="client_animation_name" value="sit"/><param name="BaseClientPatienceRateMultiplier1" value="80"/>
    </properties></station_type>
  <station_type name="shoes"/><station_type name="cash"/><station_type name="music"/>
  <station_type name="candy"/>
</station_types>)";

// A lady starts with 3 in "init_patience_value" and sits 6 pixels lower; a man has "combo_type" 2,
// and a lady has no "combo_type" parameter.
inline const char* kStationTestClientTypesXml = R"(<client_types>
  <client_type name="lady"><properties><param name="init_patience_value" value="3"/>
    <param name="sit_shifttop" value="6"/></properties></client_type>
  <client_type name="man"><properties><param name="combo_type" value="2"/></properties></client_type>
</client_types>)";

// The client's service animations by optional client type and service.
inline const char* kStationTestPoolsXml = R"(<animation_pools>
  <animation_pool name="ClientService"><properties><param name="client_type" value="no"/>
    <param name="service" value="yes"/></properties><widgetfactories>
    <widgetfactory type="WidgetFactory" name="lady_dress"><widgetstring><widget type="rect_widget"
      name="lady_dress" visible="yes" width="4" height="4" extraparams="\state=-1"/></widgetstring>
    </widgetfactory></widgetfactories></animation_pool>
</animation_pools>)";

// A station of the kind at (100, 200): seats "client0", "client1" (and a
// stray "client3"), the worker's spot, the queue marker's spot, and the
// children given.
inline std::string StationXml(const std::string& kind, const std::string& name, const std::string& attributes,
                              const std::string& children) {
  // Every station stands at (100, 200). Its spots are offsets, so the seats fall at (110, 220) and
  // (140, 220), the worker at (70, 205), and the queue marker at (105, 160) with z 7. Both looks
  // are 60 x 40; "highlight" starts hidden. The attributes go inside the opening tag and the
  // children after the two looks.
  return R"(<widget type=")" + kind + R"(" name=")" + name + R"(" visible="yes" anchor_left="100"
      anchor_top="200" )" +
         attributes + R"(><spots><spot name="client0" posx="10" posy="20" z="0"/>
      <spot name="client1" posx="40" posy="20" z="0"/><spot name="client3" posx="99" posy="99" z="0"/>
      <spot name="worker" posx="-30" posy="5" z="0"/><spot name="queue" posx="5" posy="-40" z="7"/></spots>
      <widgets><widget type="rect_widget" name="normal" visible="yes" width="60" height="40"/>
      <widget type="rect_widget" name="highlight" width="60" height="40"/>)" +
         children + "</widgets></widget>";
}

// A service container of that service, with its timer.
inline std::string ServiceChildXml(const std::string& service) {
  // The container's name is "service_" followed by the service, so "dress" gives "service_dress".
  // Its "timer" child starts with speedup 0, which a hurry switches to -1.
  return R"(<widget type="group_widget" name="service_)" + service + R"("><widgets>
      <widget type="rect_widget" name="timer" extraparams="\speedup=0"/></widgets></widget>)";
}

// The combo widget starts with no type, count 0 and not ready; tests change these properties
// directly.
inline const char* kStationTestComboXml =
    R"(<widget type="rect_widget" name="combo" extraparams="\combo_type=0\combo_value=0\combo_ready=no"/>)";

// The board on a test screen with the queue markers' templates. Without a
// salon a worker finds no route and arrives at once; salon_ has the worker
// paths A(0,0) - B(100,0) - C(100,100).
class StationTest : public ::testing::Test {
 protected:
  // Each test starts with an empty log and a new board. The board holds two widget factories,
  // "queue" and "queue_animation", whose %name%, %anchor_left%, %anchor_top%, %z% and %text%
  // placeholders are filled when a marker is made. Services, station types and pools are loaded
  // onto the board. Client types stay on the fixture, because the board does not serve them.
  // salon_ is built here but not handed to the board.
  void SetUp() override {
    stationLog.clear();
    board_ = CreateWithParams<TStationTestBoard>();
    LoadObject(board_.get(), Node(R"(<widget type="group_widget" name="board" visible="yes"><widgetfactories>
        <widgetfactory type="WidgetFactory" name="queue"><widgetstring><widget type="rect_widget"
          name="%name%queue" visible="yes" anchor_left="%anchor_left%" anchor_top="%anchor_top%" z="%z%"
          extraparams="\text=%text%\animated=no"/></widgetstring></widgetfactory>
        <widgetfactory type="WidgetFactory" name="queue_animation"><widgetstring><widget type="rect_widget"
          name="%name%queue" visible="yes" anchor_left="%anchor_left%" anchor_top="%anchor_top%" z="%z%"
          extraparams="\text=%text%\animated=yes"/></widgetstring></widgetfactory>
        </widgetfactories></widget>)")
                                 .get());
    LoadObject(board_->services.get(), Node(kStationTestServicesXml).get());
    LoadObject(board_->stationTypes.get(), Node(kStationTestTypesXml).get());
    LoadObject(board_->pools.get(), Node(kStationTestPoolsXml).get());
    clientTypes_ = CreateWithParams<TClientTypeCollection>();
    LoadObject(clientTypes_.get(), Node(kStationTestClientTypesXml).get());
    salon_ = CreateWithParams<TSalonDef>();
    LoadObject(salon_.get(), Node(R"(<salon_def name="salon"><worker_paths><spots>
        <spot name="A" posx="0" posy="0"/><spot name="B" posx="100" posy="0"/><spot name="C" posx="100" posy="100"/>
        </spots><segments><segment from="A" to="B"/><segment from="B" to="C"/></segments></worker_paths>
        </salon_def>)")
                                 .get());
    // Putting the board on the test screen also lets tests move the pointer through
    // screen_->cursor.
    screen_->SetWindow(board_);
  }
  void TearDown() override {
    // The stations and workers let go of each other and of their clients
    // when they leave the board.
    board_->stations->Clear();
    // Walks a snapshot of the children, so marking them dead does not change the list being
    // walked; RemoveDead then drops them in one step.
    for (const Ref<IWidget>& child : board_->GetChildren()->Snapshot()) child->SetDead(true);
    board_->GetChildren()->RemoveDead();
  }

  // A parse failure is reported together with the XML text, but the null node is still returned;
  // callers then fail on their own checks.
  static Ref<IHierStorage> Node(const std::string& xml) {
    Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
    EXPECT_TRUE(node) << xml;
    return node;
  }

  // A widget of the board made from its definition.
  template <class T>
  Ref<T> Place(const std::string& xml) {
    // An object whose class is not T is reported and returned as null without being added; any
    // other widget joins the board's children.
    Ref<TAbstractObject> object = CreateObjectFromNode(Node(xml).get());
    Ref<T> widget(dynamic_cast<T*>(object.get()));
    EXPECT_TRUE(widget) << xml;
    if (widget) board_->AddWidget(Ref<IWidget>(widget.get()));
    return widget;
  }

  // A station of the kind and type on the board and in its list.
  template <class T = TStation>
  Ref<T> NewStation(const std::string& type, const std::string& attributes = "",
                    const std::string& children = "", const std::string& kind = TStation::kTypeName,
                    const std::string& name = "") {
    // The default name is "station_" followed by the type. Tests that make several stations of one
    // type pass their own names. The station type is looked up by name and set before the station
    // joins the board's station list.
    Ref<T> station =
        Place<T>(StationXml(kind, name.empty() ? "station_" + type : name, attributes, children));
    if (!station) return station;
    station->SetStationType(board_->stationTypes->GetStationType(Value(type)));
    board_->stations->AddStation(Ref<IStation>(station.get()));
    return station;
  }

  // The player's own figure ("show_queue") or a hired worker, at home.
  Ref<TWorker> NewWorker(const std::string& name, bool main, int x = 0, int y = 0) {
    // The worker is placed where the test says; "show_queue" is added only for the player's own
    // figure.
    const std::string place =
        "anchor_left=\"" + std::to_string(x) + "\" anchor_top=\"" + std::to_string(y) + "\"";
    return Place<TWorker>(R"(<widget type="Kalio_worker" name=")" + name + R"(" visible="yes" )" + place +
                          (main ? R"( show_queue="yes")" : "") + "/>");
  }

  // A client wanting the services in order, of the type (none: no type).
  Ref<TStationTestClient> NewClient(const std::string& name, const std::vector<std::string>& services,
                                    const std::string& type = "lady") {
    // Only the client's name is given as a parameter. The services and type are set directly on
    // the fields, and no station is attached yet.
    Ref<TStationTestClient> client = CreateWithParams<TStationTestClient>("\\name=" + name);
    client->services = services;
    if (!type.empty()) client->type = clientTypes_->GetClientType(Value(type));
    return client;
  }

  // The log since the last call.
  static std::vector<std::string> TakeLog() {
    // Swapping hands back everything logged since the last call and leaves the shared log empty.
    std::vector<std::string> out;
    out.swap(stationLog);
    return out;
  }

  // Made with the fixture, before SetUp places the board on it.
  Ref<TSceneOwner> screen_ = MakeRef<TSceneOwner>();
  Ref<TStationTestBoard> board_;
  Ref<TClientTypeCollection> clientTypes_;
  Ref<TSalonDef> salon_;
};

}  // namespace kalio::testing_support
