#include "client_data_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "element_path.h"
#include "framework/params.h"
#include "framework/value.h"

namespace kalio::datacheck {

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A parameter list as the game reads it: names without letter case, a
// later value replacing an earlier one.
class ParamList {
 public:
  // The "param" children of e.
  void Read(pugi::xml_node e) {
    for (pugi::xml_node p = e.child("param"); p; p = p.next_sibling("param"))
      Set(p.attribute("name").value(), p);
  }
  void Set(const std::string& name, pugi::xml_node node) {
    const std::string key = Lower(name);
    if (!values_.count(key)) order_.push_back(key);
    values_[key] = {name, node.attribute("value").value(), node};
  }
  void Merge(const ParamList& other) {
    for (const std::string& key : other.order_) {
      const Entry& e = other.values_.at(key);
      Set(e.name, e.node);
    }
  }
  std::optional<std::string> Get(const std::string& name) const {
    auto it = values_.find(Lower(name));
    if (it == values_.end()) return std::nullopt;
    return it->second.value;
  }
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

// Named items of the main screen's collections: lower-cased name -> element.
std::map<std::string, pugi::xml_node> Items(
    const std::vector<DefinitionRoot>& roots, const std::string& path,
    std::vector<std::pair<const DefinitionRoot*, pugi::xml_node>>* all) {
  std::map<std::string, pugi::xml_node> items;
  for (const DefinitionRoot& r : roots)
    for (pugi::xpath_node x : r.root.select_nodes(path.c_str())) {
      items.emplace(Lower(x.node().attribute("name").value()), x.node());
      if (all) all->emplace_back(&r, x.node());
    }
  return items;
}

// "client" + N and "service_names" + N.
bool IsNumbered(const std::string& name, const std::string& stem) {
  const std::string lower = Lower(name);
  return lower.size() > stem.size() && lower.compare(0, stem.size(), stem) == 0 &&
         std::all_of(lower.begin() + static_cast<std::ptrdiff_t>(stem.size()), lower.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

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
  ClientDataChecker(const std::vector<DefinitionRoot>& roots, const LevelFileReader& readLevel)
      : roots_(roots), readLevel_(readLevel) {}

  std::vector<Finding> Run() {
    std::vector<std::pair<const DefinitionRoot*, pugi::xml_node>> types, services, levels;
    clientTypes_ = Items(roots_, "//gamescreen/client_types/client_type", &types);
    services_ = Items(roots_, "//gamescreen/services/service", &services);
    stationTypes_ = Items(roots_, "//gamescreen/station_types/station_type", nullptr);
    Items(roots_, "//gamescreen/levels/level", &levels);
    for (const auto& [root, type] : types) CheckClientType(root->file, type);
    for (const auto& [root, service] : services) CheckService(root->file, service);
    for (const auto& [root, level] : levels) CheckLevel(level);
    return findings_;
  }

 private:
  void Report(const std::string& file, pugi::xml_node e, const std::string& message) {
    findings_.push_back({file, ElementPath("", e), message});
  }

  void CheckClientType(const std::string& file, pugi::xml_node type) {
    const ParamList params = PropertiesOf(type);
    const std::string name = type.attribute("name").value();
    if (!params.Get("init_patience_value_def"))
      Report(file, type,
             "client type '" + name +
                 "' has no \"init_patience_value_def\": on a normal level its clients get 2 "
                 "hearts");
    if (!params.Get("patience_rate_def"))
      Report(file, type,
             "client type '" + name +
                 "' has no \"patience_rate_def\": on a normal level its clients' hearts last "
                 "30 s");
  }

  void CheckService(const std::string& file, pugi::xml_node service) {
    const std::string name = service.attribute("name").value();
    const std::string station = PropertiesOf(service).Get("station_type_name").value_or("");
    if (station.empty())
      Report(file, service, "service '" + name + "' has no \"station_type_name\": no station performs it");
    else if (!stationTypes_.empty() && !stationTypes_.count(Lower(station)))
      Report(file, service, "service '" + name + "' names unknown station type '" + station + "'");
  }

  void NeedClientType(const std::string& file, pugi::xml_node where, const std::string& name) {
    if (!name.empty() && !clientTypes_.count(Lower(name)))
      Report(file, where, "the client mix names unknown client type '" + name + "'");
  }
  void NeedService(const std::string& file, pugi::xml_node where, const std::string& name) {
    if (!services_.count(Lower(name))) Report(file, where, "names unknown service '" + name + "'");
  }

  // The client types and services a parameter list names.
  void CheckNames(const std::string& file, const ParamList& params) {
    for (const ParamList::Entry& e : params.Entries()) {
      if (IsNumbered(e.name, "client")) NeedClientType(file, e.node, e.value);
      if (IsNumbered(e.name, "service_names"))
        for (const std::string& service : SplitNames(e.value)) NeedService(file, e.node, service);
    }
  }

  void CheckLevel(pugi::xml_node ref) {
    const ParamList refParams = PropertiesOf(ref);
    const std::string file = refParams.Get("filename").value_or("");
    pugi::xml_document doc;
    if (file.empty() || !readLevel_ || !readLevel_(file, doc)) return;
    pugi::xml_node level = doc.document_element();
    ParamList levelParams = PropertiesOf(level);
    levelParams.Merge(refParams);
    pugi::xml_node appearance = level.child("client_appearance");
    const ParamList params = PropertiesOf(appearance);
    ParamList weights, available;
    weights.Read(appearance.child("clients_probability"));
    available.Read(appearance.child("available_services"));
    for (const ParamList::Entry& e : weights.Entries()) NeedClientType(file, e.node, e.name);
    for (const ParamList::Entry& e : available.Entries()) NeedService(file, e.node, e.name);
    CheckNames(file, params);
    // The day variants' parameters go over the appearance's.
    std::vector<std::pair<pugi::xml_node, ParamList>> days;
    for (pugi::xml_node custom = level.child("user_customs").child("user_custom"); custom;
         custom = custom.next_sibling("user_custom")) {
      const ParamList customParams = PropertiesOf(custom);
      CheckNames(file, customParams);
      ParamList day = params;
      day.Merge(customParams);
      days.emplace_back(custom, day);
    }
    if (days.empty()) days.emplace_back(appearance, params);
    for (const auto& [where, day] : days)
      CheckBudget(file, where ? where : level, levelParams, day, available);
  }

  // While a client's bill is above "budget_max" its services are taken away
  // one by one: when every service it may draw costs more than that, it
  // keeps none.
  void CheckBudget(const std::string& file, pugi::xml_node where, const ParamList& levelParams,
                   const ParamList& params, const ParamList& available) {
    const int budgetMin = params.Int("budget_min", 0);
    const int budgetMax = params.Int("budget_max", budgetMin);
    const int allCosts = levelParams.Int("services_cost", 0);
    Ref<IParamCollection> dayCosts = ParamsFromString(params.Get("day_costs").value_or(""));
    std::optional<int> cheapest;
    for (const ParamList::Entry& e : available.Entries()) {
      auto service = services_.find(Lower(e.name));
      const std::optional<int64_t> weight = ParseIntText(e.value);
      if (service == services_.end() || (weight && *weight <= 0)) continue;
      const ParamList serviceParams = PropertiesOf(service->second);
      if (!serviceParams.Get("primary_service_name").value_or("").empty()) continue;
      int cost = allCosts > 0 ? allCosts : serviceParams.Int("cost_def", 0);
      if (dayCosts && dayCosts->Has(e.name)) cost = static_cast<int>(dayCosts->Get(e.name).AsInt(cost));
      cheapest = std::min(cheapest.value_or(cost), cost);
    }
    if (cheapest && *cheapest > budgetMax)
      Report(file, where,
             "the budgets strip every service: \"budget_max\" is " + std::to_string(budgetMax) +
                 " and the cheapest service a client may draw costs " + std::to_string(*cheapest) +
                 ", so its clients want nothing but the cash desk");
  }

  const std::vector<DefinitionRoot>& roots_;
  const LevelFileReader& readLevel_;
  std::map<std::string, pugi::xml_node> clientTypes_;
  std::map<std::string, pugi::xml_node> services_;
  std::map<std::string, pugi::xml_node> stationTypes_;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckClientData(const std::vector<DefinitionRoot>& roots,
                                     const LevelFileReader& readLevel) {
  return ClientDataChecker(roots, readLevel).Run();
}

}  // namespace kalio::datacheck
