#include "framework/cell_objects.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace kalio {

namespace {

constexpr uint32_t kHandleLimit = 1u << 24;

struct CellObjectTable {
  std::unordered_map<uint32_t, Ref<TAbstractObject>> entries;
  // Handles are handed out in turn, so a released one is not reused until
  // the counter has gone round: a stale handle finds nothing meanwhile.
  uint32_t next = 1;
};

CellObjectTable& Table() {
  static CellObjectTable table;
  return table;
}

// The handle a cell value names, or 0.
uint32_t HandleOf(float value) {
  if (!(value >= 1.0f && value < static_cast<float>(kHandleLimit))) return 0;
  if (std::trunc(value) != value) return 0;
  return static_cast<uint32_t>(value);
}

}  // namespace

float PutCellObject(const Ref<TAbstractObject>& object) {
  if (!object) return 0.0f;
  CellObjectTable& table = Table();
  if (table.entries.size() >= kHandleLimit - 1) return 0.0f;
  while (table.entries.count(table.next)) table.next = table.next + 1 < kHandleLimit ? table.next + 1 : 1;
  const uint32_t handle = table.next;
  table.next = handle + 1 < kHandleLimit ? handle + 1 : 1;
  table.entries.emplace(handle, object);
  return static_cast<float>(handle);
}

Ref<TAbstractObject> CellObject(float handle) {
  const uint32_t h = HandleOf(handle);
  if (!h) return nullptr;
  auto it = Table().entries.find(h);
  return it == Table().entries.end() ? nullptr : it->second;
}

void ReleaseCellObject(float handle) {
  const uint32_t h = HandleOf(handle);
  if (!h) return;
  auto& entries = Table().entries;
  auto it = entries.find(h);
  if (it == entries.end()) return;
  // Moved out first: the object's destructor may look at the table.
  Ref<TAbstractObject> last = std::move(it->second);
  entries.erase(it);
}

int CellObjectCount() { return static_cast<int>(Table().entries.size()); }

}  // namespace kalio
