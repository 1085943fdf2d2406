// "multi_particle_system": a tree of particle types in which every live
// particle of a type emits particles of the type's child types (sparks that
// leave sparks). The root type is read from the widget's own element; the
// root particle, never drawn, is the parent of the top-level particles.
//
// Images: a type with "use_local_images" draws its own "widgets"; any other
// type draws the host's images, which are those of the root type's
// "widgets" (the widget element's own "widgets"), by index.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/param_spaces.h"
#include "widgets/particles.h"
#include "widgets/widget_classes.h"
#include "widgets/widget_collection.h"

namespace kalio {

class TParticleType;
class TMultiParticleSystem;

// A particle of the multi system: its type, its cells and the particles it
// emitted.
struct TMultiParticle {
  TParticleType* type = nullptr;
  TCellMatrix cells;
  std::vector<std::unique_ptr<TMultiParticle>> children;
};

// Child types ("particle_types" / "particle_type"), in order.
class TParticleTypeCollection : public TPersistObject {
 public:
  void Create() override;
  int Count() const { return static_cast<int>(items_.size()); }
  TParticleType* At(int i) const { return i >= 0 && i < Count() ? items_[size_t(i)].get() : nullptr; }
  TParticleType* Find(const std::string& name) const;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  std::vector<Ref<TParticleType>> items_;
};

class TParticleType : public TPersistObject {
 public:
  enum Style { kOrdinary = 0, kAfterglow = 1 };

  void Create() override;
  ~TParticleType() override;
  // The root type is read from and written to the widget's own element.
  void LoadFrom(IHierStorage* node) { DoLoad(node); }
  void SaveTo(IHierStorage* node) { DoSave(node); }

  // Binds the function, finds "Create" and "Update", gives the widgets
  // their owner, builds static images and binds the child types.
  void Bind(TMultiParticleSystem* host, TParticleType* parent);
  void Unbind();
  // The host's clock into every type's main function.
  void SetTime(int time);

  // A particle of this type: a copy of the cells, "Create" computed into
  // its column 1, then updated by 0. Nothing when a limit stops it.
  std::unique_ptr<TMultiParticle> CreateParticle();
  void UpdateParticle(TMultiParticle& particle, int dt);
  // Emission by rate from a parent particle: the parent's cells named like
  // the "Create" inputs go into them first.
  void EmitFrom(TMultiParticle& parent, int dt);
  // count particles now as children of parent, the parameters written
  // into the "Create" cells of their names first.
  void CreateNow(TMultiParticle& parent, int count, const IParamCollection* params);

  void DrawParticle(ISurface* surface, const TMultiParticle& particle, int ox, int oy);
  void AddBox(const TMultiParticle& particle, bool& any, TRect& bounds);
  // Builds the images a draw needs when they are not static; drops them
  // after.
  void PrepareImages();
  void ReleaseImages();
  void SetStaticImages(bool on);

  // The images of this type's own widgets (the root type's are the host's).
  const std::vector<Ref<ISurface>>& OwnImages() const { return images_; }
  const std::vector<TImageSize>& OwnSizes() const { return sizes_; }
  TParticleTypeCollection* Children() const { return particle_types_.get(); }
  TFunction* Function() const { return function_.get(); }
  TParamSpace* Space() const { return space_.get(); }
  bool StaticImages() const { return static_images_; }
  int DrawMode() const { return drawmode_; }
  void SetDrawMode(int mode) { drawmode_ = mode; }
  int BlendingMode() const { return blendingmode_; }
  void SetBlendingMode(int mode) { blendingmode_ = mode; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  // The images this type draws with: its own, or the host's.
  bool UsesOwnImages() const { return use_local_images_ || !parent_; }
  const std::vector<Ref<ISurface>>& DrawingImages() const;
  const std::vector<TImageSize>& DrawingSizes() const;
  void BuildImages();
  void MeasureImages();
  // The finished children of a particle leave; their subtrees with them.
  void RemoveFinished(TMultiParticle& particle);

  // Definition.
  bool static_images_ = true;
  bool use_local_images_ = false;
  int drawmode_ = kParticleFillColor;
  int blendingmode_ = 0;
  bool alignToAnchor_ = false;
  int particlestyle_ = kOrdinary;
  int transparentlevel_ = 255;
  Ref<TParamSpace> space_;
  Ref<TFunction> function_;
  Ref<TParticleTypeCollection> particle_types_;
  Ref<TWidgetCollection> widgets_;

  // Run time.
  TMultiParticleSystem* host_ = nullptr;
  TParticleType* parent_ = nullptr;
  TFunction* create_ = nullptr;
  TFunction* update_ = nullptr;
  float* createCount_ = nullptr;
  float* createIndex_ = nullptr;
  float* createTotal_ = nullptr;
  // Create input i takes the parent particle's cell (col, row).
  struct Inherited {
    int input;
    int col;
    int row;
  };
  std::vector<Inherited> inherited_;
  double emission_ = 0;
  std::vector<Ref<ISurface>> images_;
  std::vector<TImageSize> sizes_;
  bool imagesBuilt_ = false;
};

class TMultiParticleSystem : public TVisualWidget, public virtual IWidgetOwner {
 public:
  static constexpr int kCreateParticleEvent = 1;
  static constexpr int kClearParticlesEvent = 2;

  void Create() override;
  ~TMultiParticleSystem() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void ClearContent() override;

  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  void Notify(int code, TAbstractObject* object) override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  TRect GetRect() override;
  void Draw(ISurface* surface, int x, int y) override;
  Ref<IWidget> FindWidget(const std::string& path) override { return TAbstractWidget::FindWidget(path); }
  Ref<ISound> GetSound(const std::string& name) override { return TAbstractWidget::GetSound(name); }

  // IWidgetOwner towards the types' image widgets.
  IEngine* GetEngine() override { return owner_ ? owner_->GetEngine() : nullptr; }
  Ref<TAbstractObject> GetGameScreen() override { return owner_ ? owner_->GetGameScreen() : nullptr; }
  Ref<TAbstractObject> GetWindow() override { return owner_ ? owner_->GetWindow() : nullptr; }
  TPoint ScreenToLocal(TPoint point) override;
  TPoint GetCursorPos() override { return owner_ ? owner_->GetCursorPos() : TPoint{}; }
  void SetCursorPos(TPoint point) override {
    if (owner_) owner_->SetCursorPos(point);
  }
  Ref<IWidget> CreateFromFactory(const std::string& templateName, const IParamCollection* params) override {
    return owner_ ? owner_->CreateFromFactory(templateName, params) : nullptr;
  }
  std::string GetPath() override;
  // The image widgets are never shown: what they report changes nothing.
  void AddDirtyRect(const TRect&) override {}

  // Particles alive in the whole tree (the root particle not counted).
  int ParticleCount() const { return alive_; }
  TParticleType* RootType() const { return root_.get(); }
  const TMultiParticle* RootParticle() const { return rootParticle_.get(); }

  // Used by the types: one more particle within the limits (counted when
  // so), particles that left, the images of types without their own.
  bool TakeBudget();
  void Forget(int particles) { alive_ -= particles; }
  const std::vector<Ref<ISurface>>& HostImages() const;
  const std::vector<TImageSize>& HostSizes() const;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  void Attach();
  void DropRunState();
  // The types' clocks at time, then the tree updated by dt.
  void StepTree(int time, int dt);

  int width_ = 0;
  int height_ = 0;
  int delta_step_ = 0;
  Ref<TParticleType> root_;
  std::unique_ptr<TMultiParticle> rootParticle_;
  int alive_ = 0;
  int stepTime_ = 0;
  TRect bounds_{};
  TSurfaceCell surface_;
  TParticleBudget budget_;
};

}  // namespace kalio
