// "shop_item": one station, tool or worker of the salon as the shop shows
// it. Its picture and contour come from the board's animation pool (keys
// "\type=ShopItem" with the group, item type and level, and
// "\type=ShopItemContour" with the group and item type) and go back there
// when the item leaves. Hovered ("mouse_over"), an item below its maximum
// shows the picture of its next level.
#pragma once

#include <string>

#include "game/game_interfaces.h"
#include "widgets/widget_classes.h"

namespace kalio {

class TShopItemWidget : public TVisualGroupWidget {
 public:
  static constexpr const char* kTypeName = "shop_item";
  static constexpr const char* kPicturePool = "ShopItem";
  static constexpr const char* kContourPool = "ShopItemContour";

  void Create() override;
  ~TShopItemWidget() override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  // point in the parent's coordinates: the contour's test when the item
  // has a contour, else the group's.
  bool HitTest(TPoint point, bool ignoreVisibility) override;

  // The salon item's parameters, readable as the item's properties.
  void SetItemParams(const IParamCollection* params);
  const std::string& GroupName() const { return groupname_; }
  const std::string& ItemTypeName() const { return itemTypeName_; }
  const std::string& ItemName() const { return itemName_; }
  int UpgradeLevel() const { return upgradeLevel_; }
  int MaxUpgradeLevel() const { return maxUpgradeLevel_; }
  int Cost() const { return cost_; }
  bool MouseOver() const { return mouseOver_; }
  void SetMouseOver(bool over);
  IWidget* Picture() const { return picture_.get(); }
  IWidget* Contour() const { return contour_.get(); }
  // The key of the picture shown at that level.
  std::string PictureKey(int level) const;
  std::string ContourKey() const;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  // The picture of the level shown (the next one while hovered below the
  // maximum), taken from the pool in place of the one shown.
  void ShowPicture();
  void ReleasePooled();

  IGameBoardControl* board_ = nullptr;
  std::string groupname_;
  std::string itemTypeName_;
  std::string itemName_;
  int upgradeLevel_ = 0;
  int maxUpgradeLevel_ = 1;
  int cost_ = 0;
  bool mouseOver_ = false;
  Ref<IParamCollection> itemParams_;
  Ref<IWidget> picture_;
  std::string pictureKey_;
  Ref<IWidget> contour_;
};

}  // namespace kalio
