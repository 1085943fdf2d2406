// Stations: the places where clients are served. "Kalio_station" seats a
// queue of clients on its spots "client0", "client1", ..., runs the service
// of the first one with the worker the board sends (its timers depend on
// the station's upgrade level), shows the service with animations from the
// board's pool, asks the board for the service's mini-game, and tells the
// client and the board when the service is over. Its kinds:
// "Kalio_station_bonus" (the player picks one of the finished clients),
// "Kalio_station_musicbox" (every station's clients grow more patient while
// it plays) and "Kalio_station_Candy" (a limited number of candies).
//
// Every operation may call back into the station through the board, the
// worker or a client (a service that ends at once releases the worker,
// which ends its task; a paying client leaves): the station keeps itself
// and what it works on alive by strong references while it calls out, and
// walks copies of the lists a callback may change.
//
// The class is split into files by concern: station.cpp (attaching,
// loading, the queue, places, highlight, hit tests, markers),
// station_service.cpp (services, timers, workers, speed-up, combos,
// charity) and station_kinds.cpp (the bonus, music-box and candy
// stations).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/defs/path_graph.h"
#include "game/defs/station_types.h"
#include "game/game_interfaces.h"
#include "widgets/widget_classes.h"

namespace kalio {

class TStation : public TVisualGroupWidget, public virtual IStation {
 public:
  static constexpr const char* kTypeName = "Kalio_station";
  // Children.
  static constexpr const char* kComboChild = "combo";
  static constexpr const char* kContourChild = "contour";
  static constexpr const char* kNormalChild = "normal";
  static constexpr const char* kHighlightChild = "highlight";
  static constexpr const char* kServiceChildPrefix = "service_";
  static constexpr const char* kTimerChild = "timer";
  // Spots: the seats "client" + queue index, the worker's place, the
  // queue marker's place.
  static constexpr const char* kClientSpotPrefix = "client";
  static constexpr const char* kWorkerSpot = "worker";
  static constexpr const char* kQueueSpot = "queue";
  // The board's marker of a station is named station name + this.
  static constexpr const char* kMarkerSuffix = "queue";
  // Templates (the station's own, else its board's).
  static constexpr const char* kQueueTemplate = "queue";
  static constexpr const char* kQueueAnimationTemplate = "queue_animation";
  static constexpr const char* kFakeServiceAnimationTemplate = "client_fake_service_animation";
  // A client's posture child, copied when the pool has no animation.
  static constexpr const char* kClientPostureChild = "client_animation";
  // The board's effects.
  static constexpr const char* kServiceCostEffect = "service_cost";
  static constexpr const char* kCharityEffect = "charity";
  // The service of the cash desk.
  static constexpr const char* kCashService = "cash";
  // Each click on a running service adds this much double pace.
  static constexpr int kSpeedUpStep = 2000;
  // Queue markers are drawn over the salon.
  static constexpr int kMarkerDepth = 10000;
  // Charity effects of the clients in the queue are drawn this far apart.
  static constexpr int kCharityRowHeight = 20;

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  // Leaving the board: the station lets go of its clients and workers
  // (they hold it too).
  void Detach() override;
  void ClearContent() override;
  void Update(int dt) override;

  // IStation
  Ref<IParamsPropertyObject> GetStationType() const override { return stationType_; }
  void SetStationType(const Ref<IParamsPropertyObject>& type) override;
  bool ReservePlace() override;
  bool CancelReservation() override;
  bool AddClient(const Ref<IClient>& client, bool inTransit) override;
  Ref<IClient> GetFirstClient() override;
  Ref<IClient> TakeClient() override;
  void ReturnClient(const Ref<IClient>& client) override;
  Ref<IClient> PopClient(bool inTransit) override;
  bool HasFreePlace() override;
  int GetState() const override { return state_; }
  bool CanServe(IClient* client) override;
  bool HasClientInTransit() const override { return static_cast<bool>(inTransit_); }
  void ReleaseClient(IClient* client) override;
  double GetPatienceRate() override;
  double GetPatienceMultiplier() const override { return patienceMultiplier_; }
  void SetPatienceMultiplier(double value) override;
  void SetPatienceFactor(const std::string& source, double factor) override;
  void SetHighlight(bool on) override;
  bool GetHighlight() const override { return highlighted_; }
  Ref<IWorker> GetWorker() const override { return worker_; }
  void SetWorker(const Ref<IWorker>& worker) override;
  Ref<IWorker> GetBoundWorker() const override { return boundWorker_; }
  void SetBoundWorker(const Ref<IWorker>& worker) override { boundWorker_ = worker; }
  void MiniGameFinished(int result, const IParamCollection* params) override;
  void StartDelayed(int ms) override;
  bool SpeedUp() override;
  Ref<IClient> ClientAt(TPoint point) override;
  bool HitTestStation(TPoint point, bool contourOnly, bool contourWins) override;
  TPoint GetNextClientSpot() override;
  TPoint GetWorkerSpot() override;
  int GetUpgradeLevel() const override { return upgrade_level_; }
  void ShowQueueMarker(int number, bool animated) override;
  void HideQueueMarker() override;
  bool CanMainWorkerQueue() const override { return mainWorkerCanQueue_ && !boundWorker_; }
  void SetMainWorkerCanQueue(bool can) override { mainWorkerCanQueue_ = can; }
  Ref<IClientCollection> GetClients() const override { return queue_; }
  void RemoveAllClients() override;

  // The operations the kinds of station change.
  // Starts the first client's service with the working worker; false when
  // nothing starts.
  virtual bool TryStartService();
  // The service is over: the client is billed (paid) and moves on.
  virtual void FinishService(bool paid);
  virtual void PrepareSmallMiniGame(IService* service, IClient* client);
  // Seats the client at the end of the queue (once).
  virtual void EnqueueClient(const Ref<IClient>& client);

  bool IsCashStation() const { return is_cash_station_; }
  int Capacity() const { return capacity_; }
  int ReservedPlaces() const { return reservedPlaces_; }
  int ServiceTimer() const { return serviceTimer_; }
  int WorkerTimer() const { return workerTimer_; }
  int DelayTimer() const { return delayTimer_; }
  int SpeedUpTimer() const { return speedupTimer_; }
  int ComboCount() const { return comboCount_; }
  int MiniGameResult() const { return miniGameResult_; }
  IWidget* ServiceContainer() const { return serviceContainer_.get(); }
  IParamCollection* SmallMiniGameParams() const { return smallMiniGameParams_.get(); }
  Ref<ISpot> FindSpot(const std::string& name) const { return spots_->GetSpot(Value(name)); }
  IStationBoard* Board() const { return board_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  void SetState(int state);
  // Shown (visible and restarted) or hidden (paused).
  void ShowChild(const std::string& name, bool on);
  Ref<IService> FindService(IClient* client) const;
  bool IsQueued(IClient* client) const;
  // The client leaves the queue and its seat.
  virtual void RemoveFromQueue(IClient* client);
  void RepositionQueue();
  void PlaceClient(IClient* client, int index, bool walk);
  // What a client here does next (after arriving and after each service).
  void ClientArrived(const Ref<IClient>& client);
  void StartService(const IParamCollection* params);
  void SetServiceContainer(const Ref<IWidget>& container);
  void ReleaseWorker();
  // The station's own service (its property "service"), started with the
  // working worker: the music box and the candy stand. False when it did
  // not start (no service, no container); the station then finishes.
  bool StartOwnService(int workerExtra, Ref<IService>* started);
  void StopSpeedUp();
  void RemoveSpeedUpFrom(IWidget* widget);
  void Combo(IClient* client);
  bool FireCombo(IClient* client);
  void Charity();
  TPoint Position() const;
  void RecomputePatienceMultiplier();
  // Lets go of every client, worker, container and animation.
  void ReleaseReferences();

  uint8_t state_ = kIdle;
  Ref<IParamsPropertyObject> stationType_;
  int upgrade_level_ = 0;
  bool is_cash_station_ = false;
  Ref<IWorker> worker_;
  Ref<IWorker> boundWorker_;
  // The parent board: a plain back reference, cleared on detach.
  IStationBoard* board_ = nullptr;
  bool highlighted_ = false;
  bool mainWorkerCanQueue_ = true;
  int delayTimer_ = 0;
  int workerTimer_ = 0;
  int serviceTimer_ = 0;
  int miniGameResult_ = 0;
  bool serviceIsMiniGame_ = false;
  int comboCount_ = 0;
  int capacity_ = 0;
  Ref<IClientCollection> queue_;
  Ref<IClient> inTransit_;
  // The multiplier is the base times the factors, recomputed whenever one
  // of them changes.
  double basePatienceMultiplier_ = 1.0;
  std::vector<std::pair<std::string, double>> patienceFactors_;
  double patienceMultiplier_ = 1.0;
  Ref<IWidget> combo_;
  // The pooled widgets inside the service container: pool kind, name.
  std::vector<std::pair<std::string, std::string>> animations_;
  Ref<IWidget> serviceContainer_;
  int cashClientsAtWorkerArrival_ = 0;
  int reservedPlaces_ = 0;
  Ref<TParamCollection> smallMiniGameParams_;
  Ref<IParamCollection> pendingServiceParams_;
  int speedupTimer_ = 0;
  std::vector<Ref<IWidget>> spedUp_;
  Ref<TSpotCollection> spots_;
  // How deep this station is in its own TryStartService calls, and the
  // cash desk's next client waiting for the next frame (see FinishService).
  int startDepth_ = 0;
  bool nextStartPending_ = false;
  bool reentryLogged_ = false;
};

// "Kalio_station_bonus": finished clients gather here and the player picks
// one of them with the mouse.
class TBonusStation : public TStation {
 public:
  static constexpr const char* kTypeName = "Kalio_station_bonus";

  void Update(int dt) override;
  Ref<IClient> TakeClient() override;
  Ref<IClient> PopClient(bool inTransit) override;
  IClient* SelectedClient() const { return selected_.get(); }

 protected:
  void RemoveFromQueue(IClient* client) override;
  void ReleaseSelected();

 private:
  Ref<IClient> selected_;
};

// "Kalio_station_musicbox": its worker plays the service named by its
// property "service"; meanwhile every station's patience multiplier is
// divided by the service's "patience_rate".
class TMusicBoxStation : public TStation {
 public:
  static constexpr const char* kTypeName = "Kalio_station_musicbox";

  bool TryStartService() override;
  void FinishService(bool paid) override;
  void Detach() override;
  // The rate in effect while playing, 0 otherwise.
  double ActiveRate() const { return activeRate_; }

 private:
  void ApplyFactor(double factor);

  double activeRate_ = 0;
};

// "Kalio_station_Candy": its worker hands out the candies named by its
// property "candies" (children, ";"-separated), the last one first; with
// none left the player's worker no longer queues it.
class TCandyStation : public TStation {
 public:
  static constexpr const char* kTypeName = "Kalio_station_Candy";
  static constexpr const char* kNotifyScenarioChild = "notify_scenario";
  // The board's call for attention.
  static constexpr int kNotifyAttention = 2;

  void SetOwner(IWidgetOwner* owner) override;
  void Notify(int code, TAbstractObject* object) override;
  bool TryStartService() override;
  const std::vector<std::string>& Candies() const { return candies_; }

 private:
  void GiveCandy();

  std::vector<std::string> candies_;
};

}  // namespace kalio
