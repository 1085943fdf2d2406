/*
 * Runs a particle widget whose particles are private copies of cells computed by a loaded
 * function: DoLoad reads sizes, emission settings, a parameter space and an optional "function"
 * object, and Attach binds them and looks up the "Create" and "Update" sub-functions and Create's
 * "count", "index" and "total_index" cells. Each Update sets the time on input 0, creates any
 * pending burst, runs Update on every particle, emits new particles by rate (per frame, or in
 * fixed steps of delta_step), drops dead particles and recomputes bounds from child image sizes.
 * Draw stamps every particle with images taken from the child widgets. DropRunState undoes Attach
 * and runs before any reload or clear.
 */
#include "widgets/function_particle_system.h"

#include <algorithm>

#include "framework/params.h"
#include "framework/storage_values.h"

namespace kalio {

void TFunctionParticleSystem::Create() {
  TGroupWidget::Create();
  // space_ is created here and only ever replaced, never nulled, so the unguarded space_ calls in
  // DoLoad, DropRunState and Update rely on it.
  space_ = CreateWithParams<TParamSpace>();
}

void TFunctionParticleSystem::ClearContent() {
  // Run state is dropped before function_ is reset because create_ and update_ point into
  // function_'s sub-functions and would dangle otherwise.
  DropRunState();
  surface_.Release();
  function_.reset();
  space_ = CreateWithParams<TParamSpace>();
  TGroupWidget::ClearContent();
}

void TFunctionParticleSystem::DoLoad(IHierStorage* node) {
  DropRunState();
  TGroupWidget::DoLoad(node);
  width_ = ReadInt(node, "width", 0);
  height_ = ReadInt(node, "height", 0);
  init_creation_count_ = ReadInt(node, "init_creation_count", 0);
  delta_step_ = ReadInt(node, "delta_step", 0);
  // static_images defaults to true, so images are collected once per Attach unless the stored
  // definition says otherwise.
  static_images_ = ReadBool(node, "static_images", true);
  drawmode_ = ReadEnum(node, "drawmode", kParticleDrawModes, kParticleFillColor);
  blendingmode_ = ReadEnum(node, "blendingmode", kParticleBlendModes, 0);
  space_->LoadDefs(node);
  function_.reset();
  // Only the first "function" child is read; an object that is not a TFunction leaves function_
  // null after the dynamic_cast, and Attach then finds no Create or Update.
  if (node->GetChildCount("function") > 0) {
    Ref<TAbstractObject> object = CreateObjectFromChild(node, "function", 0);
    function_ = Ref<TFunction>(dynamic_cast<TFunction*>(object.get()));
  }
}

void TFunctionParticleSystem::DoSave(IHierStorage* node) {
  TGroupWidget::DoSave(node);
  WriteInt(node, "width", width_, true);
  WriteInt(node, "height", height_, true);
  WriteInt(node, "init_creation_count", init_creation_count_, true);
  WriteInt(node, "delta_step", delta_step_, true);
  WriteBool(node, "static_images", static_images_, true);
  WriteEnum(node, "drawmode", kParticleDrawModes, drawmode_);
  WriteEnum(node, "blendingmode", kParticleBlendModes, blendingmode_);
  space_->SaveDefs(node);
  if (function_) SaveObjectChild(function_.get(), node, "function");
}

void TFunctionParticleSystem::SetPropertyValue(const std::string& name, const Value& value) {
  // A conversion that throws is logged and the property is dropped; names handled here return
  // before the base class sees them.
  try {
    if (name == "delta_step") {
      delta_step_ = value.ToInt();
      return;
    }
    if (name == "static_images") {
      const bool on = value.ToBool();
      // An unchanged value returns early so the image list is not rebuilt for nothing.
      if (on == static_images_) return;
      static_images_ = on;
      images_.clear();
      imagesCollected_ = false;
      // Images are collected at once only while the space is bound; otherwise Attach collects
      // them.
      if (on && space_->IsBound()) CollectImages();
      return;
    }
    if (name == "init_creation_count") {
      init_creation_count_ = value.ToInt();
      // Setting the count also queues a new burst of that size for the next Update whose time is 0
      // or later.
      pendingCreation_ = init_creation_count_;
      return;
    }
    if (name == "drawmode" || name == "blendingmode") {
      // Both enum properties share one path: field aliases the member picked by name, and the
      // value is mapped through the matching table.
      int& field = name == "drawmode" ? drawmode_ : blendingmode_;
      field = name == "drawmode" ? ParticleEnumValue(value, kParticleDrawModes, 2)
                                 : ParticleEnumValue(value, kParticleBlendModes, kBlendModeCount);
      SetChanged(true);
      return;
    }
    if (name == "width" || name == "height") {
      (name == "width" ? width_ : height_) = value.ToInt();
      return;
    }
    // surface_ gets the next chance to claim the name; true means it was handled.
    if (surface_.SetProperty(name, value, function_.get())) return;
  } catch (const std::exception& e) {
    LogSetPropertyError("TFunctionParticleSystem", name, e.what());
    return;
  }
  // Anything unclaimed is first offered to the main function as a numeric cell, then passed to the
  // base class; these calls sit outside the try, so their exceptions propagate.
  ForwardNumberToCell(function_.get(), name, value);
  TGroupWidget::SetPropertyValue(name, value);
}

Value TFunctionParticleSystem::GetPropertyValue(const std::string& name) {
  // "count" is answered from the live particle list.
  if (name == "count") return Value(ParticleCount());
  if (name == "delta_step") return Value(delta_step_);
  if (name == "static_images") return Value(static_images_);
  if (name == "drawmode") return Value(drawmode_);
  if (name == "blendingmode") return Value(blendingmode_);
  if (name == "init_creation_count") return Value(init_creation_count_);
  return TGroupWidget::GetPropertyValue(name);
}

void TFunctionParticleSystem::SetOwner(IWidgetOwner* owner) {
  TGroupWidget::SetOwner(owner);
  // Gaining an owner rebinds from scratch; losing one discards particles and unbinds.
  if (owner)
    Attach();
  else
    DropRunState();
}

void TFunctionParticleSystem::Detach() {
  DropRunState();
  surface_.Release();
  TGroupWidget::Detach();
}

void TFunctionParticleSystem::Attach() {
  // Attach always starts from a clean state, so attaching again discards the current particles.
  DropRunState();
  space_->Bind(nullptr);
  if (function_) {
    function_->Bind(nullptr);
    function_->Prepare();
    if (TFunctionCollection* subs = function_->GetSubFunctions()) {
      // When the function has no sub-functions, create_ and update_ keep the null set by
      // DropRunState.
      create_ = subs->Find("Create");
      update_ = subs->Find("Update");
    }
    surface_.WriteTo(function_.get());
  }
  // Writing these three cells before each creation is how Create learns the batch size and the
  // particle's place in it.
  createCount_ = NamedCell(create_, "count");
  createIndex_ = NamedCell(create_, "index");
  createTotal_ = NamedCell(create_, "total_index");
  // A fresh attach queues the initial burst and restarts the emission carry and the fixed-step
  // clock.
  pendingCreation_ = init_creation_count_;
  emission_ = 0;
  stepTime_ = 0;
  if (static_images_) CollectImages();
}

void TFunctionParticleSystem::DropRunState() {
  particles_.clear();
  images_.clear();
  imagesCollected_ = false;
  create_ = nullptr;
  update_ = nullptr;
  createCount_ = createIndex_ = createTotal_ = nullptr;
  if (function_) function_->Unbind();
  space_->Unbind();
  // Empty bounds make GetRect collapse to the anchor point.
  bounds_ = TRect{};
}

void TFunctionParticleSystem::CollectImages() {
  images_.clear();
  // One image per child in snapshot order, so image i belongs to child i.
  for (const Ref<IWidget>& child : widgets_->Snapshot()) images_.push_back(child->CreateImage());
  imagesCollected_ = true;
}

void TFunctionParticleSystem::SetMainTime(int time) {
  if (function_) function_->SetInput(0, time);
}

bool TFunctionParticleSystem::CreateParticle(const IParamCollection* params) {
  // The budget is checked against the current count before anything is allocated.
  if (!budget_.Take(ParticleCount(), "TFunctionParticleSystem", name_)) return false;
  auto particle = std::make_unique<TParticle>();
  particle->cells = NewParticleCells(*space_, create_);
  TCellMatrix& cells = particle->cells;
  if (params)
    for (int i = 0; i < params->Count(); ++i) {
      Ref<IParam> p = params->ParamAt(i);
      int col = 0, row = 0;
      // Params whose name has no position in space_, or whose value is not numeric, are skipped.
      if (!p || !NamedPosition(space_.get(), p->GetName(), col, row)) continue;
      if (std::optional<double> v = p->GetValue().TryDouble()) cells.Set(col, row, *v);
    }
  // A dt of 0 computes the new particle's cells once, so it has a position before it is bounded or
  // drawn.
  UpdateParticleCells(particle->cells, update_, 0);
  particles_.push_back(std::move(particle));
  return true;
}

void TFunctionParticleSystem::CreateParticles(int n) {
  // total_index gets n once and index is set per particle; the first refusal ends the batch.
  if (createTotal_) *createTotal_ = ToCell(n);
  for (int i = 0; i < n; ++i) {
    if (createIndex_) *createIndex_ = ToCell(i);
    if (!CreateParticle(nullptr)) break;
  }
}

void TFunctionParticleSystem::EmitByRate(int dt) {
  if (!create_) return;
  // Create is prepared before its count cell is read, so the rate reflects its current inputs.
  create_->Prepare();
  // The whole-particle count comes from TakeWholeParticles with emission_, the count cell (0
  // without one) and dt.
  CreateParticles(TakeWholeParticles(emission_, createCount_ ? *createCount_ : 0.0, dt));
}

void TFunctionParticleSystem::Update(int dt) {
  TGroupWidget::Update(dt);
  // Nothing runs until Attach has bound the space.
  if (!space_->IsBound()) return;
  budget_.StartFrame(ReadParticleLimits(owner_ ? owner_->GetEngine() : nullptr));
  // had lets a frame that removes the last particle still mark the geometry as changed.
  const bool had = !particles_.empty();
  SetMainTime(currenttime_);
  // The burst waits for time 0 and is zeroed before creation, so a budget refusal does not retry
  // it next frame.
  if (pendingCreation_ > 0 && currenttime_ >= 0) {
    const int n = pendingCreation_;
    pendingCreation_ = 0;
    CreateParticles(n);
  }
  // Existing particles update before emission, so particles born this frame keep only their
  // creation update.
  for (const auto& particle : particles_) UpdateParticleCells(particle->cells, update_, dt);

  if (delta_step_ < 1) {
    EmitByRate(dt);
  } else {
    // Each step that ended in this frame emits at the time it ended, so
    // one long frame emits what many short ones would.
    RunFixedSteps(stepTime_, dt, delta_step_, currenttime_, [this](int ended) {
      if (ended < 0) return;
      SetMainTime(ended);
      // dt is capped by the step's end time: with delta_step 50, a step ending at 20 emits with dt
      // 20.
      EmitByRate(std::min(ended, delta_step_));
    });
    // After the steps the main time is put back to the frame time.
    SetMainTime(currenttime_);
  }

  std::erase_if(particles_, [](const std::unique_ptr<TParticle>& p) {
    // A particle dies once its first column holds at least two cells and cell (0,0) is positive; a
    // shorter first column never dies.
    return p->cells.ColLength(0) >= 2 && p->cells.Get(0, 0) > 0;
  });

  std::vector<TImageSize> sizes;
  // Without collected images the child widths and heights stand in for image sizes.
  if (imagesCollected_) {
    sizes = SizesOf(images_);
  } else {
    for (const Ref<IWidget>& child : widgets_->Snapshot())
      sizes.push_back(TImageSize{child->GetWidth(), child->GetHeight()});
  }
  bool any = false;
  bounds_ = TRect{};
  for (const auto& particle : particles_) AddParticleBox(particle->cells, sizes, false, any, bounds_);
  if (had || !particles_.empty()) geometrychanged_ = true;
}

void TFunctionParticleSystem::Restart() {
  TGroupWidget::Restart();
  // A restarted system bursts again.
  pendingCreation_ = init_creation_count_;
}

void TFunctionParticleSystem::Notify(int code, TAbstractObject* object) {
  if (code == kCreateParticleEvent && space_->IsBound()) {
    // A notified creation is a batch of one: total 1, index 0.
    if (createTotal_) *createTotal_ = 1;
    if (createIndex_) *createIndex_ = 0;
    CreateParticle(dynamic_cast<IParamCollection*>(object));
  } else if (code == kClearParticlesEvent) {
    // Clearing works even when unbound and forces a redraw.
    particles_.clear();
    bounds_ = TRect{};
    geometrychanged_ = true;
    SetChanged(true);
  }
}

TRect TFunctionParticleSystem::GetRect() {
  const int l = RoundHalfEven(anchorLeft_);
  const int t = RoundHalfEven(anchorTop_);
  // bounds_ is kept relative to the anchor, so the rectangle is shifted by the anchor rounded half
  // to even.
  return TRect{l + bounds_.left, t + bounds_.top, l + bounds_.right, t + bounds_.bottom};
}

TParticleLook TFunctionParticleSystem::Look() const {
  TParticleLook look;
  look.drawmode = drawmode_;
  look.blend = static_cast<BlendMode>(blendingmode_);
  look.level = transparentLevel_;
  return look;
}

void TFunctionParticleSystem::Draw(ISurface* surface, int x, int y) {
  if (!surface) return;
  // Without static images, images are taken from the children for this draw only and dropped
  // afterwards, so child changes show each frame.
  if (!static_images_) CollectImages();
  const TParticleLook look = Look();
  for (const auto& particle : particles_) DrawParticle(surface, particle->cells, images_, look, x, y);
  if (!static_images_) {
    images_.clear();
    imagesCollected_ = false;
  }
}

}  // namespace kalio
