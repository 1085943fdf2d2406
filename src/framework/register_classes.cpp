/*
 * Sets up the framework's class support once: storage hooks that route document loading and saving
 * through each object's Load and Save wrappers, then the function and path classes.
 */
#include "framework/register_classes.h"

#include "framework/hier_storage.h"
#include "framework/persist_object.h"
#include "framework/register_function_classes.h"

namespace kalio {

namespace {

void LoadThroughProtocol(IStoragePersist* object, IHierStorage* node) { object->Load(node); }
void SaveThroughProtocol(IStoragePersist* object, IHierStorage* node) { object->Save(node); }

}  // namespace

void RegisterFrameworkClasses() {
  // The flag is set before any registering, so a second call returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  // Documents load and save objects through the persist protocol.
  SetStoragePersistHooks(&LoadThroughProtocol, &SaveThroughProtocol);
  RegisterFunctionClasses();
}

}  // namespace kalio
