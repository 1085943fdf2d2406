/*
 * Manages the collectible trinkets of a scene. CreateTrinkets reads the entries "trinket0",
 * "trinket1", ... up to the first empty one, builds each trinket hidden in the scene group and
 * then reveals some at random. ShowRandomTrinket fades a hidden one in, TrinketAt finds the one
 * under a click with a widened hit test, and CollectTrinket takes a named one out of the list.
 * SetScene must come first, because without a group scene nothing is created or faded in, and the
 * visible count is kept by hand by ShowRandomTrinket and CollectTrinket.
 */
#include "game/stations/trinket_manager.h"

#include "platform/os.h"
#include "widgets/widget_classes.h"

namespace kalio {

namespace {

// Every field between the ";" separators, empty ones included: the number
// of fields decides whether an entry describes a trinket.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    // Empty fields are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty field.
    fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

}  // namespace

bool HitWithinReach(IWidget* widget, TPoint point) {
  if (!widget || !widget->IsVisible()) return false;
  const TRect r = widget->GetRect();
  // The quick reject uses half-open bounds widened by kReach. A box from x 10 to 20 passes points
  // with x from 7 to 22.
  if (point.x < r.left - kReach || point.x >= r.right + kReach || point.y < r.top - kReach ||
      point.y >= r.bottom + kReach)
    return false;
  for (const TPoint& offset : kReachOffsets)
    if (widget->HitTest(TPoint{point.x + offset.x, point.y + offset.y}, false)) return true;
  return false;
}

void TTrinketManager::Create() {
  TParamsPropertyObject::Create();
  storageTag_ = "trinkets";
}

TGroupWidget* TTrinketManager::SceneGroup() const { return dynamic_cast<TGroupWidget*>(scene_); }

void TTrinketManager::SetScene(IWidgetOwner* scene) {
  scene_ = scene;
  // The old trinket list is forgotten without killing its widgets, unlike ClearTrinkets, which
  // marks each one dead.
  trinkets_.clear();
  enabled_ = true;
  visibleCount_ = 0;
}

void TTrinketManager::ClearTrinkets() {
  for (const Ref<IWidget>& trinket : trinkets_) trinket->SetDead(true);
  trinkets_.clear();
  visibleCount_ = 0;
}

int TTrinketManager::CreateTrinkets(int count) {
  TGroupWidget* scene = SceneGroup();
  if (!scene) return 0;
  int read = 0;
  for (;; ++read) {
    // read also counts entries that are skipped, so the return value is the index of the first
    // empty entry. With "trinket0" to "trinket4" set, it is 5.
    const std::string entry = GetPropertyValue(kTrinketTemplatePrefix + std::to_string(read)).AsString();
    if (entry.empty()) break;
    const std::vector<std::string> f = SplitFields(entry);
    // Entries with fewer than seven fields are skipped; any fields after the seventh are ignored.
    if (static_cast<int>(f.size()) < kEntryFields) continue;
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("name", Value(std::to_string(read)));
    params->SetParam("anchor_left", Value(f[1]));
    params->SetParam("anchor_top", Value(f[2]));
    params->SetParam("z", Value(f[3]));
    params->SetParam("transparentlevel", Value(f[4]));
    params->SetParam("angle", Value(f[5]));
    // The single zoom field sets both axes.
    params->SetParam("zoomx", Value(f[6]));
    params->SetParam("zoomy", Value(f[6]));
    Ref<IWidget> trinket = scene->CreateFromFactory(kTrinketTemplatePrefix + f[0], params.get());
    if (!trinket) continue;
    // Trinkets wait hidden until ShowRandomTrinket picks them.
    trinket->SetVisible(false);
    scene->AddWidget(trinket);
    trinkets_.push_back(trinket);
  }
  // Once every trinket is shown, further calls return null, so count may exceed what appears.
  for (int i = 0; i < count; ++i) ShowRandomTrinket();
  return read;
}

Ref<IWidget> TTrinketManager::ShowRandomTrinket() {
  std::vector<Ref<IWidget>> hidden;
  for (const Ref<IWidget>& trinket : trinkets_)
    if (!trinket->IsVisible()) hidden.push_back(trinket);
  if (hidden.empty()) return nullptr;
  // The trinket is drawn from the hidden ones only, so a visible trinket is never revived twice.
  Ref<IWidget> trinket = hidden[static_cast<size_t>(os::RandomInt(static_cast<int>(hidden.size())))];
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("name", Value(trinket->GetName()));
  // The trinket's own level is saved in the parameters for the fade-in before being set to 0.
  params->SetParam("transparentlevel", Value(trinket->GetTransparentLevel()));
  trinket->SetTransparentLevel(0);
  TGroupWidget* scene = SceneGroup();
  Ref<IWidget> fadeIn = scene ? scene->CreateFromFactory(kShowTemplate, params.get()) : nullptr;
  if (fadeIn)
    scene->AddWidget(fadeIn);
  else
    trinket->SetTransparentLevel(
        static_cast<int>(params->GetParamValue("transparentlevel", Value(255)).AsInt(255)));
  trinket->Show(true);
  ++visibleCount_;
  return trinket;
}

Ref<IWidget> TTrinketManager::TrinketAt(TPoint point) {
  // The most recently added trinket is tried first.
  for (auto it = trinkets_.rbegin(); it != trinkets_.rend(); ++it)
    if (HitWithinReach(it->get(), point)) return *it;
  return nullptr;
}

Ref<IWidget> TTrinketManager::CollectTrinket(const std::string& name) {
  TGroupWidget* scene = SceneGroup();
  // A name that is not a child of the scene is refused even if it is in the list.
  if (!scene || !scene->GetChild(name)) return nullptr;
  for (auto it = trinkets_.begin(); it != trinkets_.end(); ++it) {
    if (!KeysEqual((*it)->GetName(), name)) continue;
    Ref<IWidget> trinket = *it;
    // The widget is only taken out of the list and the visible count. It stays in the scene for
    // the caller to deal with.
    trinkets_.erase(it);
    --visibleCount_;
    return trinket;
  }
  return nullptr;
}

}  // namespace kalio
