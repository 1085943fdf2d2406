/*
 * Decides when the next client comes, which type it is and which services it wants, from params
 * loaded under the "client_appearance" tag. Init must run first: it takes the board, finds the
 * game's client types through the board's screen, starts the arrival schedule, sets the client cap
 * and resets the type history. After that, IsClientDue asks the schedule, NextClient makes and
 * initialises a client widget, and FillServices gives a client a list. That list is drawn against
 * the budget, trimmed, ordered by station layer and closed with "cash". The params "client<n>" and
 * "service_names<n>" override the random draws for one client.
 */
#include "game/clients/client_manager.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/clients/client_draws.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "widgets/control_widget.h"
#include "widgets/widget_classes.h"

namespace kalio {

namespace {

// The game's published client types, reached from the board through its
// screen.
Ref<IClientTypeCollection> GameClientTypes(IGameBoardControl* board) {
  // Each step of the chain can be missing: the board as widget owner, its window as event handler,
  // or the screen owner. Any missing step yields null.
  auto* owner = dynamic_cast<IWidgetOwner*>(board);
  Ref<TAbstractObject> window = owner ? owner->GetWindow() : nullptr;
  auto* handler = dynamic_cast<IEventHandler*>(window.get());
  Ref<TAbstractObject> game = handler ? handler->GetScreenOwner() : nullptr;
  auto* screenOwner = dynamic_cast<IGameScreenOwner*>(game.get());
  return screenOwner ? screenOwner->GetParam(kClientTypesParam).AsObjectOf<IClientTypeCollection>() : nullptr;
}

// Empty parts are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A real in general format with digits significant digits: fixed notation
// unless the exponent is below -4 or not below digits ("1.23E3").
std::string FormatGeneral(double value, int digits) {
  if (!std::isfinite(value) || value == 0) return "0";
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
  if (ec != std::errc()) return "0";
  std::string sci(buf, ptr);
  const bool negative = sci.front() == '-';
  if (negative) sci.erase(0, 1);
  const size_t e = sci.find('e');
  // to_chars writes a signed exponent, as in "1.23e+03", which atoi reads as 3.
  const int exponent = std::atoi(sci.c_str() + e + 1);
  std::string mantissa;
  for (char c : sci.substr(0, e))
    if (c != '.') mantissa += c;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::string out = negative ? "-" : "";
  // Examples with 3 digits: 1234.5 becomes mantissa "123" with exponent 3, so "1.23E3". 12.5 gives
  // "125" with exponent 1, so "12.5". 100 gives "1", padded to "100".
  if (exponent < -4 || exponent >= digits) {
    out += mantissa.substr(0, 1);
    if (mantissa.size() > 1) out += "." + mantissa.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  // Example: 0.05 has mantissa "5" and exponent -2, giving "0." plus one zero plus "5".
  if (exponent < 0) return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (mantissa.size() <= whole) return out + mantissa + std::string(whole - mantissa.size(), '0');
  return out + mantissa.substr(0, whole) + "." + mantissa.substr(whole);
}

std::string ParamString(IParamsPropertyObject* object, const std::string& name) {
  return object ? object->GetParams()->GetParamValue(name, Value("")).AsString() : std::string();
}

}  // namespace

void TClientManager::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "client_appearance";
  availableServices_ = NewParamCollection();
  clientProbabilities_ = NewParamCollection();
  todayCounts_ = NewParamCollection();
  serviceCounts_ = NewParamCollection();
}

void TClientManager::DoLoad(IHierStorage* node) {
  TParamsPropertyObject::DoLoad(node);
  // Cleared first so that a load replaces these two lists rather than merging into them. The type
  // and service counts are left as they are.
  availableServices_->Clear();
  clientProbabilities_->Clear();
  LoadObjectChild(availableServices_.get(), node, kAvailableServices, 0);
  LoadObjectChild(clientProbabilities_.get(), node, kClientsProbability, 0);
}

void TClientManager::DoSave(IHierStorage* node) {
  TParamsPropertyObject::DoSave(node);
  // An empty list writes no child.
  if (availableServices_->Count() > 0) SaveObjectChild(availableServices_.get(), node, kAvailableServices);
  if (clientProbabilities_->Count() > 0)
    SaveObjectChild(clientProbabilities_.get(), node, kClientsProbability);
}

int TClientManager::IntParam(const std::string& name, int def) const {
  return static_cast<int>(params_->GetParamValue(name, Value(def)).AsInt(def));
}

Ref<IService> TClientManager::ServiceDef(const std::string& name) const {
  Ref<IServiceCollection> services = board_ ? board_->GetServices() : nullptr;
  return services && !name.empty() ? services->GetService(Value(name)) : nullptr;
}

void TClientManager::Init(IGameBoardControl* board, IHierStorage* node, int freeSeats) {
  board_ = board;
  // board_ must be set before the lookups below. Loading the node comes next, so the schedule, the
  // cap and the scripts all read the loaded params.
  clientTypes_ = GameClientTypes(board);
  if (node) LoadObject(this, node);
  schedule_.Start(IntParam("rate_empty", 0), freeSeats);
  created_ = served_ = 0;
  maximum_ = IntParam("max_clients", 0);
  Ref<IKalioLevelDef> level = board_ ? board_->GetLevelDef() : nullptr;
  if (maximum_ == 0 && level) {
    const int expert = static_cast<int>(level->GetParams()->GetParamValue("expert_money", Value(0)).AsInt(0));
    const int budgetMin = IntParam("budget_min", 0);
    const int budgets = budgetMin + IntParam("budget_max", budgetMin);
    // Without "max_clients", the cap is 0.9 of the level's expert money, doubled, divided by
    // budget_min plus budget_max. Example: expert 1000, budget_min 50, budget_max 80 gives 900 * 2
    // / 130 = 13.
    maximum_ = RoundHalfEven(0.9 * expert) * 2 / std::max(1, budgets);
  }
  minServices_ = IntParam("min_services", 2);
  ApplyDayPreferences();
  // A "today_<type>" param that parses overwrites params of that type in the collection taken from
  // the game.
  if (clientTypes_)
    for (int i = 0; i < clientTypes_->Count(); ++i)
      if (Ref<IClientType> type = clientTypes_->GetClientType(Value(i)))
        if (Ref<IParamCollection> today = ParamsFromString(ParamString(this, "today_" + type->GetName())))
          CopyParams(today.get(), type->GetParams().get());
  // The draw total is the sum of the "clients_probability" values. NextClient draws nothing while
  // this total is 0 or below.
  totalWeight_ = 0;
  for (int i = 0; i < clientProbabilities_->Count(); ++i)
    totalWeight_ += static_cast<int>(clientProbabilities_->ParamAt(i)->GetValue().AsInt(0));
  lastType_.clear();
  streak_ = 0;
  todayCounts_->Clear();
}

void TClientManager::ReleaseBoard() {
  board_ = nullptr;
  clientTypes_.reset();
}

void TClientManager::ApplyDayPreferences() {
  Ref<IParamCollection> preferences = ParamsFromString(ParamString(this, "day_preferences"));
  if (!preferences) return;
  for (int i = 0; i < preferences->Count(); ++i) {
    Ref<IParam> preference = preferences->ParamAt(i);
    Ref<IParam> service = availableServices_->GetItem(Value(preference->GetName()));
    if (!service) continue;
    const double factor = preference->GetValue().AsDouble(1.0);
    // Example: an available service at 40 with a preference of 1.5 becomes 60. Preferences that
    // name services not available are skipped.
    service->SetValue(Value(service->GetValue().AsDouble(0) * factor));
  }
}

void TClientManager::ApplyUserCustom(IParamsPropertyObject* custom) {
  if (custom) CopyParams(custom->GetParams().get(), params_.get());
  ApplyDayPreferences();
}

bool TClientManager::IsClientDue(int available) {
  // The rates are read on every call, so a changed param counts at the next check.
  const TArrivalRates rates{IntParam("rate_full", 0), IntParam("rate_normal", 0), IntParam("rate_empty", 0)};
  return schedule_.IsClientDue(rates, available, {created_, served_, maximum_});
}

Ref<IClient> TClientManager::NextClient(bool forceVip) {
  // The client is counted as sent before any check, so the schedule moves on even when no client
  // comes out.
  schedule_.ClientSent();
  if (!clientTypes_ || !board_) return nullptr;
  // A "client<n>" param, where n is the number of clients made so far, names the type directly. An
  // unknown name falls back to the weighted draw.
  const std::string scripted = ParamString(this, "client" + std::to_string(created_));
  Ref<IClientType> type = scripted.empty() ? nullptr : clientTypes_->GetClientType(Value(scripted));
  if (!type) {
    if (totalWeight_ <= 0) {
      // Nothing to draw from: no client, rather than a number from an
      // empty range.
      if (!weightLogged_)
        WriteLog("TClientManager.NextClient: Err = the client weights (\"clients_probability\") add up to " +
                     std::to_string(totalWeight_) + "; no client is drawn",
                 LogLevel::Warning);
      weightLogged_ = true;
      return nullptr;
    }
    std::vector<TWeightedName> weights;
    for (int i = 0; i < clientProbabilities_->Count(); ++i) {
      Ref<IParam> p = clientProbabilities_->ParamAt(i);
      weights.push_back({p->GetName(), static_cast<int>(p->GetValue().AsInt(0))});
    }
    const TTypePickHistory history{
        created_, streak_, lastType_, [this](const std::string& name) {
          return static_cast<int>(todayCounts_->GetParamValue(name, Value(0)).AsInt(0));
        }};
    type = clientTypes_->GetClientType(Value(PickClientType(weights, totalWeight_, history, os::RandomInt)));
  }
  if (!type) return nullptr;
  const std::string name = type->GetName();
  todayCounts_->SetParam(name, Value(todayCounts_->GetParamValue(name, Value(0)).AsInt(0) + 1));
  if (name != lastType_) {
    lastType_ = name;
    streak_ = 1;
  } else {
    ++streak_;
  }
  auto* owner = dynamic_cast<IWidgetOwner*>(board_);
  Ref<TParamCollection> params = NewParamCollection();
  // The widget's name is the 0-based count before this client, while the VIP list uses the 1-based
  // count after it. So the third client is named "2" and is VIP when "vip_list" contains ",3,".
  params->SetParam("name", Value(std::to_string(created_)));
  Ref<IWidget> widget =
      owner ? owner->CreateFromFactory(kClientTemplatePrefix + name, params.get()) : nullptr;
  Ref<IClient> client(dynamic_cast<IClient*>(widget.get()));
  if (!client) return nullptr;
  ++created_;
  const std::string vipList = ParamString(this, "vip_list");
  client->SetVip(forceVip || vipList.find("," + std::to_string(created_) + ",") != std::string::npos);
  client->Init(type, dynamic_cast<IStationOwner*>(board_));
  return client;
}

// ---- Services ---------------------------------------------------------------------

bool TClientManager::TryService(IClientType* type, const std::string& name, bool alone,
                                IParamCollection* list, int& sum) {
  // The product of the type's probability and the available value is compared with r in [0, 100)
  // after dividing by 100. Example: 50 and 100 make 5000, so r must be below 50, a 50% chance.
  const double chance = type->GetServiceProbability(name) * availableServices_->Get(name).AsDouble(0);
  const int r = os::RandomInt(100);
  Ref<IService> service = ServiceDef(name);
  if (!(r < chance / 100) || !service) return false;
  // An additional service comes only with its primary one.
  if (alone && !ParamString(service.get(), "primary_service_name").empty()) return false;
  const int cost = static_cast<int>(service->GetParams()->GetParamValue("cost", Value(0)).AsInt(0));
  list->SetParam(service->GetName(), Value(cost));
  sum += cost;
  return true;
}

int TClientManager::DrawServices(IClientType* type, IParamCollection* list, int& sum) {
  const int budget = IntParam("budget_min", 0);
  int tries = 0;
  // Passes repeat until sum reaches budget_min and minServices_ are chosen, at most
  // kMaxServicePasses times. The pass count is returned and logged as WhileTries.
  while (!(sum >= budget && list->Count() >= minServices_) && tries < kMaxServicePasses) {
    ++tries;
    if (list->Count() == availableServices_->Count()) break;
    for (int i = 0; i < availableServices_->Count(); ++i) {
      const std::string name = availableServices_->ParamAt(i)->GetName();
      if (list->Has(name) || !TryService(type, name, true, list, sum)) continue;
      // A taken primary service gives its additional service a chance in the same pass. This
      // happens only if the additional service is available, defined and not yet listed.
      const std::string additional = ParamString(ServiceDef(name).get(), "additional_service_name");
      if (!additional.empty() && availableServices_->Has(additional) && ServiceDef(additional) &&
          !list->Has(additional))
        TryService(type, additional, false, list, sum);
    }
  }
  return tries;
}

void TClientManager::TrimToBudget(IParamCollection* list, int sum) {
  const int budgetMax = IntParam("budget_max", IntParam("budget_min", 0));
  // Stops when nothing is left to take.
  while (sum > budgetMax && list->Count() > 0) {
    Ref<IParam> item = list->ParamAt(os::RandomInt(list->Count()));
    const std::string additional = ParamString(ServiceDef(item->GetName()).get(), "additional_service_name");
    // When the picked service's additional service is listed, that one is removed instead.
    // Example: sum 120, max 100, and the pick has a listed additional costing 30. The additional
    // is removed, and the sum of 90 ends the loop.
    Ref<IParam> victim =
        !additional.empty() && list->Has(additional) ? list->GetItem(Value(additional)) : item;
    sum -= static_cast<int>(victim->GetValue().AsInt(0));
    list->Delete(Value(victim->GetName()));
  }
}

void TClientManager::OrderServices(IClientType* type, IParamCollection* list) {
  // Station types are found only when the board's collection is a TPersistCollection; otherwise no
  // service has a station.
  auto* stationTypes = dynamic_cast<TPersistCollection*>(board_ ? board_->GetStationTypes().get() : nullptr);
  const TStationOfService stationOf = [&](const std::string& name) -> std::optional<TStationLayer> {
    const std::string stationName = ParamString(ServiceDef(name).get(), "station_type_name");
    if (!stationTypes || stationName.empty()) return std::nullopt;
    auto* stationType = dynamic_cast<IParamsPropertyObject*>(stationTypes->GetItem(Value(stationName)).get());
    if (!stationType) return std::nullopt;
    return TStationLayer{
        stationType->GetName(),
        static_cast<int>(stationType->GetParams()->GetParamValue("layer", Value(0)).AsInt(0))};
  };
  std::vector<TPricedService> services;
  for (int i = 0; i < list->Count(); ++i) {
    Ref<IParam> item = list->ParamAt(i);
    services.push_back({item->GetName(), static_cast<int>(item->GetValue().AsInt(0))});
  }
  // A type whose "chudik" param is "yes" orders its stations by descending layer and counts layer
  // 1 as kOddClientLayerOne.
  const bool odd = ParamString(type, "chudik") == "yes";
  // The list is rebuilt from the ordered copy, so services without a station leave it here. The
  // others keep their prices.
  list->Clear();
  for (const TPricedService& service : OrderByStationLayer(services, odd, stationOf, os::RandomInt))
    list->SetParam(service.name, Value(service.value));
}

void TClientManager::FillServices(IClient* client) {
  Ref<IClientType> type = client ? client->GetClientType() : nullptr;
  if (!type) return;
  ++served_;
  // k is this client's 0-based index among the clients filled; it selects "service_names<k>".
  const int k = served_ - 1;
  Ref<IParamCollection> list = client->GetServices();
  int sum = 0;
  int tries = 0;
  const std::string scripted = ParamString(this, "service_names" + std::to_string(k));
  if (!scripted.empty()) {
    // Scripted names are separated by ';', undefined ones are skipped, and the list is not cleared
    // first. sum stays 0 on this path, so TrimToBudget removes nothing while budget_max is 0 or
    // more.
    for (const std::string& name : Split(scripted, ';'))
      if (Ref<IService> service = ServiceDef(name))
        list->SetParam(service->GetName(), service->GetParams()->GetParamValue("cost", Value(0)).AsInt(0));
  } else {
    list->Clear();
    tries = DrawServices(type.get(), list.get(), sum);
  }
  TrimToBudget(list.get(), sum);
  OrderServices(type.get(), list.get());
  // "cash" last, whatever the script said.
  list->Delete(Value(kCash));
  list->SetParam(kCash, Value(0));
  // The play-time counter is in milliseconds: 83456 logs as time=83.5.
  const double seconds = (board_ ? board_->GetCounter(kPlayTimeCounter) : 0) / 1000.0;
  WriteLog(" TClientManager.FillServices: " + std::to_string(created_) +
           ";time=" + FormatGeneral(seconds, 3) + ";WhileTries=" + std::to_string(tries) +
           ";LastFreeStation=" + std::to_string(schedule_.Phase()) +
           ";TimeLastClient=" + std::to_string(schedule_.TimeSinceLast()) + ";ClientType=" + type->GetName());
  for (int i = 0; i < list->Count(); ++i) {
    const std::string name = list->ParamAt(i)->GetName();
    // Every listed service, "cash" included, adds one to its tally.
    serviceCounts_->SetParam(name, Value(serviceCounts_->GetParamValue(name, Value(0)).AsInt(0) + 1));
  }
}

Ref<IClientManager> NewClientManager() { return CreateWithParams<TClientManager>(); }

}  // namespace kalio
