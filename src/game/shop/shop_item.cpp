/*
 * A shop item draws widgets it borrows from its board's pool. The picture is keyed by group, type
 * and shown level; the contour is keyed by group and type and also serves as the hit area. Both
 * are taken when the item joins a board, the picture is swapped when hovering changes the shown
 * level, and both go back to the pool on detach or a change of board. The item's fields come from
 * properties or storage; the item params answer any other property read.
 */
#include "game/shop/shop_item.h"

#include <algorithm>

#include "framework/storage_values.h"

namespace kalio {

namespace {

// A key of the pool: "\type=" + pool, then the pairs in order.
std::string PoolKey(const std::string& pool,
                    std::initializer_list<std::pair<const char*, std::string>> pairs) {
  std::string key = "\\type=" + pool;
  for (const auto& [name, value] : pairs) key += std::string("\\") + name + "=" + value;
  return key;
}

}  // namespace

void TShopItemWidget::Create() {
  TVisualGroupWidget::Create();
  itemParams_ = NewParamCollection();
}

// Only forgets the board; pooled widgets go back only through Detach or a change of board.
TShopItemWidget::~TShopItemWidget() { board_ = nullptr; }

std::string TShopItemWidget::PictureKey(int level) const {
  return PoolKey(kPicturePool, {{"groupname", groupname_},
                                {"item_type_name", itemTypeName_},
                                {"upgrade_level", std::to_string(level)}});
}

std::string TShopItemWidget::ContourKey() const {
  return PoolKey(kContourPool, {{"groupname", groupname_}, {"item_type_name", itemTypeName_}});
}

void TShopItemWidget::SetOwner(IWidgetOwner* owner) {
  TVisualGroupWidget::SetOwner(owner);
  auto* board = dynamic_cast<IGameBoardControl*>(owner);
  // Only board owners matter; joining the same board again keeps the borrowed widgets.
  if (!board || board == board_) return;
  // The widgets go back to the old board before board_ changes, so each returns to the pool it
  // came from.
  ReleasePooled();
  board_ = board;
  ShowPicture();
  // The contour is optional; without one, HitTest uses the group's own test.
  if (Ref<IWidget> contour = board_->TakeFromPool(ContourKey())) {
    contour_ = contour;
    AddWidget(contour_);
  }
}

void TShopItemWidget::Detach() {
  ReleasePooled();
  board_ = nullptr;
  TVisualGroupWidget::Detach();
}

void TShopItemWidget::ReleasePooled() {
  if (picture_) {
    // Each widget is removed from the item before it is pooled. Without a board, the references
    // are just dropped.
    widgets_->RemoveWidget(picture_.get());
    if (board_) board_->ReturnToPool(picture_, pictureKey_);
  }
  if (contour_) {
    widgets_->RemoveWidget(contour_.get());
    if (board_) board_->ReturnToPool(contour_, ContourKey());
  }
  picture_.reset();
  contour_.reset();
  pictureKey_.clear();
}

void TShopItemWidget::ShowPicture() {
  if (!board_) return;
  // A hovered item below its maximum previews the next level: level 1 of 3 shows picture 2, while
  // level 3 of 3 stays at 3.
  const int level = mouseOver_ && upgradeLevel_ < maxUpgradeLevel_ ? upgradeLevel_ + 1 : upgradeLevel_;
  const std::string key = PictureKey(level);
  // The same key keeps the current picture without going to the pool. When the pool had no
  // picture, the next call tries again.
  if (picture_ && key == pictureKey_) return;
  if (picture_) {
    widgets_->RemoveWidget(picture_.get());
    board_->ReturnToPool(picture_, pictureKey_);
    picture_.reset();
  }
  picture_ = board_->TakeFromPool(key);
  pictureKey_ = key;
  if (picture_) AddWidget(picture_);
  Invalidate();
}

void TShopItemWidget::SetMouseOver(bool over) {
  // Repeating the same state does nothing, so hover updates cost no pool work.
  if (over == mouseOver_) return;
  mouseOver_ = over;
  ShowPicture();
}

void TShopItemWidget::SetItemParams(const IParamCollection* params) {
  // Null resets the item params to an empty collection.
  itemParams_ = params ? CloneParams(params) : NewParamCollection();
}

bool TShopItemWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!contour_) return TVisualGroupWidget::HitTest(point, ignoreVisibility);
  if (!IsVisible() && !ignoreVisibility) return false;
  // The point is moved into the item's space by its rounded anchor (round half to even: 10.5 gives
  // 10, 11.5 gives 12).
  const TPoint local{point.x - RoundHalfEven(anchorLeft_), point.y - RoundHalfEven(anchorTop_)};
  return contour_->HitTest(local, ignoreVisibility);
}

void TShopItemWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "groupname") return void(groupname_ = value.ToString());
    if (name == "item_type_name") return void(itemTypeName_ = value.ToString());
    if (name == "item_name") return void(itemName_ = value.ToString());
    if (name == "upgrade_level") return void(upgradeLevel_ = value.ToInt());
    if (name == "max_upgrade_level") return void(maxUpgradeLevel_ = value.ToInt());
    if (name == "cost") return void(cost_ = value.ToInt());
    if (name == "mouse_over") return SetMouseOver(value.ToBool());
    // "ShopItemWidget" cannot be written; reading it gives the current picture.
    if (name == "ShopItemWidget") return;
  } catch (const std::exception& e) {
    LogSetPropertyError("TShopItemWidget", name, e.what());
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TShopItemWidget::GetPropertyValue(const std::string& name) {
  if (name == "groupname") return Value(groupname_);
  if (name == "item_type_name") return Value(itemTypeName_);
  if (name == "item_name") return Value(itemName_);
  if (name == "upgrade_level") return Value(upgradeLevel_);
  if (name == "max_upgrade_level") return Value(maxUpgradeLevel_);
  if (name == "cost") return Value(cost_);
  if (name == "mouse_over") return Value(mouseOver_);
  if (name == "ShopItemWidget")
    return Value(Ref<TAbstractObject>(dynamic_cast<TAbstractObject*>(picture_.get())));
  // Item params are consulted only after the item's own fields and before the base widget.
  if (itemParams_ && itemParams_->Has(name)) return itemParams_->Get(name);
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TShopItemWidget::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  groupname_ = ReadString(node, "groupname", "");
  itemTypeName_ = ReadString(node, "item_type_name", "");
  itemName_ = ReadString(node, "item_name", "");
  upgradeLevel_ = ReadInt(node, "upgrade_level", 0);
  // Stored items missing these fields load as level 0 of 1 at cost 0.
  maxUpgradeLevel_ = ReadInt(node, "max_upgrade_level", 1);
  cost_ = ReadInt(node, "cost", 0);
}

void TShopItemWidget::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  // Empty strings are left out of storage; the numbers are always written.
  if (!groupname_.empty()) WriteString(node, "groupname", groupname_, true);
  if (!itemTypeName_.empty()) WriteString(node, "item_type_name", itemTypeName_, true);
  if (!itemName_.empty()) WriteString(node, "item_name", itemName_, true);
  WriteInt(node, "upgrade_level", upgradeLevel_, true);
  WriteInt(node, "max_upgrade_level", maxUpgradeLevel_, true);
  WriteInt(node, "cost", cost_, true);
}

}  // namespace kalio
