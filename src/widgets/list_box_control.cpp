/*
 * Shows a keyed list of strings as rows, drawing each by reusing its hidden "text" child and
 * stamping "image_selectedbackground" behind the selected row. SetOwner measures the content area
 * from "image_contentbox", or the whole height, and derives visiblerows_; topindex_ is the first
 * shown item and itemindex_ the selected one. Clicks, keys and the scroll buttons change these
 * two, and Refresh clamps topindex_ and enables the buttons.
 */
#include "widgets/list_box_control.h"

#include <algorithm>

#include "framework/storage_values.h"

namespace kalio {

namespace {

// A row height of 0 (or less) would divide by zero: rows are at least one
// pixel high.
int ValidRowHeight(int h) { return std::max(1, h); }

}  // namespace

void TListBoxControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "rowheight") return void(rowheight_ = ValidRowHeight(value.ToInt()));
    // Colours are read as 64-bit values and narrowed to int.
    if (name == "color") return void(color_ = static_cast<int>(value.ToInt64()));
    if (name == "selectedcolor") return void(selectedcolor_ = static_cast<int>(value.ToInt64()));
  } catch (const std::exception& e) {
    LogSetPropertyError("TListBoxControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TListBoxControl::GetPropertyValue(const std::string& name) {
  if (name == "rowheight") return Value(rowheight_);
  if (name == "color") return Value(color_);
  if (name == "selectedcolor") return Value(selectedcolor_);
  return TControlWidget::GetPropertyValue(name);
}

void TListBoxControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  // Without a stored value a row is a tenth of the height: height 95 gives 9.
  rowheight_ = ValidRowHeight(ReadInt(node, "rowheight", height_ / 10));
  color_ = ReadInt(node, "color", 0);
  selectedcolor_ = ReadInt(node, "selectedcolor", 0);
}

void TListBoxControl::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  WriteInt(node, "rowheight", rowheight_, true);
  // Colours are stored in hex.
  WriteHex(node, "color", color_, true);
  WriteHex(node, "selectedcolor", selectedcolor_, true);
}

void TListBoxControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  if (Ref<IWidget> box = GetChild("image_contentbox")) {
    contentleft_ = RoundHalfEven(box->GetLeft());
    contenttop_ = RoundHalfEven(box->GetTop());
    // Only whole rows count: a box 100 high with rows of 18 shows 5.
    visiblerows_ = box->GetHeight() / rowheight_;
  } else {
    contentleft_ = contenttop_ = 0;
    visiblerows_ = height_ / rowheight_;
  }
  Refresh();
}

void TListBoxControl::Draw(ISurface* surface, int x, int y) {
  TControlWidget::Draw(surface, x, y);
  Ref<IWidget> text = GetChild("text");
  if (!text) return;
  Ref<IWidget> background = GetChild("image_selectedbackground");
  text->SetVisible(true);
  const int first = std::max(topindex_, 0);
  // last is bounded by both the visible rows and the item count; with no items it is -1 and
  // nothing is drawn.
  const int last = std::min(first + visiblerows_ - 1, items_.Count() - 1);
  for (int i = first; i <= last; ++i) {
    const int r = i - first;
    const int rowTop = y + contenttop_ + r * rowheight_;
    text->SetPropertyValue("fillcolor", Value(i == itemindex_ ? selectedcolor_ : color_));
    if (i == itemindex_ && background) {
      background->SetVisible(true);
      // The background is drawn at its own anchor offset inside the row, then hidden again so it
      // never draws on its own.
      background->Draw(surface, x + contentleft_ + RoundHalfEven(background->GetAnchorLeft()),
                       rowTop + RoundHalfEven(background->GetAnchorTop()));
      background->SetVisible(false);
    }
    text->SetPropertyValue("text", Value(*items_.At(i)));
    text->Draw(surface, x + contentleft_, rowTop);
  }
  text->SetVisible(false);
}

int TListBoxControl::RowAt(TPoint point) {
  // The point is made relative to the control's rounded top-left before the content offsets apply.
  if (point.x - RoundHalfEven(GetLeft()) < contentleft_) return -1;
  const int y = point.y - RoundHalfEven(GetTop());
  if (y < contenttop_ || y > visiblerows_ * rowheight_ + contenttop_) return -1;
  // With contenttop 10, rows of 20, topindex 3 and y 55, the row is 3 + 45 / 20 = 5.
  return std::max(topindex_, 0) + (y - contenttop_) / rowheight_;
}

bool TListBoxControl::OnMouseUp(TPoint point, uint64_t, int) {
  const int row = RowAt(point);
  if (row < 0) return false;
  // SetItemIndex ignores a row past the last item, but the click event is still sent.
  SetItemIndex(row);
  SendEvent(kEventListBoxClick);
  return true;
}

bool TListBoxControl::OnDoubleClick(TPoint point, uint64_t, int) {
  if (RowAt(point) < 0) return false;
  SendEvent(kEventListBoxDoubleClick);
  return true;
}

bool TListBoxControl::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  if (focused_ && message == kMsgKeyDown) {
    const int last = items_.Count() - 1;
    int next = itemindex_;
    // The four handled keys move to the last, first, previous or next item, each only when that
    // move exists.
    if (key == 35 && itemindex_ < last)
      next = last;
    else if (key == 36 && itemindex_ >= 1)
      next = 0;
    else if (key == 38 && itemindex_ >= 1)
      next = itemindex_ - 1;
    else if (key == 40 && itemindex_ < last)
      next = itemindex_ + 1;
    if (next != itemindex_) {
      SetItemIndex(next);
      SendEvent(kEventListBoxClick);
      // The view then follows the selection: above the top it becomes the top; at or below the
      // last visible row topindex_ is set so it sits on that row.
      if (itemindex_ < topindex_)
        topindex_ = itemindex_;
      else if (itemindex_ >= topindex_ + visiblerows_ - 1)
        topindex_ = itemindex_ - visiblerows_ + 1;
      Refresh();
      return true;
    }
  }
  return TControlWidget::HandleKey(message, key, flags);
}

void TListBoxControl::Refresh() {
  SetChanged(true);
  // topindex_ is pulled down so the last page is full: 12 items, 5 visible, topindex 9 becomes 7.
  if (items_.Count() - visiblerows_ < topindex_) topindex_ = std::max(0, items_.Count() - visiblerows_);
  if (Ref<IWidget> up = GetChild("button_up")) up->SetEnabled(topindex_ > 0);
  if (Ref<IWidget> down = GetChild("button_down"))
    down->SetEnabled(topindex_ + visiblerows_ < items_.Count());
}

void TListBoxControl::OnEvent(IWidget* sender, int, const IParamCollection*) {
  if (!sender) return;
  if (sender->GetName() == "button_up") {
    // The button handlers only step topindex_ and leave range checks to Refresh.
    --topindex_;
    Refresh();
  } else if (sender->GetName() == "button_down") {
    ++topindex_;
    Refresh();
  }
}

Ref<TAbstractObject> TListBoxControl::GetScreenOwner() {
  // The screen owner is asked of the owner's window when it is an event handler; otherwise there
  // is none.
  Ref<TAbstractObject> handler = owner_ ? owner_->GetWindow() : nullptr;
  auto* h = dynamic_cast<IEventHandler*>(handler.get());
  return h ? h->GetScreenOwner() : nullptr;
}

bool TListBoxControl::GetString(const Value& indexOrKey, std::string& text) {
  const std::string* item = items_.FindByKey(indexOrKey);
  if (!item) return false;
  text = *item;
  return true;
}

bool TListBoxControl::AddString(const std::string& text, const std::string& key, std::string& usedKey) {
  if (key.empty()) {
    usedKey = items_.AddGenerated(text);
  } else {
    if (!items_.Add(key, text)) return false;
    usedKey = key;
  }
  Refresh();
  return true;
}

void TListBoxControl::DeleteString(const Value& indexOrKey) {
  const int index = items_.IndexOfKey(indexOrKey);
  if (index < 0) return;
  items_.DeleteAt(index);
  // Only deleting the selected item moves the selection, to the item that took its place or to the
  // new last one.
  if (index == itemindex_) itemindex_ = std::min(index, items_.Count() - 1);
  Refresh();
}

void TListBoxControl::ClearStrings() {
  items_.Clear();
  Refresh();
  itemindex_ = -1;
}

void TListBoxControl::SetItemIndex(int index) {
  // -1 is accepted only for an empty list.
  const bool ok = (index >= 0 && index < items_.Count()) || (index == -1 && items_.Count() == 0);
  if (!ok || index == itemindex_) return;
  itemindex_ = index;
  SetChanged(true);
}

}  // namespace kalio
