// kalio-data check, the clients' part: what the client manager and the
// clients take from the definitions the main screen holds (its
// "client_types", "services", "station_types" and "levels") and from each
// level's file ("client_appearance", "user_customs"), where a fault shows
// only as a day that goes wrong:
// - a client type without "init_patience_value_def" or
//   "patience_rate_def" (nothing else gives them a value);
// - a level whose client mix ("clients_probability", "client" + N) names a
//   client type, or whose services ("available_services",
//   "service_names" + N) name a service, that does not exist;
// - a service without a station type (or naming one that does not exist);
// - a level whose budgets strip every service a client may draw (by
//   default "budget_max" is "budget_min", which is 0).
#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "check.h"

namespace kalio::datacheck {

// A definition document: its data path and its root element.
struct DefinitionRoot {
  std::string file;
  pugi::xml_node root;
};

// Reads a level's file (its data path, as the game does) into doc; false
// when it cannot be read or parsed, which the level check reports.
using LevelFileReader = std::function<bool(const std::string& dataPath, pugi::xml_document& doc)>;

std::vector<Finding> CheckClientData(const std::vector<DefinitionRoot>& roots,
                                     const LevelFileReader& readLevel);

}  // namespace kalio::datacheck
