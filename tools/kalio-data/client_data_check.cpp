/*
 * Checks the client data of one game screen. Client types, services and station types are first
 * indexed by folded name. Then each client type must carry its patience defaults, each service
 * must name a station type, and each level must name only known client types and services. Each
 * level's budget must also leave at least one service a client can afford. ParamList mirrors how
 * the game reads parameters: names without letter case, the later value winning, and the order in
 * which names first appeared kept. Level files are read through the host; failures there are
 * reported with the level data.
 */
#include "client_data_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/keyed_collection.h"
#include "framework/params.h"
#include "framework/value.h"

namespace kalio::datacheck {

namespace {

// A parameter list as the game reads it: names without letter case, a
// later value replacing an earlier one.
class ParamList {
 public:
  // The "param" children of e.
  void Read(pugi::xml_node e) {
    // An empty node has no children, so it reads nothing.
    for (pugi::xml_node p = e.child("param"); p; p = p.next_sibling("param"))
      Set(p.attribute("name").value(), p);
  }
  void Set(const std::string& name, pugi::xml_node node) {
    const std::string key = FoldKey(name);
    // The position is taken when a name is first seen; a later duplicate replaces spelling, value
    // and node but keeps that position. Example: "Cost"=1 then "cost"=2 gives one entry "cost"="2"
    // in the first place.
    if (!values_.count(key)) order_.push_back(key);
    values_[key] = {name, node.attribute("value").value(), node};
  }
  // Other's values win; names new to this list are appended in other's order.
  void Merge(const ParamList& other) {
    for (const std::string& key : other.order_) {
      const Entry& e = other.values_.at(key);
      Set(e.name, e.node);
    }
  }
  std::optional<std::string> Get(const std::string& name) const {
    auto it = values_.find(FoldKey(name));
    if (it == values_.end()) return std::nullopt;
    return it->second.value;
  }
  // Falls back to def when the name is missing or ParseIntText gives nothing.
  int Int(const std::string& name, int def) const {
    const std::optional<std::string> v = Get(name);
    const std::optional<int64_t> n = v ? ParseIntText(*v) : std::nullopt;
    return n ? static_cast<int>(*n) : def;
  }
  struct Entry {
    std::string name;
    std::string value;
    pugi::xml_node node;
  };
  // Entries come in first-seen order, each holding its latest value.
  std::vector<Entry> Entries() const {
    std::vector<Entry> out;
    for (const std::string& key : order_) out.push_back(values_.at(key));
    return out;
  }

 private:
  std::vector<std::string> order_;
  std::map<std::string, Entry> values_;
};

// The parameters of a parameter object ("properties").
ParamList PropertiesOf(pugi::xml_node e) {
  ParamList params;
  params.Read(e.child("properties"));
  return params;
}

// The named items of one of the screen's collections: folded name ->
// element, and the elements in order.
std::map<std::string, pugi::xml_node> Items(pugi::xml_node collection, const char* item,
                                            std::vector<pugi::xml_node>* all) {
  std::map<std::string, pugi::xml_node> items;
  for (pugi::xml_node e = collection.child(item); e; e = e.next_sibling(item)) {
    // Emplace keeps the first element of a folded name for lookups, while all still receives every
    // element, so duplicates are checked too.
    items.emplace(FoldKey(e.attribute("name").value()), e);
    if (all) all->push_back(e);
  }
  return items;
}

// "client" + N and "service_names" + N.
bool IsNumbered(const std::string& name, const std::string& stem) {
  // The stem matches without letter case and must be followed by at least one character, all
  // digits. Examples: "Client3" yes; "client", "clients" and "client3a" no.
  return name.size() > stem.size() && KeysEqual(std::string_view(name).substr(0, stem.size()), stem) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Semicolon-separated names with empty pieces dropped; spaces are kept. Example: "a;;b;" gives
// "a", "b"; "" gives none.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

class ClientDataChecker {
 public:
  ClientDataChecker(pugi::xml_node screen, LevelDataHost& host) : screen_(screen), host_(host) {}

  // The three maps must be filled before any check, since every check looks names up in them.
  void Run() {
    std::vector<pugi::xml_node> types, services;
    clientTypes_ = Items(screen_.child("client_types"), "client_type", &types);
    services_ = Items(screen_.child("services"), "service", &services);
    stationTypes_ = Items(screen_.child("station_types"), "station_type", nullptr);
    for (pugi::xml_node type : types) CheckClientType(type);
    for (pugi::xml_node service : services) CheckService(service);
    for (pugi::xml_node level = screen_.child("levels").child("level"); level;
         level = level.next_sibling("level"))
      CheckLevel(level);
  }

 private:
  void CheckClientType(pugi::xml_node type) {
    const ParamList params = PropertiesOf(type);
    const std::string name = type.attribute("name").value();
    // Only presence is checked, not the value.
    if (!params.Get("init_patience_value_def"))
      host_.ReportAt(type, "client type '" + name +
                               "' has no \"init_patience_value_def\": on a normal level its clients get 2 "
                               "hearts");
    if (!params.Get("patience_rate_def"))
      host_.ReportAt(type, "client type '" + name +
                               "' has no \"patience_rate_def\": on a normal level its clients' hearts last "
                               "30 s");
  }

  void CheckService(pugi::xml_node service) {
    const std::string name = service.attribute("name").value();
    const std::string station = PropertiesOf(service).Get("station_type_name").value_or("");
    // A screen without station types skips the unknown-station test.
    if (station.empty())
      host_.ReportAt(service, "service '" + name + "' has no \"station_type_name\": no station performs it");
    else if (!stationTypes_.empty() && !stationTypes_.count(FoldKey(station)))
      host_.ReportAt(service, "service '" + name + "' names unknown station type '" + station + "'");
  }

  void NeedClientType(pugi::xml_node where, const std::string& name) {
    // An empty client name is skipped.
    if (!name.empty() && !clientTypes_.count(FoldKey(name)))
      host_.ReportAt(where, "the client mix names unknown client type '" + name + "'");
  }
  void NeedService(pugi::xml_node where, const std::string& name) {
    if (!services_.count(FoldKey(name))) host_.ReportAt(where, "names unknown service '" + name + "'");
  }

  // The client types and services a parameter list names.
  void CheckNames(const ParamList& params) {
    for (const ParamList::Entry& e : params.Entries()) {
      // Values of "clientN" entries are client type names; values of "service_namesN" are
      // semicolon lists of services.
      if (IsNumbered(e.name, "client")) NeedClientType(e.node, e.value);
      if (IsNumbered(e.name, "service_names"))
        for (const std::string& service : SplitNames(e.value)) NeedService(e.node, service);
    }
  }

  void CheckLevel(pugi::xml_node ref) {
    const ParamList refParams = PropertiesOf(ref);
    const std::string file = refParams.Get("filename").value_or("");
    // A file that does not read is reported with the level data.
    pugi::xml_node level = file.empty() ? pugi::xml_node() : host_.ReadDefinition(ref, file);
    if (!level) return;
    // The file's properties overlaid with the reference's, so the reference wins, as in the level
    // data check.
    ParamList levelParams = PropertiesOf(level);
    levelParams.Merge(refParams);
    pugi::xml_node appearance = level.child("client_appearance");
    const ParamList params = PropertiesOf(appearance);
    ParamList weights, available;
    weights.Read(appearance.child("clients_probability"));
    available.Read(appearance.child("available_services"));
    // In both lists the param names are the client types or services; the values are weights.
    for (const ParamList::Entry& e : weights.Entries()) NeedClientType(e.node, e.name);
    for (const ParamList::Entry& e : available.Entries()) NeedService(e.node, e.name);
    CheckNames(params);
    // The day variants' parameters go over the appearance's.
    std::vector<std::pair<pugi::xml_node, ParamList>> days;
    for (pugi::xml_node custom = level.child("user_customs").child("user_custom"); custom;
         custom = custom.next_sibling("user_custom")) {
      const ParamList customParams = PropertiesOf(custom);
      CheckNames(customParams);
      // Each day starts from the appearance's parameters with the custom ones on top. The budget
      // is checked once per day, or once with the appearance alone when there are no days.
      ParamList day = params;
      day.Merge(customParams);
      days.emplace_back(custom, day);
    }
    if (days.empty()) days.emplace_back(appearance, params);
    // Without "client_appearance" the node is empty, so the report falls back to the level
    // element.
    for (const auto& [where, day] : days) CheckBudget(where ? where : level, levelParams, day, available);
  }

  // While a client's bill is above "budget_max" its services are taken away
  // one by one: when every service it may draw costs more than that, it
  // keeps none.
  void CheckBudget(pugi::xml_node where, const ParamList& levelParams, const ParamList& params,
                   const ParamList& available) {
    const int budgetMin = params.Int("budget_min", 0);
    // budget_max defaults to budget_min, which defaults to 0.
    const int budgetMax = params.Int("budget_max", budgetMin);
    // A positive "services_cost" replaces every service's own "cost_def".
    const int allCosts = levelParams.Int("services_cost", 0);
    Ref<IParamCollection> dayCosts = ParamsFromString(params.Get("day_costs").value_or(""));
    std::optional<int> cheapest;
    for (const ParamList::Entry& e : available.Entries()) {
      auto service = services_.find(FoldKey(e.name));
      const std::optional<int64_t> weight = ParseIntText(e.value);
      // Unknown services (reported above) and weights of 0 or less are skipped; a weight that is
      // not a number still counts.
      if (service == services_.end() || (weight && *weight <= 0)) continue;
      const ParamList serviceParams = PropertiesOf(service->second);
      // Services naming a primary service are not counted.
      if (!serviceParams.Get("primary_service_name").value_or("").empty()) continue;
      int cost = allCosts > 0 ? allCosts : serviceParams.Int("cost_def", 0);
      // "day_costs" entries override by the service name as written in the available list.
      if (dayCosts && dayCosts->Has(e.name)) cost = static_cast<int>(dayCosts->Get(e.name).AsInt(cost));
      cheapest = std::min(cheapest.value_or(cost), cost);
    }
    // Example: budget_min 10 and no budget_max give a max of 10. Services costing 15 and 20 make
    // cheapest 15, and 15 > 10 is reported. When no service was counted, cheapest stays empty and
    // nothing is said.
    if (cheapest && *cheapest > budgetMax)
      host_.ReportAt(where,
                     "the budgets strip every service: \"budget_max\" is " + std::to_string(budgetMax) +
                         " and the cheapest service a client may draw costs " + std::to_string(*cheapest) +
                         ", so its clients want nothing but the cash desk");
  }

  pugi::xml_node screen_;
  LevelDataHost& host_;
  // These three maps run from folded name to the first element of that name.
  std::map<std::string, pugi::xml_node> clientTypes_;
  std::map<std::string, pugi::xml_node> services_;
  std::map<std::string, pugi::xml_node> stationTypes_;
};

}  // namespace

void CheckClientData(pugi::xml_node screen, LevelDataHost& host) { ClientDataChecker(screen, host).Run(); }

}  // namespace kalio::datacheck
