/*
 * Implements the transition widgets. The base class keeps a duration and two surfaces as
 * properties, and on load it hides and pauses every child. The sequence subclass maps its elapsed
 * time to a child index on each update. ShowFrame keeps current_ as the index on show, which
 * starts at -1 from Create. Only a change of that index hides and pauses the old child and shows
 * and resumes the new one, handing it both surfaces.
 */
#include "widgets/transition_effects.h"

#include "framework/storage_values.h"

namespace kalio {

void TTransitionEffectWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "durationtime") {
      durationtime_ = value.ToInt();
      return;
    }
    if (name == "surface1" || name == "surface2") {
      Ref<ISurface> s = value.AsObjectOf<ISurface>();
      // An unassigned value clears the surface, since s stays null. Any other value that is not a
      // surface throws, and the catch below logs it.
      if (!s && !value.IsUnassigned()) throw ValueError("not a surface");
      (name == "surface1" ? surface1_ : surface2_) = s;
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TTransitionEffectWidget", name, e.what());
    return;
  }
  // Names not matched above go on to the visual group's properties.
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TTransitionEffectWidget::GetPropertyValue(const std::string& name) {
  if (name == "durationtime") return Value(durationtime_);
  if (name == "surface1") return surface1_ ? Value(surface1_) : Value::Null();
  if (name == "surface2") return surface2_ ? Value(surface2_) : Value::Null();
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TTransitionEffectWidget::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  durationtime_ = ReadInt(node, "durationtime", 0);
  // Every child starts hidden and paused; the sequence subclass then shows one at a time.
  for (const Ref<IWidget>& child : widgets_->Snapshot()) {
    child->SetVisible(false);
    child->Pause();
  }
}

void TTransitionEffectWidget::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  WriteInt(node, "durationtime", durationtime_, true);
}

void TSequienceTransitionEffectWidget::Create() {
  TTransitionEffectWidget::Create();
  current_ = -1;
}

void TSequienceTransitionEffectWidget::Update(int dt) {
  TTransitionEffectWidget::Update(dt);
  const int count = widgets_->WidgetCount();
  // Elapsed time maps linearly onto the children. With 4 children, durationtime 1000 and
  // currenttime 600, the value is 4*600/1000 = 2.4, so frame 2 shows. At currenttime 1000 the
  // index equals count, which the loop option wraps to 0.
  if (count > 0 && durationtime_ > 0)
    ShowFrame(RoundHalfEven(static_cast<double>(count) * currenttime_ / durationtime_));
}

void TSequienceTransitionEffectWidget::ShowFrame(int index) {
  const int count = widgets_->WidgetCount();
  if (count > 0 && GetPropertyValue("loop").AsString("no") == "yes") {
    // The modulo and the negative fix-up keep the index in 0..count-1: 5 of 4 gives 1, and -1
    // gives 3.
    index %= count;
    if (index < 0) index += count;
  }
  if (index == current_) return;
  if (IWidget* old = widgets_->WidgetAt(current_)) {
    old->SetVisible(false);
    old->Pause();
  }
  current_ = index;
  if (IWidget* next = widgets_->WidgetAt(index)) {
    // Both surfaces reach the incoming frame only at the moment it is shown. A later change of
    // this widget's surfaces reaches a frame only when it is shown again.
    next->SetPropertyValue("surface1", surface1_ ? Value(surface1_) : Value::Null());
    next->SetPropertyValue("surface2", surface2_ ? Value(surface2_) : Value::Null());
    next->SetVisible(true);
    next->Resume();
  }
}

}  // namespace kalio
