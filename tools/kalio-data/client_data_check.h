// kalio-data check, the clients' part: what the client manager and the
// clients take from the definitions a game screen holds ("client_types",
// "services", "station_types", "levels") and from each level's file
// ("client_appearance", "user_customs"), where a fault shows only as a day
// that goes wrong:
// - a client type without "init_patience_value_def" or
//   "patience_rate_def" (nothing else gives them a value);
// - a level whose client mix ("clients_probability", "client" + N) names a
//   client type, or whose services ("available_services",
//   "service_names" + N) name a service, that does not exist;
// - a service without a station type (or naming one that does not exist);
// - a level (or day variant) whose budgets strip every service a client
//   may draw ("budget_max" defaults to "budget_min", which defaults to 0).
#pragma once

#include <pugixml.hpp>

#include "check_levels.h"

namespace kalio::datacheck {

// screen: a "gamescreen" element; a screen without these collections has
// nothing to check.
void CheckClientData(pugi::xml_node screen, LevelDataHost& host);

}  // namespace kalio::datacheck
