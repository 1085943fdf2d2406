// "KalioTrinketManager": the small collectible objects that appear in the
// salon during a level. Its properties "trinket0", "trinket1", ... (up to
// the first empty one) each describe one trinket as
// "kind;anchor_left;anchor_top;z;transparentlevel;angle;zoom"; the trinket
// is made from the scene's template "trinket" + kind, hidden, and shown
// later at random, with the fade-in template "show_trinket" when the scene
// has one.
#pragma once

#include <string>
#include <vector>

#include "framework/params.h"
#include "game/game_interfaces.h"

namespace kalio {

class TGroupWidget;

// The hit test of small objects the player clicks: the widget's box grown
// by kReach pixels must hold the point, and the widget's own hit test must
// accept the point moved by one of a fixed list of offsets (tried in
// order), so that a click just beside a thin object still takes it.
// Hidden objects are tested the same way.
inline constexpr int kReach = 3;
inline constexpr TPoint kReachOffsets[21] = {{0, 0},   {-3, -1}, {-1, -3}, {-3, 1}, {1, -3}, {-1, 3}, {3, -1},
                                             {-3, -2}, {-2, -3}, {1, 3},   {3, 1},  {-3, 0}, {0, -3}, {-3, 2},
                                             {2, -3},  {-2, 3},  {3, -2},  {0, 3},  {3, 0},  {2, 3},  {3, 2}};
// point in the widget's parent coordinates; hidden widgets are never hit.
bool HitWithinReach(IWidget* widget, TPoint point);

class TTrinketManager : public TParamsPropertyObject, public virtual ITrinketManager {
 public:
  static constexpr const char* kTrinketTemplatePrefix = "trinket";
  static constexpr const char* kShowTemplate = "show_trinket";
  // Fields of one trinket entry.
  static constexpr int kEntryFields = 7;

  void Create() override;

  void SetScene(IWidgetOwner* scene) override;
  void ClearTrinkets() override;
  int CreateTrinkets(int count) override;
  Ref<IWidget> ShowRandomTrinket() override;
  int VisibleCount() const override { return visibleCount_; }
  Ref<IWidget> TrinketAt(TPoint point) override;
  bool IsEnabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  const std::vector<Ref<IWidget>>& GetTrinkets() const override { return trinkets_; }
  Ref<IWidget> CollectTrinket(const std::string& name) override;

 private:
  // The group the scene is, where trinkets are added; null when none.
  TGroupWidget* SceneGroup() const;

  int visibleCount_ = 0;
  bool enabled_ = false;
  // The board that owns the manager: a plain back reference.
  IWidgetOwner* scene_ = nullptr;
  std::vector<Ref<IWidget>> trinkets_;
};

}  // namespace kalio
