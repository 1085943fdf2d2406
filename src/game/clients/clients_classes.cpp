#include "game/clients/clients_classes.h"

#include "framework/class_registry.h"
#include "game/clients/client.h"

namespace kalio {

// The client manager and the client types are members of fixed classes
// (the board's manager, the main screen's collection) and are never
// created by name.
void RegisterClientClasses() {
  RegisterObjectClass<TClient>(TClient::kTypeName,
                               {.templates = {TClient::kPatienceTemplate, TClient::kVipPatienceTemplate,
                                              TClient::kVipBadgeTemplate, TClient::kAlertTemplate}});
}

}  // namespace kalio
