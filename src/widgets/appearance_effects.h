// Appearance effects: a widget that is shown or hidden takes a snapshot of
// itself and plays a named effect over it for a fixed time, drawing the
// effect in its place with its own content frozen.
#pragma once

#include <string>

#include "widgets/widget_classes.h"

namespace kalio {

class IAppearanceEffect : public virtual IWidget {
 public:
  virtual void Start(const Ref<ISurface>& image, const IParamCollection* params) = 0;
  // -1 never started, 0 running, 1 finished.
  virtual int GetState() = 0;
  virtual void SetState(int state) = 0;
};

class IAppearanceEffects : public virtual IWidget {
 public:
  virtual bool HasEffect(const std::string& name) = 0;
  virtual void PlayEffect(const std::string& name, const Ref<ISurface>& image,
                          const IParamCollection* params) = 0;
  // 0 while an effect runs, 1 when none runs (-1 before the first).
  virtual int GetState() = 0;
  virtual void SetState(int state) = 0;
};

// One effect: a behaviour widget that animates the snapshot it is handed
// until "durationtime" has passed.
class TAppearanceEffect : public TBehaviourWidget, public virtual IAppearanceEffect {
 public:
  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  void Start(const Ref<ISurface>& image, const IParamCollection* params) override;
  int GetState() override { return state_; }
  void SetState(int state) override { state_ = state; }
  void Update(int dt) override;

  int DurationTime() const { return durationtime_; }
  virtual void SetEffectImage(const Ref<ISurface>& image) = 0;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  int state_ = -1;
  int durationtime_ = 0;
  Ref<IParamCollection> params_;
  std::string soundEffectName_ = "sound_effect";
  bool soundpending_ = false;
};

// "func_appearance_effect": hands the snapshot to one of its properties
// ("surfaceparamname", a path such as "snapshot/surface" reaches into the
// decorated widget); its time functions do the animation.
class TFunctionAppearanceEffect : public TAppearanceEffect {
 public:
  void SetEffectImage(const Ref<ISurface>& image) override;
  const std::string& SurfaceParamName() const { return surfaceparamname_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  std::string surfaceparamname_;
};

// "appearance_effects": the effects of one widget, keyed by name; at most
// one of them runs (visible and unpaused) at a time.
class TAppearanceEffectCollection : public TVisualGroupWidget, public virtual IAppearanceEffects {
 public:
  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;

  bool HasEffect(const std::string& name) override;
  void PlayEffect(const std::string& name, const Ref<ISurface>& image,
                  const IParamCollection* params) override;
  int GetState() override { return state_; }
  void SetState(int state) override;
  void Update(int dt) override;

  IAppearanceEffect* Current() const { return current_.get(); }

 protected:
  void DoLoad(IHierStorage* node) override;

  int state_ = -1;
  Ref<IAppearanceEffect> current_;
};

// A group that can play effects of its collection ("effects") over a
// snapshot of itself.
class TAbstractEffectWidget : public TVisualGroupWidget {
 public:
  ~TAbstractEffectWidget() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void ClearContent() override;

  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  void Draw(ISurface* surface, int x, int y) override;
  TRect GetRect() override;
  void AddDirtyRects(bool forceOld, bool forceNew) override;
  bool IsMouseStop() const override;
  TPoint ScreenToLocal(TPoint point) override;

  void PlayEffect(const std::string& name);
  void StopEffect();
  bool ApplyingEffect() const { return applyingeffect_; }
  const std::string& EffectName() const { return effectname_; }
  TAppearanceEffectCollection* Effects() const { return effects_.get(); }
  void SetEffects(const Ref<TAppearanceEffectCollection>& effects);
  ISurface* Snapshot() const { return image_.get(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // applying is false when no effect started.
  virtual void OnEffectStart(const std::string&, bool) {}
  virtual void OnEffectEnd(const std::string&) {}

  Ref<TAppearanceEffectCollection> effects_;
  std::string effectname_;
  bool applyingeffect_ = false;
  double offsetx_ = 0;
  double offsety_ = 0;
  bool enableEffects_ = true;
  bool skipProcessMouse_ = true;
  bool forcedirty_ = false;
  Ref<ISurface> image_;
};

// "appearance_effect_widget": showing plays "show_effect" (visible at
// once), hiding plays "hide_effect" (invisible when it ends).
class TAppearanceEffectWidget : public TAbstractEffectWidget {
 public:
  void SetVisible(bool visible) override;
  bool TargetVisible() const { return targetvisible_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void OnEffectStart(const std::string& name, bool applying) override;
  void OnEffectEnd(const std::string& name) override;

  bool targetvisible_ = false;
};

}  // namespace kalio
