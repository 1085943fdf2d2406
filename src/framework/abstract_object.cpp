/*
 * Defines the base SetInitParam, which discards every creation parameter it receives.
 */
#include "framework/abstract_object.h"

namespace kalio {

void TAbstractObject::SetInitParam(const std::string&, const Value&) {}

}  // namespace kalio
