/*
 * Plays visual effects over a widget's content. A TAbstractEffectWidget snapshots its children
 * into an image and asks its TAppearanceEffectCollection to play the child effect of a given name.
 * While that effect runs, the widget updates, draws, reports its rect and maps points through the
 * collection instead of its children. Effects and the collection share a state number: -1 before
 * any play, 0 while running, 1 when done. TAppearanceEffectWidget ties SetVisible to "show_effect"
 * and "hide_effect" and changes the real visibility only when the effect ends or cannot start.
 */
#include "widgets/appearance_effects.h"

#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

TRect Shift(const TRect& r, int dx, int dy) {
  return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

// TAppearanceEffect

void TAppearanceEffect::Create() {
  TBehaviourWidget::Create();
  // -1 marks an effect that has never been started; Start sets 0 and Update sets 1.
  state_ = -1;
  soundEffectName_ = "sound_effect";
}

void TAppearanceEffect::SetPropertyValue(const std::string& name, const Value& value) {
  // A value that fails to convert is logged and dropped, not passed on to the base class.
  try {
    if (name == "durationtime") {
      durationtime_ = value.ToInt();
      return;
    }
    if (name == "state") {
      SetState(value.ToInt());
      return;
    }
    // Only parameters the effect already holds can be set this way; any other name goes to the
    // base widget.
    if (params_ && params_->Has(name)) {
      params_->Set(name, value);
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TAppearanceEffect", name, e.what());
    return;
  }
  TBehaviourWidget::SetPropertyValue(name, value);
}

Value TAppearanceEffect::GetPropertyValue(const std::string& name) {
  if (name == "durationtime") return Value(durationtime_);
  if (name == "state") return Value(state_);
  if (params_ && params_->Has(name)) return params_->Get(name);
  return TBehaviourWidget::GetPropertyValue(name);
}

void TAppearanceEffect::DoLoad(IHierStorage* node) {
  TBehaviourWidget::DoLoad(node);
  durationtime_ = ReadInt(node, "durationtime", 0);
  soundEffectName_ = ReadString(node, "sound_effect_name", "sound_effect");
}

void TAppearanceEffect::DoSave(IHierStorage* node) {
  TBehaviourWidget::DoSave(node);
  WriteInt(node, "durationtime", durationtime_, true);
  // The default sound name is left out of storage; DoLoad restores it when absent.
  if (soundEffectName_ != "sound_effect") WriteString(node, "sound_effect_name", soundEffectName_, true);
}

void TAppearanceEffect::Start(const Ref<ISurface>& image, const IParamCollection* params) {
  SetEffectImage(image);
  // Without params the previous parameters stay in place for this run.
  if (params) params_ = CloneParams(params);
  Restart();
  state_ = 0;
  // The sound waits for the first frame that moves the clock, so that an
  // effect started during loading does not sound before it is seen.
  soundpending_ = true;
}

void TAppearanceEffect::Update(int dt) {
  TBehaviourWidget::Update(dt);
  if (soundpending_ && dt > 0) {
    PlaySound(soundEffectName_, false, 0, 0);
    soundpending_ = false;
  }
  // With a duration of 0 the effect ends on its first update.
  if (currenttime_ >= durationtime_) state_ = 1;
}

// TFunctionAppearanceEffect

void TFunctionAppearanceEffect::SetEffectImage(const Ref<ISurface>& image) {
  // The image reaches the effect as a named property through SetPropertyValue, which
  // TAppearanceEffect stores only if its parameters already have that name; a null image is passed
  // as Null, and with no name the image is ignored.
  if (!surfaceparamname_.empty()) SetPropertyValue(surfaceparamname_, image ? Value(image) : Value::Null());
}

void TFunctionAppearanceEffect::DoLoad(IHierStorage* node) {
  TAppearanceEffect::DoLoad(node);
  surfaceparamname_ = ReadString(node, "surfaceparamname", "");
}

void TFunctionAppearanceEffect::DoSave(IHierStorage* node) {
  TAppearanceEffect::DoSave(node);
  if (!surfaceparamname_.empty()) WriteString(node, "surfaceparamname", surfaceparamname_, true);
}

// TAppearanceEffectCollection

void TAppearanceEffectCollection::Create() {
  TVisualGroupWidget::Create();
  state_ = -1;
}

void TAppearanceEffectCollection::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "state") {
      SetState(value.ToInt());
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TAppearanceEffectCollection", name, e.what());
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TAppearanceEffectCollection::GetPropertyValue(const std::string& name) {
  if (name == "state") return Value(state_);
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TAppearanceEffectCollection::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  // The collection is only ever drawn by its effect widget, and only while
  // an effect runs; the effects wait hidden until they are played.
  visible_ = true;
  for (const Ref<IWidget>& child : widgets_->Snapshot()) {
    child->SetVisible(false);
    child->Pause();
  }
}

bool TAppearanceEffectCollection::HasEffect(const std::string& name) { return GetChild(name) != nullptr; }

void TAppearanceEffectCollection::SetState(int state) {
  // Repeated states are ignored; moving to 1 hides and pauses the running effect and forgets it.
  if (state == state_) return;
  state_ = state;
  if (state == 1 && current_) {
    Ref<IAppearanceEffect> done = current_;
    current_.reset();
    done->SetVisible(false);
    done->Pause();
  }
}

void TAppearanceEffectCollection::PlayEffect(const std::string& name, const Ref<ISurface>& image,
                                             const IParamCollection* params) {
  // Any effect still running is stopped first; an unknown name, or a child that is not an effect,
  // leaves the state at 1.
  SetState(1);
  Ref<IWidget> child = GetChild(name);
  current_ = Ref<IAppearanceEffect>(dynamic_cast<IAppearanceEffect*>(child.get()));
  if (!current_) return;
  SetState(0);
  current_->SetVisible(true);
  current_->Resume();
  current_->Start(image, params);
  // An effect that finishes inside Start brings the collection straight to 1.
  SetState(current_->GetState());
}

void TAppearanceEffectCollection::Update(int dt) {
  TVisualGroupWidget::Update(dt);
  // Usually one pass: a running effect breaks out, any other state changes state_ and ends the
  // loop, and a lost current effect ends the run.
  while (state_ == 0) {
    if (!current_) {
      SetState(1);
      break;
    }
    const Value state = current_->GetPropertyValue("state");
    // An effect whose state cannot be read has nothing more to show.
    int s = 1;
    if (!state.IsUnassigned()) {
      if (std::optional<int64_t> v = state.TryInt()) s = static_cast<int>(*v);
    }
    SetState(s);
    if (s == 0) break;
  }
}

// TAbstractEffectWidget

TAbstractEffectWidget::~TAbstractEffectWidget() {
  // The collection is released only if it still names this widget as its owner.
  if (effects_ && effects_->GetOwner() == static_cast<IWidgetOwner*>(this)) effects_->DropOwner();
}

void TAbstractEffectWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "enable_effects") {
      enableEffects_ = value.ToBool();
      return;
    }
    if (name == "skip_process_mouse") {
      skipProcessMouse_ = value.ToBool();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TAbstractEffectWidget", name, e.what());
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TAbstractEffectWidget::GetPropertyValue(const std::string& name) {
  if (name == "enable_effects") return Value(enableEffects_);
  if (name == "skip_process_mouse") return Value(skipProcessMouse_);
  if (name == "applyingeffect") return Value(applyingeffect_);
  if (name == "effect_state") return effects_ ? effects_->GetPropertyValue("state") : Value::Null();
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TAbstractEffectWidget::SetEffects(const Ref<TAppearanceEffectCollection>& effects) {
  if (effects_ && effects_->GetOwner() == static_cast<IWidgetOwner*>(this)) effects_->DropOwner();
  effects_ = effects;
  // A collection set before the widget has an owner is attached later by SetOwner.
  if (effects_ && owner_) effects_->SetOwner(this);
}

void TAbstractEffectWidget::ClearContent() {
  TVisualGroupWidget::ClearContent();
  SetEffects(nullptr);
}

void TAbstractEffectWidget::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  enableEffects_ = ReadBool(node, "enable_effects", true);
  skipProcessMouse_ = ReadBool(node, "skip_process_mouse", true);
  SetEffects(CreateAndLoadClass<TAppearanceEffectCollection>(node, "effects", 0));
}

void TAbstractEffectWidget::DoSave(IHierStorage* node) {
  if (!enableEffects_) WriteBool(node, "enable_effects", false, true);
  if (!skipProcessMouse_) WriteBool(node, "skip_process_mouse", false, true);
  if (effects_) SaveObjectChild(effects_.get(), node, "effects");
  TVisualGroupWidget::DoSave(node);
}

void TAbstractEffectWidget::SetOwner(IWidgetOwner* owner) {
  TVisualGroupWidget::SetOwner(owner);
  // Dropping the cached image makes the next effect create a fresh one.
  image_.reset();
  if (effects_) effects_->SetOwner(this);
}

void TAbstractEffectWidget::Detach() {
  if (effects_) effects_->Detach();
  image_.reset();
  TVisualGroupWidget::Detach();
}

void TAbstractEffectWidget::PlayEffect(const std::string& name) {
  // A running effect is ended first, which reports its end through OnEffectEnd before the new one
  // starts.
  if (applyingeffect_) StopEffect();
  // The effect plays only with effects enabled, a collection holding that name and an owner;
  // otherwise it counts as not started.
  if (enableEffects_ && effects_ && effects_->HasEffect(name) && owner_) {
    // The offsets come from the children's box so the effect lines up with them: a box at (5, 8)
    // makes Draw place the collection 5 and 8 further from x and y, plus its own anchor.
    const TRect rect = ChildrenBox();
    offsetx_ = rect.left;
    offsety_ = rect.top;
    if (image_ && !rect.IsEmpty() && image_->GetWidth() == rect.Width() &&
        image_->GetHeight() == rect.Height()) {
      // Effects of one widget mostly snapshot the same area: the surface of
      // the last one is drawn over again.
      image_->Clear();
      // Drawing at minus the box's corner puts the box's top-left at the image origin.
      DrawChildren(image_.get(), RoundHalfEven(-rect.left), RoundHalfEven(-rect.top));
    } else {
      // A different size or an empty box gets a new image from CreateImage.
      image_ = CreateImage();
    }
    effects_->PlayEffect(name, image_, nullptr);
    // Only a collection still running after PlayEffect counts as applying; one that ended at once
    // does not.
    applyingeffect_ = effects_->GetState() == 0;
  }
  if (applyingeffect_) {
    geometrychanged_ = true;
    SetChanged(true);
    effectname_ = name;
  }
  OnEffectStart(name, applyingeffect_);
  // Whoever waits for the end of an effect that never started would wait
  // for ever.
  if (!applyingeffect_) OnEffectEnd(name);
}

void TAbstractEffectWidget::StopEffect() {
  applyingeffect_ = false;
  geometrychanged_ = true;
  SetChanged(true);
  forcedirty_ = true;
  // The name is copied and cleared before OnEffectEnd, so a handler may start a new effect without
  // its name being wiped afterwards.
  const std::string name = effectname_;
  effectname_.clear();
  OnEffectEnd(name);
}

void TAbstractEffectWidget::Update(int dt) {
  // While an effect runs the children are not updated; only the collection advances.
  if (!applyingeffect_) {
    TVisualGroupWidget::Update(dt);
    return;
  }
  // Only this widget drives the collection, so its update flags are ours
  // to reset.
  effects_->SetUpdated(false);
  effects_->UpdateScaled(dt);
  // The first update in which the collection is no longer running ends the effect.
  if (effects_->GetState() != 0) StopEffect();
}

void TAbstractEffectWidget::Draw(ISurface* surface, int x, int y) {
  if (!applyingeffect_) {
    TVisualGroupWidget::Draw(surface, x, y);
    return;
  }
  effects_->Draw(surface, RoundHalfEven(x + offsetx_ + effects_->GetAnchorLeft()),
                 RoundHalfEven(y + offsety_ + effects_->GetAnchorTop()));
}

TRect TAbstractEffectWidget::GetRect() {
  if (!applyingeffect_) return TVisualGroupWidget::GetRect();
  // The reported rect is the collection's, moved by this widget's anchor plus the box offset, so
  // it covers where the effect is drawn.
  return Shift(effects_->GetRect(), RoundHalfEven(anchorLeft_ + offsetx_),
               RoundHalfEven(anchorTop_ + offsety_));
}

void TAbstractEffectWidget::AddDirtyRects(bool forceOld, bool forceNew) {
  TVisualGroupWidget::AddDirtyRects(forceOld, forceNew);
  if (effects_ && (applyingeffect_ || forcedirty_)) {
    // A finished effect's area is repainted once more.
    effects_->AddDirtyRects(forceOld || forcedirty_, forceNew || forcedirty_);
    // A dirty collection makes this widget dirty too.
    if (effects_->IsDirty()) dirty_ = true;
  }
  // forcedirty_ lasts for one call only.
  forcedirty_ = false;
}

bool TAbstractEffectWidget::IsMouseStop() const {
  // skip_process_mouse defaults to true, so by default a widget is not a mouse stop while an
  // effect plays.
  if (applyingeffect_ && skipProcessMouse_) return false;
  return TVisualGroupWidget::IsMouseStop();
}

TPoint TAbstractEffectWidget::ScreenToLocal(TPoint point) {
  TPoint p = TVisualGroupWidget::ScreenToLocal(point);
  // Points are moved by the same offset the effect is drawn at.
  if (applyingeffect_) {
    p.x -= RoundHalfEven(offsetx_);
    p.y -= RoundHalfEven(offsety_);
  }
  return p;
}

// TAppearanceEffectWidget

void TAppearanceEffectWidget::DoLoad(IHierStorage* node) {
  TAbstractEffectWidget::DoLoad(node);
  // The visibility read from storage becomes the target, so no effect plays for it.
  targetvisible_ = visible_;
}

void TAppearanceEffectWidget::SetVisible(bool visible) {
  if (!effects_) {
    TAbstractEffectWidget::SetVisible(visible);
    return;
  }
  // A hide effect still playing ends first: the widget disappears before
  // it is shown again.
  if (applyingeffect_ && IsVisible() != targetvisible_) StopEffect();
  if (visible == IsVisible()) return;
  targetvisible_ = visible;
  // Showing turns visibility on before the effect plays; hiding leaves it on until the effect
  // ends, when OnEffectEnd applies targetvisible_.
  if (visible) TAbstractEffectWidget::SetVisible(true);
  PlayEffect(visible ? "show_effect" : "hide_effect");
}

void TAppearanceEffectWidget::OnEffectStart(const std::string& name, bool applying) {
  // When the effect cannot start, the target visibility is applied at once; for a hide with no
  // "hide_effect" child, target false, OnEffectEnd called straight after hides it again to the
  // same value.
  if ((name == "show_effect" || name == "hide_effect") && !applying)
    TAbstractEffectWidget::SetVisible(targetvisible_);
}

void TAppearanceEffectWidget::OnEffectEnd(const std::string& name) {
  // Other effect names leave visibility alone.
  if (name == "show_effect" || name == "hide_effect") TAbstractEffectWidget::SetVisible(targetvisible_);
}

}  // namespace kalio
