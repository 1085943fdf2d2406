// The client manager: when the next client walks in (the arrival
// schedule), which type it is and whether it is a VIP, and which services
// it asks for within the level's budget. Made by the board at every level
// start from the level's "client_appearance": its parameters ("rate_full",
// "rate_normal", "rate_empty", "max_clients", "budget_min", "budget_max",
// "min_services", "vip_list", "client" + N, "service_names" + N, "today_" +
// type, "day_preferences") and the children "available_services" (service
// -> weight) and "clients_probability" (client type -> weight). Every
// random number comes from the engine's generator, so a run started with
// the same seed makes the same clients.
#pragma once

#include <string>

#include "framework/params.h"
#include "game/clients/arrival_schedule.h"
#include "game/game_interfaces.h"

namespace kalio {

class TClientManager : public TParamsPropertyObject, public virtual IClientManager {
 public:
  static constexpr const char* kAvailableServices = "available_services";
  static constexpr const char* kClientsProbability = "clients_probability";
  // The template of a client of type T is kClientTemplatePrefix + T.
  static constexpr const char* kClientTemplatePrefix = "client_";
  static constexpr const char* kCash = "cash";
  // A client's services are drawn in at most this many passes.
  static constexpr int kMaxServicePasses = 10;
  // The board's counter of the play time (ms).
  static constexpr int kPlayTimeCounter = 4;

  void Create() override;
  void Init(IGameBoardControl* board, IHierStorage* node, int freeSeats) override;
  void ReleaseBoard() override;
  void Advance(int ms) override { schedule_.Advance(ms); }
  bool IsClientDue(int available) override;
  Ref<IClient> NextClient(bool forceVip) override;
  void FillServices(IClient* client) override;
  void ApplyUserCustom(IParamsPropertyObject* custom) override;
  Ref<IParamCollection> GetServiceCounts() const override { return serviceCounts_; }

  int ClientsCreated() const { return created_; }
  int ClientsServed() const { return served_; }
  int MaximumClients() const { return maximum_; }
  int MinimumServices() const { return minServices_; }
  int TotalWeight() const { return totalWeight_; }
  const TArrivalSchedule& Schedule() const { return schedule_; }
  Ref<IParamCollection> GetAvailableServices() const { return availableServices_; }
  Ref<IParamCollection> GetClientProbabilities() const { return clientProbabilities_; }
  Ref<IParamCollection> GetTodayCounts() const { return todayCounts_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  int IntParam(const std::string& name, int def) const;
  // Each "service=factor" pair of "day_preferences" whose service is
  // available multiplies its weight (a factor that is no number is 1).
  void ApplyDayPreferences();
  // Draws services for the client's type within the budget; the passes.
  int DrawServices(IClientType* type, IParamCollection* list, int& sum);
  // Adds the service with its cost when its chance (the type's
  // probability x the service's weight, in percent) comes up; alone: not
  // when it is another service's additional one.
  bool TryService(IClientType* type, const std::string& name, bool alone, IParamCollection* list, int& sum);
  void TrimToBudget(IParamCollection* list, int sum);
  void OrderServices(IClientType* type, IParamCollection* list);
  Ref<IService> ServiceDef(const std::string& name) const;

  Ref<IClientTypeCollection> clientTypes_;
  int created_ = 0;
  int served_ = 0;
  int maximum_ = 0;
  // The level's board: a plain back reference, dropped by Release.
  IGameBoardControl* board_ = nullptr;
  TArrivalSchedule schedule_;
  Ref<TParamCollection> availableServices_;
  Ref<TParamCollection> clientProbabilities_;
  int totalWeight_ = 0;
  std::string lastType_;
  int streak_ = 0;
  Ref<TParamCollection> todayCounts_;
  int minServices_ = 2;
  Ref<TParamCollection> serviceCounts_;
  bool weightLogged_ = false;
};

}  // namespace kalio
