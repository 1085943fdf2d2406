// "function_particle_system": a cloud of particles whose creation and
// motion are the definition's functions ("Create" and "Update", the
// sub-functions of its "function"), drawn with the images of its children
// (image index i is child i).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/param_spaces.h"
#include "widgets/particles.h"
#include "widgets/widget_classes.h"

namespace kalio {

class IParamCollection;

// A particle of the function system: a private copy of the system's cells.
struct TParticle {
  TCellMatrix cells;
};

class TFunctionParticleSystem : public TGroupWidget {
 public:
  // Notify codes: create one particle now (the object may be a parameter
  // collection whose values go to the particle's cells of their names), and
  // delete every particle.
  static constexpr int kCreateParticleEvent = 1;
  static constexpr int kClearParticlesEvent = 2;

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void ClearContent() override;

  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  void Restart() override;
  void Notify(int code, TAbstractObject* object) override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  TRect GetRect() override;
  void Draw(ISurface* surface, int x, int y) override;
  void AddDirtyRects(bool forceOld, bool forceNew) override { AddOwnDirtyRects(forceOld, forceNew); }

  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const TParticle& ParticleAt(int i) const { return *particles_[size_t(i)]; }
  TFunction* MainFunction() const { return function_.get(); }
  TParamSpace* Space() const { return space_.get(); }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  void Attach();
  void DropRunState();
  void CollectImages();
  // Creates one particle; false when a limit stopped it. params go to the
  // new particle's cells of their names before its first update.
  bool CreateParticle(const IParamCollection* params);
  void CreateParticles(int n);
  void EmitByRate(int dt);
  void SetMainTime(int time);
  TParticleLook Look() const;

  // Definition.
  int width_ = 0;
  int height_ = 0;
  int init_creation_count_ = 0;
  int delta_step_ = 0;
  bool static_images_ = true;
  int drawmode_ = kParticleFillColor;
  int blendingmode_ = 0;
  Ref<TParamSpace> space_;
  Ref<TFunction> function_;

  // Run time.
  TFunction* create_ = nullptr;
  TFunction* update_ = nullptr;
  float* createCount_ = nullptr;
  float* createIndex_ = nullptr;
  float* createTotal_ = nullptr;
  int pendingCreation_ = 0;
  double emission_ = 0;
  int stepTime_ = 0;
  std::vector<std::unique_ptr<TParticle>> particles_;
  std::vector<Ref<ISurface>> images_;
  bool imagesCollected_ = false;
  TRect bounds_{};
  TSurfaceCell surface_;
  TParticleBudget budget_;
};

}  // namespace kalio
