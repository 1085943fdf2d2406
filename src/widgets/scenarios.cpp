/*
 * Drives timed effects on another widget. A transparent scenario takes a target through its
 * "widget" property and remembers the target's own transparency. On each update it sets a level
 * interpolated from the start level to the end level by currenttime_ over timetolive_. When the
 * time runs out it restores the remembered level, hides the target if makeinvisible is set,
 * releases it and marks itself dead. The move scenario adds an anchor interpolation on the same
 * clock and snaps the target to its end position before that release; the test scenario adds a
 * batch of butterflies to the "window:" widget's children.
 */
#include "widgets/scenarios.h"

#include <algorithm>

#include "framework/storage_values.h"
#include "platform/os.h"

namespace kalio {

// TTestScenario

void TTestScenario::Update(int dt) {
  TVisualGroupWidget::Update(dt);
  // Nothing happens until the clock is positive; created_ is never reset, so butterfly names stay
  // unique across repeated batches.
  if (currenttime_ <= 0) return;
  Pause();
  currenttime_ = 0;
  Ref<IWidget> window = FindWidget("window:");
  TWidgetCollection* children = window ? window->GetChildren() : nullptr;
  if (!children) return;
  for (int i = 0; i < kCount; ++i) {
    Ref<IWidget> butterfly = CreateFromFactory(kButterflyTemplate, nullptr);
    // A factory failure ends the batch early, and the butterflies already added stay in place.
    if (!butterfly) return;
    butterfly->SetName("butterfly" + std::to_string(created_++));
    butterfly->SetAnchorLeft(os::RandomInt(640));
    butterfly->SetAnchorTop(os::RandomInt(480));
    children->AddWidget(butterfly);
  }
}

// TTransparentScenario

void TTransparentScenario::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "widget") {
      Ref<IWidget> w = value.AsObjectOf<IWidget>();
      // An unassigned value clears the target; any other non-widget is rejected and, like any
      // error thrown by SetTarget, is only logged.
      if (!w && !value.IsUnassigned()) throw ValueError("not a widget");
      SetTarget(w);
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TTransparentScenario", name, e.what());
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TTransparentScenario::GetPropertyValue(const std::string& name) {
  if (name == "widget") return target_ ? Value(target_) : Value::Null();
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TTransparentScenario::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  // Out-of-range levels are clamped to 0..255, and a missing attribute reads as 255.
  startTransLevel_ = std::clamp(ReadInt(node, "start_trans_level", 255), 0, 255);
  endTransLevel_ = std::clamp(ReadInt(node, "end_trans_level", 255), 0, 255);
  makeinvisible_ = ReadBool(node, "makeinvisible", false);
}

void TTransparentScenario::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  WriteInt(node, "start_trans_level", startTransLevel_, true);
  WriteInt(node, "end_trans_level", endTransLevel_, true);
  WriteBool(node, "makeinvisible", makeinvisible_, true);
}

int TTransparentScenario::LevelNow() const {
  // Without a duration there is no progress to show: the end level.
  if (!HasDuration()) return endTransLevel_;
  // The 64-bit product cannot overflow for long times, and the division truncates toward zero. The
  // clamp covers times past timetolive_. For example, going from 0 to 255 at 500 of 1000 ms gives
  // 127.
  const int64_t level =
      int64_t(endTransLevel_ - startTransLevel_) * currenttime_ / timetolive_ + startTransLevel_;
  return static_cast<int>(std::clamp<int64_t>(level, 0, 255));
}

void TTransparentScenario::SetTarget(const Ref<IWidget>& target) {
  if (target_) {
    // The old target stays where it is in its own tree; it only gets its
    // level back.
    target_->SetTransparentLevel(savedlevel_);
    target_.reset();
  }
  target_ = target;
  if (!target_) return;
  // The new target's own level is kept for Finish, and the target shows the current level at once.
  savedlevel_ = target_->GetTransparentLevel();
  target_->SetTransparentLevel(LevelNow());
}

void TTransparentScenario::Update(int dt) {
  TVisualGroupWidget::Update(dt);
  // Finish runs before SetDead, so the target is restored and released. At exactly timetolive_
  // neither branch acts, because levels are set only strictly inside the period.
  if (!HasDuration() || currenttime_ > timetolive_) {
    Finish();
    SetDead(true);
    return;
  }
  if (currenttime_ > 0 && currenttime_ < timetolive_ && target_)
    target_->SetPropertyValue("transparentlevel", Value(LevelNow()));
}

void TTransparentScenario::Finish() {
  if (!target_) return;
  Ref<IWidget> target = target_;
  // target_ is cleared first, so a later call does nothing, as when Detach follows an expired run.
  // The target gets back its saved level, not the end level.
  target_.reset();
  target->SetTransparentLevel(savedlevel_);
  if (makeinvisible_) target->SetVisible(false);
}

void TTransparentScenario::Detach() {
  Finish();
  TVisualGroupWidget::Detach();
}

// TMoveScenario

void TMoveScenario::DoLoad(IHierStorage* node) {
  TTransparentScenario::DoLoad(node);
  startposx_ = ReadInt(node, "startposx", 0);
  startposy_ = ReadInt(node, "startposy", 0);
  endposx_ = ReadInt(node, "endposx", 0);
  endposy_ = ReadInt(node, "endposy", 0);
}

void TMoveScenario::DoSave(IHierStorage* node) {
  TTransparentScenario::DoSave(node);
  WriteInt(node, "startposx", startposx_, true);
  WriteInt(node, "startposy", startposy_, true);
  WriteInt(node, "endposx", endposx_, true);
  WriteInt(node, "endposy", endposy_, true);
}

void TMoveScenario::Update(int dt) {
  // The base update may already have called the overridden Finish and cleared target_, which the
  // check below catches.
  TTransparentScenario::Update(dt);
  if (HasDuration() && currenttime_ > 0 && currenttime_ < timetolive_ && target_) ApplyMove(dt);
}

void TMoveScenario::ApplyMove(int) {
  // The move is linear in double: going from 0 to 100 at 250 of 1000 ms gives 25.
  target_->SetAnchorLeft(startposx_ +
                         static_cast<double>(endposx_ - startposx_) * currenttime_ / timetolive_);
  target_->SetAnchorTop(startposy_ + static_cast<double>(endposy_ - startposy_) * currenttime_ / timetolive_);
}

void TMoveScenario::Finish() {
  if (target_) {
    // The end position must be applied before the base Finish, because that call clears target_.
    target_->SetAnchorLeft(endposx_);
    target_->SetAnchorTop(endposy_);
  }
  TTransparentScenario::Finish();
}

}  // namespace kalio
